// The transaction panel in the analysis window, logged in to the simulated
// service over loopback: it sits under whichever chart tab is active, its
// height buttons keep the share of the tab, its density and show mode come
// back at the next start, a stock's stored decision setup reaches the chart,
// and the latest trades are asked for once per stock.

#include "analysis/core/DecisionSetupStore.h"
#include "analysis/ui/TFormClient.h"
#include "analysis/ui/TransactionLists.h"
#include "analysis/ui/TransactionPanel.h"
#include "feed/core/FeedSession.h"
#include "feed/core/StockNameTable.h"
#include "feed/ui/TFormMainAP.h"
#include "foundation/C_REGISTER.h"
#include "foundation/Edition.h"
#include "platform/AppMessage.h"
#include "platform/Fonts.h"
#include "platform/widgets/CredentialStore.h"
#include "sim/SimIntraday.h"
#include "sim/SimServer.h"
#include "sim/SimTradeDay.h"
#include "support/AnalysisWindowFixture.h"
#include "support/FakePrompter.h"
#include "support/SettingsFolder.h"

#include <QLabel>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <cstring>
#include <memory>

using namespace vxap;
using namespace vxap::sim;

class tst_TransactionWindow : public QObject, protected test::AnalysisWindowFixture {
    Q_OBJECT

    static constexpr QSize kMainSize { 1200, 800 };

    // The user closes the main window.
    void stop()
    {
        m_main->close();
        m_main.reset();
    }

    // The transaction requests' bodies after the window number: the text
    // and the request's own closing ';'.
    QList<QByteArray> transactionTexts() const
    {
        QList<QByteArray> texts;
        for (const SimRequest& r : requests(41))
            texts << r.body.mid(r.body.indexOf(';') + 1);
        return texts;
    }
    static QSplitter* splitterOf(TransactionPanel* panel) { return qobject_cast<QSplitter*>(panel->parentWidget()); }

private Q_SLOTS:
    void initTestCase() { installFontSubstitutions(); }
    void init() { setUpService(); }
    void cleanup() { tearDown(); }

    void panelSitsUnderTheActiveChartTab()
    {
        TFormClient* c = start(false, kMainSize);
        QVERIFY(c);
        TransactionPanel* panel = c->transactionPanel();
        QVERIFY(panel);
        const STOCK_NAME stock = record(4);
        const struct {
            int key;
            FuncTab tab;
        } tabs[] = { { Qt::Key_F7, FuncTab::Tick }, { Qt::Key_F3, FuncTab::FirstMinK },
            { Qt::Key_F4, FuncTab::SecondMinK }, { Qt::Key_F5, FuncTab::DayK } };
        for (const auto& t : tabs) {
            show(c, stock, t.key);
            QCOMPARE(c->activeTab(), t.tab);
            QSplitter* splitter = splitterOf(panel);
            QVERIFY(splitter);
            QVERIFY(c->pageControl()->currentWidget()->isAncestorOf(splitter));
            QTRY_VERIFY(panel->isVisible());
            QCOMPARE(splitter->widget(1), panel);
            QCOMPARE(panel->height(), TransactionPanel::kSplitterMinimum); // the stored share is 0
        }
        QCOMPARE(splitterOf(panel)->objectName(), QStringLiteral("SplitterTransaction0"));
        show(c, stock, Qt::Key_F7);
        QCOMPARE(splitterOf(panel)->objectName(), QStringLiteral("SplitterTick"));
    }

