// Stock lookups over a table of 10,000 records: FindStock (short codes, a
// prefix match; long codes, the case-insensitive rest), FindStockByKind and
// LookupStockName, each beside references measured in the same run: a plain
// linear strncmp scan over the same codes (what FindStock must not be much
// slower than) and an exact QHash lookup (what an index would give).
// Queries hit records at spread-out positions, plus one miss in eight, so a
// scan runs about half the table on average.

#include "feed/core/StockNameTable.h"

#include <QByteArray>
#include <QHash>

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kRecords = 10000;
constexpr int kQueries = 512;

// Paged (237) records: kinds 96 and 4 alternate in blocks, codes of six
// digits, and every tenth code is a nine-character futures code.
QByteArray codeOf(int i)
{
    if (i % 10 == 9)
        return "TXF" + QByteArray::number(100000 + i).right(4) + "ab";
    return QByteArray::number(100000 + i);
}

const vxap::StockNameTable& table()
{
    static const vxap::StockNameTable t = [] {
        vxap::StockNameTable built(false);
        QByteArray page = QByteArray::number(kRecords) + ",1,0,";
        for (int i = 0; i < kRecords; ++i) {
            if (i)
                page += '\x01';
            page += QByteArray(i % 10 == 9 ? "4" : "96") + ",0,0,2," + codeOf(i) + ",Name" + QByteArray::number(i);
        }
        built.LoadStockNamesPaged(page.constData(), int(page.size()), vxap::StockNameTable::kPagedVariantFields, {});
        return built;
    }();
    return t;
}

// Query codes: hits spread over the table, one miss in eight.
std::vector<QByteArray> queries(bool longCodes)
{
    std::mt19937 random(7);
    std::vector<QByteArray> out;
    for (int q = 0; q < kQueries; ++q) {
        if (q % 8 == 7) {
            out.push_back(longCodes ? QByteArray("TXF9999ZZ") : QByteArray("999999"));
            continue;
        }
        int i = int(random() % kRecords);
        if (longCodes)
            i = i / 10 * 10 + 9;
        else if (i % 10 == 9)
            --i;
        QByteArray code = codeOf(i);
        if (longCodes)
            code = code.left(7) + code.mid(7).toUpper(); // exercises the case-insensitive rest
        out.push_back(code);
    }
    return out;
}

void runFindStock(benchmark::State& state, bool longCodes)
{
    const vxap::StockNameTable& t = table();
    const std::vector<QByteArray> q = queries(longCodes);
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.FindStock(q[next]));
        next = (next + 1) % q.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_FindStockShort(benchmark::State& state)
{
    runFindStock(state, false);
}
void BM_FindStockLong(benchmark::State& state)
{
    runFindStock(state, true);
}

void BM_FindStockByKind(benchmark::State& state)
{
    const vxap::StockNameTable& t = table();
    const std::vector<QByteArray> q = queries(false);
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.FindStockByKind(96, q[next]));
        next = (next + 1) % q.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_LookupStockName(benchmark::State& state)
{
    const vxap::StockNameTable& t = table();
    const std::vector<QByteArray> q = queries(false);
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.LookupStockName(q[next]));
        next = (next + 1) % q.size();
    }
    state.SetItemsProcessed(state.iterations());
}

// Reference: the same first-match prefix scan written as plainly as
// possible over an array of the 32-byte code fields.
void BM_ReferenceStrncmpScan(benchmark::State& state)
{
    std::vector<std::array<char, 32>> codes(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        codes[std::size_t(i)].fill(0);
        const QByteArray c = codeOf(i);
        std::memcpy(codes[std::size_t(i)].data(), c.constData(), std::size_t(c.size()));
    }
    const std::vector<QByteArray> q = queries(false);
    std::size_t next = 0;
    for (auto _ : state) {
        const QByteArray& query = q[next];
        const char* hit = nullptr;
        for (const auto& code : codes) {
            if (std::strncmp(code.data(), query.constData(), std::size_t(query.size())) == 0) {
                hit = code.data();
                break;
            }
        }
        benchmark::DoNotOptimize(hit);
        next = (next + 1) % q.size();
    }
    state.SetItemsProcessed(state.iterations());
}

// Reference: an exact-code hash index.
void BM_ReferenceQHashExact(benchmark::State& state)
{
    QHash<QByteArray, int> index;
    for (int i = 0; i < kRecords; ++i)
        index.insert(codeOf(i), i);
    const std::vector<QByteArray> q = queries(false);
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(index.value(q[next], -1));
        next = (next + 1) % q.size();
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_FindStockShort);
BENCHMARK(BM_FindStockLong);
BENCHMARK(BM_FindStockByKind);
BENCHMARK(BM_LookupStockName);
BENCHMARK(BM_ReferenceStrncmpScan);
BENCHMARK(BM_ReferenceQHashExact);

BENCHMARK_MAIN();
