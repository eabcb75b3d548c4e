// The transaction chart's decision rule on hand-made trade series whose
// signals and profits are worked out by hand: the threshold, the check
// interval, the swing filter, take-profit and stop-loss (plain, adaptive,
// reverse), the closing rules with their night exemption, the kinds the
// rule trades, the summary texts and the cues of live trades.
#include "charts/C_TRANSACTION_LIST.h"
#include "support/TransactionFixtures.h"

#include <QTest>

using namespace vxap;
using namespace vxap::sim;
using namespace vxap::test;

// Registering both types with the meta-type system lets QTest columns and QFETCH carry whole
// setups and stock names as row data.
Q_DECLARE_METATYPE(vxap::DECITION_SETUP)
Q_DECLARE_METATYPE(vxap::STOCK_NAME)

namespace {

// Builds a setup from the defaults with only the rule number and the check interval changed, so
// each row differs from the defaults in just what it names. A sample of 0 is the value the rows
// without a check interval use.
DECITION_SETUP strategy(int n, int sampleSeconds = 0)
{
    DECITION_SETUP d = DECITION_SETUP::defaults();
    d.strategy = n;
    d.sample_seconds = sampleSeconds;
    return d;
}

// Switches the stop on and writes the amount as text into its fixed buffer.
void setAmount(STOP_SETUP& stop, const char* amount)
{
    stop.enabled = 1;
    // Zeroing first means every byte after the copied text is zero, so the value ends where the
    // amount does. An empty amount leaves the buffer all zero.
    std::memset(stop.value, 0, sizeof stop.value);
    std::memcpy(stop.value, amount, strlen(amount));
}

// The adaptive flag and its factor change what happens after the close: the adaptive rows reopen
// later than the plain ones.
DECITION_SETUP takeProfit(const char* amount, bool adaptive = false, double factor = 0.1)
{
    DECITION_SETUP d = strategy(2);
    setAmount(d.stop_profit, amount);
    d.stop_profit.cutdown = adaptive;
    d.stop_profit.adjust = factor;
    return d;
}

// With the reverse flag set, the rows expect an opposite position to open on the same trade that
// the stop closes.
DECITION_SETUP stopLoss(const char* amount, bool reverse, bool adaptive = false, double factor = 0.1)
{
    DECITION_SETUP d = strategy(2);
    setAmount(d.stop_loss, amount);
    d.stop_loss.reverse = reverse;
    d.stop_loss.cutdown = adaptive;
    d.stop_loss.adjust = factor;
    return d;
}

// The swing filter and its ratio go on top of rule 2, so each swing row can be set against the
// same series run without it.
DECITION_SETUP swing(double k)
{
    DECITION_SETUP d = strategy(2);
    d.swing_on = 1;
    d.swing_ratio = k;
    return d;
}

} // namespace

// Every test loads a day of hand-made trades into a chart that has no simplified texts, unless it
// says otherwise. Prices are in hundredths, so 10200 shows as 102.00. Each signal row reads "trade
// index:signal text".
class TestTransactionDecisions : public QObject {
    Q_OBJECT

    const STOCK_NAME stock = transactionStock();

