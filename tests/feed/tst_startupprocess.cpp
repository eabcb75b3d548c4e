// The client as a process: start-up writes its settings, a second start
// hands over to the first and exits 0, and SIGTERM or a timed quit close
// through the normal close sequence.

#include "foundation/ServiceConstants.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

class tst_StartupProcess : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString binary() const { return QString::fromLocal8Bit(qgetenv("VXAP_BINARY")); }
    QString configDir() const { return m_dir->filePath(QStringLiteral("config")); }
    QString ini() const { return QDir(configDir()).absoluteFilePath(QStringLiteral("vxap.ini")); }

    std::unique_ptr<QProcess> start(const QStringList& extra = {})
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), m_dir->path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir->filePath(QStringLiteral("run")));
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(binary(), QStringList{QStringLiteral("--config-dir"), configDir()} + extra);
        return process;
    }
    QString storedValue(const QString& key)
    {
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
        m_dir = std::make_unique<QTemporaryDir>();
        QDir().mkpath(m_dir->filePath(QStringLiteral("run")));
        QDir().mkpath(configDir());
        QSettings settings(ini(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("NewWorkDir"), m_dir->filePath(QStringLiteral("work")));
        settings.setValue(QStringLiteral("WindowState"), QStringLiteral("wsNormal"));
    }
    void cleanup() { m_dir.reset(); }

    void secondStartHandsOverAndTerminationSaves()
    {
        auto first = start();
        QVERIFY(first->waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(storedValue(QStringLiteral("Version")), QString::fromLatin1(vxap::kClientVersion),
                                  20000);
        // The lock is taken before the settings are read, so it is held now.
        auto second = start();
        QVERIFY(second->waitForFinished(20000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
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
        auto third = start({QStringLiteral("--quit-after"), QStringLiteral("0.2")});
        QVERIFY(third->waitForFinished(20000));
        QCOMPARE(third->exitCode(), 0);
    }

    void timedQuitSavesAScreenshot()
    {
        const QString png = m_dir->filePath(QStringLiteral("shot.png"));
        auto client = start({QStringLiteral("--quit-after"), QStringLiteral("0.5"), QStringLiteral("--screenshot"), png,
                             QStringLiteral("TAIWAN")});
        QVERIFY(client->waitForFinished(30000));
        QCOMPARE(client->exitCode(), 0);
        const QImage image(png);
        QVERIFY(!image.isNull());
        QVERIFY(image.width() >= 600 && image.height() >= 390);
    }

    void demoLogsInToTheBuiltInService()
    {
        auto client = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), m_dir->path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir->filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vxap.feed=true"));
        client->setProcessEnvironment(env);
        client->start(binary(), {QStringLiteral("--config-dir"), configDir(), QStringLiteral("--demo")});
        QVERIFY(client->waitForStarted());
        QByteArray log;
        QTRY_VERIFY_WITH_TIMEOUT((log += client->readAllStandardError()).contains("login succeeded"), 15000);
        QVERIFY(!log.contains("login failed"));
        ::kill(pid_t(client->processId()), SIGTERM);
        QVERIFY(client->waitForFinished(20000));
        QCOMPARE(client->exitCode(), 0);
    }

    void versionOption()
    {
        QProcess process;
        process.start(binary(), {QStringLiteral("--version")});
        QVERIFY(process.waitForFinished(20000));
        QVERIFY(process.readAllStandardOutput().contains(vxap::kClientVersion));
    }
};

QTEST_GUILESS_MAIN(tst_StartupProcess)
#include "tst_startupprocess.moc"
