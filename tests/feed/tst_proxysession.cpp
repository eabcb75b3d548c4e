// The client core through real proxies to the simulated service: every
// proxy kind and mode logs in and receives data, HTTP proxies alternate
// between CONNECT and the POST tunnel, and proxy faults end in the
// disconnect path and a reconnect.

#include "feed/core/AnalysisWindows.h"
#include "feed/core/FeedConnection.h"
#include "feed/core/FeedSession.h"
#include "feed/core/MessageDispatcher.h"
#include "foundation/Edition.h"
#include "foundation/SettingsStore.h"
#include "platform/AppMessage.h"
#include "sim/SimServer.h"
#include "support/RealProxies.h"
#include "support/ClientCore.h"
#include "support/SessionFakes.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vxap;
using namespace vxap::sim;
using vxap::test::ProxyKind;
using vxap::test::ProxyProcess;

using FakeUi = vxap::test::FakeSessionUi;
using vxap::test::RecordingWindow;

class tst_ProxySession : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SimServer> m_server;
    std::unique_ptr<vxap::test::ClientCore> m_core;
    AnalysisWindows m_windows;
    RecordingWindow m_window;
    FakeUi m_ui;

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
    void start(const LoginInputs& inputs, const QString& targetHost = QStringLiteral("127.0.0.1"))
    {
        m_core->session->setFixedTarget({targetHost, m_server->port()});
        m_ui.logins << inputs;
        m_core->session->runLoginSequence();
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        setSettingsLocation(settingsLocationInDir(m_dir->path()));
        setEditions(parseEditionSwitches({"vxap", "TAIWAN"}, "zh_TW"));
        m_ui = FakeUi();
        m_window.received.clear();
        m_windows = AnalysisWindows();
        m_windows.setChildSource([this] { return QList<QObject*>{&m_window}; });
        m_server = std::make_unique<SimServer>();
        m_server->setEdition(SimEdition::Traditional);
        QVERIFY(m_server->listen());
        m_core = std::make_unique<vxap::test::ClientCore>(&m_windows, &m_ui, 100);
    }
    void cleanup()
    {
        m_core.reset();
        m_server.reset();
        m_dir.reset();
    }

    void logsInThroughEveryProxy_data()
    {
        QTest::addColumn<int>("proxyKind");
        QTest::addColumn<int>("clientKind");
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("toggle");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("tunnel");
        QTest::newRow("SOCKS4, dante") << int(ProxyKind::Dante) << int(ProxySettings::Socks4) << "" << 0 << "127.0.0.1" << false;
        QTest::newRow("SOCKS5, dante") << int(ProxyKind::Dante) << int(ProxySettings::Socks5) << "" << 0 << "127.0.0.1" << false;
        QTest::newRow("SOCKS5, microsocks") << int(ProxyKind::Microsocks) << int(ProxySettings::Socks5) << "" << 0
                                            << "127.0.0.1" << false;
        QTest::newRow("SOCKS5 with user, microsocks")
            << int(ProxyKind::Microsocks) << int(ProxySettings::Socks5) << "trader" << 0 << "127.0.0.1" << false;
        QTest::newRow("SOCKS5 by name, dante")
            << int(ProxyKind::Dante) << int(ProxySettings::Socks5) << "" << 0 << "localhost" << false;
        QTest::newRow("HTTP CONNECT, tinyproxy") << int(ProxyKind::Tinyproxy) << int(ProxySettings::Http) << "" << 0
                                                 << "127.0.0.1" << false;
        QTest::newRow("HTTP CONNECT with user, tinyproxy")
            << int(ProxyKind::Tinyproxy) << int(ProxySettings::Http) << "trader" << 0 << "127.0.0.1" << false;
        QTest::newRow("HTTP POST tunnel, tinyproxy")
            << int(ProxyKind::Tinyproxy) << int(ProxySettings::Http) << "" << 1 << "127.0.0.1" << true;
        QTest::newRow("HTTP POST tunnel with user, tinyproxy")
            << int(ProxyKind::Tinyproxy) << int(ProxySettings::Http) << "trader" << 1 << "127.0.0.1" << true;
    }
    void logsInThroughEveryProxy()
    {
        QFETCH(int, proxyKind);
        QFETCH(int, clientKind);
        QFETCH(QString, user);
        QFETCH(int, toggle);
        QFETCH(QString, target);
        QFETCH(bool, tunnel);
        VXAP_REQUIRE_PROXY(ProxyKind(proxyKind));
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
        m_core->session->setProxyModeToggle(quint16(toggle));
        QSignalSpy ok(m_core->session.get(), &FeedSession::loginSucceeded);
        start(through(ProxySettings::Kind(clientKind), proxy->port(), user, password), target);
        QVERIFY2(ok.wait(15000), qPrintable(m_ui.statuses.join(" | ") + "\n" + proxy->logText()));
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
        QTRY_VERIFY_WITH_TIMEOUT(m_server->requests(id).size() >= 11, 10000);
    }

    void httpProxyAlternatesConnectAndPost()
    {
        VXAP_REQUIRE_PROXY(ProxyKind::Tinyproxy);
        auto proxy = ProxyProcess::httpProxy();
        QVERIFY2(proxy->isRunning(), qPrintable(proxy->logText()));
        m_core->session->setServerIndex(1);
        QSignalSpy ok(m_core->session.get(), &FeedSession::loginSucceeded);
        start(through(ProxySettings::Http, proxy->port()));
        QList<bool> tunnels;
        for (int i = 0; i < 4; ++i) {
            QVERIFY2(ok.wait(15000), qPrintable(m_ui.statuses.join(" | ")));
            QTRY_VERIFY(!m_server->connectionIds().isEmpty());
            tunnels << m_server->isTunnel(m_server->connectionIds().first());
            m_server->dropAllConnections();
        }
        // Index 1 → 2 switches to the tunnel, 2 → 3 keeps it, 3 → 4 switches back.
        QCOMPARE(tunnels, (QList<bool>{false, true, true, false}));
    }

    void refusedProxyIsRetried()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();  // nothing listens there now
        const quint16 index = m_core->session->serverIndex();
        start(through(ProxySettings::Socks5, port));
        QTRY_VERIFY_WITH_TIMEOUT(m_core->session->serverIndex() >= index + 2, 10000);
        QVERIFY(m_ui.statuses.contains(QString::fromUtf8("連結有誤,重試中...")));
        QVERIFY(!m_core->session->loggedIn());
    }

    void proxyClosingDuringTheHandshakeIsRetried()
    {
        QTcpServer rude;
        int accepted = 0;
        connect(&rude, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* s = rude.nextPendingConnection()) {
                ++accepted;
                connect(s, &QTcpSocket::readyRead, s, [s] { s->abort(); s->deleteLater(); });
            }
        });
        QVERIFY(rude.listen(QHostAddress::LocalHost));
        start(through(ProxySettings::Http, rude.serverPort()));
        QTRY_VERIFY_WITH_TIMEOUT(accepted >= 3, 10000);
        QVERIFY(!m_core->session->loggedIn());
    }

    void wrongProxyPasswordIsRetriedWithoutHanging()
    {
        VXAP_REQUIRE_PROXY(ProxyKind::Microsocks);
        auto proxy = ProxyProcess::socks5(QStringLiteral("trader"), QStringLiteral("right"));
        QVERIFY2(proxy->isRunning(), qPrintable(proxy->logText()));
        QSignalSpy dropped(m_core->session.get(), &FeedSession::disconnected);
        start(through(ProxySettings::Socks5, proxy->port(), QStringLiteral("trader"), QStringLiteral("wrong")));
        QTRY_VERIFY_WITH_TIMEOUT(dropped.size() >= 2, 10000);
        QVERIFY(m_server->connectionIds().isEmpty());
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
        QVERIFY(ok.wait(15000));
        QVERIFY(m_server->connectionIds().value(0) != first);
        QVERIFY(m_core->session->loggedIn());
    }
};

QTEST_GUILESS_MAIN(tst_ProxySession)
#include "tst_proxysession.moc"
