#pragma once
// zlib at its default level and back, for tests that make or check the
// service's compressed payloads and the client's packed requests.

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

#include <zlib.h>

namespace vxap::test {

// The bytes compressed as compress() does; empty when zlib fails.
inline QByteArray zlibCompress(QByteArrayView plain)
{
    uLongf length = compressBound(static_cast<uLong>(plain.size()));
    QByteArray out(static_cast<qsizetype>(length), '\0');
    if (compress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(plain.data()),
            static_cast<uLong>(plain.size()))
        != Z_OK)
        return {};
    out.truncate(static_cast<qsizetype>(length));
    return out;
}

// The bytes uncompress() makes of a zlib stream into `capacity` bytes;
// nullopt when the stream is broken or does not fit.
inline std::optional<QByteArray> zlibUncompress(QByteArrayView packed, qsizetype capacity)
{
    QByteArray out(capacity, '\0');
    uLongf length = static_cast<uLongf>(out.size());
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(packed.data()),
            static_cast<uLong>(packed.size()))
        != Z_OK)
        return std::nullopt;
    out.truncate(static_cast<qsizetype>(length));
    return out;
}

} // namespace vxap::test
