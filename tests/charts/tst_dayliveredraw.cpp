// Live changes on the day chart redraw only the columns they touch: after
// any sequence of ticks, new days, new bars, scrolls, zooms and selections
// the picture equals a whole pass over the same data by a fresh renderer.

#include "charts/DayChartRenderer.h"

#include <QDebug>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

#include <vector>

using namespace vxap;

namespace {

constexpr int kWidth = 900;
constexpr int kHeight = 600;

// A random walk with every series the panes draw; the last bar is the
// forecast bar.
DayBar randomBar(QRandomGenerator& rng, double open, qint32 time)
{
    auto unit = [&rng] { return rng.generateDouble(); };
    DayBar b = zeroDayBar();
    b.barTime = time;
    b.open = open;
    b.close = std::max(1.0, open + (unit() - 0.5) * 4);
    b.high = std::max(b.open, b.close) + unit() * 2;
    b.low = std::min(b.open, b.close) - unit() * 2;
    b.decisionPrice = unit() < 0.1 ? 0 : (b.open + b.close) / 2 + (unit() - 0.5);
    b.navigationPrice = b.decisionPrice + (unit() - 0.5) * 3;
    b.directionPrice = b.decisionPrice + (unit() - 0.5) * 5;
    b.closeToDecision = b.close - b.decisionPrice;
    b.storageEnergy = unit() * 100;
    b.storageAverage = 50 + (unit() - 0.5) * 10;
    b.storageMove = (unit() - 0.5) * 20;
    b.energyPercent = (unit() - 0.5) * 180;
    b.volume = quint32(1000 + unit() * 90000);
    b.retailEnergy = int((unit() - 0.5) * 2000);
    b.midEnergy = int((unit() - 0.5) * 2000);
    b.bigEnergy = int((unit() - 0.5) * 2000);
    b.mainForceEnergy = int((unit() - 0.5) * 2000);
    static const char marks[] = "  B S A P b s H F U D      ";
    b.markCode = marks[rng.bounded(int(sizeof marks - 1))];
    std::snprintf(b.dateText, sizeof b.dateText, "2024/%02d/%02d", 1 + (time / 86400) % 12, 1 + (time / 86400) % 28);
    return b;
}

// The engine's side of a chart: bars, frame info, view state, stock, clock.
struct Model {
    std::vector<DayBar> bars;
    K_CHAR_FRAME_INFO info = zeroFrameInfo();
    DayChartViewState view;
    DayChartStock stock;
    qint64 clock = 0;
};

struct Chart {
    QImage image { kWidth, kHeight, QImage::Format_RGB32 };
    Model m;
    DayChartRenderer renderer { &image };

    Chart()
    {
        image.fill(Qt::black);
        renderer.setClock([this] { return m.clock; });
        DayChartInput in;
        in.bars = &m.bars;
        in.info = &m.info;
        in.view = &m.view;
        in.stock = [this] { return m.stock; };
        renderer.setInput(in);
    }
};

} // namespace

class TestDayLiveRedraw : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void liveChangesEqualAWholePass_data();
    void liveChangesEqualAWholePass();
    void aTickRedrawsOnlyTheLastColumns();
};

void TestDayLiveRedraw::liveChangesEqualAWholePass_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("switches"); // letters of the switches on
    // d decision, t trend, l long trend, v volume, e energy percent,
    // m buy/sell marks, a auxiliary marks, h head/fundus marks, E energy
    // panes, s storage, b bar trend, 1 bar-trend mode 1
    QTest::newRow("every pane, 60 bars") << 1u << 60 << QByteArray("dtvemahEsb");
    QTest::newRow("every pane, 700 bars") << 2u << 700 << QByteArray("dtvemahEsb1");
    QTest::newRow("compare mode, energy percent") << 3u << 120 << QByteArray("dtlemahs");
    QTest::newRow("long trend, volume") << 4u << 40 << QByteArray("lvmhE");
    QTest::newRow("bare candles") << 5u << 200 << QByteArray("");
    QTest::newRow("dense, 3000 bars") << 6u << 3000 << QByteArray("dtvmahEb");
}

