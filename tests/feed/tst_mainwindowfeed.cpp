// The main window wired to the simulated service: automatic login, the
// status panel, requests forwarded for other windows, and the messages it
// handles for the analysis windows.

#include "feed/core/FeedConnection.h"
#include "feed/core/FeedSession.h"
#include "feed/core/LoginReply.h"
#include "feed/core/ScrollingMessages.h"
#include "feed/core/StockMaster.h"
#include "feed/ui/MainAlerts.h"
#include "feed/ui/MainMenu.h"
#include "feed/ui/MainSessionUi.h"
#include "feed/ui/TFormMainAP.h"
#include "feed/ui/TOKBottomDlgShowMsg.h"
#include "foundation/C_REGISTER.h"
#include "foundation/Edition.h"
#include "foundation/EditionText.h"
#include "platform/AppMessage.h"
#include "platform/web/WebView.h"
#include "platform/widgets/CredentialStore.h"
#include "sim/SimServer.h"
#include "support/FakePrompter.h"
#include "support/SettingsFolder.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

using namespace vxap;

namespace {
// An analysis window that only records what the main window tells it.
class MessageRecorder : public QWidget {
public:
    // Each entry holds the message number, wParam and lParam in that order, appended as the
    // messages arrive; tests clear it so only what follows a given step is counted.
    QList<std::array<std::intptr_t, 3>> received; // number, wParam, lParam
    // AppMessage events are recorded and reported as handled by returning true, so they never
    // reach QWidget::event; every other event goes to the base class unchanged.
    bool event(QEvent* e) override
    {
        if (e->type() == AppMessage::eventType()) {
            const auto* m = static_cast<AppMessage*>(e);
            received.append({ m->number(), m->wParam(), m->lParam() });
            return true;
        }
        return QWidget::event(e);
    }
    // The messages of the display switches, leaving out the market's own.
    QList<int> numbers() const
    {
        // Keeps only the five display-switch numbers, in arrival order and with repeats, so a test
        // can compare an exact sequence such as kSize twice in a row while ignoring the market
        // messages the window also sends.
        QList<int> n;
        for (const auto& r : received) {
            if (QList<std::intptr_t> {
                    msg::kStockNamesLoaded, msg::kSize, msg::kHideTabHeaders, msg::kShowTabHeaders, msg::kWindowState }
                    .contains(r[0]))
                n << int(r[0]);
        }
        return n;
    }
};

// The news bar's browser: remembers what it was asked to show.
struct RecordingPage : WebPageHost {
    // Each address passed to showUrl is appended in order; tests read the last entry to see the
    // latest request.
    QStringList shown;
    // Counts unload calls; it must be exactly 1 once a short address hides the news bar.
    int unloads = 0;
    void showHtml(const QString&, const QUrl&) override { }
    bool showUrl(const QUrl& address) override
    {
        shown << address.toString();
        return true;
    }
    void unload() override { ++unloads; }
};
} // namespace

