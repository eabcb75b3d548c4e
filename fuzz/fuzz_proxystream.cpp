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

    // The high bit of the first byte: a CONNECT tunnel, where only the rest
    // of the proxy's reply header is removed.
    const bool connectTunnel = (data[0] & 0x80) != 0;
    vxap::HttpHeaderSkipper whole;
    whole.setLeadingHeaderOnly(connectTunnel);
    QByteArray once;
    if (connectTunnel)
        whole.continueHeader();
    whole.process(bytes, n, once);

    vxap::HttpHeaderSkipper pieces;
    pieces.setLeadingHeaderOnly(connectTunnel);
    if (connectTunnel)
        pieces.continueHeader();
    QByteArray cut;
    for (int at = 0; at < n; at += int(piece))
        pieces.process(bytes + at, std::min(int(piece), n - at), cut);

    if (once != cut || whole.heldBack() != pieces.heldBack() || whole.inHeader() != pieces.inHeader())
        __builtin_trap();
    if (once.size() + whole.heldBack() > n)
        __builtin_trap();
    return 0;
}
