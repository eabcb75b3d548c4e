#pragma once
// The simulated strategy ranking service on 127.0.0.1: reads the client's
// scrambled request frames (split anywhere), ignores the keep-alive "Live",
// and answers each request with the ranking of SimRankingAnswer: a malformed
// request with an "e" error, a code the market does not know with
// D99999999. Replies go out in pieces of random size (from the seed), each
// written on its own turn of the event loop, so a client sees frames split
// across its reads. The connection stays open until the client closes it.

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QRandomGenerator>
#include <QString>

#include <functional>

class QTcpServer;
class QTcpSocket;

namespace vxap::sim {

class SimRankingServer : public QObject {
    Q_OBJECT

public:
    static constexpr int kLargestPiece = 700;

    explicit SimRankingServer(QObject* parent = nullptr);
    ~SimRankingServer() override;

    // Port 0 picks a free port.
    bool listen(quint16 port = 0, const QHostAddress& address = QHostAddress(QHostAddress::LocalHost));
    quint16 port() const;
    QString errorString() const;
    void close();

    // Whether the market has a stock of this code (default: every code).
    void setKnownCode(std::function<bool(QByteArrayView)> known) { m_known = std::move(known); }
    // Seed of the piece sizes.
    void setSeed(quint32 seed) { m_random.seed(seed); }

Q_SIGNALS:
    // Each request text received, keep-alives ("Live") included.
    void requestReceived(const QByteArray& text);

private:
    struct Client;
    void accept();
    void read(Client* client);
    void answer(Client* client, const QByteArray& text);
    void writePiece(Client* client);

    QTcpServer* m_server = nullptr;
    std::function<bool(QByteArrayView)> m_known;
    QRandomGenerator m_random { 1 };
};

} // namespace vxap::sim
