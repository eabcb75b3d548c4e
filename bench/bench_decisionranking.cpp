// The decision setup window's today ranking over a trading day of 20,000
// trades: every strategy tested through the same path as the window's batch
// (the window's posted test message, the analysis window's test, the
// answer filed, the next request), beside the decision
// rule alone run once per request in the same run. The user-defined run
// asks one test per strategy, the optimisation eleven.

#include "TransactionDay.h"
#include "analysis/core/DecisionBatch.h"
#include "analysis/ui/TFormDecisionSetup.h"
#include "charts/C_TRANSACTION_LIST.h"
#include "platform/AppMessage.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstring>

namespace {

constexpr int kLowest = 10;

// The day loaded into a chart engine, as the analysis window holds it.
void loadDay(C_TRANSACTION_LIST& chart)
{
    const QByteArray& payload = dayPayload();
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
