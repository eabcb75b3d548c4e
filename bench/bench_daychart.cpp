// The day K chart at 1600 x 900 with every pane on (volume and energy
// percent, trend columns, decision line, all marks, the bar-trend, energy and
// storage sub-panes, the readout) for 100, 1,000 and 10,000 bars in view:
// its full drawing pass, its 33 ms overlay refresh, and the two live changes
// of a trading day: a tick on the last bar (a new close and volume, then the
// redraw) and a new day (the oldest bar drops out, a new last bar, then the
// redraw). Beside them, in the same run and into an image of the same size,
// the same candles and volume bars drawn by QCustomPlot's financial chart
// (antialiasing off) for the same changes, and by a bare QPainter loop that
// draws nothing else: the floor.

#include "DayChartBench.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#ifdef VXAP_HAVE_QCUSTOMPLOT
// The library's header uses the Qt keywords this build turns off.
#define signals Q_SIGNALS
#define slots Q_SLOTS
#define emit Q_EMIT
#define foreach Q_FOREACH
#include <qcustomplot.h>
#undef signals
#undef slots
#undef emit
#undef foreach
#endif

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A tick on the last real bar: the close moves through twenty prices inside
// the bar's range and the volume grows by a trade from the bar's volume at
// the start (starting over every 500 ticks, so that it never becomes the
// largest in view).
void tickLastBar(std::vector<vxap::DayBar>& bars, quint32 startVolume, std::int64_t k)
{
    vxap::DayBar& b = bars[bars.size() - 2];
    b.close = b.low + (b.high - b.low) * double((k * 7) % 20) / 20.0;
    b.closeToDecision = b.close - b.decisionPrice;
    b.volume = startVolume + quint32(37 * (k % 500));
}

// A new day: the bars move one place towards the front (the oldest drops
// out), the last real bar becomes a copy of a bar from the history with its
// prices inside today's range.
void newDay(std::vector<vxap::DayBar>& bars, const std::vector<vxap::DayBar>& history, std::int64_t k)
{
    const std::size_t n = bars.size();
    std::move(bars.begin() + 1, bars.end() - 1, bars.begin());
    vxap::DayBar b = history[std::size_t(k) % (history.size() - 1)];
    const vxap::DayBar& prev = bars[n - 3];
    const double shift = prev.close - b.open;
    for (double* f : { &b.open, &b.high, &b.low, &b.close, &b.decisionPrice, &b.navigationPrice, &b.directionPrice })
        *f += shift;
    b.barTime = prev.barTime + 86400;
    bars[n - 2] = b;
}

void BM_DayChartLiveTick(benchmark::State& state)
{
    DayChart chart(int(state.range(0)));
    chart.renderer.DrawChart();
    const quint32 startVolume = chart.bars[chart.bars.size() - 2].volume;
    std::int64_t k = 0, partial = 0;
    for (auto _ : state) {
        tickLastBar(chart.bars, startVolume, ++k);
        if (!chart.renderer.DrawChart())
            state.SkipWithError("nothing drawn");
        benchmark::DoNotOptimize(chart.image.constBits());
        partial += chart.renderer.lastPassPartial() ? 1 : 0;
    }
    state.counters["partial"] = double(partial) / double(std::max<std::int64_t>(1, k));
}

void BM_DayChartNewDay(benchmark::State& state)
{
    DayChart chart(int(state.range(0)));
    const std::vector<vxap::DayBar> history = chart.bars;
    chart.renderer.DrawChart();
    std::int64_t k = 0, partial = 0;
    for (auto _ : state) {
        newDay(chart.bars, history, ++k);
        if (!chart.renderer.DrawChart())
            state.SkipWithError("nothing drawn");
        benchmark::DoNotOptimize(chart.image.constBits());
        partial += chart.renderer.lastPassPartial() ? 1 : 0;
    }
    state.counters["partial"] = double(partial) / double(std::max<std::int64_t>(1, k));
}

void BM_DayChartOverlay(benchmark::State& state)
{
    DayChart chart(int(state.range(0)));
    chart.renderer.DrawChart();
    chart.renderer.SelectBarAt(true, chart.info.chartWidth / 2, chart.info.priceAreaTop + 100);
    for (auto _ : state) {
        chart.clock += vxap::DayChartRenderer::kOverlayPeriodMs;
        if (!chart.renderer.RefreshOverlay())
            state.SkipWithError("overlay did not run");
        benchmark::DoNotOptimize(chart.image.constBits());
    }
}

#ifdef VXAP_HAVE_QCUSTOMPLOT
// The peer: a candlestick financial chart over a volume bar chart, drawn
// into an image through the plot's own painter.
struct PeerPlot {
    std::vector<vxap::DayBar> bars;
    QCustomPlot plot;
    QCPFinancial* candles = nullptr;
    QCPBars* volumeUp = nullptr;
    QCPBars* volumeDown = nullptr;
    QImage image { kWidth, kHeight, QImage::Format_RGB32 };
    double nextKey = 0;
    quint32 startVolume = 0;

