// What the transaction chart shows: density steps at their boundaries both
// ways, the setting's range, the show modes, the span after a full load,
// the span following the cursor, and the keys that move them.
#include "charts/TransactionView.h"

#include <QTest>

using namespace vxap;

class TestTransactionView : public QObject {
    Q_OBJECT

    // A plot of 400 pixels at density 5: 8000 trades fit.
    static TransactionView view(int lastLoaded, int width = 400)
    {
        TransactionView v;
        v.setPlotWidth(width);
        v.setLastLoaded(lastLoaded);
        v.showLatest();
        return v;
    }

private Q_SLOTS:
    // Each row starts from one density and gives the results of one plus step and one minus step.
    // Plus steps by 1 below 10, by 5 from 10, and by 100 from 100. Minus steps by 1 up to 10, by 5
    // up to 100, and by 100 above 100. Minus does not snap to a grid: 11 gives 6 and 101 gives 1.
    void densitySteps_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("plus");
        QTest::addColumn<int>("minus");
        // Minus at 1 and plus at 500 stay put, because density is held within 1..500.
        QTest::newRow("1") << 1 << 2 << 1;
        QTest::newRow("2") << 2 << 3 << 1;
        QTest::newRow("9") << 9 << 10 << 8;
        QTest::newRow("10") << 10 << 15 << 9;
        QTest::newRow("11") << 11 << 16 << 6;
        QTest::newRow("95") << 95 << 100 << 90;
        QTest::newRow("100") << 100 << 200 << 95;
        QTest::newRow("101") << 101 << 201 << 1;
        QTest::newRow("200") << 200 << 300 << 100;
        QTest::newRow("450") << 450 << 500 << 350;
        QTest::newRow("500") << 500 << 500 << 400;
    }
    void densitySteps()
    {
        QFETCH(int, from);
        QFETCH(int, plus);
        QFETCH(int, minus);
        // The helper is built at density 5 with 101 trades loaded, and setDensity then replaces
        // the density, so each row starts from its own value and both keys must return true.
        TransactionView v = view(100);
        v.setDensity(from);
        QVERIFY(v.TransactionCommand(TransactionView::KeyDensityPlus));
        QCOMPARE(v.density(), plus);
        v.setDensity(from);
        QVERIFY(v.TransactionCommand(TransactionView::KeyDensityMinus));
        QCOMPARE(v.density(), minus);
    }

    // Checks the default density of 5, clamping of 0 and 9999 into 1..500, and that KeyWholeDay
    // drops the density to 1. Show modes wrap modulo 4: 6 gives 2 and -1 gives 3.
    void densityLimitsAndShowModes()
    {
        TransactionView v;
        QCOMPARE(v.density(), 5);
        v.setDensity(0);
        QCOMPARE(v.density(), 1);
        v.setDensity(9999);
        QCOMPARE(v.density(), 500);
        v.TransactionCommand(TransactionView::KeyWholeDay);
        QCOMPARE(v.density(), 1);

        QCOMPARE(v.showMode(), 0);
        v.setShowMode(6);
        QCOMPARE(v.showMode(), 2);
        v.setShowMode(-1);
        QCOMPARE(v.showMode(), 3);
        // Layout fields are fractions of the view. Mode 0 gives 0.4 to the chart and 0.2 to each
        // list.
        const TransactionView::Layout all = TransactionView::showModeLayout(0);
        QVERIFY(all.decisionList && all.tradeList);
        QCOMPARE(all.chart, 0.4);
        QCOMPARE(all.lists, 0.2);
        const TransactionView::Layout decisions = TransactionView::showModeLayout(1);
        QVERIFY(decisions.decisionList && !decisions.tradeList);
        QCOMPARE(decisions.chart, 0.7);
        const TransactionView::Layout trades = TransactionView::showModeLayout(2);
        QVERIFY(!trades.decisionList && trades.tradeList);
        QCOMPARE(trades.lists, 0.4);
        // Mode 7 lays out like mode 3, chart only, which matches the modulo-4 wrap.
        const TransactionView::Layout chartOnly = TransactionView::showModeLayout(7);
        QVERIFY(!chartOnly.decisionList && !chartOnly.tradeList);
        QCOMPARE(chartOnly.chart, 1.0);
        // A key code the view does not handle returns false.
        QVERIFY(!v.TransactionCommand(65));
    }

    // The fitting counts seen here, 8000 at density 5 and 80 at density 500 on 400 pixels, both
    // equal width * 100 / density. With 20000 trades the span ends at the last one and starts at
    // 19999 - 8000 + 1 = 12000. The cursor then sits at offset 7999 of 8000.
    void fullLoadShowsTheLatestTrades()
    {
        TransactionView v = view(19999, 400);
        QCOMPARE(v.fittingCount(), 8000);
        QCOMPARE(v.cursor(), 19999);
        QCOMPARE(v.lastShown(), 19999);
        QCOMPARE(v.firstShown(), 12000);
        QCOMPARE(v.cursorFraction(), 7999.0 / 8000);

        // With 100 trades, fewer than fit, the span starts at trade 0.
        TransactionView few = view(99, 400);
        QCOMPARE(few.firstShown(), 0);
        QCOMPARE(few.lastShown(), 99);

        // lastLoaded -1 means nothing is loaded. KeyLeft is still accepted, but the cursor stays
        // at -1.
        TransactionView none = view(-1, 400);
        QCOMPARE(none.cursor(), -1);
        QCOMPARE(none.lastShown(), -1);
        QVERIFY(none.TransactionCommand(TransactionView::KeyLeft));
        QCOMPARE(none.cursor(), -1);
    }

    // If the cursor moves before the span, the span shifts so that 799 trades precede the cursor:
    // 11999 - 799 = 11200. The start is clamped at 0. Cursors outside 0..19999 are pulled back in,
    // so the span holds them.
    void theSpanFollowsTheCursor_data()
    {
        QTest::addColumn<int>("select");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        // 8000 fit, a tenth is 800; the latest shown are 12000 .. 19999.
        QTest::newRow("inside the span") << 15000 << 12000 << 19999;
        QTest::newRow("the first shown") << 12000 << 12000 << 19999;
        QTest::newRow("just before the span") << 11999 << 11200 << 19199;
        QTest::newRow("near the start of the day") << 500 << 0 << 7999;
        QTest::newRow("before the start of the day") << -5 << 0 << 7999;
        QTest::newRow("past the last trade") << 30000 << 12000 << 19999;
    }
    // The last check shows that the cursor always ends inside the span, even after an out-of-range
    // setCursor.
    void theSpanFollowsTheCursor()
    {
        QFETCH(int, select);
        QFETCH(int, first);
        QFETCH(int, last);
        TransactionView v = view(19999);
        v.setCursor(select);
        QCOMPARE(v.firstShown(), first);
        QCOMPARE(v.lastShown(), last);
        QVERIFY(v.cursor() >= v.firstShown() && v.cursor() <= v.lastShown());
    }

    // Moving forward past the span puts the last shown trade a tenth (800) past the cursor: 18401
    // + 799 = 19200. The start follows as 19200 - 7999 = 11201.
    void forwardPastTheSpanLeavesATenthAfterTheCursor()
    {
        TransactionView v = view(19999);
        // 11200 lies before the latest span 12000..19999, so the backward rule gives 11200 - 799 =
        // 10401.
        v.setCursor(11200); // first shown 10401
        QCOMPARE(v.firstShown(), 10401);
        QCOMPARE(v.lastShown(), 18400);
        v.setCursor(18401);
        QCOMPARE(v.lastShown(), 18401 + 800 - 1);
        QCOMPARE(v.firstShown(), 19200 - 8000 + 1);
    }

    // Each cursor key switches tracking off. KeyRight stops at the last trade, 19999, even when
    // pressed twice from 19998.
    void keysMoveTheCursorAndStopTracking()
    {
        TransactionView v = view(19999);
        v.setTracking(true);
        QVERIFY(v.TransactionCommand(TransactionView::KeyLeft));
        QCOMPARE(v.cursor(), 19998);
        QVERIFY(!v.tracking());
        v.setTracking(true);
        QVERIFY(v.TransactionCommand(TransactionView::KeyRight));
        QVERIFY(v.TransactionCommand(TransactionView::KeyRight));
        QCOMPARE(v.cursor(), 19999);
        QVERIFY(!v.tracking());
        v.setCursor(100);
        v.setTracking(true);
        // KeyEnd jumps both the cursor and the span end to the last trade.
        QVERIFY(v.TransactionCommand(TransactionView::KeyEnd));
        QCOMPARE(v.cursor(), 19999);
        QCOMPARE(v.lastShown(), 19999);
        QVERIFY(!v.tracking());
        // Density keys keep tracking.
        v.setTracking(true);
        v.TransactionCommand(TransactionView::KeyDensityPlus);
        QVERIFY(v.tracking());
    }

    // KeyClosest sets density 500, which leaves 80 fitting on 400 pixels.
    void closestZoomLaysANarrowSpanAroundTheCursor()
    {
        // 150 trades at density 5 on 400 pixels: fewer than 200 shown.
        TransactionView few = view(149, 400);
        few.setCursor(100);
        QVERIFY(few.TransactionCommand(TransactionView::KeyClosest));
        QCOMPARE(few.density(), 500);
        QCOMPARE(few.fittingCount(), 80);
        // The narrow span puts half of its 80 trades from the cursor onward: 100 + 39 = 139. It
        // then starts at 139 - 79 = 60.
        QCOMPARE(few.lastShown(), 100 + 40 - 1);
        QCOMPARE(few.firstShown(), 139 - 80 + 1);

        // A wide span keeps its start and only follows the cursor.
        TransactionView many = view(19999, 400);
        many.setCursor(15000);
        QVERIFY(many.TransactionCommand(TransactionView::KeyClosest));
        QCOMPARE(many.fittingCount(), 80);
        // Kept at its start of 12000, the span would end at 12079, before the cursor at 15000. The
        // forward rule applies instead, with a tenth of 80 being 8: 15000 + 7 = 15007.
        QCOMPARE(many.lastShown(), 15000 + 8 - 1);
        QVERIFY(many.cursor() >= many.firstShown() && many.cursor() <= many.lastShown());
    }
};

// The view tests paint nothing, so no GUI application object is created.
QTEST_GUILESS_MAIN(TestTransactionView)
#include "tst_transactionview.moc"
