// The real proxies the client is tested against (microsocks, danted,
// tinyproxy), driven by hand-written handshakes to an echo server on
// 127.0.0.1. Each expectation records what that proxy puts on the wire, so
// the cases also document the servers the client has to work with.

#include "support/RealProxies.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace vxap::test;

Q_DECLARE_METATYPE(vxap::test::ProxyKind)

namespace {

// This is the time limit for every network wait in these tests, in milliseconds.
constexpr int kWaitMs = 5000;

// Each int is cast to char, so the values 0 to 255 give one byte each.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// The port is written high byte first, in network order: 8080 gives 0x1F 0x90.
QByteArray portBytes(quint16 port)
{
    return bytes({ port >> 8, port & 0xFF });
}

// This is the reverse of portBytes. Casting each byte to quint8 stops bytes of 0x80 and above from
// sign-extending: 0x1F 0x90 gives 8080.
quint16 portFrom(const QByteArray& twoBytes)
{
    return quint16((quint8(twoBytes.at(0)) << 8) | quint8(twoBytes.at(1)));
}

// A port that refuses connections for as long as the object lives: bound
// without listening and not shared, so no proxy started meanwhile gets it.
class ClosedPort {
public:
    // Port 0 lets the system choose a free port. The socket is bound but never listening, so
    // connections to it are refused while the object lives.
    ClosedPort() { holder.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress); }
    // If binding failed the port is 0, which the tests check for.
    quint16 port() const { return holder.localPort(); }

private:
    QTcpSocket holder;
};

// Returns whether a connection to the port succeeds within one second.
bool accepts(quint16 port)
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    return probe.waitForConnected(1000);
}

// Maps a kind to its ProxyProcess factory. danted is started without the user and password.
std::unique_ptr<ProxyProcess> startProxy(ProxyKind kind, const QString& user = {}, const QString& password = {})
{
    switch (kind) {
    case ProxyKind::Microsocks:
        return ProxyProcess::socks5(user, password);
    case ProxyKind::Dante:
        return ProxyProcess::dante();
    case ProxyKind::Tinyproxy:
        return ProxyProcess::httpProxy(user, password);
    }
    return nullptr;
}

// Builds the failure text: both sides in hex and as text cut to 200 bytes, followed by the proxy's
// log.
QString wireMismatch(const QByteArray& actual, const QByteArray& expected, const ProxyProcess& proxy)
{
    return QStringLiteral("got %1 (%2), expected %3 (%4)\n%5")
        .arg(QString::fromLatin1(actual.toHex(' ')), QString::fromLatin1(actual.left(200)),
            QString::fromLatin1(expected.toHex(' ')), QString::fromLatin1(expected.left(200)), proxy.logText());
}

// Evaluates each side once: the sides read from sockets.
#define COMPARE_WIRE(actual, expected, proxy)                                                                          \
    do {                                                                                                               \
        const QByteArray actualBytes = (actual);                                                                       \
        const QByteArray& expectedBytes = (expected);                                                                  \
        QVERIFY2(actualBytes == expectedBytes, qPrintable(wireMismatch(actualBytes, expectedBytes, (proxy))));         \
    } while (false)

// Declares var in the caller's scope and fails the test, with the proxy's log, if the process is
// not running. Because QVERIFY2 returns from the function, this can only be used in a void test
// slot.
#define START_PROXY(var, ...)                                                                                          \
    const std::unique_ptr<ProxyProcess> var = startProxy(__VA_ARGS__);                                                 \
    QVERIFY2(var->isRunning(), qPrintable(var->logText()))

// Echoes every byte on every connection and remembers the port each
// connection came from (the proxy's outgoing side).
class EchoServer {
public:
    EchoServer()
    {
        // Port 0 picks a free port, which port() then reports.
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            // Every pending connection is taken on each signal, because one signal may stand for
            // several connections.
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                // The peer port is the proxy's outgoing source port. The SOCKS tests compare it
                // with the bound port in the proxy's reply.
                peerPorts.append(socket->peerPort());
                // Using the socket as the context object ties the echo lambda to that socket's
                // lifetime.
                QObject::connect(
                    socket, &QTcpSocket::readyRead, socket, [socket] { socket->write(socket->readAll()); });
            }
        });
    }
    quint16 port() const { return server.serverPort(); }

    QTcpServer server;
    QList<quint16> peerPorts;
};

