// Arbitrary bytes as a received payload: Decompress (the first byte chooses
// zlib or LZO1X), the version that reads everything as zlib, and the LZO
// object's bounds-checked decompressor with a small capacity. The small-
// capacity input is copied into an exact-size heap buffer so that a read
// past its end lands in a redzone. zlib and liblzo2 are system libraries and
// not instrumented: coverage is that of our code, and their own bounds
// checks are verified through the results and the buffers around them.

#include "foundation/PayloadCodec.h"
#include "foundation/ServiceConstants.h"
#include "foundation/W_LZO1X_Compressor.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

vxap::W_LZO1X_Compressor& wireLzo()
{
    static vxap::W_LZO1X_Compressor lzo;
    static const bool ready = lzo.initialise(1);
    (void)ready;
    return lzo;
}

void decompressPayload(const uint8_t* data, size_t size, double version)
{
    // A frame payload buffer as the frame reader keeps it, allocated once
    // (its heap redzone still catches a write past the end).
    static std::vector<char> frame(vxap::kPayloadCapacity + 1);
    if (size > 0)
        std::memcpy(frame.data(), data, size);
    const int n
        = vxap::Decompress(frame.data(), static_cast<int>(size), static_cast<int>(frame.size()), &wireLzo(), version);
    if (n > vxap::kPayloadCapacity || (n >= 0 && frame[static_cast<size_t>(n)] != '\0'))
        __builtin_trap();
}

void decompressSmall(const uint8_t* data, size_t size)
{
    constexpr int kCapacity = 256;
    std::vector<char> source(data, data + size);
    std::vector<char> output(kCapacity);
    int length = kCapacity;
    if (wireLzo().decompressSafe(source.data(), static_cast<int>(size), output.data(), &length)
        && (length < 0 || length > kCapacity))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t>(vxap::kPayloadCapacity))
        return 0;
    decompressPayload(data, size, vxap::clientVersionNumber());
    decompressPayload(data, size, 1.19);
    decompressSmall(data, size);
    return 0;
}
