// Pictures of the day chart: candles, the decision line, a flat series, the
// overlay and the keys, and drawing that survives odd data.

#include "charts/DayChartRenderer.h"

#include "foundation/EditionText.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QTest>

#include <cmath>
#include <vector>

using namespace vxap;

namespace {

// Draws small bar series through DayChartRenderer into an image and checks the result: pixel
// colours at positions the renderer reports, readout text, selection and scrolling, marks and the
// exported trade list. makeBar builds one bar. Chart owns the image, bars, frame info, view state,
// stock and clock, and hands pointers and callbacks for them to the renderer. Most tests fill bars
// and switches, call draw(), then read geometry() and info to find where each bar landed. The
// clock is set by hand, so overlay and key throttles see only the times a test sets.
DayBar makeBar(int day, double o, double h, double l, double c)
{
    // Starting from zeroDayBar leaves every field not set here at that function's values; tests
    // set decision, navigation and direction prices, energies and dateText afterwards.
    DayBar b = zeroDayBar();
    // Bars are one day of seconds apart from a fixed base, so day 2 sits 172800 after day 0; the
    // tests set barTime to 0 to mark a forecast bar.
    b.barTime = 1700000000 + day * 86400;
    b.open = o;
    b.high = h;
    b.low = l;
    b.close = c;
    // Volume grows by 10 a day, so day 3 has 1030; it fits quint32 for every count the tests use.
    b.volume = quint32(1000 + day * 10);
    // A space is the no-mark code, as the tests' mark strings use it.
    b.markCode = ' ';
    return b;
}

// A chart with its image, bars, frame info, view state, stock and a
// hand-driven clock, owned as the engine owns them.
struct Chart {
    // RGB32 keeps pixel() results comparable with qRgb values; oddData assigns a new image of
    // another size to this same member.
    QImage image { 800, 500, QImage::Format_RGB32 };
    std::vector<DayBar> bars;
    // The tests read the layout fields (chartWidth, priceAreaTop and the rest) only after a draw,
    // which is when they hold the chart's layout.
    K_CHAR_FRAME_INFO info = zeroFrameInfo();
    DayChartViewState view;
    // A reference into view, so a test that writes firstVisible changes the state the renderer
    // scrolls, and reads back the renderer's own changes.
    int& firstVisible = view.firstVisible;
    DayChartStock stock;
    // Read through setClock, so every throttle and page timer sees only this value; it starts at
    // 0.
    qint64 clock = 0;
    // Declared after image, so it is built after image and gets a pointer to a constructed member;
    // oddData's reassignment of image keeps that pointer valid.
    DayChartRenderer renderer { &image };

    // Both callbacks capture this, so a Chart must stay where it was built while the renderer
    // runs; the tests only ever use it as a local.
    Chart()
    {
        renderer.setClock([this] { return clock; });
        DayChartInput in;
        in.bars = &bars;
        in.info = &info;
        in.view = &view;
        // The stock is asked for through a callback returning the current value, so changes to
        // stock made before draw() reach the readout.
        in.stock = [this] { return stock; };
        renderer.setInput(in);
    }
    // False when there is nothing to draw: no bars, or an image too small, as the oddData rows
    // show.
    bool draw() { return renderer.DrawChart(); }
    // Geometry is in doubles; the cast truncates toward zero to pick the pixel.
    QColor at(double x, double y) const { return image.pixelColor(int(x), int(y)); }
    // A pixel no drawing pass leaves: still there means nothing was redrawn.
    QPoint plantMarker()
    {
        // Half the chart width, one row under the top of the price area: with a chartWidth of 700
        // the marker sits at (350, priceAreaTop + 1), inside the area every redraw repaints.
        const QPoint p(info.chartWidth / 2, info.priceAreaTop + 1);
        image.setPixel(p, qRgb(1, 2, 3));
        return p;
    }
    // True only while nothing has overwritten the planted pixel since plantMarker.
    bool markerKept(QPoint p) const { return image.pixel(p) == qRgb(1, 2, 3); }
    QImage readout() const
    {
        // The column right of the chart, full image height: with imageWidth 800 and chartWidth 700
        // it is 100 pixels wide.
        return image.copy(info.chartWidth, 0, info.imageWidth - info.chartWidth, info.imageHeight);
    }
    // Writes to the system temp directory for a person to look at; no test reads these files back.
    void save(const char* name) const { image.save(QDir::temp().filePath(QString::fromLatin1(name))); }
};

} // namespace

class TestDayChartDraw : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void candlesInTheirColors();
    void decisionLineAtItsPrice();
    void flatSeriesStaysDrawable();
    void overlayTouchesOnlyThePriceArea();
    void keysAreThrottled();
    void theMonotonicClockByDefault();
    void upAndDownKeys();
    void keysThatChangeNothingDoNotRedraw_data();
    void keysThatChangeNothingDoNotRedraw();
    void magnifierLimits_data();
    void magnifierLimits();
    void markGlyphs_data();
    void markGlyphs();
    void trendColumns_data();
    void trendColumns();
    void cursorIsXoredAndRemoved();
    void textBlocksRedrawnOnlyWhenOverwritten();
    void redrawKeepsTheSelectionOnNarrowBars();
    void sharedColumnShowsItsExtremes();
    void denseViewMarksAndLabelsComeFromEveryBar();
    void strongAuxiliaryMarksAsDrawn_data();
    void strongAuxiliaryMarksAsDrawn();
    void readoutStockAndResult_data();
    void readoutStockAndResult();
    void optionHintAlternates_data();
    void optionHintAlternates();
    void exportNeedsMoreThanTwoBars();
    void exportTradesAtTheMarks_data();
    void exportTradesAtTheMarks();
    void suggestedPriceBoundaries_data();
    void suggestedPriceBoundaries();
    void oddData_data();
    void oddData();
};

// Three bars: a rising one (100 to 108), a falling one (108 to 98) and a flat forecast bar.
void TestDayChartDraw::candlesInTheirColors()
{
    Chart c;
    c.bars = { makeBar(0, 100, 110, 95, 108), makeBar(1, 108, 109, 96, 98), makeBar(2, 98, 99, 97, 98) };
    c.bars[2].barTime = 0; // forecast bar, open = close
    QVERIFY(c.draw());
    c.save("daychart_candles.png");
    // geometry() reports each bar's left edge, body width, centre and the y of open, close and
    // high, as the last draw placed them.
    auto g = c.renderer.geometry();
    const ChartPalette pal;
    // Rising: outline in the up color, filled light pink.
    const double midUp = (g[0].yOpen + g[0].yClose) / 2;
    // The left column of a rising body is its outline, in the up colour.
    QCOMPARE(c.at(g[0].left, midUp), QColor(pal.up));
    // A quarter of the body in from the left is past the outline, in the fill.
    QCOMPARE(c.at(g[0].left + g[0].body / 4, midUp), QColor(255, 200, 200));
    // Falling: solid down color.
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
    // Pure blue stands out from every other colour in this chart, so finding it can only mean the
    // line.
    pal.decision = qRgb(0, 0, 255);
    c.renderer.setPalette(pal);
    c.info.switches.decision = true;
    for (int i = 0; i < 4; ++i) {
        c.bars.push_back(makeBar(i, 100, 110, 90, 101));
        // Every bar has the same decision price, so the line runs level at y of 105.
        c.bars.back().decisionPrice = 105;
    }
    QVERIFY(c.draw());
    c.save("daychart_decision.png");
    auto g = c.renderer.geometry();
    // priceToY maps a price to an image row using the frame info the draw filled in.
    const int y = int(priceToY(c.info, 105));
    // Halfway between the centres of bars 1 and 2 keeps the probe off both candles and their
    // wicks, which cross y of 105.
    const double x = (g[1].centre + g[2].centre) / 2;
    QCOMPARE(c.at(x, y), QColor(0, 0, 255));
    // Four rows above and below are not blue: the line is thin.
    QVERIFY(c.at(x, y - 4) != QColor(0, 0, 255));
    QVERIFY(c.at(x, y + 4) != QColor(0, 0, 255));
    // Off: no line.
    c.info.switches.decision = false;
    // The redraw repaints the price area, so the old line is gone once its switch is off.
    QVERIFY(c.draw());
    QVERIFY(c.at(x, y) != QColor(0, 0, 255));
}