    // A full load of the day from its first trade, which runs the rule.
    static void loadDay(
        C_TRANSACTION_LIST& chart, const STOCK_NAME& s, const QList<SimTrade>& trades, qint32 closeTime = 0)
    {
        // The header takes its time from the first trade, so an empty trade list cannot be loaded
        // here.
        SimTransactionHeader h = transactionHeader(s, trades.first().time);
        // The default of 0 is the case of the row "no close time known", where no closing rule
        // applies.
        h.closeTime = closeTime;
        QVERIFY(loadPayload(chart, transactionPayload(SimLatestTrades, h, trades), s));
    }

private Q_SLOTS:
    void ruleOnTradeSeries_data()
    {
        QTest::addColumn<DECITION_SETUP>("setup");
        QTest::addColumn<QList<qint64>>("prices");
        QTest::addColumn<QStringList>("signals");
        QTest::addColumn<double>("realised");
        QTest::addColumn<double>("open");

        // Under rule 2 a long opens after two rises, at trade 2 (102.00). Two falls close it at
        // trade 4 (100.00 - 102.00 = -2.00) and open a short at 100.00. The short stands +2.00 at
        // the last price of 98.00.
        QTest::newRow("threshold long, then turned short")
            << strategy(2) << QList<qint64> { 10000, 10100, 10200, 10100, 10000, 9900, 9800 }
            << QStringList { "2:多開102.00", "4:多平 -2.00", "4:空開100.00" } << -2.0 << 2.0;
        // Rule 3 never sees three rises in a row in this series, so nothing opens.
        QTest::newRow("below the threshold")
            << strategy(3) << QList<qint64> { 10000, 10100, 10200, 10100, 10200 } << QStringList {} << 0.0 << 0.0;
        // With a check every 30 seconds, the first entry comes only at trade 6 (106.00), though
        // every trade rises.
        QTest::newRow("check interval of 30 seconds")
            << strategy(2, 30) << QList<qint64> { 10000, 10100, 10200, 10300, 10400, 10500, 10600 }
            << QStringList { "6:多開106.00" } << 0.0 << 0.0;
        QTest::newRow("swing filter holds back a turn")
            << swing(0.5) << QList<qint64> { 10000, 10100, 10000, 10100, 10100, 10200 } << QStringList {} << 0.0 << 0.0;
        QTest::newRow("without the swing filter")
            << strategy(2) << QList<qint64> { 10000, 10100, 10000, 10100, 10100, 10200 }
            << QStringList { "5:多開102.00" } << 0.0 << 0.0;
        // Take-profit of 1.5 closes the long at 104.00 (+2.00). The counts are kept, so trade 5
        // reopens at once.
        QTest::newRow("take-profit closes and keeps the counts")
            << takeProfit("1.5") << QList<qint64> { 10000, 10100, 10200, 10300, 10400, 10500 }
            << QStringList { "2:多開102.00", "4:多平 +2.00 104.00", "5:多開105.00" } << 2.0 << 0.0;
        // The adaptive take-profit starts the counts again after the close, so the next long waits
        // for trade 7.
        QTest::newRow("adaptive take-profit restarts the counts")
            << takeProfit("1.5", true, 0.5) << QList<qint64> { 10000, 10100, 10200, 10300, 10400, 10500, 10600, 10700 }
            << QStringList { "2:多開102.00", "4:多平 +2.00 104.00", "7:多開107.00" } << 2.0 << 0.0;
        QTest::newRow("take-profit of a short") << takeProfit("1") << QList<qint64> { 10000, 9900, 9800, 9700 }
                                                << QStringList { "2:空開98.00", "3:空平 +1.00 97.00" } << 1.0 << 0.0;
        // The long from 102.00 loses 1.00 at trade 3 and is closed. It reopens at trade 6 (104.00)
        // and stands +1.00 at 105.00.
        QTest::newRow("stop-loss closes and keeps the counts")
            << stopLoss("1", false) << QList<qint64> { 10000, 10100, 10200, 10100, 10200, 10300, 10400, 10500 }
            << QStringList { "2:多開102.00", "3:多平 -1.00 101.00", "6:多開104.00" } << -1.0 << 1.0;
        // When the counts restart, the reopen moves to trade 7 (105.00), which is the last price,
        // so nothing is open in profit.
        QTest::newRow("adaptive stop-loss restarts the counts")
            << stopLoss("1", false, true, 0.1)
            << QList<qint64> { 10000, 10100, 10200, 10100, 10200, 10300, 10400, 10500 }
            << QStringList { "2:多開102.00", "3:多平 -1.00 101.00", "7:多開105.00" } << -1.0 << 0.0;
        // The stop at 101.00 closes the long and opens a short there, which stands +1.00 at the
        // last price of 100.00.
        QTest::newRow("stop-loss with reverse")
            << stopLoss("1", true) << QList<qint64> { 10000, 10100, 10200, 10100, 10000 }
            << QStringList { "2:多開102.00", "3:多平 -1.00", "3:空開101.00" } << -1.0 << 1.0;
        // The short from 98.00 loses 0.50 at 98.50 and turns long there. The long is +0.50 at
        // 99.00.
        QTest::newRow("stop-loss of a short with reverse")
            << stopLoss("0.5", true) << QList<qint64> { 10000, 9900, 9800, 9850, 9900 }
            << QStringList { "2:空開98.00", "3:空平 -0.50", "3:多開98.50" } << -0.5 << 0.5;
        // With no amount, the drop to 90.00 closes nothing: the long from 102.00 is open at
        // -12.00.
        QTest::newRow("stop-loss amount not given")
            << stopLoss("", false) << QList<qint64> { 10000, 10100, 10200, 9000 } << QStringList { "2:多開102.00" }
            << 0.0 << -12.0;
    }
    void ruleOnTradeSeries()
    {
        QFETCH(DECITION_SETUP, setup);
        QFETCH(QList<qint64>, prices);
        QFETCH(QStringList, signals);
        QFETCH(double, realised);
        QFETCH(double, open);
        C_TRANSACTION_LIST chart(false);
        chart.setDecisionSetup(setup);
        loadDay(chart, stock, tradesAt(prices, dayTime(9, 0)));
        // The texts, the two profits and the signal count are checked together, since one run of
        // the rule produces them all.
        QCOMPARE(decisionTexts(chart), signals);
        QCOMPARE(chart.realisedProfit(), realised);
        QCOMPARE(chart.openProfit(), open);
        QCOMPARE(chart.signalCount(), signals.size());
        // The last signal of a trade is its signal text, and each trade
        // carries the position after it.
        for (const QString& row : signals) {
            const int index = row.section(':', 0, 0).toInt();
            const QString text = row.section(':', 1);
            // Only the last signal of each trade is compared, because a trade with two signals,
            // such as a close and a turn at trade 4, keeps the later one in its signal column.
            if (&row == &signals.constLast()
                || signals.at(signals.indexOf(row) + 1).section(':', 0, 0).toInt() != index)
                QCOMPARE(fromCodePage(chart.records()[std::size_t(index)].text(TransactionRecord::SignalColumn), false),
                    text);
        }
    }

