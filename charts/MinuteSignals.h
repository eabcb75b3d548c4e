#pragma once
// What the minute chart reads from its bars besides the prices: the U and D
// breakout marks, the walk over the service's signal strings (the position it
// leaves and the glyphs each bar gets), and the readout's status texts, force
// status and energy verdict. Pure functions of the bars, so the drawing pass,
// the readout and the tests share them.

#include "charts/MinuteBar.h"

#include <QString>
#include <QStringList>

#include <span>
#include <vector>

namespace vxap {

// Rewrites markCode of every bar (blank, then U or D from index 3 on) and
// breakLevel of the marked ones.
void ComputeMinuteMarks(std::span<MinuteBar> bars, bool simplifiedEdition);

enum class MinutePosition { None, Long, Short };

// One bar of the signal walk: the position after it, whether its signal was
// taken, and the glyph kinds a taken signal draws (-1 for none).
struct MinuteSignalStep {
    MinutePosition position = MinutePosition::None;
    bool taken = false;
    int kinds[2] = { -1, -1 };
};

// The walk over signalText from the oldest bar: a position (none at the
// start) and an armed flag (on at the start and after every B or S family
// signal) decide which signals are taken.
std::vector<MinuteSignalStep> walkMinuteSignals(std::span<const MinuteBar> bars);

// The status of a taken signal: margin wording ("融資", "融券") or plain
// wording; empty for an unknown signal.
QString minuteStatusText(const char* signal, bool marginWording, bool simplifiedEdition);
// Margin wording is for kind numbers 1 and 2 on market 1.
inline bool minuteMarginWording(int kind, int market)
{
    return (kind == 1 || kind == 2) && market == 1;
}
// Whether a signal buys or sells (B, S and their families); the stop signals
// alone do neither.
bool minuteSignalTrades(const char* signal);

// The texts of a U or D mark with its level printed by priceFormat (two
// texts: the warning and the level); empty for other marks.
QStringList minuteBreakTexts(char mark, const QString& levelText, bool simplifiedEdition);

// "力道狀態:" and the texts whose conditions hold, main force first.
QString minuteForceStatus(const MinuteBar& bar, bool simplifiedEdition);

// The energy verdict of bar i for a long or short position (empty for no
// position or i below 2).
QString minuteEnergyVerdict(std::span<const MinuteBar> bars, int i, MinutePosition position, bool simplifiedEdition);

} // namespace vxap
