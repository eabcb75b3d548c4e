// The receive pipeline on a recorded stream: descrambling into the ring,
// cutting frames and decompressing every payload, beside a plain memcpy of
// the same wire bytes in the same run. The pipeline runs twice on the same
// stream: with zlib payloads inflated by zlib's uncompress() as before
// (libdeflate:0, the reference) and through the dispatcher, which inflates
// them with libdeflate (libdeflate:1); once on the mixed stream and once on
// its zlib frames alone (zlib_only:1).

#include "feed/core/AnalysisWindows.h"
#include "feed/core/FrameReader.h"
#include "feed/core/MessageDispatcher.h"
#include "foundation/ServiceConstants.h"

#include "BenchData.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

std::string scrambled(const std::string& plain)
{
    std::string out = plain;
    for (char& c : out)
        c = char(static_cast<unsigned char>(static_cast<unsigned char>(c) + vxap::kRxSubtrahend) ^ vxap::kRxXorKey);
    return out;
}

std::string frame(int type, const std::string& payload)
{
    std::string f;
    f += char(8);
    f += char((type + 24) & 0xFF);
    f += char(payload.size() & 0xFF);
    f += char((payload.size() >> 8) & 0xFF);
    return f + payload;
}

// A few hundred frames: quote pages (LZO), chart data (zlib) and heartbeats,
// sized like a busy minute of the feed; with zlibOnly, its zlib frames and
// heartbeats alone.
std::string recordedStream(std::size_t* payloadBytes, bool zlibOnly = false)
{
    vxap::W_LZO1X_Compressor lzo;
    lzo.initialise(1);
    std::string stream;
    *payloadBytes = 0;
    for (int i = 0; i < 300; ++i) {
        const std::size_t size = 2000 + std::size_t(i % 7) * 9000; // 2 KB .. 56 KB of records
        const std::string plain = records(size);
        std::string packed = i % 3 == 0 ? zlibPacked(plain) : lzoPacked(lzo, plain);
        if (packed.size() > 32767 || packed.empty() || (i % 3 != 0 && packed[0] == 'x'))
            packed = zlibPacked(plain.substr(0, 20000));
        if (zlibOnly && packed[0] != 'x')
            continue;
        stream += frame(i % 3 == 0 ? 2 : 1, packed);
        stream += frame(5, "1");
        *payloadBytes += packed.size();
    }
    return scrambled(stream);
}

class DecompressingSink : public vxap::FrameReader::Sink {
public:
    explicit DecompressingSink(bool useZlib)
        : dispatcher(&windows)
        , zlibReference(useZlib)
    {
    }
    void frameReceived(quint8 type, char* payload, int length) override
    {
        if (type == 5)
            return;
        const int n = zlibReference && payload[0] == 'x' ? zlibDecompress(payload, length, vxap::kPayloadCapacity + 1)
                                                         : dispatcher.decompress(payload, length);
        if (n > 0)
            produced += std::size_t(n);
        else
            ++failures;
    }
    void frameProgress(int, int) override { }
    void frameStalled() override { }

    vxap::AnalysisWindows windows;
    vxap::MessageDispatcher dispatcher;
    const bool zlibReference;
    std::size_t produced = 0;
    int failures = 0;
};

constexpr std::size_t kReceiveChunk = 8192; // what one polling step typically takes

void BM_ReceivePipeline(benchmark::State& state)
{
    std::size_t payloadBytes = 0;
    const std::string wire = recordedStream(&payloadBytes, state.range(0) != 0);
    vxap::FrameReader reader;
    DecompressingSink sink(state.range(1) == 0);
    for (auto _ : state) {
        for (std::size_t at = 0; at < wire.size(); at += kReceiveChunk) {
            const std::size_t n = std::min(kReceiveChunk, wire.size() - at);
            reader.pushReceived(wire.data() + at, int(n));
            reader.readFrames(sink, 0);
        }
    }
    if (sink.failures > 0)
        state.SkipWithError("a payload failed to decompress");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(wire.size()));
    state.counters["wire_bytes"] = double(wire.size());
    state.counters["output_bytes_per_pass"] = double(sink.produced) / double(state.iterations());
}

// Frame cutting alone (no decompression), to show where the time goes.
void BM_FrameCutOnly(benchmark::State& state)
{
    std::size_t payloadBytes = 0;
    const std::string wire = recordedStream(&payloadBytes);
    vxap::FrameReader reader;
    struct CountingSink : vxap::FrameReader::Sink {
        int frames = 0;
        void frameReceived(quint8, char*, int) override { ++frames; }
        void frameProgress(int, int) override { }
        void frameStalled() override { }
    } sink;
    for (auto _ : state) {
        for (std::size_t at = 0; at < wire.size(); at += kReceiveChunk) {
            const std::size_t n = std::min(kReceiveChunk, wire.size() - at);
            reader.pushReceived(wire.data() + at, int(n));
            reader.readFrames(sink, 0);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(wire.size()));
}

// Reference: copying the same wire bytes in the same chunks.
void BM_MemcpyWire(benchmark::State& state)
{
    std::size_t payloadBytes = 0;
    const std::string wire = recordedStream(&payloadBytes);
    std::vector<char> ring(vxap::kPayloadCapacity);
    for (auto _ : state) {
        for (std::size_t at = 0; at < wire.size(); at += kReceiveChunk) {
            const std::size_t n = std::min(kReceiveChunk, wire.size() - at);
            std::memcpy(ring.data() + (at % (ring.size() - kReceiveChunk)), wire.data() + at, n);
        }
        benchmark::DoNotOptimize(ring.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(wire.size()));
}

} // namespace

BENCHMARK(BM_ReceivePipeline)
    ->ArgNames({ "zlib_only", "libdeflate" })
    ->Args({ 0, 0 })
    ->Args({ 0, 1 })
    ->Args({ 1, 0 })
    ->Args({ 1, 1 })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameCutOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyWire)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
