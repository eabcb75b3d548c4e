// The day chart's overlay written in place: after any mix of refreshes,
// cursor moves and frame writes the picture equals the frame with the whole
// overlay composed over it (as a compose of the whole price area draws it),
// and a refresh changes no pixel outside the rectangles it reports.

#include "charts/ChartGlyphs.h"
#include "charts/DayChartAnimator.h"
#include "charts/DirectFill.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

#include <vector>

using namespace vxap;

namespace {

const QRgb kSilver = qRgb(192, 192, 192);

// A hand-made scene: 50 bars 12 pixels apart, marks of every animated kind,
// a price area from row 20 to 339 with a 60-row volume pane, two sub-panes
// below, and a noisy frame so that any stray or missing pixel shows.
struct Scene {
    QImage frame { 700, 440, QImage::Format_RGB32 }; // the frame without any overlay
    QImage target;
    std::vector<DayBar> bars;
    K_CHAR_FRAME_INFO info = zeroFrameInfo();
    DayChartViewState view;
    DayChartScene s;
    DayChartAnimator animator { s };
    int cursorX = -1; // where the sub-pane cursor should be
    QRandomGenerator random { 14 };

    Scene()
    {
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                frame.setPixel(x, y, qRgb(int(random.bounded(256)), int(random.bounded(256)), 200));
        target = frame.copy();
        info.imageWidth = frame.width();
        info.imageHeight = frame.height();
        info.chartWidth = 620;
        info.priceAreaTop = 20;
        info.priceAreaHeight = 320;
        info.volumePaneHeight = 60;
        info.subPaneTop = 340;
        info.subPaneUnits = 2;
        info.subPaneUnitHeight = 45;
        info.priceAtTop = 120;
        info.pricePerPixel = 0.1;
        info.switches.headFundusMarks = true;
        info.switches.priceLine = true;
        const char marks[] = { 's', 'b', 'U', 'D', ' ', 's', 'b' };
        for (int i = 0; i < 50; ++i) {
            DayBar b = zeroDayBar();
            b.close = 100;
            if (i % 9 == 4)
                b.markFlags = quint16(b.markFlags | (quint16('p') << 4)); // a strong sell: the bold glyph
            b.setAnimationCounter(int(random.bounded(16)));
            bars.push_back(b);
            BarGeometry g;
            g.left = 10 + 12 * i;
            g.right = g.left + 10;
            g.body = 8;
            g.centre = g.left + 5;
            g.yHigh = 60 + (i * 37) % 200;
            g.yLow = g.yHigh + 20 + (i % 5) * 7;
            g.step = 12;
            s.geometry.push_back(g);
            s.marks.push_back(marks[i % 7]);
        }
        // Glyphs that run past the price area's top and its right edge.
        s.geometry[1].yLow = 25;
        s.geometry[3].yHigh = 22;
        s.geometry[49].centre = 617;
        s.target = &target;
        s.in.bars = &bars;
        s.in.info = &info;
        s.in.view = &view;
        s.texts.setFont(DayChartScene::MainText, QFont(QStringLiteral("DejaVu Sans"), 9));
        s.drawn = true;
        s.stock.decimals = 2;
        view.selectedBar = 10;
        animator.frameRedrawn(priceArea());
    }
    QRect priceArea() const { return QRect(0, info.priceAreaTop, info.chartWidth, info.priceAreaHeight); }

