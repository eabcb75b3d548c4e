// Layout, scales and the shared drawing helpers of the day chart, without
// pictures.

#include "charts/ChartPalette.h"
#include "charts/ChartScales.h"
#include "charts/DayChartLayout.h"
#include "charts/DirectFill.h"

#include <QGuiApplication>
#include <QTest>

#include <cmath>

using namespace vxap;

// Qt Test case class: each private slot is a test function, and each slot ending in _data supplies
// the rows that the slot of the same name without the suffix reads back with QFETCH.
class TestDayChartLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void adjustColor_data();
    void adjustColor();
    void roundToTick_data();
    void roundToTick();
    void tcolorText();
    void subPaneUnits_data();
    void subPaneUnits();
    void volumePaneAndFailure();
    void sharedColumns();
    void magnifierWindow();
    void flatSeriesWidens();
    void scaleIgnoresEmptyAndNonFinite();
    void rectFillerStaysInItsClip_data();
    void rectFillerStaysInItsClip();
    void rectFillerShapes();
};

// Each row expects the step times the factor to be added to or subtracted from every channel, then
// clamped. For example, 32 times 3 is 96, so 255 stays 255 and 0 becomes 96. The last row expects
// a factor of 0 to count as 0.1, so 25 times 0.1 is 2.5, truncated to 2, giving 12.
void TestDayChartLayout::adjustColor_data()
{
    QTest::addColumn<QRgb>("in");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("lighten");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QRgb>("out");
    QTest::newRow("trend up lightened by 96, clamped at 255")
        << qRgb(255, 255, 0) << 32 << true << 3.0 << qRgb(255, 255, 96);
    QTest::newRow("trend down lightened by 160") << qRgb(0, 255, 255) << 32 << true << 5.0 << qRgb(160, 255, 255);
    QTest::newRow("darkening stops at the floor") << qRgb(100, 20, 0) << 32 << false << 2.0 << qRgb(36, 10, 10);
    QTest::newRow("factor not positive counts as 0.1, truncated")
        << qRgb(10, 10, 10) << 25 << true << 0.0 << qRgb(12, 12, 12);
}

void TestDayChartLayout::adjustColor()
{
    QFETCH(QRgb, in);
    QFETCH(int, step);
    QFETCH(bool, lighten);
    QFETCH(double, factor);
    QFETCH(QRgb, out);
    // Lightening clamps to 0..255 and darkening to 10..255. In the third row 100 - 64 gives 36,
    // while 20 - 64 and 0 - 64 both end at the floor of 10, so a channel that started below the
    // floor is raised to it.
    const int floor = lighten ? 0 : 10;
    QCOMPARE(QColor(AdjustColor(in, step, lighten, floor, 255, factor)), QColor(out));
}

// The rows expect rounding down, never to the nearest tick: 9.876 becomes 9.87, not 9.88. The tick
// size depends on the price band and the warrant flag, so 123.9 goes to 123.5 for a stock and to
// 123.0 for a warrant. The simplified flag turns the rounding off.
void TestDayChartLayout::roundToTick_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<bool>("warrant");
    QTest::addColumn<bool>("simplified");
    QTest::addColumn<double>("expected");
    QTest::newRow("below 10: cents") << 9.876 << false << false << 9.87;
    QTest::newRow("10-50: 0.05, exact price kept") << 12.35 << false << false << 12.35;
    QTest::newRow("10-50: 0.05 down") << 12.39 << false << false << 12.35;
    QTest::newRow("100-500: 0.5") << 123.9 << false << false << 123.5;
    QTest::newRow("1000 up: 5") << 1234.0 << false << false << 1230.0;
    QTest::newRow("warrant 5-10: 0.05") << 7.23 << true << false << 7.2;
    QTest::newRow("warrant 100-500: 1") << 123.9 << true << false << 123.0;
    QTest::newRow("Simplified edition keeps the price") << 12.39 << false << true << 12.39;
}

void TestDayChartLayout::roundToTick()
{
    QFETCH(double, price);
    QFETCH(bool, warrant);
    QFETCH(bool, simplified);
    QFETCH(double, expected);
    // The comparison uses a tolerance because results such as 12.35 have no exact binary form. On
    // failure the message prints the result with 17 significant digits, so the error in the last
    // place can be seen.
    QVERIFY2(std::fabs(RoundToTick(price, warrant, simplified) - expected) < 1e-9,
        qPrintable(QString::number(RoundToTick(price, warrant, simplified), 'g', 17)));
}

