// The today ranking without widgets: the strategy range of a market kind,
// the test result text, a batch's requests and where their answers land
// (the optimisation's eleven variants, the defaults run putting the user's
// setup back), the sort and ranks, the best cells, the stop value check,
// the rate gauge's pixels, and the stored setup written and read back.

#include "analysis/core/DecisionBatch.h"
#include "analysis/core/DecisionSetupStore.h"
#include "analysis/core/RateGauge.h"
#include "support/SettingsFolder.h"

#include <QTest>

#include <cstring>

using namespace vxap;

namespace {

// Builds one result row for the sorting tests: each listed column gets its profit and a lot count
// of 1, and every other column keeps its default. The lot count is what todayRowTexts shows in
// brackets, so a filled column reads "( 1)" and an untouched one reads "( 0)".
STRATEGY_RESULT entry(int strategy, std::initializer_list<std::pair<int, double>> profits)
{
    STRATEGY_RESULT r;
    r.strategy = strategy;
    for (const auto& [column, profit] : profits) {
        r.profit[size_t(column)] = profit;
        r.lots[size_t(column)] = 1;
    }
    return r;
}

// Runs a batch to its end, answering each request with a profit that
// depends on the strategy and the swing in force; returns every request.
struct Request {
    // Holds what the live setup carried when the request was made: the strategy, the swing flag
    // and the ratio. The tests can then check which variant each request stood for.
    int strategy;
    int swingOn;
    double ratio;
};
// nextRequest returning 0 means the batch has nothing left to ask. The guard of 10000 ends the
// loop if the batch never reports Complete.
QList<Request> runBatch(DecisionBatch& batch, DecisionBatch::Kind kind, DECITION_SETUP& live)
{
    QList<Request> requests;
    batch.start(kind, live);
    for (int guard = 0; guard < 10000; ++guard) {
        const int strategy = batch.nextRequest(live);
        if (strategy == 0)
            break;
        const double ratio = live.swing_ratio;
        requests.append({ strategy, live.swing_on, ratio });
        TestResult result;
        result.strategy = strategy;
        // The answer grows with the strategy and with the ratio while swing is on. For example,
        // strategy 50 with swing on at 0.4 gives 500 + 4 = 504, and with swing off it gives 500.
        result.profit = strategy * 10 + (live.swing_on ? ratio * 10 : 0);
        result.signals = strategy % 3;
        // complete() runs only after the answer that finishes the batch, and it is what writes the
        // user's setup back into live.
        if (batch.take(result) == DecisionBatch::Step::Complete) {
            batch.complete(live);
            break;
        }
    }
    return requests;
}

} // namespace

