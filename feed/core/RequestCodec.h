#pragma once
// Requests from the client to the market-data server. A request is the
// class byte, the code byte, a length field (one byte in the short form, two
// in the long form) and the body; the whole request is scrambled on the way
// out.

#include <QByteArray>
#include <QByteArrayView>

namespace vxap {

inline constexpr int kShortHeader = 3;
inline constexpr int kLongHeader = 4;
// The short form's one length byte holds a body of at most 255 bytes.
inline constexpr int kMaxShortBody = 255;

// class, code, one reserved length byte, then the body.
QByteArray shortRequest(quint8 requestClass, quint8 code, QByteArrayView body);
// The usual "%c%c %s;" request: the text closed by ';'.
QByteArray textRequest(quint8 requestClass, quint8 code, QByteArrayView text);
// class, code, two reserved length bytes, then the body.
QByteArray longRequest(quint8 requestClass, quint8 code, QByteArrayView body);

// Packs a long-form request in place (class, code, two reserved bytes and a
// body of length - 4 bytes in buffer): optionally zlib-compresses the body,
// stores its length little-endian at offsets 2..3 and appends the CRC-16 of
// the packed body. Returns the new length (packed body + 6), or -1 when the
// request is too large or compression fails. buffer must hold 60000 bytes.
int PackRequest(char* buffer, int length, bool compress);
// The same on a QByteArray; an empty result means failure.
QByteArray packRequest(const QByteArray& request, bool compress);

// Writes the length field (short form: (length - 3) mod 256 at offset 2;
// long form: length - 4 little-endian at offsets 2..3) and scrambles the
// request for the wire.
QByteArray encodeForWire(QByteArray request, bool longForm);

} // namespace vxap
