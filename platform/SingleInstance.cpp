/*
 * Keeps one process per instance name. claim takes a lock file and, when it wins, listens on a
 * local socket; when it loses, it connects to the winner's socket and sends an activation line.
 * The server emits activationRequested for each incoming read starting with "activate" and then
 * drops the peer, which the sender waits for. The destructor closes the socket and releases the
 * lock.
 */
#include "platform/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace vxap {

namespace {
constexpr char kActivate[] = "activate\n";
}

SingleInstance::SingleInstance(const QString& name, const QString& folder, QObject* parent)
    : QObject(parent)
{
    // The folder falls back to the runtime location and then to the temporary folder; lock and
    // socket share m_base and differ only in ".lock" and ".sock".
    QString dir = folder;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    m_base = QDir(dir).absoluteFilePath(name);
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    if (m_lock)
        m_lock->unlock();
}

bool SingleInstance::claim(int timeoutMs)
{
    m_lock = std::make_unique<QLockFile>(lockPath());
    m_lock->setStaleLockTime(0); // a lock is stale only when its process is gone
    // tryLock(0) fails at once instead of waiting, and LockFailedError means another live process
    // holds the lock.
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() == QLockFile::LockFailedError) {
            m_answered = notifyRunning(timeoutMs);
            m_lock.reset();
            return false;
        }
        // The folder is unusable: run without the single-instance guard
        // rather than refuse to start.
        m_lock.reset();
        return true;
    }
    // A socket file left by a crashed first process would make listen fail, so it is removed
    // first; holding the lock means no live server owns it.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = m_server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                const QByteArray line = peer->readAll();
                if (line.startsWith("activate"))
                    Q_EMIT activationRequested();
                peer->disconnectFromServer();
            });
        }
    });
    m_server->listen(socketPath());
    return true;
}

bool SingleInstance::notifyRunning(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    // The result is true once the first process accepts the connection in time, before the write
    // is confirmed.
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kActivate);
    socket.waitForBytesWritten(timeoutMs);
    // The first process disconnects after reading, so this wait normally ends well before the
    // timeout.
    socket.waitForDisconnected(timeoutMs);
    return true;
}

} // namespace vxap
