// Pictures of the day chart: candles, the decision line, a flat series, the
// overlay and the keys, and drawing that survives odd data.

#include "charts/DayChartRenderer.h"

#include <QDir>
#include <QImage>
#include <QTest>

#include <cmath>
#include <vector>

using namespace vxap;

namespace {

DayBar makeBar(int day, double o, double h, double l, double c)
{
    DayBar b = zeroDayBar();
    b.barTime = 1700000000 + day * 86400;
    b.open = o;
    b.high = h;
    b.low = l;
    b.close = c;
    b.volume = 1000 + day * 10;
    b.markCode = ' ';
    return b;
}

// A chart with its image, bars, frame info and a hand-driven clock.
struct Chart {
    QImage image { 800, 500, QImage::Format_RGB32 };
    std::vector<DayBar> bars;
    K_CHAR_FRAME_INFO info = zeroFrameInfo();
    int firstVisible = 0;
    qint64 clock = 0;
    DayChartRenderer renderer { &image };

    Chart()
    {
        renderer.setClock([this] { return clock; });
    }
    bool draw()
    {
        DayChartInput in;
        in.bars = bars;
        in.info = &info;
        in.firstVisible = &firstVisible;
        renderer.setInput(in);
        return renderer.DrawChart();
    }
    QColor at(double x, double y) const { return image.pixelColor(int(x), int(y)); }
    void save(const char* name) const { image.save(QDir::temp().filePath(QString::fromLatin1(name))); }
};

} // namespace

class TestDayChartDraw : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void candlesInTheirColours();
    void decisionLineAtItsPrice();
    void flatSeriesStaysDrawable();
    void overlayTouchesOnlyThePriceArea();
    void keysAreThrottled();
    void upAndDownKeys();
    void oddData_data();
    void oddData();
};

void TestDayChartDraw::candlesInTheirColours()
{
    Chart c;
    c.bars = { makeBar(0, 100, 110, 95, 108), makeBar(1, 108, 109, 96, 98), makeBar(2, 98, 99, 97, 98) };
    c.bars[2].barTime = 0; // forecast bar, open = close
    QVERIFY(c.draw());
    c.save("daychart_candles.png");
    auto g = c.renderer.geometry();
    const ChartPalette pal;
    // Rising: outline in the up colour, filled light pink.
    const double midUp = (g[0].yOpen + g[0].yClose) / 2;
    QCOMPARE(c.at(g[0].left, midUp), QColor(pal.up));
    QCOMPARE(c.at(g[0].left + g[0].body / 4, midUp), QColor(255, 200, 200));
    // Falling: solid down colour.
    QCOMPARE(c.at(g[1].left + g[1].body / 4, (g[1].yOpen + g[1].yClose) / 2), QColor(pal.down));
    // The wick reaches the high.
    QCOMPARE(c.at(g[0].centre, g[0].yHigh + 1), QColor(pal.up));
    // Forecast bar with open = close.
    QCOMPARE(c.at(g[2].left + 2, g[2].yClose), QColor(230, 230, 0));
    // Background stays white away from the bars.
    QCOMPARE(c.at(g[0].left + 3, c.info.priceAreaTop + 5), QColor(pal.back));
}

void TestDayChartDraw::decisionLineAtItsPrice()
{
    Chart c;
    ChartPalette pal;
    pal.decision = qRgb(0, 0, 255);
    c.renderer.setPalette(pal);
    c.info.switches.decision = true;
    for (int i = 0; i < 4; ++i) {
        c.bars.push_back(makeBar(i, 100, 110, 90, 101));
        c.bars.back().decisionPrice = 105;
    }
    QVERIFY(c.draw());
    c.save("daychart_decision.png");
    auto g = c.renderer.geometry();
    const int y = int(priceToY(c.info, 105));
    const double x = (g[1].centre + g[2].centre) / 2;
    QCOMPARE(c.at(x, y), QColor(0, 0, 255));
    QVERIFY(c.at(x, y - 4) != QColor(0, 0, 255));
    QVERIFY(c.at(x, y + 4) != QColor(0, 0, 255));
    // Off: no line.
    c.info.switches.decision = false;
    QVERIFY(c.draw());
    QVERIFY(c.at(x, y) != QColor(0, 0, 255));
}

