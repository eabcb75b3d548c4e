// Each chart switch on the pictures of the day chart and a minute chart:
// switched on, it changes the pixels where its overlay is drawn, and only
// there. Small fixed bar series, drawn offscreen; the pictures of each case
// are written to the temporary folder for a look.

#include "analysis/ui/DayChartView.h"
#include "analysis/ui/MinuteChartView.h"

#include "charts/DayMarks.h"
#include "feed/core/StockNameTable.h"
#include "platform/Fonts.h"
#include "sim/SimMinuteBars.h"
#include "support/NameListFixtures.h"

#include <QDir>
#include <QTest>

#include <cmath>
#include <functional>

using namespace vxap;
using sim::SimMinuteBar;
using sim::SimMinuteBars;

namespace {

enum class Where {
    PriceArea, // the price band's columns, nothing else
    // Each value selects one branch of the checks in checkCase, not only a region to look at.
    SubPanes, // new panes under the price area: the whole chart is laid out again
    VolumePane, // the volume pane at the bottom of the price area (and its readout line)
};

// One row per switch: name labels the failure message and the saved file names, flag points at the
// KChartSwitches bool that the case turns on, and where picks the checks.
struct Case {
    const char* name;
    bool KChartSwitches::*flag;
    Where where;
};

// Everything off: the picture every case is compared with.
KChartSwitches allOff()
{
    // The empty braces give the default state, and nothing here turns a flag on, so each case
    // differs from this picture by exactly one flag.
    KChartSwitches s {};
    return s;
}

QRect priceArea(const K_CHAR_FRAME_INFO& f)
{
    // The band spans x from 0 to chartWidth only, so a readout column drawn to the right of
    // chartWidth falls outside it.
    return QRect(0, f.priceAreaTop, f.chartWidth, f.priceAreaHeight);
}

QRect subPanes(const K_CHAR_FRAME_INFO& f)
{
    // Stacked units of equal height starting at subPaneTop. For example, 4 units of 30 px from row
    // 400 cover rows 400 to 519. With 0 units the rectangle is empty and intersects nothing.
    return QRect(0, f.subPaneTop, f.chartWidth, f.subPaneUnits * f.subPaneUnitHeight);
}

QRect volumePane(const K_CHAR_FRAME_INFO& f)
{
    // The volume pane ends where the price area ends. For example, top 20, height 300 and volume
    // 60 give rows 260 to 319.
    const int bottom = f.priceAreaTop + f.priceAreaHeight;
    return QRect(0, bottom - f.volumePaneHeight, f.chartWidth, f.volumePaneHeight);
}

// The pixels that differ, as a region of one-pixel rows.
QRegion changed(const QImage& a, const QImage& b)
{
    // Both images must be the same size, since b is read at a's coordinates.
    QRegion region;
    for (int y = 0; y < a.height(); ++y) {
        int start = -1;
        // x runs one column past the width, so that column counts as "not differing" and closes
        // any run that reaches the right edge.
        for (int x = 0; x <= a.width(); ++x) {
            const bool differs = x < a.width() && a.pixel(x, y) != b.pixel(x, y);
            if (differs && start < 0)
                start = x;
            // A run ends at the first equal pixel. If pixels 3, 4 and 5 differ, start is 3 and at
            // x = 6 the rectangle (3, y, 3, 1) is added.
            if (!differs && start >= 0) {
                region += QRect(start, y, x - start, 1);
                start = -1;
            }
        }
    }
    return region;
}

// The image and the frame info come from the same draw, so the geometry checks use the layout that
// produced those pixels.
struct Picture {
    QImage image;
    K_CHAR_FRAME_INFO info;
};
using Render = std::function<Picture(const KChartSwitches&)>;

// Renders once with everything off and once with only c.flag on, then compares. Both pictures are
// saved as vxap-switch-<chart>-<name>-off.png and -on.png in the temporary folder, before any
// check, so they exist even when a check fails.
void checkCase(const Render& render, const Case& c, const char* chart)
{
    const Picture off = render(allOff());
    KChartSwitches on = allOff();
    // The pointer to member sets exactly the case's one flag.
    on.*c.flag = true;
    const Picture shown = render(on);
    const QString base
        = QDir::temp().filePath(QStringLiteral("vxap-switch-%1-%2").arg(QLatin1String(chart), QLatin1String(c.name)));
    off.image.save(base + QStringLiteral("-off.png"));
    shown.image.save(base + QStringLiteral("-on.png"));
    const QRegion diff = changed(off.image, shown.image);
    // An empty difference means the switch drew nothing with these bars, so the case fails.
    QVERIFY2(!diff.isEmpty(), c.name);
    // The title is the rows above the switched-on picture's price area. Sub-pane cases move
    // priceAreaTop nowhere, but they do shrink the band below it.
    const QRect title(0, 0, shown.image.width(), shown.info.priceAreaTop);
    QVERIFY2(!diff.intersects(title), c.name); // the title line never moves
    switch (c.where) {
    case Where::PriceArea: {
        // Same layout, and the change lies within the price band.
        QCOMPARE(shown.info.priceAreaHeight, off.info.priceAreaHeight);
        // Subtracting the band leaves only changes outside it. The message reports the top-left
        // corner of that leftover.
        const QRegion outside = diff - priceArea(shown.info);
        QVERIFY2(outside.isEmpty(),
            qPrintable(QStringLiteral("%1: changed at %2,%3")
                           .arg(QLatin1String(c.name))
                           .arg(outside.boundingRect().x())
                           .arg(outside.boundingRect().y())));
        break;
    }
    case Where::SubPanes:
        // The off picture must have no sub-panes and the on picture at least one, so the switch
        // itself adds the panes.
        QVERIFY2(shown.info.subPaneUnits > 0 && off.info.subPaneUnits == 0, c.name);
        QVERIFY2(diff.intersects(subPanes(shown.info)), c.name);
        // The new panes take their height from the price band, so the band must be shorter than in
        // the off picture.
        QVERIFY2(shown.info.priceAreaHeight < off.info.priceAreaHeight, c.name);
        break;
    case Where::VolumePane: {
        // Volume-pane switches must make the pane appear from zero height.
        QVERIFY2(shown.info.volumePaneHeight > 0 && off.info.volumePaneHeight == 0, c.name);
        QVERIFY2(diff.intersects(volumePane(shown.info)), c.name);
        // The price band and the readout column hold every change.
        const QRegion outside
            = diff - priceArea(shown.info) - QRect(shown.info.chartWidth, 0, shown.image.width(), shown.image.height());
        QVERIFY2(outside.isEmpty(), c.name);
        break;
    }
    }
}

// 90 day bars with every kind of mark, decision and trend prices, energies,
// storage values and the main-force percent.
void fillDayBars(std::vector<DayBar>& bars)
{
    // The signal letters cycled onto every fifth bar.
    const char letters[] = "BSbsUDHF";
    for (int i = 0; i < 90; ++i) {
        DayBar b = zeroDayBar();
        // The last bar gets time 0. The others step one day (86400 s) apart from a fixed start.
        b.barTime = i == 89 ? 0 : 1700000000 + i * 86400;
        // Close cycles over 100 to 110 as (i*7)%11: i = 3 gives 21 % 11 = 10, so close is 110.
        // Open is 2 below close, high 3 above close and low 3 below open, so each bar spans 8.
        b.close = 100 + (i * 7) % 11;
        b.open = b.close - 2;
        b.high = b.close + 3;
        b.low = b.open - 3;
        b.decisionPrice = b.close - 1;
        b.navigationPrice = 100 + (i % 9);
        b.directionPrice = 101 + (i % 5);
        b.closeToDecision = b.close - b.decisionPrice;
        b.storageEnergy = (i % 13) - 6;
        b.storageAverage = (i % 7) - 3;
        b.storageMove = (i % 5) - 2;
        // Steps of 8 from -80 at i = 0 up to 80 at i = 20, repeating every 21 bars.
        b.energyPercent = (i % 21) * 8 - 80;
        b.volume = quint32(1000 + 37 * i);
        b.retailEnergy = (i % 10) - 5;
        b.midEnergy = (i % 8) - 4;
        b.bigEnergy = (i % 6) - 3;
        b.mainForceEnergy = (i % 12) - 6;
        // Bars 2, 7, 12 and so on get a letter. (i/5)%8 walks the table, so i = 2 gets 'B', i = 7
        // gets 'S' and i = 12 gets 'b'. All other bars get a space.
        b.signals[0] = i % 5 == 2 ? letters[(i / 5) % 8] : ' ';
        bars.push_back(b);
    }
    // Runs after every field of all 90 bars is set, over the whole array.
    ComputeMarks(bars.data(), int(bars.size()), false);
}

QList<SimMinuteBar> minuteBars()
{
    const char* letters[] = { "B", "S", "b", "s", "H", "F" };
    QList<SimMinuteBar> bars;
    for (int i = 0; i < 80; ++i) {
        SimMinuteBar b;
        // The last bar gets time -1. The others are 600 seconds apart.
        b.time = i == 79 ? -1 : 1704186000 + i * 600;
        // Waves: the runs up and down break out (head and bottom marks).
        const double top = std::round((53 + 4 * std::sin(i / 4.0)) * 100) / 100;
        b.high = top;
        b.low = top - 3;
        // Open steps through top-2.5, top-2 and top-1.5, and close alternates between top-1.5 and
        // top-2. Both stay inside low (top-3) and high (top).
        b.open = top - 2.5 + (i % 3) * 0.5;
        b.close = top - 1.5 - (i % 2) * 0.5;
        b.decision = 50 + (i % 5) * 0.5;
        b.navigation = 49.5 + (i % 7) * 0.5;
        b.retail = i % 9 - 4;
        b.mid = i % 7 - 3;
        b.big = i % 5 - 2;
        b.mainForce = i % 11 - 5;
        b.storageValue = i % 13 - 6;
        b.storageTrend = i % 7 - 3;
        b.storageMove = i % 5 - 2;
        // Bars 3, 9, 15 and so on get a signal: i = 3 gets "B" and i = 9 gets "S".
        if (i % 6 == 3)
            b.signal = letters[(i / 6) % 6];
        bars.push_back(b);
    }
    return bars;
}

} // namespace

