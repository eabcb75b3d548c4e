#pragma once
// The decision performance table of the day chart: one row per bar with the
// middle price and the decision price, each traded at the B and S marks
// (a B closes the sell opened at the previous S, an S the buy opened at the
// previous B), and the totals of both.

#include "charts/DayBar.h"

#include <QStringList>

#include <span>
#include <vector>

namespace vxap {

// The table for bars (the forecast bar last) with prices of `decimals`
// decimals: the header first, then one row per bar but the last, then the
// totals (under the last bar's number and status). Cells: number, date,
// status, middle price, its result, traded decision price, its result; a
// result is empty where no trade closed. Empty for 2 bars or fewer.
std::vector<QStringList> decisionPerformanceTable(std::span<const DayBar> bars, int decimals);

// The table as the list window shows it: comma-separated cells padded to
// their columns, a CJK character counting as two.
QStringList decisionPerformanceLines(const std::vector<QStringList>& table);

} // namespace vxap
