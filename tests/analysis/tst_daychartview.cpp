// The day chart's widget at rest: an overlay step repaints only the
// rectangles it changed, a step with nothing moving asks for nothing, and
// the mouse and the passes ask for steps again.

#include "analysis/ui/DayChartView.h"

#include "platform/Fonts.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>

using namespace vxap;

namespace {

// Collects the regions the widget is asked to paint.
struct PaintWatch : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

// A shown view of 80 bars whose marks alternate sell and buy every few
// bars, on a clock of the test's.
struct View {
    DayChartView view { true };
    qint64 clock = 1000;
    PaintWatch watch;

    explicit View(bool movingGlyphs)
    {
        view.renderer().setClock([this] { return clock; });
        std::vector<DayBar>& bars = view.chart().barArray();
        for (int i = 0; i < 80; ++i) {
            DayBar b = zeroDayBar();
            b.barTime = i == 79 ? 0 : 1700000000 + i * 86400;
            b.close = 100 + (i * 7) % 11;
            b.open = b.close - 2;
            b.high = b.close + 3;
            b.low = b.open - 3;
            b.volume = quint32(1000 + i);
            b.signals[0] = i % 6 == 2 ? 's' : i % 6 == 5 ? 'b' : ' ';
            bars.push_back(b);
        }
        KChartSwitches& sw = view.chart().switches();
        sw.headFundusMarks = movingGlyphs;
        sw.buySellMarks = false;
        sw.priceLine = true;
        view.resize(800, 500);
        view.show();
        view.installEventFilter(&watch);
    }
    bool ready() { return QTest::qWaitForWindowExposed(&view); }
    // Paints what is pending and returns the region painted.
    QRegion paint()
    {
        watch.painted = QRegion();
        QApplication::processEvents();
        return watch.painted;
    }
};

} // namespace

class tst_DayChartView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { installFontSubstitutions(); }

    void aStepRepaintsOnlyWhatItChanged()
    {
        View v(true);
        QVERIFY(v.ready());
        v.view.redraw();
        QVERIFY(v.view.renderer().drawn());
        v.paint();
        const QRect whole = v.view.rect();
        int changedSteps = 0;
        for (int step = 0; step < 40; ++step) {
            v.clock += DayChartRenderer::kOverlayPeriodMs;
            const QImage before = v.view.image().copy();
            const int wait = v.view.animationStep();
            // Glyphs move on the picture: the next step is due in a period.
            QVERIFY(wait >= 0 && wait <= DayChartRenderer::kOverlayPeriodMs);
            const QRegion painted = v.paint();
            const QImage& after = v.view.image();
            bool changed = false;
            for (int y = 0; y < after.height(); ++y) {
                for (int x = 0; x < after.width(); ++x) {
                    if (before.pixel(x, y) == after.pixel(x, y))
                        continue;
                    changed = true;
                    QVERIFY2(painted.contains(QPoint(x, y)),
                        qPrintable(QStringLiteral("step %1: %2,%3 changed, not repainted").arg(step).arg(x).arg(y)));
                }
            }
            changedSteps += changed ? 1 : 0;
            // Never the whole widget: a few glyph-sized rectangles.
            qint64 area = 0;
            for (const QRect& r : painted)
                area += qint64(r.width()) * r.height();
            QVERIFY2(area * 20 < qint64(whole.width()) * whole.height(), qPrintable(QString::number(area)));
        }
        QVERIFY(changedSteps > 0);
    }

    void nothingMovingAsksForNothing()
    {
        View v(false);
        QVERIFY(v.ready());
        v.view.redraw();
        v.paint();
        v.clock += DayChartRenderer::kOverlayPeriodMs;
        const QImage before = v.view.image().copy();
        QCOMPARE(v.view.animationStep(), -1);
        QVERIFY(v.paint().isEmpty());
        QCOMPARE(v.view.image(), before);

        // The mouse moves: the price line must follow at the next step.
        QSignalSpy wanted(&v.view, &DayChartView::animationWanted);
        const QPoint at(300, v.view.chart().frameInfo().priceAreaTop + 80);
        QMouseEvent move(QEvent::MouseMove, at, v.view.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&v.view, &move);
        QCOMPARE(wanted.count(), 1);
        v.paint(); // the selection's readout and cursor
        QVERIFY(v.view.animationStep() >= 0);
        v.clock += DayChartRenderer::kOverlayPeriodMs;
        QCOMPARE(v.view.animationStep(), -1);
        const QRegion painted = v.paint();
        QVERIFY(painted.contains(QPoint(at.x() + 100, at.y()))); // the line across the chart
        QVERIFY(v.view.image().pixel(at.x() + 100, at.y()) != before.pixel(at.x() + 100, at.y()));

        // A pass asks for steps too (it may have drawn glyphs that move).
        v.view.redraw();
        QCOMPARE(wanted.count(), 2);
    }
};

QTEST_MAIN(tst_DayChartView)
#include "tst_daychartview.moc"
