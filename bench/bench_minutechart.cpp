// The minute K chart at 1600 x 900 with every pane on (trend columns,
// decision line, signal glyphs, U and D rings, the bar-trend, four storage and
// storage sub-panes, the readout) for 100, 1,000 and 10,000 bars in view: its
// full drawing pass. Beside it, in the same run and at the same sizes, the
// day chart's full pass and a bare QPainter loop that draws the same candles
// and nothing else: the floor both charts are measured against.

#include "DayChartBench.h"
#include "charts/C_K_CHART_MIN.h"
#include "charts/MinuteChartRenderer.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// The day bench's walk as minute bars, signals of every kind sprinkled in.
std::vector<vxap::MinuteBar> makeMinuteBars(int count)
{
    static const char* const signals[] = { "", "", "", "B", "", "PS", "", "S", "LB", "", "PBB", "", "LSS", "LS" };
    const std::vector<vxap::DayBar> day = makeBars(count);
    std::vector<vxap::MinuteBar> bars;
    bars.reserve(day.size());
    for (std::size_t i = 0; i < day.size(); ++i) {
        const vxap::DayBar& d = day[i];
        vxap::MinuteBar b = vxap::zeroMinuteBar();
        b.open = d.open;
        b.high = d.high;
        b.low = d.low;
        b.close = d.close;
        b.decisionPrice = d.decisionPrice;
        b.navigationPrice = d.navigationPrice;
        b.closeToDecision = d.closeToDecision;
        b.storageMove = d.storageMove;
        b.storageTrend = d.storageAverage;
        b.retailEnergy = d.retailEnergy;
        b.midEnergy = d.midEnergy;
        b.bigEnergy = d.bigEnergy;
        b.mainForceEnergy = d.mainForceEnergy;
        b.retailStorage = d.retailEnergy / 3;
        b.midStorage = d.midEnergy / 3;
        b.bigStorage = d.bigEnergy / 3;
        b.mainForceStorage = d.mainForceEnergy / 3;
        std::strncpy(b.signalText, signals[i % (sizeof signals / sizeof *signals)], vxap::MinuteBar::kSignalSize - 1);
        std::snprintf(b.timeText, sizeof b.timeText, "2024/06/11 %02d:%02d", int(9 + i / 60 % 5), int(i % 60));
        bars.push_back(b);
    }
    return bars;
}

struct MinuteChart {
    QImage image { kWidth, kHeight, QImage::Format_RGB32 };
    vxap::C_K_CHART_MIN engine { &image, 10, false };
    vxap::MinuteChartRenderer renderer { engine, &image };

    explicit MinuteChart(int count)
    {
        engine.barArray() = makeMinuteBars(count);
        engine.setFirstVisible(0); // every bar in view
        vxap::KChartSwitches& sw = renderer.switches();
        sw.buySellMarks = sw.headFundusMarks = sw.decision = sw.trend = true;
        sw.energyMarks = sw.storageMarks = sw.barTrend = true;
        sw.storageMode = 4;
        renderer.setTopPanelHeight(26);
    }
};

void BM_MinuteChartDraw(benchmark::State& state)
{
    MinuteChart chart(int(state.range(0)));
    for (auto _ : state) {
        if (!chart.renderer.draw())
            state.SkipWithError("nothing drawn");
        benchmark::DoNotOptimize(chart.image.constBits());
    }
}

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

// The floor: the same candles (wick and body) with nothing else.
void BM_BareCandles(benchmark::State& state)
{
    const std::vector<vxap::MinuteBar> bars = makeMinuteBars(int(state.range(0)));
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    double lo = bars[0].low, hi = bars[0].high;
    for (const vxap::MinuteBar& b : bars) {
        lo = std::min(lo, b.low);
        hi = std::max(hi, b.high);
    }
    const double width = kWidth - 200, priceH = 500;
    const double step = width / double(bars.size());
    const double sy = priceH / (hi - lo);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        for (std::size_t i = 0; i < bars.size(); ++i) {
            const vxap::MinuteBar& b = bars[i];
            const QColor color = b.open < b.close ? QColor(255, 0, 0) : QColor(0, 128, 0);
            const int left = int(double(i) * step), body = std::max(1, int(step) - 1), cx = left + body / 2;
            p.setPen(color);
            p.drawLine(cx, int(40 + (hi - b.high) * sy), cx, int(40 + (hi - b.low) * sy));
            const int y0 = int(40 + (hi - std::max(b.open, b.close)) * sy);
            const int y1 = int(40 + (hi - std::min(b.open, b.close)) * sy);
            p.fillRect(QRect(left, y0, body, std::max(1, y1 - y0)), color);
        }
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

BENCHMARK(BM_MinuteChartDraw)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayChartDraw)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareCandles)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (std::getenv("VXAP_BENCH_PICTURES")) {
        for (int n : { 100, 1000, 10000 }) {
            MinuteChart chart(n);
            chart.renderer.draw();
            chart.image.save(QStringLiteral("/tmp/bench_minutechart_%1.png").arg(n));
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
