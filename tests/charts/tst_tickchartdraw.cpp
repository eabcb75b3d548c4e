// The trend chart's drawing: the layout of the full and the small chart,
// the price pane, lines, hour lines and volume bars, the quote panel with
// its book bars and value colours, the fading highlight, a live tick's
// partial redraw against a whole one, and the selection by mouse and keys.
// Pictures are checked pixel by pixel; the payloads come from the simulated
// service's encoder.
#include "charts/TickChartRenderer.h"
#include "feed/core/StockNameTable.h"
#include "sim/SimTicks.h"
#include "support/NameListFixtures.h"

#include <QDir>
#include <QTest>

#include <memory>

using namespace vxap;
using namespace vxap::sim;

namespace {

// The background colour the renderer paints over the whole image; Chart fills the image black
// first, so any pixel that still equals kBack was painted by the draw. The selection test also
// derives its XOR colour from it.
constexpr QRgb kBack = qRgb(20, 0, 20);

QRgb at(const QImage& image, int x, int y)
{
    // QImage::pixel on a Format_RGB32 image returns the alpha byte as 0xFF, as qRgb does, so
    // direct comparisons with qRgb values work. countColor masks both sides anyway.
    return image.pixel(x, y);
}

// Counts the pixels of r whose RGB equals color, ignoring alpha. QRect's right() and bottom() are
// inclusive, so QRect(0, 0, 200, 10) scans x 0..199 and y 0..9, which is 2000 pixels.
int countColor(const QImage& image, const QRect& r, QRgb color)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += (at(image, x, y) & 0xFFFFFF) == (color & 0xFFFFFF) ? 1 : 0;
    return n;
}

// Close 100, limits 110 and 90, a book whose volumes are all distinct.
SimTickQuote makeQuote(double last = 101)
{
    SimTickQuote q;
    q.sequence = 1;
    q.k[8] = 100;
    q.k[7] = 100.5;
    q.k[5] = 102;
    q.k[6] = 99;
    q.k[1] = last;
    q.k[4] = 5000;
    q.k[3] = 7;
    q.k[11] = 123;
    // Slot tables for the five book levels: bid prices, ask prices and bid volumes. The ask
    // volumes go to the odd slots 21..29 below. Bids fall from 100.9 to 100.5, asks rise from
    // 101.1 to 101.5, and bid volumes run 10..50.
    const int bids[] = { 9, 13, 15, 17, 19 };
    const int asks[] = { 10, 22, 24, 26, 28 };
    const int bidVolumes[] = { 12, 14, 16, 18, 20 };
    for (int i = 0; i < 5; ++i) {
        q.k[std::size_t(bids[i])] = 100.9 - 0.1 * i;
        q.k[std::size_t(bidVolumes[i])] = 10 * (i + 1);
        q.k[std::size_t(asks[i])] = 101.1 + 0.1 * i;
    }
    // The ask volumes 60..100 continue the bid volumes, so the ten book volumes are 10..100 in
    // steps of 10 and sum to 550, with a bid share of 150. The book bar test relies on both sums.
    q.k[21] = 60;
    q.k[23] = 70;
    q.k[25] = 80;
    q.k[27] = 90;
    q.k[29] = 100;
    q.k[34] = 110;
    q.k[35] = 90;
    q.k[30] = 0;
    q.k[31] = 3;
    q.k[32] = 0;
    q.k[33] = 0;
    return q;
}

// From 9:00 every 30 s, a small walk around the close; volumes 1..9.
QList<SimTick> makeTicks(int n, float base = 100.0f)
{
    QList<SimTick> ticks;
    for (int i = 0; i < n; ++i) {
        // (i * 7) % 11 runs over 0..10, so the offset is -5..5 tenths and each price stays within
        // base ± 0.5. For example, i = 1 gives 100.2 and i = 2 gives 99.8. Time 32400 s is 9:00,
        // so tick 120 falls at 36000 s, which is 10:00.
        const float price = base + float((i * 7) % 11 - 5) * 0.1f;
        // The average is a constant base + 0.05, so the average line lies on one row. The volume
        // cycles 1..9, so every ninth tick from index 8 carries the largest volume.
        ticks.append({ 32400 + 30 * i, price, base + 0.05f, quint32(1 + i % 9) });
    }
    return ticks;
}

// Members are destroyed in reverse order. The renderer, declared last, goes first while the engine
// and image it refers to still exist, and the engine goes before the name table it was given.
struct Chart {
    StockNameTable table { false };
    std::unique_ptr<C_TICK_CHART> engine;
    QImage image;
    std::unique_ptr<TickChartRenderer> renderer;

