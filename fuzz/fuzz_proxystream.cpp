// Arbitrary bytes as a proxy's handshake reply and as a tunnelled HTTP
// stream: the reply reading must never fail, and header removal must give
// the same stream however the bytes are cut into pieces.

#include "feed/core/ProxyHandshake.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const auto kind = static_cast<vxap::ProxySettings::Kind>(data[0] % 3);
    const size_t piece = 1 + data[1] % 32;
    const char* bytes = reinterpret_cast<const char*>(data + 2);
    const int n = static_cast<int>(size - 2);
    (void)vxap::readProxyReply(kind, QByteArray(bytes, n));

    vxap::HttpHeaderSkipper whole;
    QByteArray once;
    whole.process(bytes, n, once);

    vxap::HttpHeaderSkipper pieces;
    QByteArray cut;
    for (int at = 0; at < n; at += int(piece))
        pieces.process(bytes + at, std::min(int(piece), n - at), cut);

    if (once != cut || whole.heldBack() != pieces.heldBack() || whole.inHeader() != pieces.inHeader())
        __builtin_trap();
    if (once.size() + whole.heldBack() > n)
        __builtin_trap();
    return 0;
}
