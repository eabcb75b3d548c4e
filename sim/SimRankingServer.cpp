/*
 * Runs the ranking service over Qt TCP. accept wraps each socket in a Client, and read descrambles
 * the bytes and reassembles request frames. answer turns each text other than "Live" into reply
 * frames queued in pending. writePiece drains that queue in random-sized pieces, one per
 * event-loop turn, and the writing flag keeps one timer chain per client.
 */
#include "sim/SimRankingServer.h"

#include "sim/SimLogging.h"
#include "sim/SimRankingAnswer.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace vxap::sim {

// One client connection; a child of its socket, so it goes with it.
struct SimRankingServer::Client : QObject {
    explicit Client(QTcpSocket* s)
        : QObject(s)
        , socket(s)
    {
    }
    QTcpSocket* socket;
    QByteArray received; // descrambled, not yet a whole frame
    QByteArray pending; // scrambled reply bytes not written yet
    bool writing = false;
};

SimRankingServer::SimRankingServer(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &SimRankingServer::accept);
}

SimRankingServer::~SimRankingServer() = default;

bool SimRankingServer::listen(quint16 port, const QHostAddress& address)
{
    return m_server->listen(address, port);
}

quint16 SimRankingServer::port() const
{
    return m_server->serverPort();
}

QString SimRankingServer::errorString() const
{
    return m_server->errorString();
}

void SimRankingServer::close()
{
    m_server->close();
    // Accepted sockets are children of the QTcpServer, so findChildren reaches every open
    // connection.
    for (QTcpSocket* socket : m_server->findChildren<QTcpSocket*>())
        socket->abort();
}

void SimRankingServer::accept()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        auto* client = new Client(socket);
        // The Client is the slot's context, so the slot stops running once the socket and its
        // Client child are deleted.
        connect(socket, &QTcpSocket::readyRead, client, [this, client] { read(client); });
        // Deleting the socket later also deletes the Client, its child, and with it any pending
        // timer on it.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void SimRankingServer::read(Client* client)
{
    client->received += SimRankingAnswer::descrambleRequest(client->socket->readAll());
    QByteArray& in = client->received;
    // A frame needs the start bytes 0x05 0x01 and a two-byte length, so fewer than four bytes wait
    // for more data.
    while (in.size() >= 4) {
        if (static_cast<unsigned char>(in[0]) != 0x05 || static_cast<unsigned char>(in[1]) != 0x01) {
            in.remove(0, 1); // not a frame start: look further
            continue;
        }
        const int length = static_cast<unsigned char>(in[2]) | static_cast<unsigned char>(in[3]) << 8;
        // A length above kMaxPayload is taken as a false start: one byte is dropped and the search
        // goes on.
        if (length > SimRankingAnswer::kMaxPayload) {
            in.remove(0, 1);
            continue;
        }
        // An incomplete frame stays in received until the next readyRead completes it.
        if (in.size() < 4 + length)
            return;
        const QByteArray text = in.mid(4, length);
        in.remove(0, 4 + length);
        Q_EMIT requestReceived(text);
        if (text != "Live")
            answer(client, text);
    }
}

void SimRankingServer::answer(Client* client, const QByteArray& text)
{
    QByteArray error;
    const std::optional<SimRankingQuery> query = SimRankingAnswer::parse(text, &error);
    QList<QByteArray> records;
    // A refused request gets an "e" record and D0; an unknown code gets D99999999 alone.
    if (!query)
        records = { "eRequest refused (" + error + ')', "D0" };
    else if (m_known && !m_known(query->code))
        records = { "D99999999" };
    else
        records = SimRankingAnswer::records(*query);
    qCDebug(lcSim) << "ranking request" << text << "answered with" << records.size() << "records";
    for (const QByteArray& reply : SimRankingAnswer::texts(records))
        client->pending += SimRankingAnswer::frame(reply);
    if (!client->writing)
        writePiece(client);
}

void SimRankingServer::writePiece(Client* client)
{
    if (client->pending.isEmpty()) {
        client->writing = false;
        return;
    }
    // The piece is 1..kLargestPiece bytes, never more than what remains.
    const int piece = qMin(static_cast<int>(client->pending.size()), 1 + m_random.bounded(kLargestPiece));
    client->socket->write(client->pending.left(piece));
    client->socket->flush();
    client->pending.remove(0, piece);
    client->writing = true;
    // The next piece on the next turn, so the client reads them apart.
    QTimer::singleShot(1, client, [this, client] { writePiece(client); });
}

} // namespace vxap::sim
