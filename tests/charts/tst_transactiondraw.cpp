// The transaction chart's drawing: the price line's colours against the
// reference price, the column several trades share, the decision marks, the
// cursor's XOR line moved without a whole drawing, a live trade's partial
// redraw against a whole one, the pixel-to-trade table and the mark hit
// test; the price cell's colours and its limit rule; the rows of the trade
// and decision lists. Pictures are checked pixel by pixel; the payloads
// come from the simulated service's encoder.
#include "charts/NamedColors.h"
#include "charts/PriceCell.h"
#include "charts/TransactionChartRenderer.h"
#include "charts/TransactionListPainter.h"
#include "support/TransactionFixtures.h"

#include <QDir>
#include <QPainter>
#include <QTest>

using namespace vxap;
using namespace vxap::sim;
using namespace vxap::test;

namespace {

using namespace namedcolor;

// Returns the pixel with its top byte masked off; Format_RGB32 pixels carry 0xFF there, so the
// masking lets them compare equal to colour constants whatever those hold in the top byte.
QRgb rgb(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

// Formats a colour as hex text with the top byte masked off, so a failed QCOMPARE shows readable
// colours; leading zeros are dropped, but both sides go through the same formatting.
QString hex(QRgb color)
{
    return QString::number(color & 0xFFFFFF, 16);
}

// Counts the pixels of one colour in r, after clipping r to the picture, so callers may pass a
// band wider than a small image; an empty intersection counts 0.
int countColor(const QImage& image, const QRect& r, QRgb color)
{
    int n = 0;
    const QRect in = r & image.rect();
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x)
            n += rgb(image, x, y) == (color & 0xFFFFFF) ? 1 : 0;
    return n;
}

// The first pixel where two pictures differ, for the failure message.
QString firstDifference(const QImage& a, const QImage& b)
{
    // Sizes are checked first so the loop below never reads b past its edge; identical pictures
    // give an empty string, which the tests compare against QString().
    if (a.size() != b.size())
        return QStringLiteral("sizes differ");
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("(%1,%2): %3 vs %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 0, 16)
                    .arg(b.pixel(x, y), 0, 16);
    return {};
}

// Long when the price rose twice, short when it fell twice (N = 2, checks
// at every trade).
DECITION_SETUP quickRule()
{
    // Starts from the defaults so every field this rule leaves alone keeps its default value.
    DECITION_SETUP d = DECITION_SETUP::defaults();
    d.strategy = 2;
    d.sample_seconds = 0;
    return d;
}

// One chart under test: the trade list, its view, a 600 by 400 picture and the renderer that draws
// into it, with trades starting at 09:00.
struct Chart {
    STOCK_NAME stock = transactionStock();
    C_TRANSACTION_LIST chart { false };
    TransactionView view;
    QImage image { QSize(600, 400), QImage::Format_RGB32 };
    TransactionChartRenderer renderer { false };
    qint64 start = dayTime(9, 0);

    // The decision setup is given before any load, so the decisions made while loading already use
    // it.
    explicit Chart(int density = 500, const DECITION_SETUP& setup = DECITION_SETUP::defaults())
    {
        view.setDensity(density);
        chart.setDecisionSetup(setup);
        image.fill(Qt::black);
    }
    // A full load of prices in units (reference 100.00), then the latest
    // trades shown with the cursor on the last.
    void load(const QList<qint64>& prices, qint64 limitUp = 0, qint64 limitDown = 0)
    {
        SimTransactionHeader h = transactionHeader(stock, start);
        // Zero limits are the default here; the price line tests pass none.
        h.limitUp = limitUp;
        h.limitDown = limitDown;
        // The trades start ten seconds after the header's time. QVERIFY inside this helper returns
        // only from load, so a failed load shows up in the test's later checks rather than
        // stopping it here.
        QVERIFY(loadPayload(chart, transactionPayload(SimLatestTrades, h, tradesAt(prices, start + 10)), stock));
        // The view learns the last loaded index before the renderer fits it to the picture and
        // scrolls it to the latest trades, and only then is the picture drawn.
        view.setLastLoaded(chart.lastIndex());
        renderer.fitView(image, view);
        view.showLatest();
        renderer.render(image, chart, view);
    }
    // Live trades after the last: returns the first new index.
    int append(const QList<qint64>& prices, qint64 volume = 1)
    {
        // The live payload's first index is one past the last record, and its trades continue ten
        // seconds after that record's time, each with the given volume; a rejected payload returns
        // -1, which callers check with first > 0.
        const int first = chart.lastIndex() + 1;
        const TransactionRecord& last = chart.records()[std::size_t(first - 1)];
        const SimTransactionHeader h = transactionHeader(stock, last.time, first);
        QList<SimTrade> trades = tradesAt(prices, last.time + 10);
        for (SimTrade& t : trades)
            t.volume = volume;
        return loadPayload(chart, transactionPayload(SimLiveTrades, h, trades), stock) ? first : -1;
    }
    // The picture a new renderer draws of the same chart and view.
    QImage wholeDrawing() const
    {
        // A fresh renderer has no state from earlier drawings, and it draws from a copy of the
        // view, so the test's own view is not moved; a partial redraw that equals this picture has
        // left no trace behind.
        QImage whole(image.size(), QImage::Format_RGB32);
        whole.fill(Qt::black);
        TransactionView v = view;
        TransactionChartRenderer fresh(false);
        fresh.render(whole, chart, v);
        return whole;
    }
    // Both mappings use the renderer's scale from its latest drawing, so they hold only after
    // render or renderLive.
    int x(int index) const { return renderer.xOf(index, view); }
    int y(double price) const { return renderer.yOf(price); }
};

// A black picture with a painter in a font of `pixels` pixels.
struct Canvas {
    QImage image;
    QFont font;
    // Declared after the image, the painter is destroyed before the image it paints on; tests
    // still call p.end() before reading the pixels.
    QPainter p;
    Canvas(int w, int h, int pixels, QColor back = Qt::black)
        : image(w, h, QImage::Format_RGB32)
    {
        image.fill(back);
        font.setPixelSize(pixels);
        p.begin(&image);
        p.setFont(font);
    }
};

// Writes the picture to the temporary directory so it can be looked at after a run; nothing reads
// it back.
void savePicture(const QImage& image, const char* name)
{
    image.save(QDir::temp().filePath(QLatin1String(name)));
}

} // namespace

class TestTransactionDraw : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // With two decimals, 10100 units is 101.00: trades above the reference 100.00 draw red, trades
    // at it gray and trades below it lime.
    void lineColoursFollowTheReferencePrice()
    {
        Chart c(500);
        // Reference 100.00: two trades above, two at it, two below.
        c.load({ 10100, 10100, 10000, 10000, 9900, 9900 });
        savePicture(c.image, "transaction-colours.png");
        const struct {
            int index;
            double price;
            QRgb color;
        } segments[] = { { 1, 101, kRed }, { 3, 100, kGray }, { 5, 99, kLime } };
        for (const auto& s : segments) {
            const int x = c.x(s.index) - 2; // the middle of the segment from the trade before
            QCOMPARE(hex(rgb(c.image, x, c.y(s.price))), hex(s.color));
        }
        // Olive volume bars at the bottom of the plot, the frame and the
        // background around.
        const QRect plot = c.renderer.plotRect();
        // The first check finds a volume bar on the plot's bottom row under trade 2. The next
        // three pin the frame at the corner, the plot background near the right edge and the panel
        // above the plot.
        QCOMPARE(hex(rgb(c.image, c.x(2), plot.bottom())), hex(kOlive));
        QCOMPARE(hex(rgb(c.image, 0, 0)), hex(TransactionChartRenderer::kFrame));
        QCOMPARE(hex(rgb(c.image, c.image.width() - 3, plot.center().y())), hex(TransactionChartRenderer::kBackground));
        QCOMPARE(hex(rgb(c.image, c.image.width() - 3, 3)), hex(TransactionChartRenderer::kPanel));
    }

