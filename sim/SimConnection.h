#pragma once
// One client connection of the simulated service: its socket, the request
// parser, the record of every request received and the output queue.
//
// Everything sent goes through the queue so that paced output (split
// writes, a stalled payload) keeps its place: a heartbeat due during a
// stall is written after the stalled frame, as a real server's single
// output stream would.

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

    void onReadyRead();
    void onDisconnected();
    void pump();

    int m_id;
    QPointer<QTcpSocket> m_socket;
    SimRequestParser m_parser;
    QList<SimRequest> m_requests;
    bool m_loggedIn = false;
    QByteArray m_account;
    std::deque<Chunk> m_queue;
    QTimer m_pauseTimer;
    bool m_closedSignalled = false;
};

} // namespace vxap::sim
