#pragma once
// The today ranking of the decision setup window, without widgets: the
// strategy range of a market kind, the test result text the window hands
// back, the result array a batch fills (one entry per strategy, one profit
// per grid column), its sort, the grid texts, the best cells and the win
// rates. The batch itself (which strategy and variant to ask for next, and
// how each answer lands) is DecisionBatch.

#include "charts/DECITION_SETUP.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <span>
#include <vector>

namespace vxap {

namespace ranking {
inline constexpr int kHighestStrategy = 50;
// Today grid: 0 rank, 1 strategy, 2 the user's setup, 3 swing off, 4..12
// swing ratio 0.9..0.1, 13 the total of 3..12.
inline constexpr int kColumns = 14;
inline constexpr int kUserColumn = 2;
inline constexpr int kSwingOffColumn = 3;
inline constexpr int kLastSwingColumn = 12;
inline constexpr int kTotalColumn = 13;
inline constexpr int kBestCells = 5;
} // namespace ranking

// The lowest strategy a window offers: 5 for market kind 5, 7 for kind 4,
// otherwise 10.
int lowestStrategy(int marketKind);

// A test result text "n<strategy>,A<profit>,N<signals>"; unknown letters are
// skipped, missing ones stay 0.
struct TestResult {
    int strategy = 0;
    double profit = 0;
    double signals = 0;
};
TestResult readTestResult(const QByteArray& text);

struct STRATEGY_RESULT {
    int rank = 0;
    int strategy = 0;
    int sort_column = 0;
    double total = 0;
    std::array<double, ranking::kColumns> profit {};
    std::array<double, ranking::kColumns> lots {};
};

struct BEST_CELL {
    int column = 0;
    int row = 0; // index into the result array
    double value = 0;
};

// UpdateBestProfit's findings for one column.
struct BestProfit {
    int strategy = 0; // 0: none found ("--")
    int winRate = 0;
    std::array<BEST_CELL, ranking::kBestCells> cells {};
};

// The rate in percent of the entries with a profit above 0 in `column`,
// rounded.
int winRate(std::span<const STRATEGY_RESULT> results, int column);
// Whether any entry has a non-zero profit in `column`.
bool columnHasProfit(std::span<const STRATEGY_RESULT> results, int column);
// Orders the entries by their profit in `column`, highest first, and marks
// each with that column.
void sortResults(std::vector<STRATEGY_RESULT>& results, int column);
// After a sort: ranks and totals (column 13 holds the total of 3..12).
void rankResults(std::vector<STRATEGY_RESULT>& results);
// The five best cells, the best strategy and the column's win rate.
BestProfit bestProfit(std::span<const STRATEGY_RESULT> results, int column);

// The texts of one data row of the today grid (kColumns cells).
QStringList todayRowTexts(const STRATEGY_RESULT& entry);
// A profit cell: "%7.2f(%2.0f)".
QString todayCellText(const STRATEGY_RESULT& entry, int column);
// The today grid's titles (Traditional source texts).
QStringList todayTitles();
// The swing the column stands for: -1 the user's own (2, 13), 0 off (3),
// otherwise the ratio position 1..9 (columns 12..4).
int columnSwingPosition(int column);

// The sampling list: the seconds of its 23 items and their texts
// (Traditional source texts).
std::span<const int> samplingSeconds();
QString samplingText(int seconds);
// The leading number of an item's text, 0 for the every-tick item.
int samplingSecondsOf(const QString& text);

// A stop value as the user types it: digits and "." only, at most 10
// characters.
enum class StopValueCheck { Ok, WrongCharacter, TooLong };
StopValueCheck checkStopValue(const QString& text);
// Writes a checked value into a rule's text field (NUL-terminated).
void setStopValue(STOP_SETUP& rule, const QString& text);
QString stopValue(const STOP_SETUP& rule);

} // namespace vxap
