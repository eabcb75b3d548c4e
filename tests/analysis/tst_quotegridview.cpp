// The quote tab's widget: it shows the engine's image, hands scrolling,
// resizing, clicks and keys to the engine, and tells the window when to ask
// for quotes again or to open a row. Quotes reach the screen on the view's
// frame clock: many payloads between two frames are drawn once, on the next
// frame, and what the screen shows after any run of payloads, frames,
// flashes and scrolling is what a full repaint of the same rows draws.

#include "analysis/core/C_QUOTE.h"
#include "analysis/core/FrameClock.h"
#include "analysis/ui/QuoteGridView.h"
#include "analysis/ui/TFormClient.h"
#include "feed/core/MessageDispatcher.h"
#include "feed/ui/TFormMainAP.h"
#include "foundation/Edition.h"
#include "platform/AppMessage.h"
#include "support/FakePrompter.h"
#include "support/OnScreen.h"
#include "support/SettingsFolder.h"

#include <QRandomGenerator>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

using namespace vxap;

namespace {

// Counts the paint events of a widget.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

using test::onScreen;

// A tagged update record for sub-code 600000 + i with random values: last
// price, sometimes decimals, previous close and limits, volumes and books.
QByteArray randomRecord(QRandomGenerator& random, int i)
{
    QByteArray r = "E1,A" + QByteArray::number(600000 + i);
    if (random.bounded(8) == 0)
        r += ",B" + QByteArray::number(random.bounded(4));
    const int last = 900 + random.bounded(200);
    r += ",N" + QByteArray::number(last);
    if (random.bounded(4) == 0)
        r += ",R" + QByteArray::number(last - 1000);
    if (random.bounded(6) == 0)
        r += ",U" + QByteArray::number(last - 1050) + ",D" + QByteArray::number(last - 950);
    if (random.bounded(2) == 0)
        r += ",H" + QByteArray::number(-random.bounded(30)) + ",L" + QByteArray::number(random.bounded(30));
    r += ",W" + QByteArray::number(random.bounded(50)) + ",V" + QByteArray::number(5000 + random.bounded(5000));
    if (random.bounded(2) == 0)
        r += ",a" + QByteArray::number(random.bounded(3)) + "'2'3'4'5,b" + QByteArray::number(random.bounded(9))
            + "'2'3'4'5";
    if (random.bounded(2) == 0)
        r += ",c-1'-2'-" + QByteArray::number(3 + random.bounded(3)) + "'-4'-5,d6'7'8'9'"
            + QByteArray::number(random.bounded(20));
    return r + ';';
}

} // namespace

class tst_QuoteGridView : public QObject {
    Q_OBJECT

    std::unique_ptr<C_QUOTE> m_board;
    std::unique_ptr<QuoteGridView> m_view;
    std::vector<STOCK_NAME> m_stocks;
    qint64 m_now = 1000; // the board's clock, where a test sets it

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
        QSignalSpy painted(m_board.get(), &C_QUOTE::painted);
        m_board->LoadPage(page.constData(), int(page.size()));
        QVERIFY(painted.wait(1000)); // on the next frame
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

