// Arbitrary bytes as a received payload: Decompress (the first byte chooses
// zlib or LZO1X), the version that reads everything as zlib, and the LZO
// object's bounds-checked decompressor with a small capacity. The small-
// capacity input is copied into an exact-size heap buffer so that a read
// past its end lands in a redzone. libdeflate, zlib and liblzo2 are system
// libraries and not instrumented: coverage is that of our code, and their
// own bounds checks are verified through the results and the buffers around
// them.
//
// Every payload read as zlib is also inflated by zlib itself, the way
// Decompress did before libdeflate, and both must agree on the length and
// the bytes. The one accepted difference: a stream zlib refuses for a code
// no zlib compressor writes (see inflatePayload in PayloadCodec.cpp) may
// inflate with libdeflate. And the same bytes read as plain text, packed by
// zlib at a level the last byte picks, must come back unchanged.

#include "foundation/PayloadCodec.h"
#include "foundation/ServiceConstants.h"
#include "foundation/W_LZO1X_Compressor.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

vxap::W_LZO1X_Compressor& wireLzo()
{
    static vxap::W_LZO1X_Compressor lzo;
    static const bool ready = lzo.initialise(1);
    (void)ready;
    return lzo;
}

// A frame payload buffer as the frame reader keeps it, allocated once (its
// heap redzone still catches a write past the end).
std::vector<char>& frameBuffer()
{
    static std::vector<char> frame(vxap::kPayloadCapacity + 1);
    return frame;
}

struct ZlibVerdict {
    int produced = -1; // as Decompress gave it: the length, or -1
    std::string_view reason; // zlib's message when it refused the data
};

// zlib's inflate over the whole payload, as uncompress() runs it, into
// output (kPayloadCapacity bytes).
ZlibVerdict zlibInflate(const uint8_t* data, size_t size, std::vector<char>& output)
{
    ZlibVerdict verdict;
    z_stream stream {};
    if (size == 0 || inflateInit(&stream) != Z_OK)
        return verdict;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = static_cast<uInt>(vxap::kPayloadCapacity);
    int result = Z_OK;
    while (result == Z_OK)
        result = inflate(&stream, Z_NO_FLUSH);
    if (result == Z_STREAM_END && stream.total_out < static_cast<uLong>(frameBuffer().size()))
        verdict.produced = static_cast<int>(stream.total_out);
    else if (result == Z_DATA_ERROR && stream.msg)
        verdict.reason = stream.msg;
    inflateEnd(&stream);
    return verdict;
}

// zlib's refusals of codes that libdeflate decodes.
bool refusedOnlyByZlib(std::string_view reason)
{
    return reason == "invalid literal/length code" || reason == "invalid distance code"
        || reason == "too many length or distance symbols" || reason == "invalid bit length repeat";
}

void decompressPayload(const uint8_t* data, size_t size, double version)
{
    std::vector<char>& frame = frameBuffer();
    if (size > 0)
        std::memcpy(frame.data(), data, size);
    const int n
        = vxap::Decompress(frame.data(), static_cast<int>(size), static_cast<int>(frame.size()), &wireLzo(), version);
    if (n > vxap::kPayloadCapacity || (n >= 0 && frame[static_cast<size_t>(n)] != '\0'))
        __builtin_trap();

    const bool readAsZlib = version < vxap::kVersionLzoPayloads || (size > 0 && data[0] == 'x');
    if (!readAsZlib)
        return;
    static std::vector<char> expected(vxap::kPayloadCapacity);
    const ZlibVerdict zlib = zlibInflate(data, size, expected);
    if (n == zlib.produced) {
        if (n > 0 && std::memcmp(frame.data(), expected.data(), static_cast<size_t>(n)) != 0)
            __builtin_trap();
    } else if (!(n >= 0 && zlib.produced < 0 && refusedOnlyByZlib(zlib.reason))) {
        __builtin_trap();
    }
}

void inflateRoundTrip(const uint8_t* data, size_t size)
{
    const int level = size > 0 ? data[size - 1] % 10 : Z_DEFAULT_COMPRESSION;
    static std::vector<char> packed(compressBound(static_cast<uLong>(vxap::kPayloadCapacity)));
    uLongf length = static_cast<uLongf>(packed.size());
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &length, data, static_cast<uLong>(size), level) != Z_OK)
        __builtin_trap();
    std::vector<char>& frame = frameBuffer();
    if (length >= frame.size())
        return; // does not fit the frame buffer (incompressible and near the capacity)
    std::memcpy(frame.data(), packed.data(), length);
    const int n = vxap::Decompress(frame.data(), static_cast<int>(length), static_cast<int>(frame.size()), &wireLzo(),
        vxap::clientVersionNumber());
    if (n != static_cast<int>(size) || (size > 0 && std::memcmp(frame.data(), data, size) != 0)
        || frame[static_cast<size_t>(n)] != '\0')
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
    inflateRoundTrip(data, size);
    decompressSmall(data, size);
    return 0;
}
