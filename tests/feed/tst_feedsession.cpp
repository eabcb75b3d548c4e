// The client core against the simulated service over loopback: login,
// refusal, the requests after login, heartbeats, framing faults, stalls,
// redirects and reconnection.

#include "feed/core/AnalysisWindows.h"
#include "feed/core/FeedConnection.h"
#include "feed/core/FeedSession.h"
#include "feed/core/MessageDispatcher.h"
#include "feed/core/ServerTargets.h"
#include "foundation/C_REGISTER.h"
#include "foundation/Edition.h"
#include "foundation/EditionText.h"
#include "platform/AppMessage.h"
#include "sim/SimEncoder.h"
#include "sim/SimServer.h"
#include "support/SessionFakes.h"

#include <QHostInfo>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace vxap;
using namespace vxap::sim;

using FakeUi = vxap::test::FakeSessionUi;
using vxap::test::RecordingWindow;

namespace {
// Fills only the account name and password; every other LoginInputs field keeps its default value.
LoginInputs account(const QString& name, const QString& password)
{
    LoginInputs in;
    in.account = name;
    in.password = password;
    return in;
}
} // namespace

// Each test gets a new settings folder, simulated server and client chain from init(), and
// cleanup() takes them down again. The session borrows raw pointers to the connection, dispatcher,
// windows and UI fake, so it must always be destroyed before them.
class tst_FeedSession : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Listens on a loopback port chosen in init(). makeClient() reads that port, so the server
    // must exist before the client does.
    std::unique_ptr<SimServer> m_server;
    std::unique_ptr<FeedConnection> m_connection;
    std::unique_ptr<MessageDispatcher> m_dispatcher;
    std::unique_ptr<FeedSession> m_session;
    // Its child source returns only m_window, so every frame the dispatcher hands on is recorded
    // in m_window.received.
    AnalysisWindows m_windows;
    RecordingWindow m_window;
    // Records statuses, alerts, errors, dialogs and closes. Logins queued in m_ui.logins answer
    // the login dialog in turn; once the queue is empty the dialog is cancelled.
    FakeUi m_ui;
    // The client reads time only through the lambda set in makeClient(). Tests move it by hand, in
    // tick() and in the stall test, instead of waiting in real time.
    quint32 m_clock = 100000;

    // Connects the parts in the order they depend on each other: connection, then the dispatcher
    // as its frame handler, then the session over both. With fixedTarget false the session keeps
    // its built-in address list. The 50 ms retry keeps the reconnection tests short.
    void makeClient(bool fixedTarget = true)
    {
        m_connection = std::make_unique<FeedConnection>();
        m_connection->setClock([this] { return m_clock; });
        m_dispatcher = std::make_unique<MessageDispatcher>(&m_windows);
        m_connection->setFrameHandler(m_dispatcher.get());
        m_session = std::make_unique<FeedSession>(m_connection.get(), m_dispatcher.get(), &m_windows, &m_ui);
        if (fixedTarget)
            m_session->setFixedTarget({ QStringLiteral("127.0.0.1"), m_server->port() });
        m_session->setConnectRetryMs(50);
    }
    // The built-in address list with a resolver that knows no name: as on a
    // machine without DNS. Returns the names asked for, as they are asked.
    std::shared_ptr<QStringList> withoutNameResolution()
    {
        // The old session still points at the connection and dispatcher that makeClient() is about
        // to replace, so it has to go first.
        m_session.reset();
        makeClient(false);
        auto asked = std::make_shared<QStringList>();
        // Records the name at once, then reports HostNotFound on a later pass of the event loop,
        // so the failure reaches the session asynchronously. The timer is tied to the session's
        // context object, so it is dropped if that object is destroyed first.
        m_session->setHostLookup([asked](const QString& host, QObject* context, auto done) {
            asked->append(host);
            QTimer::singleShot(0, context, [host, done] {
                QHostInfo info;
                info.setHostName(host);
                info.setError(QHostInfo::HostNotFound);
                info.setErrorString(QStringLiteral("Host not found"));
                done(info);
            });
        });
        return asked;
    }
    // True only when one single status line contains every part. Parts spread over several lines
    // do not count. With an empty parts list it is true as soon as any status exists, because
    // all_of over nothing is true.
    bool anyStatusContains(const QStringList& parts) const
    {
        for (const QString& s : m_ui.statuses) {
            if (std::all_of(parts.begin(), parts.end(), [&s](const QString& p) { return s.contains(p); }))
                return true;
        }
        return false;
    }
    // Logs in and returns the server's connection id.
    int login()
    {
        // The spy is created before the sequence starts, so an acceptance that arrives quickly is
        // still caught.
        QSignalSpy accepted(m_session.get(), &FeedSession::loginSucceeded);
        m_ui.logins << account("demo", "demo1234");
        m_session->runLoginSequence();
        // Returns -1 if no login succeeds within 10 s. It also returns -1 if the server then
        // reports no connection.
        if (!accepted.wait(10000))
            return -1;
        return m_server->connectionIds().value(0, -1);
    }
    // One keep-alive period on the client's clock.
    void tick()
    {
        // Moves the client's clock on by one second. It then waits up to 5 s until the session has
        // either added a status or lost the connection, so each call is one step the client has
        // acted on.
        m_clock += 1000;
        const qsizetype before = m_ui.statuses.size();
        QTRY_VERIFY_WITH_TIMEOUT(m_ui.statuses.size() > before || !m_connection->isConnected(), 5000);
    }
    // Codes of the requests the server saw on this connection, in order of arrival. Requests with
    // code 29 are left out unless withKeepAlive is set.
    QList<int> requestCodes(int id, bool withKeepAlive = false)
    {
        QList<int> codes;
        for (const SimRequest& r : m_server->requests(id)) {
            if (withKeepAlive || r.code != 29)
                codes << r.code;
        }
        return codes;
    }