    explicit Chart(C_TICK_CHART::Mode mode = C_TICK_CHART::Full, QSize size = QSize(800, 600))
        : image(size, QImage::Format_RGB32)
    {
        // Each record is serialised into a zero-filled buffer of the fixed record size and the
        // buffers are concatenated into one record file. The codes 2330 and BXYZ are kind 1 and
        // AFUT is kind 5; the tests below pick among them.
        QByteArray records;
        for (const STOCK_NAME& s :
            { test::stockRecord(1, 0, "2330", "NAME", 0, false), test::stockRecord(5, 0, "AFUT", "NAME", 0, false),
                test::stockRecord(1, 0, "BXYZ", "NAME", 0, false) }) {
            QByteArray r(STOCK_NAME::kRecordSize, '\0');
            s.toBytes(r.data());
            records += r;
        }
        table.loadRecordFile(records);
        engine = std::make_unique<C_TICK_CHART>(mode, false);
        engine->setStockTable(&table);
        // The image is filled black before the renderer exists, so areas the renderer leaves
        // untouched stay black rather than holding uninitialised memory.
        image.fill(Qt::black);
        renderer = std::make_unique<TickChartRenderer>(*engine, &image);
    }
    // Returns whether the engine accepted the payload. Callers wrap it in QVERIFY, so a refused
    // payload fails the test before any pixel is checked.
    bool load(const QByteArray& payload) { return engine->LoadTicks(payload.constData(), int(payload.size()), {}); }
    bool full(const QByteArray& code, const SimTickQuote& q, int expected, const QList<SimTick>& ticks)
    {
        return load(tickFullPayload(code, q, expected, ticks));
    }
    void draw() { renderer->draw(); }
    // The full chart's layout has one pane and the small chart's has two, so only half 0 is
    // meaningful in Full mode.
    const TickPaneLayout& pane(int half = 0) const { return renderer->layout().panes[std::size_t(half)]; }
    // Indexes the series' tick array. That array is sized to the expected count rather than the
    // loaded count, so indices past the loaded ticks reach unfilled slots.
    const TickRecord& tick(int i) const { return engine->series().ticks[std::size_t(i)]; }
};

// Writes into the current working directory for inspection after a run; the result of save is
// ignored, so a failed write does not fail a test.
void savePicture(const QImage& image, const char* name)
{
    image.save(QDir::current().filePath(QLatin1String(name)));
}

} // namespace

