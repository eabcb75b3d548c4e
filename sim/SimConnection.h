#pragma once
// One client connection of the simulated service: its socket, the request
// parser, the record of every request received and the output queue.
//
// The first bytes decide the kind of connection: "POST " (unscrambled)
// makes it an HTTP tunnel connection, whose POST bodies carry the requests
// and whose every POST is answered with a response header in the output
// stream (SimHttpTunnel.h); anything else is a raw connection, whose bytes
// are the request stream itself.
//
// Everything sent goes through the queue so that paced output (split
// writes, a stalled payload) keeps its place: a heartbeat due during a
// stall is written after the stalled frame, as a real server's single
// output stream would.

#include "sim/SimHttpTunnel.h"
#include "sim/SimRequestParser.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>

class QTcpSocket;

namespace vxap::sim {

class SimConnection : public QObject {
    Q_OBJECT

public:
    // Takes ownership of the connected socket.
    SimConnection(int id, QTcpSocket* socket, QObject* parent = nullptr);
    ~SimConnection() override;

    int id() const { return m_id; }
    bool isOpen() const;

    // Requests received so far, in order; kept after the connection closed.
    const QList<SimRequest>& requests() const { return m_requests; }
    // Bytes read from the client so far.
    qint64 bytesReceived() const { return m_bytesReceived; }

    // False until the first bytes were "POST ".
    bool isTunnel() const { return m_kind == Kind::Tunnel; }
    // The POSTs received so far, in order; kept after the connection closed.
    const QList<SimTunnelPost>& tunnelPosts() const { return m_posts; }

    bool loggedIn() const { return m_loggedIn; }
    QByteArray account() const { return m_account; }
    void setLoggedIn(bool loggedIn, const QByteArray& account);

    // Appends bytes to the output queue. pauseAfterMs > 0 holds back what is
    // queued after them for that long; closeAfter closes the connection once
    // they are written (and drops what is queued after them).
    void enqueue(const QByteArray& bytes, int pauseAfterMs = 0, bool closeAfter = false);
    // True while queued output waits behind a pause.
    bool paused() const { return m_pauseTimer.isActive(); }
    qsizetype queuedChunks() const { return static_cast<qsizetype>(m_queue.size()); }

    // Closes at once, discarding queued output.
    void abort();

Q_SIGNALS:
    void requestParsed(int id, const vxap::sim::SimRequest& request);
    // A POST header came in on a tunnel connection; its response header is
    // queued already, its body follows.
    void tunnelRequestParsed(int id, const QByteArray& header, int contentLength);
    void requestDropped(int id, const QString& reason);
    // The stream could not be cut; the connection is closed right after.
    void streamBroken(int id, const QString& reason);
    void closed(int id);

private:
    struct Chunk {
        QByteArray bytes;
        int pauseAfterMs = 0;
        bool closeAfter = false;
    };

    enum class Kind { Undecided, Raw, Tunnel };

    void onReadyRead();
    void onDisconnected();
    void pump();
    // Feeds request stream bytes to the parser and hands on what it cuts;
    // false when the connection is closed or to be dropped.
    bool takeRequestBytes(QByteArrayView bytes);
    bool takeTunnelBytes(QByteArrayView bytes);
    void breakStream(const QString& reason);

    int m_id;
    QPointer<QTcpSocket> m_socket;
    Kind m_kind = Kind::Undecided;
    QByteArray m_firstBytes; // while undecided
    qint64 m_bytesReceived = 0;
    SimTunnelReader m_tunnel;
    QList<SimTunnelPost> m_posts;
    SimRequestParser m_parser;
    QList<SimRequest> m_requests;
    bool m_loggedIn = false;
    QByteArray m_account;
    std::deque<Chunk> m_queue;
    QTimer m_pauseTimer;
    bool m_closedSignalled = false;
};

} // namespace vxap::sim