    void heightButtonsKeepTheShareAndSettingsComeBack()
    {
        TFormClient* c = start(false, kMainSize);
        QVERIFY(c);
        show(c, record(4), Qt::Key_F7);
        TransactionPanel* panel = c->transactionPanel();
        QSplitter* splitter = splitterOf(panel);
        const int total = splitter->height();
        const int handle = splitter->handleWidth();
        auto click = [&](const char* name) {
            auto* button = panel->findChild<QToolButton*>(QLatin1String(name));
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
        };
        // Each button sets the panel's height, kept as a whole percentage
        // of the tab, which then gives the height.
        const struct {
            const char* button;
            int height;
        } buttons[] = {
            { "SpeedButtonTransactionWinCenter", total / 2 - handle },
            { "SpeedButtonTransactionWinMax", total - TransactionPanel::kSplitterMinimum - handle },
            { "SpeedButtonTransactionWinMin", TransactionPanel::kSplitterMinimum },
        };
        for (const auto& b : buttons) {
            click(b.button);
            const int percent = (b.height + handle) * 100 / total;
            QCOMPARE(c->windowSettings().transactionHeightPercent, percent);
            QTRY_COMPARE(panel->height(), std::max(TransactionPanel::kSplitterMinimum, total * percent / 100 - handle));
        }
        // The share follows to the other chart tabs.
        click("SpeedButtonTransactionWinCenter");
        const int percent = c->windowSettings().transactionHeightPercent;
        QVERIFY(percent >= 45 && percent <= 50);
        show(c, record(4), Qt::Key_F5);
        QSplitter* day = splitterOf(panel);
        QVERIFY(day != splitter);
        QTRY_VERIFY(std::abs(panel->height() - (day->height() * percent / 100 - day->handleWidth())) <= 1);

        // Density and show mode, stored at close and read at the next start.
        QTest::mouseClick(
            panel->findChild<QToolButton*>(QStringLiteral("SpeedButtonTransactionFunc2")), Qt::LeftButton);
        QTest::mouseClick(panel->findChild<QToolButton*>(QStringLiteral("SpeedButtonZoomInLimit")), Qt::LeftButton);
        QCOMPARE(panel->view().density(), 500);
        stop();
        const C_REGISTER reg(QStringLiteral("W0"));
        QCOMPARE(reg.readString(QStringLiteral("TransactionShowMode")), QString("2"));
        QCOMPARE(reg.readString(QStringLiteral("TransactionGraphDensityWidth")), QString("500"));
        QCOMPARE(reg.readString(QStringLiteral("TransactionHeightPercent")), QString::number(percent));
        c = start(false, kMainSize);
        QVERIFY(c);
        QCOMPARE(c->transactionPanel()->view().showMode(), 2);
        QCOMPARE(c->transactionPanel()->view().density(), 500);
        QCOMPARE(c->windowSettings().transactionHeightPercent, percent);
    }

    void storedSettingsOutOfRangeAreClamped()
    {
        C_REGISTER reg(QStringLiteral("W0"));
        reg.writeString(QStringLiteral("TransactionGraphDensityWidth"), QStringLiteral("9000"));
        reg.writeString(QStringLiteral("TransactionShowMode"), QStringLiteral("7"));
        TFormClient* c = start(false, kMainSize);
        QVERIFY(c);
        QCOMPARE(c->transactionPanel()->view().density(), 500);
        QCOMPARE(c->transactionPanel()->view().showMode(), 3);
    }

    void latestTradesAskedOncePerStockWithItsSetup()
    {
        // A stored setup for one stock, a damaged one for another.
        const STOCK_NAME* first = nullptr;
        const STOCK_NAME* second = nullptr;
        {
            TFormClient* c = start(false, kMainSize);
            QVERIFY(c);
            first = &record(4);
            second = &record(5);
            DECITION_SETUP setup = DECITION_SETUP::defaults();
            setup.strategy = 7;
            QByteArray bytes(DECITION_SETUP::kRecordSize, '\0');
            setup.toBytes(bytes.data());
            C_REGISTER reg(decisionSetupKey(0));
            QVERIFY(reg.writeBinary(decisionSetupValueName(*first), bytes));
            QVERIFY(reg.writeBinary(decisionSetupValueName(*second), bytes.left(71)));

            const int before = int(transactionTexts().size());
            show(c, *first, Qt::Key_F5);
            QTRY_COMPARE(int(transactionTexts().size()), before + 1);
            QCOMPARE(transactionTexts().last(),
                "1;" + QByteArray::number(first->kind) + ';' + first->subCodeText() + ";-1;500;;");
            QCOMPARE(c->transactionPanel()->chart().decisionSetup().strategy, 7);
            QVERIFY(c->transactionPanel()->title()->text().contains(QString::fromLatin1(first->subCodeText())));
            // Other chart tabs of the same stock ask for nothing more.
            show(c, *first, Qt::Key_F7);
            show(c, *first, Qt::Key_F3);
            QTest::qWait(200);
            QCOMPARE(int(transactionTexts().size()), before + 1);
            // Another stock: its own request, the defaults for a damaged setup.
            show(c, *second, Qt::Key_F3);
            QTRY_COMPARE(int(transactionTexts().size()), before + 2);
            QCOMPARE(c->transactionPanel()->chart().decisionSetup().strategy, DECITION_SETUP::defaults().strategy);
        }
    }

