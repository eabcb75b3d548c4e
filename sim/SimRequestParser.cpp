/*
 * Cuts the client's descrambled stream into SimRequest values. feed appends the bytes and calls
 * cutOne over the buffer until it needs more data or fails. cutOne uses the class byte to choose
 * the short or long form, checks the long form's CRC and inflates zlib bodies. m_consumed holds
 * the running stream offset and CRC drops wait in m_dropped for takeDropped. Once fail records a
 * reason, every feed returns nothing until reset.
 */
#include "sim/SimRequestParser.h"

#include "foundation/ServiceConstants.h"
#include "sim/SimEncoder.h"

#include <zlib.h>

namespace vxap::sim {

namespace {

constexpr qsizetype kShortHeader = 3;
constexpr qsizetype kLongHeader = 4;
constexpr qsizetype kCrcSize = 2;

quint16 readLe16(QByteArrayView bytes, qsizetype at)
{
    return static_cast<quint16>(
        static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// CRC-16/ARC (reflected polynomial 0xA001, initial 0, no final XOR) of a
// packed body, as the client appends it. The server keeps its own copy so
// that it checks the client instead of agreeing with it by construction.
quint16 crc16Arc(QByteArrayView bytes)
{
    quint16 crc = 0;
    for (char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<quint16>((crc >> 1) ^ 0xA001) : static_cast<quint16>(crc >> 1);
    }
    return crc;
}

// A packed body is inflated when it is a zlib stream whose output fits the
// client's request buffer; anything else is taken as packed without
// compression.
bool inflate(const QByteArray& packed, QByteArray& out)
{
    // A zlib stream with the usual header starts with 0x78 ('x'); a body with any other first byte
    // is not decompressed.
    if (!packed.startsWith('x'))
        return false;
    // Output larger than kRequestCapacity makes uncompress fail, and the body is then kept as it
    // came.
    QByteArray buffer(kRequestCapacity, Qt::Uninitialized);
    // uncompress reads the buffer size from length and writes back the number of bytes produced.
    uLongf length = static_cast<uLongf>(buffer.size());
    if (uncompress(reinterpret_cast<Bytef*>(buffer.data()), &length, reinterpret_cast<const Bytef*>(packed.constData()),
            static_cast<uLong>(packed.size()))
        != Z_OK)
        return false;
    buffer.truncate(static_cast<qsizetype>(length));
    out = buffer;
    return true;
}

} // namespace

QList<SimRequest> SimRequestParser::feed(QByteArrayView wire)
{
    QList<SimRequest> out;
    if (failed())
        return out;
    m_buffer.append(SimEncoder::descrambleRequest(wire));
    qsizetype offset = 0;
    while (offset < m_buffer.size()) {
        // Each cut starts right after the previous request; 0 stops until more bytes arrive, and
        // -1 stops after fail.
        const qsizetype used = cutOne(QByteArrayView(m_buffer).sliced(offset), out);
        if (used <= 0)
            break;
        offset += used;
        m_consumed += used;
    }
    // After a failure the rest cannot be cut and is discarded. Otherwise only the cut bytes go,
    // and a partial request waits for the next feed.
    if (failed())
        m_buffer.clear();
    else
        m_buffer.remove(0, offset);
    return out;
}

qsizetype SimRequestParser::cutOne(QByteArrayView data, QList<SimRequest>& out)
{
    const qsizetype available = data.size();
    const auto requestClass = static_cast<quint8>(data[0]);

    if (requestClass == kRequestClassMain) {
        if (available < kShortHeader)
            return 0;
        // Total is 3 plus the length byte, so a 20-byte body gives a 23-byte request.
        const qsizetype total = kShortHeader + static_cast<unsigned char>(data[2]);
        if (available < total)
            return 0;
        SimRequest request;
        request.requestClass = requestClass;
        request.code = static_cast<quint8>(data[1]);
        request.body = data.sliced(kShortHeader, total - kShortHeader).toByteArray();
        request.unpacked = request.body;
        // feed adds used to m_consumed only after cutOne returns, so this is the offset of the
        // request's first byte.
        request.streamOffset = m_consumed;
        request.wireSize = total;
        out.append(request);
        return total;
    }

    if (requestClass == kRequestClassPacked) {
        if (available < kLongHeader)
            return 0;
        const qsizetype field = readLe16(data, 2);
        // The field counts body and CRC; below 2 there is no room for the CRC and the stream is
        // broken.
        if (field < kCrcSize) {
            fail(QStringLiteral("packed request with length field %1 has no room for its CRC at stream offset %2")
                     .arg(field)
                     .arg(m_consumed));
            return -1;
        }
        // A field of 10 gives a 14-byte request: 4 header bytes, an 8-byte body and 2 CRC bytes.
        const qsizetype total = kLongHeader + field;
        if (available < total)
            return 0;
        SimRequest request;
        request.requestClass = requestClass;
        request.code = static_cast<quint8>(data[1]);
        request.longForm = true;
        request.body = data.sliced(kLongHeader, field - kCrcSize).toByteArray();
        const quint16 sent = readLe16(data, total - kCrcSize);
        const quint16 computed = crc16Arc(request.body);
        if (sent != computed) {
            m_dropped.append(QStringLiteral("packed request code %1 dropped: CRC %2, computed %3")
                                 .arg(request.code)
                                 .arg(sent, 4, 16, QLatin1Char('0'))
                                 .arg(computed, 4, 16, QLatin1Char('0')));
            // A CRC mismatch drops only this request; its length is still consumed, so the next
            // request starts in step.
            return total;
        }
        request.compressed = inflate(request.body, request.unpacked);
        if (!request.compressed)
            request.unpacked = request.body;
        request.streamOffset = m_consumed;
        request.wireSize = total;
        out.append(request);
        return total;
    }

    // A class byte that is neither the main nor the packed class breaks the stream.
    fail(QStringLiteral("unknown request class %1 at stream offset %2").arg(requestClass).arg(m_consumed));
    return -1;
}

void SimRequestParser::fail(const QString& why)
{
    m_failure = why;
}

QStringList SimRequestParser::takeDropped()
{
    QStringList dropped;
    // swap hands back the list and leaves m_dropped empty for the next batch.
    dropped.swap(m_dropped);
    return dropped;
}

void SimRequestParser::reset()
{
    m_buffer.clear();
    m_failure.clear();
    m_dropped.clear();
    m_consumed = 0;
}

} // namespace vxap::sim
