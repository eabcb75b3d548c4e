// Saving while online and replaying offline, through the main window: a
// session with saving on writes its files, an offline start reads the same
// stock table and scrolling texts back without connecting, an offline start
// without files says how to turn saving on, a work folder that takes no file
// is told once, and the save switch asks first.

#include "feed/core/FeedConnection.h"
#include "feed/core/FeedSession.h"
#include "feed/core/MessageDispatcher.h"
#include "feed/core/ScrollingMessages.h"
#include "feed/core/StockMaster.h"
#include "feed/ui/MainAlerts.h"
#include "feed/ui/MainMenu.h"
#include "feed/ui/TFormMainAP.h"
#include "feed/ui/TOKBottomDlgShowMsg.h"
#include "foundation/C_REGISTER.h"
#include "foundation/Edition.h"
#include "foundation/EditionText.h"
#include "platform/Fonts.h"
#include "platform/widgets/CredentialStore.h"
#include "sim/SimServer.h"
#include "support/FakePrompter.h"
#include "support/SettingsFolder.h"

#include <QAction>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace vxap;
using namespace vxap::sim;

// Each test gets its own test::SettingsFolder, made in init() and dropped in cleanup(). The
// prompter and credential store are members handed by address to every window that start() builds,
// so a test can read what a window asked or noticed.
class tst_OfflineReplay : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SettingsFolder> m_dir;
    // init() resets this by assigning a default-constructed FakePrompter, so notices and questions
    // start empty in each test.
    test::FakePrompter m_prompter;
    // Passed to windows made by start() only, and never reset between tests.
    MemoryCredentialStore m_credentials;

    // Only valid between init() and cleanup(), because m_dir is null outside them.
    QString workDir() const { return m_dir->workFolder(); }

    // Builds the main window around the shared prompter and credential store, and shows it before
    // returning it. A set target fixes the server to use; the offline starts pass std::nullopt.
    std::unique_ptr<TFormMainAP> start(const AutoLogin& login, std::optional<ServerTarget> target)
    {
        MainWindowOptions options;
        options.prompter = &m_prompter;
        options.credentials = &m_credentials;
        options.autoLogin = login;
        options.fixedTarget = std::move(target);
        auto window = std::make_unique<TFormMainAP>(options);
        window->showAsStored();
        return window;
    }
    // The alert dialog's text on show and its queue.
    static QStringList alertTexts(TFormMainAP& window)
    {
        // Relies on the window having a MainAlerts child.
        const TOKBottomDlgShowMsg* dialog = window.findChild<MainAlerts*>()->dialog();
        QStringList texts;
        // The label text counts only while the dialog is visible, so a dismissed dialog gives just
        // its queue.
        if (dialog->isVisible())
            texts << dialog->labelText();
        // Queued entries are bytes; fromWire turns each into a QString so they compare with the
        // label text.
        for (const QByteArray& queued : dialog->queue())
            texts << fromWire(queued);
        return texts;
    }
    // Matching by prefix lets a test fix the start of an alert while the reason after "(" is left
    // open.
    static int countStartingWith(const QStringList& texts, const QString& start)
    {
        return int(
            std::count_if(texts.cbegin(), texts.cend(), [&start](const QString& t) { return t.startsWith(start); }));
    }
    // The account the simulated server accepts for an automatic login.
    static AutoLogin demo()
    {
        AutoLogin in;
        in.account = QStringLiteral("demo");
        in.password = QStringLiteral("demo1234");
        return in;
    }
    // Only the offline flag is set; the account and password stay empty.
    static AutoLogin offline()
    {
        AutoLogin in;
        in.offline = true;
        return in;
    }