// The text may be decimal, $-prefixed hex or 0x-prefixed hex. The lowest byte of the value is red:
// 32768 (0x8000) gives green 128, $FF gives pure red, and 0xFFFF00 gives green and blue. A colour
// name is rejected.
void TestDayChartLayout::tcolorText()
{
    QRgb c = 0;
    QVERIFY(parseTColorText(QStringLiteral("32768"), c)); // $8000: green
    QCOMPARE(QColor(c), QColor(0, 128, 0));
    QVERIFY(parseTColorText(QStringLiteral("$FF"), c));
    QCOMPARE(QColor(c), QColor(255, 0, 0));
    QVERIFY(parseTColorText(QStringLiteral("0xFFFF00"), c));
    QCOMPARE(QColor(c), QColor(0, 255, 255));
    QVERIFY(!parseTColorText(QStringLiteral("red"), c));
    ChartPalette defaults;
    QCOMPARE(QColor(defaults.back), QColor(Qt::white));
    QCOMPARE(QColor(defaults.down), QColor(0, 128, 0));
}

// The units column is the number of sub-pane units the layout must report. The divisor column is
// what the 45% share of the height below the title is divided by to get one unit's height. For
// example, bar trend alone gets one unit of half the share.
void TestDayChartLayout::subPaneUnits_data()
{
    QTest::addColumn<bool>("barTrend");
    QTest::addColumn<bool>("energy");
    QTest::addColumn<bool>("storage");
    QTest::addColumn<int>("units");
    QTest::addColumn<int>("divisor"); // of the 45% share
    QTest::newRow("no panes: the price area takes everything") << false << false << false << 0 << 0;
    QTest::newRow("bar trend alone: a spare unit, half the share") << true << false << false << 1 << 2;
    QTest::newRow("bar trend and storage: 3 units plus the spare") << true << false << true << 3 << 4;
    QTest::newRow("energy: the whole share in 4 units") << false << true << false << 4 << 4;
    QTest::newRow("all: 7 units") << true << true << true << 7 << 7;
}

void TestDayChartLayout::subPaneUnits()
{
    QFETCH(bool, barTrend);
    QFETCH(bool, energy);
    QFETCH(bool, storage);
    QFETCH(int, units);
    QFETCH(int, divisor);
    K_CHAR_FRAME_INFO info = zeroFrameInfo();
    info.switches.barTrend = barTrend;
    info.switches.energyMarks = energy;
    info.switches.storageMarks = storage;
    const QFont font = dayChartFont(QFont().family(), 900, 600);
    QVERIFY(LayoutChart(info, 900, 600, font));
    // Only the height below the title row is shared between the price area and the sub-panes.
    const int rest = 600 - info.titleHeight;
    QCOMPARE(info.subPaneUnits, units);
    if (units == 0) {
        QCOMPARE(info.priceAreaHeight, rest);
        return;
    }
    // For example, rest 560 gives int(0.55 * 560) = 308, so the share is 252. Bar trend alone,
    // with divisor 2, then expects a unit height of 126.
    const int share = rest - int(0.55 * rest);
    QCOMPARE(info.subPaneUnitHeight, share / divisor);
    // The price area and the units must fill the rest exactly, so any remainder of share / divisor
    // falls to the price area, and the sub-panes start right below it.
    QCOMPARE(info.priceAreaHeight + units * info.subPaneUnitHeight, rest);
    QCOMPARE(info.subPaneTop, info.titleHeight + info.priceAreaHeight);
}

// Turning on the energy percent switch must give a volume pane of 30% of the price area. The font
// size follows from the image size: (800 + 500) / 130 + 2 = 12. After a successful layout, the
// same info must still fail for an image that is too small, and for a 0 x 0 image.
void TestDayChartLayout::volumePaneAndFailure()
{
    K_CHAR_FRAME_INFO info = zeroFrameInfo();
    info.switches.showEnergyPercent = true;
    QFont font = dayChartFont(QFont().family(), 800, 500);
    QVERIFY(LayoutChart(info, 800, 500, font));
    QCOMPARE(info.volumePaneHeight, int(0.3 * info.priceAreaHeight));
    QCOMPARE(info.fontSize, (800 + 500) / 130 + 2);
    QCOMPARE(info.fontBold, 1);
    // The readout column alone is wider than this image.
    font = dayChartFont(QFont().family(), 60, 300);
    QVERIFY(!LayoutChart(info, 60, 300, font));
    QVERIFY(!LayoutChart(info, 0, 0, dayChartFont(QFont().family(), 0, 0)));
}

