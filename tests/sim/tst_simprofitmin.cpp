// The simulated minute profit payload: the minute signals walked as a book
// of opening and closing records, the header, and a part of the set.
#include "sim/SimProfitMin.h"

#include <QTest>

using namespace vxap::sim;

namespace {

SimMinuteBar bar(qint32 time, const char* signal, double close, double navigation)
{
    SimMinuteBar b;
    b.time = time;
    b.open = close - 1;
    b.high = close + 1;
    b.low = close - 2;
    b.close = close;
    b.navigation = navigation;
    b.signal = signal;
    return b;
}

} // namespace

class tst_SimProfitMin : public QObject {
    Q_OBJECT

    const SimProfitMinHeader header { 3, "2330", 5, 1 };

private Q_SLOTS:
    void signalsBecomeOpeningAndClosingRecords()
    {
        // B opens, a second buy letter changes nothing, PS closes (and
        // opens nothing), S opens a short still open at the end.
        const QList<SimMinuteBar> bars { bar(60, "B", 10, 9), bar(120, "LB", 11, 9.5), bar(180, "", 12, 10),
            bar(240, "PS", 13, 11), bar(300, "S", 12, 12), bar(360, "", 11, 12.5), bar(-1, "", 11, 12) };
        const QList<QByteArray> want {
            "t60,SB,O9.0,H11.0,L8.0,N10.0,T9.0,A9.0;",
            "t240,SBSS,O12.0,H14.0,L11.0,N13.0,T10.0,A10.0;",
            "t300,SS,O11.0,H13.0,L10.0,N12.0,T11.0,A11.0;",
            "t-1,SSB,O10.0,H12.0,L9.0,N11.0,T12.5,A12.5;",
        };
        QCOMPARE(SimProfitMin::records(header, bars), want);
        QCOMPARE(SimProfitMin::payload(header, bars), "3;2330;5;4;0;" + want.join());
        QCOMPARE(SimProfitMin::payload(header, bars, 1, 2), "3;2330;5;4;1;" + want[1] + want[2]);
        QCOMPARE(SimProfitMin::payload(header, {}), QByteArray("3;2330;5;0;0;"));
    }
};

QTEST_GUILESS_MAIN(tst_SimProfitMin)
#include "tst_simprofitmin.moc"