void TestDayLiveRedraw::liveChangesEqualAWholePass()
{
    QFETCH(quint32, seed);
    QFETCH(int, count);
    QFETCH(QByteArray, switches);
    QRandomGenerator rng(seed);

    Chart live;
    Model& m = live.m;
    KChartSwitches& sw = m.info.switches;
    sw.decision = switches.contains('d');
    sw.trend = switches.contains('t');
    sw.longTrend = switches.contains('l');
    sw.showVolume = switches.contains('v');
    sw.showEnergyPercent = switches.contains('e');
    sw.buySellMarks = switches.contains('m');
    sw.auxiliaryMarks = switches.contains('a');
    sw.headFundusMarks = switches.contains('h');
    sw.energyMarks = switches.contains('E');
    sw.storageMarks = switches.contains('s');
    sw.storageMode = quint8(seed % 5);
    sw.barTrend = switches.contains('b');
    sw.barTrendMode = switches.contains('1') ? 1 : 0;
    m.stock.displayCode = "2330";
    m.stock.name = "TSMC";
    m.stock.profitAmount = 1234;
    m.stock.profitRate = 12;
    double open = 100;
    for (int i = 0; i < count; ++i) {
        m.bars.push_back(randomBar(rng, open, 1500000000 + i * 86400));
        open = m.bars.back().close;
    }
    m.bars.back().barTime = 0; // the forecast bar
    QVERIFY(live.renderer.DrawChart());

    int partial = 0, whole = 0;
    for (int step = 0; step < 160; ++step) {
        const int n = int(m.bars.size());
        const int op = int(rng.bounded(100));
        QByteArray what;
        if (op < 55) {
            // A tick on the last real bar (and the forecast bar with it).
            DayBar& b = m.bars[std::size_t(n - 2)];
            const double range = b.high - b.low;
            b.close = b.low + rng.generateDouble() * range * (rng.bounded(10) == 0 ? 1.6 : 1.0);
            b.high = std::max(b.high, b.close);
            b.volume += quint32(rng.bounded(500));
            b.energyPercent += (rng.generateDouble() - 0.5) * 10;
            b.storageMove += (rng.generateDouble() - 0.5);
            b.mainForceEnergy += int(rng.bounded(40)) - 20;
            b.closeToDecision = b.close - b.decisionPrice;
            if (rng.bounded(8) == 0)
                b.markCode = "BSAPbsHFUD "[rng.bounded(11)];
            m.bars[std::size_t(n - 1)].decisionPrice += (rng.generateDouble() - 0.5) * 0.2;
            what = "tick";
        } else if (op < 63) {
            // A new day: the oldest bar drops out.
            std::move(m.bars.begin() + 1, m.bars.end() - 1, m.bars.begin());
            const DayBar& prev = m.bars[std::size_t(n - 3)];
            m.bars[std::size_t(n - 2)] = randomBar(rng, prev.close, prev.barTime + 86400);
            what = "new day";
        } else if (op < 68) {
            // A new bar before the forecast bar.
            const DayBar& prev = m.bars[std::size_t(n - 2)];
            m.bars.insert(m.bars.end() - 1, randomBar(rng, prev.close, prev.barTime + 86400));
            what = "new bar";
        } else if (op < 74) {
            // A correction of an older bar in view.
            DayBar& b = m.bars[std::size_t(n - 2 - int(rng.bounded(std::min(n - 1, 30))))];
            b.volume = quint32(b.volume * (0.5 + rng.generateDouble()));
            b.close = b.low + (b.high - b.low) * rng.generateDouble();
            what = "older bar";
        } else if (op < 77) {
            // The marks computed again: an older bar gets another letter.
            m.bars[std::size_t(n - 2 - int(rng.bounded(std::min(n - 1, 20))))].markCode
                = "BSAPbsHFUD "[rng.bounded(11)];
            what = "marks";
        } else if (op < 82) {
            // A scroll or a zoom from the keys.
            static const int keys[] = { Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home,
                Qt::Key_End, Qt::Key_Plus, Qt::Key_Minus };
            m.clock += 1000;
            live.renderer.HandleChartKey(keys[rng.bounded(8)]);
            what = "key";
        } else if (op < 90) {
            // The mouse on another bar.
            live.renderer.SelectBarAt(true, int(rng.bounded(m.info.chartWidth)), m.info.priceAreaTop + 20);
            what = "select";
        } else if (op < 95) {
            m.view.firstVisible = int(rng.bounded(std::max(1, n - 10)));
            what = "scroll";
        } else {
            what = "nothing";
        }
        QVERIFY(live.renderer.DrawChart());
        (live.renderer.lastPassPartial() ? partial : whole) += 1;

        // A fresh renderer draws the same data in one whole pass.
        Chart fresh;
        fresh.m.bars = m.bars;
        fresh.m.info = m.info;
        fresh.m.view = m.view;
        fresh.m.stock = m.stock;
        fresh.m.clock = m.clock;
        QVERIFY(fresh.renderer.DrawChart());
        // The moving overlay (glyphs, cursor line) goes over the price area at
        // the end of a pass, its glyphs where their animation stands: the
        // price area is compared without it, the rest as it is.
        const QRect price(0, m.info.priceAreaTop, m.info.chartWidth, m.info.priceAreaHeight);
        auto withoutOverlay = [&price](const Chart& c) {
            QImage image = c.image.copy();
            QPainter p(&image);
            p.drawImage(price.topLeft(), c.renderer.cleanCopy());
            return image;
        };
        const QImage liveFrame = withoutOverlay(live), freshFrame = withoutOverlay(fresh);
        if (liveFrame != freshFrame) {
            live.image = liveFrame;
            fresh.image = freshFrame;
            live.image.save(QDir::temp().filePath(QStringLiteral("dayliveredraw-live.png")));
            fresh.image.save(QDir::temp().filePath(QStringLiteral("dayliveredraw-whole.png")));
            QRect diff;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    if (live.image.pixel(x, y) != fresh.image.pixel(x, y))
                        diff |= QRect(x, y, 1, 1);
            qWarning() << "differs in" << diff << "chart width" << m.info.chartWidth << "title" << m.info.titleHeight
                       << "area" << live.renderer.lastPassArea();
            QFAIL(qPrintable(
                QStringLiteral("step %1 (%2, %3 pass over %4): the picture differs from a whole pass")
                    .arg(step)
                    .arg(QString::fromLatin1(what))
                    .arg(live.renderer.lastPassPartial() ? QStringLiteral("partial") : QStringLiteral("whole"))
                    .arg(live.renderer.lastPassArea().width())));
        }
    }
    // The sequence went both ways.
    QVERIFY(partial > 20);
    QVERIFY(whole > 5);
}

