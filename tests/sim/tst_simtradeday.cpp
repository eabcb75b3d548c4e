// The simulated day of single trades: they lead to the trend chart's ticks
// (the last trade of each tick at its time and price), stay inside the
// quote's low and high, come with books on both sides of the middle, small
// and large volumes, the market's close time, enough of them to scroll, and
// payloads cut to what there is. Loaded into the transaction chart, a whole
// day gives the default decision rule signals to show.

#include "charts/C_TRANSACTION_LIST.h"
#include "foundation/FrameTypes.h"
#include "sim/SimEncoder.h"
#include "sim/SimIntraday.h"
#include "sim/SimMarket.h"
#include "sim/SimServer.h"
#include "sim/SimTradeDay.h"
#include "support/TransactionFixtures.h"

#include <QtTest>

#include <cmath>
#include <memory>

using namespace vxap;
using namespace vxap::sim;

namespace {

constexpr qint64 kWednesday = 1709722800; // 2024-03-06 11:00 UTC
constexpr quint32 kSeed = 3;

// One stock of each kind the market has (the first of each).
QList<SimStock> oneOfEachKind(const SimStockTable& table)
{
    QList<SimStock> stocks;
    QList<int> kinds;
    for (const SimStock& s : table.stocks()) {
        if (!kinds.contains(s.kind) && SimStockTable::pagedKind(s.kind)) {
            kinds.append(s.kind);
            stocks.append(s);
        }
    }
    return stocks;
}

qint64 units(float price, int decimals)
{
    return std::llround(double(price) * double(SimMarket::scaleOf(decimals)));
}

// The day up to 13:30: the market steps until the session is full.
void runToTheClose(SimMarket& market, SimIntraday& day, const SimStock& stock)
{
    while (day.ticks().size() < SimIntraday::kExpectedTicks) {
        market.step();
        day.step(*market.quoteByKind(stock.kind, stock.subCode));
    }
}

void editionRows()
{
    QTest::addColumn<int>("edition");
    QTest::newRow("Simplified") << int(SimEdition::Simplified);
    QTest::newRow("Traditional") << int(SimEdition::Traditional);
}

} // namespace

