// Big5 -> GBK conversion of a quote-list sized text, beside memcpy of the same
// bytes and beside a front-to-back search of the table per pair (the plain
// reading of the table's first-occurrence rule).

#include "foundation/ChineseConvert.h"

#include <QStringEncoder>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Repeats one Big5-encoded line until the text reaches size bytes, then truncates to exactly size,
// so the last two-byte character may be cut in half.
QByteArray big5Text(qsizetype size)
{
    QStringEncoder encoder("Big5");
    const QByteArray line = encoder.encode(QStringLiteral("2330 臺積電 成交 612.00 漲 5.00 量 12,345 張;"));
    QByteArray text;
    while (text.size() < size)
        text += line;
    text.truncate(size);
    return text;
}

// Rewrites each two-byte pair in place by scanning the table from its first entry, so the earliest
// matching entry wins; bytes below 0x80 are single-byte and stay as they are.
void searchFromFront(char* text, int length)
{
    const auto table = vxap::chineseTable();
    int i = 0;
    while (i < length) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // A lead byte in the last position has no second byte, so the walk stops there and leaves
        // it.
        if (i + 1 >= length)
            break;
        // The pair is read lead byte high: lead 0xB0 and trail 0x41 give 0xB041.
        const auto code = static_cast<std::uint16_t>(lead << 8 | static_cast<unsigned char>(text[i + 1]));
        for (const vxap::ChinesePair& pair : table) {
            if (pair.big5 == code) {
                text[i] = static_cast<char>(pair.gbk >> 8);
                text[i + 1] = static_cast<char>(pair.gbk & 0xFF);
                break;
            }
        }
        // A pair with no table entry still advances by two and stays unchanged.
        i += 2;
    }
}

void BM_ConvertChinese(benchmark::State& state)
{
    const QByteArray source = big5Text(state.range(0));
    std::vector<char> work(source.begin(), source.end());
    for (auto _ : state) {
        // Each pass restores the Big5 source first, because the conversion rewrites the buffer in
        // place; the copy is inside the timed loop, which is what the memcpy benchmark beside it
        // measures alone.
        std::memcpy(work.data(), source.constData(), work.size());
        benchmark::DoNotOptimize(vxap::ConvertChinese(work.data(), static_cast<int>(work.size()), vxap::kBig5ToGbk));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * source.size());
}

void BM_MemcpyReference(benchmark::State& state)
{
    const QByteArray source = big5Text(state.range(0));
    std::vector<char> work(source.begin(), source.end());
    for (auto _ : state) {
        std::memcpy(work.data(), source.constData(), work.size());
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * source.size());
}

void BM_FrontToBackSearchReference(benchmark::State& state)
{
    const QByteArray source = big5Text(state.range(0));
    std::vector<char> work(source.begin(), source.end());
    for (auto _ : state) {
        std::memcpy(work.data(), source.constData(), work.size());
        searchFromFront(work.data(), static_cast<int>(work.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * source.size());
}

} // namespace

BENCHMARK(BM_ConvertChinese)->Arg(256)->Arg(64 * 1024);
BENCHMARK(BM_MemcpyReference)->Arg(256)->Arg(64 * 1024);
// Only the short text, since every pair scans the table from its front.
BENCHMARK(BM_FrontToBackSearchReference)->Arg(256);

BENCHMARK_MAIN();