// Each bar marked shared must sit on the left column of the last bar that was drawn. Each bar that
// is not shared, other than the first and the last two, must open a new column.
void TestDayChartLayout::sharedColumns()
{
    // 1000 bars on 300 pixels: most share a column with the bar before.
    std::vector<BarGeometry> g;
    layoutBarsHorizontally(g, 1000, 0, 300, Magnifier {});
    int drawn = 0;
    int lastColumn = -1;
    for (int i = 0; i < 1000; ++i) {
        if (g[std::size_t(i)].shared) {
            QCOMPARE(int(g[std::size_t(i)].left), lastColumn);
            continue;
        }
        ++drawn;
        // Bars 998 and 999 are never shared, but they are allowed to land on the column already in
        // use, so only the earlier bars are checked for a new column.
        if (i != 0 && i < 998)
            QVERIFY(int(g[std::size_t(i)].left) != lastColumn);
        lastColumn = int(g[std::size_t(i)].left);
    }
    QVERIFY(!g[0].shared);
    QVERIFY(!g[998].shared);
    QVERIFY(!g[999].shared);
    // About one drawn bar per pixel column: between 299 and 300 columns, plus the two end bars
    // that are always drawn. The last bar must end exactly at the right edge.
    QVERIFY(drawn <= 302 && drawn >= 299);
    QCOMPARE(g[999].right, 300.0);
}

// The normal step here is 400 / 200 = 2 pixels per bar. rebuildMagnifierWindow returns true only
// when the window changes; calling it again with the same centre must return false.
void TestDayChartLayout::magnifierWindow()
{
    Magnifier m;
    m.level = 5;
    m.step = 10;
    // 200 bars on 400 pixels (step 2): the 20 bars around bar 100 get 10 each.
    QVERIFY(rebuildMagnifierWindow(m, 100, 0, 200, 2.0));
    QCOMPARE(m.window[0], 90);
    QCOMPARE(m.window[19], 109);
    QCOMPARE(m.inside, 20);
    QVERIFY(!rebuildMagnifierWindow(m, 100, 0, 200, 2.0)); // unchanged
    std::vector<BarGeometry> g;
    layoutBarsHorizontally(g, 200, 0, 400, m);
    QCOMPARE(g[95].step, 10.0);
    // The 20 magnified bars take 20 * 10 = 200 pixels. The other 180 bars share the remaining 200
    // pixels, so each gets 200 / 180 pixels, and the last bar still ends at pixel 400.
    QCOMPARE(g[10].step, (400.0 - 200) / 180);
    QVERIFY(std::fabs(g[199].right - 400) < 1e-6);
    // Near the end the window is cut at the last bar.
    QVERIFY(rebuildMagnifierWindow(m, 195, 0, 200, 2.0));
    QCOMPARE(m.window[19], 199);
    // With the centre at bar 195 the window reaches past bar 199, so only 15 of its bars are
    // counted as inside.
    QCOMPARE(m.inside, 15);
    // A magnified step below the normal one never asks for a redraw.
    m.step = 1;
    QVERIFY(!rebuildMagnifierWindow(m, 50, 0, 200, 2.0));
}

// Builds a bar with the given prices and a fixed nonzero time; every other field comes from
// zeroDayBar.
static DayBar bar(double o, double h, double l, double c)
{
    DayBar b = zeroDayBar();
    b.barTime = 1700000000;
    b.open = o;
    b.high = h;
    b.low = l;
    b.close = c;
    return b;
}

// A series whose prices are all equal must not give a zero price range. The scale is widened by
// 0.01 on each side, which keeps pixelsPerPrice finite, and the widened top lands 40 pixels below
// the top of the price area.
void TestDayChartLayout::flatSeriesWidens()
{
    K_CHAR_FRAME_INFO info = zeroFrameInfo();
    QVERIFY(LayoutChart(info, 800, 500, dayChartFont(QFont().family(), 800, 500)));
    std::vector<DayBar> bars(5, bar(50, 50, 50, 50));
    computePriceScale(info, bars, 0);
    QCOMPARE(info.scaleTop, 50.01);
    QCOMPARE(info.scaleBottom, 49.99);
    QVERIFY(info.pixelsPerPrice > 0 && std::isfinite(info.pixelsPerPrice));
    QCOMPARE(int(priceToY(info, 50.01)), info.priceAreaTop + 40);
    // Flat at zero: the bottom becomes 0.01 rather than going negative.
    std::vector<DayBar> zero(3, bar(0.004, 0.004, 0.004, 0.004));
    computePriceScale(info, zero, 0);
    QCOMPARE(info.scaleBottom, 0.01);
}

