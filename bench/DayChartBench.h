#pragma once
// The day K chart the chart benchmarks draw: a deterministic random walk of
// bars with every series the panes draw, and the chart at 1600 x 900 with
// every pane on.

#include "charts/DayChartRenderer.h"

#include <QImage>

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

} // namespace