    explicit PeerPlot(int count)
        : bars(makeBars(count))
    {
        plot.resize(kWidth, kHeight);
        plot.setNotAntialiasedElements(QCP::aeAll);
        plot.setPlottingHints(QCP::phFastPolylines);
        plot.plotLayout()->clear();
        auto* priceRect = new QCPAxisRect(&plot);
        auto* volumeRect = new QCPAxisRect(&plot);
        plot.plotLayout()->addElement(0, 0, priceRect);
        plot.plotLayout()->addElement(1, 0, volumeRect);
        plot.plotLayout()->setRowStretchFactors({ 0.7, 0.3 });
        candles = new QCPFinancial(priceRect->axis(QCPAxis::atBottom), priceRect->axis(QCPAxis::atLeft));
        candles->setChartStyle(QCPFinancial::csCandlestick);
        candles->setTwoColored(true);
        candles->setBrushPositive(QColor(255, 200, 200));
        candles->setBrushNegative(QColor(0, 128, 0));
        candles->setPenPositive(QPen(QColor(255, 0, 0)));
        candles->setPenNegative(QPen(QColor(0, 128, 0)));
        candles->setAntialiased(false);
        candles->setWidth(0.8);
        volumeUp = new QCPBars(volumeRect->axis(QCPAxis::atBottom), volumeRect->axis(QCPAxis::atLeft));
        volumeDown = new QCPBars(volumeRect->axis(QCPAxis::atBottom), volumeRect->axis(QCPAxis::atLeft));
        volumeUp->setBrush(QColor(255, 0, 0));
        volumeUp->setPen(Qt::NoPen);
        volumeDown->setBrush(QColor(0, 128, 0));
        volumeDown->setPen(Qt::NoPen);
        volumeUp->setAntialiased(false);
        volumeDown->setAntialiased(false);
        QVector<double> keys, open, high, low, close, upKeys, upVolumes, downKeys, downVolumes;
        for (std::size_t i = 0; i < bars.size(); ++i) {
            const vxap::DayBar& b = bars[i];
            keys << double(i);
            open << b.open;
            high << b.high;
            low << b.low;
            close << b.close;
            (b.open < b.close ? upKeys : downKeys) << double(i);
            (b.open < b.close ? upVolumes : downVolumes) << double(b.volume);
        }
        candles->setData(keys, open, high, low, close, true);
        volumeUp->setData(upKeys, upVolumes, true);
        volumeDown->setData(downKeys, downVolumes, true);
        nextKey = double(bars.size());
        startVolume = bars[bars.size() - 2].volume;
        plot.rescaleAxes();
    }

    void draw()
    {
        image.fill(Qt::white);
        QCPPainter painter(&image);
        plot.toPainter(&painter, kWidth, kHeight);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }

    // The same changes as the day chart's, in the plot's own data.
    void tick(std::int64_t k)
    {
        tickLastBar(bars, startVolume, k);
        const vxap::DayBar& b = bars[bars.size() - 2];
        const double key = nextKey - 2;
        for (auto it = candles->data()->end(); it != candles->data()->begin();) {
            if ((--it)->key == key)
                it->close = b.close;
            if (it->key <= key)
                break;
        }
        for (QCPBars* v : { volumeUp, volumeDown }) {
            for (auto it = v->data()->end(); it != v->data()->begin();) {
                if ((--it)->key == key)
                    it->value = b.volume;
                if (it->key <= key)
                    break;
            }
        }
        plot.rescaleAxes();
    }

    void newDay(std::int64_t k, const std::vector<vxap::DayBar>& history)
    {
        ::newDay(bars, history, k);
        const vxap::DayBar& b = bars[bars.size() - 2];
        const double first = nextKey - double(bars.size());
        candles->data()->removeBefore(first + 1);
        volumeUp->data()->removeBefore(first + 1);
        volumeDown->data()->removeBefore(first + 1);
        candles->addData(nextKey, b.open, b.high, b.low, b.close);
        (b.open < b.close ? volumeUp : volumeDown)->addData(nextKey, b.volume);
        nextKey += 1;
        plot.rescaleAxes();
    }
};

void BM_QCustomPlotFinancial(benchmark::State& state)
{
    PeerPlot peer(int(state.range(0)));
    for (auto _ : state)
        peer.draw();
    if (std::getenv("VXAP_BENCH_PICTURES"))
        peer.image.save(QStringLiteral("/tmp/bench_qcp_%1.png").arg(state.range(0)));
}

void BM_QCustomPlotLiveTick(benchmark::State& state)
{
    PeerPlot peer(int(state.range(0)));
    std::int64_t k = 0;
    for (auto _ : state) {
        peer.tick(++k);
        peer.draw();
    }
}

void BM_QCustomPlotNewDay(benchmark::State& state)
{
    PeerPlot peer(int(state.range(0)));
    const std::vector<vxap::DayBar> history = peer.bars;
    std::int64_t k = 0;
    for (auto _ : state) {
        peer.newDay(++k, history);
        peer.draw();
    }
}
BENCHMARK(BM_QCustomPlotLiveTick)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QCustomPlotNewDay)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QCustomPlotFinancial)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK(BM_DayChartDraw)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayChartLiveTick)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayChartNewDay)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePainterCandles)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayChartOverlay)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runChartBenchmarks(argc, argv, [](int n) {
        DayChart chart(n);
        chart.renderer.DrawChart();
        chart.image.save(QStringLiteral("/tmp/bench_daychart_%1.png").arg(n));
    });
}
