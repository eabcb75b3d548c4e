/*
 * Runs a batch of decision tests, one strategy at a time with one test outstanding. start resets
 * the results and backs up the live setup. nextRequest names the strategy and, in an optimisation,
 * writes the variant's swing into the live setup. take files each answer in the row of the
 * strategy being finished. complete sorts, ranks and restores the backup.
 */
#include "analysis/core/DecisionBatch.h"

#include "charts/C_TRANSACTION_LIST.h"

#include <algorithm>

namespace vxap {

using namespace ranking;

QByteArray runDecisionTest(C_TRANSACTION_LIST& chart, DECITION_SETUP& live, int strategy)
{
    // The caller's live setup keeps this strategy afterwards.
    live.strategy = strategy;
    chart.setDecisionSetup(live);
    return chart.SignalSummary();
}

void DecisionBatch::setRange(int lowest, int highest)
{
    m_lowest = lowest;
    // A highest below lowest is raised to lowest, so count() is at least 1.
    m_highest = std::max(lowest, highest);
    clear();
}

void DecisionBatch::clear()
{
    m_results.assign(size_t(count()), STRATEGY_RESULT {});
    m_optimizing = false;
    m_running = false;
    m_hasResults = false;
    m_finished = 0;
    m_next = m_lowest;
    m_variant = kUserColumn;
}

void DecisionBatch::start(Kind kind, DECITION_SETUP& live)
{
    m_results.assign(size_t(count()), STRATEGY_RESULT {});
    // The setup is backed up before the defaults replace it, so complete() can give back the
    // user's own setup.
    m_backup = live;
    if (kind == Kind::Defaults)
        live = DECITION_SETUP::defaults();
    m_optimizing = kind == Kind::Optimization;
    m_variant = kUserColumn;
    m_finished = 0;
    m_next = m_lowest;
    m_running = true;
    m_hasResults = false;
}

int DecisionBatch::nextRequest(DECITION_SETUP& live)
{
    if (!m_running || m_next > m_highest)
        return 0;
    if (!m_optimizing)
        return m_next++;
    // take() moves the variant past the last swing column after a strategy's final answer. Only
    // then are the backup restored and the next strategy begun.
    if (m_variant > kLastSwingColumn) {
        live = m_backup;
        m_variant = kUserColumn;
        ++m_next;
        if (m_next > m_highest)
            return 0;
    }
    if (m_variant == kSwingOffColumn) {
        live.swing_on = 0;
    } else if (m_variant > kSwingOffColumn) {
        live.swing_on = 1;
        // Variant 5 sets a ratio of 0.8 and variant 12 sets 0.1. A variant below the swing-off
        // column leaves the setup as restored.
        live.swing_ratio = double(13 - m_variant) / 10.0;
    }
    return m_next;
}

DecisionBatch::Step DecisionBatch::take(const TestResult& result)
{
    if (!m_running || m_finished >= count())
        return Step::Ignored;
    // Answers fill rows in arrival order, one row per strategy. During an optimisation, a row
    // takes one answer per variant column.
    STRATEGY_RESULT& entry = m_results[size_t(m_finished)];
    entry.strategy = result.strategy;
    const size_t c = size_t(m_optimizing ? m_variant : kUserColumn);
    entry.profit[c] = result.profit;
    entry.lots[c] = result.signals;
    // Only the last variant's answer finishes a strategy.
    if (!m_optimizing || m_variant >= kLastSwingColumn)
        ++m_finished;
    if (m_finished < count()) {
        if (m_optimizing)
            ++m_variant;
        return Step::More;
    }
    return Step::Complete;
}

void DecisionBatch::complete(DECITION_SETUP& live)
{
    sortBy(kUserColumn);
    live = m_backup;
    m_optimizing = false;
    m_running = false;
    m_hasResults = true;
}

void DecisionBatch::sortBy(int column)
{
    sortResults(m_results, column);
    rankResults(m_results);
}

} // namespace vxap