    // The whole overlay over the frame, as one compose of the price area
    // draws it: the glyphs at their counters, the XOR cursor and price lines,
    // the price label; and the XOR cursor on the sub-panes.
    QImage expected(int mouseY) const
    {
        QImage picture = frame.copy();
        QImage compose = frame.copy(priceArea());
        QPainter p(&compose);
        DirectFill fill(&compose, compose.rect(), &p);
        for (int i = 0; i < int(bars.size()); ++i) {
            const char mark = s.marks[std::size_t(i)];
            const bool strong = bars[std::size_t(i)].strongCode() == 'p';
            const int kind = mark == 's' ? (strong ? BoldSellPointer : SellPointer)
                : mark == 'b'            ? (strong ? BoldBuyPointer : BuyPointer)
                : mark == 'U'            ? SellRing
                : mark == 'D'            ? BuyRing
                                         : -1;
            if (kind < 0)
                continue;
            const BarGeometry& g = s.geometry[std::size_t(i)];
            drawGlyph(fill, kind, GlyphPlace { g.centre, g.yHigh, g.yLow, g.step }, s.palette.buyArrow,
                s.palette.sellArrow, bars[std::size_t(i)].animationCounter(), -info.priceAreaTop);
        }
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(QPen(QColor(kSilver), 1));
        if (view.selectedBar >= 0) {
            const int x = px(s.geometry[std::size_t(view.selectedBar)].centre);
            p.drawLine(x, 0, x, compose.height() - 1);
        }
        if (mouseY >= info.priceAreaTop) {
            const int y = mouseY - info.priceAreaTop;
            p.drawLine(0, y, compose.width() - 1, y);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            const QString text = s.priceText(info.priceAtTop - y * info.pricePerPixel);
            TextCache& texts = const_cast<TextCache&>(s.texts);
            QRect r(0, y + 1, texts.width(DayChartScene::MainText, text) + 4, texts.height(DayChartScene::MainText));
            if (r.bottom() >= compose.height() - info.volumePaneHeight)
                r.moveBottom(y - 1);
            p.fillRect(r, Qt::yellow);
            p.setPen(Qt::black);
            texts.draw(p, DayChartScene::MainText, r.left() + 2, r.top() + texts.ascent(DayChartScene::MainText), text);
        }
        p.end();
        copyPixels(compose, compose.rect(), picture, priceArea().topLeft());
        if (cursorX >= 0)
            xorColumn(picture, cursorX, info.subPaneTop, info.subPaneTop + 2 * info.subPaneUnitHeight - 1, kSilver);
        return picture;
    }
};

// The first pixel where two pictures differ, for the failure message.
QString firstDifference(const QImage& a, const QImage& b)
{
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("%1,%2: %3 against %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 0, 16)
                    .arg(b.pixel(x, y), 0, 16);
    return QString();
}

// A pixel outside the region that changed, or none.
QString changedOutside(const QImage& before, const QImage& after, const QRegion& region)
{
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y) && !region.contains(QPoint(x, y)))
                return QStringLiteral("%1,%2").arg(x).arg(y);
    return QString();
}

} // namespace

class TestDayOverlay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void inPlaceEqualsAWholeCompose();
    void aStepWithNothingMovingWritesNothing();
    void liftLeavesTheCleanFrame();
    void wantsRefreshOnlyWhileSomethingMoves();
};

