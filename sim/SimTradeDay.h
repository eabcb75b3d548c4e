#pragma once
// Every single trade of one simulated stock's day, for the transaction
// chart (payload code 14). The trades follow the trend chart's ticks: each
// tick is reached by a few trades that walk from the previous tick's price
// to its own, the last of them at the tick's time and price, so the two
// charts draw one path. Bid and ask sit around each trade (the side of the
// trade mostly follows its move), the opening trade comes out of the
// auction with no book, and a trade at a limit finds no book beyond it.
// Volumes are mostly small with a large one now and then.
//
// The trades depend on the seed, the stock and the ticks only.

#include "sim/SimMarket.h"
#include "sim/SimTransactions.h"

#include <QByteArray>
#include <QList>

namespace vxap::sim {

class SimTradeDay {
public:
    // Seconds of the day the markets close: the stock market at 13:30, the
    // futures market at 13:45; the foreign market trades around the clock.
    static constexpr qint32 kStockClose = 13 * 3600 + 30 * 60;
    static constexpr qint32 kFuturesClose = 13 * 3600 + 45 * 60;
    static constexpr int kMaxTradesPerTick = 6;
    // At most this many trades go into one payload: a frame holds at most
    // 32767 bytes after compression.
    static constexpr int kMaxTradesPerPayload = 1000;

    SimTradeDay(const SimQuote& quote, quint32 seed);

    // The trades up to a tick at `time` (seconds) and `price` (units), each
    // inside the day's low and high so far.
    void addTick(qint64 time, qint64 price, qint64 low, qint64 high);

    const QList<SimTrade>& trades() const { return m_trades; }
    int count() const { return int(m_trades.size()); }
    // The volume of the trades before `index`.
    qint64 cumulativeBefore(int index) const;
    static qint32 closeTimeOf(int kind);
    qint32 closeTime() const { return m_header.closeTime; }

    // The payload of `count` trades from `first`, cut to the trades there
    // are and to kMaxTradesPerPayload; empty when none are left.
    QByteArray payload(SimTransactionLoad load, int first, int count) const;
    // The latest `count` trades as a full load.
    QByteArray latestPayload(int count) const;

private:
    SimTrade trade(qint64 time, qint64 price, int move);
    quint32 next();

    SimTransactionHeader m_header; // the stock's; first and count per payload
    quint32 m_state;
    QList<SimTrade> m_trades;
    QList<qint64> m_cumulative; // after each trade
};

} // namespace vxap::sim
