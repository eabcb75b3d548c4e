// The minute K chart at 1600 x 900 with every pane on (trend columns,
// decision line, signal glyphs, U and D rings, the bar-trend, four storage and
// storage sub-panes, the readout) for 100, 1,000 and 10,000 bars in view: its
// full drawing pass. Beside it, in the same run and at the same sizes, the
// day chart's full pass and a bare QPainter loop that draws the candles and
// volume bars of the same walk and nothing else: the floor both charts are
// measured against.

#include "DayChartBench.h"
#include "charts/C_K_CHART_MIN.h"
#include "charts/MinuteChartRenderer.h"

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

BENCHMARK(BM_MinuteChartDraw)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayChartDraw)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePainterCandles)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runChartBenchmarks(argc, argv, [](int n) {
        MinuteChart chart(n);
        chart.renderer.draw();
        chart.image.save(QStringLiteral("/tmp/bench_minutechart_%1.png").arg(n));
    });
}
