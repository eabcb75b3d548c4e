// The transaction chart on a trading day of 20,000 trades: the full load
// of the day (which runs the decision rule over it), the decision rule
// alone, one live trade appended and decided, a whole drawing at densities
// 1, 5 and 500, and one live trade appended and drawn, each beside a bare
// loop over the same data in the same run.

#include "TransactionDay.h"
#include "charts/C_TRANSACTION_LIST.h"
#include "charts/TransactionChartRenderer.h"
#include "sim/SimTransactions.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cstring>

namespace {

using namespace vxap;
using namespace vxap::sim;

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

constexpr QSize kChartSize(800, 500);

// The day loaded and drawn at a density, the latest trades shown.
struct DrawnDay {
    const STOCK_NAME stock = benchStock();
    C_TRANSACTION_LIST chart { false };
    QImage image { kChartSize, QImage::Format_RGB32 };
    TransactionChartRenderer renderer { false };
    TransactionView view;

    explicit DrawnDay(int density)
    {
        chart.setVisibleRows(30);
        chart.setDecisionSetup(benchSetup());
        view.setDensity(density);
        start();
    }
    void start()
    {
        const QByteArray& payload = dayPayload();
        chart.LoadTransactions(payload.constData(), int(payload.size()), stock);
        view.setLastLoaded(chart.lastIndex());
        renderer.fitView(image, view);
        view.showLatest();
        renderer.render(image, chart, view);
    }
};

// A whole drawing of the day at density N (state.range(0)), the latest
// trades shown.
void BM_Redraw(benchmark::State& state)
{
    DrawnDay day(int(state.range(0)));
    for (auto _ : state) {
        day.renderer.render(day.image, day.chart, day.view);
        benchmark::DoNotOptimize(day.image.constBits());
    }
    state.counters["shown"] = day.view.lastShown() - day.view.firstShown() + 1;
}
BENCHMARK(BM_Redraw)->Arg(1)->Arg(5)->Arg(500)->Unit(benchmark::kMicrosecond);

// The floor of a drawing: the same shown trades, one pixel each written
// where the price puts it, over a cleared image.
void BM_RedrawBareLoop(benchmark::State& state)
{
    DrawnDay day(int(state.range(0)));
    QImage& image = day.image;
    const auto records = day.chart.records();
    const int first = day.view.firstShown(), last = day.view.lastShown();
    const int density = day.view.density();
    const int height = image.height();
    for (auto _ : state) {
        image.fill(0xFF0A0A0A);
        for (int i = first; i <= last; ++i) {
            const int x = 2 + int(qint64(i - first) * density / 100);
            const int y = std::clamp(int(records[std::size_t(i)].price) % height, 0, height - 1);
            reinterpret_cast<QRgb*>(image.scanLine(y))[std::min(x, image.width() - 1)] = 0xFFFF0000;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_RedrawBareLoop)->Arg(1)->Arg(5)->Arg(500)->Unit(benchmark::kMicrosecond);

// One live trade after 20,000, parsed, decided and drawn, as a live payload
// leaves the view: the cursor where it was. At density 1 (range 1) the
// whole day is shown and every new trade is drawn in its column; at the
// default density 5 (range 5) the span is full and the new trade only
// changes the info lines. With range 0 the cursor stays on the latest trade
// as in the window: the span moves on by a tenth when the cursor runs past
// it (a whole drawing then), the live strip and the cursor move otherwise.
void BM_LiveTradeDrawn(benchmark::State& state)
{
    const bool follow = state.range(0) == 0;
    DrawnDay day(follow ? TransactionView::kDefaultDensity : int(state.range(0)));
    // Live payloads carry the day's reference price, as the service's do.
    QList<QByteArray> live;
    for (int i = kTrades; i < kTrades + 20000; ++i)
        live.append(transactionPayload(SimLiveTrades, headerFor(i, 10000, tradeAt(i - 1).time), { tradeAt(i) }));
    int next = kTrades;
    int partial = 0;
    int passes = 0;
    for (auto _ : state) {
        if (next - kTrades >= live.size()) {
            state.PauseTiming();
            day.start();
            next = kTrades;
            state.ResumeTiming();
        }
        const QByteArray& p = live[next - kTrades];
        day.chart.LoadTransactions(p.constData(), int(p.size()), day.stock);
        day.view.setLastLoaded(day.chart.lastIndex());
        if (follow && day.view.followLatest()) {
            day.renderer.render(day.image, day.chart, day.view);
        } else {
            benchmark::DoNotOptimize(day.renderer.renderLive(day.image, day.chart, day.view, next));
            partial += day.renderer.lastLivePartial() ? 1 : 0;
            if (follow)
                benchmark::DoNotOptimize(day.renderer.moveCursor(day.image, day.chart, day.view));
        }
        ++passes;
        ++next;
    }
    state.counters["partial%"] = passes ? 100.0 * partial / passes : 0;
}
BENCHMARK(BM_LiveTradeDrawn)->Arg(1)->Arg(5)->Arg(0)->Unit(benchmark::kMicrosecond);

// The floor of one live trade drawn: its payload's bytes copied into a
// record and one column of the image written.
void BM_LiveTradeDrawnBareLoop(benchmark::State& state)
{
    const QByteArray p
        = transactionPayload(SimLiveTrades, headerFor(kTrades, 10000, tradeAt(kTrades - 1).time), { tradeAt(kTrades) });
    TransactionRecord r = zeroTransactionRecord();
    QImage image(kChartSize, QImage::Format_RGB32);
    image.fill(0xFF0A0A0A);
    for (auto _ : state) {
        std::memcpy(r.texts[0], p.constData(), std::min<std::size_t>(std::size_t(p.size()), sizeof r.texts[0]));
        for (int y = 0; y < image.height(); ++y)
            reinterpret_cast<QRgb*>(image.scanLine(y))[400] = 0xFF808000;
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_LiveTradeDrawnBareLoop)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The drawings' texts need the fonts of a GUI application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
