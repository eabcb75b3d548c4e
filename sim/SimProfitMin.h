#pragma once
// The minute profit payload (code 16, sent in a numbered frame "10;"): the
// trades of a stock's minute decision signals for one period. The signals of
// the minute bars are walked as a book: a buy or sell letter opens a side
// ("B", "S"), the opposite letter closes it ("BSS", "SBB"); a side still open
// at the end is closed by a record without a time ("BS", "SB") at the last
// close.
//
//   header  "kind;subcode;period;count;start;"
//   record  "t<time>,S<state>,O<open>,H<high>,L<low>,N<close>,T<turning>,A<turning>;"
//
// The turning price is the previous bar's navigation price.

#include "sim/SimMinuteBars.h"

#include <QByteArray>
#include <QList>

namespace vxap::sim {

struct SimProfitMinHeader {
    int kind = 0;
    QByteArray subCode;
    int period = 0;
    int decimals = 2;
};

class SimProfitMin {
public:
    // The number in front of the payload in its frame.
    static constexpr char kNumberedPrefix[] = "10;";

    // bars: oldest first, the forecast bar (time -1) last, as SimIntraday
    // gives them. start: the index of the first record sent; count records
    // from there (all of them with count -1).
    static QByteArray payload(
        const SimProfitMinHeader& header, const QList<SimMinuteBar>& bars, int start = 0, int count = -1);
    // The records alone, oldest first.
    static QList<QByteArray> records(const SimProfitMinHeader& header, const QList<SimMinuteBar>& bars);
};

} // namespace vxap::sim