void TestDayLiveRedraw::aTickRedrawsOnlyTheLastColumns()
{
    Chart c;
    c.m.info.switches.decision = c.m.info.switches.showVolume = c.m.info.switches.energyMarks = true;
    QRandomGenerator rng(7);
    double open = 100;
    for (int i = 0; i < 100; ++i) {
        c.m.bars.push_back(randomBar(rng, open, 1500000000 + i * 86400));
        open = c.m.bars.back().close;
    }
    c.m.bars.back().barTime = 0;
    QVERIFY(c.renderer.DrawChart());
    const QImage before = c.image;
    DayBar& last = c.m.bars[98];
    last.close = (last.high + last.low) / 2;
    QVERIFY(c.renderer.DrawChart());
    QVERIFY(c.renderer.lastPassPartial());
    const QRect area = c.renderer.lastPassArea();
    // The last three columns and the glyphs' reach: a few dozen pixels of
    // the chart's width, from below the title line to the bottom.
    QVERIFY(area.width() < c.m.info.chartWidth / 8);
    QCOMPARE(area.right() + 1, c.m.info.chartWidth);
    QCOMPARE(area.top(), c.m.info.titleHeight);
    // Nothing changed left of it below the title line (whose close did).
    const QRect left(0, area.top(), area.left(), kHeight - area.top());
    QCOMPARE(c.image.copy(left), before.copy(left));
    QVERIFY(c.image.copy(area) != before.copy(area));
}

QTEST_MAIN(TestDayLiveRedraw)
#include "tst_dayliveredraw.moc"
