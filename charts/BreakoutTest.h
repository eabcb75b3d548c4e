#pragma once
// The breakout test of the K charts: a bar that runs past the level the two
// bars before it point to gets a U (up) or D (down) mark and that level. The
// day and the minute charts differ only in their rows and guards, so the test
// is written once over any bar with open, high, low, close, markCode and
// breakLevel.

#include "charts/PayloadReader.h"

#include <algorithm>
#include <cmath>

namespace vxap {

struct BreakoutRow {
    double k;
    double hrLimit; // up: hr >= limit; down: hr <= limit
    double lrLimit;
};

// Up rows first, then down rows; the first row that holds sets the mark.
struct BreakoutTable {
    double guard;
    BreakoutRow up[3];
    int upRows;
    BreakoutRow down[3];
    int downRows;
};

// The ratio as the rows compare it: rounded to 15 significant digits. The
// rounding moves a value by less than a part in 10^14, so it can change a
// comparison only for a value that close to one of the table's limits; the
// others are compared as they are (the text round trip costs more than all
// the rest of the test).
inline double breakoutRatio(double r, const BreakoutTable& table)
{
    auto near = [r](double limit) { return std::fabs(r - limit) <= 1e-13 * std::max(std::fabs(r), std::fabs(limit)); };
    bool close = near(table.guard) || near(-table.guard);
    for (int i = 0; i < table.upRows; ++i)
        close = close || near(table.up[i].hrLimit) || near(table.up[i].lrLimit);
    for (int i = 0; i < table.downRows; ++i)
        close = close || near(table.down[i].hrLimit) || near(table.down[i].lrLimit);
    return close ? daytext::round15(r) : r;
}

// Bar i against bars i - 1 and i - 2 (the caller keeps i >= 2). A bar already
// holding a trade mark (B, S, A, P) keeps it.
template <typename Bar> void breakoutTest(Bar* bars, int i, const BreakoutTable& table)
{
    Bar& bar = bars[i];
    const Bar& b1 = bars[i - 1];
    const Bar& b2 = bars[i - 2];
    const char m = bar.markCode;
    if (m == 'B' || m == 'S' || m == 'A' || m == 'P' || !(b2.high > 0 && b2.low > 0))
        return;
    const double h1 = b1.high, h2 = b2.high, l1 = b1.low, l2 = b2.low;
    const double hr = breakoutRatio((h1 - h2) / h2, table);
    const double lr = breakoutRatio((l1 - l2) / l2, table);
    const double dh = h1 - h2, dl = l1 - l2;
    const bool flatTop = bar.open == bar.close && bar.close == bar.high;
    const bool flatBottom = bar.open == bar.close && bar.close == bar.low;

    if ((hr < table.guard || lr < table.guard) && !flatTop) {
        for (int r = 0; r < table.upRows; ++r) {
            const BreakoutRow& row = table.up[r];
            const double level = h1 + row.k * dh;
            if (bar.markCode != 'U' && hr >= row.hrLimit && lr >= row.lrLimit && bar.high >= level) {
                bar.markCode = 'U';
                bar.breakLevel = level;
            }
        }
    }
    if ((hr > -table.guard || lr > -table.guard) && !flatBottom) {
        for (int r = 0; r < table.downRows; ++r) {
            const BreakoutRow& row = table.down[r];
            const double level = l1 + row.k * dl;
            if (bar.markCode != 'D' && lr <= row.lrLimit && hr <= row.hrLimit && bar.low <= level) {
                bar.markCode = 'D';
                bar.breakLevel = level;
            }
        }
    }
}

} // namespace vxap
