// Mark letters derived from the service's signal letters and the bars.
#include "charts/DayMarks.h"

#include <QTest>

#include <vector>

using namespace vxap;

namespace {

DayBar bar(char signal, double open, double high, double low, double close, double decision = 0, double nav = 0)
{
    DayBar b = zeroDayBar();
    b.signals[0] = signal;
    b.open = open;
    b.high = high;
    b.low = low;
    b.close = close;
    b.decisionPrice = decision;
    b.navigationPrice = nav;
    return b;
}

QByteArray marks(const std::vector<DayBar>& bars)
{
    QByteArray m;
    for (const DayBar& b : bars)
        m += b.markCode;
    return m;
}

} // namespace

class TestDayMarks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void positionState_data()
    {
        QTest::addColumn<QByteArray>("letters");
        QTest::addColumn<bool>("auxiliaryHolds"); // the bars satisfy the s / b conditions
        QTest::addColumn<QByteArray>("expected");
        // A falling close below decision and navigation: the s conditions.
        QTest::newRow("B B S S, s holds") << QByteArray("BBSS") << true << QByteArray("  Ss");
        QTest::newRow("B B S S, s fails") << QByteArray("BBSS") << false << QByteArray("  S ");
        QTest::newRow("first S only seeds the state") << QByteArray("SB") << false << QByteArray(" B");
        QTest::newRow("strong letters always mark; H may turn b") << QByteArray("APHF") << false << QByteArray("APbF");
        QTest::newRow("U seeds long, then S marks") << QByteArray("US") << false << QByteArray(" S");
    }
    void positionState()
    {
        QFETCH(QByteArray, letters);
        QFETCH(bool, auxiliaryHolds);
        QFETCH(QByteArray, expected);
        std::vector<DayBar> bars;
        for (char c : letters) {
            // s: close 9.7 vs decision 10 (pct -3), navigation 10 >= close,
            // close <= open, (high - low) / 3 = 0.33 >= close - low = 0.2.
            bars.push_back(auxiliaryHolds ? bar(c, 10, 10.5, 9.5, 9.7, 10, 10) : bar(c, 10, 10.5, 9.5, 10.2, 10, 10));
        }
        ComputeMarks(bars.data(), int(bars.size()), true);
        QCOMPARE(marks(bars), expected);
    }

    void addLongNeedsARecentTrade()
    {
        // b: close 10.5 vs decision 10 (pct 5), close >= navigation, close >=
        // open, (high - low) / 3 >= high - close.
        std::vector<DayBar> bars(6, bar('B', 10, 10.6, 9.8, 10.5, 10, 10));
        bars[0].signals[0] = 'S';
        bars[1].signals[0] = 'B'; // trade mark, r = 0
        ComputeMarks(bars.data(), int(bars.size()), false);
        // r is 1, 2 on bars 2, 3; 3 on bar 4: too late.
        QCOMPARE(marks(bars).left(5), QByteArray(" Bbb "));
    }

    // The counter starts at 3: before the first trade a B or H never turns
    // into an add-long mark, however well the bar fits.
    void noAddOnBeforeTheFirstTrade_data()
    {
        QTest::addColumn<QByteArray>("letters");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("B B: seed, then r is 4") << QByteArray("BB") << QByteArray("  ");
        QTest::newRow("B H: the head stays") << QByteArray("BH") << QByteArray(" H");
        QTest::newRow("B A B: b after the strong trade") << QByteArray("BAB") << QByteArray(" Ab");
    }
    void noAddOnBeforeTheFirstTrade()
    {
        QFETCH(QByteArray, letters);
        QFETCH(QByteArray, expected);
        std::vector<DayBar> bars;
        for (char c : letters)
            bars.push_back(bar(c, 10, 10.6, 9.8, 10.5, 10, 10)); // the b conditions hold
        ComputeMarks(bars.data(), int(bars.size()), true);
        QCOMPARE(marks(bars), expected);
    }

    void breakout_data()
    {
        QTest::addColumn<bool>("simplified");
        QTest::addColumn<double>("h1"); // bar i-1 high (bar i-2 high is 100)
        QTest::addColumn<double>("l1"); // bar i-1 low (bar i-2 low is 90)
        QTest::addColumn<double>("high"); // bar i
        QTest::addColumn<double>("low");
        QTest::addColumn<char>("mark");
        QTest::addColumn<double>("level");
        // hr 0.02, lr 0.0111: Simplified row k=1.2, level 102 + 2.4.
        QTest::newRow("simplified up 1.2") << true << 102.0 << 91.0 << 104.4 << 95.0 << 'U' << 104.4;
        QTest::newRow("simplified up, high short of the level") << true << 102.0 << 91.0 << 104.3 << 95.0 << ' ' << 0.0;
        QTest::newRow("traditional needs 2.5 percent") << false << 102.0 << 91.0 << 110.0 << 95.0 << ' ' << 0.0;
        // hr 0.03, lr 0.0278: Traditional row k=1.2, level 103 + 3.6.
        QTest::newRow("traditional up 1.2") << false << 103.0 << 92.5 << 106.6 << 95.0 << 'U' << 106.6;
        // Falling: lr -0.0333, level 87 - 1.2 * 3 = 83.4; hr -0.02 is enough
        // only in the Simplified edition.
        QTest::newRow("traditional down needs hr -2.5 percent") << false << 98.0 << 87.0 << 96.0 << 83.0 << ' ' << 0.0;
        QTest::newRow("traditional down 1.2") << false << 97.0 << 87.0 << 96.0 << 83.0 << 'D' << 83.4;
        QTest::newRow("simplified down 1.2") << true << 98.0 << 87.0 << 96.0 << 83.4 << 'D' << 83.4;
        // hr exactly 0.015 after rounding: (101.5 - 100) / 100.
        QTest::newRow("ratio at the limit") << true << 101.5 << 91.0 << 103.3 << 95.0 << 'U' << 103.3;
    }
    void breakout()
    {
        QFETCH(bool, simplified);
        QFETCH(double, h1);
        QFETCH(double, l1);
        QFETCH(double, high);
        QFETCH(double, low);
        QFETCH(char, mark);
        QFETCH(double, level);
        std::vector<DayBar> bars { bar(0, 95, 100, 90, 95), bar(0, 95, 100, 90, 95), bar(0, 95, 100, 90, 95),
            bar(0, 95, h1, l1, 95), bar(0, 95, high, low, 96) };
        ComputeMarks(bars.data(), int(bars.size()), simplified);
        QCOMPARE(marks(bars), QByteArray("    ") + mark);
        if (mark != ' ')
            QVERIFY(qAbs(bars[4].breakLevel - level) < 1e-9);
    }

    void breakoutNeverMarksTheFirstThreeBars()
    {
        std::vector<DayBar> bars { bar(0, 95, 100, 90, 95), bar(0, 95, 103, 92.5, 95), bar(0, 95, 200, 10, 95) };
        ComputeMarks(bars.data(), int(bars.size()), true);
        QCOMPARE(marks(bars), QByteArray("   "));
    }
};

QTEST_GUILESS_MAIN(TestDayMarks)
#include "tst_daymarks.moc"
