// The day chart end to end: the client core asks the simulated service for a
// stock's day data (class 7, code 26) in each of the service's forms, for
// older pages (code 129) and takes its live updates; a window that routes
// payload codes 0, 6 and 10 and messages 1028 and 1029 to the chart engine
// ends up holding exactly the bars the service sent.

#include "charts/C_K_CHART.h"
#include "feed/core/AnalysisWindows.h"
#include "feed/core/FeedConnection.h"
#include "feed/core/FeedSession.h"
#include "feed/core/MessageDispatcher.h"
#include "feed/core/RequestCodec.h"
#include "feed/core/StockNameTable.h"
#include "platform/AppMessage.h"
#include "sim/SimDayBars.h"
#include "sim/SimServer.h"
#include "support/ClientCore.h"
#include "support/SessionFakes.h"

#include <QSignalSpy>
#include <QTest>

#include <cstring>
#include <memory>

using namespace vxap;
using namespace vxap::sim;

// Registers SimDayForm with Qt's meta-type system, so it can be used as a QTest::addColumn type
// and read with QFETCH.
Q_DECLARE_METATYPE(vxap::sim::SimDayForm)

namespace {

// The window number sent in every request. The same number is used to look up, on the service, the
// bars sent to this window.
constexpr int kWindow = 3;

// An analysis window reduced to its day tab: it routes what it receives to
// the chart as the window does, and counts each kind ("0", "6", "10/<lead>",
// "1028", "1029").
class DayWindow : public QObject {
public:
    C_K_CHART* chart = nullptr;
    STOCK_NAME stock = emptyStockName();
    // Counts messages per kind. Each load and update helper waits on one of these counters.
    QMap<QByteArray, int> seen;