class TestTickChartDraw : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layoutOfBothCharts_data()
    {
        // Mode is an int cast to C_TICK_CHART::Mode: 0 is Full and 1 is Small, matching the casts
        // in the test body.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("fontSize");
        QTest::addColumn<bool>("bold");
        // Full chart: bold only above 10.
        QTest::newRow("full, size 10 is not bold") << 0 << QSize(700, 499) << 10 << false;
        QTest::newRow("full, size 11 is bold") << 0 << QSize(700, 500) << 11 << true;
        QTest::newRow("full, large") << 0 << QSize(1500, 900) << 19 << true;
        // Small chart: never bold.
        QTest::newRow("small") << 1 << QSize(1200, 400) << 23 << false;
    }
    void layoutOfBothCharts()
    {
        QFETCH(int, mode);
        QFETCH(QSize, size);
        QFETCH(int, fontSize);
        QFETCH(bool, bold);
        const auto m = C_TICK_CHART::Mode(mode);
        // The font depends on mode and image size, and the layout is computed from that font.
        // Every expected width below is measured with the same font, so the checks hold for
        // whichever font family the platform supplies.
        const QFont font = tickChartFont(m, QFont().family(), size.width(), size.height());
        const TickChartLayout l = layoutTickChart(m, size.width(), size.height(), font);
        QCOMPARE(l.fontSize, fontSize);
        QCOMPARE(l.bold, bold);
        const QFontMetrics fm(font);
        if (m == C_TICK_CHART::Full) {
            QCOMPARE(l.paneCount, 1);
            // The quote panel is as wide as a 24-character string of digits in the chart font and
            // ends at the image's last column.
            QCOMPARE(l.panel.width(), fm.horizontalAdvance(QStringLiteral("012345678901234567890123")));
            QCOMPARE(l.panel.right(), size.width() - 1);
            // The margin is 3% of the height, truncated: 600 rows give 18 and 499 rows give
            // int(14.97) = 14. The volume pane takes 30% of what remains. For 600 rows that is
            // int(0.3 × 582) = 174, so volumeTop = 582 − 174 = 408, which is also the price pane's
            // bottom.
            const int margin = int(0.03 * size.height());
            QCOMPARE(l.margin, margin);
            const TickPaneLayout& p = l.panes[0];
            QCOMPARE(p.volumeBottom, size.height() - margin);
            QCOMPARE(p.volumeBottom - p.volumeTop, int(0.3 * (size.height() - margin)));
            QCOMPARE(p.priceBottom, p.volumeTop);
            QCOMPARE(l.lineHeight, fm.height());
        } else {
            QCOMPARE(l.paneCount, 2);
            // The small chart packs its text lines at 90% of the font's height, truncated.
            QCOMPARE(l.lineHeight, int(0.9 * fm.height()));
            // Full width, a title line, no volume pane.
            for (const TickPaneLayout& p : l.panes) {
                QCOMPARE(p.right, size.width());
                QCOMPARE(p.priceTop, p.area.top() + l.lineHeight);
                QCOMPARE(p.volumeTop, p.volumeBottom);
            }
            // The halves split at height / 2. For 300 rows the upper pane ends at 148 and the
            // lower starts at 151, leaving rows 149 and 150 for the white divider that
            // smallChartDrawsTwoHalves checks.
            QCOMPARE(l.panes[0].area.bottom(), size.height() / 2 - 2);
            QCOMPARE(l.panes[1].area.top(), size.height() / 2 + 1);
        }
        // Both layouts size the left column for eight digits and the right column for the text
        // "10.00%".
        QCOMPARE(l.leftColumn, fm.horizontalAdvance(QStringLiteral("00000000")));
        QCOMPARE(l.rightColumn, fm.horizontalAdvance(QStringLiteral("10.00%")));
    }

    void noChartWithoutTicksOrClose_data()
    {
        QTest::addColumn<double>("close");
        QTest::addColumn<int>("ticks");
        QTest::newRow("no ticks") << 100.0 << 0;
        QTest::newRow("previous close 0") << 0.0 << 20;
    }
    void noChartWithoutTicksOrClose()
    {
        QFETCH(double, close);
        QFETCH(int, ticks);
        // Each row reaches the same blank chart a different way: with no ticks at all, or with
        // ticks but a previous close of 0.
        Chart c;
        SimTickQuote q = makeQuote();
        q.k[8] = close;
        QVERIFY(c.full("2330", q, 100, makeTicks(ticks)));
        c.draw();
        // The plot runs from column 0 to the pane's right edge over the full height. Every pixel
        // must be background, so no close line, price line, level or hour label may be drawn.
        const QRect plot(0, 0, c.pane().right, c.image.height());
        QCOMPARE(countColor(c.image, plot, kBack), plot.width() * plot.height());
        // The quote panel is still there: the stock in yellow, the book.
        const QRect panel = c.renderer->layout().panel;
        QVERIFY(countColor(c.image, panel, qRgb(255, 255, 0)) > 20);
        // Value box 21 is still laid out, so the book is drawn even when the chart itself is not.
        QVERIFY(!c.renderer->panel().valueBox(21).isEmpty());
    }

    void flatDayBandIsTenPercent()
    {
        Chart c;
        QList<SimTick> ticks = makeTicks(40);
        // Every price equals the close of 100, so the data give no range and the band falls back
        // to 10, which is 10% of the close.
        for (SimTick& t : ticks)
            t.price = 100;
        QVERIFY(c.full("2330", makeQuote(100), 100, ticks));
        c.draw();
        QCOMPARE(c.renderer->band().halfRange, 10.0);
        // The close is the middle line: red, 3 rows, under the white price line.
        const TickPaneLayout& p = c.pane();
        const int y = c.renderer->priceY(100);
        // The close sits exactly on the middle row of the price pane, using integer division of
        // the pane's height.
        QCOMPARE(y, p.priceTop + (p.priceBottom - p.priceTop) / 2);
        // Only 100 slots are expected and 40 are filled, so 20 pixels past the last tick lies in
        // the empty part of the pane.
        const int x = c.tick(39).left + 20; // right of the last tick: the close line alone
        QCOMPARE(at(c.image, x, y - 1), qRgb(255, 0, 0));
        QCOMPARE(at(c.image, x, y + 1), qRgb(255, 0, 0));
        // Between ticks 10 and 11 the flat price line runs on the close's row and is drawn over
        // it, so that row shows white rather than red.
        QCOMPARE(at(c.image, (c.tick(10).left + c.tick(11).left) / 2, y), qRgb(255, 255, 255));
        // The band's edges carry levels, 10% above and below.
        QVERIFY(!c.renderer->levels().above.empty());
        QVERIFY(c.renderer->levels().above.back() <= 110.0);
        QVERIFY(c.renderer->levels().below.back() >= 90.0);
    }

    void linesHoursAndVolumeBars()
    {
        Chart c;
        QVERIFY(c.full("2330", makeQuote(), 300, makeTicks(240)));
        // Home moves the selection to tick 0. Its XOR line then lies far from ticks 100, 120, 143
        // and 150, whose columns are read below.
        c.renderer->handleKey(Qt::Key_Home); // the XOR line away from the ticks checked
        c.draw();
        savePicture(c.image, "tickchart_full.png");
        const TickPaneLayout& p = c.pane();
        // Ticks on their slots, the price in white on its row.
        QCOMPARE(c.tick(100).left, p.lineLeft + 100 * (p.lineRight - p.lineLeft) / 300);
        const TickRecord& t = c.tick(150);
        QCOMPARE(t.y, c.renderer->priceY(t.price));
        QCOMPARE(at(c.image, t.left, t.y), qRgb(255, 255, 255));
        // The volume bar of a tick of volume 9 reaches the pane's top.
        const int i = 143; // 143 % 9 == 8: volume 9, the largest
        // The largest volume scales to the whole volume pane, so its bar covers both the row above
        // volumeBottom and volumeTop itself.
        QCOMPARE(c.tick(i).volume, 9u);
        QCOMPARE(at(c.image, c.tick(i).left, p.volumeBottom - 1), qRgb(255, 255, 0));
        QCOMPARE(at(c.image, c.tick(i).left, p.volumeTop), qRgb(255, 255, 0));
        // The average in orange somewhere on its row.
        const int avgY = c.renderer->priceY(100.05);
        int orange = 0;
        for (int x = p.lineLeft; x < p.lineRight; ++x)
            orange += at(c.image, x, avgY) == qRgb(220, 120, 0) ? 1 : 0;
        QVERIFY(orange > 10);
        // 10:00 begins at tick 120: a dark red line from the top, "10" in
        // the margin beside it.
        const int hourX = c.tick(120).left;
        QCOMPARE(at(c.image, hourX, 1), qRgb(120, 0, 0));
        // The hour label is looked for in a 20-pixel-wide strip starting two columns right of the
        // line, within the bottom margin.
        const QRect label(hourX + 2, c.image.height() - c.renderer->layout().margin, 20, c.renderer->layout().margin);
        QVERIFY(countColor(c.image, label, qRgb(255, 255, 255)) > 3);
        // No line where 9:00 did not begin a new hour after a previous one
        // too close, nor at the next slot.
        QCOMPARE(at(c.image, hourX + 3, 1), kBack);
    }

    void selectionLineIsXor()
    {
        Chart c;
        // A full load sets the series to follow its latest tick, so the selection lands on tick
        // 199 with no key or mouse input.
        QVERIFY(c.full("2330", makeQuote(), 300, makeTicks(200)));
        c.draw();
        // A full load follows the latest tick.
        QCOMPARE(c.renderer->selectedTick(), 199);
        const int x = c.tick(199).left;
        // kBack XOR silver gives (20^192, 0^192, 20^192) = (212, 192, 212). The alpha bytes cancel
        // to 0 under XOR, so both sides are masked to RGB before comparing.
        const QRgb xored = kBack ^ qRgb(192, 192, 192);
        QCOMPARE(at(c.image, x, 2) & 0xFFFFFF, xored & 0xFFFFFF);
        // Selecting tick 50 XORs tick 199's column a second time, restoring its pixels to the
        // background, and draws the line at the new column.
        QVERIFY(c.renderer->selectTickAt(true, c.tick(50).left, 10));
        QCOMPARE(c.renderer->selectedTick(), 50);
        QCOMPARE(at(c.image, x, 2), kBack);
        QCOMPARE(at(c.image, c.tick(50).left, 2) & 0xFFFFFF, xored & 0xFFFFFF);
    }

    void bookBarsFollowTheVolumes()
    {
        Chart c;
        QVERIFY(c.full("2330", makeQuote(), 100, makeTicks(30)));
        c.draw();
        savePicture(c.image, "tickchart_book.png");
        const QRect panel = c.renderer->layout().panel;
        // total is the 550 from makeQuote's ten book volumes. The loop covers bid volume slots 12,
        // 14 and 20 and ask volume slots 21 and 29.
        const int half = panel.width() / 2;
        const double total = 10 + 20 + 30 + 40 + 50 + 60 + 70 + 80 + 90 + 100;
        // Each level's bar starts at the panel's middle, volume / total x
        // 0.4 x half the panel long.
        for (int k : { 12, 14, 20, 21, 29 }) {
            const QRect box = c.renderer->panel().valueBox(k);
            QVERIFY2(!box.isEmpty(), qPrintable(QString::number(k)));
            const int y = box.center().y();
            int length = 0;
            // Yellow pixels are counted on the box's centre row, starting from the panel's middle
            // column and moving right.
            while (at(c.image, panel.left() + half + length, y) == qRgb(255, 255, 0))
                ++length;
            const double v = c.engine->series().quote.value(k);
            // The bar length must equal the truncated value exactly. For example, with a half
            // width of 150 a volume of 100 gives int(100 / 550 × 0.4 × 150) = int(10.9) = 10
            // pixels.
            QVERIFY2(std::abs(length - int(v / total * 0.4 * half)) <= 0, qPrintable(QString::number(k)));
        }
        // The bid/ask bar: red for the bid share 150 / 550 of its inner width.
        const QRect volumeRow = c.renderer->panel().valueBox(9).translated(0, 0);
        Q_UNUSED(volumeRow);
        int red = 0, green = 0;
        // Rows are scanned from the panel's top down to box 28. The first row with any red or
        // green in the right half is taken as the bid/ask bar, and its red and green pixels are
        // counted.
        for (int y = panel.top(); y < c.renderer->panel().valueBox(28).top(); ++y) {
            int r = 0, g = 0;
            for (int x = panel.left() + half; x < panel.right(); ++x) {
                r += at(c.image, x, y) == qRgb(255, 0, 0) ? 1 : 0;
                g += at(c.image, x, y) == qRgb(0, 128, 0) ? 1 : 0;
            }
            if (r + g > 0) {
                red = r;
                green = g;
                break;
            }
        }
        // The bar's inner width is half − 6 pixels and the bid share takes 150 of 550. For a half
        // width of 150 that is int(144 × 150 / 550) = 39 red and 105 green.
        QCOMPARE(red + green, half - 6);
        QCOMPARE(red, int((half - 6) * 150.0 / 550.0));
    }

    void futuresBookShowsThreeLevels()
    {
        Chart c;
        // AFUT is the kind-5 record. In makeQuote's slot tables, book levels four and five are
        // slots 17–20 and 26–29, and these must have no box; levels one to three keep theirs.
        QVERIFY(c.full("AFUT", makeQuote(), 100, makeTicks(30)));
        c.draw();
        for (int k : { 17, 18, 19, 20, 26, 27, 28, 29 })
            QVERIFY2(c.renderer->panel().valueBox(k).isEmpty(), qPrintable(QString::number(k)));
        for (int k : { 9, 12, 13, 15, 10, 21, 24, 25 })
            QVERIFY2(!c.renderer->panel().valueBox(k).isEmpty(), qPrintable(QString::number(k)));
    }

    void valueColours_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("limits"); // the quote carries limit prices
        QTest::addColumn<QRgb>("text");
        QTest::addColumn<QRgb>("back");
        QTest::newRow("at limit up") << 110.0 << true << qRgb(255, 255, 0) << qRgb(128, 0, 0);
        QTest::newRow("above limit up") << 111.0 << true << qRgb(255, 255, 0) << qRgb(128, 0, 0);
        QTest::newRow("at limit down") << 90.0 << true << qRgb(0, 255, 0) << qRgb(0, 128, 128);
        QTest::newRow("above the close") << 100.5 << true << qRgb(255, 63, 63) << kBack;
        QTest::newRow("at the close") << 100.0 << true << qRgb(255, 255, 255) << kBack;
        QTest::newRow("below the close") << 99.5 << true << qRgb(0, 255, 0) << kBack;
        // A zero value is drawn grey rather than judged against the close, which would make it
        // green.
        QTest::newRow("zero") << 0.0 << true << qRgb(128, 128, 128) << kBack;
        // Without limits every positive price would be "at or above" a limit
        // up of 0.
        QTest::newRow("above the close, no limits") << 100.5 << false << qRgb(255, 63, 63) << kBack;
    }
    void valueColours()
    {
        QFETCH(double, value);
        QFETCH(bool, limits);
        QFETCH(QRgb, text);
        QFETCH(QRgb, back);
        // The colours as drawn: the value as the best bid, faded out.
        Chart c;
        SimTickQuote q = makeQuote();
        q.k[9] = value;
        if (!limits)
            q.k[34] = q.k[35] = 0;
        QVERIFY(c.full("2330", q, 100, makeTicks(30)));
        // A full load marks every value as changed, which would paint the highlight over the box.
        // Zeroing slot 9's counter shows the value's resting colours.
        c.engine->series().quote.setChangeCounter(9, 0);
        c.draw();
        const QRect box = c.renderer->panel().valueBox(9);
        QVERIFY(!box.isEmpty());
        // The box's top-left pixel carries the background fill, while the text colour is counted
        // anywhere inside the box.
        QCOMPARE(at(c.image, box.left(), box.top()), back);
        QVERIFY(countColor(c.image, box, text) > 3);
    }

    void highlightFadesIntoTheBackground()
    {
        Chart c;
        QVERIFY(c.full("2330", makeQuote(), 100, makeTicks(30)));
        c.draw();
        // The full-load flag is consumed when read, so the second call returns false.
        QVERIFY(c.renderer->takeFullLoad());
        QVERIFY(!c.renderer->takeFullLoad());
        QVERIFY(c.renderer->highlightPending());
        const QRect box = c.renderer->panel().valueBox(1);
        // Each refresh lowers a highlighted counter by 5, and the box fill is kBack plus the
        // counter in each channel. One refresh gives 95 and (20+95, 0+95, 20+95) = (115, 95, 115).
        // After 19 refreshes the counter is 5, giving (25, 5, 25), and the 20th brings it to 0 and
        // kBack.
        QVERIFY(c.renderer->refreshQuote());
        QCOMPARE(c.engine->series().quote.changeCounter(1), 95);
        QCOMPARE(at(c.image, box.left(), box.top()), qRgb(115, 95, 115));
        for (int i = 2; i <= 19; ++i)
            QVERIFY(c.renderer->refreshQuote());
        QCOMPARE(at(c.image, box.left(), box.top()), qRgb(25, 5, 25));
        QVERIFY(c.renderer->refreshQuote()); // the 20th
        QCOMPARE(at(c.image, box.left(), box.top()), kBack);
        QVERIFY(!c.renderer->highlightPending());
        // Once no counter is left above zero, refreshQuote reports that there is nothing to
        // redraw.
        QVERIFY(!c.renderer->refreshQuote());
        // A live change highlights the changed values alone.
        QVERIFY(c.load(tickLivePayload("2330", makeQuote(101.5), 100, 31, { 32400 + 900, 101.5f, 100.0f, 3 })));
        c.draw();
        QVERIFY(!c.renderer->takeFullLoad());
        QVERIFY(c.renderer->refreshQuote());
        QCOMPARE(at(c.image, box.left(), box.top()), qRgb(115, 95, 115));
        const QRect open = c.renderer->panel().valueBox(7);
        QCOMPARE(at(c.image, open.left(), open.top()), kBack);
    }

    void liveTickRedrawsOnlyItsColumns()
    {
        Chart c;
        QList<SimTick> ticks = makeTicks(300);
        // With 1000 expected slots, each new tick takes a narrow column, so a partial pass is
        // expected to redraw a small area.
        QVERIFY(c.full("2330", makeQuote(), 1000, ticks));
        c.draw();
        QVERIFY(!c.renderer->lastPassPartial());
        for (int n = 301; n <= 305; ++n) {
            // Live tick n goes to index n − 1, 30 s after the one before it, at 100.2, which is
            // inside the walk's range around 100.
            const SimTick t { 32400 + 30 * (n - 1), 100.2f, 100.05f, 4 };
            QVERIFY(c.load(tickLivePayload("2330", makeQuote(100.2), 1000, n, t)));
            c.draw();
            QVERIFY(c.renderer->lastPassPartial());
            // The columns of the tick and the panel rows that changed.
            qint64 area = 0;
            // takeDamage hands over the rectangles the partial pass repainted. Their summed area
            // must stay under an eighth of the image, which is 60000 pixels at 800×600.
            for (const QRect& r : c.renderer->takeDamage())
                area += qint64(r.width()) * r.height();
            QVERIFY2(area < qint64(c.image.width()) * c.image.height() / 8, qPrintable(QString::number(area)));
            // The selection kept following the latest tick through each live load.
            QCOMPARE(c.renderer->selectedTick(), n - 1);
            const QImage partial = c.image.copy();
            // invalidate forces the next draw to repaint the whole picture. The partial and whole
            // results must then match pixel for pixel, so a partial pass that misses a column,
            // label or panel row shows up here.
            c.renderer->invalidate();
            c.draw();
            QVERIFY(!c.renderer->lastPassPartial());
            if (partial != c.image) {
                savePicture(partial, "tickchart_partial.png");
                savePicture(c.image, "tickchart_whole.png");
                QRect differs;
                for (int y = 0; y < partial.height(); ++y)
                    for (int x = 0; x < partial.width(); ++x)
                        if (partial.pixel(x, y) != c.image.pixel(x, y))
                            differs |= QRect(x, y, 1, 1);
                qWarning() << "partial and whole pictures differ in" << differs;
                savePicture(partial.copy(differs).scaled(differs.size() * 3), "tickchart_partial_diff.png");
                savePicture(c.image.copy(differs).scaled(differs.size() * 3), "tickchart_whole_diff.png");
            }
            QVERIFY2(partial == c.image, qPrintable(QString::number(n)));
        }
        // A tick beyond the band changes the scale: the whole picture.
        QVERIFY(c.load(tickLivePayload("2330", makeQuote(104), 1000, 306, { 32400 + 9000, 104.0f, 100.1f, 4 })));
        c.draw();
        QVERIFY(!c.renderer->lastPassPartial());
    }

    void mouseAndKeysSelectTicks()
    {
        Chart c;
        QVERIFY(c.full("2330", makeQuote(), 300, makeTicks(100)));
        c.draw();
        // While tracking is on, the mouse position selects the tick under it and is remembered as
        // the last mouse x.
        QVERIFY(c.renderer->selectTickAt(true, c.tick(40).left, 20));
        QCOMPARE(c.renderer->selectedTick(), 40);
        QCOMPARE(c.renderer->lastMouseX(), c.tick(40).left);
        c.renderer->toggleTracking(); // a click stops the mouse's selection
        // With tracking toggled off, mouse movement is refused and the selection stays on tick 40.
        QVERIFY(!c.renderer->selectTickAt(true, c.tick(60).left, 20));
        QCOMPARE(c.renderer->selectedTick(), 40);
        struct Step {
            int key;
            int selected;
        };
        // Home and End jump to the first and last loaded tick. Left and Right move by one and stop
        // at both ends: Left at 0 stays 0, and Right at 99 stays 99.
        for (const Step& s : { Step { Qt::Key_Home, 0 }, Step { Qt::Key_Left, 0 }, Step { Qt::Key_Right, 1 },
                 Step { Qt::Key_End, 99 }, Step { Qt::Key_Right, 99 }, Step { Qt::Key_Left, 98 } }) {
            QVERIFY(c.renderer->handleKey(s.key));
            QCOMPARE(c.renderer->selectedTick(), s.selected);
        }
        int move = 0;
        // Up and Down are handled but leave the selection alone; they report −1 or +1 through the
        // out parameter.
        QVERIFY(c.renderer->handleKey(Qt::Key_Up, &move));
        QCOMPARE(move, -1);
        QVERIFY(c.renderer->handleKey(Qt::Key_Down, &move));
        QCOMPARE(move, 1);
        QVERIFY(!c.renderer->handleKey(Qt::Key_A));
        // Away from the end the selection stays with a new tick; End follows.
        QVERIFY(c.load(tickLivePayload("2330", makeQuote(), 300, 101, { 32400 + 3000, 100.1f, 100.0f, 2 })));
        c.draw();
        QCOMPARE(c.renderer->selectedTick(), 98);
        // End selects the latest tick, index 100, and restores following, so the next live tick at
        // index 101 takes the selection with it.
        QVERIFY(c.renderer->handleKey(Qt::Key_End));
        QVERIFY(c.load(tickLivePayload("2330", makeQuote(), 300, 102, { 32400 + 3030, 100.1f, 100.0f, 2 })));
        c.draw();
        QCOMPARE(c.renderer->selectedTick(), 101);
    }

    void smallChartDrawsTwoHalves()
    {
        Chart c(C_TICK_CHART::Small, QSize(400, 300));
        SimTickQuote q = makeQuote();
        // The small-chart quote gets a close of 50 with limits of 55 and 45 in slots 34 and 35, so
        // the prices 48..51 fall inside the limits.
        q.k[8] = 50;
        q.k[34] = 55;
        q.k[35] = 45;
        QList<SimTick> ticks;
        for (float p : { 48.0f, 50.0f, 51.0f, 49.0f })
            ticks.append({ 32400 + int(ticks.size()) * 60, p, 50.0f, 1 });
        for (int half : { 0, 1 }) {
            // Half 0 fills the upper half with 2330 and half 1 fills the lower half with BXYZ, the
            // letter code.
            const QByteArray p = smallTickPayload(3, half, half ? "BXYZ" : "2330", q, 10, ticks);
            QVERIFY(c.engine->LoadSmallTicks(p.constData(), int(p.size())));
        }
        c.draw();
        savePicture(c.image, "tickchart_small.png");
        // A letter code has no exchange ticks: p +- 1.5 x 2; the listed code
        // keeps whole ticks.
        QCOMPARE(c.renderer->band(C_TICK_CHART::Lower).halfRange, 3.0);
        const int middle = c.image.height() / 2;
        // The divider rows just above and at height / 2 are white across the full width, checked
        // at the first, middle and last column.
        for (int x : { 0, 200, 399 }) {
            QCOMPARE(at(c.image, x, middle - 1), qRgb(255, 255, 255));
            QCOMPARE(at(c.image, x, middle), qRgb(255, 255, 255));
        }
        // Each half has its title and its close line.
        for (int half : { 0, 1 }) {
            const TickPaneLayout& p = c.pane(half);
            // The title strip is the pane's first titleHeight rows over the left 200 columns. Its
            // text may be white, green or light red, so the three counts are added.
            const QRect title(0, p.area.top(), 200, p.titleHeight);
            QVERIFY(countColor(c.image, title, qRgb(255, 255, 255)) + countColor(c.image, title, qRgb(0, 255, 0))
                    + countColor(c.image, title, qRgb(255, 63, 63))
                > 20);
            const int y = c.renderer->priceY(50, C_TICK_CHART::Half(half));
            QVERIFY(y > p.priceTop && y < p.priceBottom);
            // The close line is checked 3 pixels left of the line area's right edge, on the half's
            // own scale.
            QCOMPARE(at(c.image, p.lineRight - 3, y), qRgb(255, 0, 0));
        }
        // The small chart has no selection.
        QVERIFY(!c.renderer->selectTickAt(true, 100, 50));
        QVERIFY(!c.renderer->handleKey(Qt::Key_End));
    }

    void tinyImagesDrawWithoutHarm_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("size");
        // Sizes from a single pixel up to narrow strips in either direction, for both modes. Each
        // must draw and handle input without changing the image's size.
        for (int mode : { 0, 1 })
            for (QSize size : { QSize(1, 1), QSize(16, 16), QSize(60, 20), QSize(20, 300) })
                QTest::addRow("mode %d, %dx%d", mode, size.width(), size.height()) << mode << size;
    }
    void tinyImagesDrawWithoutHarm()
    {
        QFETCH(int, mode);
        QFETCH(QSize, size);
        Chart c(C_TICK_CHART::Mode(mode), size);
        if (mode == 0) {
            // The full chart takes a full trend payload; the small chart takes a half-0 small
            // payload through its own loader.
            QVERIFY(c.full("2330", makeQuote(), 300, makeTicks(250)));
        } else {
            const QByteArray p = smallTickPayload(1, 0, "2330", makeQuote(), 300, makeTicks(250));
            QVERIFY(c.engine->LoadSmallTicks(p.constData(), int(p.size())));
        }
        c.draw();
        // Results are ignored because only that each call returns matters here, with the image
        // left at its original size.
        c.renderer->selectTickAt(true, 0, 0);
        c.renderer->handleKey(Qt::Key_Home);
        c.renderer->refreshQuote();
        QCOMPARE(c.image.size(), size);
    }

    void fullChartBandOfALetterCode()
    {
        Chart c;
        SimTickQuote q = makeQuote();
        q.k[8] = 50;
        QList<SimTick> ticks;
        for (float p : { 48.0f, 50.0f, 51.0f })
            ticks.append({ 32400 + int(ticks.size()) * 60, p, 50.0f, 1 });
        // These are the same prices as the small chart's lower half. In the full chart they give a
        // half range of 2.4, where the small chart's lower half gives 3.0.
        QVERIFY(c.full("BXYZ", q, 10, ticks));
        c.draw();
        QCOMPARE(c.renderer->band().halfRange, 2.4);
    }
};

// QTEST_MAIN supplies the GUI application that font metrics and text drawing need; the load tests
// run under QTEST_GUILESS_MAIN instead.
QTEST_MAIN(TestTickChartDraw)
#include "tst_tickchartdraw.moc"
