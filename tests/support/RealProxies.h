#pragma once
// Real proxy servers from Debian (microsocks, dante-server, tinyproxy), each
// started in the foreground on a free 127.0.0.1 port with its configuration
// and log in a temporary directory, and stopped again with the object.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace vxap::test {

enum class ProxyKind {
    Microsocks, // SOCKS5, optionally with user/password
    Dante, // SOCKS4 and SOCKS5 without authentication
    Tinyproxy, // HTTP CONNECT and forwarded requests, optionally with Basic credentials
};

class ProxyProcess {
public:
    static constexpr int kStartTimeoutMs = 10000;

    // microsocks -i 127.0.0.1 -p PORT [-u USER -P PASS]; an empty user means
    // no authentication.
    static std::unique_ptr<ProxyProcess> socks5(const QString& user = {}, const QString& password = {})
    {
        return start(ProxyKind::Microsocks, [&](const QString&, quint16 port) {
            QStringList args { QStringLiteral("-i"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                QString::number(port) };
            if (!user.isEmpty())
                args << QStringLiteral("-u") << user << QStringLiteral("-P") << password;
            return args;
        });
    }

    // danted -f CONF -p PIDFILE: without -D it stays in the foreground.
    static std::unique_ptr<ProxyProcess> dante()
    {
        return start(ProxyKind::Dante, [](const QString& dir, quint16 port) {
            QString conf = QStringLiteral("logoutput: %1/danted.log\n"
                                          "internal: 127.0.0.1 port = %2\n"
                                          "external: 127.0.0.1\n"
                                          "clientmethod: none\n"
                                          "socksmethod: none\n")
                               .arg(dir)
                               .arg(port);
            // As root danted must be told whom to become; as anyone else it
            // refuses these lines (it cannot hand its log file to root) and
            // runs as that user.
            if (runsAsRoot())
                conf += QStringLiteral("user.privileged: root\nuser.unprivileged: nobody\n");
            conf += QStringLiteral("client pass {\n    from: 127.0.0.0/8 to: 0.0.0.0/0\n    log: error\n}\n"
                                   "socks pass {\n    from: 127.0.0.0/8 to: 0.0.0.0/0\n    log: error\n}\n");
            const QString path = dir + QStringLiteral("/danted.conf");
            if (!writeFile(path, conf))
                return QStringList();
            return QStringList { QStringLiteral("-f"), path, QStringLiteral("-p"),
                dir + QStringLiteral("/danted.pid") };
        });
    }

    // tinyproxy -d -c CONF. No ConnectPort lines, so CONNECT reaches any
    // port; BasicAuth only when a user is given.
    static std::unique_ptr<ProxyProcess> httpProxy(const QString& user = {}, const QString& password = {})
    {
        return start(ProxyKind::Tinyproxy, [&](const QString& dir, quint16 port) {
            QString conf = QStringLiteral("Listen 127.0.0.1\n"
                                          "Port %1\n"
                                          "Allow 127.0.0.1\n"
                                          "Timeout 600\n"
                                          "MaxClients 8\n"
                                          "LogLevel Info\n"
                                          "LogFile \"%2/tinyproxy.log\"\n"
                                          "PidFile \"%2/tinyproxy.pid\"\n")
                               .arg(port)
                               .arg(dir);
            if (!user.isEmpty())
                conf += QStringLiteral("BasicAuth %1 %2\n").arg(user, password);
            const QString path = dir + QStringLiteral("/tinyproxy.conf");
            if (!writeFile(path, conf))
                return QStringList();
            return QStringList { QStringLiteral("-d"), QStringLiteral("-c"), path };
        });
    }

    static QString binaryName(ProxyKind kind)
    {
        switch (kind) {
        case ProxyKind::Microsocks:
            return QStringLiteral("microsocks");
        case ProxyKind::Dante:
            return QStringLiteral("danted");
        case ProxyKind::Tinyproxy:
            return QStringLiteral("tinyproxy");
        }
        return {};
    }

    // The full path of the proxy's binary, or empty. danted lives in
    // /usr/sbin, which a user's PATH may lack.
    static QString binaryPath(ProxyKind kind)
    {
        const QString name = binaryName(kind);
        QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
        return QStandardPaths::findExecutable(
            name, { QStringLiteral("/usr/local/sbin"), QStringLiteral("/usr/sbin"), QStringLiteral("/sbin") });
    }

    static bool available(ProxyKind kind) { return !binaryPath(kind).isEmpty(); }

    static bool runsAsRoot()
    {
#ifdef Q_OS_UNIX
        return ::geteuid() == 0;
#else
        return false;
#endif
    }

    ~ProxyProcess()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    ProxyProcess(const ProxyProcess&) = delete;
    ProxyProcess& operator=(const ProxyProcess&) = delete;

    ProxyKind kind() const
    {
        return kind_;
    }
    quint16 port() const
    {
        return port_;
    }
    bool isRunning() const
    {
        return started_ && process_.state() == QProcess::Running;
    }

    // Everything the proxy said: why it did not start, its log file and its
    // standard output and error. Meant for failure messages.
    QString logText() const
    {
        QString text = notes_;
        if (dir_.isValid()) {
            const QStringList logs = QDir(dir_.path()).entryList({ QStringLiteral("*.log") }, QDir::Files);
            for (const QString& name : logs)
                text += QStringLiteral("--- %1\n").arg(name) + readFile(dir_.filePath(name));
            text += QStringLiteral("--- output\n") + readFile(dir_.filePath(QStringLiteral("output.txt")));
        }
        return text;
    }

private:
    using ArgumentsFor = std::function<QStringList(const QString& dir, quint16 port)>;

    explicit ProxyProcess(ProxyKind kind)
        : kind_(kind)
    {
    }

    // Picks a free port, writes the configuration and starts the proxy. The
    // port is only known free until the probe server closes it, so a proxy
    // that exits before it listens is started again on another port.
    static std::unique_ptr<ProxyProcess> start(ProxyKind kind, const ArgumentsFor& argumentsFor)
    {
        std::unique_ptr<ProxyProcess> proxy(new ProxyProcess(kind));
        if (!proxy->dir_.isValid()) {
            proxy->notes_ = QStringLiteral("no temporary directory: %1\n").arg(proxy->dir_.errorString());
            return proxy;
        }
        const QString program = binaryPath(kind);
        if (program.isEmpty()) {
            proxy->notes_ = QStringLiteral("%1 is not installed (bash scripts/setup)\n").arg(binaryName(kind));
            return proxy;
        }
        for (int attempt = 1; attempt <= 5; ++attempt) {
            const quint16 port = freePort();
            const QStringList args = argumentsFor(proxy->dir_.path(), port);
            if (port == 0 || args.isEmpty()) {
                proxy->notes_ += QStringLiteral("attempt %1: no free port or no configuration\n").arg(attempt);
                continue;
            }
            proxy->notes_
                += QStringLiteral("attempt %1: %2 %3\n").arg(attempt).arg(program, args.join(QLatin1Char(' ')));
            proxy->process_.setProcessChannelMode(QProcess::MergedChannels);
            proxy->process_.setStandardOutputFile(
                proxy->dir_.filePath(QStringLiteral("output.txt")), QIODevice::Append);
            proxy->process_.start(program, args);
            if (!proxy->process_.waitForStarted(kStartTimeoutMs)) {
                proxy->notes_ += QStringLiteral("could not start: %1\n").arg(proxy->process_.errorString());
                return proxy;
            }
            if (waitUntilListening(proxy->process_, port)) {
                proxy->port_ = port;
                proxy->started_ = true;
                return proxy;
            }
            if (proxy->process_.state() != QProcess::NotRunning) {
                proxy->notes_ += QStringLiteral("port %1 did not accept within %2 ms\n").arg(port).arg(kStartTimeoutMs);
                return proxy;
            }
            proxy->notes_ += QStringLiteral("exited with %1 before listening\n").arg(proxy->process_.exitCode());
        }
        return proxy;
    }

    static quint16 freePort()
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return 0;
        const quint16 port = probe.serverPort();
        probe.close();
        return port;
    }

