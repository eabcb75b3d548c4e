// The minute chart's marks, signal walk and readout verdicts, over small
// hand-made bar series.
#include "charts/MinuteSignals.h"

#include <QTest>

#include <cstring>
#include <vector>

using namespace vxap;

Q_DECLARE_METATYPE(MinutePosition)

namespace {

// Starts from zeroMinuteBar and sets only the prices and the signal. strncpy copies at most
// kSignalSize - 1 bytes, so a longer signal is cut short and the last byte of signalText is never
// written here.
MinuteBar bar(double open, double high, double low, double close, const char* signal = "")
{
    MinuteBar b = zeroMinuteBar();
    b.open = open;
    b.high = high;
    b.low = low;
    b.close = close;
    std::strncpy(b.signalText, signal, MinuteBar::kSignalSize - 1);
    return b;
}

// Every bar gets the same prices (open 10, high 11, low 9, close 10), so the signal text is the
// only thing that differs from bar to bar. Each QString passes through toLatin1 before it is
// copied.
std::vector<MinuteBar> signalBars(const QStringList& signals)
{
    std::vector<MinuteBar> bars;
    for (const QString& s : signals)
        bars.push_back(bar(10, 11, 9, 10, s.toLatin1().constData()));
    return bars;
}

} // namespace

class TestMinuteSignals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row picks one bar of a signal list. It gives the expected step there: whether the
    // signal was taken, the two recorded kind codes (-1 for an empty slot), and the position after
    // the bar. Rows that share a list see the same walk, so a row's result depends on the state
    // built by the bars before it.
    void walk_data()
    {
        QTest::addColumn<QStringList>("signals");
        QTest::addColumn<int>("bar");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("kind0");
        QTest::addColumn<int>("kind1");
        QTest::addColumn<MinutePosition>("position");
        // The first LS is taken from no position with kind 4. An identical LS right after it is
        // not taken.
        const QStringList twoStops { "LS", "LS" };
        QTest::newRow("LS armed at the start") << twoStops << 0 << true << 4 << -1 << MinutePosition::None;
        QTest::newRow("second LS disarmed") << twoStops << 1 << false << -1 << -1 << MinutePosition::None;
        // The expected trace is: B opens long (kind 1), LS closes it (kind 4, back to None), and
        // the next LS is not taken. Then S opens short (kind 0), and PB is taken again with kind
        // 3, leaving no position.
        const QStringList rearmed { "B", "LS", "LS", "S", "PB" };
        QTest::newRow("B opens long") << rearmed << 0 << true << 1 << -1 << MinutePosition::Long;
        QTest::newRow("LS after B closes") << rearmed << 1 << true << 4 << -1 << MinutePosition::None;
        QTest::newRow("LS again disarmed") << rearmed << 2 << false << -1 << -1 << MinutePosition::None;
        QTest::newRow("S opens short") << rearmed << 3 << true << 0 << -1 << MinutePosition::Short;
        QTest::newRow("S re-armed the stop") << rearmed << 4 << true << 3 << -1 << MinutePosition::None;
        // Multi-letter signals record two kinds: PBB gives 1 and 2, LSS gives 0 and 5, LBB gives 1
        // and 4. A plain B while already long, or S while already short, is not taken and keeps
        // the position.
        const QStringList families { "PBB", "B", "LSS", "S", "LBB" };
        QTest::newRow("PBB from none") << families << 0 << true << 1 << 2 << MinutePosition::Long;
        QTest::newRow("B while long is not taken") << families << 1 << false << -1 << -1 << MinutePosition::Long;
        QTest::newRow("LSS from long") << families << 2 << true << 0 << 5 << MinutePosition::Short;
        QTest::newRow("S while short is not taken") << families << 3 << false << -1 << -1 << MinutePosition::Short;
        QTest::newRow("LBB from short") << families << 4 << true << 1 << 4 << MinutePosition::Long;
    }

    void walk()
    {
        QFETCH(QStringList, signals);
        QFETCH(int, bar);
        const std::vector<MinuteBar> bars = signalBars(signals);
        const std::vector<MinuteSignalStep> steps = walkMinuteSignals(bars);
        // The walk must give exactly one step per bar, and the size is checked before the step is
        // indexed.
        QCOMPARE(int(steps.size()), signals.size());
        const MinuteSignalStep& s = steps[std::size_t(bar)];
        QTEST(s.taken, "taken");
        QTEST(s.kinds[0], "kind0");
        QTEST(s.kinds[1], "kind1");
        QTEST(s.position, "position");
    }

    // The margin and Simplified flags each change the wording of the same signal. An unrecognised
    // signal must give a null QString.
    void statusWording_data()
    {
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<bool>("margin");
        QTest::addColumn<bool>("simplified");
        QTest::addColumn<QString>("text");
        QTest::newRow("B margin") << QByteArray("B") << true << false << QStringLiteral("參考買入或融資");
        QTest::newRow("B plain") << QByteArray("B") << false << false << QStringLiteral("參考買進");
        QTest::newRow("LSS plain") << QByteArray("LSS") << false << false << QStringLiteral("多單賣出（停損）並放空");
        QTest::newRow("LSS plain Simplified")
            << QByteArray("LSS") << false << true << QStringLiteral("多单卖出（停损）并放空");
        QTest::newRow("PB margin") << QByteArray("PB") << true << false << QStringLiteral("融券回補（停利）");
        QTest::newRow("unknown") << QByteArray("X") << true << false << QString();
    }

    void statusWording()
    {
        QFETCH(QByteArray, signal);
        QFETCH(bool, margin);
        QFETCH(bool, simplified);
        QTEST(minuteStatusText(signal.constData(), margin, simplified), "text");
    }

    // The first argument must be 1 or 2 and the second must be 1 for true. A second argument of 0,
    // or a first argument of 3, gives false.
    void marginWordingNeedsKindAndMarket()
    {
        QVERIFY(minuteMarginWording(1, 1));
        QVERIFY(minuteMarginWording(2, 1));
        QVERIFY(!minuteMarginWording(1, 0));
        QVERIFY(!minuteMarginWording(3, 1));
    }

    // rise is applied to every bar. A 0.15 % rise marks under Traditional but not under
    // Simplified. A flat bar just before the last one suppresses the mark.
    void breakoutMarks_data()
    {
        QTest::addColumn<bool>("simplified");
        QTest::addColumn<double>("rise"); // per bar, as a ratio
        QTest::addColumn<bool>("flatBefore");
        QTest::addColumn<char>("mark");
        QTest::newRow("0.15 % rise, Traditional") << false << 0.0015 << false << 'U';
        QTest::newRow("0.15 % rise, Simplified needs 0.2 %") << true << 0.0015 << false << ' ';
        QTest::newRow("0.3 % rise, Simplified") << true << 0.003 << false << 'U';
        QTest::newRow("0.15 % fall, Traditional") << false << -0.0015 << false << 'D';
        QTest::newRow("flat bar before") << false << 0.0015 << true << ' ';
    }

    void breakoutMarks()
    {
        QFETCH(bool, simplified);
        QFETCH(double, rise);
        QFETCH(bool, flatBefore);
        // Bars whose highs and lows move by the ratio at every bar: the
        // fourth runs past h1 + (h1 - h2).
        std::vector<MinuteBar> bars;
        // Worked example with rise 0.0015: base runs 100, 100.15, about 100.300 and about 100.451.
        // The highs are base * 1.001, so bars[1].high is about 100.250 and bars[2].high about
        // 100.401, which puts the level near 100.551.
        double base = 100;
        for (int i = 0; i < 4; ++i) {
            bars.push_back(bar(base, base * 1.001, base * 0.999, base + (rise > 0 ? 0.01 : -0.01)));
            base *= 1 + rise;
        }
        MinuteBar& last = bars[3];
        // Only the side that moves with the trend is stretched by one more step of the ratio. In
        // the rising case this lifts the last high from about 100.551 to about 100.702, well past
        // the level.
        last.high = rise > 0 ? last.high * (1 + std::abs(rise)) : last.high;
        last.low = rise < 0 ? last.low * (1 - std::abs(rise)) : last.low;
        // Replaces bar 2 with a bar whose open, high, low and close all equal its old high, so it
        // has no range.
        if (flatBefore)
            bars[2] = bar(bars[2].high, bars[2].high, bars[2].high, bars[2].high);
        ComputeMinuteMarks(bars, simplified);
        QTEST(bars[3].markCode, "mark");
        // breakLevel is checked only when a mark was set. It is the last step of the highs, or
        // lows, carried one bar further: h2 + (h2 - h1). QCOMPARE on doubles uses a fuzzy
        // comparison.
        if (bars[3].markCode == 'U')
            QCOMPARE(bars[3].breakLevel, bars[2].high + (bars[2].high - bars[1].high));
        if (bars[3].markCode == 'D')
            QCOMPARE(bars[3].breakLevel, bars[2].low + (bars[2].low - bars[1].low));
    }

    // The level string goes into the second line exactly as given ("9.5" stays "9.5"). Any mark
    // other than 'U' or 'D' gives an empty list.
    void breakTexts()
    {
        QCOMPARE(minuteBreakTexts('U', QStringLiteral("101.50"), false),
            QStringList({ QStringLiteral("超漲，小心頭部"), QStringLiteral("突破101.50可能回檔") }));
        QCOMPARE(minuteBreakTexts('D', QStringLiteral("9.5"), true),
            QStringList({ QStringLiteral("超跌，关注可能底部"), QStringLiteral("跌破9.5可能反弹") }));
        QVERIFY(minuteBreakTexts(' ', QStringLiteral("1"), false).isEmpty());
    }

    // The big-holder values stay fixed, so only the main-force half of the text changes between
    // the two checks.
    void forceStatus()
    {
        MinuteBar b = zeroMinuteBar();
        b.mainForceEnergy = 5;
        b.mainForceStorage = 3;
        b.bigEnergy = -2;
        b.bigStorage = 0;
        QCOMPARE(minuteForceStatus(b, false), QStringLiteral("力道狀態:主力進貨.大戶出貨."));
        b.mainForceStorage = 0; // e > 0 and s < 1: covering shorts
        QCOMPARE(minuteForceStatus(b, false), QStringLiteral("力道狀態:主力放空回補.大戶出貨."));
    }

    // mainForceBefore becomes bar 1's mainForceStorage, while bar 2's is 3. A value of 0 gives the
    // strong wording and 1 the medium wording. No position gives a null string.
    void energyVerdict_data()
    {
        QTest::addColumn<int>("mainForceBefore");
        QTest::addColumn<MinutePosition>("position");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("strong") << 0 << MinutePosition::Long << QStringLiteral("目前多方能量強,可能漲勢強(參考買進).");
        QTest::newRow("medium") << 1 << MinutePosition::Long << QStringLiteral("目前多方能量中等,可能漲(參考買進).");
        QTest::newRow("no position") << 0 << MinutePosition::None << QString();
        QTest::newRow("short, rising energy")
            << 0 << MinutePosition::Short << QStringLiteral("目前空方能量不足,可能不跌(觀望).");
    }

    void energyVerdict()
    {
        QFETCH(int, mainForceBefore);
        QFETCH(MinutePosition, position);
        // Three identical bars, all with bigEnergy 4. Only bar 2's storage and energy fields and
        // bar 1's mainForceStorage are set on top of that.
        std::vector<MinuteBar> bars(3, bar(10, 11, 9, 10));
        for (MinuteBar& b : bars)
            b.bigEnergy = 4;
        MinuteBar& b = bars[2];
        b.retailStorage = -5;
        b.bigStorage = 0;
        b.mainForceStorage = 3;
        b.mainForceEnergy = 2;
        bars[1].mainForceStorage = mainForceBefore;
        QTEST(minuteEnergyVerdict(bars, 2, position, false), "verdict");
    }
};

QTEST_GUILESS_MAIN(TestMinuteSignals)
#include "tst_minutesignals.moc"
