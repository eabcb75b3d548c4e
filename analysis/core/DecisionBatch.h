#pragma once
// One batch run of the decision setup window over all strategies of its
// range: "使用者定義" (the user's setup as it is), "單算策略" (the defaults)
// or the optimisation (eleven variants per strategy: the user's setup,
// swing off, swing ratios 0.9 down to 0.1). One test is outstanding at a
// time: nextRequest() names the strategy to test (and sets the variant in
// the live setup), take() files its answer.

#include "analysis/core/DecisionRanking.h"

#include <QByteArray>

namespace vxap {

class C_TRANSACTION_LIST;

// One test as the analysis window runs it for the decision setup window: the
// strategy into the live setup, the setup into the chart engine, the
// decision rule over the day's trades; returns the result text.
QByteArray runDecisionTest(C_TRANSACTION_LIST& chart, DECITION_SETUP& live, int strategy);

class DecisionBatch {
public:
    enum class Kind { UserDefined, Defaults, Optimization };
    enum class Step { Ignored, More, Complete };

    // The strategy range; forgets every result.
    void setRange(int lowest, int highest);
    int lowest() const { return m_lowest; }
    int highest() const { return m_highest; }
    int count() const { return m_highest - m_lowest + 1; }
    // All results zeroed, no optimisation.
    void clear();

    // Backs up `live` and starts over the whole range.
    void start(Kind kind, DECITION_SETUP& live);
    // The next strategy to test, 0 when none is left. During an
    // optimisation it writes the variant's swing into `live`.
    int nextRequest(DECITION_SETUP& live);
    // A test answer of the batch; Complete after the last one.
    Step take(const TestResult& result);
    // Sorts by the user's column, ranks, and puts the backup back.
    void complete(DECITION_SETUP& live);
    // Closing the window: at most one more strategy is asked for.
    void stopAfterNext() { m_next = m_highest; }

    bool optimizing() const { return m_optimizing; }
    void clearOptimizing() { m_optimizing = false; }
    int variant() const { return m_variant; }
    int finished() const { return m_finished; }
    bool running() const { return m_running; }
    // A batch has completed since the last clear().
    bool hasResults() const { return m_hasResults; }
    const DECITION_SETUP& backup() const { return m_backup; }
    std::vector<STRATEGY_RESULT>& results() { return m_results; }
    const std::vector<STRATEGY_RESULT>& results() const { return m_results; }
    // Title click: sort by that column and rank again.
    void sortBy(int column);

private:
    int m_lowest = 10;
    int m_highest = ranking::kHighestStrategy;
    std::vector<STRATEGY_RESULT> m_results;
    DECITION_SETUP m_backup = DECITION_SETUP::defaults();
    int m_finished = 0;
    int m_next = 0;
    int m_variant = ranking::kUserColumn;
    bool m_optimizing = false;
    bool m_running = false;
    bool m_hasResults = false;
};

} // namespace vxap
