#include "sim/SimConnection.h"

#include "foundation/ServiceConstants.h"
#include "sim/SimLogging.h"

#include <QTcpSocket>

#include <utility>

namespace vxap::sim {

namespace {

constexpr char scrambledClassByte(unsigned char requestClass)
{
    return static_cast<char>(static_cast<unsigned char>(requestClass + kTxAddend) ^ kTxXorKey);
}

// A raw connection begins with a scrambled class byte. Neither can pass for
// the 'P' of "POST ", so a raw connection is known by its first byte and
// its requests are never held back.
static_assert(scrambledClassByte(kRequestClassMain) != 'P' && scrambledClassByte(kRequestClassPacked) != 'P');

} // namespace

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
    m_bytesReceived += bytes.size();
    if (m_kind == Kind::Undecided) {
        // Decided on the bytes so far: as soon as one differs from "POST "
        // the connection is raw; a proper beginning of it ("PO") waits for
        // more.
        m_firstBytes += bytes;
        const QByteArrayView method = SimTunnelReader::method();
        const qsizetype n = qMin(m_firstBytes.size(), method.size());
        if (QByteArrayView(m_firstBytes).first(n) != method.first(n))
            m_kind = Kind::Raw;
        else if (n == method.size())
            m_kind = Kind::Tunnel;
        else
            return;
        qCDebug(lcSim) << "connection" << m_id << (isTunnel() ? "is an HTTP tunnel" : "is raw");
        const QByteArray first = std::exchange(m_firstBytes, QByteArray());
        if (isTunnel())
            takeTunnelBytes(first);
        else
            takeRequestBytes(first);
        return;
    }
    if (isTunnel())
        takeTunnelBytes(bytes);
    else
        takeRequestBytes(bytes);
}

bool SimConnection::takeTunnelBytes(QByteArrayView bytes)
{
    const QList<SimTunnelReader::Event> events = m_tunnel.feed(bytes);
    for (const SimTunnelReader::Event& event : events) {
        if (event.kind == SimTunnelReader::Event::Kind::Body) {
            if (!takeRequestBytes(event.bytes))
                return false;
            continue;
        }
        // Bodies are whole before the next header: this one's starts where
        // the previous one's ended.
        const qint64 bodyOffset
            = m_posts.isEmpty() ? 0 : m_posts.last().bodyOffset + qMax(0, m_posts.last().contentLength);
        m_posts.append({ event.bytes, event.contentLength, bodyOffset });
        qCDebug(lcSim) << "connection" << m_id << "POST" << m_posts.size() << "with" << event.contentLength << "bytes";
        // Queued before anything its body causes; an HTTP proxy relays
        // nothing back before it has the response header.
        enqueue(SimTunnelReader::responseHeader());
        Q_EMIT tunnelRequestParsed(m_id, event.bytes, event.contentLength);
        if (!isOpen())
            return false;
    }
    if (m_tunnel.failed()) {
        breakStream(m_tunnel.failure());
        return false;
    }
    return true;
}

bool SimConnection::takeRequestBytes(QByteArrayView bytes)
{
    const QList<SimRequest> parsed = m_parser.feed(bytes);
    for (const QString& reason : m_parser.takeDropped()) {
        qCDebug(lcSim) << "connection" << m_id << reason;
        Q_EMIT requestDropped(m_id, reason);
    }
    for (SimRequest request : parsed) {
        for (qsizetype i = m_posts.size() - 1; i >= 0; --i) {
            const SimTunnelPost& post = m_posts[i];
            if (post.bodyOffset <= request.streamOffset
                && request.streamOffset < post.bodyOffset + post.contentLength) {
                request.post = static_cast<int>(i + 1);
                break;
            }
        }
        m_requests.append(request);
        Q_EMIT requestParsed(m_id, request);
        if (!isOpen()) // a handler may have closed the connection
            return false;
    }
    if (m_parser.failed()) {
        breakStream(m_parser.failure());
        return false;
    }
    return true;
}

void SimConnection::breakStream(const QString& reason)
{
    qCDebug(lcSim) << "connection" << m_id << reason;
    Q_EMIT streamBroken(m_id, reason);
    abort();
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