    // The service's trades in the window's chart: the latest 500, live
    // trades appended, older ones filled when the list scrolls to them, and
    // a new stock's trades replacing them.
    void tradesArriveFollowTheMarketAndFillBackwards()
    {
        TFormClient* c = start(false, kMainSize);
        QVERIFY(c);
        TransactionPanel* panel = c->transactionPanel();
        C_TRANSACTION_LIST& chart = panel->chart();
        const STOCK_NAME stock = record(4);
        show(c, stock, Qt::Key_F5);
        const SimTradeDay& day = m_server->intraday(stock.kind, stock.subCodeText())->tradeDay();
        QVERIFY(day.count() > 1000);
        QTRY_COMPARE_WITH_TIMEOUT(chart.lastIndex(), day.count() - 1, 10000);
        QVERIFY(!chart.waiting());
        auto same = [&](int i) {
            const TransactionRecord& got = chart.records()[size_t(i)];
            const SimTrade& want = day.trades()[i];
            return got.time == want.time && std::lround(got.price * 100) == want.price
                && std::lround(got.volume) == want.volume
                && std::lround(got.cumulative) == day.cumulativeBefore(i) + want.volume;
        };
        for (int i : { day.count() - 500, day.count() - 2, day.count() - 1 })
            QVERIFY2(same(i), qPrintable(QString::number(i)));
        QCOMPARE(chart.records()[size_t(day.count() - 501)].time, 0);
        QCOMPARE(panel->view().cursor(), day.count() - 1);

        // Live steps: the cursor on the latest trade stays on it.
        const int before = day.count();
        for (int step = 0; step < 3; ++step)
            m_server->stepOnce();
        QVERIFY(day.count() > before);
        QTRY_COMPARE(chart.lastIndex(), day.count() - 1);
        QVERIFY(same(day.count() - 1));
        QCOMPARE(panel->view().cursor(), day.count() - 1);

        // The list scrolled up to trades not loaded: one pair of requests,
        // answered, filled.
        const int asked = int(transactionTexts().size());
        const int top = day.count() - 560;
        panel->tradeList()->setTopRow(top);
        QTRY_COMPARE(int(transactionTexts().size()), asked + 2);
        QCOMPARE(transactionTexts().at(asked),
            "1;" + QByteArray::number(stock.kind) + ';' + stock.subCodeText() + ';' + QByteArray::number(top)
                + ";100;;");
        QTRY_VERIFY(chart.records()[size_t(top)].time != 0 && chart.records()[size_t(top - 100)].time != 0);
        QVERIFY(same(top));
        QVERIFY(same(top - 100));

        // Another stock: its own day replaces the first.
        const STOCK_NAME other = record(5);
        show(c, other, Qt::Key_F5);
        const SimTradeDay& otherDay = m_server->intraday(other.kind, other.subCodeText())->tradeDay();
        QTRY_VERIFY(std::memcmp(chart.stock().code, other.code, sizeof other.code) == 0);
        QTRY_COMPARE(chart.lastIndex(), otherDay.count() - 1);
    }
};

QTEST_MAIN(tst_TransactionWindow)
#include "tst_transactionwindow.moc"
