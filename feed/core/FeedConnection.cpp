#include "feed/core/FeedConnection.h"

#include "feed/core/RequestCodec.h"
#include "platform/AppMessage.h"

#include <QElapsedTimer>
#include <QTcpSocket>

namespace vxap {

namespace {
quint32 monotonicTick()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return static_cast<quint32>(timer.elapsed());
}
} // namespace

FeedConnection::FeedConnection(QObject* parent)
    : QObject(parent)
    , m_socket(new QTcpSocket(this))
    , m_clock(monotonicTick)
{
    m_pollTimer.setTimerType(Qt::PreciseTimer);
    m_pollTimer.setInterval(kPollPeriodMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &FeedConnection::PollStep);
    m_lastReadTick = m_lastKeepAliveTick = m_lastBeepTick = now();
}

FeedConnection::~FeedConnection() = default;

void FeedConnection::setClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : Clock(monotonicTick);
    m_lastReadTick = m_lastKeepAliveTick = m_lastBeepTick = now();
}

bool FeedConnection::isConnected() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

void FeedConnection::startPolling()
{
    if (!m_pollTimer.isActive() && !m_readingFrames)
        m_pollTimer.start();
}

void FeedConnection::suspendPolling()
{
    m_pollTimer.stop();
}

void FeedConnection::resumePolling()
{
    if (!m_readingFrames)
        m_pollTimer.start();
}

void FeedConnection::PollStep()
{
    if (m_readingFrames)
        return;
    Q_EMIT perTick();

    const quint32 t = now();
    if (m_alertBeepPending && !m_muted && quint32(t - m_lastBeepTick) >= kBeepPeriodMs) {
        Q_EMIT beepRequested();
        m_lastBeepTick = t;
    }
    if (quint32(t - m_lastReadTick) > kIdleRedrawMs || t < m_lastReadTick) {
        Q_EMIT progressChanged(m_reader.payloadCount(), m_reader.frameLength());
        m_lastReadTick = t;
        return;
    }
    if (quint32(t - m_lastKeepAliveTick) >= kKeepAlivePeriodMs || t < m_lastKeepAliveTick) {
        Q_EMIT keepAliveDue();
        m_lastKeepAliveTick = now();
        return;
    }
    if (!isConnected())
        return;
    const qint64 available = m_socket->bytesAvailable();
    if (available <= 0)
        return;
    // Never take more than the ring can hold: the rest waits in the socket
    // for the next step instead of overwriting unread bytes. A held-back
    // piece of an HTTP header may join what is read.
    const qint64 room = m_reader.ringFree() - 16;
    if (room <= 0)
        return;
    const QByteArray bytes = m_socket->read(std::min(available, room));
    if (bytes.isEmpty())
        return;
    m_lastReadTick = now();
    if (m_proxy.inUse && !m_proxy.established) {
        // None of these bytes are market data. A reply may come in pieces.
        m_handshakeBytes += bytes;
        if (m_handshakeBytes.size() > kMaxHandshakeReply) {
            Q_EMIT proxyRefused(QStringLiteral("no reply in %1 bytes").arg(m_handshakeBytes.size()));
            m_handshakeBytes.clear();
            return;
        }
        proxyHandshakeStep(QByteArray(m_handshakeBytes)); // a copy: the step clears the buffer
        return;
    }
    if (m_proxy.inUse && m_proxy.kind == ProxySettings::Http) {
        // Response headers of the POST tunnel, or the tail of the CONNECT
        // reply header, are not market data.
        QByteArray stream;
        m_headerSkipper.process(bytes.constData(), int(bytes.size()), stream);
        m_reader.pushReceived(stream.constData(), int(stream.size()));
    } else {
        m_headerSkipper.reset();
        m_reader.pushReceived(bytes.constData(), int(bytes.size()));
    }
    postAppMessage(this, msg::kFramesReady);
}

