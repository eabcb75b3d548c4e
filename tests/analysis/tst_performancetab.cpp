// The performance tab of the analysis window, logged in to the simulated
// service over loopback: from a minute tab it shows the minute profit panel
// and asks for that period's profits, from the day tab the day grid with the
// book over the service's day bars.

#include "analysis/ui/TFormClient.h"
#include "analysis/ui/TradingView.h"
#include "platform/Fonts.h"
#include "sim/SimProfitMin.h"
#include "sim/SimServer.h"
#include "support/AnalysisWindowFixture.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
#include <QTest>

using namespace vxap;
using namespace vxap::sim;

class tst_PerformanceTab : public QObject, protected test::AnalysisWindowFixture {
    Q_OBJECT

    // The minute profit records the service has for the stock and period.
    QList<QByteArray> profitRecords(const STOCK_NAME& stock, int period)
    {
        SimIntraday* day = m_server->intraday(stock.kind, stock.subCodeText());
        if (!day)
            return {};
        const SimProfitMinHeader header { stock.kind, stock.subCodeText(), period, day->decimals() };
        return SimProfitMin::records(header, day->minuteBars(period));
    }

private Q_SLOTS:
    void initTestCase() { installFontSubstitutions(); }
    void init() { setUpService(); }
    void cleanup() { tearDown(); }

    void fromAMinuteTabTheMinutePanelAsksItsPeriodOnce()
    {
        TFormClient* c = start();
        QVERIFY(c);
        const STOCK_NAME& stock = record(4);
        show(c, stock, Qt::Key_F3);
        const int period = c->minutePeriod(FuncTab::FirstMinK);
        QVERIFY(c->HandleKey(Qt::Key_F8));
        QCOMPARE(c->activeTab(), FuncTab::Trading);
        TradingView* view = c->tradingView();
        QVERIFY(view->profitPanel()->isVisibleTo(view));
        QVERIFY(!view->tradingGrid()->isVisibleTo(view));

        QTRY_COMPARE(requests(SimServer::kCodeMinuteProfit).size(), 1);
        const QByteArray expected = QByteArray::number(stock.kind) + ',' + stock.subCodeText() + ','
            + QByteArray::number(c->WindowNumber()) + ',' + QByteArray::number(period) + ',';
        QCOMPARE(requests(SimServer::kCodeMinuteProfit).first().body, expected);
        const QList<QByteArray> records = profitRecords(stock, period);
        QVERIFY(records.size() > 4);
        QTRY_COMPARE(view->profitGrid()->rowCount(), int(records.size()));
        QCOMPARE(view->profitMin().period(), period);
        // The newest record on top: the one still open has no time.
        const bool openAtEnd = records.last().startsWith("t-1,");
        QCOMPARE(view->profitGrid()->item(0, 1)->text() == QStringLiteral("--:--"), openAtEnd);
        QVERIFY(view->findChild<QLabel*>(QStringLiteral("LabelProfitResult"))
                    ->text()
                    .endsWith(QStringLiteral(":%1").arg(records.size())));
        QTest::qWait(0);
        QCOMPARE(requests(SimServer::kCodeMinuteProfit).size(), 1);

        // Another period from the panel's own group.
        const int other = period == 5 ? 15 : 5;
        view->findChild<QButtonGroup*>()->button(other)->click();
        QTRY_COMPARE(requests(SimServer::kCodeMinuteProfit).size(), 2);
        QVERIFY(requests(SimServer::kCodeMinuteProfit).last().body.endsWith(',' + QByteArray::number(other) + ','));
        QTRY_COMPARE(view->profitGrid()->rowCount(), int(profitRecords(stock, other).size()));
    }

    void fromTheDayTabTheDayGridShowsTheBook()
    {
        TFormClient* c = start();
        QVERIFY(c);
        const STOCK_NAME& stock = record(4);
        show(c, stock, Qt::Key_F5);
        const int dayRequests = int(requests(SimServer::kCodeDayData).size());
        QVERIFY(c->HandleKey(Qt::Key_F8));
        TradingView* view = c->tradingView();
        QVERIFY(!view->profitPanel()->isVisibleTo(view));
        QVERIFY(view->tradingGrid()->isVisibleTo(view));
        QTRY_VERIFY(requests(SimServer::kCodeDayData).size() > dayRequests);
        QCOMPARE(requests(SimServer::kCodeMinuteProfit).size(), 0);

        QList<SimDayBar> sent;
        QTRY_VERIFY((sent = m_server->dayBarsSent(m_server->connectionIds().first(), c->WindowNumber())).size() > 2);
        const QList<SimDayBar>* bars = &sent;
        QTRY_COMPARE(view->trading().bars().size(), std::size_t(bars->size()));
        QTableWidget* grid = view->tradingGrid();
        QCOMPARE(grid->rowCount(), int(bars->size()));
        // The last real bar, second from the top, with the service's
        // decision and navigation prices.
        const SimDayBar& last = bars->at(bars->size() - 2);
        const int d = view->trading().decimals();
        QCOMPARE(grid->item(1, 6)->text(), QString::asprintf("%8.*f", d, last.decision));
        QCOMPARE(grid->item(1, 7)->text(), QString::asprintf("%8.*f", d, last.navigation));
        // The book bought and sold over the marks, and the total heads it.
        int buys = 0, sells = 0;
        for (int r = 0; r < grid->rowCount(); ++r) {
            buys += grid->item(r, 3)->text().trimmed().isEmpty() ? 0 : 1;
            sells += grid->item(r, 5)->text().trimmed().isEmpty() ? 0 : 1;
        }
        QVERIFY(buys > 0);
        QVERIFY(sells > 0);
        QCOMPARE(grid->item(0, 1)->text(), QString::asprintf("%8.0f", view->trading().total()));

        // Another method rebuilds the book and is kept.
        view->methodBox()->setCurrentIndex(0);
        QCOMPARE(C_REGISTER().readString(QStringLiteral("GainCalcMode")), std::optional<QString>(QStringLiteral("0")));
        QCOMPARE(view->trading().method(), 0);
    }
};

QTEST_MAIN(tst_PerformanceTab)
#include "tst_performancetab.moc"
