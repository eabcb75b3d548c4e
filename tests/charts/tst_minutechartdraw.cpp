// The minute chart's drawing pass and its keys, over a loaded engine: the
// view after a load, candle colors, glyphs of the signal walk, the sub-panes
// of the kind that folds big investors, and the selection the keys move.
#include "charts/C_K_CHART_MIN.h"
#include "charts/DayChartLayout.h"
#include "charts/MinuteChartRenderer.h"
#include "feed/core/StockNameTable.h"
#include "sim/SimMinuteBars.h"
#include "support/NameListFixtures.h"

#include <QDir>
#include <QGuiApplication>
#include <QTest>

#include <memory>

using namespace vxap;
using sim::SimMinuteBar;
using sim::SimMinuteBars;

namespace {

// Time of bar 0. Bars follow 600 seconds apart.
constexpr qint32 kNineAm = 1704186000;

// n bars around 100: bar i rises when i % 3 == 0, falls when i % 3 == 1 and
// is flat otherwise; signals from `signals` by index.
QList<SimMinuteBar> series(int n, const QMap<int, QByteArray>& signals = {})
{
    QList<SimMinuteBar> bars;
    for (int i = 0; i < n; ++i) {
        SimMinuteBar b;
        // Time −1 makes the last bar the forecast bar. The readout test shows the forecast label
        // for bar 99.
        b.time = i == n - 1 ? -1 : kNineAm + i * 600;
        // The base cycles through 100, 100.5 … 103 with period 7. The highs and lows span 98 to
        // 105, which priceScaleIgnoresMissingPrices expects as the scale.
        const double base = 100 + (i % 7) * 0.5;
        b.open = base;
        b.close = i % 3 == 0 ? base + 1 : i % 3 == 1 ? base - 1 : base;
        b.high = base + 2;
        b.low = base - 2;
        b.decision = base;
        b.navigation = base - 0.5;
        b.retailStorage = i % 5 - 2;
        b.midStorage = i % 4 - 1;
        b.bigStorage = 3 * (i % 3) - 2;
        b.mainForceStorage = i % 6 - 3;
        b.big = 7;
        b.storageMove = i % 5 - 2;
        b.storageTrend = i;
        // QMap::value gives an empty byte array for indexes not in the map, so those bars carry no
        // signal.
        b.signal = signals.value(i);
        bars.push_back(b);
    }
    return bars;
}

// Member order matters: the image is built first, the engine draws into it, and the renderer takes
// both. The engine uses period 10 and edition flag false, the traditional edition, so readout
// labels use traditional characters.
struct Chart {
    QImage image { 900, 600, QImage::Format_RGB32 };
    C_K_CHART_MIN engine { &image, 10, false };
    MinuteChartRenderer renderer { engine, &image };

    // Version 1.19 makes loads check the payload's period. The draw pass runs the renderer, so any
    // engine redraw repaints the image.
    explicit Chart(const StockNameTable& table)
    {
        engine.setStockTable(&table);
        engine.setServiceVersion(1.19);
        engine.setDrawPass([this] { renderer.draw(); });
    }
    // The full load fills the bars, and the storage load adds the storage values and triggers the
    // redraw that the checks inspect.
    void load(const QByteArray& code, const QList<SimMinuteBar>& bars)
    {
        const QByteArray p = SimMinuteBars::fullPayload({ code, 10 }, 2, bars);
        engine.LoadMinuteFull(p.constData(), int(p.size()), code);
        const QByteArray s = SimMinuteBars::storagePayload({ code, 10 }, bars);
        engine.LoadMinuteStorage(s.constData(), int(s.size())); // redraws
    }
    // Alpha is masked off so pixels compare against rgb() values.
    QRgb at(double x, double y) const { return image.pixel(int(x), int(y)) & 0xFFFFFF; }
    // Per-bar geometry from the last draw. Bars out of view have step 0.
    const BarGeometry& g(int i) const { return renderer.geometry()[std::size_t(i)]; }
    // Writes the image to the working directory so the drawing can be inspected.
    void save(const char* name) const { image.save(QDir::current().filePath(QLatin1String(name))); }
};

constexpr QRgb rgb(int r, int g, int b)
{
    return qRgb(r, g, b) & 0xFFFFFF;
}

} // namespace

