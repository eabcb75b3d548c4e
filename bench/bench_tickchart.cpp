// The trend chart at 1600 x 900 with 5,000 ticks in view (an array of 6,000
// slots): the live update of a trading day (a tick appended and the quote
// changed, through the live payload, then the chart and the book redrawn)
// beside the whole drawing of the same picture, in the same run. The quote
// refresh that fades the highlight is measured too.

#include "charts/TickChartRenderer.h"
#include "feed/core/StockNameTable.h"
#include "sim/SimTicks.h"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace vxap;
using namespace vxap::sim;

constexpr int kWidth = 1600;
constexpr int kHeight = 900;
// 1,000 slots are left free for live ticks before the array fills.
constexpr int kTicks = 5000;
constexpr int kSlots = 6000;

// Field 1 cycles from 99.0 to 100.9 as i % 20 goes through 0..19. The other fields sit 0.1 apart
// on either side of it. For example, with l = 2 the upper price goes to slot 24 at field 1 + 0.3,
// and its volume to slot 25.
SimTickQuote quoteAt(int i)
{
    SimTickQuote q;
    q.k[8] = 100;
    q.k[7] = 100;
    q.k[5] = 103;
    q.k[6] = 97;
    q.k[1] = 100 + (i % 20 - 10) * 0.1;
    q.k[4] = 100000 + i;
    q.k[3] = 1 + i % 9;
    const int bids[] = { 9, 13, 15, 17, 19 };
    const int bidVolumes[] = { 12, 14, 16, 18, 20 };
    for (int l = 0; l < 5; ++l) {
        q.k[std::size_t(bids[l])] = q.k[1] - 0.1 * (l + 1);
        q.k[std::size_t(bidVolumes[l])] = 10 + (i + l) % 50;
        q.k[std::size_t(l == 0 ? 10 : 20 + 2 * l)] = q.k[1] + 0.1 * (l + 1);
        q.k[std::size_t(l == 0 ? 21 : 21 + 2 * l)] = 20 + (i * 3 + l) % 40;
    }
    q.k[34] = 110;
    q.k[35] = 90;
    return q;
}

// A walk between 97 and 103, volumes 1..40.
SimTick tickAt(int i)
{
    // i = 1 gives (37 % 61 - 30) * 0.1, so 100.7. Each tick is 4 after the one before.
    const float price = 100.0f + float((i * 37) % 61 - 30) * 0.1f;
    return { 32400 + 4 * i, price, 100.0f, quint32(1 + (i * 13) % 40) };
}

// Sets up a one-record stock table for "2330" and fully loads and draws the chart, so every
// benchmark starts from a drawn picture.
struct Fixture {
    StockNameTable table { false };
    C_TICK_CHART chart { C_TICK_CHART::Full, false };
    QImage image { kWidth, kHeight, QImage::Format_RGB32 };
    TickChartRenderer renderer { chart, &image };
    int count = 0;

    Fixture()
    {
        STOCK_NAME r = emptyStockName();
        STOCK_NAME::setText(r.code, STOCK_NAME::kSubCodeOffset, "2330");
        STOCK_NAME::setText(r.name, STOCK_NAME::kNameSize, "NAME");
        r.kind = 1;
        r.decimals = 2;
        r.scale = 100;
        // The record is written to bytes because the table is loaded from a record file image.
        QByteArray record(STOCK_NAME::kRecordSize, '\0');
        r.toBytes(record.data());
        table.loadRecordFile(record);
        chart.setStockTable(&table);
        fullLoad();
    }
    void fullLoad()
    {
        QList<SimTick> ticks;
        for (int i = 0; i < kTicks; ++i)
            ticks.append(tickAt(i));
        // The quote matches the next tick's index, so live ticks carry on where the full load
        // ends.
        const QByteArray p = tickFullPayload("2330", quoteAt(kTicks), kSlots, ticks);
        chart.LoadTicks(p.constData(), int(p.size()), {});
        count = kTicks;
        // Invalidating first makes this a whole drawing rather than an update.
        renderer.invalidate();
        renderer.draw();
    }
    void liveTick()
    {
        // The payload carries the new count, count + 1, and only the tick at index count.
        const QByteArray p = tickLivePayload("2330", quoteAt(count), kSlots, count + 1, tickAt(count));
        chart.LoadTicks(p.constData(), int(p.size()), {});
        ++count;
        // No invalidate here, so the renderer may draw only part of the picture; lastPassPartial
        // reports which.
        renderer.draw();
    }
};

void BM_TickChartWholeDraw(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state) {
        f.renderer.invalidate();
        f.renderer.draw();
        benchmark::DoNotOptimize(f.image.constBits());
    }
}

void BM_TickChartLiveTick(benchmark::State& state)
{
    Fixture f;
    int partial = 0, passes = 0;
    for (auto _ : state) {
        // The slot array is full; reloading, outside the timing, brings count back to kTicks.
        if (f.count >= kSlots) {
            state.PauseTiming();
            f.fullLoad();
            state.ResumeTiming();
        }
        f.liveTick();
        partial += f.renderer.lastPassPartial() ? 1 : 0;
        ++passes;
        benchmark::DoNotOptimize(f.image.constBits());
    }
    state.counters["partial"] = passes > 0 ? double(partial) / passes : 0.0;
}

void BM_TickChartQuoteRefresh(benchmark::State& state)
{
    Fixture f;
    TickQuote& quote = f.chart.series().quote;
    for (auto _ : state) {
        // Field counters are reset on every iteration so each refresh has a highlight to fade.
        for (int k = 1; k <= 35; ++k)
            quote.setChangeCounter(k, 50);
        f.renderer.refreshQuote();
        benchmark::DoNotOptimize(f.image.constBits());
    }
}

} // namespace

BENCHMARK(BM_TickChartWholeDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickChartLiveTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickChartQuoteRefresh)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // The offscreen platform lets the application object, needed before any drawing, start without
    // a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
