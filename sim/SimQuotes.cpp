#include "sim/SimQuotes.h"

#include <algorithm>

namespace vxap::sim {

namespace {

qint64 power10(int decimals)
{
    qint64 p = 1;
    for (int i = 0; i < decimals; ++i)
        p *= 10;
    return p;
}

quint32 hashOf(const QByteArray& text, quint32 seed)
{
    quint32 h = 2166136261u ^ seed;
    for (char c : text)
        h = (h ^ quint8(c)) * 16777619u;
    return h ? h : 1;
}

QByteArray num(qint64 v)
{
    return QByteArray::number(v);
}

} // namespace

SimQuotes::SimQuotes(const SimStockTable& table, quint32 seed)
    : m_state(seed ? seed : 1)
{
    for (const SimStock& stock : table.stocks()) {
        SimQuote q;
        q.code = table.code(stock);
        q.subCode = stock.subCode;
        q.kind = stock.kind;
        q.market = stock.market;
        q.decimals = qBound(0, int(stock.decimals), 4);
        const qint64 scale = power10(q.decimals);
        const quint32 h = hashOf(q.code, seed);
        // Indexes in the thousands, everything else between 5 and 200.
        const qint64 whole = stock.kind == 3 ? 1000 + h % 4000 : 5 + h % 195;
        q.previousClose = whole * scale + qint64((h >> 12) % quint32(scale));
        q.limitUp = q.previousClose + q.previousClose / 10;
        q.limitDown = q.previousClose - q.previousClose / 10;
        q.open = q.previousClose + qint64((h >> 8) % 11) - 5;
        q.last = q.high = q.low = q.open;
        q.openInterest = stock.kind == 4 ? 1000 + (h >> 4) % 50000 : 0;
        if (m_index.contains(q.code))
            continue;
        m_index.insert(q.code, int(m_quotes.size()));
        m_quotes.push_back(q);
        move(m_quotes.back());
    }
}

quint32 SimQuotes::next()
{
    // xorshift32: small, fast and the same everywhere.
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state;
}

const SimQuote* SimQuotes::quote(QByteArrayView code) const
{
    const auto it = m_index.constFind(code.toByteArray());
    return it == m_index.constEnd() ? nullptr : &m_quotes[std::size_t(*it)];
}

const SimQuote* SimQuotes::quoteByKind(int kind, QByteArrayView subCode) const
{
    for (const SimQuote& q : m_quotes) {
        if (q.kind == kind && q.subCode == subCode)
            return &q;
    }
    return nullptr;
}

qint64 SimQuotes::turnoverMultiplier(int kind, int market)
{
    return kind == 3 || ((kind == 1 || kind == 2) && market == 0) ? 10000 : 100;
}

QByteArray SimQuotes::priceText(qint64 units, int decimals)
{
    const qint64 scale = power10(decimals);
    const qint64 magnitude = units < 0 ? -units : units;
    QByteArray text = (units < 0 ? "-" : "") + num(magnitude / scale);
    if (decimals > 0)
        text += '.' + num(magnitude % scale).rightJustified(decimals, '0');
    return text;
}

void SimQuotes::move(SimQuote& q)
{
    const qint64 step = qint64(next() % 7) - 3;
    q.last = std::clamp(q.last + step, q.limitDown, q.limitUp);
    q.high = std::max(q.high, q.last);
    q.low = std::min(q.low, q.last);
    q.lastVolume = 1 + next() % 50;
    q.volume += q.lastVolume;
    q.turnover += q.lastVolume * 100 * q.last / power10(q.decimals);
    if (q.kind == 4)
        q.openInterest += qint64(next() % 5) - 2;
    for (std::size_t i = 0; i < 5; ++i) {
        q.bids[i] = std::max<qint64>(1, q.last - qint64(i) - 1);
        q.asks[i] = q.last + qint64(i) + 1;
        q.bidVolumes[i] = 1 + next() % 200;
        q.askVolumes[i] = 1 + next() % 200;
    }
}

QByteArray SimQuotes::pagePayload(const QList<QByteArray>& codes) const
{
    QByteArray out;
    for (const QByteArray& code : codes) {
        const SimQuote* q = quote(code);
        if (!q)
            continue;
        const auto price = [q](qint64 units) { return priceText(units, q->decimals); };
        out += q->code + ',' + num(q->decimals) + ',' + price(q->open) + ',' + price(q->high) + ',' + price(q->low)
            + ',' + price(q->last) + ',' + num(q->volume) + ',' + price(q->previousClose) + ',' + num(q->lastVolume)
            + ',' + num(q->turnover) + ',' + price(q->limitUp) + ',' + price(q->limitDown) + ',' + num(q->openInterest);
        for (std::size_t i = 0; i < 5; ++i)
            out += ',' + price(q->bids[i]) + ',' + num(q->bidVolumes[i]);
        for (std::size_t i = 0; i < 5; ++i)
            out += ',' + price(q->asks[i]) + ',' + num(q->askVolumes[i]);
        out += ';';
    }
    return out;
}

QByteArray SimQuotes::updateRecord(const SimQuote& q)
{
    const auto fromLast = [&q](qint64 units) { return num(q.last - units); };
    const auto five = [](const std::array<qint64, 5>& values, auto&& text) {
        QByteArray out;
        for (std::size_t i = 0; i < 5; ++i)
            out += (i ? "'" : "") + text(values[i]);
        return out;
    };
    QByteArray r = 'E' + num(q.kind) + ",A" + q.subCode + ",B" + num(q.decimals) + ",N" + num(q.last);
    r += ",R" + fromLast(q.previousClose) + ",O" + fromLast(q.open) + ",H" + fromLast(q.high) + ",L" + fromLast(q.low)
        + ",U" + fromLast(q.limitUp) + ",D" + fromLast(q.limitDown);
    r += ",W" + num(q.lastVolume) + ",V" + num(q.volume) + ",M"
        + num(q.turnover / turnoverMultiplier(q.kind, q.market));
    if (q.kind == 4)
        r += ",I" + num(q.openInterest);
    r += ",a" + five(q.bids, fromLast) + ",b" + five(q.bidVolumes, num);
    r += ",c" + five(q.asks, fromLast) + ",d" + five(q.askVolumes, num);
    return r + ';';
}

QByteArray SimQuotes::step(const QList<QByteArray>& codes)
{
    QByteArray records;
    for (const QByteArray& code : codes) {
        const auto it = m_index.constFind(code);
        if (it == m_index.constEnd() || next() % 2 == 0)
            continue;
        SimQuote& q = m_quotes[std::size_t(*it)];
        move(q);
        records += updateRecord(q);
    }
    return records.isEmpty() ? QByteArray() : kUpdateSubKind + records;
}

} // namespace vxap::sim
