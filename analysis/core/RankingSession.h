#pragma once
// One connection to the strategy ranking service: the queued request frames
// go out, reply frames come back as texts, a keep-alive "Live" goes out every
// 2 s while the connection is open. Failures come out by kind; the owner
// shows them.

#include "analysis/core/RankingProtocol.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QTcpSocket;

namespace vxap {

class RankingSession : public QObject {
    Q_OBJECT
public:
    static constexpr int kSendCapacity = 512;
    static constexpr int kKeepAliveMs = 2000;

    explicit RankingSession(QObject* parent = nullptr);
    ~RankingSession() override;

    // Connecting or connected.
    bool isOpen() const;
    // Scrambles the frame and appends it to the send buffer when the buffer's
    // fill plus the frame stays below 512 bytes; false: the frame is dropped.
    bool queue(const QByteArray& frame);
    // Connects (when not open yet); the queued frames go out once connected.
    void open(const QString& host, quint16 port);
    // Closes the connection and empties the buffers; closed() follows when a
    // connection was open.
    void close();

Q_SIGNALS:
    void connected();
    void replyText(const QByteArray& text);
    void failed(vxap::RankingFailure kind);
    void closed();

private:
    void poll();
    void onStateChanged(QAbstractSocket::SocketState state);
    void onError(QAbstractSocket::SocketError error);

    QTcpSocket* m_socket = nullptr;
    QTimer m_check;
    QElapsedTimer m_sinceKeepAlive;
    QByteArray m_send;
    QByteArray m_received;
    RankingFrameParser m_parser;
    bool m_wasConnected = false;
};

} // namespace vxap