// Answers every POST with a response head and a few bytes and keeps the
// connection open, as the market-data server does behind a POST tunnel.
class PostServer {
public:
    struct Request {
        QByteArray head; // request line and headers, without the blank line
        QByteArray body;
    };

    PostServer()
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                ++connections;
                // Each connection has its own buffer, shared with the lambda, that keeps a partial
                // request until its head and body are complete.
                auto pending = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, pending] {
                    *pending += socket->readAll();
                    // A single read may hold several requests, as in the pipelined row, so every
                    // complete one is answered. The reply number counts requests across all
                    // connections, so the first answer is "reply 1;".
                    while (takeRequest(*pending))
                        socket->write(response(int(requests.size())));
                });
            }
        });
    }
    quint16 port() const { return server.serverPort(); }

    // The answer has no Content-Length and leaves the connection open. The body is "reply N;",
    // which is 8 bytes for N from 1 to 9.
    static QByteArray response(int n)
    {
        return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: keep-alive\r\n\r\nreply "
            + QByteArray::number(n) + ';';
    }

    QTcpServer server;
    QList<Request> requests;
    int connections = 0;

private:
    // Takes one request from the front of pending only when its head and its whole body are there.
    // Example: a head ending at offset 100 with Content-Length 4 needs 108 bytes, and exactly
    // those 108 bytes are removed. Without the header the body is empty. If several Content-Length
    // lines are present, the last one wins.
    bool takeRequest(QByteArray& pending)
    {
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        const QByteArray head = pending.left(end);
        qsizetype length = 0;
        for (const QByteArray& line : head.split('\n')) {
            // Splitting on '\n' leaves a '\r' at the end of each line. trimmed removes it, and
            // toLower makes the header name match in any case.
            if (line.trimmed().toLower().startsWith("content-length:"))
                length = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
        if (pending.size() < end + 4 + length)
            return false;
        requests.append({ head, pending.mid(end + 4, length) });
        pending.remove(0, end + 4 + length);
        return true;
    }
};

// One connection to a proxy, read through the event loop so that the
// in-process servers keep running while the test waits.
class Client {
public:
    // Returns whether the connection is made within kWaitMs.
    bool connectTo(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(kWaitMs);
    }
    void send(const QByteArray& data)
    {
        socket.write(data);
        // flush pushes the bytes out now rather than waiting for the event loop.
        socket.flush();
    }
    // Exactly n bytes, or whatever came before the wait ran out: a short
    // read shows in the caller's comparison.
    QByteArray read(qsizetype n)
    {
        (void)QTest::qWaitFor(
            [&] {
                // Everything available goes into buffer. Bytes beyond n stay there for the next
                // read.
                buffer += socket.readAll();
                return buffer.size() >= n;
            },
            kWaitMs);
        QByteArray out = buffer.left(n);
        buffer.remove(0, out.size());
        return out;
    }
    // Up to and including the blank line that ends an HTTP head.
    QByteArray readHead()
    {
        (void)QTest::qWaitFor(
            [&] {
                buffer += socket.readAll();
                return buffer.contains("\r\n\r\n");
            },
            kWaitMs);
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        return read(end < 0 ? buffer.size() : end + 4);
    }
    bool waitForClose()
    {
        // The socket keeps being drained while waiting, so a close that follows data is seen. This
        // returns true only if the socket is unconnected within kWaitMs.
        return QTest::qWaitFor(
            [&] {
                buffer += socket.readAll();
                return socket.state() == QAbstractSocket::UnconnectedState;
            },
            kWaitMs);
    }
    // Sends a line through an open tunnel and expects it back from the echo server.
    bool echoes()
    {
        // The line ends in a newline, and reading back exactly its length checks that the tunnel
        // carries the bytes unchanged.
        const QByteArray line = "through the tunnel\n";
        send(line);
        return read(line.size()) == line;
    }

    QTcpSocket socket;
    QByteArray buffer;
};

// Builds the SOCKS5 username/password sub-negotiation: version 1, then each length as one byte
// followed by its bytes.
QByteArray socks5Auth(const QByteArray& user, const QByteArray& password)
{
    return bytes({ 1, int(user.size()) }) + user + char(password.size()) + password;
}

