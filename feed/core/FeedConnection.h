#pragma once
// The one connection to the market-data server: the socket, the 20 ms
// polling step that moves received bytes into the ring, the frame reader
// run on message 1125, and the send path.
//
// Everything runs on the UI thread. While frames are being read (a handler
// may open a dialog and spin a nested event loop) the polling step is
// suspended and a nested 1125 is ignored, so no step ever runs in the middle
// of a frame or of the on-connect reset.

#include "feed/core/FrameReader.h"
#include "feed/core/LoginInputs.h"
#include "feed/core/ProxyHandshake.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <functional>

class QTcpSocket;

namespace vxap {

class FeedConnection : public QObject, private FrameReader::Sink {
    Q_OBJECT
public:
    // Receives every complete frame; runs before the next ring byte is read.
    class FrameHandler {
    public:
        virtual ~FrameHandler() = default;
        virtual void dispatchFrame(quint8 type, char* payload, int length) = 0;
    };

    using Clock = std::function<quint32()>;

    // The proxy between the client and the server, when one is in use.
    struct ProxyLink {
        bool inUse = false;
        bool established = false;
        ProxySettings::Kind kind = ProxySettings::Http;
        ProxyRequests requests;
        quint16 modeToggle = 0; // HTTP: odd = POST tunnel, even = CONNECT
        bool postTunnel() const { return inUse && kind == ProxySettings::Http && modeToggle % 2 == 1; }
    };

    static constexpr int kPollPeriodMs = 20;
    static constexpr quint32 kIdleRedrawMs = 400;
    static constexpr quint32 kKeepAlivePeriodMs = 1000;
    static constexpr quint32 kBeepPeriodMs = 300;
    // A proxy reply this long without a decision is no proxy reply.
    static constexpr qsizetype kMaxHandshakeReply = 8192;

    explicit FeedConnection(QObject* parent = nullptr);
    ~FeedConnection() override;

    void setFrameHandler(FrameHandler* handler) { m_handler = handler; }
    // A 32-bit millisecond tick; tests substitute their own.
    void setClock(Clock clock);
    quint32 now() const { return m_clock(); }

    QTcpSocket* socket() const { return m_socket; }
    bool isConnected() const;
    FrameReader& reader() { return m_reader; }

    // The polling step, started once and then suspended/resumed.
    void startPolling();
    void suspendPolling();
    void resumePolling();
    bool pollingActive() const { return m_pollTimer.isActive(); }

    // One step of the polling timer (public for tests that drive it).
    void PollStep();
    // Drains the ring (message 1125).
    void ReadFrames();

    // The on-connect reset: a new connection never continues an old frame.
    void resetForNewConnection();

    // Sends a request (short or long form). Offline nothing is sent. Writes
    // are queued by the socket in order; a request made while not connected
    // is lost, as the server would not see it either.
    void SendRequest(const QByteArray& request, bool longForm = false);

    // Set before a connection is opened; clears the established flag.
    void setProxyLink(const ProxyLink& link);
    const ProxyLink& proxyLink() const { return m_proxy; }
    // Handshake bytes go out as they are, not scrambled.
    void sendHandshake(const QByteArray& bytes);

    void setOfflineMode(bool on) { m_offline = on; }
    bool offlineMode() const { return m_offline; }

    // Raised by the alert sources, cleared by any key or mouse press.
    void setAlertBeepPending(bool on) { m_alertBeepPending = on; }
    bool alertBeepPending() const { return m_alertBeepPending; }
    void setMuted(bool on) { m_muted = on; }

    void touchReadTick() { m_lastReadTick = now(); }
    void touchKeepAliveTick() { m_lastKeepAliveTick = now(); }

Q_SIGNALS:
    void perTick(); // start of every polling step
    void keepAliveDue(); // about once a second
    void progressChanged(int payloadCount, int frameLength);
    void beepRequested();
    void bytesSent(int count);
    // The proxy opened the tunnel: the on-connect action runs now.
    void proxyEstablished();
    // The proxy answered the handshake with a refusal (detail for the log).
    void proxyRefused(const QString& detail);

protected:
    bool event(QEvent* event) override;

private:
    void frameReceived(quint8 type, char* payload, int length) override;
    void frameProgress(int payloadCount, int frameLength) override;
    void frameStalled() override;
    void proxyHandshakeStep(const QByteArray& reply);

    QTcpSocket* m_socket = nullptr;
    QTimer m_pollTimer;
    FrameReader m_reader;
    FrameHandler* m_handler = nullptr;
    ProxyLink m_proxy;
    HttpHeaderSkipper m_headerSkipper;
    QByteArray m_handshakeBytes; // a proxy reply still incomplete
    Clock m_clock;
    quint32 m_lastReadTick = 0;
    quint32 m_lastKeepAliveTick = 0;
    quint32 m_lastBeepTick = 0;
    bool m_offline = false;
    bool m_alertBeepPending = false;
    bool m_muted = false;
    bool m_readingFrames = false;
    bool m_stallReported = false;
};

} // namespace vxap