    void positionAndEntryFollowTheTrades()
    {
        C_TRANSACTION_LIST chart(false);
        chart.setDecisionSetup(strategy(2));
        loadDay(chart, stock, tradesAt({ 10000, 10100, 10200, 10100, 10000, 9900 }, dayTime(9, 0)));
        const auto r = chart.records();
        // Position 1 follows the long opened at trade 2 and 2 the short opened at trade 4. The
        // entry price follows the open position.
        const QList<int> positions { 0, 0, 1, 1, 2, 2 };
        const QList<double> entries { 0, 0, 102, 102, 100, 100 };
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(r[std::size_t(i)].position, positions[i]);
            QCOMPARE(r[std::size_t(i)].entry, entries[i]);
        }
        // Trade 3 carries the position but no signal text of its own.
        QVERIFY(r[3].text(TransactionRecord::SignalColumn).isEmpty());
    }

    void closingRules_data()
    {
        QTest::addColumn<QList<qint64>>("times");
        QTest::addColumn<qint32>("closeTime");
        QTest::addColumn<QStringList>("signals");
        QTest::addColumn<double>("realised");
        // The day closes at 13:30, so entries stop from 13:10 and the forced exit comes at 13:15.
        const qint32 close = 13 * 3600 + 30 * 60;
        const qint32 nightClose = 19 * 3600 + 30 * 60;
        const QList<qint64> late { dayTime(13, 8), dayTime(13, 9), dayTime(13, 10), dayTime(13, 11), dayTime(13, 12) };
        // Trade 2 at 13:09:59 falls just before the last 20 minutes, so its entry is allowed.
        const QList<qint64> earlier { dayTime(13, 8), dayTime(13, 9), dayTime(13, 9, 59), dayTime(13, 11),
            dayTime(13, 12) };
        // Trade 3 at 13:14:59 lets the long stay open, and trade 4 at exactly 13:15 forces it out
        // at 104.00 for +2.00.
        const QList<qint64> exit { dayTime(13, 0), dayTime(13, 1), dayTime(13, 2), dayTime(13, 14, 59),
            dayTime(13, 15) };
        // With a 19:30 close, these times fall inside the last 20 minutes, but night trading keeps
        // its entry at 19:10 and has no exit at 19:15.
        const QList<qint64> night { dayTime(19, 8), dayTime(19, 9), dayTime(19, 10), dayTime(19, 14), dayTime(19, 15) };
        QTest::newRow("no entry in the last 20 minutes") << late << close << QStringList {} << 0.0;
        QTest::newRow("entry just before the last 20 minutes")
            << earlier << close << QStringList { "2:多開102.00" } << 0.0;
        QTest::newRow("no close time known") << late << 0 << QStringList { "2:多開102.00" } << 0.0;
        QTest::newRow("forced exit 15 minutes before the close")
            << exit << close << QStringList { "2:多開102.00", "4:強平清倉104.00(多平+2.00)" } << 2.0;
        QTest::newRow("night trading is exempt") << night << nightClose << QStringList { "2:多開102.00" } << 0.0;
        QList<qint64> dayIntoNight = night;
        // Moving only the first trade to 17:59 removes the exemption, so the 19:10 entry is
        // refused.
        dayIntoNight[0] = dayTime(17, 59);
        QTest::newRow("a day begun before 18:00 is not exempt") << dayIntoNight << nightClose << QStringList {} << 0.0;
    }
    void closingRules()
    {
        QFETCH(QList<qint64>, times);
        QFETCH(qint32, closeTime);
        QFETCH(QStringList, signals);
        QFETCH(double, realised);
        const QList<qint64> prices { 10000, 10100, 10200, 10300, 10400 };
        QList<SimTrade> trades = tradesAt(prices, 0);
        for (int i = 0; i < trades.size(); ++i)
            trades[i].time = times[i];
        C_TRANSACTION_LIST chart(false);
        chart.setDecisionSetup(strategy(2));
        loadDay(chart, stock, trades, closeTime);
        QCOMPARE(decisionTexts(chart), signals);
        QCOMPARE(chart.realisedProfit(), realised);
        // A lone opening signal leaves the last trade long. No signal, or a forced exit, leaves it
        // flat.
        QCOMPARE(chart.records()[4].position, signals.size() == 1 ? 1 : 0);
    }

    void forcedExitOfAShort()
    {
        C_TRANSACTION_LIST chart(false);
        chart.setDecisionSetup(strategy(2));
        // Trades are a minute apart from 13:00, so the short opens at 13:02. The jump to 13:20 is
        // past 13:15, which closes it at 97.50 for +0.50.
        QList<SimTrade> trades = tradesAt({ 10000, 9900, 9800, 9750 }, dayTime(13, 0), 60);
        trades[3].time = dayTime(13, 20);
        loadDay(chart, stock, trades, 13 * 3600 + 30 * 60);
        QCOMPARE(decisionTexts(chart), (QStringList { "2:空開98.00", "3:強平清倉97.50(空平+0.50)" }));
        QCOMPARE(chart.realisedProfit(), 0.5);
    }

    void tradedKinds_data()
    {
        QTest::addColumn<STOCK_NAME>("traded");
        QTest::addColumn<bool>("signals");
        // Each of these kinds trades on market 1. Kind 1 trades only on market 0, and kind 2 is
        // refused on market 2.
        for (const quint16 kind : std::initializer_list<quint16> { 3, 4, 5, 160, 168, 176 })
            QTest::addRow("kind %d", kind) << transactionStock(kind, 1) << true;
        QTest::newRow("kind 1 on market 0") << transactionStock(1, 0) << true;
        QTest::newRow("kind 1 on market 1") << transactionStock(1, 1) << false;
        QTest::newRow("kind 2 on market 2") << transactionStock(2, 2) << false;
    }
    void tradedKinds()
    {
        QFETCH(STOCK_NAME, traded);
        QFETCH(bool, signals);
        C_TRANSACTION_LIST chart(false);
        chart.setDecisionSetup(strategy(2));
        loadDay(chart, traded, tradesAt({ 10000, 10100, 10200 }, dayTime(9, 0)));
        QCOMPARE(chart.signalCount(), signals ? 1 : 0);
    }

    void summaryTexts_data()
    {
        QTest::addColumn<DECITION_SETUP>("setup");
        QTest::addColumn<QStringList>("summary");
        QTest::addColumn<QByteArray>("signalSummary");
        // This is the series of the first rule row: three signals and an open +2.00.
        QTest::newRow("without swing") << strategy(2)
                                       << QStringList { "高頻績效:+0.00(3)", "近績效:+2.00", "策略: 2 不擺蕩" }
                                       << QByteArray("n2,A+0.00,N3");
        DECITION_SETUP swung = strategy(2);
        swung.swing_on = 1;
        swung.swing_ratio = 0.3;
        // A swing ratio of 0.3 shows as 3 in the rule line.
        QTest::newRow("with swing") << swung << QStringList { "高頻績效:+0.00(3)", "近績效:+2.00", "策略: 2 擺蕩:3" }
                                    << QByteArray("n2,A+0.00,N3");
    }
    void summaryTexts()
    {
        QFETCH(DECITION_SETUP, setup);
        QFETCH(QStringList, summary);
        QFETCH(QByteArray, signalSummary);
        C_TRANSACTION_LIST chart(false);
        chart.setDecisionSetup(setup);
        loadDay(chart, stock, tradesAt({ 10000, 10100, 10200, 10100, 10000, 9900, 9800 }, dayTime(9, 0)));
        QStringList lines;
        for (const QByteArray& line : chart.summaryLines())
            lines << fromCodePage(line, false);
        QCOMPARE(lines, summary);
        // The summary recomputes: a changed setup counts at once.
        QCOMPARE(chart.SignalSummary(), signalSummary);
        // Changing the setup alone changes the signal summary, with no reload, and rule 9 finds no
        // signals.
        chart.setDecisionSetup(strategy(9));
        QCOMPARE(chart.SignalSummary(), QByteArray("n9,A+0.00,N0"));
    }

    void simplifiedEditionConvertsTheTexts()
    {
        C_TRANSACTION_LIST chart(true);
        chart.setDecisionSetup(strategy(2));
        QList<SimTrade> trades = tradesAt({ 10000, 10100, 10200, 10300 }, dayTime(13, 0), 60);
        trades[3].time = dayTime(13, 20);
        loadDay(chart, stock, trades, 13 * 3600 + 30 * 60);
        // The simplified chart converts both the signal texts and the summary lines. The forced
        // exit at 13:20 closes the long from 102.00 at 103.00.
        QCOMPARE(decisionTexts(chart, true), (QStringList { "2:多开102.00", "3:强平清仓103.00(多平+1.00)" }));
        QCOMPARE(fromCodePage(chart.summaryLines().value(2), true), QStringLiteral("策略: 2 不摆荡"));
    }

    void liveTradesRunTheRuleWithCues_data()
    {
        QTest::addColumn<bool>("cueTrade");
        QTest::newRow("cues on") << true;
        QTest::newRow("cues off") << false;
    }
    void liveTradesRunTheRuleWithCues()
    {
        QFETCH(bool, cueTrade);
        DECITION_SETUP setup = strategy(2);
        setup.cue_trade = cueTrade;
        C_TRANSACTION_LIST chart(false);
        chart.setDecisionSetup(setup);
        // Two trades are one rise short of rule 2, so neither decision rows nor cues exist before
        // the live trade.
        loadDay(chart, stock, tradesAt({ 10000, 10100 }, dayTime(9, 0)));
        QVERIFY(chart.decisionRows().empty());
        QVERIFY(chart.takeCues().isEmpty());

        // The live packet starts at trade index 2, and its reference is the price of trade 1, so
        // the new trade is read as a rise to 102.00.
        SimTransactionHeader live = transactionHeader(stock, dayTime(9, 0, 10), 2);
        live.reference = 10100;
        QVERIFY(
            loadPayload(chart, transactionPayload(SimLiveTrades, live, tradesAt({ 10200 }, dayTime(9, 0, 20))), stock));
        QCOMPARE(decisionTexts(chart), QStringList { "2:多開102.00" });
        // The decision row is stamped with the live trade's own time, not the time of the header.
        QCOMPARE(chart.decisionRows().front().text, toCodePage(QStringLiteral("09:00:20 多開102.00"), false));
        QList<QByteArray> expected;
        if (cueTrade)
            expected << toCodePage(QStringLiteral("自動下單，NAME多開102.00"), false);
        QCOMPARE(chart.takeCues(), expected);
        // Taking the cues empties them, so a second take returns nothing.
        QVERIFY(chart.takeCues().isEmpty());

        // The next live trade continues from the open position.
        live.first = 3;
        live.reference = 10200;
        QVERIFY(
            loadPayload(chart, transactionPayload(SimLiveTrades, live, tradesAt({ 10300 }, dayTime(9, 0, 30))), stock));
        QCOMPARE(chart.records()[3].position, 1);
        QCOMPARE(chart.records()[3].entry, 102.0);
        QCOMPARE(chart.openProfit(), 1.0);
        // The summary the info line shows follows the live trades.
        QCOMPARE(fromCodePage(chart.summaryLines().value(0), false), QStringLiteral("高頻績效:+1.00(1)"));
        QCOMPARE(fromCodePage(chart.summaryLines().value(1), false), QStringLiteral("近績效:+1.00"));
    }

    void liveTradesSentAgainStartTheRuleOver()
    {
        C_TRANSACTION_LIST chart(false);
        chart.setDecisionSetup(strategy(2));
        loadDay(chart, stock, tradesAt({ 10000, 10100, 10200, 10300 }, dayTime(9, 0)));
        QCOMPARE(decisionTexts(chart), QStringList { "2:多開102.00" });
        // Trade 2 again, now unchanged from trade 1, and a new trade 4.
        SimTransactionHeader live = transactionHeader(stock, dayTime(9, 0, 10), 2);
        live.reference = 10100;
        QList<SimTrade> again = tradesAt({ 10100, 10300, 10400 }, dayTime(9, 0, 20));
        QVERIFY(loadPayload(chart, transactionPayload(SimLiveTrades, live, again), stock));
        // Sending trade 2 again as 101.00 overwrites it, and trades 3 and 4 follow, so the last
        // index is 4.
        QCOMPARE(chart.lastIndex(), 4);
        // With trade 2 now flat, the first two rises end at trade 3. The rule is run again from
        // the start, dropping the earlier signal at trade 2.
        QCOMPARE(decisionTexts(chart), QStringList { "3:多開103.00" });
        QCOMPARE(chart.signalCount(), 1);
    }

    void unloadedTradesAreSkipped()
    {
        // Trades 0 and 1 of the day are missing: the rule starts from trade 2.
        C_TRANSACTION_LIST chart(false);
        chart.setDecisionSetup(strategy(2));
        SimTransactionHeader h = transactionHeader(stock, dayTime(9, 0));
        // The header counts six trades, but only four are sent. The chart sizes itself by the
        // header count.
        h.count = 6;
        QByteArray payload
            = transactionPayload(SimLatestTrades, h, tradesAt({ 10000, 10100, 10200, 10300 }, dayTime(9, 0)));
        QVERIFY(loadPayload(chart, payload, stock));
        QCOMPARE(chart.capacity(), 6);
        QCOMPARE(decisionTexts(chart), QStringList { "2:多開102.00" });
    }
};

QTEST_GUILESS_MAIN(TestTransactionDecisions)
#include "tst_transactiondecisions.moc"