    bool event(QEvent* e) override
    {
        // Events other than app messages take the default QObject path. App messages are always
        // consumed, including when there is no payload or no chart.
        if (e->type() != AppMessage::eventType())
            return QObject::event(e);
        const auto* m = static_cast<AppMessage*>(e);
        const auto* view = m->sentPointer<BroadcastPayload>();
        if (!view || !chart)
            return true;
        const QByteArray copy(view->data, view->length); // valid only during the send
        const char* data = copy.constData();
        const int length = int(copy.size());
        if (m->number() == msg::kMarketData1028) {
            chart->SetProfitValues(data, length);
            ++seen["1028"];
        } else if (m->number() == msg::kMarketData1029) {
            chart->LoadEnergyValues(data, length);
            ++seen["1029"];
        } else if (m->number() == msg::kMarketData) {
            // The payload code sits in the upper 16 bits of lParam.
            const int code = int(m->lParam() >> 16);
            if (code == 0) {
                chart->LoadDayFull(data, length, stock.codeText());
            } else if (code == 6) {
                chart->UpdateDayLive(data, length, stock.codeText());
            } else if (code == 10 && length > 0) {
                const int lead = quint8(data[0]);
                if (lead == 1)
                    chart->LoadDayTextPage(data + 1, length - 1, stock);
                else if (lead >= 10 && lead <= 12)
                    chart->LoadDayCoded(data + 1, length - 1, lead, stock);
                else if (lead == 20)
                    chart->SetProfitValuesCoded(data + 1, length - 1);
                else if (lead == 100 || lead == 101)
                    chart->LoadDayCompact(data + 1, length - 1, lead, stock);
                // Counted under "10/<lead>" even when no loader matched. The early return keeps
                // these payloads out of the plain "10" counter.
                ++seen["10/" + QByteArray::number(lead)];
                return true;
            }
            ++seen[QByteArray::number(code)];
        }
        return true;
    }
};

// What each form carries: the compact form has only the prices, the decision
// and navigation prices, the letters and the volume; only the coded form has
// the direction line.
struct Carried {
    // Fields are compared only for what the form carries. The default value is the full form:
    // reference prices and energies, but no direction line.
    bool reference = true;
    bool direction = false;
    bool energies = true;
};
Carried carriedBy(SimDayForm form)
{
    switch (form) {
    case SimDayForm::Full:
        return {};
    case SimDayForm::Coded:
        return { true, true, true };
    case SimDayForm::Compact:
        return { false, false, false };
    }
    // Reached only for a value outside the three forms; it is treated as the full form.
    return {};
}

// The first difference between the chart's bars and the service's, or empty.
QString firstDifference(const C_K_CHART& chart, const QList<SimDayBar>& sent, SimDayForm form)
{
    // A count mismatch is reported before any field is compared.
    if (chart.count() != sent.size())
        return QStringLiteral("count %1, sent %2").arg(chart.count()).arg(sent.size());
    const Carried carried = carriedBy(form);
    for (int i = 0; i < sent.size(); ++i) {
        const DayBar& got = chart.bars()[std::size_t(i)];
        const SimDayBar& want = sent.at(i);
        const auto differs = [&](const char* field, double a, double b) {
            return qAbs(a - b) > 1e-9 ? QStringLiteral("bar %1 %2: %3, sent %4").arg(i).arg(field).arg(a).arg(b)
                                      : QString();
        };
        // Each comparison adds an empty string when the values match. Those are removed below, so
        // the first non-empty message is the first difference.
        QStringList d;
        if (got.barTime != want.time)
            d << QStringLiteral("bar %1 time %2, sent %3").arg(i).arg(got.barTime).arg(want.time);
        d << differs("open", got.open, want.open) << differs("high", got.high, want.high)
          << differs("low", got.low, want.low) << differs("close", got.close, want.close)
          << differs("decision", got.decisionPrice, want.decision)
          << differs("navigation", got.navigationPrice, want.navigation) << differs("volume", got.volume, want.volume);
        // strnlen limits the read to kSignalsSize, so a letters field without a NUL terminator is
        // still read correctly.
        const QByteArray letters(got.signals, qsizetype(strnlen(got.signals, DayBar::kSignalsSize)));
        if (letters != want.signals)
            d << QStringLiteral("bar %1 signals %2, sent %3").arg(i).arg(letters, want.signals);
        // The label is expected to be exactly what the chart itself makes from the bar's time.
        if (QByteArray(got.dateText) != chart.dateLabel(want.time))
            d << QStringLiteral("bar %1 label %2").arg(i).arg(QString::fromLatin1(got.dateText));
        if (carried.reference) {
            d << differs("reference", got.referencePrice, want.reference)
              << differs("close to decision", got.closeToDecision, want.close - want.decision);
        }
        if (carried.direction)
            d << differs("direction", got.directionPrice, want.direction);
        if (carried.energies) {
            d << differs("retail", got.retailEnergy, want.retail) << differs("mid", got.midEnergy, want.mid)
              << differs("big", got.bigEnergy, want.big) << differs("main", got.mainForceEnergy, want.mainForce)
              << differs("storage", got.storageEnergy, want.storageEnergy)
              << differs("average", got.storageAverage, want.storageAverage)
              << differs("move", got.storageMove, want.storageMove)
              << differs("percent", got.energyPercent, want.energyPercent);
        }
        d.removeAll(QString());
        if (!d.isEmpty())
            return d.first();
    }
    return {};
}

QByteArray loadKey(SimDayForm form)
{
    // The counter key that loadDay waits on after requesting each form's load.
    return form == SimDayForm::Full ? "1028" : form == SimDayForm::Coded ? "10/20" : "10/100";
}
QByteArray liveKey(SimDayForm form)
{
    return form == SimDayForm::Full ? "6" : form == SimDayForm::Coded ? "10/12" : "10/101";
}
QByteArray pageKey(SimDayForm form)
{
    // The coded form answers older pages with lead 11; the other two forms send text pages (lead
    // 1).
    return form == SimDayForm::Coded ? "10/11" : "10/1";
}

} // namespace

class tst_DayFeed : public QObject {
    Q_OBJECT

    DayWindow m_window;
    vxap::test::LoopbackClient m_client;
    std::unique_ptr<StockNameTable> m_table;
    std::unique_ptr<C_K_CHART> m_chart;
    int m_id = -1;

