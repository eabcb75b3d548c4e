// The client as a process: start-up writes its settings, a second start
// hands over to the first, says so and exits 0, SIGTERM or a timed quit
// close through the normal close sequence (also while a settings message
// is up), --help and --version need no display, bad option values are
// refused with exit code 2, and the demo keeps out of the user's profile.

#include "foundation/ServiceConstants.h"
#include "sim/SimServer.h"
#include "support/RealProxies.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

// Runs the built client binary in a temporary folder for each test, and checks exit codes, stderr
// texts and the files it leaves behind.
class tst_StartupProcess : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString binary() const { return QString::fromLocal8Bit(qgetenv("VXAP_BINARY")); }
    QString configDir() const { return m_dir->filePath(QStringLiteral("config")); }
    QString ini() const { return QDir(configDir()).absoluteFilePath(QStringLiteral("vxap.ini")); }

    // Headless, with the single-instance lock, the home and the XDG folders
    // in the test's own folder.
    QProcessEnvironment environment() const
    {
        // VXAP_PASSWORD is removed so that only tests which insert it themselves run with a
        // password.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), m_dir->path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir->filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir->filePath(QStringLiteral("home-config")));
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), m_dir->filePath(QStringLiteral("etc-xdg")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir->filePath(QStringLiteral("home-data")));
        env.remove(QStringLiteral("VXAP_PASSWORD"));
        return env;
    }
    // Every start passes --config-dir, so the client reads and writes the test's own ini. By
    // default stderr is forwarded to the test's output, and callers that read stderr pass
    // SeparateChannels.
    std::unique_ptr<QProcess> start(
        const QStringList& extra = {}, QProcess::ProcessChannelMode mode = QProcess::ForwardedErrorChannel)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment());
        process->setProcessChannelMode(mode);
        process->start(binary(), QStringList { QStringLiteral("--config-dir"), configDir() } + extra);
        return process;
    }
    static QByteArray fileBytes(const QString& path)
    {
        QFile file(path);
        // A missing or unreadable file yields empty bytes, which still takes part in the
        // comparison.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The user's settings files and work folder, each file with its bytes.
    QMap<QString, QByteArray> userProfile(const QString& work) const
    {
        QMap<QString, QByteArray> files;
        // The three folders are merged into one map keyed by absolute path, so files cannot
        // overwrite each other.
        for (const QString& folder :
            { m_dir->filePath(QStringLiteral("home-config")), m_dir->filePath(QStringLiteral("etc-xdg")), work })
            files.insert(snapshot(folder));
        return files;
    }
    // Every file under folder with its bytes.
    static QMap<QString, QByteArray> snapshot(const QString& folder)
    {
        QMap<QString, QByteArray> files;
        // Hidden files and subfolders are included, so a dot-file the client drops is noticed too.
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(path, fileBytes(path));
        }
        return files;
    }
    QString storedValue(const QString& key)
    {
        // A fresh QSettings on each call reads what the client process has written since.
        QSettings settings(ini(), QSettings::IniFormat);
        return settings.value(key).toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (binary().isEmpty() || !QFile::exists(binary()))
            QSKIP("VXAP_BINARY does not name the client");
    }
    void init()
    {
        // Each test function gets a new temporary folder, which cleanup() deletes afterwards.
        m_dir = std::make_unique<QTemporaryDir>();
        QDir().mkpath(m_dir->filePath(QStringLiteral("run")));
        // The runtime folder is made owner-only, as an XDG runtime folder is expected to be.
        QFile::setPermissions(
            m_dir->filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(configDir());
        QSettings settings(ini(), QSettings::IniFormat);
        // The seeded ini points the work folder into the test folder and fixes the window state,
        // so later values can be compared.
        settings.setValue(QStringLiteral("NewWorkDir"), m_dir->filePath(QStringLiteral("work")));
        settings.setValue(QStringLiteral("WindowState"), QStringLiteral("wsNormal"));
    }
    void cleanup() { m_dir.reset(); }

    void secondStartHandsOverAndTerminationSaves()
    {
        auto first = start();
        QVERIFY(first->waitForStarted());
        // A stored Version shows that start-up got past reading and writing settings. The wait is
        // up to 20 s.
        QTRY_COMPARE_WITH_TIMEOUT(
            storedValue(QStringLiteral("Version")), QString::fromLatin1(vxap::kClientVersion), 20000);
        // The lock is taken before the settings are read, so it is held now.
        auto second = start({}, QProcess::SeparateChannels);
        QVERIFY(second->waitForFinished(20000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        const QByteArray said = second->readAllStandardError();
        QVERIFY2(said.contains("already running; it was asked to come to the front"), said.constData());
        // The first instance must stay up after the hand-over.
        QCOMPARE(first->state(), QProcess::Running);

        ::kill(pid_t(first->processId()), SIGTERM);
        QVERIFY(first->waitForFinished(20000));
        QCOMPARE(first->exitStatus(), QProcess::NormalExit);
        QCOMPARE(first->exitCode(), 0);
        QCOMPARE(storedValue(QStringLiteral("WindowState")), QStringLiteral("wsNormal"));
        QVERIFY(!storedValue(QStringLiteral("Width")).isEmpty());
        QCOMPARE(storedValue(QStringLiteral("ActiveWindows")), QStringLiteral("1"));
        QVERIFY(QDir(m_dir->filePath(QStringLiteral("work"))).exists());

        // With the first gone, a new start runs on its own again.
        auto third = start({ QStringLiteral("--quit-after"), QStringLiteral("0.2") });
        QVERIFY(third->waitForFinished(20000));
        QCOMPARE(third->exitCode(), 0);
    }

    void timedQuitSavesAScreenshot()
    {
        const QString png = m_dir->filePath(QStringLiteral("shot.png"));
        // The screenshot is taken before the timed quit after 0.5 s. It must exist and be at least
        // 600 by 390 pixels.
        auto client = start({ QStringLiteral("--quit-after"), QStringLiteral("0.5"), QStringLiteral("--screenshot"),
            png, QStringLiteral("TAIWAN") });
        QVERIFY(client->waitForFinished(30000));
        QCOMPARE(client->exitCode(), 0);
        const QImage image(png);
        QVERIFY(!image.isNull());
        QVERIFY(image.width() >= 600 && image.height() >= 390);
    }

    void demoLogsInToTheBuiltInService()
    {
        auto client = std::make_unique<QProcess>();
        // The environment is built by hand here, so only HOME and the runtime folder are
        // redirected. The vxap.feed rule lets "login succeeded" reach stderr.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), m_dir->path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir->filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vxap.feed=true"));
        client->setProcessEnvironment(env);
        client->start(binary(), { QStringLiteral("--config-dir"), configDir(), QStringLiteral("--demo") });
        QVERIFY(client->waitForStarted());
        QByteArray log;
        // Stderr is added to on each try until the success line appears, with a 15 s limit.
        QTRY_VERIFY_WITH_TIMEOUT((log += client->readAllStandardError()).contains("login succeeded"), 15000);
        QVERIFY(!log.contains("login failed"));
        ::kill(pid_t(client->processId()), SIGTERM);
        QVERIFY(client->waitForFinished(20000));
        QCOMPARE(client->exitCode(), 0);
    }

    void helpAndVersionNeedNoDisplay_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("version") << "--version" << QByteArray(vxap::kClientVersion);
        // The help text must mention --auto-login.
        QTest::newRow("help") << "--help" << QByteArray("--auto-login");
    }
    void helpAndVersionNeedNoDisplay()
    {
        QFETCH(QString, option);
        QFETCH(QByteArray, said);
        QProcess process;
        QProcessEnvironment env = environment();
        // With no platform or display variables left, a client that needed a window could not
        // start, so a normal exit shows none is needed.
        for (const char* name : { "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY" })
            env.remove(QLatin1String(name));
        process.setProcessEnvironment(env);
        process.start(binary(), { option });
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        const QByteArray out = process.readAllStandardOutput();
        QVERIFY2(out.contains(said), out.constData());
    }

    void badOptionValuesAreRefused_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("negative quit-after") << QStringList { "--quit-after", "-1" } << QByteArray("\"-1\"");
        // 2147483 is the largest number of seconds whose milliseconds, 2147483000, still fit a
        // signed 32-bit timer value.
        QTest::newRow("quit-after too long for a timer")
            << QStringList { "--quit-after", "9999999" } << QByteArray("from 0 to 2147483");
        QTest::newRow("server port 0") << QStringList { "--server", "127.0.0.1:0" }
                                       << QByteArray("port 0 is out of range");
        QTest::newRow("server port 65536")
            << QStringList { "--server", "127.0.0.1:65536" } << QByteArray("port 65536 is out of range");
        QTest::newRow("auto-login without a password")
            << QStringList { "--auto-login", "--account", "demo" } << QByteArray("VXAP_PASSWORD");
        QTest::newRow("auto-login without an account") << QStringList { "--auto-login" } << QByteArray("--account");
        QTest::newRow("trigger of no menu item") << QStringList { "--trigger", "MenuBuyList", "--trigger",
            "MenuNoSuch" } << QByteArray("the main menu has no item named \"MenuNoSuch\"");
    }
    void badOptionValuesAreRefused()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, said);
        QProcessEnvironment env = environment();
        // A password is supplied except when --account is given. So the "without an account" row
        // fails on the account alone, and the "without a password" row fails on the missing
        // VXAP_PASSWORD.
        if (!args.contains(QLatin1String("--account")))
            env.insert(QStringLiteral("VXAP_PASSWORD"), QStringLiteral("demo1234"));
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(binary(), QStringList { QStringLiteral("--config-dir"), configDir() } + args);
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        // Every refused value ends with exit code 2 and the row's text on stderr.
        QCOMPARE(process.exitCode(), 2);
        const QByteArray error = process.readAllStandardError();
        QVERIFY2(error.contains(said), error.constData());
    }

    // A settings folder that cannot be written: one message, and both ways
    // out still end the process at once.
    void settingsErrorLeavesTheWaysOut_data()
    {
        QTest::addColumn<bool>("bySignal");
        QTest::newRow("SIGTERM") << true;
        QTest::newRow("--quit-after") << false;
    }
    void settingsErrorLeavesTheWaysOut()
    {
        QFETCH(bool, bySignal);
        // A regular file with ini contents is passed as the settings folder, so it cannot serve as
        // one.
        const QString notAFolder = m_dir->filePath(QStringLiteral("settings-file"));
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\nVersion=1\n");
        file.close();
        QProcess client;
        client.setProcessEnvironment(environment());
        QStringList args { QStringLiteral("--config-dir"), notAFolder };
        if (!bySignal)
            args << QStringLiteral("--quit-after") << QStringLiteral("2");
        client.start(binary(), args);
        QVERIFY(client.waitForStarted());
        QByteArray error;
        if (bySignal) {
            // The message is up (the signal handler is in place before it).
            QTRY_VERIFY_WITH_TIMEOUT(
                (error += client.readAllStandardError()).contains("Register Open ERROR !!!"), 20000);
            ::kill(pid_t(client.processId()), SIGTERM);
        }
        QVERIFY2(client.waitForFinished(20000), error.constData());
        QCOMPARE(client.exitStatus(), QProcess::NormalExit);
        QCOMPARE(client.exitCode(), 0);
        error += client.readAllStandardError();
        // The error is shown once, and it names the path as "is not a folder".
        QCOMPARE(error.count("Register Open ERROR !!!"), 1);
        QVERIFY2(
            error.contains(QDir::toNativeSeparators(notAFolder).toLocal8Bit() + " is not a folder"), error.constData());
        // The client must leave the file's bytes untouched.
        QCOMPARE(fileBytes(notAFolder), QByteArray("[General]\nVersion=1\n"));
    }

    // A fresh profile opens with the modal agreement dialog; a termination
    // signal ends the process all the same.
    void terminationEndsTheAgreementDialog()
    {
        QProcess client;
        QProcessEnvironment env = environment();
        // The vxap.startup rule makes the client log the "user agreement waits" line the test
        // waits for.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vxap.startup=true"));
        client.setProcessEnvironment(env);
        // "fresh" is not created by init(), so the client starts with an empty profile.
        client.start(binary(), { QStringLiteral("--config-dir"), m_dir->filePath(QStringLiteral("fresh")) });
        QVERIFY(client.waitForStarted());
        QByteArray log;
        QTRY_VERIFY_WITH_TIMEOUT((log += client.readAllStandardError()).contains("user agreement waits"), 20000);
        ::kill(pid_t(client.processId()), SIGTERM);
        QVERIFY2(client.waitForFinished(20000), log.constData());
        QCOMPARE(client.exitStatus(), QProcess::NormalExit);
        QCOMPARE(client.exitCode(), 0);
    }

    // --auto-login takes the proxy the login dialog remembered.
    void autoLoginThroughTheRememberedProxy()
    {
        VXAP_REQUIRE_PROXY(vxap::test::ProxyKind::Microsocks);
        const auto proxy = vxap::test::ProxyProcess::socks5();
        QVERIFY2(proxy->isRunning(), qPrintable(proxy->logText()));
        vxap::sim::SimServer server;
        QVERIFY(server.listen());
        {
            QSettings settings(ini(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("Contract"), QStringLiteral("1"));
            settings.setValue(QStringLiteral("Common/UseProxyServer"), QStringLiteral("1"));
            settings.setValue(QStringLiteral("Common/ProxyMode"), QStringLiteral("1"));
            settings.setValue(QStringLiteral("Common/ProxyServerIP"), QStringLiteral("127.0.0.1"));
            // The stored proxy points at the local SOCKS5 process's port.
            settings.setValue(QStringLiteral("Common/ProxyServerPort"), QString::number(proxy->port()));
        }
        QProcess client;
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vxap.feed=true"));
        env.insert(QStringLiteral("VXAP_PASSWORD"), QStringLiteral("demo1234"));
        // Keeps the desktop's credential store out of the test.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
        client.setProcessEnvironment(env);
        client.start(binary(),
            { QStringLiteral("--config-dir"), configDir(), QStringLiteral("--server"),
                QStringLiteral("127.0.0.1:%1").arg(server.port()), QStringLiteral("--auto-login"),
                QStringLiteral("--account"), QStringLiteral("demo") });
        QVERIFY(client.waitForStarted());
        QByteArray log;
        QTRY_VERIFY_WITH_TIMEOUT((log += client.readAllStandardError()).contains("login succeeded"), 20000);
        // The log must say the login went through the proxy and name its port.
        QVERIFY2(log.contains("through proxy"), log.constData());
        QVERIFY2(log.contains(QByteArray::number(proxy->port())), log.constData());
        ::kill(pid_t(client.processId()), SIGTERM);
        QVERIFY(client.waitForFinished(20000));
        QCOMPARE(client.exitCode(), 0);
    }

    // The user's real profile: settings, machine-wide file and work folder.
    // The demo runs in its own and leaves them byte for byte as they were.
    void demoKeepsOutOfTheUserProfile()
    {
        // Under environment(), these are the user and machine-wide ini files and the work folder
        // the client would otherwise use.
        const QString userIni = m_dir->filePath(QStringLiteral("home-config/QVR/vxap.ini"));
        const QString machineIni = m_dir->filePath(QStringLiteral("etc-xdg/QVR/vxap.ini"));
        const QString work = m_dir->filePath(QStringLiteral("QVRVX_CN"));
        QVERIFY(QDir().mkpath(work));
        for (const QString& ini : { userIni, machineIni }) {
            QSettings settings(ini, QSettings::IniFormat);
            settings.setValue(QStringLiteral("NewWorkDir"), work);
            settings.setValue(QStringLiteral("SaveInfo"), QStringLiteral("1"));
            settings.setValue(QStringLiteral("WindowState"), QStringLiteral("wsNormal"));
            settings.setValue(QStringLiteral("Width"), QStringLiteral("800"));
            settings.setValue(QStringLiteral("Common/SaveInfo"), QStringLiteral("1"));
            settings.setValue(QStringLiteral("Common/ChinaUserID"), QStringLiteral("trader"));
        }
        for (const char* name : { "C_UserStock.dat", "ChinaSNameNew.dat", "C_RollMessage.dat" }) {
            QFile saved(QDir(work).filePath(QLatin1String(name)));
            QVERIFY(saved.open(QIODevice::WriteOnly));
            saved.write(QByteArray("the user's own saved data ") + name);
        }
        const QMap<QString, QByteArray> before = userProfile(work);
        // Two ini files plus three data files make five.
        QCOMPARE(before.size(), 5);

        QProcess client;
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vxap.feed=true"));
        client.setProcessEnvironment(env);
        // No --config-dir is given; --demo alone must choose the profile. The 60 s quit only
        // bounds a hung run.
        client.start(binary(), { QStringLiteral("--demo"), QStringLiteral("--quit-after"), QStringLiteral("60") });
        QVERIFY(client.waitForStarted());
        QByteArray log;
        QTRY_VERIFY_WITH_TIMEOUT((log += client.readAllStandardError()).contains("login succeeded"), 20000);
        ::kill(pid_t(client.processId()), SIGTERM);
        QVERIFY(client.waitForFinished(20000));
        QCOMPARE(client.exitCode(), 0);

        const QMap<QString, QByteArray> after = userProfile(work);
        // After the run, the same files must exist with the same bytes.
        QCOMPARE(after.keys(), before.keys());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
        // It ran in a profile of its own under the user's data folder.
        const QString demoIni = m_dir->filePath(QStringLiteral("home-data/VxAP/demo/vxap.ini"));
        QSettings demo(demoIni, QSettings::IniFormat);
        QCOMPARE(demo.value(QStringLiteral("Version")).toString(), QString::fromLatin1(vxap::kClientVersion));
        // The demo's work folder lies inside the demo profile's own folder.
        QVERIFY(demo.value(QStringLiteral("NewWorkDir")).toString().startsWith(QFileInfo(demoIni).absolutePath()));
    }
};

QTEST_GUILESS_MAIN(tst_StartupProcess)
#include "tst_startupprocess.moc"
