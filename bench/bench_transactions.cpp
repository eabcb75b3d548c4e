// The transaction chart's data side on a trading day of 20,000 trades: the
// full load of the day (which runs the decision rule over it), the decision
// rule alone, and one live trade appended and decided, each beside a bare
// loop over the same data in the same run.

#include "charts/C_TRANSACTION_LIST.h"
#include "sim/SimTransactions.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

using namespace vxap;
using namespace vxap::sim;

constexpr int kTrades = 20000;
constexpr qint64 kMorning = 1797238800; // 09:00

STOCK_NAME benchStock()
{
    STOCK_NAME r = emptyStockName();
    STOCK_NAME::setText(r.code, STOCK_NAME::kSubCodeOffset, "2330");
    STOCK_NAME::setText(r.subCode(), STOCK_NAME::kSubCodeSize, "2330");
    STOCK_NAME::setText(r.name, STOCK_NAME::kNameSize, "NAME");
    r.kind = 3;
    r.decimals = 2;
    r.scale = 100;
    return r;
}

// A walk around 100.00 with a quote either side, one trade a second or so.
SimTrade tradeAt(int i)
{
    const qint64 price = 10000 + (i * 37) % 61 - 30 + (i / 500) % 40;
    return { kMorning + i + i / 3, price, price - 1 - i % 3, price + 1 + i % 2, 1 + (i * 13) % 40, i % 7 != 0 };
}

SimTransactionHeader headerFor(int first, qint64 reference, qint64 baseTime)
{
    SimTransactionHeader h;
    h.kind = 3;
    h.subCode = "2330";
    h.decimals = 2;
    h.reference = reference;
    h.first = first;
    h.baseTime = baseTime;
    h.closeTime = 13 * 3600 + 30 * 60;
    return h;
}

const QByteArray& dayPayload()
{
    static const QByteArray payload = [] {
        QList<SimTrade> day;
        for (int i = 0; i < kTrades; ++i)
            day.append(tradeAt(i));
        return transactionPayload(SimLatestTrades, headerFor(0, 10000, kMorning), day);
    }();
    return payload;
}

DECITION_SETUP benchSetup()
{
    DECITION_SETUP d = DECITION_SETUP::defaults();
    d.strategy = 5;
    d.swing_on = 1;
    d.swing_ratio = 0.5;
    d.stop_loss.enabled = 1;
    d.stop_loss.reverse = 1;
    std::memcpy(d.stop_loss.value, "0.2", 4);
    return d;
}

void BM_FullLoad(benchmark::State& state)
{
    const STOCK_NAME stock = benchStock();
    const QByteArray& payload = dayPayload();
    C_TRANSACTION_LIST chart(false);
    chart.setDecisionSetup(benchSetup());
    for (auto _ : state) {
        chart.LoadTransactions(payload.constData(), int(payload.size()), stock);
        benchmark::DoNotOptimize(chart.records().data());
    }
    state.counters["signals"] = chart.signalCount();
}
BENCHMARK(BM_FullLoad)->Unit(benchmark::kMillisecond);

// The floor of a text load: every byte looked at once, each field's number
// summed.
void BM_FullLoadBareLoop(benchmark::State& state)
{
    const QByteArray& payload = dayPayload();
    for (auto _ : state) {
        qint64 sum = 0;
        qint64 value = 0;
        for (const char c : payload) {
            if (c >= '0' && c <= '9') {
                value = value * 10 + (c - '0');
            } else {
                sum += value;
                value = 0;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_FullLoadBareLoop)->Unit(benchmark::kMillisecond);

void BM_ComputeDecisions(benchmark::State& state)
{
    const STOCK_NAME stock = benchStock();
    const QByteArray& payload = dayPayload();
    C_TRANSACTION_LIST chart(false);
    chart.setDecisionSetup(benchSetup());
    chart.LoadTransactions(payload.constData(), int(payload.size()), stock);
    for (auto _ : state) {
        chart.ComputeDecisions(-1);
        benchmark::DoNotOptimize(chart.realisedProfit());
    }
    state.counters["signals"] = chart.signalCount();
}
BENCHMARK(BM_ComputeDecisions)->Unit(benchmark::kMicrosecond);

// The floor of a pass over the records: the price moves summed.
void BM_ComputeDecisionsBareLoop(benchmark::State& state)
{
    const STOCK_NAME stock = benchStock();
    const QByteArray& payload = dayPayload();
    C_TRANSACTION_LIST chart(false);
    chart.LoadTransactions(payload.constData(), int(payload.size()), stock);
    const auto records = chart.records();
    for (auto _ : state) {
        double up = 0;
        double previous = records[0].price;
        for (const TransactionRecord& r : records) {
            up += r.price > previous ? r.price - previous : 0;
            previous = r.price;
        }
        benchmark::DoNotOptimize(up);
    }
}
BENCHMARK(BM_ComputeDecisionsBareLoop)->Unit(benchmark::kMicrosecond);

// One live trade after 20,000: parsed, appended and decided.
void BM_LiveTrade(benchmark::State& state)
{
    const STOCK_NAME stock = benchStock();
    const QByteArray& payload = dayPayload();
    C_TRANSACTION_LIST chart(false);
    chart.setVisibleRows(30);
    chart.setDecisionSetup(benchSetup());
    chart.LoadTransactions(payload.constData(), int(payload.size()), stock);
    int next = kTrades;
    QList<QByteArray> live;
    for (int i = 0; i < 200000; ++i) {
        const SimTrade previous = tradeAt(next + i - 1);
        live.append(transactionPayload(
            SimLiveTrades, headerFor(next + i, previous.price, previous.time), { tradeAt(next + i) }));
    }
    for (auto _ : state) {
        if (next - kTrades >= live.size()) {
            state.PauseTiming();
            chart.LoadTransactions(payload.constData(), int(payload.size()), stock);
            next = kTrades;
            state.ResumeTiming();
        }
        const QByteArray& p = live[next - kTrades];
        chart.LoadTransactions(p.constData(), int(p.size()), stock);
        ++next;
    }
    benchmark::DoNotOptimize(chart.lastIndex());
}
BENCHMARK(BM_LiveTrade)->Unit(benchmark::kMicrosecond);

// The floor of one live trade: its payload's bytes copied into a record.
void BM_LiveTradeBareLoop(benchmark::State& state)
{
    const SimTrade previous = tradeAt(kTrades - 1);
    const QByteArray p
        = transactionPayload(SimLiveTrades, headerFor(kTrades, previous.price, previous.time), { tradeAt(kTrades) });
    TransactionRecord r = zeroTransactionRecord();
    for (auto _ : state) {
        std::memcpy(r.texts[0], p.constData(), std::min<std::size_t>(std::size_t(p.size()), sizeof r.texts[0]));
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_LiveTradeBareLoop)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