void TestDayChartDraw::flatSeriesStaysDrawable()
{
    Chart c;
    // Open, high, low and close are all 50: the price range is zero.
    for (int i = 0; i < 5; ++i)
        c.bars.push_back(makeBar(i, 50, 50, 50, 50));
    QVERIFY(c.draw());
    auto g = c.renderer.geometry();
    const int y = int(priceToY(c.info, 50));
    // A zero range still maps the price strictly inside the price area, not onto its edge or off
    // the image.
    QVERIFY(y > c.info.priceAreaTop && y < c.info.priceAreaTop + c.info.priceAreaHeight);
    // An unchanged candle is a 1-pixel body in the centre color.
    QCOMPARE(c.at(g[1].left + 2, y), QColor(ChartPalette().center));
}

void TestDayChartDraw::overlayTouchesOnlyThePriceArea()
{
    Chart c;
    c.info.switches.priceLine = true;
    c.info.switches.headFundusMarks = true;
    c.info.switches.energyMarks = true;
    for (int i = 0; i < 60; ++i) {
        // Prices vary with i modulo small numbers so the bars differ in height and position.
        c.bars.push_back(makeBar(i, 100 + i % 7, 110 + i % 5, 90 - i % 3, 100 + i % 9));
        // retailEnergy cycles -2..2, giving the energy marks both signs.
        c.bars.back().retailEnergy = (i % 5) - 2;
        // An s on bars 3, 13, 23 and so on, a D on bars 7, 17 and so on.
        c.bars.back().markCode = i % 10 == 3 ? 's' : i % 10 == 7 ? 'D' : ' ';
    }
    QVERIFY(c.draw());
    // Selects the bar under x 300 and sets the mouse row 60 pixels into the price area; the price
    // line drawn later follows that row.
    QVERIFY(c.renderer.SelectBarAt(true, 300, c.info.priceAreaTop + 60));
    const QImage before = c.image.copy();
    // A deep copy, so the comparison further down holds the clean copy as it stood before the
    // overlay.
    const QImage cleanBefore = c.renderer.cleanCopy().copy();
    // 100 is more than the 33 ms period after clock 0, so the overlay runs.
    c.clock = 100;
    QVERIFY(c.renderer.RefreshOverlay());
    c.save("daychart_overlay.png");
    const QRect price(0, c.info.priceAreaTop, c.info.chartWidth, c.info.priceAreaHeight);
    int changedInside = 0;
    // Every pixel is checked: any change outside the price area fails at once.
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
    // Only the colour channels are compared; the alpha byte is masked off on both sides.
    QCOMPARE(c.image.pixel(c.info.chartWidth - 2, c.info.priceAreaTop + 60) & 0xFFFFFF,
        (clean ^ qRgb(192, 192, 192)) & 0xFFFFFF);
    // The clean copy is never touched by the overlay.
    QCOMPARE(c.renderer.cleanCopy(), cleanBefore);
    // At most every 33 ms.
    c.clock = 120;
    // 120 is only 20 after 100, under the period, so nothing is drawn.
    QVERIFY(!c.renderer.RefreshOverlay());
    c.clock = 133;
    // 133 is exactly 33 after 100 and runs: the period is inclusive.
    QVERIFY(c.renderer.RefreshOverlay());
}

void TestDayChartDraw::keysAreThrottled()
{
    Chart c;
    for (int i = 0; i < 100; ++i)
        c.bars.push_back(makeBar(i, 100, 110, 90, 100 + i % 3));
    // Starting at bar 40 leaves 60 of the 100 bars in view.
    c.firstVisible = 40;
    QVERIFY(c.draw());
    c.clock = 1000;
    // Home selects the first visible bar and returns 0: nothing more needs loading.
    QCOMPARE(c.renderer.HandleChartKey(Qt::Key_Home), 0);
    QCOMPARE(c.renderer.selectedBar(), 40);
    QVERIFY(!c.renderer.tracking());
    // Left at the first visible bar scrolls by (100 - 40) / 8 and asks for older bars.
    c.clock = 2000;
    // (100 - 40) / 8 = 7, so the view moves from 40 to 33; the 1 asks for older bars.
    QCOMPARE(c.renderer.HandleChartKey(Qt::Key_Left), 1);
    QCOMPARE(c.firstVisible, 33);
    QCOMPARE(c.renderer.selectedBar(), 39);
    // The throttle is now at least 80 ms, plus 10 for right.
    c.clock = 2050;
    // 50 ms after the last key is inside the throttle: ignored.
    c.renderer.HandleChartKey(Qt::Key_Right);
    QCOMPARE(c.renderer.selectedBar(), 39);
    // 89 ms is still one short of 80 + 10.
    c.clock = 2089;
    c.renderer.HandleChartKey(Qt::Key_Right);
    QCOMPARE(c.renderer.selectedBar(), 39);
    // At 90 ms the key counts and the selection moves one bar right.
    c.clock = 2090;
    c.renderer.HandleChartKey(Qt::Key_Right);
    QCOMPARE(c.renderer.selectedBar(), 40);
    c.clock = 3000;
    // End lands on bar 98 of 0..99, which barsFromEnd reports as 2.
    c.renderer.HandleChartKey(Qt::Key_End);
    QCOMPARE(c.renderer.selectedBar(), 98);
    QCOMPARE(c.renderer.barsFromEnd(), 2);
}

void TestDayChartDraw::theMonotonicClockByDefault()
{
    // Without a clock of its own the renderer paces the overlay and the keys
    // by the monotonic clock: they keep running.
    QImage image(800, 500, QImage::Format_RGB32);
    std::vector<DayBar> bars;
    bars.reserve(60);
    for (int i = 0; i < 60; ++i)
        bars.push_back(makeBar(i, 100, 104, 96, 100 + i % 5));
    K_CHAR_FRAME_INFO info = zeroFrameInfo();
    DayChartViewState view;
    const int& firstVisible = view.firstVisible;
    DayChartRenderer renderer(&image);
    DayChartInput in;
    in.bars = &bars;
    in.info = &info;
    in.view = &view;
    // No setClock and no stock callback: the renderer runs on its defaults.
    renderer.setInput(in);
    QVERIFY(renderer.DrawChart());
    QVERIFY(renderer.RefreshOverlay());
    QVERIFY(!renderer.RefreshOverlay()); // within 33 ms
    // A real wait of one period plus 10 ms lets the next refresh through.
    QTest::qWait(DayChartRenderer::kOverlayPeriodMs + 10);
    QVERIFY(renderer.RefreshOverlay());
    // Up from firstVisible 0 raises it by 60 / 8 = 7, zooming in.
    renderer.HandleChartKey(Qt::Key_Up);
    const int zoomed = firstVisible;
    QVERIFY(zoomed > 0);
    // 250 ms of real time clears the key throttle of 80 ms or more.
    QTest::qWait(250);
    renderer.HandleChartKey(Qt::Key_Down);
    QVERIFY(firstVisible < zoomed);
}

