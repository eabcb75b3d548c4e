/*
 * Builds the market list payloads from the market's current quotes. movers() reads each stock of
 * kinds 1, 2, 96 and 128, works out its change from the previous close and sorts the stocks
 * strongest first. Every list except screeningResults starts from that ranking and takes rows from
 * its front, its back or both, then joins the fields with listRecords. Because the quotes come
 * from the stepping market, each call shows the steps taken so far, and asking for a quote can
 * make that stock's state.
 */
#include "sim/SimMarketLists.h"

#include "sim/SimMarket.h"

#include <algorithm>
#include <cmath>

namespace vxap::sim {

namespace {
QByteArray fixed(double value, int decimals)
{
    return QByteArray::number(value, 'f', decimals);
}

// Rounds to the nearest hundredth unit, e.g. 10.5 gives 1050 and 9.996 gives 1000.
qint64 hundredths(double price)
{
    return std::llround(price * 100);
}
} // namespace

QByteArray listRecords(const QList<QList<QByteArray>>& records)
{
    QByteArray out;
    // Each record is closed by ';' with no separator between records, so an empty list gives an
    // empty payload.
    for (const QList<QByteArray>& r : records)
        out += r.join(',') + ';';
    return out;
}

SimMarketLists::SimMarketLists(const SimStockTable& table, SimMarket& market)
    : m_table(table)
    , m_market(market)
{
}

QByteArray SimMarketLists::text(const char16_t* traditional, const char16_t* simplified) const
{
    return editionText(m_table.edition(), traditional, simplified);
}

QList<SimMarketLists::Mover> SimMarketLists::movers() const
{
    QList<Mover> out;
    for (const SimStock& s : m_table.stocks()) {
        // Only these kind numbers are ranked; every other stock of the table is left out of all
        // lists built from movers().
        if (s.kind != 1 && s.kind != 2 && s.kind != 96 && s.kind != 128)
            continue;
        const SimQuote* q = m_market.quoteByKind(s.kind, s.subCode);
        // A stock with no positive previous close has no change rate to divide out, so it is
        // dropped rather than ranked.
        if (!q || q->previousClose <= 0)
            continue;
        // Prices are turned from units of 10^-decimals into real values, e.g. last 1050 with 2
        // decimals becomes 10.50, and previous close 1000 gives change 0.05.
        const double scale = double(SimMarket::scaleOf(q->decimals));
        out.append({ &s, m_table.code(s), double(q->last - q->previousClose) / double(q->previousClose),
            double(q->last) / scale, double(q->open) / scale, double(q->high) / scale, double(q->low) / scale,
            q->volume, q->decimals });
    }
    // The stable sort keeps table order among stocks with equal change, so the ranking is the same
    // on every call for the same market.
    std::stable_sort(out.begin(), out.end(), [](const Mover& a, const Mover& b) { return a.change > b.change; });
    return out;
}

QByteArray SimMarketLists::energyRanking(bool realTime) const
{
    const QList<Mover> all = movers();
    QList<QList<QByteArray>> records;
    records.append({ text(u"代號", u"代码"), text(u"名稱", u"名称"), text(u"成交價", u"成交价"),
        text(u"  力道能量", u"  力道能量"), text(u"漲跌幅%", u"涨跌幅%") });
    auto row = [&](const Mover& m) {
        // The energy leans on the volume; a day ranking weighs the move more.
        const double energy = m.change * double(m.volume) * (realTime ? 1.0 : 3.0);
        records.append({ m.code, m.stock->name, fixed(m.last, m.decimals), QByteArray::number(std::llround(energy)),
            fixed(m.change * 100, 2) });
    };
    // Each side takes at most half the ranking, so the two halves never share a stock; with 50
    // movers, n is 25 and rows come from ranks 0 to 24 and 49 down to 25.
    const qsizetype n = std::min<qsizetype>(kEnergyRows, all.size() / 2);
    for (qsizetype i = 0; i < n; ++i)
        row(all.at(i));
    // The weak side starts from the very weakest and moves towards the middle.
    for (qsizetype i = 0; i < n; ++i)
        row(all.at(all.size() - 1 - i));
    return listRecords(records);
}

QByteArray SimMarketLists::buySellLists() const
{
    const QList<Mover> all = movers();
    QList<QList<QByteArray>> records;
    const qsizetype n = std::min<qsizetype>(kPickRows, all.size() / 2);
    auto row = [&](const Mover& m, int side) {
        records.append({ QByteArray::number(side), m.code, m.stock->name, QByteArray::number(hundredths(m.open)),
            QByteArray::number(hundredths(m.high)), QByteArray::number(hundredths(m.low)),
            QByteArray::number(hundredths(m.last)) });
    };
    for (qsizetype i = 0; i < n; ++i) {
        // Buy and sell rows alternate, pairing the i-th strongest with the i-th weakest.
        row(all.at(i), 1);
        row(all.at(all.size() - 1 - i), -1);
    }
    return listRecords(records);
}

QByteArray SimMarketLists::gainRanking(bool byRate) const
{
    QList<Mover> all = movers();
    // Amount is the rise from the open times 1000 and rate is that rise in percent of the open;
    // open 10.00 and last 10.50 give amount 500 and rate 5.00. An open of zero gives rate 0
    // instead of a division by zero.
    auto amount = [](const Mover& m) { return (m.last - m.open) * 1000.0; };
    auto rate = [](const Mover& m) { return m.open > 0 ? (m.last - m.open) / m.open * 100 : 0.0; };
    // This re-sorts the change ranking by today's move from the open, so the order can differ from
    // movers().
    std::stable_sort(all.begin(), all.end(),
        [&](const Mover& a, const Mover& b) { return byRate ? rate(a) > rate(b) : amount(a) > amount(b); });
    QList<QList<QByteArray>> records;
    for (qsizetype i = 0; i < all.size() && i < kGainRows; ++i) {
        const Mover& m = all.at(i);
        records.append({ m.code, m.stock->name, fixed(amount(m), 0), fixed(rate(m), 2) + '%' });
    }
    return listRecords(records);
}

QByteArray SimMarketLists::pickList(bool realTime) const
{
    const QList<Mover> all = movers();
    QList<QList<QByteArray>> records;
    // The header carries the market's step count, so the list shows how far the market has
    // stepped.
    records.append({ realTime ? QByteArray("REAL") : QByteArray("END"), QByteArray::number(m_market.steps()) });
    const qsizetype n = std::min<qsizetype>(kPickRows, all.size() / 2);
    for (qsizetype i = 0; i < n; ++i) {
        // Labels cycle through 1 to 4, so ranks 0 and 4 both get 1.
        records.append({ all.at(i).code, '+' + QByteArray::number(1 + i % 4) });
        records.append({ all.at(all.size() - 1 - i).code, '-' + QByteArray::number(1 + i % 4) });
    }
    return listRecords(records);
}

QByteArray SimMarketLists::strongWeakLists() const
{
    const QList<Mover> all = movers();
    // Indexes wrap around the ranking, so short tables still fill every section; the empty check
    // below must come before any call to it, or the modulo would divide by zero.
    auto at = [&](qsizetype i) -> const Mover& { return all.at(i % all.size()); };
    QByteArray out;
    if (all.isEmpty())
        return ":";
    for (int section = 1; section <= 11; ++section) {
        out += ':';
        QList<QList<QByteArray>> records;
        for (qsizetype i = 0; i < kSectionRows; ++i) {
            // Each section takes its own stretch of the ranking: strong ones
            // for the even sections, weak ones for the odd, both for the first.
            qsizetype rank = section % 2 == 0 ? section * 3 + i : all.size() - 1 - section * 3 - i;
            if (section == 1)
                rank = i % 2 == 0 ? i / 2 : all.size() - 1 - i / 2;
            const Mover& m = at(std::max<qsizetype>(rank, 0));
            // Only section 1 and sections 6 to 9 carry values; the other sections list codes
            // alone.
            if (section == 1)
                records.append(
                    { m.code, fixed(m.change * 100, 2), fixed((m.last - m.open) / std::max(m.open, 0.01), 4) });
            else if (section >= 6 && section <= 9)
                records.append(
                    { m.code, fixed(std::abs(m.change) * 900 + 1, 2), fixed(double(m.volume % 997) / 10, 1) });
            else
                records.append({ m.code });
        }
        out += listRecords(records);
    }
    return out;
}

QByteArray SimMarketLists::userConditionList(int number) const
{
    const QList<Mover> all = movers();
    QList<QList<QByteArray>> records;
    records.append({ QByteArray::number(number), text(u"主力能量比排行", u"主力能量比排行"),
        text(u"  能量比", u"  能量比"), text(u" 漲跌幅%", u" 涨跌幅%"), text(u"  成交量", u"  成交量") });
    for (qsizetype i = 0; i < all.size() && i < kGainRows; ++i) {
        const Mover& m = all.at(i);
        records.append(
            { m.code, fixed(std::abs(m.change) * 900 + 1, 2), fixed(m.change * 100, 2), QByteArray::number(m.volume) });
    }
    return listRecords(records);
}

QByteArray SimMarketLists::screeningResults() const
{
    QByteArray out;
    for (const SimStock& s : m_table.stocks()) {
        // This list reads the table only, not the market, so it does not change as the market
        // steps.
        if (s.state != 0 && (s.kind == 1 || s.kind == 2 || s.kind == 96 || s.kind == 128))
            out += m_table.code(s) + ';';
    }
    return out;
}

QByteArray SimMarketLists::categorisedList(int number, int mark, bool plus) const
{
    const QList<Mover> all = movers();
    // The sign shows which end of the ranking follows: '+' for the strongest first, '-' for the
    // weakest first.
    QByteArray out = QByteArray::number(number) + ',' + QByteArray::number(mark) + ',' + (plus ? '+' : '-');
    for (qsizetype i = 0; i < all.size() && i < kCategoryRows; ++i) {
        const Mover& m = plus ? all.at(i) : all.at(all.size() - 1 - i);
        // The kind is written as one raw byte, so kind 128 becomes byte 0x80; kinds above 255
        // would keep only their low byte.
        out += ',' + QByteArray(1, char(m.stock->kind)) + m.stock->subCode;
    }
    return out;
}

} // namespace vxap::sim