    // At density 1 each screen column holds a hundred trades, so trades 0 to 99 all map to the
    // plot's left column and trade 100 to the next.
    void tradesSharingAColumnDrawItsRange()
    {
        Chart c(1);
        // At density 1 a hundred trades share a column: the first column
        // swings between 99.00 and 101.00, the second stays at 100.00.
        QList<qint64> prices;
        // Odd indices trade at 101.00 and even ones at 99.00, so trade 99, the column's last, is
        // at 101.00 and is red.
        for (int i = 0; i < 100; ++i)
            prices << (i % 2 ? 10100 : 9900);
        for (int i = 0; i < 50; ++i)
            prices << 10000;
        c.load(prices);
        savePicture(c.image, "transaction-density1.png");
        const int left = c.renderer.plotRect().left();
        QCOMPARE(c.x(0), left);
        QCOMPARE(c.x(99), left);
        QCOMPARE(c.x(100), left + 1);
        // The whole range is drawn, in the colour of the column's last trade
        // where the segment to the next column does not cross it.
        for (int y = c.y(101); y <= c.y(99); ++y)
            QVERIFY(rgb(c.image, left, y) == (kRed & 0xFFFFFF) || rgb(c.image, left, y) == (kGray & 0xFFFFFF));
        // The segment to the second column runs from 101.00 down to 100.00, so 99.00 and 99.50 lie
        // outside it and keep the red of the column's last trade.
        QCOMPARE(hex(rgb(c.image, left, c.y(99))), hex(kRed));
        QCOMPARE(hex(rgb(c.image, left, c.y(99.5))), hex(kRed));
        // The pixel-to-trade table, and the nearest column to the left.
        QCOMPARE(c.renderer.tradeAtColumn(left), 0);
        // Column left+1 holds trades 100 to 149. Column left+200 lies past the last drawn column,
        // so the nearest column to its left answers with 100. Column left-1 lies outside the plot
        // and gives -1.
        QCOMPARE(c.renderer.tradeAtColumn(left + 1), 100);
        QCOMPARE(c.renderer.tradeAtColumn(left + 200), 100);
        QCOMPARE(c.renderer.tradeAtColumn(left - 1), -1);
    }