private Q_SLOTS:
    // A fresh temporary settings location keeps stored values from leaking between tests. The
    // windows object is replaced, so its child source has to be installed again. The server
    // listens before makeClient() reads its port.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        setSettingsLocation(settingsLocationInDir(m_dir->path()));
        setEditions(parseEditionSwitches({ "vxap" }, "zh_TW"));
        m_ui = FakeUi();
        m_window.received.clear();
        m_windows = AnalysisWindows();
        m_windows.setChildSource([this] { return QList<QObject*> { &m_window }; });
        m_server = std::make_unique<SimServer>();
        QVERIFY(m_server->listen());
        makeClient();
    }
    // Dependents are reset before the objects they point at: the session first, the settings
    // folder last.
    void cleanup()
    {
        m_session.reset();
        m_dispatcher.reset();
        m_connection.reset();
        m_server.reset();
        m_dir.reset();
    }

    // One row per edition. `done` is the status text the client is expected to show after a
    // successful login in that edition's script.
    void loginAndRequestsInOrder_data()
    {
        QTest::addColumn<bool>("traditional");
        QTest::addColumn<QString>("done");
        QTest::newRow("Simplified edition") << false << QString::fromUtf8("权限检查完成");
        QTest::newRow("Traditional edition") << true << QString::fromUtf8("權限檢查完成");
    }
    void loginAndRequestsInOrder()
    {
        QFETCH(bool, traditional);
        QFETCH(QString, done);
        // The client's edition comes from the switches, and the server is set to the matching
        // edition, so both sides use the same script.
        setEditions(
            parseEditionSwitches(traditional ? QStringList { "vxap", "TAIWAN" } : QStringList { "vxap" }, "zh_TW"));
        m_server->setEdition(traditional ? SimEdition::Traditional : SimEdition::Simplified);
        m_server->setNewestVersion("2.2196");
        // After login the test expects this index to be written to the ServerCount setting as "6".
        m_session->setServerIndex(6);
        const int id = login();
        QVERIFY(id > 0);
        QVERIFY(m_session->loggedIn());
        QVERIFY(m_ui.statuses.contains(done));
        QCOMPARE(ReadSetting(QString(), "ServerCount"), QStringLiteral("6"));
        // The version request comes first, then the login, then the lists.
        QTRY_COMPARE(requestCodes(id).size(), 10);
        // This is the only place where code-29 requests are kept, and the very first request on
        // the connection must be one of them.
        QCOMPARE(requestCodes(id, true).first(), 29);
        QCOMPARE(requestCodes(id), (QList<int> { 24, 27, 32, 32, 33, 34, 35, 31, 36, 36 }));
        const QList<SimRequest> all = m_server->requests(id);
        QList<QByteArray> bodies;
        // Skipping codes 29 and 24 leaves the bodies starting with the one sent under code 27.
        for (const SimRequest& r : all)
            if (r.code != 29 && r.code != 24)
                bodies << r.body;
        QCOMPARE(bodies.first(), QByteArray("AllStock"));
        QCOMPARE(bodies.at(1), QByteArray("Request BS;"));
        // The expected text goes through toWire(), so the comparison is made on the bytes sent,
        // not on the QString.
        QCOMPARE(bodies.last(), "Request select stock " + toWire(QString::fromUtf8("即時")) + ";");
        QVERIFY(m_ui.alerts.isEmpty()); // no newer version offered
    }

    void refusedLoginShowsTheDialogAgain()
    {
        QSignalSpy failed(m_session.get(), &FeedSession::loginFailed);
        // The wrong password makes the server refuse the login.
        m_ui.logins << account("demo", "wrong");
        m_session->runLoginSequence();
        QVERIFY(failed.wait(10000));
        QVERIFY(!m_session->loggedIn());
        QCOMPARE(m_ui.statuses.last(), QString::fromUtf8("权限检查有误"));
        // The alert shows the refusal payload minus its last byte.
        QCOMPARE(m_ui.alerts, QList<QByteArray> { m_server->loginRefusalPayload().chopped(1) });
        // The login sequence runs again: the dialog comes back (and is cancelled).
        QTRY_COMPARE(m_ui.dialogs, 2);
        // One close is expected: the session ends the refused connection once.
        QCOMPARE(m_ui.closes, 1);
        QTRY_VERIFY(!m_connection->isConnected());
    }

    // Each row breaks one rule for the account: a full stop in the name, or a password or name of
    // 21 characters.
    void invalidAccountsNeverConnect_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::newRow("full stop in the name") << "de.mo"
                                               << "x";
        QTest::newRow("21-character password") << "demo" << QString(21, 'p');
        QTest::newRow("21-character name") << QString(21, 'n') << "x";
    }
    void invalidAccountsNeverConnect()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        // Watches the server, so any connection attempt made despite the bad input would be seen.
        QSignalSpy connected(m_server.get(), &SimServer::clientConnected);
        m_ui.logins << account(name, password);
        m_session->runLoginSequence();
        // The error is already there right after runLoginSequence() returns, before anything has
        // gone over the network.
        QCOMPARE(m_ui.errors.size(), 1);
        QTRY_COMPARE(m_ui.dialogs, 2); // asked again
        // Waits 300 ms to confirm that no connection arrives.
        QVERIFY(!connected.wait(300));
    }

    void heartbeatLossCountsDownAndReconnects()
    {
        // A 50 ms interval makes the first heartbeat arrive quickly.
        m_server->setHeartbeatInterval(50);
        const int id = login();
        QVERIFY(id > 0);
        QSignalSpy beats(m_server.get(), &SimServer::heartbeatSent);
        // At least one heartbeat must arrive before they stop, so the countdown starts from its
        // full value.
        QVERIFY(beats.wait(2000));
        m_server->stopHeartbeats();
        QTRY_COMPARE(m_session->heartbeatCountdown(), 20); // the last heartbeat arrived
        // Recorded so the test can check that the reconnection moves on to exactly the next index.
        const quint16 index = m_session->serverIndex();
        QSignalSpy dropped(m_session.get(), &FeedSession::disconnected);
        const qsizetype start = m_ui.statuses.size();
        // From 20 down to 0 takes 21 keep-alive steps, and the step after that drops the
        // connection. Up to 25 ticks leave some slack.
        for (int i = 0; i < 25 && dropped.isEmpty(); ++i)
            tick();
        QCOMPARE(dropped.size(), 1);
        // Every keep-alive showed the countdown, five seconds a step, down to 0.
        QStringList countdown;
        // Only the countdown statuses end in ')'. A countdown of 20 is shown as 100 and one of 0
        // as 0, so the expected values are 100, 95, …, 0: 21 entries.
        for (const QString& s : m_ui.statuses.mid(start))
            if (s.endsWith(QLatin1Char(')')))
                countdown << s;
        QStringList expected;
        for (int c = 100; c >= 0; c -= 5)
            expected << QString::fromUtf8("权限检查完成(%1)").arg(c);
        QCOMPARE(countdown.mid(0, expected.size()), expected);
        QVERIFY(m_ui.statuses.mid(start).contains(QString::fromUtf8("服务器已终止连线...")));
        QCOMPARE(m_session->serverIndex(), quint16(index + 1));
        // Reconnected and logged in on a new connection.
        QTRY_VERIFY_WITH_TIMEOUT(m_session->loggedIn(), 10000);
        // The server holds exactly one connection, and its id differs from the old one, so the old
        // connection is gone.
        QCOMPARE(m_server->connectionIds().size(), 1);
        QVERIFY(m_server->connectionIds().first() != id);
    }

    void framesSurviveAnyCutting()
    {
        const int id = login();
        QVERIFY(id > 0);
        // Heartbeats stop, so the frames sent below are the only traffic the test waits on.
        m_server->stopHeartbeats();
        const QByteArray a = "2330;612.00;1000;";
        const QByteArray b = "2317;101.50;2000;";
        // One byte per receive.
        m_server->sendSplit(id, SimEncoder::frame(2, SimEncoder::compressZlib(a), SimCompression::Plain), 1, 25);
        // One frame of type 2 sent one byte per write; its zlib payload has to arrive as a.
        QTRY_COMPARE_WITH_TIMEOUT(m_window.received.size(), 1, 10000);
        // Garbage first, then two frames in one write.
        m_server->sendGarbage(id, 40, 7);
        // b is sent as type 2 and a as type 1 in one write.
        QVERIFY(m_server->sendTwoMessages(id, 2, b, 1, a));
        QTRY_COMPARE(m_window.received.size(), 3);
        // A bad length is dropped and the next frame still gets through.
        m_server->sendInvalidLength(id);
        QVERIFY(m_server->sendMessage(id, 2, b));
        QTRY_COMPARE(m_window.received.size(), 4);
        // The first number is the value the window records, not the wire type. Type 2 arrives as 0
        // and type 1 as 3, so the three sends give (0,a), (0,b), (3,a), (0,b).
        const QList<QPair<int, QByteArray>> expected { { 0, a }, { 0, b }, { 3, a }, { 0, b } };
        QCOMPARE(m_window.received, expected);
        // Neither the garbage nor the bad length dropped the connection.
        QVERIFY(m_connection->isConnected());
    }

    void largestFrameIsAccepted()
    {
        const int id = login();
        QVERIFY(id > 0);
        m_server->stopHeartbeats();
        // Two ticks without heartbeats pull the countdown below 20. A later return to 20 can then
        // only come from the large frame.
        tick();
        tick();
        QVERIFY(m_session->heartbeatCountdown() < 20);
        // Type 5 is not compressed: 32767 plain bytes (0xFF 0x7F).
        QVERIFY(m_server->sendFrame(id, 5, QByteArray(32767, '1'), SimCompression::Plain));
        // Back to 20 means the largest frame was read as traffic.
        QTRY_COMPARE(m_session->heartbeatCountdown(), 20);
    }

    void stalledPayloadDropsTheConnection()
    {
        const int id = login();
        QVERIFY(id > 0);
        m_server->stopHeartbeats();
        QSignalSpy dropped(m_session.get(), &FeedSession::disconnected);
        QVERIFY(m_server->stallFrame(id, 2, "2330;stalled;", 400, 8));
        // Payload state: the header has been read and the payload is still incomplete when the
        // clock is moved.
        QTRY_COMPARE(m_connection->reader().state(), FrameReader::Payload);
        m_clock += 15001; // the client's clock runs past the limit while the payload waits
        QVERIFY(dropped.wait(5000));
        // The rest of the payload may or may not have arrived before the drop, so zero or one
        // frame is accepted.
        QVERIFY(m_window.received.isEmpty() || m_window.received.size() == 1);
        // And the client comes back.
        QTRY_VERIFY_WITH_TIMEOUT(m_session->loggedIn(), 10000);
    }

    void reconnectNeverContinuesAnOldFrame()
    {
        const int id = login();
        QVERIFY(id > 0);
        QVERIFY(m_server->cutMidFrame(id, 2, SimEncoder::compressZlib(QByteArray(2000, 'c')), 600));
        // First the cut ends the login, then the reconnection restores it.
        QTRY_VERIFY_WITH_TIMEOUT(!m_session->loggedIn(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(m_session->loggedIn(), 10000);
        const int second = m_server->connectionIds().value(0);
        QVERIFY(second != id);
        // A fresh frame on the new connection must arrive intact, with no bytes left over from the
        // cut frame in front of it.
        QVERIFY(m_server->sendMessage(second, 2, "fresh;"));
        QTRY_COMPARE(m_window.received.size(), 1);
        QCOMPARE(m_window.received.first().second, QByteArray("fresh;"));
    }

    void redirectMovesToTheOtherServer()
    {
        // A second server on its own port; the redirect sends the client there.
        SimServer other;
        QVERIFY(other.listen());
        const int id = login();
        QVERIFY(id > 0);
        QSignalSpy otherLogin(&other, &SimServer::loginChecked);
        QVERIFY(m_server->redirect(id, "127.0.0.1:" + QByteArray::number(other.port())));
        QVERIFY(otherLogin.wait(10000));
        // The third argument of loginChecked is true: the login on the other server was accepted.
        QCOMPARE(otherLogin.first().at(2).toBool(), true);
        QTRY_VERIFY(m_session->loggedIn());
        // The session now counts the other server as its target.
        QCOMPARE(m_session->lastTarget()->port, other.port());
    }

    void serviceMessagesAfterLogin()
    {
        // The test expects the second entry of this list to be stored as P1.
        m_server->setAddressList({ "a.example:80", "b.example:18543" });
        // The test expects the update address from the RB_UPDATE entry, connect1 from
        // CONNECTURL_1, two groups in table 1, and "Metals", the part after the colon, first in
        // table 2.
        m_server->setAccountConfiguration({ "3;RB_UPDATE http://update.example/get;CONNECTURL_1 vxap-alt.example",
            "4;01 Cement;02 Food:A1 Metals", "0;" + toWire(QString::fromUtf8("歡迎")) });
        const int id = login();
        QVERIFY(id > 0);
        QTRY_COMPARE(m_session->serviceAddresses().update, QByteArray("http://update.example/get"));
        QCOMPARE(m_session->connect1(), QStringLiteral("vxap-alt.example"));
        QCOMPARE(ReadSetting("ChinaProvider", "P1"), QStringLiteral("b.example:18543"));
        QTRY_COMPARE(m_session->groupTable1().size(), 2);
        QCOMPARE(m_session->groupTable2().first().name, QByteArray("Metals"));
        QTRY_COMPARE(ReadSetting("Common", "ChinaLoginMemoContent"), QString::fromUtf8("歡迎"));
    }

    // Without name resolution every attempt waits its interval, tries the
    // next address and says which name failed and why.
    void failedLookupRetriesTheNextAddress()
    {
        // The real address list is used, and no name resolves.
        const auto asked = withoutNameResolution();
        m_session->setConnectRetryMs(100);
        m_session->setServerIndex(1);
        m_ui.logins << account("demo", "demo1234");
        m_session->runLoginSequence();
        QTRY_VERIFY_WITH_TIMEOUT(asked->size() >= 3, 10000);
        // Index 1, 2, 3: open.c.<1>, server1.c.<2>, open1.c.<1>.
        QVERIFY(asked->at(0).startsWith(QLatin1String("open.c.")));
        // Each failure moves the index on by one, so three lookups cover indexes 1, 2 and 3 in
        // that order.
        QVERIFY(asked->at(1).startsWith(QLatin1String("server1.c.")));
        QVERIFY(asked->at(2).startsWith(QLatin1String("open1.c.")));
        // At least 3, since the attempts keep going while the test checks.
        QVERIFY(m_session->serverIndex() >= 3);
        QVERIFY(anyStatusContains(
            { QString::fromUtf8("解析有误,请检查线路."), asked->at(0), QString::fromUtf8("找不到主机名称") }));
        QVERIFY(m_session->connectionProblem().contains(QString::fromUtf8("找不到主机名称")));
        // The failure kind is kept for the last attempt, not only as text.
        QCOMPARE(m_session->lastFailure(), ConnectFailure::NameNotFound);
        // While it waits the timer is never a busy loop.
        QVERIFY(!m_session->connectTimer().isActive() || m_session->connectTimer().interval() > 0);
    }

    // A remembered address stands in for a name that cannot be resolved.
    void failedLookupFallsBackToTheRememberedAddress()
    {
        // Only one name is ever asked for, because the fallback takes over after the first
        // failure.
        const auto asked = withoutNameResolution();
        rememberResolvedAddress(0x7F000001, m_server->port());
        QSignalSpy accepted(m_session.get(), &FeedSession::loginSucceeded);
        m_ui.logins << account("demo", "demo1234");
        m_session->runLoginSequence();
        QVERIFY(accepted.wait(10000));
        // The remembered address is used after the first failed lookup instead of trying the next
        // name.
        QCOMPARE(asked->size(), 1);
        QVERIFY(m_ui.statuses.contains(QString::fromUtf8("使用内定地址连线...")));
        QCOMPARE(m_session->lastTarget(), (ServerTarget { QStringLiteral("127.0.0.1"), m_server->port() }));
        // The failed lookup leaves no problem text behind, because the connection was made in the
        // end.
        QVERIFY(m_session->connectionProblem().isEmpty()); // reached after all
    }

    // Nothing listens: the status names the address and the refusal, and
    // the attempts go on.
    void refusedPortIsNamedAndRetried()
    {
        // Takes a free port and closes it again, so the connection on it is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        m_session->setFixedTarget({ QStringLiteral("127.0.0.1"), port });
        QSignalSpy problems(m_session.get(), &FeedSession::connectionProblemChanged);
        const quint16 index = m_session->serverIndex();
        m_ui.logins << account("demo", "demo1234");
        m_session->runLoginSequence();
        // Two further attempts past the start show that the refusal is retried.
        QTRY_VERIFY_WITH_TIMEOUT(m_session->serverIndex() >= index + 2, 10000);
        const QString where = QStringLiteral("127.0.0.1:%1").arg(port);
        QVERIFY(anyStatusContains({ QString::fromUtf8("连结有误,重试中..."), where, QString::fromUtf8("连线被拒绝") }));
        QCOMPARE(m_session->lastFailure(), ConnectFailure::Refused);
        // The problem is reported once, however many attempts fail the same way.
        QCOMPARE(problems.size(), 1); // said once, not at every attempt
        // The test expects "eeConnect" as the reply text after a refused connection.
        QCOMPARE(m_session->replyText(), QByteArray("eeConnect"));
    }

    // A disabled retry (no automatic reconnection) never starts the timer.
    void noRetryWhileReconnectionIsOff()
    {
        // The first attempt fails on the name lookup.
        const auto asked = withoutNameResolution();
        m_ui.logins << account("demo", "demo1234");
        m_session->runLoginSequence();
        QTRY_COMPARE(asked->size(), 1);
        // No login is queued for the dialog, so relink() ends in a cancelled dialog.
        m_session->relink(); // the dialog comes back (and is cancelled): no automatic retry
        // No further lookup may appear within 1.5 s.
        QVERIFY(!QTest::qWaitFor([&] { return asked->size() > 1; }, 1500));
        QVERIFY(!m_session->connectTimer().isActive());
    }

    void ipv6Target_data()
    {
        QTest::addColumn<QString>("host");
        // Both spellings of the host must reach the same IPv6 loopback server.
        QTest::newRow("bare") << "::1";
        QTest::newRow("in brackets") << "[::1]";
    }
    void ipv6Target()
    {
        QFETCH(QString, host);
        SimServer v6;
        if (!v6.listen(0, QHostAddress(QHostAddress::LocalHostIPv6)))
            QSKIP("no IPv6 loopback here");
        m_session->setFixedTarget({ host, v6.port() });
        QSignalSpy accepted(m_session.get(), &FeedSession::loginSucceeded);
        m_ui.logins << account("demo", "demo1234");
        m_session->runLoginSequence();
        QVERIFY(accepted.wait(10000));
        // The socket really went to ::1, so IPv6 was used.
        QCOMPARE(m_connection->socket()->peerAddress(), QHostAddress(QHostAddress::LocalHostIPv6));
    }

    void offlineSendsNothing()
    {
        const int id = login();
        QVERIFY(id > 0);
        m_server->stopHeartbeats();
        // Waits until the ten requests after login have settled, so the count taken next is
        // stable.
        QTRY_COMPARE(requestCodes(id).size(), 10);
        const qsizetype before = m_server->requests(id).size();
        // With offline mode on, the request below must not reach the server.
        m_connection->setOfflineMode(true);
        m_session->sendTextRequest(29, "2.2196");
        QVERIFY(!QTest::qWaitFor([&] { return m_server->requests(id).size() > before; }, 300));
    }
};

// A core application without widgets: the event loop that sockets, timers and spies need.
QTEST_GUILESS_MAIN(tst_FeedSession)
#include "tst_feedsession.moc"
