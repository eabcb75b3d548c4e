// The client core through real proxies to the simulated service: every
// proxy kind and mode logs in and receives data, HTTP proxies alternate
// between CONNECT and the POST tunnel, and proxy faults end in the
// disconnect path and a reconnect.

#include "feed/core/AnalysisWindows.h"
#include "feed/core/FeedConnection.h"
#include "feed/core/FeedSession.h"
#include "feed/core/MessageDispatcher.h"
#include "feed/core/ProxyHandshake.h"
#include "foundation/C_REGISTER.h"
#include "foundation/Edition.h"
#include "foundation/ServiceConstants.h"
#include "platform/AppMessage.h"
#include "sim/SimEncoder.h"
#include "sim/SimServer.h"
#include "support/ClientCore.h"
#include "support/RealProxies.h"
#include "support/SessionFakes.h"
#include "support/WireBytes.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace vxap;
using vxap::test::bytes;
using namespace vxap::sim;
using vxap::test::ProxyKind;
using vxap::test::ProxyProcess;

using FakeUi = vxap::test::FakeSessionUi;
using vxap::test::RecordingWindow;

namespace {
// A proxy that answers only when the test says so, and records every byte
// the client sends it.
struct ScriptedProxy {
    QTcpServer server;
    // The most recent accepted connection; each new connection replaces it, and reads from older
    // sockets are ignored.
    QTcpSocket* peer = nullptr;
    // Bytes read from the current peer since it connected, cleared on each new connection; an
    // onRead hook may also clear it.
    QByteArray received;
    // Count of every connection accepted, so a test can see that the client came back for another
    // attempt.
    int accepted = 0;
    // Optional hook run after each read from the current peer, once the new bytes have been
    // appended to received.
    std::function<void(ScriptedProxy&)> onRead;

    bool listen()
    {
        // The server is the context object, so this handler goes away together with the proxy
        // struct.
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            // Drains every pending connection, since one newConnection signal may stand for
            // several.
            while (QTcpSocket* s = server.nextPendingConnection()) {
                ++accepted;
                peer = s;
                received.clear();
                // Each read handler captures its own socket, so a late read from a replaced
                // connection can be told apart from the current peer.
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    if (s != peer)
                        return;
                    received += s->readAll();
                    if (onRead)
                        onRead(*this);
                });
            }
        });
        // Listens on loopback only, with a port the system chooses, read back through port().
        return server.listen(QHostAddress::LocalHost);
    }
    quint16 port() const { return server.serverPort(); }
};

// Stores each dispatched frame payload, so a FeedConnection can be tested without a session.
struct RecordingFrames : FeedConnection::FrameHandler {
    QList<QByteArray> payloads;
    // The payload is copied into its own QByteArray so the record outlives the buffer passed in;
    // the frame type byte is not kept.
    void dispatchFrame(quint8, char* payload, int length) override { payloads << QByteArray(payload, length); }
};

} // namespace

class tst_ProxySession : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SimServer> m_server;
    std::unique_ptr<vxap::test::ClientCore> m_core;
    AnalysisWindows m_windows;
    RecordingWindow m_window;
    FakeUi m_ui;

    // Login inputs for the demo account, routed through a proxy on loopback at the given port;
    // user and password stay empty for proxies without authentication.
    LoginInputs through(ProxySettings::Kind kind, quint16 port, const QString& user = {}, const QString& password = {})
    {
        LoginInputs in;
        in.account = QStringLiteral("demo");
        in.password = QStringLiteral("demo1234");
        in.proxy.inUse = true;
        in.proxy.kind = kind;
        in.proxy.address = QStringLiteral("127.0.0.1");
        in.proxy.port = port;
        in.proxy.user = user;
        in.proxy.password = password;
        return in;
    }
    // The session is pinned to the simulated server, so the proxy is asked to forward there, and
    // the inputs are queued on the fake UI before the login sequence starts.
    void start(const LoginInputs& inputs, const QString& targetHost = QStringLiteral("127.0.0.1"))
    {
        m_core->session->setFixedTarget({ targetHost, m_server->port() });
        m_ui.logins << inputs;
        m_core->session->runLoginSequence();
    }

