#pragma once
// The simulated service's market: one deterministic state per stock of the
// stock table, made from the seed, that every payload reads. A stock's state
// is today's quote (previous close, open, high, low, last, limits, the five
// best bids and asks, volumes, turnover, open interest) and its day bars:
// the history up to yesterday, today's bar and the forecast bar. Today's
// bar is the quote seen as a day: its close IS the last price, its open,
// high, low and volume are the quote's, and the bar before it closed at the
// previous close. So the quote board, the name list's prices and the day
// chart show one market.
//
// step() moves the market once: each stock draws from a generator of its
// own whether and how far it moves, and its quote and today's bar move
// together. A stock's state is made when it is first asked for and then
// catches up on the steps it missed, so it depends on the seed, the stock
// and the number of steps only: the same seed and the same steps give the
// same market, whichever stocks were looked at and when.

#include "sim/SimDayBars.h"
#include "sim/SimStockTable.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QPair>

#include <array>
#include <memory>
#include <vector>

namespace vxap::sim {

struct SimQuote {
    QByteArray code; // the code the client keeps (its quote request names it)
    QByteArray subCode;
    quint16 kind = 0;
    quint8 market = 0;
    int decimals = 0;
    // Prices in units of 10^-decimals.
    qint64 previousClose = 0;
    qint64 open = 0;
    qint64 high = 0;
    qint64 low = 0;
    qint64 last = 0;
    qint64 limitUp = 0;
    qint64 limitDown = 0;
    std::array<qint64, 5> bids {};
    std::array<qint64, 5> asks {};
    // Volumes and money.
    qint64 lastVolume = 0;
    qint64 volume = 0;
    qint64 turnover = 0; // whole currency units
    qint64 openInterest = 0;
    std::array<qint64, 5> bidVolumes {};
    std::array<qint64, 5> askVolumes {};
};

class SimMarket {
public:
    static constexpr int kHistoryBars = 400; // real bars a stock has, today's last
    static constexpr int kMaxDecimals = 4;

    // now (UTC seconds) dates the bars: today's bar is the last weekday up
    // to now.
    explicit SimMarket(const SimStockTable& table, quint32 seed = 1, qint64 now = currentTime());
    ~SimMarket();
    SimMarket(const SimMarket&) = delete;
    SimMarket& operator=(const SimMarket&) = delete;

    static qint64 currentTime();

    quint32 seed() const { return m_seed; }
    int count() const { return int(m_stocks.size()); }
    // Live steps taken so far.
    qint64 steps() const { return m_steps; }

    // The state of a stock by its code or by kind number and sub-code; null
    // for a stock the table does not have.
    const SimQuote* quote(QByteArrayView code);
    const SimQuote* quoteByKind(int kind, QByteArrayView subCode);
    // The stock's day bars, oldest first: kHistoryBars real bars ending in
    // today's, then the forecast bar (time 0). Null for an unknown stock.
    const QList<SimDayBar>* dayBars(int kind, QByteArrayView subCode);
    // Whether the stock changed in the latest step (false before any).
    bool movedInLastStep(int kind, QByteArrayView subCode);

    // One live step of every stock.
    void step();

    // 10^decimals.
    static qint64 scaleOf(int decimals);

private:
    struct State;
    struct Entry {
        SimStock stock;
        QByteArray code;
        std::unique_ptr<State> state; // made on first use
    };

    State* stateOf(int index);
    int indexByKind(int kind, QByteArrayView subCode) const;
    void makeState(Entry& entry);

    quint32 m_seed;
    qint64 m_now;
    qint64 m_steps = 0;
    std::vector<Entry> m_stocks;
    QHash<QByteArray, int> m_byCode; // the first stock of a code
    QHash<QPair<int, QByteArray>, int> m_byKind;
    std::vector<int> m_made; // indexes of the stocks with a state, in the order made
};

} // namespace vxap::sim