void TestDayChartDraw::upAndDownKeys()
{
    Chart c;
    for (int i = 0; i < 30; ++i)
        c.bars.push_back(makeBar(i, 100, 110, 90, 100));
    QVERIFY(c.draw());
    c.clock = 1000;
    QCOMPARE(c.renderer.HandleChartKey(Qt::Key_Up), 0);
    // 30 / 8 = 3 bars per step while firstVisible is 0; at 3 and 6 the step is 27 / 8 and 24 / 8,
    // still 3.
    QCOMPARE(c.firstVisible, 3); // step 30 / 8
    c.clock = 2000;
    QCOMPARE(c.renderer.HandleChartKey(Qt::Key_Up), 0);
    QCOMPARE(c.firstVisible, 6);
    c.clock = 3000;
    QCOMPARE(c.renderer.HandleChartKey(Qt::Key_Up), 0);
    QCOMPARE(c.firstVisible, 9);
    c.clock = 4000;
    QCOMPARE(c.renderer.HandleChartKey(Qt::Key_Up), 0);
    // From 9 the step is 21 / 8 = 2, giving 11, held at 30 - 20 = 10.
    QCOMPARE(c.firstVisible, 10); // at most count - 20
    c.clock = 5000;
    c.renderer.HandleChartKey(Qt::Key_Up);
    QCOMPARE(c.firstVisible, 10);
    c.clock = 6000;
    // Down from 10 moves by (30 - 10) / 8 = 2, to 8, and returns 1, asking for older bars.
    QCOMPARE(c.renderer.HandleChartKey(Qt::Key_Down), 1);
    QCOMPARE(c.firstVisible, 8);
    c.firstVisible = 0;
    c.clock = 7000;
    // At firstVisible 0 Down still returns 1 but cannot move further.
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
    // The failing rows are those with no bars, or an image too small (10 by 10) or empty; odd
    // prices still draw.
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
    // Assigns a new image to the same member, so the renderer's pointer now sees this size.
    c.image = QImage(size, QImage::Format_RGB32);
    KChartSwitches& sw = c.info.switches;
    // Every switch the chart has is on, so each drawing path meets the odd values.
    sw.priceLine = sw.buySellMarks = sw.auxiliaryMarks = sw.headFundusMarks = sw.decision = true;
    sw.energyMarks = sw.storageMarks = sw.barTrend = sw.showVolume = sw.showEnergyPercent = true;
    sw.storageMode = 4;
    // Eleven mark codes, a space first, cycled over the bars by i % 11.
    const char marks[] = " BSAPbsHFUD";
    for (int i = 0; i < count; ++i) {
        // Bars 1, 5, 9 and so on carry the row's value; the rest use 10..14.
        double v = (i % 4 == 1) ? value : 10 + i % 5;
        // Every bar whose index is a multiple of 3 closes half a point above its open.
        DayBar b = makeBar(i, v, v + 1, v - 1, (i % 3) ? v : v + 0.5);
        // Every seventh bar, starting at bar 0, has all three line prices at 0.
        b.decisionPrice = b.navigationPrice = b.directionPrice = (i % 7) ? v : 0;
        b.storageEnergy = b.storageMove = b.energyPercent = value;
        b.mainForceEnergy = (i % 3) - 1;
        // Volume alternates between 0 and the largest quint32.
        b.volume = i % 2 ? 0xFFFFFFFFu : 0;
        b.markCode = marks[i % 11];
        c.bars.push_back(b);
    }
    // The last bar is made a forecast bar, as the other tests do.
    if (count > 0)
        c.bars.back().barTime = 0;
    // Past this check the test asserts nothing: it completes if none of the calls below aborts,
    // drawn or not.
    QCOMPARE(c.draw(), drawn);
    c.renderer.SelectBarAt(true, 100, 100);
    c.clock = 1000;
    c.renderer.RefreshOverlay();
    for (int key : { Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End, Qt::Key_Plus }) {
        // Each key 1000 ms after the last, so none is dropped by the throttle.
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

void TestDayChartDraw::keysThatChangeNothingDoNotRedraw_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("firstVisible");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("firstVisibleAfter");
    QTest::addColumn<bool>("redrawn");
    // 40 bars from 20 already shows only 20, so Up has nowhere to go.
    QTest::newRow("up with 20 bars in view") << 40 << 20 << int(Qt::Key_Up) << 0 << 20 << false;
    QTest::newRow("up with fewer than 20 bars loaded") << 15 << 0 << int(Qt::Key_Up) << 0 << 0 << false;
    // 41 bars from 20 show 21; 21 / 8 = 2 would give 22, held at 41 - 20 = 21.
    QTest::newRow("up with 21 bars in view zooms") << 41 << 20 << int(Qt::Key_Up) << 0 << 21 << true;
    QTest::newRow("down at the oldest bar asks for more") << 40 << 0 << int(Qt::Key_Down) << 1 << 0 << false;
    // Down from 16 moves by (40 - 16) / 8 = 3, to 13.
    QTest::newRow("down above the oldest bar zooms out") << 40 << 16 << int(Qt::Key_Down) << 1 << 13 << true;
}

void TestDayChartDraw::keysThatChangeNothingDoNotRedraw()
{
    QFETCH(int, count);
    QFETCH(int, firstVisible);
    QFETCH(int, key);
    QFETCH(int, result);
    QFETCH(int, firstVisibleAfter);
    QFETCH(bool, redrawn);
    Chart c;
    for (int i = 0; i < count; ++i)
        c.bars.push_back(makeBar(i, 100, 110, 90, 100 + i % 3));
    c.firstVisible = firstVisible;
    QVERIFY(c.draw());
    // Planted after the draw: it disappears only if the key causes another pass.
    const QPoint marker = c.plantMarker();
    c.clock = 1000;
    QCOMPARE(c.renderer.HandleChartKey(key), result);
    QCOMPARE(c.firstVisible, firstVisibleAfter);
    // Redrawn rows expect the marker gone, the others expect it kept.
    QCOMPARE(!c.markerKept(marker), redrawn);
}

void TestDayChartDraw::magnifierLimits_data()
{
    // Each data row is one step tested after this many +120 steps.
    QTest::addColumn<int>("steps"); // wheel steps up before the one tested
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("redrawn");
    QTest::newRow("up at 10 stays") << 10 << 120 << 10 << false;
    QTest::newRow("down at 0 stays") << 0 << -120 << 0 << false;
    QTest::newRow("up at 9 reaches 10") << 9 << 120 << 10 << true;
    QTest::newRow("down at 10") << 10 << -120 << 9 << true;
}

void TestDayChartDraw::magnifierLimits()
{
    QFETCH(int, steps);
    QFETCH(int, delta);
    QFETCH(int, level);
    QFETCH(bool, redrawn);
    Chart c;
    for (int i = 0; i < 60; ++i)
        c.bars.push_back(makeBar(i, 100, 110, 90, 100));
    QVERIFY(c.draw());
    // Climbs to the starting level before the marker is planted, so those steps cannot clear it.
    for (int i = 0; i < steps; ++i)
        c.renderer.StepMagnifier(120);
    const QPoint marker = c.plantMarker();
    c.renderer.StepMagnifier(delta);
    QCOMPARE(c.renderer.magnifierLevel(), level);
    QCOMPARE(!c.markerKept(marker), redrawn);
}

// Local names for the three glyph kinds the data rows choose from.
enum GlyphShape { Arrow, BoldArrow, FilledCircle };

void TestDayChartDraw::markGlyphs_data()
{
    QTest::addColumn<char>("mark");
    QTest::addColumn<int>("shape");
    QTest::addColumn<bool>("above"); // above the high, else below the low
    QTest::newRow("S: sell arrow above the high") << 'S' << int(Arrow) << true;
    QTest::newRow("B: buy arrow below the low") << 'B' << int(Arrow) << false;
    QTest::newRow("P: bold sell arrow above the high") << 'P' << int(BoldArrow) << true;
    QTest::newRow("A: bold buy arrow below the low") << 'A' << int(BoldArrow) << false;
    QTest::newRow("H: filled circle above the high") << 'H' << int(FilledCircle) << true;
    QTest::newRow("F: filled circle below the low") << 'F' << int(FilledCircle) << false;
}

void TestDayChartDraw::markGlyphs()
{
    QFETCH(char, mark);
    QFETCH(int, shape);
    QFETCH(bool, above);
    Chart c;
    ChartPalette pal;
    pal.sellArrow = qRgb(0, 0, 255);
    pal.buyArrow = qRgb(255, 0, 255);
    c.renderer.setPalette(pal);
    // Each glyph under the one switch that draws it.
    c.info.switches.auxiliaryMarks = shape == Arrow;
    c.info.switches.buySellMarks = shape == BoldArrow;
    c.info.switches.headFundusMarks = shape == FilledCircle;
    for (int i = 0; i < 30; ++i)
        c.bars.push_back(makeBar(i, 100, 104 + i % 3, 96 - i % 2, 101));
    // Bar 12 alone carries the mark.
    c.bars[12].markCode = mark;
    QVERIFY(c.draw());
    c.save(QTest::currentDataTag() == QByteArray("H: filled circle above the high") ? "daychart_glyph_circle.png"
            : above                                                                 ? "daychart_glyph_sell.png"
                                                                                    : "daychart_glyph_buy.png");
    const BarGeometry g = c.renderer.geometry()[12];
    const QColor color(above ? pal.sellArrow : pal.buyArrow);
    // Image y grows downward, so moving away from the bar above it means a negative step.
    const double dir = above ? -1 : 1; // away from the bar
    const double anchor = above ? g.yHigh : g.yLow;
    // Probes at dx pixels across from the centre and `away` pixels from the high or low, away from
    // the bar.
    auto at = [&](double dx, double away) { return c.at(g.centre + dx, anchor + dir * away); };
    double reach; // how far from the bar the glyph ends
    if (shape == FilledCircle) {
        // w wide (the bar step, at least 7), one 5-pixel step from the bar.
        const double w = std::max(g.step, 7.0);
        QVERIFY(w < 40);
        QCOMPARE(at(0, 5 + w / 2), color);
        QCOMPARE(at(-w / 4, 5 + w / 2), color); // filled
        QCOMPARE(at(w / 4, 5 + w / 2), color);
        QVERIFY(at(0, 2) != color); // the step between the bar and the circle
        QVERIFY(at(0, 5 + w + 3) != color);
        QVERIFY(at(-w / 2 - 3, 5 + w / 2) != color);
        reach = 5 + w;
    } else {
        // Head from 1 to 3 steps, shaft on to 4 steps: 3 pixels wide with
        // 5-pixel steps, 5 pixels wide with the bold arrow's 10.
        const double step = shape == BoldArrow ? 10 : 5;
        // 2.4 steps lies in the head, 3.4 steps in the shaft.
        QCOMPARE(at(0, 2.4 * step), color);
        QCOMPARE(at(0, 3.4 * step), color);
        // Four pixels off the centre line is colour in the head but not in the shaft, whose
        // half-width is 1 or 2 pixels.
        QCOMPARE(at(-4, 2.8 * step), color); // the head is wider than the shaft
        QVERIFY(at(-4, 3.6 * step) != color);
        QVERIFY(at(0, 6 * step) != color); // ends at 4 steps
        reach = 4 * step;
    }
    // Nothing on the other side of the bar, nor at the other bars.
    const double other = above ? g.yLow : g.yHigh;
    // From 3 to 24 pixels on the far side of the bar no pixel has the glyph's colour.
    for (int d = 3; d < 25; ++d)
        QVERIFY(c.at(g.centre, other - dir * d) != color);
    // Bars 10 and 14 have no mark, so the colour is absent along their centre lines up to the
    // glyph's reach.
    for (int i : { 10, 14 }) {
        const BarGeometry g2 = c.renderer.geometry()[std::size_t(i)];
        for (int d = 3; d < int(reach); d += 2)
            QVERIFY(c.at(g2.centre, (above ? g2.yHigh : g2.yLow) + dir * d) != color);
    }
}

void TestDayChartDraw::trendColumns_data()
{
    QTest::addColumn<bool>("trend");
    QTest::addColumn<bool>("longTrend");
    QTest::newRow("trend: against the navigation price") << true << false;
    QTest::newRow("long trend: against the direction price, lightened") << false << true;
    QTest::newRow("both: deviations side by side") << true << true;
}

void TestDayChartDraw::trendColumns()
{
    QFETCH(bool, trend);
    QFETCH(bool, longTrend);
    Chart c;
    c.info.switches.trend = trend;
    c.info.switches.longTrend = longTrend;
    // Bar 2 closes over both lines (navigation 10 under, direction 2
    // under), bar 4 under them (navigation 5 over, direction 3 over).
    for (int i = 0; i < 7; ++i) {
        c.bars.push_back(makeBar(i, 100, 101, 99, 100));
        c.bars.back().navigationPrice = 100;
        c.bars.back().directionPrice = 100;
    }
    // A line price of 0 means bar 1 has no column at all.
    c.bars[1].navigationPrice = c.bars[1].directionPrice = 0; // no column
    c.bars[2].navigationPrice = 90;
    c.bars[2].directionPrice = 98;
    c.bars[4].navigationPrice = 105;
    c.bars[4].directionPrice = 103;
    QVERIFY(c.draw());
    c.save(trend && longTrend ? "daychart_trend_compare.png"
            : trend           ? "daychart_trend.png"
                              : "daychart_trend_long.png");
    const auto g = c.renderer.geometry();
    const QColor up(255, 255, 0), down(0, 255, 255); // TrendUpColor, TrendDownColor
    const QColor upLight(255, 255, 96), downLight(160, 255, 255); // + 96 and + 160 a channel
    const QColor back(ChartPalette().back);
    const int top = c.info.priceAreaTop;
    // With a step of 10 the probe is 4 pixels right of the centre: inside the column, clear of the
    // candle body.
    const int columnEdge = int(g[2].step) / 2 - 1; // inside the step + 1 wide column, off the candle
    // Probes one bar's column at a given image row.
    auto at = [&](int bar, double y) { return c.at(g[std::size_t(bar)].centre + columnEdge, y); };
    // The bar without a line has no column anywhere.
    for (int y = top + 1; y < c.info.scaleBaseY; y += 7)
        QCOMPARE(at(1, y), back);
    if (!(trend && longTrend)) {
        // The trend switch alone uses the full colours; the long trend alone uses the lightened
        // ones.
        const QColor rising = trend ? up : upLight, falling = trend ? down : downLight;
        // Bar 2's line is at 90 for trend or 98 for long trend, bar 4's at 105 or 103.
        const double lineUnder = priceToY(c.info, trend ? 90 : 98);
        const double lineOver = priceToY(c.info, trend ? 105 : 103);
        // The probe 3 rows above bar 4's line must still lie in the price area.
        QVERIFY(lineOver > top + 3);
        // Over its line: from the line down to the bottom; under it: from
        // the line up to the top.
        QCOMPARE(at(2, lineUnder + 2), rising);
        QCOMPARE(at(2, c.info.scaleBaseY), rising);
        QCOMPARE(at(2, lineUnder - 3), back);
        QCOMPARE(at(4, lineOver - 2), falling);
        QCOMPARE(at(4, top + 1), falling);
        QCOMPARE(at(4, lineOver + 3), back);
        return;
    }
    // Compare mode: the largest deviation (10, bar 2's navigation) is half
    // the band high; navigation columns rise from the middle, direction
    // columns from the bottom, each in the color of its sign.
    const double bandBottom = c.info.scaleBaseY;
    // The band is the price area less the volume pane and 80 pixels.
    const double band = c.info.priceAreaHeight - c.info.volumePaneHeight - 80;
    const double middle = bandBottom - band / 2;
    // k is pixels per unit of deviation, so a deviation of 10 spans half the band: with a band of
    // 200, k is 10 and bar 4's navigation deviation of 5 gives a 50-pixel column.
    const double k = (band / 2) / 10;
    auto column = [&](int bar, double from, double deviation, const QColor& color) {
        // Colour 2 pixels in from the base, colour 2 pixels short of the column's end, none 3
        // pixels past it.
        QCOMPARE(at(bar, from - 2), color);
        QCOMPARE(at(bar, from - deviation * k + 2), color);
        QVERIFY(at(bar, from - deviation * k - 3) != color);
    };
    column(2, middle, 10, up);
    column(4, middle, 5, down);
    column(2, bandBottom, 2, upLight);
    column(4, bandBottom, 3, downLight);
    // Candles are outlines only: the rising candle is not filled pink.
    c.bars[3] = makeBar(3, 95, 106, 94, 105);
    c.bars[3].navigationPrice = c.bars[3].directionPrice = 105;
    QVERIFY(c.draw());
    const BarGeometry g3 = c.renderer.geometry()[3];
    // A body at least 6 wide keeps the probe two pixels in off the outline.
    QVERIFY(g3.body >= 6);
    QCOMPARE(c.at(g3.left, (g3.yOpen + g3.yClose) / 2), QColor(ChartPalette().up));
    QVERIFY(c.at(g3.left + 2, (g3.yOpen + g3.yClose) / 2) != QColor(255, 200, 200));
}

void TestDayChartDraw::textBlocksRedrawnOnlyWhenOverwritten()
{
    Chart c;
    // Closes rise by 0.1 a bar, so the readout differs from one bar to the next.
    for (int i = 0; i < 30; ++i)
        c.bars.push_back(makeBar(i, 100, 104, 96, 100 + i * 0.1));
    QVERIFY(c.draw());
    const QImage readout = c.readout();
    // The title band is the top titleHeight rows across the full image width.
    auto title = [&] { return c.image.copy(0, 0, c.info.imageWidth, c.info.titleHeight); };
    const QImage titleBand = title();
    // Someone else paints over the readout column and the title band: the
    // next pass puts them back.
    {
        // The painter lives only in this block and ends before the next draw paints the image.
        QPainter p(&c.image);
        p.fillRect(QRect(c.info.chartWidth, 0, 50, c.info.imageHeight), Qt::magenta);
        p.fillRect(QRect(0, 0, 100, c.info.titleHeight), Qt::magenta);
    }
    QVERIFY(c.draw());
    QCOMPARE(c.readout(), readout);
    QCOMPARE(title(), titleBand);
    // A readout the image still shows is not written again: a pixel changed
    // behind the image's back (through a pointer taken before the pass)
    // stays.
    uchar* bits = c.image.bits();
    QVERIFY(c.draw());
    // Another selection changes some lines of the column and not others:
    // a probe on a line that changes and one on the stock's line.
    const QStringList before = c.renderer.readoutText();
    const int x3 = int(c.renderer.geometry()[3].centre);
    QVERIFY(c.renderer.SelectBarAt(false, x3, c.info.priceAreaTop + 50));
    const QStringList after = c.renderer.readoutText();
    // Starts at 1, skipping the stock line, and stops at the first line that differs between bar
    // 28 and bar 3.
    int changed = 1;
    while (changed < before.size() && changed < after.size() && before[changed] == after[changed])
        ++changed;
    QVERIFY(changed < before.size());
    // Reselecting bar 28 gives the first readout back, so line `changed` is now the one a move to
    // bar 3 rewrites.
    QVERIFY(c.renderer.SelectBarAt(false, int(c.renderer.geometry()[28].centre), c.info.priceAreaTop + 50));
    QCOMPARE(c.renderer.readoutText(), before);
    // Line n starts at y 2 + n * (textHeight + 5); with textHeight 12 and changed 3, the probe is
    // at row 2 + 51 + 6 = 59.
    const int lineStep = c.info.textHeight + 5;
    const QPoint probe(c.info.chartWidth + 3, 2 + changed * lineStep + c.info.textHeight / 2);
    const QPoint still(c.info.chartWidth + 3, 2 + c.info.textHeight / 2);
    for (const QPoint& at : { probe, still })
        reinterpret_cast<QRgb*>(bits + at.y() * c.image.bytesPerLine())[at.x()] = qRgb(1, 2, 3);
    QVERIFY(c.draw());
    // This pass leaves the changed line's pixel alone, since the readout text is the same.
    QCOMPARE(c.image.pixel(probe), qRgb(1, 2, 3));
    // The changed lines are written again, the others left as shown.
    QVERIFY(c.renderer.SelectBarAt(false, x3, c.info.priceAreaTop + 50));
    // The move to bar 3 rewrites the changed line, removing the planted pixel.
    QVERIFY(c.image.pixel(probe) != qRgb(1, 2, 3));
    QCOMPARE(c.image.pixel(still), qRgb(1, 2, 3));
    // The title band runs over the top of the readout column: a new title
    // under an unchanged readout still leaves the readout on top.
    const QImage third = c.readout();
    // Changing the selected bar's close changes the title band.
    c.bars[28].close = 103;
    QVERIFY(c.draw());
    QVERIFY(title() != titleBand);
    QCOMPARE(c.readout(), third);
}

void TestDayChartDraw::cursorIsXoredAndRemoved()
{
    Chart c;
    c.info.switches.energyMarks = true;
    for (int i = 0; i < 40; ++i) {
        c.bars.push_back(makeBar(i, 100, 110, 90, 100 + i % 3));
        // retailEnergy alternates between +5 and -5, so the energy sub-pane has content under each
        // bar.
        c.bars.back().retailEnergy = i % 2 ? 5 : -5;
    }
    QVERIFY(c.draw());
    const auto g = c.renderer.geometry();
    // Pixels are compared without alpha, so silver is masked the same way.
    const QRgb silver = qRgb(192, 192, 192) & 0xFFFFFF;
    // Three rows into the sub-pane, outside the price area the overlay handles.
    const int paneY = c.info.subPaneTop + 3;
    const int last = c.renderer.selectedBar();
    // With 40 bars the pass selects bar 38, as End would.
    QCOMPARE(last, 38);
    const QImage drawn = c.image.copy();
    auto pixel = [](const QImage& img, double x, int y) { return img.pixel(int(x), y) & 0xFFFFFF; };
    // The pass left the cursor on the last real bar; selecting bar 10 moves it.
    QVERIFY(c.renderer.SelectBarAt(true, int(g[10].centre), c.info.priceAreaTop + 50));
    // The new cursor column is XORed onto the drawn pixels; the old column is XORed again, which
    // removes the cursor the pass left there.
    QCOMPARE(pixel(c.image, g[10].centre, paneY), pixel(drawn, g[10].centre, paneY) ^ silver);
    QCOMPARE(
        pixel(c.image, g[std::size_t(last)].centre, paneY), pixel(drawn, g[std::size_t(last)].centre, paneY) ^ silver);
    // One column to the right is untouched: the cursor is one pixel wide.
    QCOMPARE(pixel(c.image, g[10].centre + 1, paneY), pixel(drawn, g[10].centre + 1, paneY));
    // In the price area the overlay draws it, over the clean copy.
    c.clock = 100;
    QVERIFY(c.renderer.RefreshOverlay());
    c.save("daychart_cursor.png");
    const int y = 30;
    const QImage& clean = c.renderer.cleanCopy();
    // The clean copy's rows start at the price area, so row 30 there is row priceAreaTop + 30
    // here.
    QCOMPARE(pixel(c.image, g[10].centre, c.info.priceAreaTop + y), pixel(clean, g[10].centre, y) ^ silver);
    QCOMPARE(pixel(c.image, g[10].centre + 1, c.info.priceAreaTop + y), pixel(clean, g[10].centre + 1, y));
    // The old cursor column in the price area shows the clean copy: nothing was left behind.
    QCOMPARE(pixel(c.image, g[std::size_t(last)].centre, c.info.priceAreaTop + y),
        pixel(clean, g[std::size_t(last)].centre, y));
    // Back on the last bar, the sub-panes are as the pass left them.
    QVERIFY(c.renderer.SelectBarAt(true, int(g[std::size_t(last)].centre), c.info.priceAreaTop + 50));
    QCOMPARE(pixel(c.image, g[10].centre, paneY), pixel(drawn, g[10].centre, paneY));
    QCOMPARE(pixel(c.image, g[std::size_t(last)].centre, paneY), pixel(drawn, g[std::size_t(last)].centre, paneY));
}

void TestDayChartDraw::redrawKeepsTheSelectionOnNarrowBars()
{
    // 1,000 bars over some 700 pixels: a bar's centre column often belongs
    // to the bar before it.
    Chart c;
    for (int i = 0; i < 1000; ++i)
        c.bars.push_back(makeBar(i, 100, 110, 90, 100 + i % 3));
    for (int pass = 0; pass < 3; ++pass) {
        // Three passes in a row keep the selection on bar 998.
        QVERIFY(c.draw());
        QCOMPARE(c.renderer.selectedBar(), 998);
        QCOMPARE(c.renderer.barsFromEnd(), 2);
    }
}

void TestDayChartDraw::sharedColumnShowsItsExtremes()
{
    Chart c;
    for (int i = 0; i < 4000; ++i)
        c.bars.push_back(makeBar(i, 100, 101, 99, 100.5));
    QVERIFY(c.draw());
    auto g = c.renderer.geometry();
    int shared = -1;
    // Looks from bar 2000 for the first bar that shares a pixel column with an earlier one.
    for (int i = 2000; i < 4000 && shared < 0; ++i)
        shared = g[std::size_t(i)].shared ? i : -1;
    QVERIFY(shared > 0);
    int leader = shared;
    // Walks back to the bar that owns the column.
    while (g[std::size_t(leader)].shared)
        --leader;
    // Only the shared bar gets the wide range; every other bar spans 99..101.
    c.bars[std::size_t(shared)].high = 130;
    c.bars[std::size_t(shared)].low = 70;
    QVERIFY(c.draw());
    c.save("daychart_shared_column.png");
    g = c.renderer.geometry();
    QVERIFY(g[std::size_t(shared)].shared);
    const QColor up(ChartPalette().up);
    // The owner's centre still shows the wick at 125 and 75, well beyond the owner's own 99..101.
    QCOMPARE(c.at(g[std::size_t(leader)].centre, priceToY(c.info, 125)), up);
    QCOMPARE(c.at(g[std::size_t(leader)].centre, priceToY(c.info, 75)), up);
}

void TestDayChartDraw::denseViewMarksAndLabelsComeFromEveryBar()
{
    // 4,000 bars over some 700 pixels: most bars share a pixel column and
    // draw nothing of their own, but they count for the marks and labels.
    Chart c;
    c.info.switches.buySellMarks = true;
    for (int i = 0; i < 4000; ++i) {
        c.bars.push_back(makeBar(i, 100, 101, 99, 100.5));
        // Every close of 100.5 is over a line at 100.
        c.bars.back().navigationPrice = 100; // closes over the line: a run grows
    }
    QVERIFY(c.draw());
    auto g = c.renderer.geometry();
    int k = 2000; // a bar that starts a column, the next one sharing it
    // The first bar from 2000 that owns its column while the next bar shares it.
    while (g[std::size_t(k)].shared || !g[std::size_t(k) + 1].shared)
        ++k;
    int shared = 3000;
    // The first shared bar from 3000.
    while (!g[std::size_t(shared)].shared)
        ++shared;
    // A plain B (the main force sold: no bold A), then two bars of the run:
    // the second becomes the bold A, drawn or not.
    c.bars[std::size_t(k)].markCode = 'B';
    c.bars[std::size_t(k)].mainForceEnergy = -10;
    c.bars[std::size_t(shared)].high = 130;
    c.bars[std::size_t(shared)].low = 70;
    QVERIFY(c.draw());
    c.save("daychart_dense_marks.png");
    // drawnMark gives the mark the pass settled for each bar, drawn on screen or not.
    QCOMPARE(c.renderer.drawnMark(k), 'B');
    QCOMPARE(c.renderer.drawnMark(k + 1), ' ');
    QCOMPARE(c.renderer.drawnMark(k + 2), 'A');
    // The bar's own strongCode agrees with what was drawn.
    QCOMPARE(c.bars[std::size_t(k + 2)].strongCode(), 'A');
    QCOMPARE(c.renderer.drawnMark(k + 3), ' ');

    // The highest high and the lowest low are a shared bar's: their labels
    // stand over and under its column's wick.
    g = c.renderer.geometry();
    QVERIFY(g[std::size_t(shared)].shared);
    // Counts pixels with gray under 64 in rows top..bottom, from 2 pixels left of the column to 40
    // right of it.
    auto darkPixels = [&](int top, int bottom) {
        int dark = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = px(g[std::size_t(shared)].left) - 2; x < px(g[std::size_t(shared)].left) + 40; ++x)
                dark += qGray(c.image.pixel(x, y)) < 64 ? 1 : 0;
        return dark;
    };
    // px turns the mapped rows into whole pixels.
    const int high = px(priceToY(c.info, 130)), low = px(priceToY(c.info, 70));
    // The labels are looked for 5 to 20 rows above the high and below the low.
    QVERIFY2(darkPixels(high - 20, high - 5) > 10, "no label over the highest high");
    QVERIFY2(darkPixels(low + 5, low + 20) > 10, "no label under the lowest low");
}