private Q_SLOTS:
    void init()
    {
        // A fresh temporary settings directory for each test, so settings written by one test
        // never reach the next.
        m_dir = std::make_unique<QTemporaryDir>();
        setSettingsLocation(settingsLocationInDir(m_dir->path()));
        setEditions(parseEditionSwitches({ "vxap", "TAIWAN" }, "zh_TW"));
        // The UI fake, the recording window and the window list are reset by value, because the
        // test object lives across all tests.
        m_ui = FakeUi();
        m_window.received.clear();
        m_windows = AnalysisWindows();
        // Quote pages delivered to analysis windows land in m_window, whose received list the
        // tests read.
        m_windows.setChildSource([this] { return QList<QObject*> { &m_window }; });
        m_server = std::make_unique<SimServer>();
        m_server->setEdition(SimEdition::Traditional);
        QVERIFY(m_server->listen());
        // Built last, once the windows, the UI and the listening server it is given all exist.
        m_core = std::make_unique<vxap::test::ClientCore>(&m_windows, &m_ui, 100);
    }
    void cleanup()
    {
        // Torn down in reverse order: the client core goes first, while the server and settings
        // directory it uses still exist.
        m_core.reset();
        m_server.reset();
        m_dir.reset();
    }

    void logsInThroughEveryProxy_data()
    {
        QTest::addColumn<int>("proxyKind");
        QTest::addColumn<int>("clientKind");
        QTest::addColumn<QString>("user");
        // toggle is passed to setProxyModeToggle; in these rows 0 goes with CONNECT and 1 with the
        // POST tunnel, as the tunnel column records.
        QTest::addColumn<int>("toggle");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("tunnel");
        QTest::newRow("SOCKS4, dante") << int(ProxyKind::Dante) << int(ProxySettings::Socks4) << "" << 0 << "127.0.0.1"
                                       << false;
        QTest::newRow("SOCKS5, dante") << int(ProxyKind::Dante) << int(ProxySettings::Socks5) << "" << 0 << "127.0.0.1"
                                       << false;
        QTest::newRow("SOCKS5, microsocks")
            << int(ProxyKind::Microsocks) << int(ProxySettings::Socks5) << "" << 0 << "127.0.0.1" << false;
        QTest::newRow("SOCKS5 with user, microsocks")
            << int(ProxyKind::Microsocks) << int(ProxySettings::Socks5) << "trader" << 0 << "127.0.0.1" << false;
        // Here the target is given as a host name rather than an address.
        QTest::newRow("SOCKS5 by name, dante")
            << int(ProxyKind::Dante) << int(ProxySettings::Socks5) << "" << 0 << "localhost" << false;
        QTest::newRow("HTTP CONNECT, tinyproxy")
            << int(ProxyKind::Tinyproxy) << int(ProxySettings::Http) << "" << 0 << "127.0.0.1" << false;
        QTest::newRow("HTTP CONNECT with user, tinyproxy")
            << int(ProxyKind::Tinyproxy) << int(ProxySettings::Http) << "trader" << 0 << "127.0.0.1" << false;
        QTest::newRow("HTTP POST tunnel, tinyproxy")
            << int(ProxyKind::Tinyproxy) << int(ProxySettings::Http) << "" << 1 << "127.0.0.1" << true;
        QTest::newRow("HTTP POST tunnel with user, tinyproxy")
            << int(ProxyKind::Tinyproxy) << int(ProxySettings::Http) << "trader" << 1 << "127.0.0.1" << true;
    }
    // Each row starts the matching real proxy and logs in through it. It then checks the tunnel
    // mode the server saw and that data flows both ways.
    void logsInThroughEveryProxy()
    {
        QFETCH(int, proxyKind);
        QFETCH(int, clientKind);
        QFETCH(QString, user);
        QFETCH(int, toggle);
        QFETCH(QString, target);
        QFETCH(bool, tunnel);
        VXAP_REQUIRE_PROXY(ProxyKind(proxyKind));
        // Only rows with a user get a password, so anonymous rows send no credentials.
        const QString password = user.isEmpty() ? QString() : QStringLiteral("s3cret");
        std::unique_ptr<ProxyProcess> proxy;
        switch (ProxyKind(proxyKind)) {
        case ProxyKind::Dante:
            proxy = ProxyProcess::dante();
            break;
        case ProxyKind::Microsocks:
            proxy = ProxyProcess::socks5(user, password);
            break;
        case ProxyKind::Tinyproxy:
            proxy = ProxyProcess::httpProxy(user, password);
            break;
        }
        QVERIFY2(proxy && proxy->isRunning(), proxy ? qPrintable(proxy->logText()) : "no proxy");
        // Set before start so that the very first connection already uses the row's mode.
        m_core->session->setProxyModeToggle(quint16(toggle));
        QSignalSpy ok(m_core->session.get(), &FeedSession::loginSucceeded);
        start(through(ProxySettings::Kind(clientKind), proxy->port(), user, password), target);
        QVERIFY2(ok.wait(15000), qPrintable(m_ui.statuses.join(" | ") + "\n" + proxy->logText()));
        // The first connection the simulated server recorded is the one that came through the
        // proxy.
        const int id = m_server->connectionIds().value(0);
        QCOMPARE(m_server->isTunnel(id), tunnel);
        // Data flows both ways: a quote page arrives, keep-alives go out.
        QVERIFY(m_server->sendMessage(id, 2, "2330;612.00;"));
        QTRY_COMPARE_WITH_TIMEOUT(m_window.received.size(), 1, 10000);
        QCOMPARE(m_window.received.first().second, QByteArray("2330;612.00;"));
        if (tunnel) {
            // A response header inside a frame is taken out and the frame joined.
            QVERIFY(m_server->sendFrameSplitByHeader(id, 2, "2317;101.50;", 3));
            QTRY_COMPARE(m_window.received.size(), 2);
            QCOMPARE(m_window.received.last().second, QByteArray("2317;101.50;"));
            // Every request came in a POST of its own.
            QVERIFY(m_server->tunnelPosts(id).size() >= 3);
        }
        // At least 11 requests reaching the server within 10 seconds shows that client traffic
        // keeps flowing after login.
        QTRY_VERIFY_WITH_TIMEOUT(m_server->requests(id).size() >= 11, 10000);
    }

    void httpProxyAlternatesConnectAndPost()
    {
        VXAP_REQUIRE_PROXY(ProxyKind::Tinyproxy);
        auto proxy = ProxyProcess::httpProxy();
        QVERIFY2(proxy->isRunning(), qPrintable(proxy->logText()));
        // Each dropped connection leads to a new login at the next index, and the recorded modes
        // must follow the sequence in the comment below.
        m_core->session->setServerIndex(1);
        QSignalSpy ok(m_core->session.get(), &FeedSession::loginSucceeded);
        start(through(ProxySettings::Http, proxy->port()));
        QList<bool> tunnels;
        for (int i = 0; i < 4; ++i) {
            QVERIFY2(ok.wait(15000), qPrintable(m_ui.statuses.join(" | ")));
            QTRY_VERIFY(!m_server->connectionIds().isEmpty());
            // The mode of the connection that just logged in, read before that connection is
            // dropped.
            tunnels << m_server->isTunnel(m_server->connectionIds().first());
            // Dropping every connection sends the session through its reconnect path, which
            // produces the next login awaited at the top of the loop.
            m_server->dropAllConnections();
        }
        // Index 1 → 2 switches to the tunnel, 2 → 3 keeps it, 3 → 4 switches back.
        QCOMPARE(tunnels, (QList<bool> { false, true, true, false }));
    }

    void refusedProxyIsRetried()
    {
        // Borrows a free loopback port by listening and closing at once, so a connection there is
        // refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close(); // nothing listens there now
        // The server index advances with each attempt, so two steps past the start prove at least
        // two retries after the refusal.
        const quint16 index = m_core->session->serverIndex();
        start(through(ProxySettings::Socks5, port));
        QTRY_VERIFY_WITH_TIMEOUT(m_core->session->serverIndex() >= index + 2, 10000);
        const QString status = m_core->session->connectionProblem();
        QVERIFY2(status.startsWith(QString::fromUtf8("連結有誤,重試中...")), qPrintable(status));
        QVERIFY2(
            status.contains(QString::fromUtf8("代理伺服器 127.0.0.1:%1: 連線被拒絕").arg(port)), qPrintable(status));
        QVERIFY(!m_core->session->loggedIn());
    }

    void proxyClosingDuringTheHandshakeIsRetried()
    {
        QTcpServer rude;
        int accepted = 0;
        // Every connection is counted and then aborted as soon as the client's first handshake
        // bytes arrive.
        connect(&rude, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* s = rude.nextPendingConnection()) {
                ++accepted;
                connect(s, &QTcpSocket::readyRead, s, [s] {
                    s->abort();
                    s->deleteLater();
                });
            }
        });
        QVERIFY(rude.listen(QHostAddress::LocalHost));
        start(through(ProxySettings::Http, rude.serverPort()));
        // Three accepted connections mean the client came back at least twice after an abort.
        QTRY_VERIFY_WITH_TIMEOUT(accepted >= 3, 10000);
        QVERIFY(!m_core->session->loggedIn());
    }

    void wrongProxyPasswordIsRetriedWithoutHanging()
    {
        VXAP_REQUIRE_PROXY(ProxyKind::Microsocks);
        auto proxy = ProxyProcess::socks5(QStringLiteral("trader"), QStringLiteral("right"));
        QVERIFY2(proxy->isRunning(), qPrintable(proxy->logText()));
        // Each failed attempt ends in the disconnected signal; two of them show that the wrong
        // password neither hangs the session nor stops the retries.
        QSignalSpy dropped(m_core->session.get(), &FeedSession::disconnected);
        start(through(ProxySettings::Socks5, proxy->port(), QStringLiteral("trader"), QStringLiteral("wrong")));
        QTRY_VERIFY_WITH_TIMEOUT(dropped.size() >= 2, 10000);
        // The proxy never forwarded a connection, so the simulated server saw none.
        QVERIFY(m_server->connectionIds().isEmpty());
    }

    // A slow proxy sees its handshake and nothing else until it answers:
    // the keep-alive that runs every second waits for the tunnel.
    void nothingButTheHandshakeBeforeTheTunnelOpens()
    {
        ScriptedProxy slow;
        QVERIFY(slow.listen());
        start(through(ProxySettings::Socks5, slow.port()));
        // The greeting alone arrives first.
        QTRY_COMPARE(slow.received, socks5Greeting());
        // For 2.5 seconds, longer than two keep-alive periods, nothing past the 4-byte greeting
        // may arrive while the proxy stays silent.
        QVERIFY(!QTest::qWaitFor([&] { return slow.received.size() > 4; }, 2500));
        // The proxy answers the greeting, which lets the client send its connect request.
        slow.peer->write(bytes({ 5, 0 }));
        // The expected request ends with the simulated server's port, high byte first; together
        // with the greeting it makes 14 bytes.
        const QByteArray connectRequest
            = bytes({ 5, 1, 0, 1, 127, 0, 0, 1 }) + char(m_server->port() >> 8) + char(m_server->port() & 0xFF);
        QTRY_COMPARE(slow.received, socks5Greeting() + connectRequest);
        // Silence again, now past those 14 bytes, while the connect request goes unanswered.
        QVERIFY(!QTest::qWaitFor([&] { return slow.received.size() > 14; }, 2500));
        // Granted: now the requests go out.
        slow.peer->write(bytes({ 5, 0, 0, 1, 127, 0, 0, 1, 0, 80 }));
        QTRY_VERIFY(slow.received.size() > 14);
    }

    void proxyRefusalEndsTheAttempt_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("refusal");
        QTest::newRow("SOCKS4 rejected") << int(ProxySettings::Socks4) << bytes({ 0, 0x5B, 0, 0, 0, 0, 0, 0 });
        QTest::newRow("SOCKS4 no identd") << int(ProxySettings::Socks4) << bytes({ 0, 0x5C, 0, 0, 0, 0, 0, 0 });
        QTest::newRow("SOCKS5 no method") << int(ProxySettings::Socks5) << bytes({ 5, 0xFF });
        QTest::newRow("HTTP forbidden") << int(ProxySettings::Http)
                                        << QByteArray("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
    }
    // A refusing proxy ends in the disconnect path: nothing more is sent
    // on that connection, the status says who refused what, and the next
    // attempt follows.
    void proxyRefusalEndsTheAttempt()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, refusal);
        ScriptedProxy refusing;
        QByteArray afterRefusal;
        // The first read on a connection gets the refusal; anything the client sends after that on
        // the same socket is collected in afterRefusal.
        refusing.onRead = [&](ScriptedProxy& p) {
            // The flag lives on the socket, so a reconnect starts unflagged and is refused again.
            if (p.peer->property("refused").toBool()) {
                afterRefusal += p.received;
                return;
            }
            p.peer->setProperty("refused", true);
            // Cleared so that any later read on this socket holds only bytes sent after the
            // refusal.
            p.received.clear();
            p.peer->write(refusal);
        };
        QVERIFY(refusing.listen());
        start(through(ProxySettings::Kind(kind), refusing.port()));
        // A second accepted connection shows that the next attempt followed.
        QTRY_VERIFY_WITH_TIMEOUT(refusing.accepted >= 2, 10000);
        // No bytes at all were sent after the refusal, on any refused connection.
        QVERIFY(afterRefusal.isEmpty());
        QVERIFY(!m_core->session->loggedIn());
        QCOMPARE(m_core->session->lastFailure(), ConnectFailure::ProxyRefused);
        const QString status = m_core->session->connectionProblem();
        QVERIFY2(status.startsWith(QString::fromUtf8("連結有誤,重試中...")), qPrintable(status));
        QVERIFY2(
            status.contains(QString::fromUtf8("代理伺服器 127.0.0.1:%1").arg(refusing.port())), qPrintable(status));
        // The status also names the target, the simulated server's port, that the proxy would not
        // forward to.
        QVERIFY2(
            status.contains(QString::fromUtf8("拒絕轉接至 127.0.0.1:%1").arg(m_server->port())), qPrintable(status));
    }

    // Behind a CONNECT tunnel the server's bytes are the stream, even where
    // they spell an HTTP header or end in 'H'.
    void connectTunnelLeavesTheStreamAlone()
    {
        // Plain bytes whose scrambled form is "HTTP/1.1 200 OK\r\n\r\n...H".
        const QByteArray wirePayload = QByteArray("HTTP/1.1 200 OK\r\n\r\nxyzH");
        // Each byte is derived from wirePayload through the receive key constants, so that
        // scrambling the frame turns it back into wirePayload.
        QByteArray payload;
        for (const char c : wirePayload)
            payload.append(char((quint8(c) ^ kRxXorKey) - kRxSubtrahend));
        QByteArray frame;
        // A four-byte frame header, with the payload length in its third byte, comes before the
        // payload.
        frame.append(char(8)).append(char(2 + 24)).append(char(payload.size())).append(char(0)).append(payload);
        const QByteArray wire = SimEncoder::scramble(frame);
        // Confirms the setup: after the header, the bytes on the wire spell the HTTP-like text.
        QCOMPARE(wire.mid(4), wirePayload);

        ScriptedProxy connectProxy;
        connectProxy.onRead = [&wire](ScriptedProxy& p) {
            // Answers only once the whole request header has arrived, and only once per socket.
            if (!p.received.contains("\r\n\r\n") || p.peer->property("open").toBool())
                return;
            p.peer->setProperty("open", true);
            p.peer->write("HTTP/1.1 200 Connection established\r\nProxy-agent: test\r\n\r\n");
            p.peer->flush();
            // The frame is written 200 ms after the established reply, so the two are sent to the
            // client separately.
            QTimer::singleShot(200, p.peer, [peer = p.peer, wire] { peer->write(wire); });
        };
        QVERIFY(connectProxy.listen());

        // A bare FeedConnection with no session, so the frames it dispatches are recorded
        // directly.
        FeedConnection connection;
        RecordingFrames frames;
        connection.setFrameHandler(&frames);
        ProxySettings proxy;
        proxy.inUse = true;
        proxy.kind = ProxySettings::Http;
        FeedConnection::ProxyLink link;
        link.inUse = true;
        link.kind = ProxySettings::Http;
        // Only the handshake request is used; the scripted proxy answers it whatever target it
        // names.
        link.requests = *buildProxyRequests(proxy, QStringLiteral("127.0.0.1"), 18543, 0);
        connection.setProxyLink(link);
        // The handshake goes out as soon as the socket connects to the proxy.
        connect(connection.socket(), &QTcpSocket::connected, this,
            [&] { connection.sendHandshake(link.requests.request); });
        connection.startPolling();
        connection.socket()->connectToHost(QStringLiteral("127.0.0.1"), connectProxy.port());
        // Exactly one frame must arrive, and it holds the unscrambled payload with its header-like
        // text and trailing H left intact.
        QTRY_COMPARE_WITH_TIMEOUT(frames.payloads.size(), 1, 5000);
        QCOMPARE(frames.payloads.first(), payload);
    }

    void serverLostBehindTheProxyReconnects()
    {
        VXAP_REQUIRE_PROXY(ProxyKind::Microsocks);
        auto proxy = ProxyProcess::socks5();
        QVERIFY2(proxy->isRunning(), qPrintable(proxy->logText()));
        QSignalSpy ok(m_core->session.get(), &FeedSession::loginSucceeded);
        start(through(ProxySettings::Socks5, proxy->port()));
        QVERIFY(ok.wait(15000));
        const int first = m_server->connectionIds().value(0);
        m_server->dropAllConnections();
        // After the forced drop, the session logs in again through the same proxy.
        QVERIFY(ok.wait(15000));
        // A different connection id shows that this is a new connection, not a revived one.
        QVERIFY(m_server->connectionIds().value(0) != first);
        QVERIFY(m_core->session->loggedIn());
    }
};

QTEST_GUILESS_MAIN(tst_ProxySession)
#include "tst_proxysession.moc"
