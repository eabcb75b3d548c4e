/*
 * Writes SimMarket quotes as the two quote payloads. pagePayload prints every price as decimal
 * text through priceText. updateRecord sends the last price as a raw unit count and every other
 * price as last minus that price. updatePayload keeps only the quotes the market reports as moved
 * in its latest step and puts the sub-kind byte in front.
 */
#include "sim/SimQuotes.h"

namespace vxap::sim {

namespace {

QByteArray num(qint64 v)
{
    return QByteArray::number(v);
}

} // namespace

qint64 SimQuotes::turnoverMultiplier(int kind, int market)
{
    // Kind 3, and kinds 1 and 2 in market 0, divide turnover by 10000; all others divide by 100,
    // so turnover 1234567 of kind 1 in market 1 is sent as 12345.
    return kind == 3 || ((kind == 1 || kind == 2) && market == 0) ? 10000 : 100;
}

QByteArray SimQuotes::priceText(qint64 units, int decimals)
{
    const qint64 scale = SimMarket::scaleOf(decimals);
    // The sign is written apart and the magnitude split by scale, so -5 with 2 decimals gives
    // "-0.05" through the zero padding; with 0 decimals no point is written.
    const qint64 magnitude = units < 0 ? -units : units;
    QByteArray text = (units < 0 ? "-" : "") + num(magnitude / scale);
    if (decimals > 0)
        text += '.' + num(magnitude % scale).rightJustified(decimals, '0');
    return text;
}

QByteArray SimQuotes::pagePayload(SimMarket& market, const QList<QByteArray>& codes)
{
    QByteArray out;
    for (const QByteArray& code : codes) {
        const SimQuote* q = market.quote(code);
        if (!q)
            continue;
        const auto price = [q](qint64 units) { return priceText(units, q->decimals); };
        out += q->code + ',' + num(q->decimals) + ',' + price(q->open) + ',' + price(q->high) + ',' + price(q->low)
            + ',' + price(q->last) + ',' + num(q->volume) + ',' + price(q->previousClose) + ',' + num(q->lastVolume)
            + ',' + num(q->turnover) + ',' + price(q->limitUp) + ',' + price(q->limitDown) + ',' + num(q->openInterest);
        // Five bid levels, then five ask levels, each as a price,volume pair.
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
    // With last 1050 and open 1000 the O field is 50; a price above last gives a negative field.
    const auto fromLast = [&q](qint64 units) { return num(q.last - units); };
    // Joins the five values with an apostrophe between them, each converted by the given function.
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

QByteArray SimQuotes::updatePayload(SimMarket& market, const QList<QByteArray>& codes)
{
    QByteArray records;
    for (const QByteArray& code : codes) {
        const SimQuote* q = market.quote(code);
        if (q && market.movedInLastStep(q->kind, q->subCode))
            records += updateRecord(*q);
    }
    // With no moved quote the payload is empty, without even the sub-kind byte.
    return records.isEmpty() ? QByteArray() : kUpdateSubKind + records;
}

} // namespace vxap::sim