void TestDayChartDraw::flatSeriesStaysDrawable()
{
    Chart c;
    for (int i = 0; i < 5; ++i)
        c.bars.push_back(makeBar(i, 50, 50, 50, 50));
    QVERIFY(c.draw());
    auto g = c.renderer.geometry();
    const int y = int(priceToY(c.info, 50));
    QVERIFY(y > c.info.priceAreaTop && y < c.info.priceAreaTop + c.info.priceAreaHeight);
    // An unchanged candle is a 1-pixel body in the centre colour.
    QCOMPARE(c.at(g[1].left + 2, y), QColor(ChartPalette().center));
}

void TestDayChartDraw::overlayTouchesOnlyThePriceArea()
{
    Chart c;
    c.info.switches.priceLine = true;
    c.info.switches.headFundusMarks = true;
    c.info.switches.energyMarks = true;
    for (int i = 0; i < 60; ++i) {
        c.bars.push_back(makeBar(i, 100 + i % 7, 110 + i % 5, 90 - i % 3, 100 + i % 9));
        c.bars.back().retailEnergy = (i % 5) - 2;
        c.bars.back().markCode = i % 10 == 3 ? 's' : i % 10 == 7 ? 'D' : ' ';
    }
    QVERIFY(c.draw());
    QVERIFY(c.renderer.SelectBarAt(true, 300, c.info.priceAreaTop + 60));
    const QImage before = c.image.copy();
    c.clock = 100;
    QVERIFY(c.renderer.RefreshOverlay());
    c.save("daychart_overlay.png");
    const QRect price(0, c.info.priceAreaTop, c.info.chartWidth, c.info.priceAreaHeight);
    int changedInside = 0;
    for (int y = 0; y < c.image.height(); ++y) {
        for (int x = 0; x < c.image.width(); ++x) {
            bool same = before.pixel(x, y) == c.image.pixel(x, y);
            if (price.contains(x, y))
                changedInside += same ? 0 : 1;
            else if (!same)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 outside the price area changed").arg(x).arg(y)));
        }
    }
    QVERIFY(changedInside > 0);
    // The price line crosses the chart at the mouse y in XOR.
    const QRgb clean = c.renderer.cleanCopy().pixel(c.info.chartWidth - 2, 60);
    QCOMPARE(c.image.pixel(c.info.chartWidth - 2, c.info.priceAreaTop + 60) & 0xFFFFFF,
        (clean ^ qRgb(192, 192, 192)) & 0xFFFFFF);
    // The clean copy is never touched by the overlay.
    QCOMPARE(c.renderer.cleanCopy(), before.copy(price));
    // At most every 33 ms.
    c.clock = 120;
    QVERIFY(!c.renderer.RefreshOverlay());
    c.clock = 133;
    QVERIFY(c.renderer.RefreshOverlay());
}

void TestDayChartDraw::keysAreThrottled()
{
    Chart c;
    for (int i = 0; i < 100; ++i)
        c.bars.push_back(makeBar(i, 100, 110, 90, 100 + i % 3));
    c.firstVisible = 40;
    QVERIFY(c.draw());
    c.clock = 1000;
    QCOMPARE(c.renderer.HandleChartKey(Qt::Key_Home), 0);
    QCOMPARE(c.renderer.selectedBar(), 40);
    QVERIFY(!c.renderer.tracking());
    // Left at the first visible bar scrolls by (100 - 40) / 8 and asks for older bars.
    c.clock = 2000;
    QCOMPARE(c.renderer.HandleChartKey(Qt::Key_Left), 1);
    QCOMPARE(c.firstVisible, 33);
    QCOMPARE(c.renderer.selectedBar(), 39);
    // The throttle is now at least 80 ms, plus 10 for right.
    c.clock = 2050;
    c.renderer.HandleChartKey(Qt::Key_Right);
    QCOMPARE(c.renderer.selectedBar(), 39);
    c.clock = 2089;
    c.renderer.HandleChartKey(Qt::Key_Right);
    QCOMPARE(c.renderer.selectedBar(), 39);
    c.clock = 2090;
    c.renderer.HandleChartKey(Qt::Key_Right);
    QCOMPARE(c.renderer.selectedBar(), 40);
    c.clock = 3000;
    c.renderer.HandleChartKey(Qt::Key_End);
    QCOMPARE(c.renderer.selectedBar(), 98);
    QCOMPARE(c.renderer.barsFromEnd(), 2);
}

