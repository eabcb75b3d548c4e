#pragma once
// The day K chart the chart benchmarks draw: a deterministic random walk of
// bars with every series the panes draw, and the chart at 1600 x 900 with
// every pane on; its full drawing pass and the bare painter loop over the
// same candles that the charts are measured against, and the benchmarks' main.

#include "charts/DayChartRenderer.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 900;

// A deterministic random walk around 100 with every series the panes draw;
// the last bar is the forecast bar.
std::vector<vxap::DayBar> makeBars(int count)
{
    std::vector<vxap::DayBar> bars;
    bars.reserve(std::size_t(count));
    unsigned state = 20240611u;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24); // 0..1
    };
    const char marks[] = "  B S A P b s H F U D    ";
    double close = 100;
    for (int i = 0; i < count; ++i) {
        vxap::DayBar b = vxap::zeroDayBar();
        b.barTime = 1500000000 + i * 86400;
        b.open = close;
        close = std::max(1.0, close + (next() - 0.5) * 4);
        b.close = close;
        b.high = std::max(b.open, b.close) + next() * 2;
        b.low = std::min(b.open, b.close) - next() * 2;
        b.decisionPrice = (b.open + b.close) / 2 + (next() - 0.5);
        b.navigationPrice = b.decisionPrice + (next() - 0.5) * 3;
        b.directionPrice = b.decisionPrice + (next() - 0.5) * 5;
        b.closeToDecision = b.close - b.decisionPrice;
        b.storageEnergy = next() * 100;
        b.storageAverage = 50 + (next() - 0.5) * 10;
        b.storageMove = (next() - 0.5) * 20;
        b.energyPercent = (next() - 0.5) * 180;
        b.volume = quint32(1000 + next() * 90000);
        b.retailEnergy = int((next() - 0.5) * 2000);
        b.midEnergy = int((next() - 0.5) * 2000);
        b.bigEnergy = int((next() - 0.5) * 2000);
        b.mainForceEnergy = int((next() - 0.5) * 2000);
        b.markCode = marks[int(next() * (sizeof marks - 1))];
        std::snprintf(b.dateText, sizeof b.dateText, "2024/%02d/%02d", 1 + i % 12, 1 + i % 28);
        bars.push_back(b);
    }
    if (!bars.empty())
        bars.back().barTime = 0;
    return bars;
}

struct DayChart {
    QImage image { kWidth, kHeight, QImage::Format_RGB32 };
    std::vector<vxap::DayBar> bars;
    vxap::K_CHAR_FRAME_INFO info = vxap::zeroFrameInfo();
    vxap::DayChartViewState view;
    qint64 clock = 0;
    vxap::DayChartRenderer renderer { &image };

    explicit DayChart(int count)
        : bars(makeBars(count))
    {
        vxap::KChartSwitches& sw = info.switches;
        sw.priceLine = sw.buySellMarks = sw.auxiliaryMarks = sw.headFundusMarks = sw.decision = true;
        sw.trend = true;
        sw.energyMarks = sw.storageMarks = sw.barTrend = sw.showVolume = sw.showEnergyPercent = true;
        sw.storageMode = 4;
        renderer.setClock([this] { return clock; });
        vxap::DayChartInput in;
        in.bars = &bars;
        in.info = &info;
        in.view = &view;
        in.stock = [] {
            vxap::DayChartStock stock;
            stock.displayCode = "2330";
            stock.name = "TSMC";
            stock.profitAmount = 1234;
            stock.profitRate = 12;
            return stock;
        };
        renderer.setInput(in);
    }
};

void BM_DayChartDraw(benchmark::State& state)
{
    DayChart chart(int(state.range(0)));
    for (auto _ : state) {
        chart.renderer.invalidate(); // the whole picture, every time
        if (!chart.renderer.DrawChart())
            state.SkipWithError("nothing drawn");
        benchmark::DoNotOptimize(chart.image.constBits());
    }
}

// The floor: candles (wick and body) and volume bars with nothing else.
void BM_BarePainterCandles(benchmark::State& state)
{
    const std::vector<vxap::DayBar> bars = makeBars(int(state.range(0)));
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    double lo = bars[0].low, hi = bars[0].high;
    quint32 vmax = 1;
    for (const vxap::DayBar& b : bars) {
        lo = std::min(lo, b.low);
        hi = std::max(hi, b.high);
        vmax = std::max(vmax, b.volume);
    }
    const double width = kWidth - 200, priceH = 500, volumeTop = 560, volumeH = 150;
    const double step = width / double(bars.size());
    const double sy = priceH / (hi - lo);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        for (std::size_t i = 0; i < bars.size(); ++i) {
            const vxap::DayBar& b = bars[i];
            const QColor color = b.open < b.close ? QColor(255, 0, 0) : QColor(0, 128, 0);
            const int left = int(double(i) * step), body = std::max(1, int(step) - 1), cx = left + body / 2;
            p.setPen(color);
            p.drawLine(cx, int(40 + (hi - b.high) * sy), cx, int(40 + (hi - b.low) * sy));
            const int y0 = int(40 + (hi - std::max(b.open, b.close)) * sy);
            const int y1 = int(40 + (hi - std::min(b.open, b.close)) * sy);
            p.fillRect(QRect(left, y0, body, std::max(1, y1 - y0)), color);
            const int vh = int(b.volume * volumeH / vmax);
            p.fillRect(QRect(left, int(volumeTop + volumeH) - vh, body, vh), color);
        }
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The benchmarks' main: offscreen Qt; with VXAP_BENCH_PICTURES set, first
// `picture` for 100, 1,000 and 10,000 bars (to look at what is measured).
int runChartBenchmarks(int argc, char** argv, const std::function<void(int)>& picture)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (std::getenv("VXAP_BENCH_PICTURES")) {
        for (int n : { 100, 1000, 10000 })
            picture(n);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace
