// The simulated market on its own: a stock's quote and its day bars are one
// state (today's bar is the quote, the bar before it closed at the previous
// close), live steps move both together, and the state depends on the seed,
// the stock and the number of steps only, not on when it was first asked for.

#include "sim/SimMarket.h"
#include "sim/SimQuotes.h"

#include <QDateTime>
#include <QtTest>

using namespace vxap::sim;

Q_DECLARE_METATYPE(vxap::sim::SimEdition)

namespace {

// Monday 2024-03-04 12:00 UTC, and the Sunday after it.
constexpr qint64 kMonday = 1709553600;
constexpr qint64 kSunday = kMonday + 6 * 86400;

// Everything a client can see of a stock's state.
QByteArray snapshot(SimMarket& market, const SimStock& stock, const QByteArray& code)
{
    const SimQuote* q = market.quoteByKind(stock.kind, stock.subCode);
    const QList<SimDayBar>* bars = market.dayBars(stock.kind, stock.subCode);
    if (!q || !bars)
        return {};
    QByteArray times;
    for (const SimDayBar& b : *bars)
        times += QByteArray::number(b.time) + ',';
    return SimQuotes::pagePayload(market, { code }) + SimQuotes::updateRecord(*q)
        + SimDayBars::textPagePayload(q->kind, q->subCode, q->decimals, *bars) + times;
}

// The first way the stock's quote and day bars disagree, or empty.
QString incoherence(SimMarket& market, const SimStock& stock)
{
    const SimQuote& q = *market.quoteByKind(stock.kind, stock.subCode);
    const QList<SimDayBar>& bars = *market.dayBars(stock.kind, stock.subCode);
    const double scale = double(SimMarket::scaleOf(q.decimals));
    const SimDayBar& yesterday = bars.at(bars.size() - 3);
    const SimDayBar& today = bars.at(bars.size() - 2);
    const SimDayBar& forecast = bars.last();
    const auto units = [&](double v) { return qint64(std::llround(v * scale)); };
    const QString name = QString::fromLatin1(q.code);
    if (bars.size() != SimMarket::kHistoryBars + 1)
        return name + QStringLiteral(": %1 bars").arg(bars.size());
    if (units(today.close) != q.last || today.close != double(q.last) / scale)
        return name + QStringLiteral(": close %1, last %2").arg(today.close).arg(q.last);
    if (units(yesterday.close) != q.previousClose)
        return name + QStringLiteral(": yesterday %1, previous close %2").arg(yesterday.close).arg(q.previousClose);
    if (units(today.open) != q.open || units(today.high) != q.high || units(today.low) != q.low)
        return name + QStringLiteral(": today's open, high or low is not the quote's");
    if (today.volume != q.volume)
        return name + QStringLiteral(": volume %1, quote %2").arg(today.volume).arg(q.volume);
    if (forecast.time != 0 || forecast.close != today.close)
        return name + QStringLiteral(": the forecast bar does not follow today's close");
    if (!(q.low <= q.open && q.open <= q.high && q.low <= q.last && q.last <= q.high))
        return name + QStringLiteral(": open or last outside the day's range");
    if (!(q.limitDown <= q.low && q.high <= q.limitUp && q.limitDown < q.previousClose && q.previousClose < q.limitUp))
        return name + QStringLiteral(": outside the limits");
    if (!(q.bids[0] < q.last && q.last < q.asks[0] && q.bids[4] < q.bids[0] && q.asks[0] < q.asks[4]))
        return name + QStringLiteral(": the book does not surround the last price");
    return {};
}

} // namespace

class tst_SimMarket : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void quoteAndDayBarsAreOneState_data()
    {
        QTest::addColumn<SimEdition>("edition");
        QTest::addColumn<int>("steps");
        QTest::newRow("simplified, as made") << SimEdition::Simplified << 0;
        QTest::newRow("simplified, after 40 steps") << SimEdition::Simplified << 40;
        QTest::newRow("traditional, after 40 steps") << SimEdition::Traditional << 40;
    }
    void quoteAndDayBarsAreOneState()
    {
        QFETCH(SimEdition, edition);
        QFETCH(int, steps);
        // Every kind of both editions: indexes, whole-number futures, four
        // decimal foreign rates.
        const SimStockTable table(edition, 120, 5);
        SimMarket market(table, 5, kMonday);
        QCOMPARE(market.count(), table.stocks().size());
        for (int i = 0; i < steps; ++i)
            market.step();
        QSet<int> decimals;
        int moved = 0;
        for (const SimStock& stock : table.stocks()) {
            const QString problem = incoherence(market, stock);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            decimals << stock.decimals;
            moved += market.movedInLastStep(stock.kind, stock.subCode);
        }
        QVERIFY(decimals.contains(0) && decimals.contains(2) && decimals.contains(4));
        // About every other stock trades in a step.
        if (steps > 0)
            QVERIFY2(moved > table.stocks().size() / 4 && moved < table.stocks().size() * 3 / 4,
                qPrintable(QString::number(moved)));
        else
            QCOMPARE(moved, 0);
    }

    void todaysBarIsTheLastWeekday_data()
    {
        QTest::addColumn<qint64>("now");
        QTest::addColumn<QDate>("today");
        QTest::newRow("on a Monday") << kMonday << QDate(2024, 3, 4);
        QTest::newRow("on a Sunday: the Friday before") << kSunday << QDate(2024, 3, 8);
    }
    void todaysBarIsTheLastWeekday()
    {
        QFETCH(qint64, now);
        QFETCH(QDate, today);
        const SimStockTable table(SimEdition::Simplified, 20, 1);
        SimMarket market(table, 1, now);
        const SimStock& stock = table.stocks().first();
        const QList<SimDayBar>& bars = *market.dayBars(stock.kind, stock.subCode);
        QCOMPARE(QDateTime::fromSecsSinceEpoch(bars.at(bars.size() - 2).time, Qt::UTC).date(), today);
        for (qsizetype i = 1; i + 1 < bars.size(); ++i) {
            const QDate day = QDateTime::fromSecsSinceEpoch(bars.at(i).time, Qt::UTC).date();
            QVERIFY(bars.at(i - 1).time < bars.at(i).time);
            QVERIFY(day.dayOfWeek() <= 5);
        }
    }

    // A stock first asked for after some steps is the stock that was there
    // all along: the market is the same whoever looked at what, and when.
    void stateDependsOnSeedStockAndStepsOnly()
    {
        const SimStockTable table(SimEdition::Simplified, 60, 9);
        const SimStock& watched = table.stocks().at(3);
        const SimStock& late = table.stocks().at(40);
        const QByteArray watchedCode = table.code(watched);
        const QByteArray lateCode = table.code(late);

        SimMarket early(table, 9, kMonday);
        QVERIFY(!snapshot(early, watched, watchedCode).isEmpty());
        QVERIFY(!snapshot(early, late, lateCode).isEmpty());
        SimMarket lazy(table, 9, kMonday);
        QVERIFY(!snapshot(lazy, watched, watchedCode).isEmpty());
        SimMarket other(table, 10, kMonday);
        QVERIFY(snapshot(other, watched, watchedCode) != snapshot(early, watched, watchedCode));

        QByteArray before = snapshot(early, late, lateCode);
        int changes = 0;
        for (int i = 0; i < 25; ++i) {
            early.step();
            lazy.step();
            const QByteArray now = snapshot(early, late, lateCode);
            // A stock that did not move in a step shows exactly what it did.
            QCOMPARE(now != before, early.movedInLastStep(late.kind, late.subCode));
            changes += now != before;
            before = now;
        }
        QVERIFY(changes > 0);
        QCOMPARE(snapshot(lazy, watched, watchedCode), snapshot(early, watched, watchedCode));
        QCOMPARE(snapshot(lazy, late, lateCode), snapshot(early, late, lateCode)); // first asked for now
        QCOMPARE(lazy.movedInLastStep(late.kind, late.subCode), early.movedInLastStep(late.kind, late.subCode));
        QCOMPARE(lazy.steps(), 25);
    }

    void unknownStocks()
    {
        const SimStockTable table(SimEdition::Simplified, 20, 1);
        SimMarket market(table, 1, kMonday);
        QVERIFY(!market.quote("NOSUCH"));
        QVERIFY(!market.quoteByKind(1, "NOSUCH"));
        QVERIFY(!market.dayBars(99, table.stocks().first().subCode));
        QVERIFY(!market.movedInLastStep(1, "NOSUCH"));
        market.step();
        QVERIFY(!market.quote(""));
    }
};

QTEST_GUILESS_MAIN(tst_SimMarket)
#include "tst_simmarket.moc"
