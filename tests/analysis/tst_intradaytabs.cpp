// The minute and trend tabs of the analysis window and its small trend
// chart, logged in to the simulated service over loopback: the payloads the
// service sends arrive in the engines field by field, the live steps follow,
// the period toolbar and menu ask for a new period, and what was saved while
// online is read back offline.

#include "analysis/ui/MinuteChartView.h"
#include "analysis/ui/TFormClient.h"
#include "analysis/ui/TickChartView.h"
#include "charts/C_K_CHART_MIN.h"
#include "charts/C_TICK_CHART.h"
#include "feed/core/FeedSession.h"
#include "feed/core/StockNameTable.h"
#include "feed/ui/TFormMainAP.h"
#include "foundation/C_REGISTER.h"
#include "foundation/Edition.h"
#include "platform/AppMessage.h"
#include "platform/Fonts.h"
#include "platform/widgets/CredentialStore.h"
#include "sim/SimServer.h"
#include "support/AnalysisWindowFixture.h"
#include "support/FakePrompter.h"
#include "support/SettingsFolder.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <memory>

using namespace vxap;
using namespace vxap::sim;

namespace {

QByteArray text(const char* field)
{
    return QByteArray(field);
}

// The bar as the engine should hold it after the full load and the storage
// values of the simulated bar.
void compareBar(const MinuteBar& got, const SimMinuteBar& want, int decimals, const QByteArray& label)
{
    QCOMPARE(got.open, want.open);
    QCOMPARE(got.high, want.high);
    QCOMPARE(got.low, want.low);
    QCOMPARE(got.close, want.close);
    QCOMPARE(got.retailEnergy, want.retail);
    QCOMPARE(got.midEnergy, want.mid);
    QCOMPARE(got.bigEnergy + got.mainForceEnergy, want.big + want.mainForce);
    QCOMPARE(got.retailStorage, want.retailStorage);
    QCOMPARE(got.midStorage, want.midStorage);
    QCOMPARE(got.bigStorage + got.mainForceStorage, want.bigStorage + want.mainForceStorage);
    const double unit = std::pow(10.0, -decimals);
    QVERIFY(std::abs(got.decisionPrice - want.decision) < unit / 2);
    QVERIFY(std::abs(got.navigationPrice - want.navigation) < unit / 2);
    QVERIFY(std::abs(got.closeToDecision - (got.close - got.decisionPrice)) < 1e-9);
    QCOMPARE(text(got.signalText), want.signal);
    QCOMPARE(text(got.timeText), label);
    QVERIFY(std::abs(got.storageValue - want.storageValue) < 0.01);
    QVERIFY(std::abs(got.storageTrend - want.storageTrend) < 0.01);
    QVERIFY(std::abs(got.storageMove - want.storageMove) < 0.01);
    QCOMPARE(text(got.note), want.note);
}

} // namespace

class tst_IntradayTabs : public QObject, protected test::AnalysisWindowFixture {
    Q_OBJECT

    SimIntraday* intradayOf(const STOCK_NAME& stock) { return m_server->intraday(stock.kind, stock.subCodeText()); }
    // Waits until the minute chart holds the stock's bars of its period.
    bool minuteLoaded(TFormClient* c, FuncTab tab, const STOCK_NAME& stock, int period)
    {
        C_K_CHART_MIN& chart = c->minuteChart(tab)->chart();
        return QTest::qWaitFor(
            [&] {
                SimIntraday* day = intradayOf(stock);
                if (!day || chart.period() != period || chart.displayCode() != stock.codeText())
                    return false;
                // The bars and, after them, their storage values.
                const QList<SimMinuteBar> want = day->minuteBars(period);
                if (chart.count() != int(want.size()))
                    return false;
                for (int i = 0; i < chart.count(); ++i) {
                    if (std::abs(chart.bars()[std::size_t(i)].storageValue - want[i].storageValue) > 0.01)
                        return false;
                }
                return true;
            },
            10000);
    }

private Q_SLOTS:
    void initTestCase() { installFontSubstitutions(); }
    void init() { setUpService(); }
    void cleanup() { tearDown(); }