    // True once the port accepts a connection while the proxy still runs;
    // false when the proxy exits or the time is up.
    static bool waitUntilListening(QProcess& process, quint16 port)
    {
        const QDeadlineTimer deadline(kStartTimeoutMs);
        while (!deadline.hasExpired()) {
            if (process.state() == QProcess::NotRunning)
                return false;
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            const bool connected = probe.waitForConnected(200);
            probe.abort();
            if (connected)
                return process.state() == QProcess::Running;
            // A refused connection returns at once: let the proxy get on.
            process.waitForFinished(50);
        }
        return false;
    }

    static bool writeFile(const QString& path, const QString& text)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write(text.toUtf8()) == text.toUtf8().size();
    }

    static QString readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

    ProxyKind kind_;
    QTemporaryDir dir_;
    QProcess process_;
    quint16 port_ = 0;
    bool started_ = false;
    QString notes_;
};

} // namespace vxap::test

// Skips the calling test when the proxy is not installed on a developer's
// machine; under CI (CI set) a missing proxy fails it instead.
#define VXAP_REQUIRE_PROXY(kind)                                                                                       \
    do {                                                                                                               \
        if (!vxap::test::ProxyProcess::available(kind)) {                                                              \
            const QByteArray why = vxap::test::ProxyProcess::binaryName(kind).toUtf8()                                 \
                + " is not installed (bash scripts/setup installs it)";                                                \
            if (qEnvironmentVariableIsSet("CI"))                                                                       \
                QFAIL(why.constData());                                                                                \
            QSKIP(why.constData());                                                                                    \
        }                                                                                                              \
    } while (false)