void TestDayChartDraw::strongAuxiliaryMarksAsDrawn_data()
{
    // Bars 9, 10 and 11 with the marks ComputeMarks gave them; bar 11 has an
    // s or b mark, bar 10 the energies given. With the buy/sell switch alone
    // only a strong s or b is drawn.
    QTest::addColumn<QByteArray>("marks");
    QTest::addColumn<int>("big"); // bar 11
    QTest::addColumn<int>("mainForce"); // bar 11
    QTest::addColumn<int>("bigBefore"); // bar 10
    QTest::addColumn<bool>("overTheLine"); // bars 10 and 11 close over their navigation line
    QTest::addColumn<bool>("strong");
    QTest::newRow("s: strong") << QByteArray("  s") << 0 << 0 << 0 << false << true;
    QTest::newRow("s: big and main force both buying") << QByteArray("  s") << 1 << 1 << 0 << false << false;
    QTest::newRow("s after s") << QByteArray(" ss") << 0 << 0 << 0 << false << false;
    QTest::newRow("s two bars after P") << QByteArray("P s") << 0 << 0 << 0 << false << false;
    QTest::newRow("s: buying over the line") << QByteArray("  s") << 1 << 0 << 0 << true << false;
    // Two bars of 2,000,000,000 sum to 4,000,000,000, beyond the 2,147,483,647 a 32-bit int holds.
    QTest::newRow("s: buying past 32 bits over the line")
        << QByteArray("  s") << 2000000000 << 0 << 2000000000 << true << false;
    QTest::newRow("b: strong") << QByteArray("  b") << 0 << 0 << 0 << true << true;
    QTest::newRow("b: big and main force both selling") << QByteArray("  b") << -1 << -1 << 0 << true << false;
    QTest::newRow("b after a B the pass made A") << QByteArray(" Bb") << 0 << 0 << 0 << true << false;
    QTest::newRow("b: selling past 32 bits under the line")
        << QByteArray("  b") << -2000000000 << 0 << -2000000000 << false << false;
}