    void decisionMarksShowTheirKind()
    {
        // Trace of the quick rule: 100.00, 101.00 and 102.00 rise twice, so the long opens at
        // trade 2 at 102.00. Then 102.00, 101.00 and 100.00 fall twice, so at trade 6 the long
        // closes at 100.00, a loss of 2.00, and a short opens at 100.00.
        Chart c(500, quickRule());
        // Long at trade 2; at trade 6 the long closes and a short opens.
        c.load({ 10000, 10100, 10200, 10300, 10200, 10100, 10000, 9900 });
        QCOMPARE(decisionTexts(c.chart), QStringList({ "2:多開102.00", "6:多平 -2.00", "6:空開100.00" }));
        // Puts the cursor at trade 0, away from the marked trades 2 and 6, and draws again before
        // the mark colours are read.
        c.view.setCursor(0);
        c.renderer.render(c.image, c.chart, c.view);
        savePicture(c.image, "transaction-marks.png");
        const struct {
            int index;
            double price;
            int stack;
            QRgb line;
            QRgb fill;
        } marks[] = {
            { 2, 102, 0, qRgb(128, 0, 128), qRgb(255, 0, 255) },
            { 6, 100, 0, kWhite, kGray },
            { 6, 100, 1, qRgb(0, 128, 128), qRgb(0, 255, 255) },
        };
        for (const auto& m : marks) {
            const int x = c.x(m.index);
            // Marks on one trade stack downward 7 pixels apart, so the short opening at trade 6
            // sits one step below the close. Each mark is checked at its centre for the fill and 3
            // pixels to the left for the outline.
            const int y = c.y(m.price) + m.stack * 7;
            QCOMPARE(hex(rgb(c.image, x, y)), hex(m.fill));
            QCOMPARE(hex(rgb(c.image, x - 3, y)), hex(m.line));
        }

        // The pointer finds the marks of a trade within 4 pixels, inside
        // the plot's rows only.
        const QRect plot = c.renderer.plotRect();
        // The hit test checks only the distance in x from the trade's column: 4 pixels hits and 5
        // misses. Any y inside the plot's rows counts, the top row included, while the rows just
        // above and just below the plot miss.
        QCOMPARE(c.renderer.marksNear(QPoint(c.x(6) + 4, plot.center().y())), QList<int>({ 6 }));
        QCOMPARE(c.renderer.marksNear(QPoint(c.x(2) - 4, plot.top())), QList<int>({ 2 }));
        QVERIFY(c.renderer.marksNear(QPoint(c.x(6) + 5, plot.center().y())).isEmpty());
        QVERIFY(c.renderer.marksNear(QPoint(c.x(6), plot.top() - 1)).isEmpty());
        QVERIFY(c.renderer.marksNear(QPoint(c.x(6), plot.bottom() + 1)).isEmpty());
    }

