// The simulated trading day of a stock: its minute bars for every period
// fit one frame and end in the forecast bar, their signals walk every mark,
// today's ticks agree with the quote, and a live step appends the quote's
// new last price and closes minutes on time.

#include "foundation/FrameTypes.h"
#include "sim/SimEncoder.h"
#include "sim/SimIntraday.h"
#include "sim/SimMarket.h"

#include <QtTest>

#include <cmath>
#include <set>

using namespace vxap;
using namespace vxap::sim;

namespace {
constexpr qint64 kWednesday = 1709722800; // 2024-03-06 11:00 UTC
}

// The first test builds each stock's minute bars for periods 1 to 60 and checks their order, price
// ranges, frame size and signals. The second checks the opening ticks against the quote, then runs
// six live steps of market and day together.
class tst_SimIntraday : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyPeriodFitsAFrameAndEndsInTheForecast()
    {
        const SimStockTable table(SimEdition::Traditional, 40, 3);
        SimMarket market(table, 3, kWednesday);
        // Checks the first and last stock of the table.
        for (const SimStock& stock : { table.stocks().first(), table.stocks().last() }) {
            const SimQuote* quote = market.quoteByKind(stock.kind, stock.subCode);
            QVERIFY(quote);
            SimIntraday day(*quote, 3, kWednesday, SimEdition::Traditional);
            for (int period = 1; period <= 60; ++period) {
                const QList<SimMinuteBar> bars = day.minuteBars(period);
                // Allows 62 bars up to the full cap, plus one for the forecast bar at the end.
                QVERIFY2(bars.size() >= 62 && bars.size() <= SimIntraday::kMaxFullBars + 1,
                    qPrintable(QString::number(bars.size())));
                // The forecast bar is marked by time -1.
                QCOMPARE(bars.last().time, -1);
                // Stops before the forecast bar, whose time of -1 would break the rising order.
                for (qsizetype i = 1; i + 1 < bars.size(); ++i) {
                    QVERIFY(bars[i].time > bars[i - 1].time);
                    QVERIFY(bars[i].low <= std::min(bars[i].open, bars[i].close));
                    QVERIFY(bars[i].high >= std::max(bars[i].open, bars[i].close));
                }
                const SimMinuteHeader header { quote->code, period };
                // Both the full and the storage payload must make a non-empty LZO frame; the test
                // reads an empty frame as the payload not fitting.
                for (const QByteArray& payload : { SimMinuteBars::fullPayload(header, quote->decimals, bars),
                         SimMinuteBars::storagePayload(header, bars) }) {
                    QVERIFY2(!SimEncoder::messageFrame(frametype::kMinuteBars, payload, SimCompression::Lzo).isEmpty(),
                        qPrintable(QStringLiteral("period %1: %2 bytes").arg(period).arg(payload.size())));
                }
            }
            // Every signal of the walk appears.
            std::set<QByteArray> signals;
            for (const SimMinuteBar& b : day.minuteBars(10))
                signals.insert(b.signal);
            for (const char* s : { "B", "S", "PBB", "LBB", "PSS", "LSS", "PB", "LB", "PS", "LS" })
                QVERIFY2(signals.count(s), s);
        }
    }

    void ticksFollowTheQuote()
    {
        const SimStockTable table(SimEdition::Simplified, 20, 1);
        SimMarket market(table, 1, kWednesday);
        const SimStock& stock = table.stocks().at(5);
        const SimQuote* quote = market.quoteByKind(stock.kind, stock.subCode);
        SimIntraday day(*quote, 1, kWednesday, SimEdition::Simplified);
        // Multiplying a float tick price by the scale gives the quote's integer price units.
        const double scale = double(SimMarket::scaleOf(quote->decimals));
        QCOMPARE(day.ticks().size(), SimIntraday::kOpeningTicks);
        for (const SimTick& t : day.ticks()) {
            // The half-unit slack covers float rounding of tick prices.
            QVERIFY(t.price * scale >= float(quote->low) - 0.5f && t.price * scale <= float(quote->high) + 0.5f);
            QVERIFY(t.volume > 0);
        }
        // The first tick sits at the quote's open and the last at its last price.
        QCOMPARE(std::llround(double(day.ticks().first().price) * scale), quote->open);
        QCOMPARE(std::llround(double(day.ticks().last().price) * scale), quote->last);

        // Six steps make a minute: the first step after 12:00 starts one.
        const int minutes = day.minuteBarCount(1);
        int started = 0;
        for (int step = 0; step < 6; ++step) {
            market.step();
            quote = market.quoteByKind(stock.kind, stock.subCode);
            // day.step is expected to return true only on the step that starts a new minute.
            started += day.step(*quote) ? 1 : 0;
            QCOMPARE(std::llround(double(day.ticks().last().price) * scale), quote->last);
            // Each step appends one tick exactly kTickSeconds after the one before it.
            QCOMPARE(day.ticks().last().time - day.ticks().at(day.ticks().size() - 2).time, SimIntraday::kTickSeconds);
        }
        QCOMPARE(started, 1);
        QCOMPARE(day.minuteBarCount(1), minutes + 1);
        const QList<SimMinuteBar> bars = day.minuteBars(1);
        // The bar just before the forecast bar is the newest minute, and its close must equal the
        // quote's last price exactly, not just after rounding.
        QCOMPARE(bars.at(bars.size() - 2).close, double(quote->last) / scale);
    }
};

QTEST_MAIN(tst_SimIntraday)
#include "tst_simintraday.moc"
