// The client as a process on a machine that resolves no name: started in a
// network namespace of its own (only a loopback that is down), it keeps
// trying the built-in addresses one after another at its pace, without
// spinning the processor, until it is told to quit.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

namespace {
double childCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
} // namespace

class tst_NoDnsProcess : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void retriesAtItsPaceWithoutNameResolution()
    {
        const QString binary = QString::fromLocal8Bit(qgetenv("VXAP_BINARY"));
        if (binary.isEmpty() || !QFile::exists(binary))
            QSKIP("VXAP_BINARY does not name the client");
        if (QProcess::execute(QStringLiteral("unshare"), { QStringLiteral("-n"), QStringLiteral("true") }) != 0)
            QSKIP("no network namespace can be made here (unshare -n needs root)");

        QTemporaryDir dir;
        const QString config = dir.filePath(QStringLiteral("config"));
        QDir().mkpath(config);
        QDir().mkpath(dir.filePath(QStringLiteral("run")));
        QFile::setPermissions(
            dir.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        {
            QSettings settings(QDir(config).absoluteFilePath(QStringLiteral("vxap.ini")), QSettings::IniFormat);
            settings.setValue(QStringLiteral("Contract"), QStringLiteral("1"));
            settings.setValue(QStringLiteral("NewWorkDir"), dir.filePath(QStringLiteral("work")));
        }
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vxap.feed.info=true"));
        env.insert(QStringLiteral("VXAP_PASSWORD"), QStringLiteral("demo1234"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);

        constexpr int kSeconds = 6;
        const double cpuBefore = childCpuSeconds();
        process.start(QStringLiteral("unshare"),
            { QStringLiteral("-n"), binary, QStringLiteral("--config-dir"), config, QStringLiteral("--account"),
                QStringLiteral("demo"), QStringLiteral("--auto-login"), QStringLiteral("--quit-after"),
                QString::number(kSeconds) });
        QVERIFY(process.waitForFinished((kSeconds + 60) * 1000));
        const double cpu = childCpuSeconds() - cpuBefore;
        const QByteArray log = process.readAll();
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);

        // Every attempt asks for the next address of the list: at least two
        // in the time (the first at once, the next after the pause and the
        // retry interval).
        QVERIFY2(log.count("resolving") >= 2, log.constData());
        QVERIFY2(log.contains("resolving \"open.c.") && log.contains("resolving \"server1.c."), log.constData());
        // Waiting is not a busy loop: a spinning timer would take the whole
        // run's time on one core.
        QVERIFY2(cpu < kSeconds * 0.5, qPrintable(QStringLiteral("%1 s of CPU in %2 s").arg(cpu).arg(kSeconds)));
    }
};

QTEST_GUILESS_MAIN(tst_NoDnsProcess)
#include "tst_nodnsprocess.moc"
