// The minute chart's widget: a load through its engine repaints it, the
// routed keys and the mouse move the selection and the readout with it, and
// the window's day switches map onto the minute chart's.

#include "analysis/ui/MinuteChartView.h"

#include "feed/core/StockNameTable.h"
#include "sim/SimMinuteBars.h"
#include "support/NameListFixtures.h"

#include <QApplication>
#include <QPaintEvent>
#include <QTest>

using namespace vxap;
using sim::SimMinuteBar;
using sim::SimMinuteBars;

namespace {

// Counts every paint event the watched widget receives; returning false still lets the widget
// handle each one, so the filter only observes.
struct PaintCount : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Builds n bars 1200 seconds apart, so bar 1 is 1704186000 + 1200. Open cycles 50 to 53 and close
// 51 to 53, both inside the fixed 49 to 54 range. Consecutive bars therefore differ, and the
// readout text changes when the selection moves.
QList<SimMinuteBar> series(int n)
{
    QList<SimMinuteBar> bars;
    for (int i = 0; i < n; ++i) {
        SimMinuteBar b;
        // Only the final bar gets time -1; after the load the selection sits on index 98, just
        // before it.
        b.time = i == n - 1 ? -1 : 1704186000 + i * 1200;
        b.open = 50 + i % 4;
        b.close = 51 + i % 3;
        b.high = 54;
        b.low = 49;
        b.decision = 51;
        b.navigation = 50.5;
        bars.push_back(b);
    }
    return bars;
}

} // namespace

class TestMinuteChartView : public QObject {
    Q_OBJECT

    StockNameTable table { false };

private Q_SLOTS:
    // The chart resolves the loaded code "2330" through this table, so the record must be in it
    // before any test loads bars.
    void initTestCase() { QVERIFY(test::loadRecords(table, { test::stockRecord(3, 1, "2330", "n", 0, false) })); }

    void loadThenKeysMoveTheSelection()
    {
        // The first argument reappears in the readout as the " 20分線" period text checked below.
        MinuteChartView view(20, false);
        view.chart().setStockTable(&table);
        view.chart().setServiceVersion(1.19);
        view.resize(900, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.topPanel()->height(), MinuteChartView::kTopPanelHeight);
        PaintCount count;
        // Installed after the window is exposed, so only paints caused by the load are counted.
        view.installEventFilter(&count);

        const QList<SimMinuteBar> bars = series(100);
        const QByteArray full = SimMinuteBars::fullPayload({ "2330", 20 }, 2, bars);
        view.chart().LoadMinuteFull(full.constData(), int(full.size()), "2330");
        const QByteArray storage = SimMinuteBars::storagePayload({ "2330", 20 }, bars);
        // The storage payload follows the full payload for the same stock and bars.
        view.chart().LoadMinuteStorage(storage.constData(), int(storage.size()));
        QTRY_VERIFY(count.paints > 0); // the load's pass repainted the widget
        QCOMPARE(view.renderer().selectedBar(), 98);
        const QStringList atEnd = view.renderer().readoutText();
        QVERIFY(atEnd.contains(QStringLiteral(" 20分線")));

        // chartKey returns true only for keys the chart handles: Left steps one bar back, Home
        // jumps to the first visible bar, and F5 is refused.
        QVERIFY(view.chartKey(Qt::Key_Left));
        QCOMPARE(view.renderer().selectedBar(), 97);
        QVERIFY(view.renderer().readoutText() != atEnd);
        QVERIFY(view.chartKey(Qt::Key_Home));
        QCOMPARE(view.renderer().selectedBar(), view.chart().firstVisible());
        QVERIFY(!view.chartKey(Qt::Key_F5));

        // The mouse selects the bar under it.
        const BarGeometry& g = view.renderer().geometry()[60];
        // Pointing at bar 60's horizontal centre must select exactly that bar.
        QTest::mouseMove(&view, QPoint(int(g.centre), 200));
        QTRY_COMPARE(view.renderer().selectedBar(), 60);
        // The picture shows the title below the top panel.
        QVERIFY(view.image().pixel(200, MinuteChartView::kTopPanelHeight + 1) != view.image().pixel(200, 300));
    }

    void daySwitchesMapOntoTheMinuteChart()
    {
        MinuteChartView view(10, false);
        // Zero-initialised, so any flag not set here stays off. The day switches map across:
        // auxiliaryMarks becomes buySellMarks, longTrend becomes trend, energyMarks and
        // storageMode pass through, and showVolume is dropped.
        KChartSwitches s {};
        s.auxiliaryMarks = true;
        s.longTrend = true;
        s.showVolume = true;
        s.energyMarks = true;
        s.storageMode = 3;
        view.setSwitches(s);
        const KChartSwitches& m = view.renderer().switches();
        QVERIFY(m.buySellMarks);
        QVERIFY(m.trend);
        QVERIFY(!m.showVolume);
        QVERIFY(m.energyMarks);
        QCOMPARE(int(m.storageMode), 3);
    }
};

QTEST_MAIN(TestMinuteChartView)
#include "tst_minutechartview.moc"
