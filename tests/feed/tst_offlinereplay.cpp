// Saving while online and replaying offline, through the main window: a
// session with saving on writes its files, an offline start reads the same
// stock table and scrolling texts back without connecting, an offline start
// without files stays empty and quiet, and the save switch asks first.

#include "feed/core/FeedConnection.h"
#include "feed/core/FeedSession.h"
#include "feed/core/MessageDispatcher.h"
#include "feed/core/ScrollingMessages.h"
#include "feed/core/StockMaster.h"
#include "feed/ui/MainMenu.h"
#include "feed/ui/TFormMainAP.h"
#include "foundation/Edition.h"
#include "foundation/EditionText.h"
#include "foundation/SettingsStore.h"
#include "platform/Fonts.h"
#include "sim/SimServer.h"
#include "support/FakePrompter.h"

#include <QAction>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vxap;
using namespace vxap::sim;

class tst_OfflineReplay : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    test::FakePrompter m_prompter;
    QString m_savedCwd;

    QString workDir() const { return m_dir->filePath("work"); }

    std::unique_ptr<TFormMainAP> start(const LoginInputs& login, std::optional<ServerTarget> target)
    {
        MainWindowOptions options;
        options.prompter = &m_prompter;
        options.autoLogin = login;
        options.fixedTarget = target;
        auto window = std::make_unique<TFormMainAP>(options);
        window->showAsStored();
        return window;
    }
    static LoginInputs demo()
    {
        LoginInputs in;
        in.account = QStringLiteral("demo");
        in.password = QStringLiteral("demo1234");
        return in;
    }
    static LoginInputs offline()
    {
        LoginInputs in;
        in.offline = true;
        return in;
    }