void TestDayChartLayout::scaleIgnoresEmptyAndNonFinite()
{
    K_CHAR_FRAME_INFO info = zeroFrameInfo();
    QVERIFY(LayoutChart(info, 800, 500, dayChartFont(QFont().family(), 800, 500)));
    // The all-zero bar is expected to be skipped entirely. The third bar's NaN high is ignored
    // while its low of 8 still counts, and bar 0's decision price of 13 raises the top above its
    // high of 12.
    std::vector<DayBar> bars { bar(10, 12, 9, 11), bar(0, 0, 0, 0), bar(11, NAN, 8, 10) };
    bars[0].decisionPrice = 13;
    bars[0].navigationPrice = -5; // not positive: not a bottom
    computePriceScale(info, bars, 0);
    QCOMPARE(info.scaleTop, 13.0);
    QCOMPARE(info.scaleBottom, 8.0);
    // priceAtTop is expected to be the bottom price plus the pixel distance from the scale base up
    // to the top of the price area, converted at pricePerPixel.
    QVERIFY(std::fabs(info.priceAtTop - (8.0 + (info.scaleBaseY - info.priceAreaTop) * info.pricePerPixel)) < 1e-9);
}

void TestDayChartLayout::rectFillerStaysInItsClip_data()
{
    // Shapes drawn into the clip (10,10)-(49,29) of a 60 x 40 image.
    QTest::addColumn<int>("shape"); // 0 rect, 1 line, 2 thick line, 3 triangle, 4 ellipse, 5 outline, 6 dotted row
    // QRect(10, 10, 40, 20) covers x from 10 to 49 and y from 10 to 29, both ends inclusive.
    QTest::addColumn<QRectF>("where"); // corners, or centre/apex, base and width for the triangle
    QTest::addColumn<bool>("inside"); // something lands in the clip
    QTest::newRow("rect across the clip") << 0 << QRectF(QPointF(-5, -5), QPointF(70, 70)) << true;
    QTest::newRow("rect far outside") << 0 << QRectF(QPointF(-900, 5), QPointF(-800, 9)) << false;
    QTest::newRow("rect with swapped corners") << 0 << QRectF(QPointF(30, 20), QPointF(12, 12)) << true;
    QTest::newRow("line through the clip") << 1 << QRectF(QPointF(-100, -50), QPointF(200, 100)) << true;
    QTest::newRow("line from a huge coordinate") << 1 << QRectF(QPointF(-1e6, 20), QPointF(1e6, 21)) << true;
    QTest::newRow("line with NaN") << 1 << QRectF(QPointF(qQNaN(), 20), QPointF(30, 21)) << false;
    // This line stays at x 9 or less, one column left of the clip, so nothing may be drawn.
    QTest::newRow("line passing by") << 1 << QRectF(QPointF(0, 0), QPointF(9, 39)) << false;
    QTest::newRow("thick line on the clip edge") << 2 << QRectF(QPointF(0, 29), QPointF(59, 29)) << true;
    QTest::newRow("thick steep line on the right edge") << 2 << QRectF(QPointF(49, 0), QPointF(49, 39)) << true;
    QTest::newRow("triangle over the top") << 3 << QRectF(QPointF(30, 5), QPointF(40, 30)) << true;
    QTest::newRow("huge triangle") << 3 << QRectF(QPointF(30, -1e9), QPointF(1e9, 1e9)) << true;
    QTest::newRow("ellipse over the corner") << 4 << QRectF(QPointF(40, 20), QPointF(70, 50)) << true;
    QTest::newRow("huge ellipse") << 4 << QRectF(QPointF(-1e7, -1e7), QPointF(1e7, 1e7)) << false;
    QTest::newRow("outline over the corner") << 5 << QRectF(QPointF(40, 20), QPointF(70, 50)) << true;
    QTest::newRow("dotted row across") << 6 << QRectF(QPointF(-7, 15), QPointF(90, 15)) << true;
    QTest::newRow("dotted row above") << 6 << QRectF(QPointF(0, 5), QPointF(59, 5)) << false;
}

