/*
 * Keeps one TCP connection to the ranking service. queue() scrambles each frame into a send buffer
 * capped by kSendCapacity, and flush() hands that buffer to the socket once it is connected. The
 * socket's readyRead, stateChanged and errorOccurred signals drive reading, the start of the
 * keep-alive and failure handling. fail() emits the failure kind and then closes; close() resets
 * every buffer and bumps a generation counter, so a read loop learns when a replyText receiver has
 * closed the session under it.
 */
#include "analysis/core/RankingSession.h"

#include <QTcpSocket>

namespace vxap {

namespace {

// Timeouts and network errors count as Receive failures only after ConnectedState was reached, and
// as Connect failures before that; for example, a SocketTimeoutError during the connect attempt
// yields Connect.
RankingFailure failureOf(QAbstractSocket::SocketError error, bool wasConnected)
{
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
        return RankingFailure::Lookup;
    case QAbstractSocket::RemoteHostClosedError:
        return RankingFailure::Disconnect;
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::SocketAccessError:
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionClosedError:
    case QAbstractSocket::ProxyNotFoundError:
    case QAbstractSocket::ProxyAuthenticationRequiredError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
        return RankingFailure::Connect;
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::NetworkError:
        return wasConnected ? RankingFailure::Receive : RankingFailure::Connect;
    default:
        return RankingFailure::General;
    }
}

} // namespace

RankingSession::RankingSession(QObject* parent)
    : QObject(parent)
    , m_socket(new QTcpSocket(this))
{
    m_keepAlive.setInterval(kKeepAliveMs);
    // The keep-alive goes through queue() like any other frame, so it is dropped when the buffer
    // is too full to take it.
    connect(&m_keepAlive, &QTimer::timeout, this, [this] {
        queue(rankingKeepAliveFrame());
        flush();
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &RankingSession::readAvailable);
    connect(m_socket, &QTcpSocket::stateChanged, this, &RankingSession::onStateChanged);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &RankingSession::onError);
}

RankingSession::~RankingSession()
{
    // The socket's own signals must not reach a half-destroyed session.
    m_socket->disconnect(this);
}

bool RankingSession::isOpen() const
{
    return m_socket->state() != QAbstractSocket::UnconnectedState;
}

bool RankingSession::queue(const QByteArray& frame)
{
    // The frame must leave the buffer below the cap: with 500 bytes waiting, a 12-byte frame
    // reaches 512 and is refused.
    if (m_send.size() + frame.size() >= kSendCapacity)
        return false;
    QByteArray scrambled = frame;
    scrambleRankingFrame(scrambled);
    m_send.append(scrambled);
    // Before the socket is connected flush() does nothing, so frames queued after open() wait in
    // m_send until onStateChanged flushes them.
    flush();
    return true;
}

void RankingSession::open(const QString& host, quint16 port)
{
    // isOpen() also covers the lookup and connecting states, so a second open() during a connect
    // attempt is ignored.
    if (isOpen())
        return;
    m_wasConnected = false;
    m_open = true;
    m_socket->connectToHost(host, port);
}

void RankingSession::close()
{
    // closed() is emitted only when open() was called since the last close or the socket is not
    // unconnected, so a repeated close() emits nothing.
    const bool wasOpen = m_open || isOpen();
    m_open = false;
    // Bumping the generation lets readAvailable notice a close made from inside a replyText
    // receiver.
    ++m_generation;
    m_keepAlive.stop();
    m_send.clear();
    m_parser.reset();
    m_wasConnected = false;
    m_socket->abort();
    if (wasOpen)
        Q_EMIT closed();
}

void RankingSession::flush()
{
    if (m_socket->state() != QAbstractSocket::ConnectedState || m_send.isEmpty())
        return;
    const qint64 written = m_socket->write(m_send);
    if (written < 0) {
        fail(RankingFailure::Send);
        return;
    }
    // Only the bytes the socket took are removed; the rest stays at the front of the buffer for
    // the next flush.
    m_send.remove(0, written);
}

void RankingSession::readAvailable()
{
    // The parser keeps a partial frame between calls, so a frame split across two readyRead
    // signals is completed on the second one.
    const QByteArray bytes = m_socket->readAll();
    const quint64 generation = m_generation;
    int at = 0;
    QByteArray text;
    while (at < bytes.size()) {
        // Each feed consumes bytes from the current offset and fills text only when a whole frame
        // has ended.
        at += m_parser.feed(bytes.constData() + at, static_cast<int>(bytes.size()) - at, text);
        if (text.isEmpty())
            continue;
        Q_EMIT replyText(text);
        // A receiver that closed the session wants none of the rest.
        if (generation != m_generation)
            return;
    }
}

void RankingSession::onStateChanged(QAbstractSocket::SocketState state)
{
    if (state == QAbstractSocket::ConnectedState) {
        // Setting this makes later timeouts map to Receive, and resetting the parser keeps bytes
        // from an earlier connection out of the new one.
        m_wasConnected = true;
        m_parser.reset();
        m_keepAlive.start();
        flush();
    }
}

void RankingSession::onError(QAbstractSocket::SocketError error)
{
    fail(failureOf(error, m_wasConnected));
}

void RankingSession::fail(RankingFailure kind)
{
    // failed() goes out before close(), so receivers see the kind before closed().
    Q_EMIT failed(kind);
    close();
}

} // namespace vxap