QByteArray socks5ConnectIPv4(quint16 port)
{
    return bytes({ 5, 1, 0, 1, 127, 0, 0, 1 }) + portBytes(port);
}

QByteArray socks5ConnectName(const QByteArray& host, quint16 port)
{
    // Address type 3 is a domain name, given as a length byte and the name with no terminator.
    return bytes({ 5, 1, 0, 3, int(host.size()) }) + host + portBytes(port);
}

QByteArray basic(const QByteArray& user, const QByteArray& password)
{
    // The value of a Basic Proxy-Authorization header: "user:password" in Base64.
    return "Basic " + (user + ':' + password).toBase64();
}

QByteArray firstLine(const QByteArray& head)
{
    // Returns the status or request line without its CRLF. With no CRLF, indexOf gives -1 and left
    // returns the whole head.
    return head.left(head.indexOf("\r\n"));
}

} // namespace

class tst_RealProxies : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void instancesRunSideBySideAndStopWithTheObject_data()
    {
        QTest::addColumn<ProxyKind>("kind");
        QTest::newRow("microsocks") << ProxyKind::Microsocks;
        QTest::newRow("danted") << ProxyKind::Dante;
        QTest::newRow("tinyproxy") << ProxyKind::Tinyproxy;
    }

    // Two instances of the same kind must get different ports. Destroying the first must close its
    // port within kWaitMs while the second keeps running and accepting.
    void instancesRunSideBySideAndStopWithTheObject()
    {
        QFETCH(ProxyKind, kind);
        VXAP_REQUIRE_PROXY(kind);
        // The first proxy is not declared with START_PROXY, because that makes a const pointer and
        // this one is reset later.
        std::unique_ptr<ProxyProcess> first = startProxy(kind);
        START_PROXY(second, kind);
        QVERIFY2(first->isRunning(), qPrintable(first->logText()));
        QVERIFY(first->port() != second->port());

        const quint16 port = first->port();
        first.reset();
        // danted's helper processes must not keep the listening socket alive.
        QTRY_VERIFY_WITH_TIMEOUT(!accepts(port), kWaitMs);
        QVERIFY2(second->isRunning(), qPrintable(second->logText()));
        QVERIFY(accepts(second->port()));
    }

    // SOCKS4 through danted: the 8-byte reply starts with version 0 and the
    // status; bytes 2..7 are danted's own outgoing port and address, not the
    // target's.
    void socks4ThroughDante_data()
    {
        QTest::addColumn<QByteArray>("userId");
        QTest::addColumn<bool>("targetListens");
        QTest::addColumn<int>("status");
        QTest::newRow("empty user id") << QByteArray() << true << 90;
        QTest::newRow("user id, ignored without authentication") << QByteArray("vxap") << true << 90;
        QTest::newRow("nothing listens at the target") << QByteArray() << false << 91;
    }

    void socks4ThroughDante()
    {
        QFETCH(QByteArray, userId);
        QFETCH(bool, targetListens);
        QFETCH(int, status);
        VXAP_REQUIRE_PROXY(ProxyKind::Dante);
        START_PROXY(proxy, ProxyKind::Dante);
        EchoServer echo;
        const ClosedPort closed;
        QVERIFY(closed.port() != 0);
        // The closed port stays bound for the whole test, so nothing else can start listening on
        // it while the proxy tries to connect.
        const quint16 target = targetListens ? echo.port() : closed.port();

        Client client;
        QVERIFY(client.connectTo(proxy->port()));
        // A SOCKS4 CONNECT: version 4, command 1, the port, the IPv4 address, the user id and its
        // terminating zero byte.
        client.send(bytes({ 4, 1 }) + portBytes(target) + bytes({ 127, 0, 0, 1 }) + userId + '\0');
        const QByteArray reply = client.read(8);
        // 90 means the request was granted and 91 that it was rejected.
        COMPARE_WIRE(reply.left(2), bytes({ 0, status }), *proxy);
        QCOMPARE(reply.mid(4), bytes({ 127, 0, 0, 1 }));

        if (targetListens) {
            QCOMPARE(echo.peerPorts.size(), 1);
            // Bytes 2 and 3 of the reply are the source port that the echo server saw on its one
            // connection.
            QCOMPARE(portFrom(reply.mid(2, 2)), echo.peerPorts.first());
            QVERIFY2(client.echoes(), qPrintable(proxy->logText()));
        } else {
            // After a rejection the proxy has to close the connection.
            QVERIFY(client.waitForClose());
        }
    }

    // A SOCKS5 CONNECT by address and by name. microsocks answers with an
    // all-zero bound address; danted reports its outgoing address and port.
    void socks5Relays_data()
    {
        QTest::addColumn<ProxyKind>("kind");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("methods");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<bool>("byName");
        QTest::addColumn<bool>("reportsBoundAddress");

        const QString none;
        const QString user = QStringLiteral("alice");
        const QString pass = QStringLiteral("s3cret");
        const ProxyKind ms = ProxyKind::Microsocks;
        const ProxyKind dante = ProxyKind::Dante;
        QTest::newRow("microsocks, open, by address") << ms << none << none << bytes({ 0 }) << 0 << false << false;
        QTest::newRow("microsocks, open, by name") << ms << none << none << bytes({ 0 }) << 0 << true << false;
        QTest::newRow("microsocks, open, client offers both")
            << ms << none << none << bytes({ 0, 2 }) << 0 << false << false;
        QTest::newRow("microsocks, user/password, by address")
            << ms << user << pass << bytes({ 2 }) << 2 << false << false;
        QTest::newRow("microsocks, user/password, by name") << ms << user << pass << bytes({ 2 }) << 2 << true << false;
        QTest::newRow("microsocks, user/password, client offers both")
            << ms << user << pass << bytes({ 0, 2 }) << 2 << false << false;
        QTest::newRow("danted, by address") << dante << none << none << bytes({ 0 }) << 0 << false << true;
        QTest::newRow("danted, by name") << dante << none << none << bytes({ 0 }) << 0 << true << true;
        QTest::newRow("danted, client offers both") << dante << none << none << bytes({ 0, 2 }) << 0 << false << true;
    }

    void socks5Relays()
    {
        QFETCH(ProxyKind, kind);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QByteArray, methods);
        QFETCH(int, chosen);
        QFETCH(bool, byName);
        QFETCH(bool, reportsBoundAddress);
        VXAP_REQUIRE_PROXY(kind);
        START_PROXY(proxy, kind, user, password);
        EchoServer echo;

        Client client;
        QVERIFY(client.connectTo(proxy->port()));
        // The greeting is version 5, the number of methods, then the methods: 0 for no
        // authentication and 2 for username/password.
        client.send(bytes({ 5, int(methods.size()) }) + methods);
        COMPARE_WIRE(client.read(2), bytes({ 5, chosen }), *proxy);
        // Only when the proxy picks method 2 does the sub-negotiation follow. Its reply of 1 then
        // 0 means success.
        if (chosen == 2) {
            client.send(socks5Auth(user.toUtf8(), password.toUtf8()));
            COMPARE_WIRE(client.read(2), bytes({ 1, 0 }), *proxy);
        }

        client.send(byName ? socks5ConnectName("localhost", echo.port()) : socks5ConnectIPv4(echo.port()));
        // Always an IPv4 bound address, whatever the request used.
        COMPARE_WIRE(client.read(4), bytes({ 5, 0, 0, 1 }), *proxy);
        // After the four header bytes come four address bytes and two port bytes.
        const QByteArray bound = client.read(6);
        // Exactly one connection reached the echo server, which is the one the proxy opened.
        QCOMPARE(echo.peerPorts.size(), 1);
        if (reportsBoundAddress)
            QCOMPARE(bound, bytes({ 127, 0, 0, 1 }) + portBytes(echo.peerPorts.first()));
        else
            QCOMPARE(bound, QByteArray(6, '\0'));
        QVERIFY2(client.echoes(), qPrintable(proxy->logText()));
    }

    // How each SOCKS5 proxy says no: the exact reply, then it closes.
    void socks5Refusals_data()
    {
        QTest::addColumn<ProxyKind>("kind");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArrayList>("sends");
        // The replies line up with the sends. Each reply is compared only over its own length, so
        // longer answers may follow.
        QTest::addColumn<QByteArrayList>("replies"); // the start of each answer
        // Then a CONNECT to a closed port, answered by the last reply.
        QTest::addColumn<bool>("connectToClosedPort");

        const QString none;
        const QString user = QStringLiteral("alice");
        const QString pass = QStringLiteral("s3cret");
        const ProxyKind ms = ProxyKind::Microsocks;
        const ProxyKind dante = ProxyKind::Dante;
        // After method 2 is chosen, wrong credentials get sub-negotiation status 2, which is a
        // failure because it is not 0.
        QTest::newRow("microsocks, wrong password")
            << ms << user << pass << QByteArrayList { bytes({ 5, 1, 2 }), socks5Auth("alice", "wrong") }
            << QByteArrayList { bytes({ 5, 2 }), bytes({ 1, 2 }) } << false;
        QTest::newRow("microsocks, unknown user")
            << ms << user << pass << QByteArrayList { bytes({ 5, 1, 2 }), socks5Auth("bob", "s3cret") }
            << QByteArrayList { bytes({ 5, 2 }), bytes({ 1, 2 }) } << false;
        // 255 (0xFF) in the method reply means that no offered method is acceptable.
        QTest::newRow("microsocks, credentials required, client offers none")
            << ms << user << pass << QByteArrayList { bytes({ 5, 1, 0 }) } << QByteArrayList { bytes({ 5, 255 }) }
            << false;
        QTest::newRow("microsocks, open, client offers only user/password")
            << ms << none << none << QByteArrayList { bytes({ 5, 1, 2 }) } << QByteArrayList { bytes({ 5, 255 }) }
            << false;
        QTest::newRow("danted, client offers only user/password")
            << dante << none << none << QByteArrayList { bytes({ 5, 1, 2 }) } << QByteArrayList { bytes({ 5, 255 }) }
            << false;
        // Reply code 5 means the connection was refused. Only the first four bytes are compared,
        // so the bound address the proxy sends is not checked.
        QTest::newRow("microsocks, nothing listens at the target")
            << ms << none << none << QByteArrayList { bytes({ 5, 1, 0 }) }
            << QByteArrayList { bytes({ 5, 0 }), bytes({ 5, 5, 0, 1 }) } << true;
        QTest::newRow("danted, nothing listens at the target")
            << dante << none << none << QByteArrayList { bytes({ 5, 1, 0 }) }
            << QByteArrayList { bytes({ 5, 0 }), bytes({ 5, 5, 0, 1 }) } << true;
    }

    void socks5Refusals()
    {
        QFETCH(ProxyKind, kind);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QByteArrayList, sends);
        QFETCH(QByteArrayList, replies);
        QFETCH(bool, connectToClosedPort);
        VXAP_REQUIRE_PROXY(kind);
        START_PROXY(proxy, kind, user, password);
        const ClosedPort closed;
        QVERIFY(closed.port() != 0);
        // The CONNECT is added here because the closed port only exists once the test runs.
        if (connectToClosedPort)
            sends << socks5ConnectIPv4(closed.port());
        // Each send needs exactly one expected reply, or the loop would index past the list.
        QCOMPARE(sends.size(), replies.size());

        Client client;
        QVERIFY(client.connectTo(proxy->port()));
        for (qsizetype i = 0; i < sends.size(); ++i) {
            client.send(sends.at(i));
            // Each send reads exactly as many bytes as the expected reply. Any extra bytes stay in
            // the client's buffer.
            COMPARE_WIRE(client.read(replies.at(i).size()), replies.at(i), *proxy);
        }
        QVERIFY2(client.waitForClose(), qPrintable(proxy->logText()));
    }

    void httpConnectRelays_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("open proxy") << QString() << QString();
        QTest::newRow("Basic credentials") << QStringLiteral("alice") << QStringLiteral("s3cret");
    }

    void httpConnectRelays()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        VXAP_REQUIRE_PROXY(ProxyKind::Tinyproxy);
        START_PROXY(proxy, ProxyKind::Tinyproxy, user, password);
        EchoServer echo;

        Client client;
        QVERIFY(client.connectTo(proxy->port()));
        // The CONNECT target is written as host:port.
        QByteArray request = "CONNECT 127.0.0.1:" + QByteArray::number(echo.port()) + " HTTP/1.1\r\n";
        if (!user.isEmpty())
            request += "Proxy-Authorization: " + basic(user.toUtf8(), password.toUtf8()) + "\r\n";
        // The empty line ends the request head.
        client.send(request + "\r\n");

        const QByteArray head = client.readHead();
        // An HTTP/1.0 status line whatever the request said.
        COMPARE_WIRE(firstLine(head), QByteArray("HTTP/1.0 200 Connection established"), *proxy);
        // The Proxy-agent header has to name tinyproxy, and its version is not checked.
        QVERIFY2(head.contains("\r\nProxy-agent: tinyproxy/"), head.constData());
        QVERIFY2(client.echoes(), qPrintable(proxy->logText()));
    }

    // tinyproxy answers a missing Proxy-Authorization with 407 but a wrong
    // one with 401, for CONNECT and forwarded requests alike, then closes.
    void httpProxyRefuses_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<QByteArray>("statusLine");
        QTest::addColumn<QByteArray>("challenge");

        const QByteArray wrong = basic("alice", "wrong");
        const QByteArray status407 = "HTTP/1.0 407 Proxy Authentication Required";
        const QByteArray status401 = "HTTP/1.0 401 Unauthorized";
        const QByteArray proxyChallenge = "Proxy-Authenticate: Basic realm=\"Tinyproxy\"";
        const QByteArray wwwChallenge = "WWW-Authenticate: Basic realm=\"Tinyproxy\"";
        QTest::newRow("CONNECT without credentials")
            << QByteArray("CONNECT") << QByteArray() << status407 << proxyChallenge;
        QTest::newRow("CONNECT, wrong password") << QByteArray("CONNECT") << wrong << status401 << wwwChallenge;
        QTest::newRow("POST without credentials") << QByteArray("POST") << QByteArray() << status407 << proxyChallenge;
        QTest::newRow("POST, wrong password") << QByteArray("POST") << wrong << status401 << wwwChallenge;
    }

    void httpProxyRefuses()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, authorization);
        QFETCH(QByteArray, statusLine);
        QFETCH(QByteArray, challenge);
        VXAP_REQUIRE_PROXY(ProxyKind::Tinyproxy);
        START_PROXY(proxy, ProxyKind::Tinyproxy, QStringLiteral("alice"), QStringLiteral("s3cret"));
        PostServer server;

        const QByteArray target = "127.0.0.1:" + QByteArray::number(server.port());
        // A forwarded POST is written with the full URL in the request line. Its Content-Length of
        // 4 matches the "body" appended below.
        QByteArray request = method == "CONNECT"
            ? "CONNECT " + target + " HTTP/1.1\r\n"
            : "POST http://" + target + "/ HTTP/1.1\r\nHost: " + target + "\r\nContent-Length: 4\r\n";
        if (!authorization.isEmpty())
            request += "Proxy-Authorization: " + authorization + "\r\n";
        request += "\r\n";
        if (method == "POST")
            request += "body";

        Client client;
        QVERIFY(client.connectTo(proxy->port()));
        client.send(request);
        const QByteArray head = client.readHead();
        COMPARE_WIRE(firstLine(head), statusLine, *proxy);
        // The challenge has to appear as a whole header line, with CRLF on both sides.
        QVERIFY2(head.contains("\r\n" + challenge + "\r\n"), head.constData());
        QVERIFY(client.waitForClose());
        // The refusal comes before anything reaches the server, so it never sees a connection.
        QCOMPARE(server.connections, 0);
    }

    // The client's POST tunnel: requests with a body sent one after another
    // on one proxy connection, the server's answers streamed back. tinyproxy
    // rewrites only the first exchange (origin-form request line,
    // "Connection: close" and Via added, hop-by-hop headers and credentials
    // dropped; Via added and hop-by-hop headers dropped from the response,
    // whose status line stays HTTP/1.1) and relays everything after it
    // byte for byte, in both directions.
    void httpPostTunnel_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("pipelined");
        QTest::newRow("open proxy, second request after the first answer") << QString() << QString() << false;
        QTest::newRow("open proxy, both requests at once") << QString() << QString() << true;
        QTest::newRow("Basic credentials") << QStringLiteral("alice") << QStringLiteral("s3cret") << false;
    }

    void httpPostTunnel()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, pipelined);
        VXAP_REQUIRE_PROXY(ProxyKind::Tinyproxy);
        START_PROXY(proxy, ProxyKind::Tinyproxy, user, password);
        PostServer server;

        const QByteArray target = "127.0.0.1:" + QByteArray::number(server.port());
        // Builds a request head without its closing blank line, ending in Content-Length. That is
        // the same form PostServer stores, so the second head can be compared with what the server
        // received.
        auto postHead = [&](const QByteArray& body) {
            QByteArray head = "POST http://" + target + "/ HTTP/1.1\r\nHost: " + target
                + "\r\nContent-Type: application/octet-stream\r\nConnection: Keep-Alive\r\n";
            if (!user.isEmpty())
                head += "Proxy-Authorization: " + basic(user.toUtf8(), password.toUtf8()) + "\r\n";
            return head + "Content-Length: " + QByteArray::number(body.size());
        };
        const QByteArray firstBody = "first request body";
        // The second body contains a zero byte, to show that it is relayed byte for byte.
        const QByteArray secondBody = QByteArray("second\0body", 11);
        // The second head is built once, so the same bytes are sent and later compared with what
        // the server received.
        const QByteArray secondHead = postHead(secondBody);

        Client client;
        QVERIFY(client.connectTo(proxy->port()));
        client.send(postHead(firstBody) + "\r\n\r\n" + firstBody);
        if (pipelined)
            client.send(secondHead + "\r\n\r\n" + secondBody);

        const QByteArray responseHead = client.readHead();
        // The head is trimmed, split on '\n', and each line trimmed of its '\r'. Exactly three
        // lines remain: the status line, Via and Content-Type, with the server's Connection header
        // gone.
        const QList<QByteArray> lines = responseHead.trimmed().split('\n');
        QVERIFY2(lines.size() == 3, responseHead.constData());
        COMPARE_WIRE(lines.at(0).trimmed(), QByteArray("HTTP/1.1 200 OK"), *proxy);
        QVERIFY2(lines.at(1).startsWith("Via: 1.1 ") && lines.at(1).contains("(tinyproxy/"), lines.at(1).constData());
        QCOMPARE(lines.at(2).trimmed(), QByteArray("Content-Type: application/octet-stream"));
        // The first answer's body, "reply 1;", arrives unchanged after the rewritten head.
        QCOMPARE(client.read(7), QByteArray("reply 1"));
        QCOMPARE(client.read(1), QByteArray(";"));

        // In the non-pipelined row the second request goes out only after the first answer has
        // been read.
        if (!pipelined)
            client.send(secondHead + "\r\n\r\n" + secondBody);
        const QByteArray secondResponse = PostServer::response(2);
        // The second answer, head included, arrives exactly as the server sent it.
        COMPARE_WIRE(client.read(secondResponse.size()), secondResponse, *proxy);

        // Both requests reached the server over one connection, even though the forwarded head
        // says Connection: close.
        QCOMPARE(server.connections, 1);
        QCOMPARE(server.requests.size(), 2);
        const QByteArray forwarded = server.requests.at(0).head;
        QCOMPARE(firstLine(forwarded), QByteArray("POST / HTTP/1.1"));
        QVERIFY2(forwarded.contains("\r\nHost: " + target + "\r\n"), forwarded.constData());
        QVERIFY2(forwarded.contains("\r\nConnection: close\r\n"), forwarded.constData());
        QVERIFY2(forwarded.contains("\r\nVia: 1.1 "), forwarded.constData());
        QVERIFY2(!forwarded.contains("Keep-Alive"), forwarded.constData());
        QVERIFY2(!forwarded.contains("Proxy-Authorization"), forwarded.constData());
        // Content-Length is still the last header, so the rewrite kept the header order.
        QVERIFY2(
            forwarded.endsWith("\r\nContent-Length: " + QByteArray::number(firstBody.size())), forwarded.constData());
        QCOMPARE(server.requests.at(0).body, firstBody);
        // From here on a plain relay: even the credentials reach the server.
        QCOMPARE(server.requests.at(1).head, secondHead);
        QCOMPARE(server.requests.at(1).body, secondBody);
    }
};

// GUILESS_MAIN creates a QCoreApplication, whose event loop qWaitFor runs so that the in-process
// servers can answer.
QTEST_GUILESS_MAIN(tst_RealProxies)
#include "tst_realproxies.moc"
