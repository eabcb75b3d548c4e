// Payload decompression throughput (zlib and LZO1X-1 through Decompress)
// beside a plain memcpy of the same output size, measured in the same run.
// Each Decompress iteration also restores the compressed payload into the
// frame buffer (it is decompressed in place), as a frame reader would fill it.

#include "foundation/LzoCompressor.h"
#include "foundation/PayloadCodec.h"
#include "foundation/ServiceConstants.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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

void runDecompress(benchmark::State& state, bool useLzo)
{
    const std::string plain = records(static_cast<std::size_t>(state.range(0)));
    vxap::W_LZO1X_Compressor lzo;
    lzo.initialise(1);
    const std::string packed = useLzo ? lzoPacked(lzo, plain) : zlibPacked(plain);
    std::vector<char> frame(vxap::kPayloadCapacity + 1);

    for (auto _ : state) {
        std::memcpy(frame.data(), packed.data(), packed.size());
        const int n = vxap::Decompress(frame.data(), static_cast<int>(packed.size()), static_cast<int>(frame.size()),
            &lzo, vxap::clientVersionNumber());
        if (n != static_cast<int>(plain.size())) {
            state.SkipWithError("decompression failed");
            break;
        }
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
    state.counters["packed_bytes"] = static_cast<double>(packed.size());
}

void BM_DecompressZlib(benchmark::State& state)
{
    runDecompress(state, false);
}

void BM_DecompressLzo(benchmark::State& state)
{
    runDecompress(state, true);
}

// Reference: copying the same number of output bytes.
void BM_Memcpy(benchmark::State& state)
{
    const std::string plain = records(static_cast<std::size_t>(state.range(0)));
    std::vector<char> frame(vxap::kPayloadCapacity + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(plain.data());
        std::memcpy(frame.data(), plain.data(), plain.size());
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

} // namespace

BENCHMARK(BM_DecompressZlib)->Arg(20000)->Arg(50000)->Arg(100000);
BENCHMARK(BM_DecompressLzo)->Arg(20000)->Arg(50000)->Arg(100000);
BENCHMARK(BM_Memcpy)->Arg(20000)->Arg(50000)->Arg(100000);

BENCHMARK_MAIN();
