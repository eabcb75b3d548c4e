#pragma once
// The trading day of one simulated stock as the minute and trend charts see
// it. A session runs from 09:00 to 13:30 (times are wall-clock times written
// as UTC seconds, as the service sends them); one live step of the market is
// ten seconds of it, so six steps make a minute.
//
// The stock has a one-minute path over the last sessions before today and
// today's ticks up to 12:00, all made from the seed and the code. Today's
// ticks stay inside the quote's low and high and end at its last price; the
// sessions before end at the previous close. Every live step appends the
// quote's new last price as a tick and moves the newest minute; the minute
// bars of any period are cut from the one-minute path. The day's single
// trades (SimTradeDay) lead to each tick.

#include "sim/SimEdition.h"
#include "sim/SimMarket.h"
#include "sim/SimMinuteBars.h"
#include "sim/SimTicks.h"
#include "sim/SimTradeDay.h"

#include <QByteArray>
#include <QList>

namespace vxap::sim {

class SimIntraday {
public:
    static constexpr int kSessionMinutes = 270; // 09:00 .. 13:30
    static constexpr int kTickSeconds = 10; // one live step
    static constexpr int kTicksPerMinute = 60 / kTickSeconds;
    static constexpr int kExpectedTicks = kSessionMinutes * kTicksPerMinute;
    static constexpr int kOpeningTicks = 180 * kTicksPerMinute; // today up to 12:00
    static constexpr int kPastSessions = 16; // enough for 61 bars of 60 minutes
    // At most this many bars go into a full load (the newest ones): a frame
    // holds at most 32767 bytes after compression.
    static constexpr int kMaxFullBars = 480;

    // today: any time of the day the session is on.
    SimIntraday(const SimQuote& quote, quint32 seed, qint64 today, SimEdition edition);

    // The quote's last price as a new tick (nothing once the session is
    // full) and the newest minute following it. True when a minute began.
    bool step(const SimQuote& quote);

    // The minute bars of a period, oldest first, ending in the forecast bar
    // (time -1); at most kMaxFullBars of them.
    QList<SimMinuteBar> minuteBars(int period) const;
    // How many real bars the period has (all of them, before the cut).
    int minuteBarCount(int period) const;

    const QList<SimTick>& ticks() const { return m_ticks; }
    const SimTradeDay& tradeDay() const { return m_tradeDay; }
    // The trend chart's quote, in prices of the stock's units.
    SimTickQuote tickQuote(const SimQuote& quote, qint32 sequence) const;
    int decimals() const { return m_decimals; }

private:
    struct Minute {
        qint32 time = 0;
        qint64 open = 0, high = 0, low = 0, close = 0; // units of 10^-decimals
        qint32 energy[4] = {}; // retail, mid, big, main force
    };
    SimMinuteBar barOf(int period, int index, const QList<Minute>& minutes, int first, int last) const;
    void addMinute(qint32 time, qint64 price);
    double price(qint64 units) const;
    quint32 next();

    QByteArray m_code;
    SimEdition m_edition;
    int m_decimals = 0;
    quint32 m_state;
    qint32 m_sessionStart = 0; // today 09:00
    QList<Minute> m_minutes; // every minute, past sessions and today
    QList<SimTick> m_ticks;
    SimTradeDay m_tradeDay;
    qint64 m_volume = 0;
    double m_money = 0;
};

} // namespace vxap::sim