void TestDayChartDraw::strongAuxiliaryMarksAsDrawn()
{
    QFETCH(QByteArray, marks);
    QFETCH(int, big);
    QFETCH(int, mainForce);
    QFETCH(int, bigBefore);
    QFETCH(bool, overTheLine);
    QFETCH(bool, strong);
    Chart c;
    ChartPalette pal;
    pal.sellArrow = qRgb(0, 0, 255);
    pal.buyArrow = qRgb(255, 0, 255);
    c.renderer.setPalette(pal);
    c.info.switches.buySellMarks = true;
    for (int i = 0; i < 30; ++i) {
        c.bars.push_back(makeBar(i, 100, 104, 96, 101));
        // Closes of 101 are over a line at 100 and under one at 102.
        c.bars.back().navigationPrice = overTheLine ? 100 : 102;
    }
    // The row's three mark characters go onto bars 9, 10 and 11.
    for (int i = 0; i < 3; ++i)
        c.bars[9 + std::size_t(i)].markCode = marks[i];
    c.bars[11].bigEnergy = big;
    c.bars[11].mainForceEnergy = mainForce;
    c.bars[10].bigEnergy = bigBefore;
    QVERIFY(c.draw());
    const bool sell = marks[2] == 's';
    // After the pass a strong s reads p and a strong b reads a; anything else reads 0.
    QCOMPARE(c.bars[11].strongCode(), strong ? (sell ? 'p' : 'a') : char(0));
    // The overlay draws the strong glyph: 10-pixel steps from the bar.
    c.clock = 100;
    QVERIFY(c.renderer.RefreshOverlay());
    const BarGeometry g = c.renderer.geometry()[11];
    const QRgb color = sell ? pal.sellArrow : pal.buyArrow;
    int glyph = 0;
    // Counts glyph-coloured pixels 8 to 42 rows from bar 11's high or low, along its centre.
    for (int d = 8; d <= 42; ++d)
        glyph += c.image.pixel(px(g.centre), px((sell ? g.yHigh - d : g.yLow + d))) == color ? 1 : 0;
    QCOMPARE(glyph > 0, strong);
}