class tst_DecisionRanking : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each market kind maps to a lowest strategy, and the row count runs from there up to the top
    // strategy, both ends included. With the top of 50 used elsewhere in these tests, kind 5 gives
    // 50 - 5 + 1 = 46 rows. Kinds 1 and 6 share the lowest strategy of 10.
    void strategyRangeByMarketKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("lowest");
        QTest::addColumn<int>("rows");
        QTest::newRow("kind 5") << 5 << 5 << 46;
        QTest::newRow("kind 4") << 4 << 7 << 44;
        QTest::newRow("kind 1") << 1 << 10 << 41;
        QTest::newRow("kind 6") << 6 << 10 << 41;
    }
    void strategyRangeByMarketKind()
    {
        QFETCH(int, kind);
        QFETCH(int, lowest);
        QFETCH(int, rows);
        QCOMPARE(lowestStrategy(kind), lowest);
        DecisionBatch batch;
        batch.setRange(lowestStrategy(kind), ranking::kHighestStrategy);
        QCOMPARE(batch.count(), rows);
        // setRange alone sizes the results, with one row per strategy, before any test has run.
        QCOMPARE(int(batch.results().size()), rows);
    }

    // The text is made of comma-separated fields keyed by their first letter: n is the strategy, A
    // is the signed profit and N is the signal count. Unknown keys are skipped, missing fields
    // stay 0, and an empty text gives an all-zero result.
    void testResultText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("strategy");
        QTest::addColumn<double>("profit");
        QTest::addColumn<double>("signals");
        QTest::newRow("engine order") << QByteArray("n20,A+12.50,N7") << 20 << 12.5 << 7.0;
        QTest::newRow("loss") << QByteArray("n12,A-3.25,N2") << 12 << -3.25 << 2.0;
        QTest::newRow("unknown letters skipped") << QByteArray("x9,n15,Q1,A+1,N3") << 15 << 1.0 << 3.0;
        QTest::newRow("missing fields stay 0") << QByteArray("n30") << 30 << 0.0 << 0.0;
        QTest::newRow("empty") << QByteArray() << 0 << 0.0 << 0.0;
    }
    void testResultText()
    {
        QFETCH(QByteArray, text);
        const TestResult r = readTestResult(text);
        QTEST(r.strategy, "strategy");
        QTEST(r.profit, "profit");
        QTEST(r.signals, "signals");
    }

    // 41 strategies (10..50) with eleven variants each make 41 * 11 = 451 requests. Variant 0 is
    // the user's own swing (on, 0.4), variant 1 turns swing off, and variants 2..10 use the ratios
    // (11 - v) * 0.1, which run from 0.9 down to 0.1.
    void optimizationAsksElevenVariantsPerStrategy()
    {
        DecisionBatch batch;
        batch.setRange(10, 50);
        DECITION_SETUP live = DECITION_SETUP::defaults();
        live.swing_on = 1;
        live.swing_ratio = 0.4;
        live.strategy = 33;
        const QList<Request> requests = runBatch(batch, DecisionBatch::Kind::Optimization, live);
        QCOMPARE(requests.size(), 451);
        QCOMPARE(batch.finished(), 41);
        QVERIFY(!batch.optimizing());
        // Each strategy: the user's swing, swing off, then ratios 0.9 .. 0.1.
        for (int s = 0; s < 41; ++s) {
            for (int v = 0; v < 11; ++v) {
                const Request& r = requests[s * 11 + v];
                QCOMPARE(r.strategy, 10 + s);
                QCOMPARE(r.swingOn, v == 1 ? 0 : 1);
                // For variant 1 the expected ratio is the request's own ratio, so any value
                // passes: with swing off the ratio is not checked.
                const double ratio = v == 0 ? 0.4 : v == 1 ? r.ratio : (11 - v) * 0.1;
                QVERIFY2(qAbs(r.ratio - ratio) < 1e-9, qPrintable(QString::number(s * 11 + v)));
            }
        }
        // Each answer landed in its variant's column; the user's setup is back.
        const STRATEGY_RESULT& top = batch.results().front();
        // Profit rises with the strategy in runBatch, so strategy 50 sorts to the front. Variant v
        // lands in column v + 2: column 2 is the user's 50 * 10 + 0.4 * 10 = 504, column 3 is
        // swing off at 500, column 4 is ratio 0.9 at 509, and column 12 is ratio 0.1 at 501.
        QCOMPARE(top.strategy, 50);
        QCOMPARE(top.profit[2], 504.0);
        QCOMPARE(top.profit[3], 500.0);
        QCOMPARE(top.profit[4], 509.0);
        QCOMPARE(top.profit[12], 501.0);
        // The total sums columns 3..12 and leaves out the user's column 2: 500 + (509 + 508 + ...
        // + 501) = 500 + 9 * 500 + (9 + 8 + ... + 1).
        QCOMPARE(top.total, top.profit[3] + 9 * 500.0 + 45.0);
        // Although every variant rewrote swing_on and swing_ratio, complete() leaves live with the
        // user's 1 and 0.4.
        QCOMPARE(live.swing_on, quint8(1));
        const double ratio = live.swing_ratio;
        QCOMPARE(ratio, 0.4);
    }

    // The defaults run asks each strategy once with swing off, and the answers fill only the
    // user's column 2.
    void defaultsRunRanksWithDefaultsAndPutsTheSetupBack()
    {
        DecisionBatch batch;
        batch.setRange(10, 50);
        DECITION_SETUP user = DECITION_SETUP::defaults();
        user.swing_on = 1;
        user.swing_ratio = 0.7;
        user.strategy = 25;
        user.sample_seconds = 15;
        user.stop_loss.enabled = 1;
        std::strcpy(user.stop_loss.value, "12.5");
        DECITION_SETUP live = user;
        const QList<Request> requests = runBatch(batch, DecisionBatch::Kind::Defaults, live);
        // The defaults run asks each strategy exactly once: 10..50 makes 41 requests, with no
        // variants.
        QCOMPARE(requests.size(), 41);
        for (const Request& r : requests)
            QCOMPARE(r.swingOn, 0);
        // The highest strategy made the most; only the user's column is filled.
        QCOMPARE(batch.results().front().strategy, 50);
        // The answers in runBatch rise with the strategy, so the results run from strategy 50
        // (500) down to strategy 10 (100).
        QCOMPARE(batch.results().back().strategy, 10);
        QCOMPARE(batch.results().front().sort_column, 2);
        QCOMPARE(batch.results().front().rank, 1);
        // The total counts only columns 3..12, which this run never fills, so it stays 0.
        QCOMPARE(batch.results().front().total, 0.0);
        // A byte-for-byte match shows that every field the run may have changed is restored,
        // including the sampling seconds and the stop-loss text.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(&live), sizeof live),
            QByteArray(reinterpret_cast<const char*>(&user), sizeof user));
    }

    void aStepAfterCloseIsTheLastRequest()
    {
        DecisionBatch batch;
        batch.setRange(10, 50);
        DECITION_SETUP live = DECITION_SETUP::defaults();
        batch.start(DecisionBatch::Kind::UserDefined, live);
        QCOMPARE(batch.nextRequest(live), 10);
        // Asks the batch to stop once the request already made has been answered.
        batch.stopAfterNext();
        QCOMPARE(batch.take({ 10, 1, 1 }), DecisionBatch::Step::More);
        // After the stop, the next request jumps to the top of the range (50) instead of 11, and
        // the request after that is 0, which ends the batch.
        QCOMPARE(batch.nextRequest(live), 50);
        QCOMPARE(batch.nextRequest(live), 0);
    }

    // Sorting on column 3 is descending: strategy 11 (7) comes before 10 (1), which comes before
    // 12 (0).
    void sortByAColumnRanksAndTotals()
    {
        std::vector<STRATEGY_RESULT> results { entry(10, { { 2, 5 }, { 3, 1 }, { 4, -2 } }),
            entry(11, { { 2, -1 }, { 3, 7 }, { 5, 1 } }), entry(12, { { 2, 9 }, { 3, 0 } }) };
        sortResults(results, 3);
        rankResults(results);
        QCOMPARE(results[0].strategy, 11);
        QCOMPARE(results[1].strategy, 10);
        QCOMPARE(results[2].strategy, 12);
        // The total sums columns 3 and up and skips column 2. For strategy 11 that is 7 + 1 = 8,
        // and for strategy 10 it is 1 + (-2) = -1. The total is also stored in column 13.
        QCOMPARE(results[0].total, 8.0);
        QCOMPARE(results[0].profit[13], 8.0);
        QCOMPARE(results[1].total, -1.0);
        QCOMPARE(results[2].rank, 3);
        for (const STRATEGY_RESULT& r : results)
            QCOMPARE(r.sort_column, 3);
        const QStringList texts = todayRowTexts(results[0]);
        // The texts are the rank, the strategy, the eleven columns 2..12 and the total: 2 + 11 + 1
        // = 14.
        QCOMPARE(texts.size(), 14);
        QCOMPARE(texts[0], QStringLiteral(" 1"));
        QCOMPARE(texts[1], QStringLiteral(" 11"));
        // A profit cell has two decimals in a fixed width with its lot count in brackets. The
        // total cell (texts[13]) has no bracket.
        QCOMPARE(texts[2], QStringLiteral("  -1.00( 1)"));
        QCOMPARE(texts[3], QStringLiteral("   7.00( 1)"));
        QCOMPARE(texts[4], QStringLiteral("   0.00( 0)"));
        QCOMPARE(texts[13], QStringLiteral("   8.00"));
    }

    // The totals are 10 → 2 + 6 = 8, 11 → 9 + 8 = 17 and 12 → 3.
    void bestProfitPrefersTotalsThenTheUserColumn()
    {
        std::vector<STRATEGY_RESULT> swung { entry(10, { { 2, 50 }, { 3, 2 }, { 7, 6 } }),
            entry(11, { { 2, 1 }, { 4, 9 }, { 5, 8 } }), entry(12, { { 2, -5 }, { 12, 3 } }) };
        rankResults(swung);
        BestProfit best = bestProfit(swung, 3);
        QCOMPARE(best.strategy, 11); // total 17 beats 8 and 3
        QCOMPARE(best.winRate, 33); // one of three above 0 in column 3
        // Totals exist: the user's column 2 (50) is no candidate.
        QCOMPARE(best.cells[0].value, 9.0);
        QCOMPARE(best.cells[0].column, 4);
        QCOMPARE(best.cells[0].row, 1);
        QCOMPARE(best.cells[1].value, 8.0);
        QCOMPARE(best.cells[2].value, 6.0);
        QCOMPARE(best.cells[3].value, 3.0);
        QCOMPARE(best.cells[4].value, 2.0);

        // Here nothing is filled past column 2, so there are no totals and the best cell falls
        // back to the user's column.
        std::vector<STRATEGY_RESULT> plain { entry(10, { { 2, -4 } }), entry(11, { { 2, 6 } }),
            entry(12, { { 2, 2 } }) };
        rankResults(plain);
        best = bestProfit(plain, -1);
        QCOMPARE(best.strategy, 11);
        // Two of the three (6 and 2) are above zero, and 2/3 rounds to 67. This holds even with -1
        // passed as the column.
        QCOMPARE(best.winRate, 67);
        QCOMPARE(best.cells[0].column, 2);
        QCOMPARE(best.cells[0].value, 6.0);

        // When every profit is a loss, no strategy is picked (0) and the win rate is 0.
        std::vector<STRATEGY_RESULT> losses { entry(10, { { 2, -4 } }), entry(11, { { 2, -1 } }) };
        rankResults(losses);
        QCOMPARE(bestProfit(losses, 2).strategy, 0);
        QCOMPARE(bestProfit(losses, 2).winRate, 0);
    }

    // Only ASCII digits and '.' pass, up to ten characters. An empty text passes, a full-width
    // digit or a minus is a wrong character, and an eleventh character is too long.
    void stopValueCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("check");
        QTest::newRow("number") << QStringLiteral("12.5") << int(StopValueCheck::Ok);
        QTest::newRow("empty") << QString() << int(StopValueCheck::Ok);
        QTest::newRow("ten digits") << QStringLiteral("1234567890") << int(StopValueCheck::Ok);
        QTest::newRow("letter") << QStringLiteral("12a") << int(StopValueCheck::WrongCharacter);
        QTest::newRow("minus") << QStringLiteral("-3") << int(StopValueCheck::WrongCharacter);
        QTest::newRow("full-width digit") << QStringLiteral("１2") << int(StopValueCheck::WrongCharacter);
        QTest::newRow("eleven digits") << QStringLiteral("12345678901") << int(StopValueCheck::TooLong);
    }
    void stopValueCheck()
    {
        QFETCH(QString, text);
        QFETCH(int, check);
        QCOMPARE(int(checkStopValue(text)), check);
    }

    // The sampling choices number 23. Choice 0 has its own text, while the others follow the "N
    // 秒取樣" pattern, and every text reads back to the same seconds.
    void samplingList()
    {
        QCOMPARE(int(samplingSeconds().size()), 23);
        QCOMPARE(samplingText(0), QStringLiteral("逐筆取樣"));
        QCOMPARE(samplingText(90), QStringLiteral("90 秒取樣"));
        // Turning each choice into its text and reading it back must give the same seconds, so two
        // choices can never share a text.
        for (const int s : samplingSeconds())
            QCOMPARE(samplingSecondsOf(samplingText(s)), s);
    }

    // The image is 100 pixels high and yellow starts at 100 - rate: 50 starts at y 50, while 0 and
    // -1 draw no yellow (100), and 250 is capped so the whole column is yellow (0).
    void rateGaugePixels_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("yellowTop");
        QTest::newRow("half") << 50 << 50;
        QTest::newRow("none drawn") << -1 << 100;
        QTest::newRow("zero") << 0 << 100;
        QTest::newRow("capped") << 250 << 0;
    }
    void rateGaugePixels()
    {
        QFETCH(int, rate);
        QFETCH(int, yellowTop);
        QImage image(40, 100, QImage::Format_RGB32);
        const QColor panel(0xEF, 0xD0, 0x50);
        // Rows 0 and 99 are left out of the loop below because the frame is drawn on them.
        drawRateGauge(image, rate, panel);
        // Left of the scale marks (x < m - 15): yellow from the rate's height down.
        const int x = 3;
        for (int y = 1; y < 99; ++y) {
            const QRgb want = y >= yellowTop ? qRgb(255, 255, 0) : qRgb(255, 255, 255);
            QVERIFY2(image.pixel(x, y) == want, qPrintable(QStringLiteral("y %1").arg(y)));
        }
        // The far right of the image keeps the panel colour passed in.
        QCOMPARE(QColor(image.pixel(38, 5)), panel);
        QCOMPARE(QColor(image.pixel(0, 30)), QColor(Qt::gray)); // the frame
        QCOMPARE(QColor(image.pixel(17, 50)), QColor(Qt::gray)); // mark of 50: m - 10 .. m
        QCOMPARE(QColor(image.pixel(7, 60)), QColor(Qt::gray)); // mark of 40: from m - 15
        // The pixel at y 45 sits exactly at 100 - 55, so it is yellow only once the rate reaches
        // 55.
        QCOMPARE(
            QColor(image.pixel(12, 45)), QColor(rate >= 55 ? Qt::yellow : Qt::white)); // the 55 mark starts at m - 5
    }

    // A setup is stored under a window number and a stock, and reading it back gives the same
    // strategy, sampling and stop-profit text.
    void storedSetupComesBack()
    {
        test::SettingsFolder folder;
        STOCK_NAME stock {};
        std::strcpy(stock.code, "2330");
        stock.kind = 1;
        DECITION_SETUP setup = DECITION_SETUP::defaults();
        setup.strategy = 33;
        setup.sample_seconds = 20;
        setup.stop_profit.enabled = 1;
        std::strcpy(setup.stop_profit.value, "7.5");
        QVERIFY(saveDecisionSetup(2, stock, setup));
        const DECITION_SETUP back = loadDecisionSetup(2, stock);
        QCOMPARE(int(back.strategy), 33);
        QCOMPARE(int(back.sample_seconds), 20);
        QCOMPARE(QByteArray(back.stop_profit.value), QByteArray("7.5"));
        // Another window keeps its own.
        QCOMPARE(int(loadDecisionSetup(1, stock).strategy), int(DECITION_SETUP::defaults().strategy));
        // A stock with an empty code is refused, and saveDecisionSetup reports false.
        STOCK_NAME none {};
        QVERIFY(!saveDecisionSetup(2, none, setup));
    }
};

QTEST_MAIN(tst_DecisionRanking)
#include "tst_decisionranking.moc"