class TestMinuteChartDraw : public QObject {
    Q_OBJECT

    StockNameTable table { false };

private Q_SLOTS:
    // Loads the two records the tests draw: 2330 of kind 3 and TX00 of kind 5.
    void initTestCase()
    {
        QVERIFY(test::loadRecords(
            table, { test::stockRecord(3, 1, "2330", "n", 0, false), test::stockRecord(5, 2, "TX00", "n", 0, false) }));
    }

    // 100 bars and 61 in view: the first visible bar is 100 − 61 = 39. Each bar gets chartWidth /
    // 61, bar 99 ends at the chart's right edge, and the selection starts on bar 98.
    void sixtyOneBarsInViewAfterALoadOf100()
    {
        Chart c(table);
        c.load("2330", series(100));
        QCOMPARE(c.engine.firstVisible(), 39);
        const int w = c.renderer.frameInfo().chartWidth;
        QCOMPARE(c.g(39).left, 0.0);
        QCOMPARE(c.g(39).step, double(w) / 61);
        QCOMPARE(c.g(99).right, double(w));
        QCOMPARE(c.g(38).step, 0.0); // out of view
        QCOMPARE(c.renderer.selectedBar(), 98); // the last real bar
    }

    void priceScaleIgnoresMissingPrices()
    {
        // The forecast bar often comes without a decision or navigation
        // price, and a bar may have no low: none of them pulls the scale
        // down to 0.
        Chart c(table);
        QList<SimMinuteBar> bars = series(100);
        bars[99].decision = 0;
        bars[99].navigation = 0;
        bars[98].low = 0;
        c.load("2330", bars);
        const K_CHAR_FRAME_INFO& info = c.renderer.frameInfo();
        // Bar 98's low of 0 is skipped. 98 is base 100 − 2, and the top is 103 + 2 from bars with
        // i % 7 == 6.
        QCOMPARE(info.scaleBottom, 98.0); // the lowest low in view
        QCOMPARE(info.scaleTop, 105.0);
        const int bandBottom = info.priceAreaTop + info.priceAreaHeight - MinuteChartRenderer::kMargin;
        // The scale's ends map to the price band inset by kMargin at both edges.
        QCOMPARE(priceToY(info, 98.0), double(bandBottom));
        QCOMPARE(priceToY(info, 105.0), double(info.priceAreaTop + MinuteChartRenderer::kMargin));
    }

    // Bar 93 rises (93 % 3 == 0), bar 94 falls and bar 95 is flat. Bar 99, the forecast bar, is
    // made to rise in the test and is drawn yellow anyway.
    void candleColors_data()
    {
        QTest::addColumn<int>("bar");
        QTest::addColumn<bool>("outline");
        QTest::addColumn<uint>("color");
        QTest::newRow("rising: an outline in the up color") << 93 << true << uint(rgb(255, 0, 0));
        QTest::newRow("falling: filled, down color") << 94 << false << uint(rgb(0, 128, 0));
        QTest::newRow("unchanged: filled, center color") << 95 << false << uint(rgb(0, 0, 0));
        QTest::newRow("rising forecast bar: a yellow outline") << 99 << true << uint(rgb(230, 230, 0));
    }

    // The body's left edge at mid-height carries the candle's color. When the body is taller than
    // 2 pixels, a pixel 2 in from that edge is white only for an outlined candle.
    void candleColors()
    {
        QFETCH(int, bar);
        QFETCH(bool, outline);
        QFETCH(uint, color);
        Chart c(table);
        QList<SimMinuteBar> bars = series(100);
        bars[99].open = 101;
        bars[99].close = 102; // a forecast bar that rises is still yellow
        c.load("2330", bars);
        c.save("minute_candles.png");
        const BarGeometry& g = c.g(bar);
        const double top = std::min(g.yOpen, g.yClose), bottom = std::max(g.yOpen, g.yClose);
        QCOMPARE(c.at(g.left, (top + bottom) / 2), color); // the body's left edge
        if (bottom - top > 2) {
            const QRgb inside = c.at(g.left + 2, (top + bottom) / 2); // off the wick
            QCOMPARE(inside == rgb(255, 255, 255), outline);
        }
    }

