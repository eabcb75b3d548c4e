#include "sim/SimTradeDay.h"

#include <QHash>

#include <algorithm>

namespace vxap::sim {

SimTradeDay::SimTradeDay(const SimQuote& quote, quint32 seed)
    : m_state(seed * 2246822519U ^ quint32(qHash(quote.code)) ^ 0x85ebca6bU)
{
    m_header.kind = quote.kind;
    m_header.subCode = quote.subCode;
    m_header.decimals = quote.decimals;
    m_header.reference = quote.previousClose;
    m_header.closeTime = closeTimeOf(quote.kind);
    m_header.limitUp = quote.limitUp;
    m_header.limitDown = quote.limitDown;
}

qint32 SimTradeDay::closeTimeOf(int kind)
{
    if (kind == 176)
        return 0;
    return kind == 4 ? kFuturesClose : kStockClose;
}

quint32 SimTradeDay::next()
{
    m_state = m_state * 1664525U + 1013904223U;
    return m_state >> 8;
}

void SimTradeDay::addTick(qint64 time, qint64 price, qint64 low, qint64 high)
{
    if (m_trades.isEmpty()) {
        // The opening auction: one trade, no book yet.
        SimTrade t = trade(time, price, 0);
        t.bid = t.ask = 0;
        m_trades.append(t);
        m_cumulative.append(t.volume);
        return;
    }
    const SimTrade previous = m_trades.last();
    const qint64 span = qMax<qint64>(1, time - previous.time);
    const qint64 n = qMin<qint64>(span, 1 + next() % kMaxTradesPerTick);
    const qint64 tick = qMax<qint64>(1, price / 1000);
    const qint64 floor = qMax(low, m_header.limitDown > 0 ? m_header.limitDown : low);
    const qint64 ceiling = qMin(high, m_header.limitUp > 0 ? m_header.limitUp : high);
    qint64 before = previous.price;
    for (qint64 j = 1; j <= n; ++j) {
        qint64 p = price;
        if (j < n) {
            // On the way from the previous price, a tick off now and then.
            p = previous.price + (price - previous.price) * j / n + (qint64(next() % 3) - 1) * tick;
            p = std::clamp(p, qMin(floor, ceiling), qMax(floor, ceiling));
        }
        const SimTrade t = trade(previous.time + span * j / n, p, p > before ? 1 : p < before ? -1 : 0);
        m_trades.append(t);
        m_cumulative.append(m_cumulative.last() + t.volume);
        before = p;
    }
}

SimTrade SimTradeDay::trade(qint64 time, qint64 price, int move)
{
    SimTrade t;
    t.time = time;
    t.price = price;
    const qint64 spread = qMax<qint64>(1, price / 1000);
    // Mostly a trade at the side its move came from; sometimes at the middle
    // of bid and ask, or on a book with no spread.
    const quint32 r = next() % 10;
    int side = move;
    if (side == 0 || r >= 7)
        side = r == 9 ? 3 : r == 8 ? 0 : (next() % 2 == 0 ? 1 : -1);
    switch (side) {
    case 1: // buyer: at the ask
        t.bid = price - spread;
        t.ask = price;
        break;
    case -1: // seller: at the bid
        t.bid = price;
        t.ask = price + spread;
        break;
    case 0: // the middle
        t.bid = price - spread;
        t.ask = price + spread;
        break;
    default: // bid and ask at the price
        t.bid = t.ask = price;
        break;
    }
    // Nobody bids below the limit-down price or asks above the limit-up.
    if (m_header.limitDown > 0 && t.bid < m_header.limitDown)
        t.bid = 0;
    if (m_header.limitUp > 0 && t.ask > m_header.limitUp)
        t.ask = 0;
    t.volume = next() % 25 == 0 ? 50 + next() % 450 : 1 + next() % 10;
    return t;
}

qint64 SimTradeDay::cumulativeBefore(int index) const
{
    return index <= 0 || m_cumulative.isEmpty() ? 0 : m_cumulative.at(qMin(index, count()) - 1);
}

QByteArray SimTradeDay::payload(SimTransactionLoad load, int first, int count) const
{
    if (first < 0 || first >= this->count() || count <= 0)
        return {};
    count = std::min({ count, this->count() - first, kMaxTradesPerPayload });
    SimTransactionHeader h = m_header;
    h.first = first;
    h.count = count;
    h.baseTime = m_trades.at(qMax(0, first - 1)).time;
    h.baseCumulative = cumulativeBefore(first);
    return transactionPayload(load, h, m_trades.mid(first, count));
}

QByteArray SimTradeDay::latestPayload(int count) const
{
    count = std::min({ count, this->count(), kMaxTradesPerPayload });
    return payload(SimLatestTrades, this->count() - count, count);
}

} // namespace vxap::sim