    // The full load and the storage values, field by field, with and
    // without the period field; then live steps update the newest bar and,
    // when a bar closes, move the bars on by one.
    void minuteBarsArriveAndFollowTheMarket_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<int>("key");
        QTest::newRow("first tab, period field") << QByteArray("1.21") << int(Qt::Key_F3);
        QTest::newRow("second tab, period field") << QByteArray("1.21") << int(Qt::Key_F4);
        QTest::newRow("first tab, no period field") << QByteArray("1.10") << int(Qt::Key_F3);
    }
    void minuteBarsArriveAndFollowTheMarket()
    {
        QFETCH(QByteArray, version);
        QFETCH(int, key);
        m_server->setServiceVersion(version);
        TFormClient* c = start();
        QVERIFY(c);
        const FuncTab tab = key == Qt::Key_F3 ? FuncTab::FirstMinK : FuncTab::SecondMinK;
        const STOCK_NAME& stock = record(4);
        show(c, stock, key);
        const int period = c->minutePeriod(tab);
        QCOMPARE(period, tab == FuncTab::FirstMinK ? 10 : 20);
        QVERIFY(minuteLoaded(c, tab, stock, period));
        const QList<QByteArray> sent = requests(SimServer::kCodeMinuteData).last().body.split(';');
        QCOMPARE(sent.value(0), stock.codeText());
        QCOMPARE(sent.value(2).toInt(), period);

        C_K_CHART_MIN& chart = c->minuteChart(tab)->chart();
        SimIntraday* day = intradayOf(stock);
        QList<SimMinuteBar> want = day->minuteBars(period);
        QCOMPARE(chart.firstVisible(), chart.count() - 61);
        for (int i : { 0, 1, chart.count() / 2, chart.count() - 2 }) {
            compareBar(chart.bars()[std::size_t(i)], want[i], day->decimals(), chart.timeLabel(want[i].time));
        }
        const MinuteBar& forecast = chart.bars().back();
        QCOMPARE(text(forecast.timeText), chart.timeLabel(MinuteBar::kForecastTime));

        // Live steps until a bar closes: the newest real bar follows the
        // market all along, and the closed bar stays as it closed.
        const int count = chart.count();
        const int closesAt = day->minuteBarCount(period);
        for (int steps = 0; day->minuteBarCount(period) == closesAt; ++steps) {
            QVERIFY(steps < period * SimIntraday::kTicksPerMinute + 1);
            m_server->stepOnce();
            const SimMinuteBar newest = day->minuteBars(period).at(day->minuteBars(period).size() - 2);
            QTRY_COMPARE(chart.bars()[std::size_t(count - 2)].close, newest.close);
            if (day->minuteBarCount(period) == closesAt)
                QCOMPARE(chart.bars()[std::size_t(count - 2)].high, newest.high);
        }
        want = day->minuteBars(period);
        QCOMPARE(chart.count(), count);
        QCOMPARE(text(chart.bars()[std::size_t(count - 2)].timeText), chart.timeLabel(want.at(want.size() - 2).time));
        QCOMPARE(text(chart.bars()[std::size_t(count - 3)].timeText), chart.timeLabel(want.at(want.size() - 3).time));
        QCOMPARE(chart.bars()[std::size_t(count - 3)].close, want.at(want.size() - 3).close);
    }

    // The period toolbar and the right-button menu set the active minute
    // tab's period: the caption follows, the bars of the new period are
    // asked for and arrive.
    void periodButtonsAskForTheNewPeriod()
    {
        TFormClient* c = start();
        QVERIFY(c);
        const STOCK_NAME& stock = record(6);
        show(c, stock, Qt::Key_F3);
        QVERIFY(minuteLoaded(c, FuncTab::FirstMinK, stock, 10));
        auto* button = c->findChild<QToolButton*>(QStringLiteral("ToolButtonMinK5m"));
        QVERIFY(button);
        QVERIFY(button->isVisible());
        const qsizetype before = requests(SimServer::kCodeMinuteData).size();
        const qsizetype smallBefore = requests(SimServer::kCodeSmallTicks).size();
        const qsizetype tradesBefore = requests(41).size();
        button->click();
        QVERIFY(minuteLoaded(c, FuncTab::FirstMinK, stock, 5));
        QCOMPARE(requests(SimServer::kCodeMinuteData).size(), before + 1);
        QCOMPARE(requests(SimServer::kCodeMinuteData).last().body.split(';').value(2), QByteArray("5"));
        // Only the minute bars: the same stock's other requests are not sent again.
        QCOMPARE(requests(SimServer::kCodeSmallTicks).size(), smallBefore);
        QCOMPARE(requests(41).size(), tradesBefore);
        QCOMPARE(c->minutePeriod(FuncTab::FirstMinK), 5);
        QCOMPARE(c->minutePeriod(FuncTab::SecondMinK), 20);
        auto* tabs = c->findChild<QTabWidget*>(QStringLiteral("PageControlFunc"));
        QVERIFY(tabs->tabText(tabs->currentIndex()).contains(QLatin1String("5")));

        // The second tab keeps its own period; the menu's choice is its.
        QVERIFY(c->HandleKey(Qt::Key_F4));
        QVERIFY(minuteLoaded(c, FuncTab::SecondMinK, stock, 20));
        QVERIFY(button->isVisible()); // the toolbar moved along
        c->setActiveMinutePeriod(45);
        QVERIFY(minuteLoaded(c, FuncTab::SecondMinK, stock, 45));
        QCOMPARE(c->minutePeriod(FuncTab::FirstMinK), 5);
    }

    // The trend tab: the day's ticks and the quote, then one tick per step.
    void ticksArriveAndFollowTheMarket()
    {
        TFormClient* c = start();
        QVERIFY(c);
        const STOCK_NAME& stock = record(5);
        show(c, stock, Qt::Key_F7);
        C_TICK_CHART& chart = c->tickChart()->chart();
        SimIntraday* day = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((day = intradayOf(stock)) && chart.series().count == int(day->ticks().size()), 10000);
        const TickSeries& series = chart.series();
        QCOMPARE(int(series.ticks.size()), SimIntraday::kExpectedTicks);
        for (int i : { 0, 1, series.count / 2, series.count - 1 }) {
            const SimTick& want = day->ticks().at(i);
            const TickRecord& got = series.ticks[std::size_t(i)];
            QCOMPARE(got.time, want.time);
            QCOMPARE(got.volume, want.volume);
            QCOMPARE(got.price, std::round(double(want.price) * 1e5) / 1e5);
            QCOMPARE(got.average, std::round(double(want.average) * 1e5) / 1e5);
        }
        const SimQuote* quote = m_server->market().quoteByKind(stock.kind, stock.subCodeText());
        const SimTickQuote q = day->tickQuote(*quote, 0);
        for (int k : { 1, 4, 5, 6, 7, 8, 9, 10, 12, 21, 28, 29, 34, 35 })
            QCOMPARE(series.quote.value(k), q.k[std::size_t(k)]);
        QCOMPARE(series.quote.value(2), q.k[1] - q.k[8]);

        const int count = series.count;
        for (int step = 1; step <= 3; ++step) {
            m_server->stepOnce();
            QTRY_COMPARE(chart.series().count, count + step);
            QCOMPARE(chart.series().ticks[std::size_t(count + step - 1)].time, day->ticks().last().time);
        }
        const SimQuote* now = m_server->market().quoteByKind(stock.kind, stock.subCodeText());
        QCOMPARE(chart.series().quote.value(1), day->tickQuote(*now, 0).k[1]);
    }

    // The small trend chart asks for the window's stock once per stock; the
    // service sends it in the upper half and its market's first other stock
    // in the lower, and both follow the steps.
    void smallChartShowsTwoStocks()
    {
        TFormClient* c = start();
        QVERIFY(c);
        const STOCK_NAME& stock = record(7);
        show(c, stock, Qt::Key_F5);
        C_TICK_CHART& chart = c->smallTickChart()->chart();
        QTRY_VERIFY_WITH_TIMEOUT(QByteArray(chart.series(C_TICK_CHART::Upper).stock().code) == stock.codeText()
                && chart.series(C_TICK_CHART::Lower).count > 0,
            10000);
        QCOMPARE(QByteArray(chart.series(C_TICK_CHART::Lower).stock().code), record(0).codeText());

        // Its own stock is not shown twice.
        show(c, record(0), Qt::Key_F5);
        QTRY_VERIFY_WITH_TIMEOUT(
            QByteArray(chart.series(C_TICK_CHART::Upper).stock().code) == record(0).codeText(), 10000);
        QTRY_COMPARE(QByteArray(chart.series(C_TICK_CHART::Lower).stock().code), record(1).codeText());
        QCOMPARE(requests(SimServer::kCodeSmallTicks).size(), 2);
        QVERIFY(c->HandleKey(Qt::Key_F7)); // another tab, the same stock: no new request
        QTest::qWait(100);
        QCOMPARE(requests(SimServer::kCodeSmallTicks).size(), 2);
        const int upper = chart.series(C_TICK_CHART::Upper).count;
        const int lower = chart.series(C_TICK_CHART::Lower).count;
        m_server->stepOnce();
        QTRY_COMPARE(chart.series(C_TICK_CHART::Upper).count, upper + 1);
        QTRY_COMPARE(chart.series(C_TICK_CHART::Lower).count, lower + 1);
    }

    // Saved while online, shown offline: the minute bars and the ticks.
    void savedChartsReadBackOffline()
    {
        WriteSetting(QString(), "SaveInfo", "1");
        WriteSetting("W0", "ActiveFuncKey", "5");
        QList<MinuteBar> minuteBars;
        QList<TickRecord> ticks;
        {
            TFormClient* c = start();
            QVERIFY(c);
            const STOCK_NAME saved = record(4);
            show(c, saved, Qt::Key_F3);
            QVERIFY(minuteLoaded(c, FuncTab::FirstMinK, saved, 10));
            for (const MinuteBar& b : c->minuteChart(FuncTab::FirstMinK)->chart().bars())
                minuteBars << b;
            QVERIFY(c->HandleKey(Qt::Key_F7));
            QTRY_VERIFY_WITH_TIMEOUT(c->tickChart()->chart().series().count > 100, 10000);
            const TickSeries& series = c->tickChart()->chart().series();
            ticks = QList<TickRecord>(series.ticks.begin(), series.ticks.begin() + series.count);
            QVERIFY(QDir(m_dir->workFolder()).exists(QStringLiteral("MIN10")));
            QVERIFY(QDir(m_dir->workFolder()).exists(QStringLiteral("TICK")));
            m_main.reset();
        }
        TFormClient* c = start(true);
        QVERIFY(c);
        // Offline the keys are off: the tabs are clicked.
        const STOCK_NAME& offlineStock = record(4);
        sendAppMessage(c, msg::kShowStockOrFunction, std::intptr_t(&offlineStock));
        c->activateTab(FuncTab::FirstMinK);
        C_K_CHART_MIN& minute = c->minuteChart(FuncTab::FirstMinK)->chart();
        QTRY_COMPARE(minute.count(), int(minuteBars.size()));
        for (int i : { 0, minute.count() / 2, minute.count() - 1 }) {
            QCOMPARE(minute.bars()[std::size_t(i)].close, minuteBars[i].close);
            QCOMPARE(text(minute.bars()[std::size_t(i)].timeText), text(minuteBars[i].timeText));
        }
        c->activateTab(FuncTab::Tick);
        const TickSeries& series = c->tickChart()->chart().series();
        QTRY_COMPARE(series.count, int(ticks.size()));
        QCOMPARE(series.ticks[std::size_t(series.count - 1)].price, ticks.last().price);
    }
};

QTEST_MAIN(tst_IntradayTabs)
#include "tst_intradaytabs.moc"