bool FeedConnection::event(QEvent* e)
{
    if (e->type() == AppMessage::eventType()) {
        if (static_cast<AppMessage*>(e)->number() == msg::kFramesReady)
            ReadFrames();
        return true;
    }
    return QObject::event(e);
}

void FeedConnection::ReadFrames()
{
    if (m_readingFrames)
        return; // the outer call is still draining the ring
    const bool wasPolling = m_pollTimer.isActive();
    m_pollTimer.stop();
    m_readingFrames = true;
    m_stallReported = false;
    m_reader.readFrames(*this, now());
    m_readingFrames = false;
    if (wasPolling)
        m_pollTimer.start();
}

void FeedConnection::resetForNewConnection()
{
    const bool wasPolling = m_pollTimer.isActive();
    m_pollTimer.stop();
    m_reader.resetForNewConnection();
    if (wasPolling)
        m_pollTimer.start();
}

void FeedConnection::frameReceived(quint8 type, char* payload, int length)
{
    if (m_handler)
        m_handler->dispatchFrame(type, payload, length);
}

void FeedConnection::frameProgress(int payloadCount, int frameLength)
{
    Q_EMIT progressChanged(payloadCount, frameLength);
    // A long frame in progress is not an idle socket.
    m_lastReadTick = now();
}

void FeedConnection::frameStalled()
{
    if (m_stallReported)
        return;
    m_stallReported = true;
    m_socket->disconnectFromHost();
}

void FeedConnection::setProxyLink(const ProxyLink& link)
{
    m_proxy = link;
    m_proxy.established = false;
    m_handshakeBytes.clear();
    m_headerSkipper.reset();
    // Only the POST tunnel carries response headers inside the stream; a
    // CONNECT tunnel has the proxy's one reply header before it.
    m_headerSkipper.setLeadingHeaderOnly(!m_proxy.postTunnel());
}

void FeedConnection::sendHandshake(const QByteArray& bytes)
{
    if (isConnected() && !bytes.isEmpty())
        m_socket->write(bytes);
}

void FeedConnection::proxyHandshakeStep(const QByteArray& reply)
{
    const ProxyStep step = readProxyReply(m_proxy.kind, reply);
    if (step != ProxyStep::Wait)
        m_handshakeBytes.clear();
    switch (step) {
    case ProxyStep::Wait:
        break;
    case ProxyStep::SendRequest:
        sendHandshake(m_proxy.requests.request);
        break;
    case ProxyStep::SendAuth:
        sendHandshake(m_proxy.requests.authRequest);
        break;
    case ProxyStep::Refused:
        Q_EMIT proxyRefused(QString::fromLatin1(proxyRefusalDetail(m_proxy.kind, reply)));
        break;
    case ProxyStep::Established:
        m_proxy.established = true;
        m_headerSkipper.reset();
        // A proxy may send its reply header in several pieces; what follows
        // the status line is not market data.
        if (m_proxy.kind == ProxySettings::Http && !reply.contains("\r\n\r\n"))
            m_headerSkipper.continueHeader();
        Q_EMIT proxyEstablished();
        break;
    }
}

void FeedConnection::SendRequest(const QByteArray& request, bool longForm)
{
    if (m_offline || request.isEmpty())
        return;
    if (!isConnected())
        return;
    // Nothing but the handshake goes to a proxy that has not opened the
    // tunnel yet: a request now would be taken for its reply.
    if (m_proxy.inUse && !m_proxy.established)
        return;
    const QByteArray wire = encodeForWire(request, longForm);
    if (wire.isEmpty())
        return;
    if (m_proxy.established && m_proxy.postTunnel()) {
        // Every request travels as the body of its own POST.
        m_socket->write(postTunnelHeader(m_proxy.requests.request, int(wire.size())));
    }
    if (m_socket->write(wire) == wire.size())
        Q_EMIT bytesSent(int(wire.size()));
}

} // namespace vxap