    bool login()
    {
        if (!m_client.login())
            return false;
        // Takes the service's first connection id, or -1 if there is none. Only a positive id
        // counts as logged in.
        m_id = m_client.server->connectionIds().value(0, -1);
        return m_id > 0;
    }
    void send(quint8 code, const QByteArray& body)
    {
        m_client.core->connection->SendRequest(shortRequest(7, code, body), false);
    }
    // Logs in and loads the window's stock in the form; the chart then holds
    // what the service sent.
    bool loadDay(SimDayForm form)
    {
        m_client.server->setDayForm(form);
        if (!login())
            return false;
        // The request body is "<kind>,<subcode>;<window>;".
        send(SimServer::kCodeDayData,
            QByteArray::number(m_window.stock.kind) + ',' + m_window.stock.subCodeText() + ';'
                + QByteArray::number(kWindow) + ';');
        // Waits up to 10 seconds for exactly one message of the form's load key.
        return QTest::qWaitFor([&] { return m_window.seen.value(loadKey(form)) == 1; }, 10000);
    }
    // The bars the service recorded as sent to this connection and window.
    QList<SimDayBar> sent() const { return m_client.server->dayBarsSent(m_id, kWindow); }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_client.start(&m_window, vxap::test::pagedStillMarket));

        // The client's stock table from the service's own pages; the window
        // shows a stock with decimals, so the price scaling counts.
        m_table = m_client.serviceStockNames();
        const auto records = m_table->records();
        // Only a stock with at least two decimals makes a mistake in price scaling show up as a
        // difference.
        const auto withDecimals
            = std::find_if(records.begin(), records.end(), [](const STOCK_NAME& r) { return r.decimals >= 2; });
        QVERIFY(withDecimals != records.end());
        m_window.stock = *withDecimals;
        m_chart = std::make_unique<C_K_CHART>(nullptr, true);
        m_chart->setStockTable(m_table.get());
        m_window.chart = m_chart.get();
        // Counters start empty for each test, because every wait compares against absolute counts.
        m_window.seen.clear();
    }
    void cleanup()
    {
        // The client stops first, and the window's chart pointer is cleared before the chart is
        // destroyed. A message arriving late then finds no chart, and event() returns without
        // using it.
        m_client.stop();
        m_window.chart = nullptr;
        m_chart.reset();
        m_table.reset();
    }

    void eachFormLoadsTheServicesBars_data()
    {
        QTest::addColumn<SimDayForm>("form");
        QTest::addColumn<int>("firstVisible");
        QTest::addColumn<bool>("withProfit");
        // The service's bars plus one forecast bar with time 0. For this count, the compact form
        // is expected to start the view kVisibleTail bars before the end; the other forms start at
        // bar 0.
        const int count = SimDayBars::kDefaultBars + 1;
        QTest::newRow("full load, energies, profit") << SimDayForm::Full << 0 << true;
        QTest::newRow("coded load and coded profit") << SimDayForm::Coded << 0 << true;
        QTest::newRow("compact load") << SimDayForm::Compact << count - C_K_CHART::kVisibleTail << false;
    }
    void eachFormLoadsTheServicesBars()
    {
        QFETCH(SimDayForm, form);
        QFETCH(int, firstVisible);
        QFETCH(bool, withProfit);
        QVERIFY(loadDay(form));
        const QList<SimDayBar> bars = sent();
        QCOMPARE(bars.size(), SimDayBars::kDefaultBars + 1);
        QVERIFY(bars.last().time == 0); // the forecast bar
        const QString difference = firstDifference(*m_chart, bars, form);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QCOMPARE(m_chart->firstVisible(), firstVisible);
        // The selection falls on the last real bar, just before the forecast bar.
        QCOMPARE(m_chart->selectedBar(), bars.size() - 2); // drawn with the last real bar selected
        QCOMPARE(m_chart->displayCode(), m_window.stock.codeText());
        QCOMPARE(m_chart->decimals(), int(m_window.stock.decimals));

        // The last character of the profit payload is dropped and the rest is split on commas.
        // Fields 1 and 2 are the amount and the rate; the compact form must leave both at 0.
        const QList<QByteArray> profit = SimDayBars::profitPayload("", bars).chopped(1).split(',');
        QCOMPARE(m_chart->profitAmount(), withProfit ? profit.at(1).toInt() : 0);
        QCOMPARE(m_chart->profitRate(), withProfit ? profit.at(2).toInt() : 0);

        // The service's letters and prices give every mark the chart derives,
        // the add-on marks also from a repeated buy or sell letter.
        QByteArray marks;
        QByteArray addOnFromRepeat;
        // Collects each distinct mark code. Separately, it collects 'b' and 's' marks whose bar's
        // first letter is a repeated 'B' or 'S'; both must occur.
        for (const DayBar& b : m_chart->bars()) {
            if (!marks.contains(b.markCode))
                marks += b.markCode;
            if ((b.signals[0] == 'B' && b.markCode == 'b') || (b.signals[0] == 'S' && b.markCode == 's'))
                addOnFromRepeat += b.markCode;
        }
        QVERIFY2(addOnFromRepeat.contains('b') && addOnFromRepeat.contains('s'), addOnFromRepeat.constData());
        for (char c : QByteArray("BSAPHFbsUD"))
            QVERIFY2(marks.contains(c), qPrintable(QStringLiteral("no %1 in \"%2\"").arg(c).arg(marks)));
    }

    void liveUpdatesRewriteTheLastTwoBars_data()
    {
        QTest::addColumn<SimDayForm>("form");
        QTest::newRow("code 6, 112-byte blocks") << SimDayForm::Full;
        QTest::newRow("coded lead 12") << SimDayForm::Coded;
        QTest::newRow("compact lead 101") << SimDayForm::Compact;
    }
    void liveUpdatesRewriteTheLastTwoBars()
    {
        QFETCH(SimDayForm, form);
        QVERIFY(loadDay(form));
        const QList<SimDayBar> before = sent();
        // The spy counts every update the service sends, which is the target for the second wait
        // below.
        QSignalSpy updates(m_client.server.get(), &SimServer::dayUpdateSent);
        m_client.server->setLiveRate(50);
        QTRY_VERIFY_WITH_TIMEOUT(m_window.seen.value(liveKey(form)) >= 3, 5000);
        m_client.server->setLiveRate(0);
        // Updates already on their way still arrive: wait for every one sent.
        QTRY_COMPARE_WITH_TIMEOUT(m_window.seen.value(liveKey(form)), int(updates.size()), 5000);

        const QList<SimDayBar> after = sent();
        QCOMPARE(after.size(), before.size());
        // The second-to-last bar must really have changed, in its close or its volume, or the
        // final comparison would prove nothing about the updates.
        QVERIFY(after.at(after.size() - 2).close != before.at(before.size() - 2).close
            || after.at(after.size() - 2).volume != before.at(before.size() - 2).volume);
        const QString difference = firstDifference(*m_chart, after, form);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void olderPagesGrowTheFront_data()
    {
        QTest::addColumn<SimDayForm>("form");
        QTest::newRow("full: text pages") << SimDayForm::Full;
        QTest::newRow("coded: lead 11") << SimDayForm::Coded;
        QTest::newRow("compact: text pages") << SimDayForm::Compact;
    }
    void olderPagesGrowTheFront()
    {
        QFETCH(SimDayForm, form);
        QVERIFY(loadDay(form));
        // Each older page must add exactly kPageBars bars at the front. The previous oldest bar
        // then moves to index kPageBars.
        const int loaded = m_chart->count();
        for (int page = 1; page <= 2; ++page) {
            const int firstVisible = m_chart->firstVisible();
            const qint32 oldest = m_chart->bars()[0].barTime;
            send(SimServer::kCodeMoreDayHistory, "1;" + QByteArray::number(kWindow) + ';');
            QTRY_COMPARE_WITH_TIMEOUT(m_window.seen.value(pageKey(form)), page, 5000);
            QCOMPARE(m_chart->count(), loaded + page * SimDayBars::kPageBars);
            QVERIFY(m_chart->bars()[0].barTime < oldest);
            QCOMPARE(m_chart->bars()[SimDayBars::kPageBars].barTime, oldest);
            // The bars in view stay in view; from the first bar the view
            // shows a few of the new ones.
            QCOMPARE(m_chart->firstVisible(),
                firstVisible == 0 ? SimDayBars::kPageBars - 5 : firstVisible + SimDayBars::kPageBars);
            QCOMPARE(m_chart->selectedBar(), m_chart->count() - 2);
        }
        const QString difference = firstDifference(*m_chart, sent(), form);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Neither a page request without a loaded day chart nor a request for an unknown stock may
    // produce day data.
    void historyRequestsWithoutADayChartGetNoAnswer()
    {
        QVERIFY(login());
        QSignalSpy requests(m_client.server.get(), &SimServer::requestReceived);
        send(SimServer::kCodeMoreDayHistory, "1;" + QByteArray::number(kWindow) + ';');
        send(SimServer::kCodeDayData, "99,NOSUCH;" + QByteArray::number(kWindow) + ';');
        // Argument 2 of requestReceived is the request code. The wait ends once the service has
        // seen the day-data request, and then 100 ms is allowed for any answer.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::any_of(requests.cbegin(), requests.cend(),
                [](const QList<QVariant>& r) { return r.at(2).toInt() == SimServer::kCodeDayData; }),
            5000);
        QTest::qWait(100); // an answer would be here by now
        // The chart must still hold its initial bars, and the service must have recorded no bars
        // for this window.
        QCOMPARE(m_chart->count(), C_K_CHART::kInitialBars);
        QVERIFY(sent().isEmpty());
    }
};

QTEST_MAIN(tst_DayFeed)
#include "tst_dayfeed.moc"