private Q_SLOTS:
    void initTestCase()
    {
        installFontSubstitutions();
        m_savedCwd = QDir::currentPath();
    }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        setSettingsLocation(settingsLocationInDir(m_dir->path()));
        WriteSetting(QString(), "NewWorkDir", workDir());
        WriteSetting(QString(), "Contract", "1");
        m_prompter = test::FakePrompter();
    }
    void cleanup()
    {
        QDir::setCurrent(m_savedCwd);
        m_dir.reset();
    }

    void savedOnlineReplaysOffline_data()
    {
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
        setEditions(parseEditionSwitches(simplified ? QStringList{"vxap"} : QStringList{"vxap", "TAIWAN"}, "zh_TW"));
        WriteSetting(QString(), "SaveInfo", "1");
        SimServer server;
        server.setEdition(simplified ? SimEdition::Simplified : SimEdition::Traditional);
        SimStockTableSettings stocks;
        stocks.format = SimStockFormat(format);
        stocks.pageSize = 40;
        server.setStockTable(stocks);
        server.setAnnouncements(true);
        QVERIFY(server.listen());
        QSignalSpy accepted(&server, &SimServer::clientConnected);

        QByteArray onlineTable;
        QByteArray onlineTexts[2];
        QStringList files;
        {
            auto online = start(demo(), ServerTarget{"127.0.0.1", server.port()});
            QVERIFY(online->saveInfo());
            QTRY_VERIFY_WITH_TIMEOUT(online->stockMaster()->ready(), 15000);
            QTRY_VERIFY(!online->scrollingMessages()->text(1).isEmpty());
            QTRY_VERIFY(!online->scrollingMessages()->text(0).isEmpty());
            onlineTable = online->stockMaster()->table().recordBytes();
            onlineTexts[0] = online->scrollingMessages()->text(0);
            onlineTexts[1] = online->scrollingMessages()->text(1);
            files = QDir(workDir()).entryList(QDir::Files);
            online->close();
        }
        QVERIFY(onlineTable.size() > 76 * 10);
        const QString prefix = simplified ? "C_" : "";
        for (const QString& name : {prefix + "RollMessage.dat", prefix + "RollWeightMessage.dat",
                                    prefix + "UserStock.dat", prefix + "LoginMsgURL4.dat"})
            QVERIFY2(files.contains(name), qPrintable(files.join(' ')));
        QVERIFY(files.contains(format == int(SimStockFormat::Single) ? prefix + "StockName.dat"
                                                                     : (simplified ? "China" : "") + QString("SNameNew.dat")));

        const qsizetype connections = accepted.size();
        QCOMPARE(connections, 1);
        auto replay = start(offline(), std::nullopt);
        QTRY_VERIFY(replay->connectionText().contains(QString::fromUtf8(simplified ? "离线模式." : "離線模式.")));
        QVERIFY(replay->feedConnection()->offlineMode());
        QVERIFY(!replay->saveInfo() || !replay->dispatcher()->saveInfo());
        // A single-message table has no record file; its own file stands in.
        QCOMPARE(replay->stockMaster()->table().recordBytes(), onlineTable);
        QCOMPARE(replay->scrollingMessages()->text(0), onlineTexts[0]);
        QCOMPARE(replay->scrollingMessages()->text(1), onlineTexts[1]);
        QTest::qWait(200);
        QCOMPARE(replay->feedConnection()->socket()->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(accepted.size(), connections);  // no new connection
        QVERIFY2(m_prompter.notices.isEmpty(), qPrintable(m_prompter.notices.join('\n')));
    }

    void offlineWithoutFilesIsEmptyAndQuiet()
    {
        setEditions(parseEditionSwitches({"vxap", "TAIWAN"}, "zh_TW"));
        auto replay = start(offline(), std::nullopt);
        QTRY_VERIFY(replay->connectionText().contains(QString::fromUtf8("離線模式.")));
        QCOMPARE(replay->stockMaster()->table().count(), 0);
        QVERIFY(replay->scrollingMessages()->text(0).isEmpty());
        QVERIFY(replay->scrollingMessages()->text(1).isEmpty());
        QVERIFY(m_prompter.notices.isEmpty());
        QVERIFY(m_prompter.questions.isEmpty());
    }

    void saveSwitchAsksBeforeItTurnsOn()
    {
        setEditions(parseEditionSwitches({"vxap", "TAIWAN"}, "zh_TW"));
        MainWindowOptions options;
        options.prompter = &m_prompter;
        options.loginAtStart = false;
        TFormMainAP window(options);
        QAction* item = window.mainMenu()->action("MenuSaveInfo");
        QVERIFY(!window.saveInfo());
        m_prompter.answer = false;
        item->trigger();
        QVERIFY(!window.saveInfo());
        QVERIFY(m_prompter.questions.last().startsWith(QString::fromUtf8("詢問|注意，開啟此功能會產生文件在(")));
        QVERIFY(m_prompter.questions.last().contains(QDir::toNativeSeparators(window.workFolder())));
        m_prompter.answer = true;
        item->trigger();
        QVERIFY(window.saveInfo());
        QVERIFY(window.dispatcher()->saveInfo());
        item->trigger();
        QVERIFY(!window.saveInfo());
        QVERIFY(!window.dispatcher()->saveInfo());
        QVERIFY(m_prompter.notices.last().endsWith(QString::fromUtf8("您已關閉了資料檔儲存的功能，如要開啟請再選此功能一次。")));
    }

    void offlineOptionStartsWithoutConnecting()
    {
        const QString binary = qEnvironmentVariable("VXAP_BINARY");
        if (binary.isEmpty() || !QFile::exists(binary))
            QSKIP("the vxap binary is not built beside the tests");
        QProcess vxap;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QT_LOGGING_RULES", "vxap.feed=true");
        vxap.setProcessEnvironment(env);
        vxap.start(binary, {"--offline", "--config-dir", m_dir->path(), "--quit-after", "1", "TAIWAN"});
        QVERIFY(vxap.waitForFinished(30000));
        QCOMPARE(vxap.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vxap.exitCode(), 0);
        const QString log = QString::fromLocal8Bit(vxap.readAllStandardError());
        QVERIFY2(!log.contains("connecting"), qPrintable(log));
    }
};

QTEST_MAIN(tst_OfflineReplay)
#include "tst_offlinereplay.moc"
