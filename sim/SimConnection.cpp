#include "sim/SimConnection.h"

#include "sim/SimLogging.h"

#include <QTcpSocket>

namespace vxap::sim {

SimConnection::SimConnection(int id, QTcpSocket* socket, QObject* parent)
    : QObject(parent)
    , m_id(id)
    , m_socket(socket)
{
    socket->setParent(this);
    // Each flush should leave as its own segment, so that split writes
    // reach the client as separate receives.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_pauseTimer.setSingleShot(true);
    m_pauseTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_pauseTimer, &QTimer::timeout, this, &SimConnection::pump);
    connect(socket, &QTcpSocket::readyRead, this, &SimConnection::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &SimConnection::onDisconnected);
}

SimConnection::~SimConnection()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

bool SimConnection::isOpen() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void SimConnection::setLoggedIn(bool loggedIn, const QByteArray& account)
{
    m_loggedIn = loggedIn;
    m_account = account;
}

void SimConnection::enqueue(const QByteArray& bytes, int pauseAfterMs, bool closeAfter)
{
    if (!isOpen())
        return;
    m_queue.push_back({ bytes, pauseAfterMs, closeAfter });
    if (!m_pauseTimer.isActive())
        pump();
}

void SimConnection::pump()
{
    while (!m_queue.empty() && isOpen()) {
        Chunk chunk = std::move(m_queue.front());
        m_queue.pop_front();
        if (!chunk.bytes.isEmpty()) {
            m_socket->write(chunk.bytes);
            m_socket->flush();
        }
        if (chunk.closeAfter) {
            m_queue.clear();
            qCDebug(lcSim) << "connection" << m_id << "closed by the server";
            m_socket->disconnectFromHost();
            return;
        }
        if (chunk.pauseAfterMs > 0) {
            m_pauseTimer.start(chunk.pauseAfterMs);
            return;
        }
    }
}

void SimConnection::abort()
{
    m_queue.clear();
    m_pauseTimer.stop();
    if (m_socket)
        m_socket->abort();
}

void SimConnection::onReadyRead()
{
    if (!m_socket)
        return;
    const QByteArray bytes = m_socket->readAll();
    const QList<SimRequest> parsed = m_parser.feed(bytes);
    for (const QString& reason : m_parser.takeDropped()) {
        qCDebug(lcSim) << "connection" << m_id << reason;
        Q_EMIT requestDropped(m_id, reason);
    }
    for (const SimRequest& request : parsed) {
        m_requests.append(request);
        Q_EMIT requestParsed(m_id, request);
        if (!m_socket) // a handler may have closed the connection
            return;
    }
    if (m_parser.failed()) {
        qCDebug(lcSim) << "connection" << m_id << m_parser.failure();
        Q_EMIT streamBroken(m_id, m_parser.failure());
        abort();
    }
}

void SimConnection::onDisconnected()
{
    m_queue.clear();
    m_pauseTimer.stop();
    m_loggedIn = false;
    if (m_socket)
        m_socket->deleteLater();
    if (!m_closedSignalled) {
        m_closedSignalled = true;
        Q_EMIT closed(m_id);
    }
}

} // namespace vxap::sim
