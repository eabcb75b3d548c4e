// The trend tab's widget as the analysis window drives it: a full load and
// a redraw, a live tick appended, End following the latest tick, a click
// that stops the mouse's selection, and the highlight timer fading the
// changed values back into the chart.

#include "analysis/ui/TickChartView.h"
#include "feed/core/StockNameTable.h"
#include "sim/SimTicks.h"
#include "support/NameListFixtures.h"

#include <QMouseEvent>
#include <QTest>

using namespace vxap;
using namespace vxap::sim;

namespace {

SimTickQuote makeQuote(double last)
{
    SimTickQuote q;
    q.k[8] = 100;
    q.k[7] = 100;
    q.k[5] = 101;
    q.k[6] = 99;
    q.k[1] = last;
    q.k[4] = 900;
    q.k[3] = 3;
    q.k[9] = 100.1;
    q.k[12] = 10;
    q.k[13] = 100;
    q.k[14] = 20;
    q.k[10] = 100.2;
    q.k[21] = 30;
    return q;
}

SimTick tickAt(int i)
{
    return { 32400 + 30 * i, 100.0f + float(i % 5) * 0.1f, 100.1f, quint32(1 + i % 4) };
}

} // namespace

class TestTickChartView : public QObject {
    Q_OBJECT

    StockNameTable table { false };

    bool load(TickChartView& view, const QByteArray& payload)
    {
        return view.chart().LoadTicks(payload.constData(), int(payload.size()), QByteArrayView("2330"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QByteArray record(STOCK_NAME::kRecordSize, '\0');
        test::stockRecord(1, 0, "2330", "NAME", 0, false).toBytes(record.data());
        QCOMPARE(table.loadRecordFile(record), StockNameTable::LoadOutcome::Completed);
    }

    void liveTicksEndAndClick()
    {
        TickChartView view(C_TICK_CHART::Full, false);
        QCOMPARE(view.objectName(), QStringLiteral("ImageTick"));
        view.chart().setStockTable(&table);
        view.resize(800, 500);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QList<SimTick> ticks;
        for (int i = 0; i < 50; ++i)
            ticks.append(tickAt(i));
        QVERIFY(load(view, tickFullPayload("2330", makeQuote(100.4), 300, ticks)));
        view.redraw();
        TickChartRenderer& r = view.renderer();
        QCOMPARE(r.selectedTick(), 49);
        // The last trade's value is highlighted, and the timer fades it out.
        const QRect last = r.panel().valueBox(1);
        QVERIFY(!last.isEmpty());
        QCOMPARE(view.image().pixel(last.topLeft()), qRgb(115, 95, 115)); // the first step ran at once
        QTRY_COMPARE_WITH_TIMEOUT(view.image().pixel(last.topLeft()), TickChartRenderer::kBackground, 5000);

        // A live tick: the selection follows it.
        QVERIFY(load(view, tickLivePayload("2330", makeQuote(100.3), 300, 51, tickAt(50))));
        view.redraw();
        QCOMPARE(r.selectedTick(), 50);
        QCOMPARE(view.image().pixel(last.topLeft()), qRgb(120, 100, 120)); // changed again

        // The mouse selects another tick and stops following.
        const auto& t = view.chart().series().ticks;
        QTest::mouseMove(&view, QPoint(t[10].left, 30));
        QTRY_COMPARE(r.selectedTick(), 10);
        QVERIFY(load(view, tickLivePayload("2330", makeQuote(100.3), 300, 52, tickAt(51))));
        view.redraw();
        QCOMPARE(r.selectedTick(), 10);
        // End follows the latest again.
        QVERIFY(view.chartKey(Qt::Key_End));
        QCOMPARE(r.selectedTick(), 51);
        QVERIFY(load(view, tickLivePayload("2330", makeQuote(100.3), 300, 53, tickAt(52))));
        view.redraw();
        QCOMPARE(r.selectedTick(), 52);
        QVERIFY(!view.chartKey(Qt::Key_F1));

        // A click stops the mouse's selection.
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(t[20].left, 30));
        QVERIFY(!r.tracking());
        QTest::mouseMove(&view, QPoint(t[30].left, 40));
        QCoreApplication::processEvents();
        QCOMPARE(r.selectedTick(), 52);
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(t[30].left, 40));
        QVERIFY(r.tracking());
    }

    void smallChartHasNoSelection()
    {
        TickChartView view(C_TICK_CHART::Small, false);
        QCOMPARE(view.objectName(), QStringLiteral("ImageWeightIndex"));
        view.chart().setStockTable(&table);
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QList<SimTick> ticks;
        for (int i = 0; i < 20; ++i)
            ticks.append(tickAt(i));
        const QByteArray p = smallTickPayload(1, 0, "2330", makeQuote(100.4), 100, ticks);
        QVERIFY(view.chart().LoadSmallTicks(p.constData(), int(p.size())));
        view.redraw();
        QCOMPARE(view.image().size(), QSize(300, 200));
        QCOMPARE(view.image().pixel(10, 99), qRgb(255, 255, 255)); // the halves' separator
        QVERIFY(!view.chartKey(Qt::Key_End));
    }
};

QTEST_MAIN(TestTickChartView)
#include "tst_tickchartview.moc"
