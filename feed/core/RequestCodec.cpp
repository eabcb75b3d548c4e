#include "feed/core/RequestCodec.h"

#include "feed/core/WireScramble.h"
#include "foundation/PayloadCodec.h"
#include "foundation/ServiceConstants.h"

#include <zlib.h>

#include <cstring>
#include <memory>

namespace vxap {

namespace {
void storeLe16(char* at, int value)
{
    at[0] = static_cast<char>(value & 0xFF);
    at[1] = static_cast<char>((value >> 8) & 0xFF);
}
} // namespace

QByteArray shortRequest(quint8 requestClass, quint8 code, QByteArrayView body)
{
    // A longer body would wrap the length byte and the service would read
    // its tail as the next request: refused.
    if (body.size() > kMaxShortBody)
        return {};
    QByteArray r;
    r.reserve(kShortHeader + body.size());
    r.append(char(requestClass)).append(char(code)).append(' ').append(body.data(), body.size());
    return r;
}

QByteArray textRequest(quint8 requestClass, quint8 code, QByteArrayView text)
{
    return shortRequest(requestClass, code, QByteArray(text.data(), text.size()) + ';');
}

QByteArray longRequest(quint8 requestClass, quint8 code, QByteArrayView body)
{
    QByteArray r;
    r.reserve(kLongHeader + body.size());
    r.append(char(requestClass)).append(char(code)).append("  ", 2).append(body.data(), body.size());
    return r;
}

int PackRequest(char* buffer, int length, bool compress)
{
    if (!buffer || length < kLongHeader)
        return -1;
    int n = length;
    if (compress) {
        const int cap = length + 12;
        if (cap >= kRequestCapacity)
            return -1;
        // The compressed body may use all of cap after the 4 header bytes.
        auto scratch = std::make_unique<Bytef[]>(std::size_t(kLongHeader) + std::size_t(cap));
        uLongf packed = uLongf(cap);
        if (::compress(scratch.get() + kLongHeader, &packed, reinterpret_cast<const Bytef*>(buffer + kLongHeader),
                uLong(length - kLongHeader))
            != Z_OK)
            return -1;
        std::memcpy(scratch.get(), buffer, 2);
        storeLe16(reinterpret_cast<char*>(scratch.get()) + 2, int(packed));
        n = int(packed) + kLongHeader;
        if (n + 2 > kRequestCapacity)
            return -1;
        std::memcpy(buffer, scratch.get(), std::size_t(n));
    } else {
        storeLe16(buffer + 2, length - kLongHeader);
    }
    // The caller's buffer holds kRequestCapacity bytes; a body that did not
    // shrink could leave no room for the packed header and the CRC.
    if (n + 2 > kRequestCapacity)
        return -1;
    const quint16 crc = Crc16(buffer + kLongHeader, n - kLongHeader);
    storeLe16(buffer + n, crc);
    return n + 2;
}

QByteArray packRequest(const QByteArray& request, bool compress)
{
    if (request.size() >= kRequestCapacity)
        return {};
    QByteArray buffer(kRequestCapacity, '\0');
    std::memcpy(buffer.data(), request.constData(), std::size_t(request.size()));
    const int n = PackRequest(buffer.data(), int(request.size()), compress);
    if (n < 0)
        return {};
    buffer.truncate(n);
    return buffer;
}

QByteArray encodeForWire(QByteArray request, bool longForm)
{
    const int length = int(request.size());
    if (longForm && length >= kLongHeader)
        storeLe16(request.data() + 2, length - kLongHeader);
    else if (!longForm && length >= kShortHeader) {
        if (length - kShortHeader > kMaxShortBody)
            return {}; // the length byte cannot say it
        request[2] = static_cast<char>(length - kShortHeader);
    }
    scrambleInPlace(request.data(), std::size_t(request.size()));
    return request;
}

} // namespace vxap