private Q_SLOTS:
    // Runs once for the whole run, not once per test.
    void initTestCase() { installFontSubstitutions(); }
    void init()
    {
        // A fresh folder for every test, so a setting written by one test does not reach the next.
        m_dir = std::make_unique<test::SettingsFolder>();
        m_prompter = test::FakePrompter();
    }
    void cleanup() { m_dir.reset(); }

    void savedOnlineReplaysOffline_data()
    {
        // Crosses edition with stock table format: two traditional rows (paged 237, single) and
        // one simplified row (paged 238).
        QTest::addColumn<bool>("simplified");
        QTest::addColumn<int>("format");
        QTest::newRow("Traditional, paged 237") << false << int(SimStockFormat::Paged237);
        QTest::newRow("Traditional, single") << false << int(SimStockFormat::Single);
        QTest::newRow("Simplified, paged 238") << true << int(SimStockFormat::Paged238);
    }
    void savedOnlineReplaysOffline()
    {
        QFETCH(bool, simplified);
        QFETCH(int, format);
        // The simplified rows pass only "vxap"; the traditional ones add "TAIWAN". The locale is
        // zh_TW in both.
        setEditions(
            parseEditionSwitches(simplified ? QStringList { "vxap" } : QStringList { "vxap", "TAIWAN" }, "zh_TW"));
        // Saving is switched on before any window exists, which the first check of the online
        // block relies on.
        WriteSetting(QString(), "SaveInfo", "1");
        SimServer server;
        server.setEdition(simplified ? SimEdition::Simplified : SimEdition::Traditional);
        SimStockTableSettings stocks;
        stocks.format = SimStockFormat(format);
        stocks.pageSize = 40;
        server.setStockTable(stocks);
        server.setAnnouncements(true);
        QVERIFY(server.listen());
        // The spy starts before either window, so its count covers both the online and the offline
        // start.
        QSignalSpy accepted(&server, &SimServer::clientConnected);

        QByteArray onlineTable;
        QByteArray onlineTexts[2];
        QStringList files;
        {
            auto online = start(demo(), ServerTarget { "127.0.0.1", server.port() });
            QVERIFY(online->saveInfo());
            // The stock table gets up to 15 s; the scrolling texts then use the default QTRY
            // timeout.
            QTRY_VERIFY_WITH_TIMEOUT(online->stockTableReady(), 15000);
            QTRY_VERIFY(!online->findChild<ScrollingMessages*>()->text(1).isEmpty());
            QTRY_VERIFY(!online->findChild<ScrollingMessages*>()->text(0).isEmpty());
            onlineTable = online->stockTable().recordBytes();
            onlineTexts[0] = online->findChild<ScrollingMessages*>()->text(0);
            onlineTexts[1] = online->findChild<ScrollingMessages*>()->text(1);
            // The file list is taken while the online window still lives, before close().
            files = QDir(workDir()).entryList(QDir::Files);
            online->close();
        }
        // At least 760 bytes of records, so an empty or nearly empty table fails here rather than
        // later.
        QVERIFY(onlineTable.size() > 76 * 10);
        // Simplified file names carry "C_" in front.
        const QString prefix = simplified ? "C_" : "";
        for (const QString& name : { prefix + "RollMessage.dat", prefix + "RollWeightMessage.dat",
                 prefix + "UserStock.dat", prefix + "LoginMsgURL4.dat" })
            QVERIFY2(files.contains(name), qPrintable(files.join(' ')));
        // The table file depends on the format. For example, the traditional single format gives
        // "StockName.dat", while simplified paged 238 gives "ChinaSNameNew.dat".
        QVERIFY(files.contains(format == int(SimStockFormat::Single)
                ? prefix + "StockName.dat"
                : (simplified ? "China" : "") + QString("SNameNew.dat")));

        // Exactly one connection from the online session; the count is kept so it can be compared
        // after the replay.
        const qsizetype connections = accepted.size();
        QCOMPARE(connections, 1);
        auto replay = start(offline(), std::nullopt);
        // The connection text must carry the offline-mode caption of the current edition.
        QTRY_VERIFY(replay->connectionText().contains(QString::fromUtf8(simplified ? "离线模式." : "離線模式.")));
        QVERIFY(replay->findChild<FeedConnection*>()->offlineMode());
        // Replay must not save; the check passes when either the window switch or the dispatcher
        // switch is off.
        QVERIFY(!replay->saveInfo() || !replay->dispatcher()->saveInfo());
        // A single-message table has no record file; its own file stands in.
        QCOMPARE(replay->stockTable().recordBytes(), onlineTable);
        QCOMPARE(replay->findChild<ScrollingMessages*>()->text(0), onlineTexts[0]);
        QCOMPARE(replay->findChild<ScrollingMessages*>()->text(1), onlineTexts[1]);
        // Gives the window 200 ms in which a stray connection attempt would show up before the
        // socket state and the spy count are read.
        QTest::qWait(200);
        QCOMPARE(replay->findChild<FeedConnection*>()->socket()->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(accepted.size(), connections); // no new connection
        QVERIFY2(m_prompter.notices.isEmpty(), qPrintable(m_prompter.notices.join('\n')));
    }

    void offlineWithoutFilesSaysHowToSave_data()
    {
        // Both rows are checked with no files at all in the work folder.
        QTest::addColumn<bool>("simplified");
        QTest::addColumn<QString>("said");
        QTest::newRow("Traditional") << false
                                     << QString::fromUtf8("離線模式. 尚無儲存的資料：請先勾選『開啟離線查看功能』");
        QTest::newRow("Simplified") << true
                                    << QString::fromUtf8("离线模式. 尚无储存的资料：请先勾选‘开启离线查看功能’");
    }
    void offlineWithoutFilesSaysHowToSave()
    {
        QFETCH(bool, simplified);
        QFETCH(QString, said);
        setEditions(
            parseEditionSwitches(simplified ? QStringList { "vxap" } : QStringList { "vxap", "TAIWAN" }, "zh_TW"));
        // It must be registered before start(), since the warning is logged while the window
        // starts. Otherwise the warning would not be matched.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("offline: nothing saved yet in"));
        auto replay = start(offline(), std::nullopt);
        // startsWith is used because the connection text may carry more after the expected
        // message.
        QTRY_VERIFY(replay->connectionText().startsWith(said));
        QCOMPARE(replay->stockTable().count(), 0);
        QVERIFY(replay->findChild<ScrollingMessages*>()->text(0).isEmpty());
        QVERIFY(replay->findChild<ScrollingMessages*>()->text(1).isEmpty());
        // Said in the alert dialog too, which stays until it is read.
        QTRY_COMPARE(alertTexts(*replay).count(replay->connectionText()), 1);
        QVERIFY(m_prompter.notices.isEmpty());
        QVERIFY(m_prompter.questions.isEmpty());
    }

    // /proc can be entered but takes no new file, for root too.
    void unwritableWorkFolderIsToldOnce()
    {
        // With a work folder that takes no file and saving on, the failure shows up only once data
        // arrives.
        setEditions(parseEditionSwitches({ "vxap", "TAIWAN" }, "zh_TW"));
        WriteSetting(QString(), "NewWorkDir", "/proc");
        WriteSetting(QString(), "SaveInfo", "1");
        SimServer server;
        server.setEdition(SimEdition::Traditional);
        SimStockTableSettings stocks;
        stocks.format = SimStockFormat::Paged237;
        server.setStockTable(stocks);
        server.setAnnouncements(true);
        QVERIFY(server.listen());
        // The pattern allows a quote before /proc, so a quoted folder name also matches.
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression("saving for offline viewing is off: cannot save in \"?/proc"));
        auto online = start(demo(), ServerTarget { "127.0.0.1", server.port() });
        QTRY_VERIFY_WITH_TIMEOUT(online->stockTableReady(), 15000);
        QTRY_VERIFY(!online->findChild<ScrollingMessages*>()->text(1).isEmpty());
        const QString said = QString::fromUtf8("離線查看資料無法儲存於 /proc (");
        // Exactly one alert with this start, counted after both the table and a scrolling text
        // have arrived. Repeated failing writes therefore must not repeat the alert.
        QTRY_COMPARE(countStartingWith(alertTexts(*online), said), 1);
        // Saving stops for the session; the user's choice is kept.
        QVERIFY(!online->dispatcher()->saveInfo());
        QVERIFY(online->saveInfo());
        QVERIFY(m_prompter.notices.isEmpty());
    }

    void saveSwitchSaysAtOnceWhenTheFolderTakesNoFile()
    {
        setEditions(parseEditionSwitches({ "vxap" }, "zh_CN"));
        WriteSetting(QString(), "NewWorkDir", "/proc");
        MainWindowOptions options;
        options.prompter = &m_prompter;
        // The window is made without logging in and without a credential store, so only the switch
        // is exercised.
        options.loginAtStart = false;
        TFormMainAP window(options);
        // Registered before the trigger, because turning the switch on logs the warning at once.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("saving for offline viewing is off"));
        window.mainMenu()->action("MenuSaveInfo")->trigger();
        // The switch still ends up on, while the failure is shown at once in the connection text
        // and once in the alerts.
        QVERIFY(window.saveInfo());
        const QString said = QString::fromUtf8("离线查看资料无法储存于 /proc (");
        QVERIFY2(window.connectionText().startsWith(said), qPrintable(window.connectionText()));
        QTRY_COMPARE(countStartingWith(alertTexts(window), said), 1);
    }

    void saveSwitchAsksBeforeItTurnsOn()
    {
        setEditions(parseEditionSwitches({ "vxap", "TAIWAN" }, "zh_TW"));
        MainWindowOptions options;
        options.prompter = &m_prompter;
        options.loginAtStart = false;
        TFormMainAP window(options);
        QAction* item = window.mainMenu()->action("MenuSaveInfo");
        QVERIFY(!window.saveInfo());
        // Declining the question leaves both the switch and saving off.
        m_prompter.answer = false;
        item->trigger();
        QVERIFY(!window.saveInfo());
        // The question is recorded with its kind before "|", and it names the work folder in
        // native separators.
        QVERIFY(m_prompter.questions.last().startsWith(QString::fromUtf8("詢問|注意，開啟此功能會產生文件在(")));
        QVERIFY(m_prompter.questions.last().contains(QDir::toNativeSeparators(window.workFolder())));
        // After a yes, both the window switch and the dispatcher switch are on.
        m_prompter.answer = true;
        item->trigger();
        QVERIFY(window.saveInfo());
        QVERIFY(window.dispatcher()->saveInfo());
        // A third trigger turns both off, and the last notice ends with the fixed turned-off text.
        item->trigger();
        QVERIFY(!window.saveInfo());
        QVERIFY(!window.dispatcher()->saveInfo());
        QVERIFY(m_prompter.notices.last().endsWith(
            QString::fromUtf8("您已關閉了資料檔儲存的功能，如要開啟請再選此功能一次。")));
    }

    void offlineOptionStartsWithoutConnecting()
    {
        const QString binary = qEnvironmentVariable("VXAP_BINARY");
        if (binary.isEmpty() || !QFile::exists(binary))
            QSKIP("the vxap binary is not built beside the tests");
        QProcess vxap;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // Enables the vxap.feed category so that a connection attempt would be logged.
        env.insert("QT_LOGGING_RULES", "vxap.feed=true");
        vxap.setProcessEnvironment(env);
        // "--quit-after 1" makes the process end by itself so that waitForFinished can return.
        // "TAIWAN" is the same word the tests use as an edition switch.
        vxap.start(binary, { "--offline", "--config-dir", m_dir->path(), "--quit-after", "1", "TAIWAN" });
        QVERIFY(vxap.waitForFinished(30000));
        QCOMPARE(vxap.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vxap.exitCode(), 0);
        // Only stderr is read, since the channels are not merged and the log lines go there.
        const QString log = QString::fromLocal8Bit(vxap.readAllStandardError());
        QVERIFY2(!log.contains("connecting"), qPrintable(log));
    }
};

QTEST_MAIN(tst_OfflineReplay)
#include "tst_offlinereplay.moc"
