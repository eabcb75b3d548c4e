/*
 * Turns the decision window's per-strategy test results into the today grid. readTestResult parses
 * one answer text, sortResults orders the result array by one profit column, rankResults then
 * numbers the rows and refills the total column, and bestProfit reads those totals to pick the
 * best strategy, the win rate and the top cells. rankResults must run after sortResults, because a
 * row's rank is its position after the sort. The text helpers format the grid's rows and titles,
 * map sampling list items to seconds, and check and store a stop value in a rule's fixed character
 * field.
 */
#include "analysis/core/DecisionRanking.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vxap {

using namespace ranking;

int lowestStrategy(int marketKind)
{
    if (marketKind == 5)
        return 5;
    if (marketKind == 4)
        return 7;
    return 10;
}

TestResult readTestResult(const QByteArray& text)
{
    TestResult result;
    // Fields are split on commas with no escaping, and empty fields from ",," or a trailing comma
    // are skipped. Example: "n12,A3.5,N7" gives strategy 12, profit 3.5 and signals 7.
    for (const QByteArray& field : text.split(',')) {
        if (field.isEmpty())
            continue;
        // The first byte is the field letter and the trimmed rest is its number. Letters are
        // case-sensitive, so 'n' and 'N' are different fields, and a value that fails to convert
        // gives 0.
        const QByteArray value = field.mid(1).trimmed();
        switch (field.at(0)) {
        case 'n':
            result.strategy = value.toInt();
            break;
        case 'A':
            result.profit = value.toDouble();
            break;
        case 'N':
            result.signals = value.toDouble();
            break;
        default:
            break;
        }
    }
    return result;
}

int winRate(std::span<const STRATEGY_RESULT> results, int column)
{
    // An empty array or a column outside 0..13 gives 0, so the division below never divides by
    // zero or indexes past the array.
    if (results.empty() || column < 0 || column >= kColumns)
        return 0;
    const auto above = std::count_if(
        results.begin(), results.end(), [column](const STRATEGY_RESULT& r) { return r.profit[size_t(column)] > 0; });
    // Adding 0.5 before truncating rounds half up. Example: 2 of 3 entries above 0 gives 66.67 +
    // 0.5 = 67.17, which truncates to 67.
    return int(std::trunc(double(above) * 100.0 / double(results.size()) + 0.5));
}

bool columnHasProfit(std::span<const STRATEGY_RESULT> results, int column)
{
    if (column < 0 || column >= kColumns)
        return false;
    return std::any_of(
        results.begin(), results.end(), [column](const STRATEGY_RESULT& r) { return r.profit[size_t(column)] != 0; });
}

void sortResults(std::vector<STRATEGY_RESULT>& results, int column)
{
    // The clamp to 2..13 makes columns 0 and 1 (rank, strategy) sort by the user's column, and
    // anything past 13 sort by the total.
    const size_t c = size_t(std::clamp(column, kUserColumn, kTotalColumn));
    for (STRATEGY_RESULT& r : results)
        r.sort_column = int(c);
    // stable_sort keeps rows with equal profit in their previous order, so ties do not reshuffle
    // from one sort to the next.
    std::stable_sort(results.begin(), results.end(),
        [c](const STRATEGY_RESULT& a, const STRATEGY_RESULT& b) { return a.profit[c] > b.profit[c]; });
}

void rankResults(std::vector<STRATEGY_RESULT>& results)
{
    for (size_t i = 0; i < results.size(); ++i) {
        STRATEGY_RESULT& r = results[i];
        // The rank is the 1-based row position, so it means the sort order only right after
        // sortResults.
        r.rank = int(i) + 1;
        r.total = 0;
        // The user's column 2 is left out of the sum. Writing the same sum into column 13 lets a
        // sort on column 13 order the rows by total.
        for (size_t c = kSwingOffColumn; c <= kLastSwingColumn; ++c)
            r.total += r.profit[c];
        r.profit[kTotalColumn] = r.total;
    }
}

BestProfit bestProfit(std::span<const STRATEGY_RESULT> results, int column)
{
    BestProfit found;
    // A negative column falls back to the user's column, but only for the win rate; the strategy
    // choice below does not look at column.
    if (column < 0)
        column = kUserColumn;
    double best = 0;
    int bestIndex = -1;
    bool anyTotal = false;
    for (size_t i = 0; i < results.size(); ++i) {
        const double total = results[i].total;
        anyTotal = anyTotal || total != 0;
        // Because best starts at 0, the first non-zero total is taken even when it is negative,
        // and after that only a higher total replaces it. Example: totals -3 and -1 give best -1
        // at index 1.
        if (total > best || (total != 0 && best == 0)) {
            best = total;
            bestIndex = int(i);
        }
    }
    // When the first pass ends with best at 0, the highest positive profit in the user's column
    // decides the strategy instead.
    if (best == 0) {
        for (size_t i = 0; i < results.size(); ++i) {
            if (results[i].profit[kUserColumn] > best) {
                best = results[i].profit[kUserColumn];
                bestIndex = int(i);
            }
        }
    }
    // With no qualifying row, strategy stays 0.
    if (bestIndex >= 0)
        found.strategy = results[size_t(bestIndex)].strategy;
    found.winRate = winRate(results, column);

    std::vector<BEST_CELL> candidates;
    // If every total is 0, the candidates include the user's column 2; otherwise they cover only
    // columns 3..12. Column 13 is never a candidate.
    const int first = anyTotal ? kSwingOffColumn : kUserColumn;
    // Example: 40 rows with totals give 40 × 10 = 400 candidates; without totals they give 40 × 11
    // = 440.
    candidates.reserve(results.size() * size_t(kLastSwingColumn - first + 1));
    for (size_t i = 0; i < results.size(); ++i) {
        for (int c = first; c <= kLastSwingColumn; ++c)
            candidates.push_back({ c, int(i), results[i].profit[size_t(c)] });
    }
    // With fewer than five candidates, the remaining cells keep their zero defaults: column 0, row
    // 0, value 0.
    const size_t keep = std::min(candidates.size(), size_t(kBestCells));
    // Only the first keep entries are ordered by descending value. Negative profits can land among
    // them when few cells are positive.
    std::partial_sort(candidates.begin(), candidates.begin() + std::ptrdiff_t(keep), candidates.end(),
        [](const BEST_CELL& a, const BEST_CELL& b) { return a.value > b.value; });
    std::copy_n(candidates.begin(), keep, found.cells.begin());
    return found;
}

