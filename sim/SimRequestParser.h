#pragma once
// Cuts the scrambled byte stream a client sends into requests.
//
// Request before scrambling: class byte, code byte, length field, body.
//   class 7 (short form): one length byte = total length - 3, then the body
//     (ASCII fields, usually each closed by ';'; the login body has none).
//   class 6 (long form, packed): two bytes little-endian = total length - 4,
//     then the packed body and its CRC-16 (little-endian) as the last two
//     bytes. The client's packer stores the packed body length there first,
//     but its sender rewrites the field as (packed length + CRC) - 4 just
//     before scrambling, so on the wire the field counts body and CRC. The
//     body is a zlib stream when the client packed with compression.
//
// The class byte decides the form; there is no marker to resynchronise on,
// so any other class byte (or a long form too short to hold its CRC) means
// the stream can no longer be cut: the parser stops for good and the server
// drops the connection. The same happens when a client writes a short-form
// request longer than 258 bytes, whose length byte has wrapped. A long-form
// request whose CRC does not match is dropped on its own; the stream stays
// in step because its length is known.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

namespace vxap::sim {

struct SimRequest {
    quint8 requestClass = 0;
    quint8 code = 0;
    bool longForm = false;
    // Short form: the body. Long form: the packed body without its CRC.
    QByteArray body;
    // Long form: the body inflated when it is a zlib stream, else the body.
    // Short form: the body.
    QByteArray unpacked;
    bool compressed = false;
    // Where the request lies in the client's request stream (on a tunnel
    // connection, the POST bodies joined): offset of its first byte and its
    // length on the wire.
    qint64 streamOffset = 0;
    qsizetype wireSize = 0;
    // Tunnel connections: the number (from 1) of the POST whose body holds
    // the request's first byte; 0 on a raw connection.
    int post = 0;
};

class SimRequestParser {
public:
    // Descrambles wire bytes, appends them to what is buffered and returns
    // the requests completed by them, in order. Nothing once failed.
    QList<SimRequest> feed(QByteArrayView wire);

    bool failed() const { return !m_failure.isEmpty(); }
    QString failure() const { return m_failure; }
    // Reasons of the requests dropped since the last call (CRC mismatch).
    QStringList takeDropped();
    // Bytes of an incomplete request held for the next feed.
    qsizetype bufferedBytes() const { return m_buffer.size(); }
    // Total wire bytes consumed by complete (or dropped) requests.
    qint64 consumedBytes() const { return m_consumed; }

    void reset();

private:
    // Cuts one request at the start of data; 0 = needs more bytes, -1 = the
    // stream is broken, otherwise the request's total length.
    qsizetype cutOne(QByteArrayView data, QList<SimRequest>& out);
    void fail(const QString& why);

    QByteArray m_buffer; // descrambled, not yet cut
    QString m_failure;
    QStringList m_dropped;
    qint64 m_consumed = 0;
};

} // namespace vxap::sim

Q_DECLARE_METATYPE(vxap::sim::SimRequest)
