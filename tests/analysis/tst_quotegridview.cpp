// The quote tab's widget: it shows the engine's image, hands scrolling,
// resizing, clicks and keys to the engine, and tells the window when to ask
// for quotes again or to open a row.

#include "analysis/core/C_QUOTE.h"
#include "analysis/ui/QuoteGridView.h"
#include "foundation/Edition.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

using namespace vxap;

class tst_QuoteGridView : public QObject {
    Q_OBJECT

    std::unique_ptr<C_QUOTE> m_board;
    std::unique_ptr<QuoteGridView> m_view;
    std::vector<STOCK_NAME> m_stocks;

    QPoint centreOf(int column, int gridRow) const { return m_board->cellRect(column, gridRow).center(); }

private Q_SLOTS:
    void init()
    {
        setEditions(parseEditionSwitches({ "vxap" }, "zh_CN"));
        m_board = std::make_unique<C_QUOTE>();
        m_stocks.clear();
        for (int i = 0; i < 40; ++i) {
            STOCK_NAME s = emptyStockName();
            const QByteArray sub = QByteArray::number(600000 + i);
            STOCK_NAME::setText(s.code, 16, '1' + sub);
            STOCK_NAME::setText(s.subCode(), STOCK_NAME::kSubCodeSize, sub);
            STOCK_NAME::setText(s.name, STOCK_NAME::kNameSize, "N" + sub);
            s.kind = 1;
            m_stocks.push_back(s);
        }
        m_board->SetList(m_stocks.data(), int(m_stocks.size()));
        m_view = std::make_unique<QuoteGridView>(m_board.get());
        m_view->resize(700, m_board->rowPitch() * 9 + 40);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        m_view->syncWithEngine();
    }
    void cleanup()
    {
        m_view.reset();
        m_board.reset();
    }

    void showsTheEngineImage()
    {
        const QByteArray page = "1600000,2,10,11,9,10.5,5000,10,1,1,0,0,0;";
        m_board->LoadPage(page.constData(), int(page.size()));
        const QImage shot = m_view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect r = m_board->cellRect(1, 1);
        QCOMPARE(shot.pixelColor(r.left() + 3, r.top() + 3), m_board->image().pixelColor(r.left() + 3, r.top() + 3));
        // The rising last price is drawn red in the widget too.
        int red = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                red += shot.pixelColor(x, y) == C_QUOTE::fromWindowsColor(C_QUOTE::kRisingColor) ? 1 : 0;
        QVERIFY(red > 0);
        if (qEnvironmentVariableIsSet("VXAP_PICTURES"))
            m_view->grab().save(qEnvironmentVariable("VXAP_PICTURES") + "/quotegridview.png");
    }

    void scrollingMovesTheRowsAskedFor()
    {
        QSignalSpy scrolled(m_view.get(), &QuoteGridView::topRowChanged);
        m_view->verticalScrollBar()->setValue(10);
        QCOMPARE(scrolled.size(), 1);
        QCOMPARE(scrolled.first().first().toInt(), 11);
        QCOMPARE(m_board->topRow(), 11);
        QVERIFY(m_board->VisibleCodes().startsWith("1600010;"));
        m_view->horizontalScrollBar()->setValue(5);
        QCOMPARE(m_board->leftCol(), 5);
        QCOMPARE(scrolled.size(), 1); // sideways: the same rows
    }

    void clicksSelectAndDoubleClicksOpen()
    {
        QSignalSpy selected(m_view.get(), &QuoteGridView::selectionChanged);
        QSignalSpy opened(m_view.get(), &QuoteGridView::rowActivated);
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, centreOf(3, 4));
        QCOMPARE(selected.size(), 1);
        QCOMPARE(m_board->selectedRow(), 4);
        QCOMPARE(m_board->currentColumn(), 3);
        QCOMPARE(m_view->toolTip(), QString::fromUtf8("目前选取商品代号为 600003"));
        QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, {}, centreOf(2, 2));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first().toInt(), 2);
        // The title row selects nothing.
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, centreOf(2, 0));
        QCOMPARE(m_board->selectedRow(), 2);
    }

    void keysMoveTheSelectionIntoView()
    {
        QSignalSpy opened(m_view.get(), &QuoteGridView::rowActivated);
        m_view->setFocus();
        for (int i = 0; i < 12; ++i)
            QTest::keyClick(m_view.get(), Qt::Key_Down);
        QCOMPARE(m_board->selectedRow(), 13);
        QVERIFY(m_board->topRow() > 1);
        QVERIFY(!m_board->cellRect(1, 13).isEmpty());
        QTest::keyClick(m_view.get(), Qt::Key_End);
        QCOMPARE(m_board->selectedRow(), 40);
        QVERIFY(!m_board->cellRect(1, 40).isEmpty());
        QTest::keyClick(m_view.get(), Qt::Key_Home);
        QCOMPARE(m_board->selectedRow(), 1);
        QCOMPARE(m_board->topRow(), 1);
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QCOMPARE(opened.size(), 1);
    }

    void growingRaisesTheRequestFlag()
    {
        m_board->clearRequestFlag();
        QSignalSpy raised(m_view.get(), &QuoteGridView::requestFlagRaised);
        m_view->resize(700, m_board->rowPitch() * 5);
        QCOMPARE(raised.size(), 0);
        m_view->resize(700, m_board->rowPitch() * 20);
        QCOMPARE(raised.size(), 1);
        QVERIFY(m_board->requestFlag());
        QCOMPARE(m_board->image().size(), m_view->viewport()->size());
    }
};

QTEST_MAIN(tst_QuoteGridView)
#include "tst_quotegridview.moc"
