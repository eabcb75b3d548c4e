// The main window wired to the simulated service: automatic login, the
// status panel, requests forwarded for other windows, and the messages it
// handles for the analysis windows.

#include "feed/core/FeedConnection.h"
#include "feed/core/FeedSession.h"
#include "feed/core/ScrollingMessages.h"
#include "feed/core/StockMaster.h"
#include "feed/ui/MainAlerts.h"
#include "feed/ui/MainMenu.h"
#include "feed/ui/MainSessionUi.h"
#include "feed/ui/TFormMainAP.h"
#include "feed/ui/TOKBottomDlgShowMsg.h"
#include "foundation/Edition.h"
#include "foundation/EditionText.h"
#include "foundation/SettingsStore.h"
#include "platform/AppMessage.h"
#include "platform/CredentialStore.h"
#include "sim/SimServer.h"
#include "support/FakePrompter.h"

#include <QLabel>
#include <QAction>
#include <QPushButton>
#include <QMdiArea>
#include <QStringEncoder>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace vxap;

class tst_MainWindowFeed : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<sim::SimServer> m_server;
    std::unique_ptr<TFormMainAP> m_window;
    test::FakePrompter m_prompter;
    MemoryCredentialStore m_credentials;
    QString m_cwd;

    int loggedInConnection()
    {
        MainWindowOptions options;
        options.prompter = &m_prompter;
        options.fixedTarget = ServerTarget{QStringLiteral("127.0.0.1"), m_server->port()};
        options.credentials = &m_credentials;
        AutoLogin demo;
        demo.account = QStringLiteral("demo");
        demo.password = QStringLiteral("demo1234");
        options.autoLogin = demo;
        m_window = std::make_unique<TFormMainAP>(options);
        m_window->showAsStored();
        QSignalSpy ok(m_window->feedSession(), &FeedSession::loginSucceeded);
        if (!ok.wait(10000))
            return -1;
        return m_server->connectionIds().value(0, -1);
    }
    QList<sim::SimRequest> requestsWithCode(int id, int code)
    {
        QList<sim::SimRequest> found;
        for (const sim::SimRequest& r : m_server->requests(id))
            if (r.code == code)
                found << r;
        return found;
    }

private Q_SLOTS:
    void initTestCase() { m_cwd = QDir::currentPath(); }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        setSettingsLocation(settingsLocationInDir(m_dir->path()));
        WriteSetting(QString(), "NewWorkDir", m_dir->filePath("work"));
        WriteSetting(QString(), "Contract", "1");
        setEditions(parseEditionSwitches({"vxap", "TAIWAN"}, "zh_TW"));
        m_server = std::make_unique<sim::SimServer>();
        m_server->setEdition(sim::SimEdition::Traditional);
        QVERIFY(m_server->listen());
    }
    void cleanup()
    {
        m_window.reset();
        m_server.reset();
        QDir::setCurrent(m_cwd);
        m_dir.reset();
    }

    void logsInAndShowsTheStatus()
    {
        QVERIFY(loggedInConnection() > 0);
        QVERIFY(m_window->connectionText().startsWith(QString::fromUtf8("權限檢查完成")));
        QVERIFY(m_window->startupPanel()->isHidden());
        // Closing saves the service domains scrambled, never in plain text.
        m_window->close();
        QVERIFY(C_REGISTER().readBinary("Connect_1").has_value());
    }

    void helpPagesFromTheService()
    {
        const QByteArray name = QStringEncoder("Big5").encode(QString::fromUtf8("操作說明"));
        m_server->setAccountConfiguration({"1;" + name + "=http://help.example/op;FAQ=https://help.example/faq"});
        QVERIFY(loggedInConnection() > 0);
        const QList<QAction*> spares = m_window->mainMenu()->spareHelpItems();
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
        sendAppMessage(m_window.get(), msg::kConditionRequest, reinterpret_cast<std::intptr_t>(condition.constData()), 3);
        sendAppMessage(m_window.get(), msg::kConditionRequest, 0, 7);
        const QByteArray tooLong(250, 'c');
        sendAppMessage(m_window.get(), msg::kConditionRequest, reinterpret_cast<std::intptr_t>(tooLong.constData()), 1);
        QByteArray settings;
        for (int i = 0; i < 200; ++i)
            settings += "2330,1,0;";
        sendAppMessage(m_window.get(), msg::kPackedRequest, reinterpret_cast<std::intptr_t>(settings.constData()),
                       settings.size());
        QTRY_COMPARE(requestsWithCode(id, 254).size(), 2);
        QCOMPARE(requestsWithCode(id, 254).at(0).body, QByteArray("3;MA5>MA20;"));
        QCOMPARE(requestsWithCode(id, 254).at(1).body, QByteArray("7;"));
        QTRY_COMPARE(requestsWithCode(id, 1).size(), 1);
        const sim::SimRequest packed = requestsWithCode(id, 1).first();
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
        const QList<QByteArray> codes = m_server->stockTable().sampleCodes(2);
        // The alerts come one showing at a time, in the order sent: the
        // type 29 notice, the spoken buy alert of a known stock (with its
        // jump button), the decision alert, the plain one, the spoken sell.
        TOKBottomDlgShowMsg* dialog = m_window->alerts()->dialog();
        QStringList shown;
        QList<bool> jumps;
        for (int i = 0; i < 5; ++i) {
            QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 5000);
            shown << dialog->labelText();
            jumps << dialog->jumpButton()->isVisible();
            dialog->okButton()->click();
        }
        QCOMPARE(jumps, (QList<bool>{false, true, false, false, true}));
        QCOMPARE(shown.at(1), QString::fromUtf8("出現買進訊號"));
        QCOMPARE(shown.at(2), QString::fromUtf8("決策訊號更新"));
        QVERIFY(!m_window->scrollingMessages()->text(0).isEmpty());
        QVERIFY(!m_window->scrollingMessages()->text(1).isEmpty());
        QVERIFY(m_window->stockMaster()->table().FindStock(codes.first()));
    }

    void refusedAutoLoginFallsBackToTheDialog()
    {
        MainWindowOptions options;
        options.prompter = &m_prompter;
        options.fixedTarget = ServerTarget{QStringLiteral("127.0.0.1"), m_server->port()};
        options.credentials = &m_credentials;
        AutoLogin wrong;
        wrong.account = QStringLiteral("demo");
        wrong.password = QStringLiteral("nope");
        options.autoLogin = wrong;
        m_window = std::make_unique<TFormMainAP>(options);
        m_window->showAsStored();
        QSignalSpy failed(m_window->feedSession(), &FeedSession::loginFailed);
        // The real dialog opens next, modally; cancel it from a timer, which
        // ends the program.
        QString dialogName;
        QTimer canceller;
        connect(&canceller, &QTimer::timeout, this, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                dialogName = modal->objectName();
                modal->close();
            }
        });
        canceller.start(50);
        QVERIFY(failed.wait(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), 15000);
        QCOMPARE(dialogName, QStringLiteral("TPasswordDlg"));
        // The server's refusal text went to the alert dialog (shown, or still
        // queued when the dialog had no turn yet).
        const QByteArray refusal = m_server->loginRefusalPayload().split(';').first();
        const TOKBottomDlgShowMsg* alerts = m_window->alerts()->dialog();
        QVERIFY2(alerts->labelText() == fromWire(refusal) || alerts->queue() == QByteArrayList{refusal},
                 qPrintable(alerts->labelText()));
    }
};

QTEST_MAIN(tst_MainWindowFeed)
#include "tst_mainwindowfeed.moc"