    void theCursorMovesWithoutAWholeDrawing()
    {
        Chart c(500);
        QList<qint64> prices;
        // (i*7)%13 runs through 0 to 12, so the prices stay within 99.94 to 100.06; trade 1, for
        // example, is 10001.
        for (int i = 0; i < 60; ++i)
            prices << 10000 + (i * 7) % 13 - 6;
        c.load(prices);
        // After load the cursor is on the last trade, 59; its column is where the old line must
        // disappear.
        const int oldX = c.x(59);
        c.view.setCursor(40);
        const QRect damage = c.renderer.moveCursor(c.image, c.chart, c.view);
        // The old line is gone, the new one is there, the second info line
        // shows the new trade: the picture a whole drawing gives.
        QCOMPARE(firstDifference(c.image, c.wholeDrawing()), QString());
        // The damage covers both the old and the new cursor columns but is smaller than the
        // picture, so the move was a partial redraw.
        QVERIFY(damage.contains(QPoint(oldX, c.renderer.plotRect().center().y())));
        QVERIFY(damage.contains(QPoint(c.x(40), c.renderer.plotRect().center().y())));
        QVERIFY(damage != c.image.rect());
        // The XOR line is silver over the background.
        const int yFree = c.renderer.plotRect().top() + 1;
        // The line is drawn by XOR of silver with what lies under it; because XOR undoes itself,
        // drawing the line again restores the pixels under it.
        QCOMPARE(
            rgb(c.image, c.x(40), yFree), (qRgb(192, 192, 192) ^ TransactionChartRenderer::kBackground) & 0xFFFFFF);

        // A cursor before the span scrolls it: a whole drawing.
        Chart wide(500);
        // 500 trades at density 500 do not all fit, so the view starts after trade 0. Moving the
        // cursor before the first shown trade scrolls the view and returns the whole picture as
        // damage.
        QList<qint64> day;
        for (int i = 0; i < 500; ++i)
            day << 10000 + (i * 7) % 13 - 6;
        wide.load(day);
        const int first = wide.view.firstShown();
        QVERIFY(first > 0);
        wide.view.setCursor(first - 1);
        QCOMPARE(wide.renderer.moveCursor(wide.image, wide.chart, wide.view), wide.image.rect());
        QVERIFY(wide.view.firstShown() < first);
        QCOMPARE(firstDifference(wide.image, wide.wholeDrawing()), QString());
    }