    // Bar 90 carries the stop text. PS draws a filled circle, LS a hollow one, and with the marks
    // switch off neither is drawn.
    void signalGlyphs_data()
    {
        QTest::addColumn<QByteArray>("stop");
        QTest::addColumn<bool>("buySell");
        QTest::addColumn<bool>("ringCentreSet");
        QTest::addColumn<bool>("ringEdgeSet");
        QTest::newRow("PS: filled circle") << QByteArray("PS") << true << true << true;
        QTest::newRow("LS: hollow circle") << QByteArray("LS") << true << false << true;
        QTest::newRow("switch off: nothing") << QByteArray("LS") << false << false << false;
    }

    // Puts a 'B' on bar 80 and the stop on bar 90. It then samples the arrow 12 pixels below bar
    // 80's low, and the stop circle's centre and top edge above bar 90's high.
    void signalGlyphs()
    {
        QFETCH(QByteArray, stop);
        QFETCH(bool, buySell);
        Chart c(table);
        c.renderer.switches().buySellMarks = buySell;
        c.load("2330", series(100, { { 80, "B" }, { 90, stop } }));
        if (buySell)
            c.save(stop == "PS" ? "minute_glyphs_ps.png" : "minute_glyphs_ls.png");
        // B: the arrow's head below the low, in the buy color.
        const BarGeometry& b = c.g(80);
        QCOMPARE(c.at(b.centre, b.yLow + 12) == rgb(255, 0, 255), buySell);
        // The stop above the high in the sell color (black): a circle as
        // wide as the glyph, one step (5 pixels) above the high.
        const BarGeometry& s = c.g(90);
        // The circle's width is the bar step, but never less than 7 pixels.
        const double w = std::max(s.step, 7.0);
        const double nearEdge = s.yHigh - 5;
        QTEST(c.at(s.centre, nearEdge - w / 2) == rgb(0, 0, 0), "ringCentreSet");
        // The edge pixel may fall on either of two rows, depending on rounding, so either one
        // counts.
        QTEST(c.at(s.centre, nearEdge - w) == rgb(0, 0, 0) || c.at(s.centre, nearEdge - w + 1) == rgb(0, 0, 0),
            "ringEdgeSet");
        // The alert flag on the buy bar is set only when the marks are drawn.
        QCOMPARE(c.engine.bars()[80].alertShown != 0, buySell);
    }

