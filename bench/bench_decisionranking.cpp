// The decision setup window's today ranking over a trading day of 20,000
// trades: every strategy tested through the same path as the window's batch
// (the window's posted test message, the analysis window's test, the
// answer filed, the next request after a pacing of 0), beside the decision
// rule alone run once per request in the same run. The user-defined run
// asks one test per strategy, the optimisation eleven.

#include "analysis/core/DecisionBatch.h"
#include "analysis/ui/TFormDecisionSetup.h"
#include "charts/C_TRANSACTION_LIST.h"
#include "platform/AppMessage.h"
#include "sim/SimTransactions.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstring>

namespace {

using namespace vxap;
using namespace vxap::sim;

constexpr int kTrades = 20000;
constexpr qint64 kMorning = 1797238800; // 09:00
constexpr int kLowest = 10;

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

// A walk around 100.00 with swings of a few ticks, one trade a second or so.
SimTrade tradeAt(int i)
{
    const qint64 price = 10000 + (i * 37) % 61 - 30 + (i / 500) % 40;
    return { kMorning + i + i / 3, price, price - 1 - i % 3, price + 1 + i % 2, 1 + (i * 13) % 40, i % 7 != 0 };
}

// The day loaded into a chart engine, as the analysis window holds it.
void loadDay(C_TRANSACTION_LIST& chart)
{
    QList<SimTrade> day;
    for (int i = 0; i < kTrades; ++i)
        day.append(tradeAt(i));
    SimTransactionHeader h;
    h.kind = 3;
    h.subCode = "2330";
    h.decimals = 2;
    h.reference = 10000;
    h.baseTime = kMorning;
    h.closeTime = 13 * 3600 + 30 * 60;
    const QByteArray payload = transactionPayload(SimLatestTrades, h, day);
    chart.LoadTransactions(payload.constData(), int(payload.size()), benchStock());
}

// The analysis window's side of the exchange.
class BenchWindow : public QObject {
public:
    C_TRANSACTION_LIST chart { false };
    DECITION_SETUP live = DECITION_SETUP::defaults();
    TFormDecisionSetup* dialog = nullptr;
    int tests = 0;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != AppMessage::eventType())
            return QObject::event(e);
        const auto* m = static_cast<const AppMessage*>(e);
        if (m->number() == msg::kDecisionRun) {
            ++tests;
            dialog->TakeTestResult(runDecisionTest(chart, live, int(m->lParam())), int(m->wParam()));
        }
        return true;
    }
};

void BM_TodayRanking(benchmark::State& state)
{
    const auto kind = DecisionBatch::Kind(state.range(0));
    BenchWindow window;
    loadDay(window.chart);
    TFormDecisionSetup dialog(nullptr, &window);
    window.dialog = &dialog;
    dialog.setPacing(0);
    dialog.SetMinStrategy(kLowest);
    dialog.OpenForStock(&window.live, benchStock());
    dialog.show();
    auto rank = [&] {
        window.tests = 0;
        dialog.RunBatch(kind);
        while (!dialog.batch().hasResults())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        // The closing single test of the user's strategy.
        QCoreApplication::processEvents();
    };
    // Fonts and the first drawing of the grid are not the ranking's.
    rank();
    for (auto _ : state)
        rank();
    state.counters["tests"] = window.tests;
}
BENCHMARK(BM_TodayRanking)
    ->Arg(int(DecisionBatch::Kind::UserDefined))
    ->Arg(int(DecisionBatch::Kind::Optimization))
    ->Unit(benchmark::kMillisecond);

// The floor: the decision rule over the day once per test the batch asks
// for, with the same setups, and nothing else.
void BM_DecisionPasses(benchmark::State& state)
{
    const bool optimize = state.range(0) == int(DecisionBatch::Kind::Optimization);
    C_TRANSACTION_LIST chart(false);
    loadDay(chart);
    const int variants = optimize ? 11 : 1;
    int tests = 0;
    for (auto _ : state) {
        tests = 0;
        for (int strategy = kLowest; strategy <= ranking::kHighestStrategy; ++strategy) {
            for (int v = 0; v < variants; ++v) {
                DECITION_SETUP setup = DECITION_SETUP::defaults();
                setup.swing_on = v >= 2 ? 1 : 0;
                setup.swing_ratio = v >= 2 ? (11 - v) / 10.0 : 0.1;
                setup.strategy = strategy;
                chart.setDecisionSetup(setup);
                benchmark::DoNotOptimize(chart.SignalSummary());
                ++tests;
            }
        }
        // The closing single test.
        benchmark::DoNotOptimize(chart.SignalSummary());
        ++tests;
    }
    state.counters["tests"] = tests;
}
BENCHMARK(BM_DecisionPasses)
    ->Arg(int(DecisionBatch::Kind::UserDefined))
    ->Arg(int(DecisionBatch::Kind::Optimization))
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
