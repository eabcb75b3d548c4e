// The trend chart's price band and its labelled levels.
#include "charts/TickScale.h"

#include <QTest>

using namespace vxap;

class TestTickScale : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void band_data()
    {
        QTest::addColumn<QList<double>>("prices");
        QTest::addColumn<double>("close");
        QTest::addColumn<bool>("small");
        QTest::addColumn<bool>("onTicks");
        QTest::addColumn<double>("halfRange");
        // Letters first: no exchange ticks, the factor alone.
        QTest::newRow("p-2..p+1 full chart") << QList<double> { 48, 50, 51 } << 50.0 << false << false << 2.4;
        QTest::newRow("p-2..p+1 small chart") << QList<double> { 48, 50, 51 } << 50.0 << true << false << 3.0;
        QTest::newRow("upward move") << QList<double> { 49.5, 53 } << 50.0 << false << false << 3.6;
        QTest::newRow("all at the close: 10%") << QList<double> { 50, 50 } << 50.0 << false << false << 5.0;
        QTest::newRow("no priced ticks: 10%") << QList<double> { 0, 0 } << 80.0 << true << false << 8.0;
        // Exchange ticks: an edge within one tick of the low doubles the
        // distance, and the band is whole ticks.
        QTest::newRow("edge within a tick") << QList<double> { 9.99, 10 } << 10.0 << false << true << 0.02;
        QTest::newRow("doubled then whole ticks") << QList<double> { 597.7 } << 600.0 << false << true << 4.0;
        QTest::newRow("already whole ticks") << QList<double> { 99, 101 } << 101.0 << false << true << 2.4;
        QTest::newRow("all at the close on ticks: 10%") << QList<double> { 50 } << 50.0 << false << true << 5.0;
    }
    void band()
    {
        QFETCH(QList<double>, prices);
        QFETCH(double, close);
        QFETCH(bool, small);
        QFETCH(bool, onTicks);
        QFETCH(double, halfRange);
        std::vector<TickRecord> ticks;
        for (double p : prices) {
            TickRecord t;
            t.price = p;
            ticks.push_back(t);
        }
        const TickBand b = tickBand(ticks, close, { 2, small, onTicks, false });
        QVERIFY2(std::fabs(b.halfRange - halfRange) < 1e-9, qPrintable(QString::number(b.halfRange, 'g', 17)));
    }

    void priceRows()
    {
        const TickBand band { 50, 5, 0 };
        const TickPane pane { 0, 400, 0, 20 };
        QCOMPARE(tickPriceY(band, pane, 50, 2), 200);
        QCOMPARE(tickPriceY(band, pane, 55, 2), 0);
        // Half up is truncation toward zero after adding 0.5: below the
        // close a half pixel goes up.
        QCOMPARE(tickPriceY(band, pane, 45, 2), 399);
        QCOMPARE(tickPriceY(band, pane, 50.56, 2), 200 - 22); // 22.4 rounds to 22
    }

    void levels_data()
    {
        QTest::addColumn<QList<double>>("prices");
        QTest::addColumn<double>("close");
        QTest::addColumn<bool>("onTicks");
        QTest::addColumn<QList<double>>("below");
        QTest::addColumn<QList<double>>("above");
        // Nine levels fit by the line height; the ninth label would leave
        // the pane, which ends the series.
        QTest::newRow("letters, 10% band") << QList<double> { 50 } << 50.0 << false
                                           << QList<double> { 49.44, 48.88, 48.32, 47.76, 47.2, 46.64, 46.08, 45.52 }
                                           << QList<double> { 50.56, 51.12, 51.68, 52.24, 52.8, 53.36, 53.92, 54.48 };
        // A step under one tick lowers the count until a step is a tick (two
        // levels of 0.01); the second one's label would leave the pane.
        QTest::newRow("two ticks of room")
            << QList<double> { 9.99, 10 } << 10.0 << true << QList<double> { 9.99 } << QList<double> { 10.01 };
    }
    void levels()
    {
        QFETCH(QList<double>, prices);
        QFETCH(double, close);
        QFETCH(bool, onTicks);
        QFETCH(QList<double>, below);
        QFETCH(QList<double>, above);
        std::vector<TickRecord> ticks;
        for (double p : prices) {
            TickRecord t;
            t.price = p;
            ticks.push_back(t);
        }
        const TickBandRules rules { 2, false, onTicks, false };
        const TickLevels got = tickLevels(tickBand(ticks, close, rules), { 0, 400, 0, 20 }, rules);
        QCOMPARE(QList<double>(got.below.begin(), got.below.end()), below);
        QCOMPARE(QList<double>(got.above.begin(), got.above.end()), above);
    }

    void crowdedLevelsLowerTheCount()
    {
        // Levels of 0.05 would round onto ticks of 0.5 above 100: two in a row
        // would share a row, so fewer, wider levels are drawn, each at least a
        // line apart.
        const TickBandRules rules { 2, false, true, false };
        const TickBand band { 101.0, 2.4, 0.05 };
        const TickPane pane { 0, 400, 0, 20 };
        const TickLevels got = tickLevels(band, pane, rules);
        QVERIFY(!got.below.empty());
        int previous = tickPriceY(band, pane, 101.0, 2);
        for (double v : got.below) {
            const int y = tickPriceY(band, pane, v, 2);
            QVERIFY2(y - previous >= 20, qPrintable(QString::number(v)));
            previous = y;
        }
    }
};

QTEST_GUILESS_MAIN(TestTickScale)
#include "tst_tickscale.moc"
