#pragma once
// One connection to the strategy ranking service: the queued request frames
// go out, reply frames come back as texts, a keep-alive "Live" goes out every
// 2 s while the connection is open. Received bytes are read when the socket
// has them (no polling timer) and cut into frames across any split. Failures
// come out by kind, after which the session is closed; the owner shows them.

#include "analysis/core/RankingProtocol.h"

#include <QAbstractSocket>
#include <QByteArray>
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
    void replyText(const QByteArray& text);
    void failed(vxap::RankingFailure kind);
    void closed();

private:
    void flush();
    void readAvailable();
    void onStateChanged(QAbstractSocket::SocketState state);
    void onError(QAbstractSocket::SocketError error);
    void fail(RankingFailure kind);

    QTcpSocket* m_socket = nullptr;
    QTimer m_keepAlive;
    QByteArray m_send; // scrambled frames the socket has not taken yet
    RankingFrameParser m_parser;
    quint64 m_generation = 0; // counts closes
    bool m_open = false; // since open(), until close()
    bool m_wasConnected = false;
};

} // namespace vxap