    // Random runs of updates, pages, frames, flash steps (flashes starting
    // and running out) and scrolling: after every frame the screen shows
    // exactly what a full repaint of the same rows draws.
    void incrementalFramesEqualAFullRepaint_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : { 1u, 7u, 42u, 2024u })
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }
    void incrementalFramesEqualAFullRepaint()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        m_board->setClock([this] { return m_now; });
        m_view->setFocus();
        const QByteArray first = "1600000,2,10,11,9,10.5,5000,10,1,1,11,9,0;";
        m_board->LoadPage(first.constData(), int(first.size()));
        for (int frame = 0; frame < 60; ++frame) {
            const int payloads = 1 + random.bounded(6);
            for (int n = 0; n < payloads; ++n) {
                const int top = m_board->topRow() - 1;
                const int kind = random.bounded(20);
                if (kind == 0) {
                    // A full page for one row on screen.
                    const int i = top + random.bounded(m_board->shownRowCount());
                    const QByteArray p = "1" + QByteArray::number(600000 + i) + ",2,10.10,10.80,9.90,"
                        + QByteArray::number(9.5 + random.bounded(100) / 100.0, 'f', 2)
                        + ",5000,10.00,7,52500.5,11.00,9.00,0,10.49,1;";
                    m_board->LoadPage(p.constData(), int(p.size()));
                } else if (kind == 1) {
                    // Scrolling: other rows come on screen.
                    m_view->verticalScrollBar()->setValue(random.bounded(m_view->verticalScrollBar()->maximum() + 1));
                } else {
                    QByteArray u;
                    const int records = 1 + random.bounded(4);
                    for (int r = 0; r < records; ++r)
                        u += randomRecord(random, top + random.bounded(m_board->shownRowCount()));
                    m_board->ApplyUpdate(u.constData(), int(u.size()));
                }
            }
            // The flash clock: mostly a frame or a few, now and then the
            // end of every flash.
            m_now += random.bounded(10) == 0 ? 3100 : random.bounded(130);
            m_view->frameClock()->runFrame();
            const QImage shown = onScreen(m_view->viewport());
            m_board->RebuildRows(true);
            const QImage full = m_board->image().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(shown.size(), full.size());
            if (shown != full) {
                if (qEnvironmentVariableIsSet("VXAP_PICTURES")) {
                    shown.save(qEnvironmentVariable("VXAP_PICTURES") + "/quote-incremental.png");
                    full.save(qEnvironmentVariable("VXAP_PICTURES") + "/quote-full.png");
                }
                QFAIL(qPrintable(QStringLiteral("frame %1 differs from a full repaint").arg(frame)));
            }
        }
    }

    // Many updates between two frames: one frame draws them, with one
    // pass over the marked cells and one paint of the widget, and the first
    // frame tick after the updates puts them on screen.
    void updatesBetweenFramesDrawOnceOnTheNextFrame()
    {
        m_board->setClock([this] { return m_now; }); // no flash step in between
        PaintCounter paints;
        m_view->viewport()->installEventFilter(&paints);
        QCoreApplication::processEvents();
        FrameClock* clock = m_view->frameClock();
        QTRY_VERIFY(!clock->running());
        const QRect cell = m_board->cellRect(1, 2);
        const QImage before = onScreen(m_view->viewport()).copy(cell);
        QSignalSpy painted(m_board.get(), &C_QUOTE::painted);
        paints.paints = 0;
        for (int n = 0; n < 50; ++n) {
            const QByteArray u = "E1,A600001,B2,N" + QByteArray::number(1000 + n) + ",V" + QByteArray::number(n) + ';';
            m_board->ApplyUpdate(u.constData(), int(u.size()));
        }
        QCOMPARE(painted.size(), 0); // nothing drawn yet
        QVERIFY(clock->running());
        const qint64 frames = clock->frameCount();
        QVERIFY(painted.wait(1000));
        QCOMPARE(clock->frameCount(), frames + 1);
        const QImage after = onScreen(m_view->viewport()).copy(cell);
        QCOMPARE(painted.size(), 1);
        QCOMPARE(paints.paints, 1);
        QCOMPARE(after, m_board->image().copy(cell).convertToFormat(QImage::Format_RGB32));
        QVERIFY(after != before);
        QCOMPARE(m_board->cellText(1, 2), QByteArray("    10.49"));
    }

    // The frame clock runs only while there is something to draw: it stops
    // once the flashes have run out, and a hidden board draws nothing.
    void theFrameClockStopsWhenNothingIsLeftToDraw()
    {
        m_board->setClock([this] { return m_now; });
        FrameClock* clock = m_view->frameClock();
        const QByteArray u = "E1,A600000,B2,N1000,V7;";
        m_board->ApplyUpdate(u.constData(), int(u.size()));
        QVERIFY(clock->running());
        QTest::qWait(3 * FrameClock::kFrameMs);
        QVERIFY(clock->running()); // the flash is still on
        m_now += 3100;
        QTRY_VERIFY(!clock->running());
        QCOMPARE(m_board->row(0)->flash[QiVolume], 0);
        m_view->hide();
        const QByteArray v = "E1,A600000,B2,N1001,V8;";
        m_board->ApplyUpdate(v.constData(), int(v.size()));
        QVERIFY(!clock->running());
        m_view->show();
        QVERIFY(clock->running());
        QTRY_COMPARE(m_board->cellText(1, 1), QByteArray("    10.01"));
    }

    // The same through the analysis window: quote updates as the main
    // window broadcasts them (payload code 12, first byte 1) are drawn on
    // the window's frame clock, once per frame, and the clock stops once
    // everything is drawn and no cell flashes.
    void theWindowDrawsBroadcastQuotesOncePerFrame()
    {
        m_view.reset();
        test::SettingsFolder settings;
        // The window stays on the quote tab (a first-time window would go on
        // to the day tab with the first quote).
        WriteSetting(QStringLiteral("W0"), "ActiveFuncKey", "5");
        test::FakePrompter prompter;
        MainWindowOptions options;
        options.prompter = &prompter;
        options.loginAtStart = false;
        TFormMainAP main(options);
        TFormClient client(main, 0);
        sendAppMessage(&client, msg::kLoadWindowSettings, 1);
        client.resize(1000, 600);
        client.show();
        QVERIFY(QTest::qWaitForWindowExposed(&client));
        client.FillNameList(m_stocks, false);
        QCOMPARE(client.activeTab(), FuncTab::Quote);
        C_QUOTE* board = client.quoteEngine();
        QuoteGridView* grid = client.quoteGrid();
        board->setClock([this] { return m_now; });
        auto* clock = client.findChild<FrameClock*>(QStringLiteral("FrameClock"));
        QVERIFY(clock);
        QCOMPARE(grid->frameClock(), clock);
        QTRY_VERIFY(board->shownRowCount() > 3);
        // The layout the new list asked for is done.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QTRY_VERIFY(!clock->running());

        QSignalSpy painted(board, &C_QUOTE::painted);
        const qint64 frames = clock->frameCount();
        for (int n = 0; n < 40; ++n) {
            const QByteArray u = QByteArray(1, '\x01') + "E1,A600002,B2,N" + QByteArray::number(1100 + n) + ",V"
                + QByteArray::number(n) + ";E1,A600003,B2,N" + QByteArray::number(900 + n) + ';';
            const BroadcastPayload view { u.constData(), int(u.size()) };
            sendAppMessage(&client, msg::kMarketData, std::intptr_t(&view), std::intptr_t((12 << 16) | int(u.size())));
        }
        QCOMPARE(painted.size(), 0);
        QVERIFY(clock->running());
        QVERIFY(painted.wait(1000));
        QCOMPARE(clock->frameCount(), frames + 1);
        QCOMPARE(painted.size(), 1);
        QCOMPARE(board->cellText(1, 3), QByteArray("    11.39"));
        QCOMPARE(board->cellText(1, 4), QByteArray("     9.39"));
        const QRect cells = board->cellRect(1, 3) | board->cellRect(1, 4);
        QCOMPARE(
            onScreen(grid->viewport()).copy(cells), board->image().copy(cells).convertToFormat(QImage::Format_RGB32));
        // The flashes run out on their clock; then the window is idle.
        QVERIFY(clock->running());
        m_now += 3100;
        QTRY_VERIFY(!clock->running());
        QCOMPARE(board->row(2)->flash[QiLast], 0);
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