    // Each row is an input that leaves nothing to plot: no trades, a picture too small or too thin
    // for a plot, or no picture at all.
    void nothingToDrawDrawsTheFrame_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("trades");
        QTest::newRow("no trades") << QSize(600, 400) << 0;
        QTest::newRow("a tiny image") << QSize(12, 9) << 20;
        QTest::newRow("a thin image") << QSize(3, 400) << 20;
        QTest::newRow("a null image") << QSize() << 20;
    }
    // Every drawing entry point and the hit test run on each row; the only checks are that the
    // frame is drawn where there are pixels and that an empty chart maps no column to a trade.
    void nothingToDrawDrawsTheFrame()
    {
        QFETCH(QSize, size);
        QFETCH(int, trades);
        Chart c(5);
        // The picture is replaced before loading, so fitView sizes the plot for the odd picture.
        c.image = size.isValid() ? QImage(size, QImage::Format_RGB32) : QImage();
        if (trades > 0)
            c.load(QList<qint64>(trades, 10000));
        else
            c.renderer.render(c.image, c.chart, c.view);
        c.view.setCursor(0);
        c.renderer.moveCursor(c.image, c.chart, c.view);
        // The first new index passed here is one past the last loaded trade (20 after 0 to 19, or
        // 0 when there are none), so no trade is new.
        c.renderer.renderLive(c.image, c.chart, c.view, trades);
        QVERIFY(c.renderer.marksNear(QPoint(2, 2)).isEmpty());
        if (size.isValid())
            QCOMPARE(hex(rgb(c.image, 0, 0)), hex(TransactionChartRenderer::kFrame));
        if (trades == 0) {
            QCOMPARE(c.renderer.tradeAtColumn(c.renderer.plotRect().center().x()), -1);
            // With no trades, the top 20 rows hold yellow only where the title is drawn.
            QVERIFY(countColor(c.image, QRect(0, 0, 600, 20), kYellow) > 0); // the title alone
        }
    }

    // A live trade is drawn partially while it stays inside the column's price and volume ranges;
    // a new high or low, or a column volume above the largest, makes it a whole drawing.
    void aLiveTradeDrawsAsAWholeDrawing_data()
    {
        QTest::addColumn<int>("density");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<qint64>>("live");
        QTest::addColumn<qint64>("volume");
        QTest::addColumn<bool>("partial");
        // The day's trades have a volume of 1: at density 5 a full column
        // holds 20, the last column of 310 trades 10.
        QTest::newRow("density 5, inside the range") << 5 << 300 << QList<qint64> { 10003 } << qint64(1) << true;
        // 2950 trades at a hundred per column leave 50 in the last column, and the live trade
        // joins them. With 2999 trades the last column holds 99: the first live trade fills it and
        // the second starts a new column.
        QTest::newRow("density 1, a column shared") << 1 << 2950 << QList<qint64> { 9998 } << qint64(1) << true;
        QTest::newRow("density 1, into a new column")
            << 1 << 2999 << QList<qint64> { 10001, 10002 } << qint64(1) << true;
        QTest::newRow("density 500") << 500 << 50 << QList<qint64> { 10000 } << qint64(1) << true;
        QTest::newRow("density 200, a signal") << 200 << 50 << QList<qint64> { 10005, 10005 } << qint64(1) << true;
        // The day's prices stay within 99.94 to 100.06, so 101.00 and 99.00 leave the price range.
        QTest::newRow("a new high") << 5 << 300 << QList<qint64> { 10100 } << qint64(1) << false;
        QTest::newRow("a new low") << 5 << 300 << QList<qint64> { 9900 } << qint64(1) << false;
        // 300 trades fill 15 columns of 20 exactly, so the live trade starts a new column whose
        // volume of 50 is above the largest column's 20.
        QTest::newRow("a large volume in a new column") << 5 << 300 << QList<qint64> { 10000 } << qint64(50) << false;
        // The last column of 310 trades holds 10: adding 9 makes 19, still below 20, while adding
        // 11 makes 21, above it.
        QTest::newRow("a column's volume below the largest")
            << 5 << 310 << QList<qint64> { 10000 } << qint64(9) << true;
        QTest::newRow("a column's volume past the largest")
            << 5 << 310 << QList<qint64> { 10000 } << qint64(11) << false;
    }
    void aLiveTradeDrawsAsAWholeDrawing()
    {
        QFETCH(int, density);
        QFETCH(int, count);
        QFETCH(QList<qint64>, live);
        QFETCH(qint64, volume);
        QFETCH(bool, partial);
        DECITION_SETUP rule = quickRule();
        // The strategy is replaced here and the rest of the quick rule is kept.
        rule.strategy = 30;
        Chart c(density, rule);
        QList<qint64> prices;
        for (int i = 0; i < count; ++i)
            prices << 10000 + (i * 7) % 13 - 6;
        c.load(prices);
        const int first = c.append(live, volume);
        QVERIFY(first > 0);
        const QRect damage = c.renderer.renderLive(c.image, c.chart, c.view, first);
        QCOMPARE(c.renderer.lastLivePartial(), partial);
        // Whether the drawing was partial or whole, it must equal a whole drawing.
        QCOMPARE(firstDifference(c.image, c.wholeDrawing()), QString());
        const QRect plot = c.renderer.plotRect();
        // The damage must cover the new trade's column and a point two rows from the top, so the
        // text band above the plot is redrawn as well.
        QVERIFY(damage.contains(QPoint(c.x(c.chart.lastIndex()), plot.center().y())));
        QVERIFY(damage.contains(QPoint(plot.center().x(), 2)));
    }

    void priceCellColoursAndLimits_data()
    {
        QTest::addColumn<double>("last");
        QTest::addColumn<double>("limitUp");
        QTest::addColumn<double>("limitDown");
        QTest::addColumn<uint>("text");
        QTest::addColumn<uint>("back"); // 0: none
        const uint maroon = qRgb(128, 0, 0), teal = qRgb(0, 128, 128), yellow = qRgb(255, 255, 0);
        // The previous close is 100. At the limits the background changes: maroon behind yellow
        // text at limit up, teal behind lime text at limit down.
        QTest::newRow("above the close") << 101.0 << 110.0 << 90.0 << uint(kRed) << 0u;
        QTest::newRow("at the close") << 100.0 << 110.0 << 90.0 << uint(kGray) << 0u;
        QTest::newRow("below the close") << 99.0 << 110.0 << 90.0 << uint(kLime) << 0u;
        QTest::newRow("at limit up") << 110.0 << 110.0 << 90.0 << yellow << maroon;
        QTest::newRow("at limit down") << 90.0 << 110.0 << 90.0 << uint(kLime) << teal;
        // Limits never sent are not limits: no price would be left unmarked.
        QTest::newRow("no limits, above") << 101.0 << 0.0 << 0.0 << uint(kRed) << 0u;
        QTest::newRow("no limits, below") << 99.0 << 0.0 << 0.0 << uint(kLime) << 0u;
        // Limit down alone is known at 90; at 101 the price is simply above the close.
        QTest::newRow("only limit down known") << 101.0 << 0.0 << 90.0 << uint(kRed) << 0u;
    }
    void priceCellColoursAndLimits()
    {
        QFETCH(double, last);
        QFETCH(double, limitUp);
        QFETCH(double, limitDown);
        QFETCH(uint, text);
        QFETCH(uint, back);
        PriceRecord r;
        r.last = last;
        r.previousClose = 100;
        r.limitUp = limitUp;
        r.limitDown = limitDown;
        r.decimals = 2;
        const PriceCellLook look = priceCellLook(r, {});
        QCOMPARE(look.text, QRgb(text));
        QCOMPARE(look.hasBack, back != 0);

        Canvas c(200, 20, 14);
        const QImage& image = c.image;
        // The painter returns the x where the cell ends, so a positive value shows that something
        // was drawn.
        const int end = paintPriceCell(c.p, image.rect(), 0, r, {}, {});
        c.p.end();
        QVERIFY(end > 0);
        QVERIFY(countColor(image, image.rect(), text) > 0);
        // Each limit background appears only in its own row; rows without a background show
        // neither colour.
        for (const QRgb limitBack : { qRgb(128, 0, 0), qRgb(0, 128, 128) })
            QCOMPARE(countColor(image, image.rect(), limitBack) > 0, back == limitBack);
    }

    void priceCellTexts()
    {
        PriceRecord r;
        r.last = 101.5;
        r.previousClose = 100;
        r.volume = 12;
        r.cumulative = 3456;
        r.decimals = 2;
        // The width of 9 pads 101.50 on the left with three spaces. The change is 101.50 - 100 =
        // 1.50 with an up triangle, and as a percent of the close 100 it is 1.50%.
        QCOMPARE(vxap::priceCellTexts(r, 9, false).price, QStringLiteral("   101.50"));
        QCOMPARE(vxap::priceCellTexts(r, 0, false).change, QStringLiteral("▲1.50"));
        QCOMPARE(vxap::priceCellTexts(r, 0, true).change, QStringLiteral("▲1.50%"));
        r.last = 99;
        r.decimals = 0;
        // With no decimals the change 99 - 100 prints as a down triangle and 1, while the percent
        // keeps two decimals, 1.00%.
        QCOMPARE(vxap::priceCellTexts(r, 0, false).change, QStringLiteral("▼1"));
        QCOMPARE(vxap::priceCellTexts(r, 0, true).change, QStringLiteral("▼1.00%"));

        // Nothing for no price; the volumes follow in yellow.
        Canvas c(300, 20, 14);
        QImage& image = c.image;
        QPainter& p = c.p;
        PriceRecord none;
        // A record without a price paints nothing and returns the rect's left edge, 5.
        QCOMPARE(paintPriceCell(p, QRect(5, 0, 200, 20), 0, none, {}, {}), 5);
        PriceCellSwitches on;
        on.change = on.volume = true;
        // The cell is painted with the price only, the picture is cleared, and the cell is painted
        // again with the change and volume switched on; yellow pixels right of where the
        // price-only cell ended come from the added volume text.
        const int priceOnly = paintPriceCell(p, QRect(0, 0, 300, 20), 0, r, {}, {});
        image.fill(Qt::black);
        const int withVolume = paintPriceCell(p, QRect(0, 0, 300, 20), 0, r, on, {});
        p.end();
        QVERIFY(withVolume > priceOnly);
        QVERIFY(countColor(image, QRect(priceOnly, 0, 300, 20), qRgb(255, 255, 0)) > 0);
    }

    void tradeRowColoursTheVolumeBySide_data()
    {
        QTest::addColumn<qint64>("bid");
        QTest::addColumn<qint64>("ask");
        QTest::addColumn<uint>("volume");
        // The trade price is 100.00. The midpoints are 99.96 (price above, buyer, red), 100.04
        // (price below, seller, lime) and 100.00 (equal, white); with no bid the row is white.
        QTest::newRow("above the middle: buyer") << qint64(9990) << qint64(10002) << uint(kRed);
        QTest::newRow("below the middle: seller") << qint64(9998) << qint64(10010) << uint(kLime);
        QTest::newRow("at the middle") << qint64(9995) << qint64(10005) << uint(kWhite);
        QTest::newRow("no bid") << qint64(0) << qint64(10005) << uint(kWhite);
    }
    void tradeRowColoursTheVolumeBySide()
    {
        QFETCH(qint64, bid);
        QFETCH(qint64, ask);
        QFETCH(uint, volume);
        const STOCK_NAME stock = transactionStock();
        C_TRANSACTION_LIST chart(false);
        const qint64 t = dayTime(9, 0);
        // One trade at 100.00 with the given bid and ask and a volume of 7.
        QVERIFY(loadPayload(chart,
            transactionPayload(SimLatestTrades, transactionHeader(stock, t), { { t + 1, 10000, bid, ask, 7, true } }),
            stock));
        Canvas c(700, 24, 15);
        const QImage& image = c.image;
        const QFont& f = c.font;
        paintTradeRow(c.p, image.rect(), chart, 0, false);
        c.p.end();
        savePicture(image, "transaction-traderow.png");
        // The column rectangles come from the same rect and font as the painting, so they cover
        // what was drawn.
        const auto parts = tradeListParts(image.rect(), false, f);
        const QRect volumePart = parts[TransactionRecord::VolumeColumn];
        QVERIFY(countColor(image, volumePart, volume) > 0);
        for (const QRgb other : { kRed, kLime, kWhite })
            if (other != volume)
                QCOMPARE(countColor(image, volumePart, other), 0);
        // The bid's cell is empty without a bid; the price at the reference
        // is gray.
        const QRect bidPart = parts[TransactionRecord::BidColumn];
        // Every pixel of the bid column is black exactly when there is no bid.
        QCOMPARE(countColor(image, bidPart, 0) == bidPart.width() * bidPart.height(), bid == 0);
        QVERIFY(countColor(image, parts[TransactionRecord::PriceColumn], kGray) > 0);
    }

    void tradeRowChangeAndSelection()
    {
        const STOCK_NAME stock = transactionStock();
        C_TRANSACTION_LIST chart(false);
        const qint64 t = dayTime(9, 0);
        // Prices 100.00, 100.50 and 100.20. The first trade's change is 0 against the reference,
        // so it has no colour; trade 1 rises 0.50 (red) and trade 2 falls 0.30 from trade 1
        // (lime).
        QVERIFY(loadPayload(chart,
            transactionPayload(SimLatestTrades, transactionHeader(stock, t), tradesAt({ 10000, 10050, 10020 }, t)),
            stock));
        QImage image(700, 24, QImage::Format_RGB32);
        QFont f;
        f.setPixelSize(15);
        const auto parts = tradeListParts(image.rect(), false, f);
        const QRect change = parts[TransactionRecord::ChangeColumn];
        const struct {
            int index;
            bool selected;
            QRgb changeColor;
        } rows[] = { { 0, false, 0 }, { 1, true, kRed }, { 2, false, kLime } };
        for (const auto& row : rows) {
            // A white canvas shows that the row paints its own background: navy when the row is
            // selected, black otherwise.
            Canvas c(image.width(), image.height(), 15, Qt::white);
            paintTradeRow(c.p, image.rect(), chart, row.index, row.selected);
            c.p.end();
            // The picture is copied out before the canvas and its painter go away at the end of
            // the pass.
            image = c.image;
            QCOMPARE(rgb(image, 0, 0), row.selected ? qRgb(0, 0, 128) & 0xFFFFFF : 0u);
            if (row.changeColor == 0)
                QCOMPARE(countColor(image, change, kRed) + countColor(image, change, kLime), 0);
            else // the triangle and the text
                QVERIFY(countColor(image, change, row.changeColor) > 20);
        }
    }

    void decisionRowColours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<uint>("color");
        // A profit is red, a loss lime and an opening gray; a summary row is fixed and white.
        QTest::newRow("a profit") << QStringLiteral("09:00:10 多平 +2.00") << false << uint(kRed);
        QTest::newRow("a loss") << QStringLiteral("09:00:10 空平 -1.00") << false << uint(kLime);
        QTest::newRow("an opening") << QStringLiteral("09:00:10 多開102.00") << false << uint(kGray);
        QTest::newRow("a summary row") << QStringLiteral("高頻績效:+2.00(3)") << true << uint(kWhite);
    }
    void decisionRowColours()
    {
        QFETCH(QString, text);
        QFETCH(bool, fixed);
        QFETCH(uint, color);
        Canvas c(600, 24, 15, Qt::white);
        const QImage& image = c.image;
        paintDecisionRow(c.p, image.rect(), toWire(text), fixed, false);
        c.p.end();
        QVERIFY(countColor(image, image.rect(), color) > 0);
        // Other pure colours; white text edges may blend into gray.
        for (const QRgb other : { kRed, kLime, kWhite })
            if (other != color)
                QCOMPARE(countColor(image, image.rect(), other), 0);
        // Fixed rows are centred, others start at the left.
        QCOMPARE(countColor(image, QRect(0, 0, 100, 24), color) > 0, !fixed);
        // The right 100 pixels never hold coloured text, whether the row is centred or starts at
        // the left.
        QCOMPARE(countColor(image, QRect(500, 0, 100, 24), color), 0);
    }
};

QTEST_MAIN(TestTransactionDraw)
#include "tst_transactiondraw.moc"