    // Kind 3 gets four energy sub-pane units and a big-investor caption. Kind 5 gets three and
    // none, since its big investors are folded into the main force. Both show the main-force line.
    void bigInvestorPaneFoldedForKind5_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<int>("units");
        QTest::addColumn<bool>("bigCaption");
        QTest::newRow("kind 3: four energy panes") << QByteArray("2330") << 4 << true;
        QTest::newRow("kind 5: no big investors") << QByteArray("TX00") << 3 << false;
    }

    void bigInvestorPaneFoldedForKind5()
    {
        QFETCH(QByteArray, code);
        Chart c(table);
        c.renderer.switches().energyMarks = true;
        c.load(code, series(100));
        QTEST(c.renderer.frameInfo().subPaneUnits, "units");
        const QStringList lines = c.renderer.readoutText();
        const bool big = std::any_of(
            lines.begin(), lines.end(), [](const QString& l) { return l.startsWith(QStringLiteral("庫存大戶")); });
        QTEST(big, "bigCaption");
        QVERIFY(std::any_of(
            lines.begin(), lines.end(), [](const QString& l) { return l.startsWith(QStringLiteral("庫存主力")); }));
    }

    // With only the bar-trend pane on, the price area keeps 55 % of the height below priceAreaTop,
    // and the remainder is halved. One pane still uses one unit of that half height.
    void spareUnitWithOnePane()
    {
        Chart c(table);
        c.renderer.switches().barTrend = true;
        c.load("2330", series(100));
        const K_CHAR_FRAME_INFO& info = c.renderer.frameInfo();
        const int rest = info.imageHeight - info.priceAreaTop;
        QCOMPARE(info.subPaneUnits, 1);
        QCOMPARE(info.subPaneUnitHeight, (rest - int(0.55 * rest)) / 2);
    }

    // From the 98/39 start: Home selects the first visible bar; Left twice gives 96; Right stops
    // at the forecast bar 99. Up moves the view 10 later (39 → 49) up to count − 15 = 85, Down
    // moves it 10 earlier, and Left at the first visible bar scrolls the view rather than the
    // selection.
    void keys_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("firstVisible");
        QTest::newRow("End") << QList<int> { Qt::Key_Home, Qt::Key_End } << 98 << 39;
        QTest::newRow("Home") << QList<int> { Qt::Key_Home } << 39 << 39;
        QTest::newRow("Left") << QList<int> { Qt::Key_Left, Qt::Key_Left } << 96 << 39;
        QTest::newRow("Right to the forecast bar")
            << QList<int> { Qt::Key_Right, Qt::Key_Right, Qt::Key_Right } << 99 << 39;
        QTest::newRow("Up") << QList<int> { Qt::Key_Up } << 98 << 49;
        QTest::newRow("Up stops at count - 15")
            << QList<int> { Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up } << 98 << 85;
        QTest::newRow("Down") << QList<int> { Qt::Key_Down } << 98 << 29;
        QTest::newRow("Left at the first bar scrolls") << QList<int> { Qt::Key_Home, Qt::Key_Left } << 39 << 29;
    }

    // Every key must report handled. After the keys, the readout's date line follows the
    // selection. The readout must change whenever the selection left bar 98, and the unbound key A
    // must be refused.
    void keys()
    {
        QFETCH(QList<int>, keys);
        Chart c(table);
        c.load("2330", series(100));
        const QStringList before = c.renderer.readoutText();
        for (int k : keys)
            QVERIFY(c.renderer.HandleKey(k));
        QTEST(c.renderer.selectedBar(), "selected");
        QTEST(c.engine.firstVisible(), "firstVisible");
        const int sel = c.renderer.selectedBar();
        // The date line; the forecast bar's label in the edition's own characters.
        QCOMPARE(c.renderer.readoutText().value(1),
            sel == 99 ? QStringLiteral("  ----預測----  ")
                      : QString::fromLatin1(c.engine.timeLabel(kNineAm + sel * 600)));
        if (sel != 98)
            QVERIFY(c.renderer.readoutText() != before);
        QVERIFY(!c.renderer.HandleKey(Qt::Key_A));
    }

    // Plus moves the pointer row up one pixel and Minus moves it down one. The selected bar stays
    // at 98.
    void pointerRowKeys()
    {
        Chart c(table);
        c.load("2330", series(100));
        const int y = c.renderer.pointerY();
        c.renderer.HandleKey(Qt::Key_Plus);
        QCOMPARE(c.renderer.pointerY(), y - 1);
        c.renderer.HandleKey(Qt::Key_Minus);
        c.renderer.HandleKey(Qt::Key_Minus);
        QCOMPARE(c.renderer.pointerY(), y + 1);
        QCOMPARE(c.renderer.selectedBar(), 98);
    }

    // A click just inside bar 50's left edge selects it. A click past the chart's width is refused
    // and keeps bar 50 selected.
    void mouseSelectsWithTheFixedStep()
    {
        Chart c(table);
        c.load("2330", series(100));
        const BarGeometry& g = c.g(50);
        QVERIFY(c.renderer.SelectBarAt(true, int(g.left) + 1, 200));
        QCOMPARE(c.renderer.selectedBar(), 50);
        QVERIFY(!c.renderer.SelectBarAt(true, c.renderer.frameInfo().chartWidth + 5, 200));
        QCOMPARE(c.renderer.selectedBar(), 50);
    }

    // Bar 60 has base 102, so high 104 and low 100 give a middle of 102.00. The status line must
    // show the buy reference with that price.
    void statusOfTheSelectedBar()
    {
        Chart c(table);
        c.load("2330", series(100, { { 60, "B" } }));
        c.renderer.SelectBarAt(true, int(c.g(60).centre), 200);
        const QStringList lines = c.renderer.readoutText();
        // Kind 3: plain wording; the middle of high and low, tick-rounded.
        const double middle = RoundToTick((c.engine.bars()[60].high + c.engine.bars()[60].low) / 2, false, false);
        QVERIFY2(
            lines.contains(QStringLiteral("狀態：參考買進 %1").arg(middle, 0, 'f', 2)), qPrintable(lines.join('|')));
    }
};

// Unlike the other two files, this one creates a GUI application object, as the rendering tests
// use it.
QTEST_MAIN(TestMinuteChartDraw)
#include "tst_minutechartdraw.moc"
