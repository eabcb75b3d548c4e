#pragma once
// Payloads shaped like the service's: quote-list records as ASCII text with
// Big5 names, packed the two ways the service packs them.

#include "foundation/ServiceConstants.h"
#include "foundation/W_LZO1X_Compressor.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Quote-list records like the service sends: code, name (Big5 bytes),
// price, change, volume, time, separated by ',' and ';'.
std::string records(std::size_t size)
{
    static const char* const names[] = { "\xA5\x78\xBF\x6E\xB9\x71", "\xC1\x70\xB5\x6F\xAC\xEC", "\xA4\xA4\xB5\xD8",
        "\xB0\xEA\xAE\xF5", "\xA4\xE9\xAE\xF0\xBB\xC8" };
    std::string text;
    unsigned state = 20240611u;
    char line[96];
    for (int i = 0; text.size() < size; ++i) {
        state = state * 1664525u + 1013904223u;
        const unsigned code = 1101 + static_cast<unsigned>(i) % 8000;
        const unsigned price = 1000 + code * 7 % 90000 + (state >> 24) % 50; // near the stock's own level
        const int written = std::snprintf(line, sizeof line, "%u,%s,%u.%02u,%+d.%02u,%u,1330%02u;", code,
            names[code % 5], price / 100, price % 100, static_cast<int>((state >> 3) % 5) - 2, (state >> 9) % 20 * 5,
            (state >> 16) % 5000 * 10, (state >> 13) % 60);
        text.append(line, static_cast<std::size_t>(written));
    }
    text.resize(size);
    return text;
}

std::string zlibPacked(const std::string& plain)
{
    uLongf length = compressBound(static_cast<uLong>(plain.size()));
    std::string packed(length, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &length, reinterpret_cast<const Bytef*>(plain.data()),
        static_cast<uLong>(plain.size()));
    packed.resize(length);
    return packed;
}

std::string lzoPacked(vxap::W_LZO1X_Compressor& lzo, std::string plain)
{
    std::string packed(
        static_cast<std::size_t>(vxap::W_LZO1X_Compressor::compressBound(static_cast<int>(plain.size()))), '\0');
    int length = static_cast<int>(packed.size());
    lzo.compress(plain.data(), static_cast<int>(plain.size()), packed.data(), &length);
    packed.resize(static_cast<std::size_t>(length));
    return packed;
}

// The reference for zlib payloads: what Decompress did before libdeflate.
// zlib's uncompress() into a 140000-byte output allocated per payload, copied
// back over the payload with a terminating zero; the produced length or -1.
int zlibDecompress(char* payload, int length, int bufferCapacity)
{
    if (length <= 0 || length > bufferCapacity)
        return -1;
    std::unique_ptr<char[]> output(new char[vxap::kPayloadCapacity]);
    uLongf produced = static_cast<uLongf>(vxap::kPayloadCapacity);
    if (uncompress(reinterpret_cast<Bytef*>(output.get()), &produced, reinterpret_cast<const Bytef*>(payload),
            static_cast<uLong>(length))
            != Z_OK
        || produced >= static_cast<uLongf>(bufferCapacity))
        return -1;
    std::memcpy(payload, output.get(), produced);
    payload[produced] = '\0';
    return static_cast<int>(produced);
}

} // namespace