void TestDayChartDraw::readoutStockAndResult_data()
{
    // 30 bars opening at 100, the last real one closing at 110: a stock
    // held from the first bar made 10%.
    QTest::addColumn<bool>("simplified");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QString>("market"); // the market name, or the prefix in the Simplified edition
    QTest::addColumn<bool>("futures");
    // The expected stock line, with the held result the last real bar gives: 100 to 110 is 10% for
    // a plain stock.
    QTest::addColumn<QString>("stockLine");
    QTest::addColumn<int>("heldResult");
    QTest::newRow("market, code and name")
        << false << QByteArray("1101") << u"市"_qs << false << u"市 1101 台泥"_qs << 10;
    QTest::newRow("Simplified: prefix, the code after its letter")
        << true << QByteArray("0600000") << u"沪"_qs << false << u"沪600000 台泥"_qs << 10;
    QTest::newRow("index future: point value and margin")
        << false << QByteArray("A001") << u"期"_qs << true << u"期 A001 台泥"_qs << 133;
    QTest::newRow("B001 trades at its point value, no futures letter")
        << false << QByteArray("B001") << u"期"_qs << false << u"期 B001 台泥"_qs << 160;
    QTest::newRow("another future: no result")
        << false << QByteArray("A999") << u"期"_qs << true << u"期 A999 台泥"_qs << 0;
}