class tst_SimTradeDay : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tradesLeadToEveryTick_data() { editionRows(); }
    void tradesLeadToEveryTick()
    {
        QFETCH(int, edition);
        const SimStockTable table(SimEdition(edition), 200, kSeed);
        SimMarket market(table, kSeed, kWednesday);
        const QList<SimStock> stocks = oneOfEachKind(table);
        QVERIFY(stocks.size() >= 6);
        std::vector<std::unique_ptr<SimIntraday>> days;
        for (const SimStock& s : stocks)
            days.push_back(std::make_unique<SimIntraday>(
                *market.quoteByKind(s.kind, s.subCode), kSeed, kWednesday, SimEdition(edition)));
        // Today up to noon, then an hour of live steps.
        for (int step = 0; step < 360; ++step) {
            market.step();
            for (std::size_t i = 0; i < days.size(); ++i)
                days[i]->step(*market.quoteByKind(stocks[qsizetype(i)].kind, stocks[qsizetype(i)].subCode));
        }

        for (std::size_t i = 0; i < days.size(); ++i) {
            const SimQuote& q = *market.quoteByKind(stocks[qsizetype(i)].kind, stocks[qsizetype(i)].subCode);
            const SimIntraday& day = *days[i];
            const QList<SimTrade>& trades = day.tradeDay().trades();
            const QString which = QStringLiteral("kind %1 %2").arg(q.kind).arg(QString::fromLatin1(q.subCode));
            QVERIFY2(trades.size() >= 3 * day.ticks().size(), qPrintable(which));

            // Each tick is the last trade at its time, at its price; the
            // trades between ticks never go back in time.
            qsizetype t = 0;
            for (const SimTick& tick : day.ticks()) {
                while (t + 1 < trades.size() && trades[t + 1].time <= tick.time)
                    ++t;
                QCOMPARE(trades[t].time, qint64(tick.time));
                QVERIFY2(trades[t].price == units(tick.price, q.decimals), qPrintable(which));
            }
            QCOMPARE(t, trades.size() - 1);
            qint64 cumulative = 0;
            int buyer = 0, seller = 0, middle = 0, noSpread = 0, large = 0;
            for (qsizetype k = 0; k < trades.size(); ++k) {
                const SimTrade& r = trades[k];
                QVERIFY(k == 0 || r.time >= trades[k - 1].time);
                QVERIFY2(r.price >= q.low && r.price <= q.high, qPrintable(which));
                QCOMPARE(day.tradeDay().cumulativeBefore(int(k)), cumulative);
                cumulative += r.volume;
                QVERIFY(r.volume >= 1 && r.volume < 500);
                large += r.volume >= 50;
                if (k == 0) {
                    // Out of the opening auction, with no book.
                    QCOMPARE(r.bid, 0);
                    QCOMPARE(r.ask, 0);
                    continue;
                }
                if (r.bid != 0)
                    QVERIFY(r.bid <= r.price && r.bid >= q.limitDown);
                if (r.ask != 0)
                    QVERIFY(r.ask >= r.price && r.ask <= q.limitUp);
                if (r.bid == 0 || r.ask == 0)
                    continue;
                buyer += 2 * r.price > r.bid + r.ask;
                seller += 2 * r.price < r.bid + r.ask;
                middle += 2 * r.price == r.bid + r.ask && r.bid < r.ask;
                noSpread += r.bid == r.ask;
            }
            QVERIFY2(buyer > trades.size() / 4 && seller > trades.size() / 4, qPrintable(which));
            QVERIFY2(middle > 0 && noSpread > 0, qPrintable(which));
            QVERIFY2(large > 0 && large < trades.size() / 10, qPrintable(which));
        }
    }

    void closeTimeByMarket()
    {
        QCOMPARE(SimTradeDay::closeTimeOf(1), 13 * 3600 + 30 * 60);
        QCOMPARE(SimTradeDay::closeTimeOf(96), 13 * 3600 + 30 * 60);
        QCOMPARE(SimTradeDay::closeTimeOf(4), 13 * 3600 + 45 * 60); // futures
        QCOMPARE(SimTradeDay::closeTimeOf(176), 0); // foreign: around the clock
    }

    void sameSeedSameTrades()
    {
        const SimStockTable table(SimEdition::Simplified, 200, kSeed);
        const SimStock stock = table.stocks().first();
        const auto tradesOf = [&](quint32 seed) {
            SimMarket market(table, seed, kWednesday);
            return SimIntraday(*market.quoteByKind(stock.kind, stock.subCode), seed, kWednesday, SimEdition::Simplified)
                .tradeDay()
                .latestPayload(SimTradeDay::kMaxTradesPerPayload);
        };
        QCOMPARE(tradesOf(kSeed), tradesOf(kSeed));
        QVERIFY(tradesOf(kSeed) != tradesOf(kSeed + 1));
    }

    void payloadsAreCutToTheDay_data()
    {
        QTest::addColumn<int>("load");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("sentFirst"); // -1: nothing sent; -2: the last trades
        QTest::addColumn<int>("sentCount"); // -1: up to the end
        QTest::newRow("latest 500") << int(SimLatestTrades) << -1 << 500 << -2 << 500;
        QTest::newRow("latest, more than a frame takes")
            << int(SimLatestTrades) << -1 << 100000 << -2 << SimTradeDay::kMaxTradesPerPayload;
        QTest::newRow("older from the start") << int(SimOlderTrades) << 0 << 100 << 0 << 100;
        QTest::newRow("older, past the last trade") << int(SimOlderTrades) << -3 << 100 << -3 << -1;
        QTest::newRow("older, beginning after the end") << int(SimOlderTrades) << 0x7fffffff << 100 << -1 << 0;
        QTest::newRow("older, no trades asked") << int(SimOlderTrades) << 10 << 0 << -1 << 0;
        QTest::newRow("older, before the start") << int(SimOlderTrades) << -100000 << 10 << -1 << 0;
    }
    void payloadsAreCutToTheDay()
    {
        QFETCH(int, load);
        QFETCH(int, first);
        QFETCH(int, count);
        QFETCH(int, sentFirst);
        QFETCH(int, sentCount);
        const SimStockTable table(SimEdition::Simplified, 200, kSeed);
        SimMarket market(table, kSeed, kWednesday);
        const SimStock stock = table.stocks().first();
        const SimIntraday day(
            *market.quoteByKind(stock.kind, stock.subCode), kSeed, kWednesday, SimEdition::Simplified);
        const SimTradeDay& trades = day.tradeDay();
        const int all = trades.count();
        // Negative firsts in the table other than -1 and the most negative
        // count from the end.
        if (first < -1 && first > -1000)
            first = all + first;
        if (sentFirst == -3)
            sentFirst = first;
        const QByteArray payload
            = load == SimLatestTrades ? trades.latestPayload(count) : trades.payload(SimOlderTrades, first, count);
        if (sentFirst == -1) {
            QVERIFY(payload.isEmpty());
            return;
        }
        if (sentFirst == -2)
            sentFirst = all - sentCount;
        if (sentCount == -1)
            sentCount = all - sentFirst;
        QCOMPARE(int(payload.at(0)), load);
        const QList<QByteArray> header = payload.mid(1, payload.indexOf(';') - 1).split(',');
        QCOMPARE(header.size(), 9);
        QCOMPARE(header.at(4).toInt(), sentFirst);
        QCOMPARE(header.at(5).toInt(), sentCount);
        QCOMPARE(header.at(7).toLongLong(), trades.cumulativeBefore(sentFirst));
        QCOMPARE(payload.count(';'), 1 + sentCount);
        QVERIFY(!SimEncoder::messageFrame(frametype::kTransactions, payload, SimCompression::Lzo).isEmpty());
    }

    // The default decision setup finds signals in a whole day of the demo's
    // market (its seed and size) for every kind the rule runs for, and the
    // markets' close forces a position shut.
    void aWholeDayGivesSignals_data() { editionRows(); }
    void aWholeDayGivesSignals()
    {
        QFETCH(int, edition);
        const bool simplified = SimEdition(edition) == SimEdition::Simplified;
        const SimStockTableSettings demo;
        const SimStockTable table(SimEdition(edition), demo.count, demo.seed);
        SimMarket market(table, demo.seed, kWednesday);
        int signalled = 0;
        int forcedExits = 0;
        const QList<SimStock> stocks = oneOfEachKind(table);
        for (const SimStock& s : stocks) {
            SimIntraday day(*market.quoteByKind(s.kind, s.subCode), demo.seed, kWednesday, SimEdition(edition));
            runToTheClose(market, day, s);
            const SimTradeDay& trades = day.tradeDay();
            QVERIFY(trades.count() > 5000);

            const STOCK_NAME stock = vxap::test::transactionStock(s.kind, s.market, s.subCode.constData());
            C_TRANSACTION_LIST chart(simplified);
            // The morning as a full load, the rest as live trades.
            QVERIFY(vxap::test::loadPayload(
                chart, trades.payload(SimLatestTrades, 0, SimTradeDay::kMaxTradesPerPayload), stock));
            for (int first = SimTradeDay::kMaxTradesPerPayload; first < trades.count();
                 first += SimTradeDay::kMaxTradesPerPayload) {
                QVERIFY(vxap::test::loadPayload(
                    chart, trades.payload(SimLiveTrades, first, SimTradeDay::kMaxTradesPerPayload), stock));
            }
            QCOMPARE(chart.lastIndex(), trades.count() - 1);
            QCOMPARE(chart.closeTime(), SimTradeDay::closeTimeOf(s.kind));
            signalled += chart.signalCount() > 0;
            const QByteArray forced
                = toCodePage(simplified ? QStringLiteral("强平清仓") : QStringLiteral("強平清倉"), simplified);
            for (const C_TRANSACTION_LIST::DecisionRow& row : chart.decisionRows())
                forcedExits += row.text.contains(forced);
        }
        QVERIFY2(signalled == stocks.size(), qPrintable(QString::number(signalled)));
        QVERIFY(forcedExits > 0);
    }
};

QTEST_GUILESS_MAIN(tst_SimTradeDay)
#include "tst_simtradeday.moc"
