// The transaction panel as the user works it: the toolbar's held buttons,
// the show modes' split of the width, the trade list asking for the older
// trades it scrolls to, the decision list selecting a trade, the wheel over
// the picture, the title's double click, and live trades following a
// cursor left on the latest trade.

#include "analysis/ui/TransactionLists.h"
#include "analysis/ui/TransactionPanel.h"
#include "support/TransactionFixtures.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

using namespace vxap;
using namespace vxap::sim;
using namespace vxap::test;

namespace {

// A day of `count` trades from `first`, one every 10 s from 09:00, with
// prices walking up and down by a unit.
QList<SimTrade> walk(int count, qint64 startPrice = 10000)
{
    QList<SimTrade> trades;
    qint64 price = startPrice;
    for (int i = 0; i < count; ++i) {
        price += (i / 7) % 2 == 0 ? 1 : -1;
        trades.append({ dayTime(9, 0) + 10 * i, price, price - 1, price + 1, 1 + i % 5, true });
    }
    return trades;
}

QByteArray payload(SimTransactionLoad load, const STOCK_NAME& stock, int first, const QList<SimTrade>& trades,
    qint64 baseTime = dayTime(9, 0))
{
    SimTransactionHeader h = transactionHeader(stock, baseTime, first);
    return transactionPayload(load, h, trades);
}

} // namespace

class tst_TransactionPanel : public QObject {
    Q_OBJECT

    STOCK_NAME m_stock = transactionStock();

    std::unique_ptr<TransactionPanel> panel(int width = 1000, int height = 400)
    {
        auto p = std::make_unique<TransactionPanel>(false);
        p->resize(width, height);
        p->show();
        if (!QTest::qWaitForWindowExposed(p.get()))
            return nullptr;
        return p;
    }

private Q_SLOTS:
    void heldButtonStepsAtOnceThenRepeatsUntilReleased()
    {
        auto p = panel();
        QVERIFY(p);
        auto* plus = p->findChild<QToolButton*>(QStringLiteral("SpeedButtonDensityPlus"));
        QVERIFY(plus);
        QCOMPARE(p->view().density(), 5);
        QTest::mousePress(plus, Qt::LeftButton);
        QCOMPARE(p->view().density(), 6); // at once
        QTest::qWait(300); // the first repeat waits 450 ms
        QCOMPARE(p->view().density(), 6);
        QTRY_VERIFY_WITH_TIMEOUT(p->view().density() >= 9, 3000);
        QTest::mouseRelease(plus, Qt::LeftButton);
        const int released = p->view().density();
        QTest::qWait(200);
        QCOMPARE(p->view().density(), released);
    }