void TestDayChartDraw::upAndDownKeys()
{
    Chart c;
    for (int i = 0; i < 30; ++i)
        c.bars.push_back(makeBar(i, 100, 110, 90, 100));
    QVERIFY(c.draw());
    c.clock = 1000;
    QCOMPARE(c.renderer.HandleChartKey(Qt::Key_Up), 0);
    QCOMPARE(c.firstVisible, 3); // step 30 / 8
    c.clock = 2000;
    QCOMPARE(c.renderer.HandleChartKey(Qt::Key_Up), 0);
    QCOMPARE(c.firstVisible, 6);
    c.clock = 3000;
    QCOMPARE(c.renderer.HandleChartKey(Qt::Key_Up), 0);
    QCOMPARE(c.firstVisible, 9);
    c.clock = 4000;
    QCOMPARE(c.renderer.HandleChartKey(Qt::Key_Up), 0);
    QCOMPARE(c.firstVisible, 10); // at most count - 20
    c.clock = 5000;
    c.renderer.HandleChartKey(Qt::Key_Up);
    QCOMPARE(c.firstVisible, 10);
    c.clock = 6000;
    QCOMPARE(c.renderer.HandleChartKey(Qt::Key_Down), 1);
    QCOMPARE(c.firstVisible, 8);
    c.firstVisible = 0;
    c.clock = 7000;
    QCOMPARE(c.renderer.HandleChartKey(Qt::Key_Down), 1);
    QCOMPARE(c.firstVisible, 0);
    // The magnifier stops at 10 without redrawing.
    for (int i = 0; i < 12; ++i)
        c.renderer.StepMagnifier(120);
    QCOMPARE(c.renderer.magnifierLevel(), 10);
}

void TestDayChartDraw::oddData_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("value");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("no bars") << 0 << 10.0 << QSize(800, 500) << false;
    QTest::newRow("one bar") << 1 << 10.0 << QSize(800, 500) << true;
    QTest::newRow("two bars") << 2 << 10.0 << QSize(800, 500) << true;
    QTest::newRow("every switch on a normal chart") << 120 << 10.0 << QSize(900, 600) << true;
    QTest::newRow("many bars") << 3000 << 10.0 << QSize(800, 500) << true;
    QTest::newRow("NaN prices") << 50 << double(NAN) << QSize(800, 500) << true;
    QTest::newRow("infinite prices") << 50 << double(INFINITY) << QSize(800, 500) << true;
    QTest::newRow("huge prices") << 50 << 1e300 << QSize(800, 500) << true;
    QTest::newRow("negative prices") << 50 << -1e6 << QSize(800, 500) << true;
    QTest::newRow("tiny image") << 50 << 10.0 << QSize(10, 10) << false;
    QTest::newRow("empty image") << 50 << 10.0 << QSize(0, 0) << false;
}

void TestDayChartDraw::oddData()
{
    QFETCH(int, count);
    QFETCH(double, value);
    QFETCH(QSize, size);
    QFETCH(bool, drawn);
    Chart c;
    c.image = QImage(size, QImage::Format_RGB32);
    KChartSwitches& sw = c.info.switches;
    sw.priceLine = sw.buySellMarks = sw.auxiliaryMarks = sw.headFundusMarks = sw.decision = true;
    sw.energyMarks = sw.storageMarks = sw.barTrend = sw.showVolume = sw.showEnergyPercent = true;
    sw.storageMode = 4;
    const char marks[] = " BSAPbsHFUD";
    for (int i = 0; i < count; ++i) {
        double v = (i % 4 == 1) ? value : 10 + i % 5;
        DayBar b = makeBar(i, v, v + 1, v - 1, (i % 3) ? v : v + 0.5);
        b.decisionPrice = b.navigationPrice = b.directionPrice = (i % 7) ? v : 0;
        b.storageEnergy = b.storageMove = b.energyPercent = value;
        b.mainForceEnergy = (i % 3) - 1;
        b.volume = i % 2 ? 0xFFFFFFFFu : 0;
        b.markCode = marks[i % 11];
        c.bars.push_back(b);
    }
    if (count > 0)
        c.bars.back().barTime = 0;
    QCOMPARE(c.draw(), drawn);
    c.renderer.SelectBarAt(true, 100, 100);
    c.clock = 1000;
    c.renderer.RefreshOverlay();
    for (int key : { Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End, Qt::Key_Plus }) {
        c.clock += 1000;
        c.renderer.HandleChartKey(key);
    }
    c.renderer.StepMagnifier(120);
    c.renderer.ToggleTracking();
    if (drawn)
        c.save(qPrintable(
            QStringLiteral("daychart_odd_%1.png")
                .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')))));
}

QTEST_MAIN(TestDayChartDraw)
#include "tst_daychartdraw.moc"