void TestDayOverlay::inPlaceEqualsAWholeCompose()
{
    Scene c;
    int mouseY = -1;
    for (int round = 0; round < 300; ++round) {
        const int what = int(c.random.bounded(10));
        if (what < 5) {
            const QImage before = c.target.copy();
            c.animator.takeDamage();
            c.animator.refresh(mouseY);
            const QRegion damage = c.animator.takeDamage();
            const QString stray = changedOutside(before, c.target, damage);
            QVERIFY2(stray.isEmpty(),
                qPrintable(QStringLiteral("round %1: %2 changed outside the damage").arg(round).arg(stray)));
        } else if (what < 7) {
            // The selection, the mouse row or the glyphs' phases change.
            c.view.selectedBar = int(c.random.bounded(-1, 50));
            mouseY = int(c.random.bounded(-5, c.info.priceAreaTop + c.info.priceAreaHeight + 5));
            for (DayBar& b : c.bars)
                if (c.random.bounded(3) == 0)
                    b.setAnimationCounter(int(c.random.bounded(16)));
            c.animator.refresh(mouseY);
        } else if (what < 8) {
            c.cursorX = int(c.random.bounded(-1, c.info.chartWidth));
            c.animator.moveCursor(c.cursorX);
        } else {
            // A part of the frame drawn again, as a partial pass does it.
            c.animator.liftOverlay();
            QCOMPARE(c.target, c.frame);
            const QRect part(int(c.random.bounded(600)), int(c.random.bounded(400)), int(c.random.bounded(1, 200)),
                int(c.random.bounded(1, 200)));
            const QRgb color = qRgb(int(c.random.bounded(256)), 40, 90);
            c.frame = c.target.copy();
            QPainter(&c.frame).fillRect(part, QColor(color));
            QPainter(&c.target).fillRect(part, QColor(color));
            c.animator.frameRedrawn(part);
        }
        const QImage expected = c.expected(mouseY);
        if (c.target != expected) {
            c.target.save(QDir::temp().filePath(QStringLiteral("dayoverlay_inplace.png")));
            expected.save(QDir::temp().filePath(QStringLiteral("dayoverlay_expected.png")));
            QFAIL(qPrintable(QStringLiteral("round %1 (step %2): %3")
                                 .arg(round)
                                 .arg(what)
                                 .arg(firstDifference(c.target, expected))));
        }
    }
    c.target.save(QDir::temp().filePath(QStringLiteral("dayoverlay_inplace.png")));
}

void TestDayOverlay::aStepWithNothingMovingWritesNothing()
{
    // Counters of 2 and more keep a glyph where it is: the first steps of
    // counters set high change nothing, nor damage anything.
    Scene c;
    for (DayBar& b : c.bars)
        b.setAnimationCounter(15);
    c.animator.refresh(100);
    c.animator.takeDamage();
    const QImage still = c.target.copy();
    for (int i = 0; i < 12; ++i) {
        c.animator.refresh(100);
        QVERIFY(c.animator.takeDamage().isEmpty());
        QCOMPARE(c.target, still);
    }
    // Then they move, and only they are damaged: small rectangles, no
    // line across the chart.
    c.animator.refresh(100);
    const QRegion moved = c.animator.takeDamage();
    QVERIFY(!moved.isEmpty());
    for (const QRect& r : moved)
        QVERIFY2(r.width() < 40 && r.height() < 60, qPrintable(QStringLiteral("%1x%2").arg(r.width()).arg(r.height())));
    QVERIFY(c.target != still);
}

void TestDayOverlay::liftLeavesTheCleanFrame()
{
    Scene c;
    c.cursorX = 300;
    c.animator.moveCursor(300);
    c.animator.refresh(150);
    QVERIFY(c.target != c.frame);
    c.animator.liftOverlay();
    QCOMPARE(c.target, c.frame);
    c.animator.liftOverlay(); // twice is once
    QCOMPARE(c.target, c.frame);
    // Put back as it was, without a step of the glyphs.
    const QImage expected = c.expected(150);
    c.animator.frameRedrawn(QRect());
    QCOMPARE(c.target, expected);
}

void TestDayOverlay::wantsRefreshOnlyWhileSomethingMoves()
{
    Scene c;
    c.animator.refresh(100);
    QVERIFY(c.animator.wantsRefresh(100)); // glyphs on the picture
    c.info.switches.headFundusMarks = false;
    c.animator.refresh(100);
    QVERIFY(!c.animator.wantsRefresh(100));
    // The mouse row or the selection moved: the lines must follow.
    QVERIFY(c.animator.wantsRefresh(101));
    c.view.selectedBar = 11;
    QVERIFY(c.animator.wantsRefresh(100));
    c.animator.refresh(100);
    QVERIFY(!c.animator.wantsRefresh(100));
    // A step at most every 33 ms.
    QVERIFY(c.animator.due(1000));
    QCOMPARE(c.animator.untilDue(1010), 23);
    QVERIFY(!c.animator.due(1010));
    QCOMPARE(c.animator.untilDue(1040), 0);
}

QTEST_MAIN(TestDayOverlay)
#include "tst_dayoverlay.moc"