// The table is filled once in initTestCase and handed to the minute chart in its test.
class tst_ChartSwitchDraw : public QObject {
    Q_OBJECT

    StockNameTable table { false };

private Q_SLOTS:
    void initTestCase()
    {
        installFontSubstitutions();
        // One record with code 2330, the code that the minute payloads below are built for.
        QVERIFY(test::loadRecords(table, { test::stockRecord(3, 1, "2330", "n", 0, false) }));
    }

    void daySwitchesDrawWhereTheirOverlayIs()
    {
        DayChartView view(false);
        fillDayBars(view.chart().barArray());
        view.resize(820, 560);
        view.show();
        // The view is drawn only after it is exposed, so image() holds a real draw.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The switches are replaced as a whole and redrawn. copy() takes a deep copy, so the next
        // draw cannot alter a picture already taken.
        const Render render = [&view](const KChartSwitches& s) {
            view.chart().switches() = s;
            view.redraw();
            return Picture { view.image().copy(), view.chart().frameInfo() };
        };
        const Case cases[] = {
            { "decision", &KChartSwitches::decision, Where::PriceArea },
            { "trend", &KChartSwitches::trend, Where::PriceArea },
            { "longtrend", &KChartSwitches::longTrend, Where::PriceArea },
            { "headfundus", &KChartSwitches::headFundusMarks, Where::PriceArea },
            { "buysell", &KChartSwitches::buySellMarks, Where::PriceArea },
            { "auxbuysell", &KChartSwitches::auxiliaryMarks, Where::PriceArea },
            { "energy", &KChartSwitches::energyMarks, Where::SubPanes },
            { "storage", &KChartSwitches::storageMarks, Where::SubPanes },
            { "bartrend", &KChartSwitches::barTrend, Where::SubPanes },
            { "volume", &KChartSwitches::showVolume, Where::VolumePane },
            { "energypercent", &KChartSwitches::showEnergyPercent, Where::VolumePane },
        };
        for (const Case& c : cases) {
            // A failed QVERIFY inside checkCase returns only from checkCase, so the loop checks
            // currentTestFailed itself and stops at the first failing case.
            checkCase(render, c, "day");
            if (QTest::currentTestFailed())
                return;
        }
    }