    void showModesShareTheWidth_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("chart");
        QTest::addColumn<int>("decisions"); // -1: hidden
        QTest::addColumn<int>("trades");
        QTest::newRow("all") << "SpeedButtonTransactionAll" << 400 << 200 << 400;
        QTest::newRow("chart and decisions") << "SpeedButtonTransactionFunc1" << 700 << 300 << -1;
        QTest::newRow("chart and trades") << "SpeedButtonTransactionFunc2" << 600 << -1 << 400;
        QTest::newRow("chart alone") << "SpeedButtonTransactionFunc3" << 1000 << -1 << -1;
    }
    void showModesShareTheWidth()
    {
        QFETCH(QString, button);
        QFETCH(int, chart);
        QFETCH(int, decisions);
        QFETCH(int, trades);
        auto p = panel();
        QVERIFY(p);
        // Another mode first, so that the button has something to change.
        p->setShowMode(button == QLatin1String("SpeedButtonTransactionFunc3") ? 0 : 3);
        QTest::mouseClick(p->findChild<QToolButton*>(button), Qt::LeftButton);
        QCOMPARE(p->chartImage()->width(), chart);
        QCOMPARE(p->decisionList()->isVisible(), decisions >= 0);
        QCOMPARE(p->tradeList()->isVisible(), trades >= 0);
        if (decisions >= 0)
            QCOMPARE(p->decisionList()->width(), decisions);
        if (trades >= 0)
            QCOMPARE(p->tradeList()->width(), trades);
        QCOMPARE(p->chartImage()->image().width(), chart);
    }

    void scrollingToUnloadedTradesAsksOnceUntilTheyArrive()
    {
        auto p = panel();
        QVERIFY(p);
        QSignalSpy wanted(p.get(), &TransactionPanel::requestsWanted);
        // The latest 50 trades of a day of 350.
        const QList<SimTrade> day = walk(350);
        p->load(payload(SimLatestTrades, m_stock, 300, day.mid(300), day[299].time), m_stock);
        QCOMPARE(p->chart().lastIndex(), 349);
        QVERIFY(p->tradeList()->showingEnd());
        QCOMPARE(p->view().cursor(), 349);
        QCOMPARE(wanted.count(), 0);

        p->tradeList()->setTopRow(250);
        QCOMPARE(wanted.count(), 1);
        QCOMPARE(wanted.at(0).at(0).value<QList<QByteArray>>(),
            (QList<QByteArray> { "1;3;2330;250;100;", "1;3;2330;150;100;" }));
        // Still unanswered: scrolling further asks for nothing more.
        p->tradeList()->setTopRow(120);
        QCOMPARE(wanted.count(), 1);

        // The hundred from 250 arrive; the top row 120 is still empty, the
        // next scroll asks again, the hundred before it fewer at the start.
        p->load(payload(SimOlderTrades, m_stock, 200, day.mid(200, 100), day[199].time), m_stock);
        QVERIFY(p->chart().records()[250].time != 0);
        p->tradeList()->setTopRow(40);
        QCOMPARE(wanted.count(), 2);
        QCOMPARE(wanted.at(1).at(0).value<QList<QByteArray>>(),
            (QList<QByteArray> { "1;3;2330;40;100;", "1;3;2330;0;40;" }));
    }

    void decisionRowSelectsItsTradeAndEnterDoesToo()
    {
        auto p = panel();
        QVERIFY(p);
        DECITION_SETUP setup = DECITION_SETUP::defaults();
        setup.strategy = 2;
        setup.sample_seconds = 0;
        p->chart().setDecisionSetup(setup);
        const QList<SimTrade> trades = tradesAt({ 10000, 10100, 10200, 10100, 10000, 9900, 9800 }, dayTime(9, 0));
        p->load(payload(SimLatestTrades, m_stock, 0, trades), m_stock);
        const auto& rows = p->chart().decisionRows();
        QCOMPARE(int(rows.size()), 3);
        QCOMPARE(p->view().cursor(), 6);

        TransactionDecisionList* list = p->decisionList();
        const int h = list->rowHeight();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, h * list->fixedRows() + h / 2));
        QCOMPARE(p->view().cursor(), rows[0].index);
        QVERIFY(p->tradeList()->hasFocus());

        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(p->view().cursor(), rows[2].index);
        // Right in the decision list steps the trade list.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Right);
        QCOMPARE(p->view().cursor(), rows[2].index + 1);
    }

    void wheelOverThePictureStepsTheDensity()
    {
        auto p = panel();
        QVERIFY(p);
        QWidget* image = p->chartImage();
        auto wheel = [&](int delta) {
            const QPointF at(20, 20);
            QWheelEvent e(at, image->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
            QApplication::sendEvent(image, &e);
        };
        wheel(120);
        QCOMPARE(p->view().density(), 6);
        wheel(-120);
        wheel(-120);
        QCOMPARE(p->view().density(), 4);
    }

    void titleDoubleClickTogglesTheHeight()
    {
        auto p = panel(1000, 300);
        QVERIFY(p);
        QSignalSpy wanted(p.get(), &TransactionPanel::heightWanted);
        QTest::mouseDClick(p->title(), Qt::LeftButton);
        QCOMPARE(wanted.count(), 1);
        QCOMPARE(wanted.at(0).at(0).value<TransactionPanel::Height>(), TransactionPanel::Height::Min);
        p->resize(1000, TransactionPanel::kSplitterMinimum);
        QTest::mouseDClick(p->title(), Qt::LeftButton);
        QCOMPARE(wanted.at(1).at(0).value<TransactionPanel::Height>(), TransactionPanel::Height::Center);
    }

    void liveTradesMoveACursorLeftOnTheLatest()
    {
        auto p = panel();
        QVERIFY(p);
        const QList<SimTrade> day = walk(60);
        p->load(payload(SimLatestTrades, m_stock, 0, day.mid(0, 40)), m_stock);
        QCOMPARE(p->view().cursor(), 39);
        p->load(payload(SimLiveTrades, m_stock, 40, day.mid(40, 5), day[39].time), m_stock);
        QCOMPARE(p->chart().lastIndex(), 44);
        QCOMPARE(p->view().cursor(), 44);
        QVERIFY(p->tradeList()->showingEnd());
        // A user looking back keeps the trade he looks at.
        p->command(TransactionView::KeyLeft);
        QCOMPARE(p->view().cursor(), 43);
        p->load(payload(SimLiveTrades, m_stock, 45, day.mid(45, 5), day[44].time), m_stock);
        QCOMPARE(p->chart().lastIndex(), 49);
        QCOMPARE(p->view().cursor(), 43);
        // End goes back to the latest.
        p->tradeList()->setFocus();
        QTest::keyClick(p->tradeList(), Qt::Key_End);
        QCOMPARE(p->view().cursor(), 49);
    }

    // Live trades drawn into the picture as they come, with the span moving
    // on now and then, give the picture a whole redraw gives; the span moves
    // by a tenth, not trade by trade.
    void livePictureEqualsAWholeRedraw()
    {
        auto p = panel(600, 300);
        QVERIFY(p);
        p->setShowMode(3);
        p->setDensity(100); // a trade a pixel
        const QList<SimTrade> day = walk(1400);
        p->load(payload(SimLatestTrades, m_stock, 0, day.mid(0, 1000)), m_stock);
        const int count = p->view().lastShown() - p->view().firstShown() + 1;
        QVERIFY(count < 1000);
        int moves = 0;
        for (int first = 1000; first < 1400; first += 4) {
            const int shownBefore = p->view().firstShown();
            p->load(payload(SimLiveTrades, m_stock, first, day.mid(first, 4), day[first - 1].time), m_stock);
            QCOMPARE(p->view().cursor(), first + 3);
            moves += p->view().firstShown() != shownBefore;
            const QImage live = p->chartImage()->image().copy();
            p->redraw();
            QVERIFY2(live == p->chartImage()->image(), qPrintable(QStringLiteral("after trade %1").arg(first + 3)));
        }
        QVERIFY(moves >= 2 && moves <= 400 * 10 / count + 1);
    }

    void anotherStocksPayloadChangesNothing()
    {
        auto p = panel();
        QVERIFY(p);
        p->load(payload(SimLatestTrades, m_stock, 0, walk(20)), m_stock);
        const STOCK_NAME other = transactionStock(3, 1, "2317");
        p->load(payload(SimLiveTrades, other, 20, walk(5), dayTime(10, 0)), m_stock);
        QCOMPARE(p->chart().lastIndex(), 19);
        QCOMPARE(p->view().cursor(), 19);
    }
};

QTEST_MAIN(tst_TransactionPanel)
#include "tst_transactionpanel.moc"
