// Payload decompression throughput through Decompress (zlib payloads
// inflated by libdeflate, LZO1X-1 by liblzo2) beside, in the same run, the
// same zlib payloads through zlib's uncompress() as Decompress did before
// (BM_DecompressZlibReference) and a plain memcpy of the same output size.
// Each decompress iteration also restores the compressed payload into the
// frame buffer (it is decompressed in place), as a frame reader would fill it.

#include "foundation/PayloadCodec.h"
#include "foundation/ServiceConstants.h"
#include "foundation/W_LZO1X_Compressor.h"

#include "BenchData.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum class Path { Zlib, ZlibReference, Lzo };

void runDecompress(benchmark::State& state, Path path)
{
    const std::string plain = records(static_cast<std::size_t>(state.range(0)));
    vxap::W_LZO1X_Compressor lzo;
    lzo.initialise(1);
    const std::string packed = path == Path::Lzo ? lzoPacked(lzo, plain) : zlibPacked(plain);
    std::vector<char> frame(vxap::kPayloadCapacity + 1);

    for (auto _ : state) {
        std::memcpy(frame.data(), packed.data(), packed.size());
        const int n = path == Path::ZlibReference
            ? zlibDecompress(frame.data(), static_cast<int>(packed.size()), static_cast<int>(frame.size()))
            : vxap::Decompress(frame.data(), static_cast<int>(packed.size()), static_cast<int>(frame.size()), &lzo,
                vxap::clientVersionNumber());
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
    runDecompress(state, Path::Zlib);
}

// Reference: the same zlib payloads through zlib's uncompress().
void BM_DecompressZlibReference(benchmark::State& state)
{
    runDecompress(state, Path::ZlibReference);
}

void BM_DecompressLzo(benchmark::State& state)
{
    runDecompress(state, Path::Lzo);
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

BENCHMARK(BM_DecompressZlibReference)->Arg(20000)->Arg(50000)->Arg(100000);
BENCHMARK(BM_DecompressZlib)->Arg(20000)->Arg(50000)->Arg(100000);
BENCHMARK(BM_DecompressLzo)->Arg(20000)->Arg(50000)->Arg(100000);
BENCHMARK(BM_Memcpy)->Arg(20000)->Arg(50000)->Arg(100000);

BENCHMARK_MAIN();