void TestDayChartDraw::readoutStockAndResult()
{
    QFETCH(bool, simplified);
    QFETCH(QByteArray, code);
    QFETCH(QString, market);
    QFETCH(bool, futures);
    QFETCH(QString, stockLine);
    QFETCH(int, heldResult);
    Chart c;
    c.renderer.setSimplifiedEdition(simplified);
    for (int i = 0; i < 30; ++i)
        c.bars.push_back(makeBar(i, 100, 112, 98, 100));
    c.bars[28].close = 110;
    c.stock.displayCode = code;
    c.stock.hasDisplayCode = true;
    c.stock.name = toWire(u"台泥"_qs);
    (simplified ? c.stock.marketPrefix : c.stock.marketName) = toWire(market);
    c.stock.futures = futures;
    c.stock.profitAmount = 900;
    c.stock.profitRate = 9;
    QVERIFY(c.draw());
    // The first readout line must be the stock line.
    const QStringList lines = c.renderer.readoutText();
    QCOMPARE(lines.value(0), stockLine);
    // The result line puts the rate of 9% before the held result; on failure the whole readout is
    // printed, joined by bars.
    QVERIFY2(lines.contains(editionText("獲利率:", "获利率:") + QStringLiteral("9%")
                 + editionText(" 原獲率:", " 原获率:") + QStringLiteral("%1%").arg(heldResult)),
        qPrintable(lines.join(u'|')));
    QVERIFY(lines.contains(editionText("獲利額:", "获利额:") + QStringLiteral("900")));
}

void TestDayChartDraw::optionHintAlternates_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<bool>("simplified");
    QTest::addColumn<bool>("alternates");
    QTest::newRow("A001, Traditional edition") << QByteArray("A001") << false << true;
    QTest::newRow("A002, Traditional edition") << QByteArray("A002") << false << true;
    QTest::newRow("A001, Simplified edition") << QByteArray("A001") << true << false;
    QTest::newRow("other futures code") << QByteArray("A004") << false << false;
}

void TestDayChartDraw::optionHintAlternates()
{
    QFETCH(QByteArray, code);
    QFETCH(bool, simplified);
    QFETCH(bool, alternates);
    Chart c;
    c.renderer.setSimplifiedEdition(simplified);
    for (int i = 0; i < 30; ++i)
        c.bars.push_back(makeBar(i, 16000, 16100, 15900, 16050));
    // The mark is on bar 28, which the pass selects.
    c.bars[28].markCode = 'B';
    c.stock.displayCode = code;
    c.stock.futures = true;
    c.stock.profitAmount = 500;
    c.stock.profitRate = 7;
    QVERIFY(c.draw());
    QCOMPARE(c.renderer.selectedBar(), 28);
    // Nothing else moves: the next step is wanted for the page, if the page
    // shows something else.
    QCOMPARE(c.renderer.overlayWaitMs(), alternates ? DayChartRenderer::kReadoutPageMs : -1);
    c.clock = 1000;
    // After 1000 ms of the clock the wait is 1000 shorter.
    QCOMPARE(c.renderer.overlayWaitMs(), alternates ? DayChartRenderer::kReadoutPageMs - 1000 : -1);
    const QImage result = c.readout();
    c.clock = DayChartRenderer::kReadoutPageMs;
    // At exactly one page period the overlay runs and changes the page where codes alternate.
    QVERIFY(c.renderer.RefreshOverlay());
    const QImage second = c.readout();
    if (alternates)
        second.save(QDir::temp().filePath(QStringLiteral("daychart_option_hint.png")));
    QCOMPARE(second != result, alternates);
    // The page after shows the strategy result again.
    c.clock = 2 * DayChartRenderer::kReadoutPageMs;
    QVERIFY(c.renderer.RefreshOverlay());
    QCOMPARE(c.readout(), result);
}

void TestDayChartDraw::exportNeedsMoreThanTwoBars()
{
    Chart c;
    c.bars = { makeBar(0, 10, 11, 9, 10), makeBar(1, 10, 11, 9, 10) };
    c.bars[0].markCode = 'B';
    QVERIFY(c.draw());
    QStringList list { QStringLiteral("kept") };
    // Two bars are too few: the list is left as it was, not cleared.
    c.renderer.ExportDecisionPerformance(list);
    QCOMPARE(list, QStringList { QStringLiteral("kept") });
}