QString todayCellText(const STRATEGY_RESULT& entry, int column)
{
    // Only columns 2..12 have a profit(lots) cell; any other column gives an empty string.
    if (column < kUserColumn || column >= kTotalColumn)
        return {};
    // Example: profit 12.5 with 3 lots prints "  12.50( 3)".
    return QString::asprintf("%7.2f(%2.0f)", entry.profit[size_t(column)], entry.lots[size_t(column)]);
}

QStringList todayRowTexts(const STRATEGY_RESULT& entry)
{
    QStringList texts;
    texts.reserve(kColumns);
    // Rank and strategy fill columns 0 and 1, todayCellText fills 2..12 and the total ends the
    // row, so the texts follow grid order.
    texts << QString::asprintf("%2d", entry.rank) << QString::asprintf("%3d", entry.strategy);
    for (int c = kUserColumn; c < kTotalColumn; ++c)
        texts << todayCellText(entry, c);
    texts << QString::asprintf("%7.2f", entry.total);
    return texts;
}

QStringList todayTitles()
{
    QStringList titles { QStringLiteral("排名"), QStringLiteral("策略"), QStringLiteral(" 當前獲利  ") };
    const QString blanks(5, QLatin1Char(' '));
    titles << QStringLiteral(" 不擺蕩") + blanks;
    // The swing titles count down from 9 to 1, so column 4 is ratio 9 and column 12 is ratio 1,
    // matching columnSwingPosition's 13 - column.
    for (int n = 9; n >= 1; --n)
        titles << QStringLiteral(" 擺蕩%1").arg(n) + blanks;
    titles << QStringLiteral("獲利總合");
    return titles;
}

int columnSwingPosition(int column)
{
    if (column == kSwingOffColumn)
        return 0;
    if (column > kSwingOffColumn && column <= kLastSwingColumn)
        return 13 - column;
    return -1;
}

std::span<const int> samplingSeconds()
{
    // The array order is the list order. Only the first entry is 0, and samplingText shows it as
    // the every-tick text.
    static constexpr int kSeconds[]
        = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 90, 120 };
    return kSeconds;
}

QString samplingText(int seconds)
{
    return seconds == 0 ? QStringLiteral("逐筆取樣") : QStringLiteral("%1 秒取樣").arg(seconds);
}

int samplingSecondsOf(const QString& text)
{
    int i = 0;
    // Only leading digits are read. "15 秒取樣" gives 15, and a text that starts with no digit
    // converts nothing and gives 0.
    while (i < text.size() && text.at(i).isDigit())
        ++i;
    return text.left(i).toInt();
}

StopValueCheck checkStopValue(const QString& text)
{
    for (const QChar ch : text) {
        // isDigit also accepts non-ASCII digits, so the next test turns away any character above
        // 0x7F that passed this one.
        if (!ch.isDigit() && ch != QLatin1Char('.'))
            return StopValueCheck::WrongCharacter;
        if (ch.unicode() > 0x7F)
            return StopValueCheck::WrongCharacter;
    }
    // The length is checked only after every character passes, so a long text with a bad character
    // reports WrongCharacter.
    return text.size() > 10 ? StopValueCheck::TooLong : StopValueCheck::Ok;
}

void setStopValue(STOP_SETUP& rule, const QString& text)
{
    // Clearing the whole field first leaves NUL padding after the copied bytes.
    std::memset(rule.value, 0, sizeof rule.value);
    // At most kValueSize - 1 bytes are kept, so the last byte stays NUL. A text that passed
    // checkStopValue is ASCII, so the Latin-1 conversion changes no character.
    const QByteArray bytes = text.toLatin1().left(STOP_SETUP::kValueSize - 1);
    std::memcpy(rule.value, bytes.constData(), size_t(bytes.size()));
}

QString stopValue(const STOP_SETUP& rule)
{
    // strnlen stops at the field size, so a field with no NUL still reads at most sizeof value
    // bytes.
    return QString::fromLatin1(rule.value, qsizetype(strnlen(rule.value, sizeof rule.value)));
}

} // namespace vxap