void TestDayChartLayout::rectFillerStaysInItsClip()
{
    QFETCH(int, shape);
    QFETCH(QRectF, where);
    QFETCH(bool, inside);
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QRect clip(10, 10, 40, 20);
    const QRgb red = qRgb(255, 0, 0);
    // Every shape below is drawn through this one filler, which is bound to the image and the
    // clip.
    DirectFill f(&image, clip, nullptr);
    const QPointF a = where.topLeft(), b = where.bottomRight();
    switch (shape) {
    case 0:
        // The corners are truncated to int. The swapped-corners row expects the filler to order
        // the corners itself.
        f.fill(int(a.x()), int(a.y()), int(b.x()), int(b.y()), red);
        break;
    case 1:
        f.line(a, b, red);
        break;
    case 2:
        f.line(a, b, red, 2);
        break;
    case 3:
        // The triangle takes the apex x, the apex y, the base y and the base width. The width is
        // derived from the rectangle: for "triangle over the top" it is 40 - 30 = 10.
        f.triangle(a.x(), a.y(), b.y(), b.x() - a.x(), red);
        break;
    case 4:
    case 5:
        // Shape 4 asks for a filled ellipse and shape 5 for an outline only.
        f.ellipse(QRectF(a, b), red, shape == 4);
        break;
    case 6:
        f.dottedRow(int(a.x()), int(b.x()), int(a.y()), red);
        break;
    }
    int inClip = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != red)
                continue;
            // The first red pixel outside the clip ends the test at once, so the final comparison
            // only checks whether anything landed inside.
            if (!clip.contains(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 outside the clip").arg(x).arg(y)));
            ++inClip;
        }
    }
    QCOMPARE(inClip > 0, inside);
}

void TestDayChartLayout::rectFillerShapes()
{
    QImage image(40, 40, QImage::Format_RGB32);
    const QRgb ink = qRgb(0, 0, 255);
    // Both bounds are inclusive. For example, count(0, 7, 39, 7) reads all 40 pixels of row 7.
    auto count = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                n += image.pixel(x, y) == ink ? 1 : 0;
        return n;
    };
    DirectFill f(&image, image.rect(), nullptr);
    // A line has both ends and one pixel per step of its longer side; a
    // 2-pixel line has two.
    image.fill(Qt::white);
    f.line(QPointF(2, 3), QPointF(30, 10), ink);
    QCOMPARE(image.pixel(2, 3), ink);
    QCOMPARE(image.pixel(30, 10), ink);
    // The longer side runs from x 2 to x 30, which is 28 steps, giving 29 pixels with both ends
    // included. The 2-pixel line spans rows 2 to 30, again 29 steps, so it expects twice that.
    QCOMPARE(count(0, 0, 39, 39), 29);
    image.fill(Qt::white);
    f.line(QPointF(5, 2), QPointF(8, 30), ink, 2);
    QCOMPARE(count(0, 0, 39, 39), 2 * 29);
    // A dotted row sets every third pixel from its start.
    image.fill(Qt::white);
    f.dottedRow(4, 13, 7, ink);
    // Every third pixel from x 4 gives 4, 7, 10 and 13, so the end at 13 is inked as well.
    QCOMPARE(count(0, 7, 39, 7), 4);
    QCOMPARE(image.pixel(4, 7), ink);
    QCOMPARE(image.pixel(13, 7), ink);
    // A circle outline is closed: every row and every column it spans has
    // ink, and its middle has none.
    image.fill(Qt::white);
    // The rectangle spans pixels 10 to 24. Each of those rows needs at least two inked pixels, one
    // on each side of the curve.
    f.ellipse(QRectF(10, 10, 15, 15), ink, false);
    for (int i = 10; i < 25; ++i) {
        QVERIFY2(count(0, i, 39, i) >= 2, qPrintable(QStringLiteral("row %1").arg(i)));
        QVERIFY2(count(i, 0, i, 39) >= 1, qPrintable(QStringLiteral("column %1").arg(i)));
    }
    QCOMPARE(count(14, 14, 20, 20), 0);
    // Filled, the middle is ink and the corners of its square are not.
    image.fill(Qt::white);
    f.ellipse(QRectF(10, 10, 15, 15), ink, true);
    // The 7 x 7 block from 14 to 20 must be fully inked, while the 2 x 2 corner of the bounding
    // square stays white.
    QCOMPARE(count(14, 14, 20, 20), 49);
    QCOMPARE(count(10, 10, 11, 11), 0);
    // The triangle: the apex row narrow, the base row as wide as asked.
    image.fill(Qt::white);
    f.triangle(20, 5, 15, 12, ink);
    QVERIFY(count(0, 5, 39, 5) <= 1);
    // The apex is at (20, 5) and the base at row 15 with width 12. The base row is expected to
    // hold 13 pixels.
    QCOMPARE(count(0, 15, 39, 15), 13);
}

QTEST_MAIN(TestDayChartLayout)
#include "tst_daychartlayout.moc"
