/*
 * Walks a day bar array oldest first and rewrites each bar's markCode from the bar's first signal
 * letter. While it walks it tracks a long, short or no position and counts the bars since the last
 * trade mark. A and P mark a trade on every bar that carries them; S and B mark one only against
 * the opposite position. Otherwise S/F may become s and B/H may become b on the two bars after a
 * trade, when the close has moved more than 1.5 percent from the decision price. From the fourth
 * bar on, breakoutTest runs with the edition's table; StrongAuxiliaryMark separately upgrades an s
 * or b using the bar and its predecessor.
 */
#include "charts/DayMarks.h"

#include "charts/BreakoutTest.h"
#include "charts/PayloadReader.h"

#include <algorithm>

namespace vxap {

namespace {

// None holds only until the first directional letter; the walk never returns to it.
enum class Position { None, Long, Short };

constexpr BreakoutTable kSimplifiedTable {
    0.1,
    { { 1.2, 0.015, 0.01 }, { 1.0, 0.025, 0.02 }, { 0.8, 0.03, 0.025 } },
    3,
    { { 1.2, -0.01, -0.015 }, { 1.0, -0.02, -0.025 }, { 0.8, -0.025, -0.03 } },
    3,
};
constexpr BreakoutTable kTraditionalTable {
    0.07,
    { { 1.2, 0.025, 0.025 }, { 1.0, 0.035, 0.035 }, {} },
    2,
    { { 1.2, -0.025, -0.025 }, { 1.0, -0.035, -0.035 }, {} },
    2,
};

} // namespace

void ComputeMarks(DayBar* bars, int count, bool simplifiedEdition)
{
    if (!bars || count <= 0)
        return;
    const BreakoutTable& table = simplifiedEdition ? kSimplifiedTable : kTraditionalTable;
    Position state = Position::None;
    // Starting at 3 fails the sinceTrade < 3 test below, so no s or b appears before the first
    // trade mark.
    int sinceTrade = 3;
    for (int i = 0; i < count; ++i) {
        DayBar& bar = bars[i];
        const char c = bar.signals[0];
        // H, F, b and s keep their letter by default; every other signal starts blank and may be
        // set below.
        bar.markCode = (c == 'H' || c == 'F' || c == 'b' || c == 's') ? c : ' ';
        // The first directional letter only fixes the side. A leading S sets Short without a mark,
        // so only a later B counts as a reversal.
        if (state == Position::None) {
            if (c == 'S' || c == 'F' || c == 'D' || c == 's')
                state = Position::Short;
            else if (c == 'B' || c == 'H' || c == 'U' || c == 'b')
                state = Position::Long;
        }
        if (c == 'A') {
            bar.markCode = 'A';
            state = Position::Long;
            sinceTrade = 0;
        } else if (c == 'P') {
            bar.markCode = 'P';
            state = Position::Short;
            sinceTrade = 0;
        } else if (c == 'S' && state == Position::Long) {
            bar.markCode = 'S';
            state = Position::Short;
            sinceTrade = 0;
        } else if (c == 'B' && state == Position::Short) {
            bar.markCode = 'B';
            state = Position::Long;
            sinceTrade = 0;
        } else if ((c == 'S' || c == 'F') && bar.decisionPrice > 0) {
            // round15 trims binary noise before comparing with 1.5; decisionPrice 100 and close 98
            // give -2, which passes.
            const double pct = daytext::round15((bar.close - bar.decisionPrice) * 100 / bar.decisionPrice);
            // After a trade on bar i, bars i+1 and i+2 see sinceTrade 1 and 2. The close must also
            // sit in the lowest third of the range: high 110, low 98 needs close <= 102.
            if (sinceTrade < 3 && bar.navigationPrice >= bar.close && pct < -1.5 && bar.close <= bar.open
                && (bar.high - bar.low) / 3 >= bar.close - bar.low)
                bar.markCode = 's';
        } else if ((c == 'B' || c == 'H') && bar.decisionPrice > 0) {
            const double pct = daytext::round15((bar.close - bar.decisionPrice) * 100 / bar.decisionPrice);
            // Mirror of the s test: an up close at or above navigationPrice, in the top third of
            // the range.
            if (sinceTrade < 3 && bar.close >= bar.navigationPrice && pct > 1.5 && bar.close >= bar.open
                && (bar.high - bar.low) / 3 >= bar.high - bar.close)
                bar.markCode = 'b';
        }
        // breakoutTest runs after this bar's mark is set and only once three earlier bars exist.
        if (i >= 3)
            breakoutTest(bars, i, table);
        // The cap keeps the counter from overflowing on very long arrays.
        if (sinceTrade < 1000000)
            ++sinceTrade;
    }
}

char StrongAuxiliaryMark(std::span<DayBar> bars, std::span<const char> marks, int i)
{
    // Uses the shorter of the two spans so neither is read past its end; two earlier marks are
    // needed, hence i >= 2.
    const int count = int(std::min(bars.size(), marks.size()));
    if (i < 2 || i >= count || (marks[std::size_t(i)] != 's' && marks[std::size_t(i)] != 'b'))
        return 0;
    DayBar& bar = bars[std::size_t(i)];
    const DayBar& b1 = bars[std::size_t(i - 1)];
    const char mark = marks[std::size_t(i)], m1 = marks[std::size_t(i - 1)], m2 = marks[std::size_t(i - 2)];
    // Widened to qint64 so that adding the energies cannot overflow.
    const qint64 sum = qint64(bar.bigEnergy) + b1.bigEnergy + b1.mainForceEnergy / 2;
    if (mark == 's') {
        // A strong s needs this bar's energies not both positive, no s on the bar before, and no P
        // on either of the two bars before. It also must not have a positive sum with both closes
        // at or above their navigation prices.
        const bool strong = !(bar.bigEnergy >= 1 && bar.mainForceEnergy >= 1) && m1 != 's' && m1 != 'P' && m2 != 'P'
            && !(sum > 0 && b1.close >= b1.navigationPrice && bar.close >= bar.navigationPrice);
        if (strong) {
            bar.setStrongCode('p');
            return 'p';
        }
    } else if (mark == 'b') {
        // A strong b needs the energies not both negative and no b or A on the bars before. Unlike
        // the s case, it also needs at least one supporting sign: a non-negative sum or a close
        // above navigation price.
        const bool strong = !(bar.bigEnergy < 0 && bar.mainForceEnergy < 0) && m1 != 'b' && m1 != 'A' && m2 != 'A'
            && (sum >= 0 || b1.close > b1.navigationPrice || bar.close > bar.navigationPrice);
        if (strong) {
            bar.setStrongCode('a');
            return 'a';
        }
    }
    return 0;
}

} // namespace vxap