// Every test slot runs between init and cleanup, so each gets its own settings folder, its own
// listening simulated server and, once a test builds one, a new main window.
class tst_MainWindowFeed : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SettingsFolder> m_dir;
    std::unique_ptr<sim::SimServer> m_server;
    std::unique_ptr<TFormMainAP> m_window;
    test::FakePrompter m_prompter;
    MemoryCredentialStore m_credentials;

    // Windows the main window opens: they record the messages they get.
    QList<QPointer<MessageRecorder>> m_opened;

    // Fills the options with the fake prompter, a fixed target at the simulated server's port, the
    // in-memory credential store and a demo auto login. adjust may then overwrite any of them, and
    // beforeLogin runs on the built window before showAsStored starts the login. The result is the
    // server's first connection id, or -1 if loginSucceeded does not fire within 10 s or the
    // server lists no connection.
    int loggedInConnection(const std::function<void(MainWindowOptions&)>& adjust = {},
        const std::function<void(TFormMainAP&)>& beforeLogin = {})
    {
        MainWindowOptions options;
        options.prompter = &m_prompter;
        options.fixedTarget = ServerTarget { QStringLiteral("127.0.0.1"), m_server->port() };
        options.credentials = &m_credentials;
        AutoLogin demo;
        demo.account = QStringLiteral("demo");
        demo.password = QStringLiteral("demo1234");
        options.autoLogin = demo;
        if (adjust)
            adjust(options);
        m_window = std::make_unique<TFormMainAP>(options);
        if (beforeLogin)
            beforeLogin(*m_window);
        m_window->showAsStored();
        // The spy is attached after showAsStored, so it only catches a loginSucceeded that is
        // emitted later, while the event loop runs inside wait.
        QSignalSpy ok(m_window->findChild<FeedSession*>(), &FeedSession::loginSucceeded);
        if (!ok.wait(10000))
            return -1;
        return m_server->connectionIds().value(0, -1);
    }
    // Filters the requests the server recorded for connection id by request code and keeps their
    // original order.
    QList<sim::SimRequest> requestsWithCode(int id, int code)
    {
        QList<sim::SimRequest> found;
        for (const sim::SimRequest& r : m_server->requests(id))
            if (r.code == code)
                found << r;
        return found;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<test::SettingsFolder>();
        // The edition is set before the server and window exist, so the Chinese texts the tests
        // compare come from this edition.
        setEditions(parseEditionSwitches({ "vxap", "TAIWAN" }, "zh_TW"));
        m_server = std::make_unique<sim::SimServer>();
        m_server->setEdition(sim::SimEdition::Traditional);
        // Every test needs a listening server, because loggedInConnection reads its port.
        QVERIFY(m_server->listen());
    }
    void cleanup()
    {
        // Teardown runs in reverse order of creation: the recorded window pointers, then the
        // window, then the server it connects to, and the settings folder last.
        m_opened.clear();
        m_window.reset();
        m_server.reset();
        m_dir.reset();
    }

    void logsInAndShowsTheStatus()
    {
        QVERIFY(loggedInConnection() > 0);
        // The connection text starts with this status only after the permission check has
        // finished, and the start-up panel is hidden by then.
        QVERIFY(m_window->connectionText().startsWith(QString::fromUtf8("權限檢查完成")));
        QVERIFY(m_window->findChild<QLabel*>(QStringLiteral("PanelStart"))->isHidden());
        // Closing saves the service domains scrambled, never in plain text.
        m_window->close();
        QVERIFY(C_REGISTER().readBinary("Connect_1").has_value());
    }

    void helpPagesFromTheService()
    {
        // The help item name is sent Big5-encoded, and the menu must show it decoded back to the
        // same text.
        const QByteArray name = QStringEncoder("Big5").encode(QString::fromUtf8("操作說明"));
        // After the leading "1;" come two name=address pairs separated by ';'. They fill the first
        // two spare help items in order and leave the third hidden.
        m_server->setAccountConfiguration({ "1;" + name + "=http://help.example/op;FAQ=https://help.example/faq" });
        QVERIFY(loggedInConnection() > 0);
        const QList<QAction*> spares = m_window->mainMenu()->spareHelpItems();
        // The items change only after the configuration has arrived, hence the retrying check on
        // the last one to be filled.
        QTRY_VERIFY(spares.at(1)->isVisible());
        QCOMPARE(spares.at(0)->text(), QString::fromUtf8("操作說明"));
        QCOMPARE(spares.at(1)->text(), QStringLiteral("FAQ"));
        QVERIFY(!spares.at(2)->isVisible());
    }

    void forwardsRequestsOfOtherWindows()
    {
        const int id = loggedInConnection();
        QVERIFY(id > 0);
        const QByteArray condition("MA5>MA20");
        // wParam carries a pointer to the condition text and lParam a number. The request body
        // becomes the number, ';', the text and a final ';', e.g. 3 and "MA5>MA20" give
        // "3;MA5>MA20;".
        sendAppMessage(
            m_window.get(), msg::kConditionRequest, reinterpret_cast<std::intptr_t>(condition.constData()), 3);
        // A null text pointer leaves out the text part, so 7 gives the body "7;".
        sendAppMessage(m_window.get(), msg::kConditionRequest, 0, 7);
        const QByteArray tooLong(250, 'c');
        // A 250-byte condition must not produce a code 254 request; only the two earlier ones are
        // counted below.
        sendAppMessage(m_window.get(), msg::kConditionRequest, reinterpret_cast<std::intptr_t>(tooLong.constData()), 1);
        QByteArray settings;
        // 200 copies of the 9-byte entry give 1800 bytes, and that size is passed as lParam.
        for (int i = 0; i < 200; ++i)
            settings += "2330,1,0;";
        sendAppMessage(m_window.get(), msg::kPackedRequest, reinterpret_cast<std::intptr_t>(settings.constData()),
            settings.size());
        QTRY_COMPARE(requestsWithCode(id, 254).size(), 2);
        QCOMPARE(requestsWithCode(id, 254).at(0).body, QByteArray("3;MA5>MA20;"));
        QCOMPARE(requestsWithCode(id, 254).at(1).body, QByteArray("7;"));
        QTRY_COMPARE(requestsWithCode(id, 1).size(), 1);
        const sim::SimRequest packed = requestsWithCode(id, 1).first();
        // The settings go out as one code 1 request of class 6, compressed, and the server's
        // unpacked copy must equal the bytes sent.
        QCOMPARE(int(packed.requestClass), 6);
        QVERIFY(packed.compressed);
        QCOMPARE(packed.unpacked, settings);
    }

    void announcementsReachTheAlertDialogAndTheStatusBars()
    {
        sim::SimStockTableSettings stocks;
        stocks.format = sim::SimStockFormat::Paged237;
        m_server->setStockTable(stocks);
        m_server->setAnnouncements(true);
        QVERIFY(loggedInConnection() > 0);
        // Two codes taken from the table the server serves; the first must be known to the
        // window's table at the end.
        const QList<QByteArray> codes = m_server->stockTable().sampleCodes(2);
        // The alerts come one showing at a time, in the order sent: the
        // type 29 notice, the spoken buy alert of a known stock (with its
        // jump button), the decision alert, the plain one, the spoken sell.
        TOKBottomDlgShowMsg* dialog = m_window->findChild<MainAlerts*>()->dialog();
        QStringList shown;
        QList<bool> jumps;
        QList<bool> highlighted;
        // Each alert gets up to 5 s to appear. Its text, jump button and highlight are recorded,
        // and OK dismisses it so the next queued alert can show.
        for (int i = 0; i < 5; ++i) {
            QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 5000);
            shown << dialog->labelText();
            jumps << dialog->jumpButton()->isVisible();
            highlighted << dialog->labelHighlighted();
            dialog->okButton()->click();
        }
        QCOMPARE(jumps, (QList<bool> { false, true, false, false, true }));
        // Only the decision alert (type 240) is a highlighted entry.
        QCOMPARE(highlighted, (QList<bool> { false, false, true, false, false }));
        QCOMPARE(shown.at(1), QString::fromUtf8("出現買進訊號"));
        QCOMPARE(shown.at(2), QString::fromUtf8("決策訊號更新"));
        // Announcements also fill both lines of the scrolling messages.
        QVERIFY(!m_window->findChild<ScrollingMessages*>()->text(0).isEmpty());
        QVERIFY(!m_window->findChild<ScrollingMessages*>()->text(1).isEmpty());
        QVERIFY(m_window->stockTable().FindStock(codes.first()));
    }

    // At the next login the table already loaded gives the user pages the
    // login reply has just replaced their whole records at once.
    void userPagesTakeTheLoadedTableAtTheNextLogin()
    {
        sim::SimStockTableSettings stocks;
        stocks.format = sim::SimStockFormat::Paged237;
        m_server->setStockTable(stocks);
        const QList<QByteArray> codes = m_server->stockTable().sampleCodes(2);
        // User page 0, named "mine", lists both sample codes.
        m_server->setUserStockPages({ { 0, QStringLiteral("mine"), codes } });
        QVERIFY(loggedInConnection() > 0);
        // The table must be loaded before its name for the code can be read for the comparison.
        QTRY_VERIFY_WITH_TIMEOUT(m_window->stockTableReady(), 10000);
        const STOCK_NAME* known = m_window->stockTable().FindStock(codes.first());
        QVERIFY(known);
        QByteArray nameAtLogin;
        // This runs on every later loginSucceeded, which here is only the reconnect's. It captures
        // the name of page 0's first entry at that moment, before anything else can replace it.
        connect(m_window->findChild<FeedSession*>(), &FeedSession::loginSucceeded, this,
            [&] { nameAtLogin = m_window->findChild<FeedSession*>()->userStocks().page(0).entries.at(0).nameText(); });
        // The first login has already signalled, so this spy only counts the login after the
        // reconnect.
        QSignalSpy again(m_window->findChild<FeedSession*>(), &FeedSession::loginSucceeded);
        // Dropping every connection makes the window reconnect and log in again within 15 s.
        m_server->dropAllConnections();
        QVERIFY(again.wait(15000));
        QCOMPARE(nameAtLogin, known->nameText());
    }

    // While the server cannot be reached the start-up notice says where and
    // why; once connected it is the plain notice again.
    void unreachableServerIsNamedInTheStartupPanel()
    {
        // Listening and then closing yields a local port that nothing listens on, so the
        // connection is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        // The login never succeeds here, so the returned value is -1 after 10 s and is ignored.
        loggedInConnection([port](MainWindowOptions& o) {
            o.fixedTarget = ServerTarget { QStringLiteral("127.0.0.1"), port };
        });
        QTRY_VERIFY_WITH_TIMEOUT(m_window->findChild<QLabel*>(QStringLiteral("PanelStart"))
                                     ->text()
                                     .contains(QString::fromUtf8("連線被拒絕")),
            10000);
        // The refusal notice keeps the panel shown, names the host and port, and still begins with
        // the start-up text.
        QVERIFY(m_window->findChild<QLabel*>(QStringLiteral("PanelStart"))->isVisible());
        QVERIFY(m_window->findChild<QLabel*>(QStringLiteral("PanelStart"))
                    ->text()
                    .contains(QStringLiteral("127.0.0.1:%1").arg(port)));
        QVERIFY(m_window->findChild<QLabel*>(QStringLiteral("PanelStart"))
                    ->text()
                    .startsWith(QString::fromUtf8("初始資訊載入中")));
    }

    // "ActiveWindows" counts the windows open at close once the stock
    // table is loaded, and the toggles of the display switches reach them.
    void openWindowsAndDisplaySwitches()
    {
        sim::SimStockTableSettings stocks;
        stocks.format = sim::SimStockFormat::Paged237;
        m_server->setStockTable(stocks);
        QVERIFY(loggedInConnection([this](MainWindowOptions& o) {
            // The factory records every window it creates and ignores the host and the int it is
            // given.
            o.analysisWindowFactory = [this](AnalysisHost&, int) -> QWidget* {
                auto* w = new MessageRecorder;
                m_opened << w;
                return w;
            };
        }) > 0);
        // One window opens by itself after login, and MenuNew opens the second at once.
        QTRY_COMPARE_WITH_TIMEOUT(m_opened.size(), 1, 10000);
        m_window->mainMenu()->action("MenuNew")->trigger();
        QCOMPARE(m_opened.size(), 2);
        // Clearing them here means only the messages caused by the toggles are counted.
        for (const auto& w : m_opened)
            w->received.clear();

        const auto toggle = [this](const char* item) { m_window->mainMenu()->action(item)->trigger(); };
        // Toggling names-on-the-right sends kStockNamesLoaded and then kSize to the open windows,
        // and stores "1" under StockNameRight.
        toggle("MenuStockNameRight");
        QTRY_COMPARE(m_opened.at(0)->numbers(), (QList<int> { msg::kStockNamesLoaded, msg::kSize }));
        QCOMPARE(ReadSetting(QString(), "StockNameRight"), QStringLiteral("1"));
        QVERIFY(m_window->stockNameRight());
        toggle("MenuSingleClick");
        toggle("MenuStockListShowQuote");
        toggle("MenuHideFuncBar");
        toggle("MenuHideFuncBar");
        // Window 1 got the name switch's pair, then kSize and kStockNamesLoaded from the two
        // switches toggled next, then hide and show tab headers from the two toggles of the
        // function bar.
        QTRY_COMPARE(m_opened.at(1)->numbers(),
            (QList<int> { msg::kStockNamesLoaded, msg::kSize, msg::kSize, msg::kStockNamesLoaded, msg::kHideTabHeaders,
                msg::kShowTabHeaders }));
        // After its toggle the price no longer shows in the name list.
        QVERIFY(!m_window->priceInNameList());
        // "Standard" asks the active window alone to take its normal size.
        m_window->findChild<QMdiArea*>(QStringLiteral("MdiArea"))
            ->setActiveSubWindow(m_window->findChild<QMdiArea*>(QStringLiteral("MdiArea"))->subWindowList().at(0));
        m_opened.at(0)->received.clear();
        m_opened.at(1)->received.clear();
        toggle("MenuWinDefault");
        QTRY_COMPARE(m_opened.at(0)->numbers(), QList<int> { msg::kWindowState });
        // The message carries wParam 0 and lParam 2.
        QVERIFY(m_opened.at(0)->received.contains(std::array<std::intptr_t, 3> { msg::kWindowState, 0, 2 }));
        // The window that is not active gets nothing.
        QVERIFY(m_opened.at(1)->numbers().isEmpty());

        m_window->close();
        // Two windows are open at close, so "2" is stored.
        QCOMPARE(ReadSetting(QString(), "ActiveWindows"), QStringLiteral("2"));
    }

    void newsBarFollowsTheServiceAddress()
    {
        // The "3;RB_ROLLNEWS" entry carries the address the news bar shows.
        m_server->setAccountConfiguration({ "3;RB_ROLLNEWS http://news.example/roll?id=7" });
        // The window takes ownership through the unique_ptr; the test keeps the raw pointer to
        // inspect the page until the window is destroyed in cleanup.
        auto* page = new RecordingPage;
        QVERIFY(loggedInConnection({}, [page](TFormMainAP& w) {
            w.setNewsPageHost(std::unique_ptr<WebPageHost>(page));
        }) > 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->findChild<QFrame*>(QStringLiteral("PanelNews"))->isVisible(), 5000);
        // The shown address is the configured one with &Width= and the news panel's current width
        // appended.
        QCOMPARE(page->shown.last(),
            QStringLiteral("http://news.example/roll?id=7&Width=%1")
                .arg(m_window->findChild<QFrame*>(QStringLiteral("PanelNews"))->width()));
        // A narrower window asks for the page at the new width.
        m_window->resize(m_window->width() - 100, m_window->height());
        QTRY_COMPARE(page->shown.last(),
            QStringLiteral("http://news.example/roll?id=7&Width=%1")
                .arg(m_window->findChild<QFrame*>(QStringLiteral("PanelNews"))->width()));
        // A short address hides the bar again.
        m_window->setNewsAddress("http://x");
        // The bar hides at once, and the page has been unloaded exactly once.
        QVERIFY(m_window->findChild<QFrame*>(QStringLiteral("PanelNews"))->isHidden());
        QCOMPARE(page->unloads, 1);
    }

    void refusedAutoLoginFallsBackToTheDialog()
    {
        // The options are built by hand with a wrong password, because this test waits for
        // loginFailed instead of loginSucceeded.
        MainWindowOptions options;
        options.prompter = &m_prompter;
        options.fixedTarget = ServerTarget { QStringLiteral("127.0.0.1"), m_server->port() };
        options.credentials = &m_credentials;
        AutoLogin wrong;
        wrong.account = QStringLiteral("demo");
        wrong.password = QStringLiteral("nope");
        options.autoLogin = wrong;
        m_window = std::make_unique<TFormMainAP>(options);
        m_window->showAsStored();
        QSignalSpy failed(m_window->findChild<FeedSession*>(), &FeedSession::loginFailed);
        // The real dialog opens next, modally; cancel it from a timer, which
        // ends the program.
        QString dialogName;
        // Every 50 ms the timer closes whatever modal widget is active and remembers its object
        // name.
        QTimer canceller;
        connect(&canceller, &QTimer::timeout, this, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                dialogName = modal->objectName();
                modal->close();
            }
        });
        canceller.start(50);
        QVERIFY(failed.wait(10000));
        // Cancelling the dialog ends the program, so the window must be hidden within 15 s.
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), 15000);
        QCOMPARE(dialogName, QStringLiteral("TPasswordDlg"));
        // The server's refusal text went to the alert dialog (shown, or still
        // queued when the dialog had no turn yet).
        const QByteArray refusal = m_server->loginRefusalPayload().split(';').first();
        const TOKBottomDlgShowMsg* alerts = m_window->findChild<MainAlerts*>()->dialog();
        // Either the dialog shows the text decoded with fromWire, or the raw text is the only
        // entry still queued; on failure the label text is printed.
        QVERIFY2(alerts->labelText() == fromWire(refusal) || alerts->queue() == QByteArrayList { refusal },
            qPrintable(alerts->labelText()));
    }
};

// A full application object is created because the test shows windows and dialogs.
QTEST_MAIN(tst_MainWindowFeed)
#include "tst_mainwindowfeed.moc"