void TestDayChartDraw::exportTradesAtTheMarks_data()
{
    QTest::addColumn<QByteArray>("marks"); // bars 0-3; bar 4 is the total
    QTest::addColumn<QStringList>("middleResults");
    QTest::addColumn<QStringList>("decisionResults");
    QTest::addColumn<QString>("middleTotal");
    QTest::addColumn<QString>("decisionTotal");
    // Middle prices 10, 12, 14, 16; traded decision prices 9 (inside the
    // range), 13 (20 is outside: the open), 13 (inside), 17 (the open).
    QTest::newRow("long then short") << QByteArray("B S ") << QStringList { "", "", "4.00", "" }
                                     << QStringList { "", "", "4.00", "" } << QStringLiteral("4.00")
                                     << QStringLiteral("4.00");
    QTest::newRow("short then long") << QByteArray("S B ") << QStringList { "", "", "-4.00", "" }
                                     << QStringList { "", "", "-4.00", "" } << QStringLiteral("-4.00")
                                     << QStringLiteral("-4.00");
    QTest::newRow("each mark closes the one before")
        << QByteArray("BSBS") << QStringList { "", "2.00", "-2.00", "2.00" }
        << QStringList { "", "4.00", "0.00", "4.00" } << QStringLiteral("2.00") << QStringLiteral("8.00");
    QTest::newRow("no marks") << QByteArray("    ") << QStringList { "", "", "", "" } << QStringList { "", "", "", "" }
                              << QStringLiteral("0.00") << QStringLiteral("0.00");
}

void TestDayChartDraw::exportTradesAtTheMarks()
{
    QFETCH(QByteArray, marks);
    QFETCH(QStringList, middleResults);
    QFETCH(QStringList, decisionResults);
    QFETCH(QString, middleTotal);
    QFETCH(QString, decisionTotal);
    Chart c;
    // Bar 4's decision price is 0; it forms the total row.
    const double decision[] = { 9, 20, 13, 30, 0 };
    for (int i = 0; i < 5; ++i) {
        // Middle prices are 10 + 2i, and each bar's range is mid - 2 to mid + 2.
        const double mid = 10 + 2 * i;
        c.bars.push_back(makeBar(i, mid + 1, mid + 2, mid - 2, mid));
        c.bars.back().decisionPrice = decision[i];
        // Bar 4 always carries B, the status the total row shows.
        c.bars.back().markCode = i < 4 ? marks[i] : 'B';
        qsnprintf(c.bars.back().dateText, DayBar::kDateTextSize, "2024/01/%02d", i + 1);
    }
    // The fifth bar is a forecast bar.
    c.bars.back().barTime = 0;
    QVERIFY(c.draw());
    QStringList list;
    c.renderer.ExportDecisionPerformance(list);
    // A header, four trade rows and the total row.
    QCOMPARE(list.size(), 6);
    // Fields are padded to fixed widths, so each is trimmed before comparing.
    auto fields = [&](int row) {
        QStringList f = list[row].split(QLatin1Char(','));
        for (QString& x : f)
            x = x.trimmed();
        return f;
    };
    QCOMPARE(fields(0),
        (QStringList { editionText("編號", "编号"), editionText("日期", "日期"), editionText("狀態", "状态"),
            editionText("中間價", "中间价"), editionText("績效", "绩效"), editionText("決策價", "决策价"),
            editionText("績效", "绩效") }));
    // In the BSBS row: middle 12 - 10 = 2.00, then a short from 12 to 14 = -2.00, then 16 - 14 =
    // 2.00; decision 13 - 9 = 4.00, 13 - 13 = 0.00 and 17 - 13 = 4.00, for totals of 2.00 and
    // 8.00.
    const QString traded[] = { "9.00", "13.00", "13.00", "17.00" };
    for (int i = 0; i < 4; ++i) {
        const QStringList f = fields(i + 1);
        QCOMPARE(f.size(), 7);
        QCOMPARE(f[0], QString::number(i + 1));
        QCOMPARE(f[1], QStringLiteral("2024/01/%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        const QString status = marks[i] == 'B' ? editionText("多", "多")
            : marks[i] == 'S'                  ? editionText("空", "空")
                                               : "";
        QCOMPARE(f[2], status);
        QCOMPARE(f[3], QString::number(10 + 2 * i) + ".00");
        QCOMPARE(f[4], middleResults[i]);
        QCOMPARE(f[5], traded[i]);
        QCOMPARE(f[6], decisionResults[i]);
    }
    QCOMPARE(fields(5),
        (QStringList {
            "5", editionText("總 績 效", "总 绩 效"), editionText("多", "多"), "", middleTotal, "", decisionTotal }));
    // The fixed widths of the list window.
    QCOMPARE(list[1].section(QLatin1Char(','), 0, 0), QStringLiteral("   1"));
    // The middle price field is eight characters wide.
    QCOMPARE(list[1].section(QLatin1Char(','), 3, 3).size(), 8);
}

void TestDayChartDraw::suggestedPriceBoundaries_data()
{
    // The open is factor x d (d = 100), computed as the tables compare it.
    QTest::addColumn<char>("status");
    QTest::addColumn<double>("openFactor");
    QTest::addColumn<double>("priceFactor");
    // 1.025 d gives 1.015 d but 1.0249 d gives 1.01 d: the boundary value belongs to the upper
    // band.
    QTest::newRow("buy: o = 1.025 d") << 'B' << 1.025 << 1.015;
    QTest::newRow("buy: just under 1.025 d") << 'B' << 1.0249 << 1.01;
    QTest::newRow("buy: o = 1.02 d") << 'A' << 1.02 << 1.01;
    QTest::newRow("buy: o = 1.005 d") << 'b' << 1.005 << 1.005;
    QTest::newRow("buy: o = d") << 'B' << 1.0 << 1.002;
    // Just under d takes the 1.005 d band, while exactly d gives 1.002 d.
    QTest::newRow("buy: just under d") << 'B' << 0.9999 << 1.005;
    QTest::newRow("buy: o = 0.995 d") << 'B' << 0.995 << 1.006;
    QTest::newRow("buy: o = 0.99 d") << 'B' << 0.99 << 1.007;
    QTest::newRow("buy: o = 0.985 d") << 'B' << 0.985 << 1.006;
    QTest::newRow("buy: o = 0.98 d") << 'B' << 0.98 << 1.005;
    QTest::newRow("sell: o = 0.975 d") << 'S' << 0.975 << 0.98;
    // The sell bands mirror the buy ones: 0.975 d gives 0.98 d, just over it 0.985 d.
    QTest::newRow("sell: just over 0.975 d") << 'S' << 0.9751 << 0.985;
    QTest::newRow("sell: o = 0.995 d") << 'P' << 0.995 << 0.996;
    QTest::newRow("sell: o = d") << 's' << 1.0 << 0.999;
    QTest::newRow("sell: just over d") << 'S' << 1.0001 << 0.996;
    QTest::newRow("sell: o = 1.005 d") << 'S' << 1.005 << 0.997;
    QTest::newRow("sell: o = 1.01 d") << 'S' << 1.01 << 0.998;
    QTest::newRow("sell: o = 1.015 d") << 'S' << 1.015 << 0.999;
    // A status that is neither buy nor sell gives 0.
    QTest::newRow("no buy or sell status") << 'H' << 1.0 << 0.0;
}

void TestDayChartDraw::suggestedPriceBoundaries()
{
    QFETCH(char, status);
    QFETCH(double, openFactor);
    QFETCH(double, priceFactor);
    const double d = 100;
    // A range wide enough that neither the low nor the high moves the price.
    DayBar b = makeBar(0, openFactor * d, 200, 1, 100);
    b.decisionPrice = d;
    // The exact double comparison needs the product computed the same way on both sides, as the
    // data comment says.
    QCOMPARE(suggestedPrice(status, b), priceFactor * d);
}

QTEST_MAIN(TestDayChartDraw)
#include "tst_daychartdraw.moc"