    void minuteSwitchesDrawWhereTheirOverlayIs()
    {
        MinuteChartView view(10, false);
        view.chart().setStockTable(&table);
        view.chart().setServiceVersion(1.19);
        view.resize(820, 560);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QList<SimMinuteBar> bars = minuteBars();
        // The full minute payload is loaded first, then the storage payload built from the same
        // bars.
        const QByteArray full = SimMinuteBars::fullPayload({ "2330", 10 }, 2, bars);
        view.chart().LoadMinuteFull(full.constData(), int(full.size()), "2330");
        const QByteArray storage = SimMinuteBars::storagePayload({ "2330", 10 }, bars);
        view.chart().LoadMinuteStorage(storage.constData(), int(storage.size()));
        const Render render = [&view](const KChartSwitches& s) {
            // setSwitches draws by itself, so no redraw call is needed here.
            view.setSwitches(s); // draws
            return Picture { view.image().copy(), view.renderer().frameInfo() };
        };
        // The minute chart gets no long-trend, short buy/sell or volume-pane cases.
        const Case cases[] = {
            { "decision", &KChartSwitches::decision, Where::PriceArea },
            { "trend", &KChartSwitches::trend, Where::PriceArea },
            { "headfundus", &KChartSwitches::headFundusMarks, Where::PriceArea },
            { "buysell", &KChartSwitches::buySellMarks, Where::PriceArea },
            { "energy", &KChartSwitches::energyMarks, Where::SubPanes },
            { "storage", &KChartSwitches::storageMarks, Where::SubPanes },
            { "bartrend", &KChartSwitches::barTrend, Where::SubPanes },
        };
        for (const Case& c : cases) {
            checkCase(render, c, "minute");
            if (QTest::currentTestFailed())
                return;
        }
    }
};

QTEST_MAIN(tst_ChartSwitchDraw)
#include "tst_chartswitchdraw.moc"
