// The simulated service seen from outside: the server itself, driven by a
// small client written from the protocol rules (support/ClientWireBytes.h:
// its own scrambling, request building and frame cutting), so that the
// server's code is never its own judge.

#include "foundation/ServiceConstants.h"
#include "sim/SimEncoder.h"
#include "sim/SimHttpTunnel.h"
#include "sim/SimRequestParser.h"
#include "sim/SimServer.h"
#include "support/ClientWireBytes.h"
#include "support/NoiseBytes.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

#include <lzo/lzo1x.h>

using namespace vxap::test;
using vxap::sim::SimCompression;
using vxap::sim::SimEdition;
using vxap::sim::SimEncoder;
using vxap::sim::SimRequest;
using vxap::sim::SimServer;
using vxap::sim::SimStockFormat;
using vxap::sim::SimStockTable;
using vxap::sim::SimTunnelPost;

// Lets the two enums be used as QTest data columns.
Q_DECLARE_METATYPE(SimCompression)
Q_DECLARE_METATYPE(SimEdition)

namespace {

// An upper bound for every wait; a passing test returns as soon as its condition holds.
constexpr int kWaitMs = 5000;

// A plain socket client that records everything it reads. It keeps the raw bytes, the descrambled
// bytes, the size and time of each read, and the frames its own FrameCutter cuts, each with the
// time it was completed.
class TestClient : public QObject {
public:
    TestClient()
    {
        // Each read is handled in the same order. raw keeps the bytes as they came, for the tunnel
        // tests where response headers are not scrambled. received keeps the descrambled bytes,
        // and the cutter is given the read's number so every frame knows which read completed it.
        connect(&socket, &QTcpSocket::readyRead, this, [this] {
            const QByteArray wire = socket.readAll();
            raw += wire;
            ++reads;
            readSizes.append(static_cast<int>(wire.size()));
            readTimes.append(clock.elapsed());
            received += clientDescramble(wire);
            for (const Frame& frame : cutter.feed(clientDescramble(wire), reads)) {
                frames.append(frame);
                frameTimes.append(clock.elapsed());
            }
        });
        // All times in readTimes and frameTimes are milliseconds since the client was built.
        clock.start();
    }

    bool connectTo(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        // Blocks for at most kWaitMs; false means no connection was made.
        return socket.waitForConnected(kWaitMs);
    }
    void send(const QByteArray& wire)
    {
        socket.write(wire);
        // flush writes at once instead of waiting for the event loop.
        socket.flush();
    }
    bool waitForFrames(int count)
    {
        // qWaitFor runs the event loop, so readyRead keeps feeding frames while it waits.
        return QTest::qWaitFor([&] { return frames.size() >= count; }, kWaitMs);
    }
    bool waitForDisconnect()
    {
        return QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, kWaitMs);
    }
    // Frame types in order of arrival.
    QList<int> types() const
    {
        QList<int> out;
        for (const Frame& frame : frames)
            out.append(frame.type);
        return out;
    }

    QTcpSocket socket;
    FrameCutter cutter;
    QByteArray raw; // every byte as received
    QByteArray received; // every byte, descrambled
    QList<Frame> frames;
    QList<qint64> frameTimes;
    QList<qint64> readTimes;
    QList<int> readSizes;
    int reads = 0;
    QElapsedTimer clock;
};

// What a client in tunnel mode keeps of the stream: each "HTTP/1.1 200 OK"
// up to and including the next empty line is taken out and the bytes
// around it joined. Counts the headers taken out.
QByteArray withoutResponseHeaders(const QByteArray& raw, int* headers = nullptr)
{
    static const QByteArray status = "HTTP/1.1 200 OK";
    QByteArray kept;
    // Walks the bytes in two states. Outside a header, the status line starts one; inside, bytes
    // are skipped up to the blank line. For example "HTTP/1.1 200 OK\r\nA: b\r\n\r\nXY" keeps "XY"
    // and counts 1 header.
    bool inHeader = false;
    int count = 0;
    for (qsizetype i = 0; i < raw.size();) {
        if (!inHeader && raw.mid(i, status.size()) == status) {
            inHeader = true;
            ++count;
            i += status.size();
        } else if (inHeader) {
            // A header ends at the first "\r\n\r\n", which is skipped along with it.
            if (raw.mid(i, 4) == "\r\n\r\n") {
                inHeader = false;
                i += 4;
            } else {
                ++i;
            }
        } else {
            // Bytes outside headers are kept in order, so a frame split by a header comes out
            // whole again.
            kept += raw[i++];
        }
    }
    if (headers)
        *headers = count;
    return kept;
}

// Headers are taken out of the raw bytes before descrambling, because they arrive as plain text.
// Frames are cut from the start of the given bytes, with read index 0.
QList<Frame> tunnelFrames(const QByteArray& raw)
{
    FrameCutter cutter;
    return cutter.feed(clientDescramble(withoutResponseHeaders(raw)), 0);
}

// Writes the bytes in pieces, each after the server has read the piece
// before, so that every piece reaches it in a receive of its own.
bool sendInPieces(SimServer& server, int id, TestClient& client, const QByteArray& bytes, int pieceSize)
{
    for (qsizetype at = 0; at < bytes.size(); at += pieceSize) {
        const QByteArray piece = bytes.mid(at, pieceSize);
        // The piece counts as received once the server's byte count for this connection has grown
        // by exactly its size. Only then is the next piece written, so two pieces never share one
        // receive.
        const qint64 expected = server.bytesReceived(id) + piece.size();
        client.send(piece);
        // A connection the server has closed also ends the wait, so inputs that get dropped do not
        // run into the timeout. false means the timeout ran out.
        if (!QTest::qWaitFor([&] { return server.bytesReceived(id) == expected || !server.isConnected(id); }, kWaitMs))
            return false;
    }
    return true;
}

} // namespace

// Runs the whole server on localhost through TestClient. The tests cover logins and what follows
// them, timers, request recording, HTTP tunnel connections, the server's fault-injection calls,
// and the standalone program.
class TestSimServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    // Server
    void loginAccepted_data();
    void loginAccepted();
    void loginRefused_data();
    void loginRefused();
    void accountMessagesFollowTheLoginReply();
    void stockTableFollowsTheAccountConfiguration_data();
    void stockTableFollowsTheAccountConfiguration();
    void marketListsAfterLoginOnRequestAndOnTheInterval();
    void heartbeatsGoToLoggedInConnectionsOnly();
    void heartbeatsStopAndStart();
    void requestsAreRecordedInOrder();
    void brokenRequestStreamDropsTheConnection();

    // HTTP tunnel connections
    void tunnelLogin_data();
    void tunnelLogin();
    void tunnelAnswersEachPostAsItsHeaderEnds();
    void tunnelKeepAliveGetsItsOwnHeader();
    void tunnelBadInputDropsTheConnection_data();
    void tunnelBadInputDropsTheConnection();

    // Fault injection
    void cutMidFrame();
    void stalledFrameHoldsBackLaterOutput();
    void garbageAndBadHeadersBeforeAFrame_data();
    void garbageAndBadHeadersBeforeAFrame();
    void splitWritesArriveAsSeparateReceives();
    void twoMessagesInOneWrite();
    void redirectIsPlainHostAndPort();
    void dropAllConnectionsKeepsRecords();
    void frameSplitByHeader_data();
    void frameSplitByHeader();

    // Standalone executable
    void executableServesUntilTerminated();

private:
    // Connects a test client and returns the server's number for it.
    static int connectClient(SimServer& server, TestClient& client);
};
// lzo_init has to succeed before any LZO function is used. The two encoders must also produce
// bytes, since expected texts below are built with them.
void TestSimServer::initTestCase()
{
    QVERIFY(lzo_init() == LZO_E_OK);
    QCOMPARE(crc16Arc("123456789"), quint16(0xBB3D)); // the reference's check value
    QVERIFY(!big5(u"使用中").isEmpty());
    QVERIFY(!gbk(u"使用中").isEmpty());
}

// The spy is set up before connecting so the clientConnected signal cannot be missed. Returns -1
// if either wait times out, otherwise the number the signal carries.
int TestSimServer::connectClient(SimServer& server, TestClient& client)
{
    QSignalSpy connected(&server, &SimServer::clientConnected);
    if (!client.connectTo(server.port()))
        return -1;
    if (!QTest::qWaitFor([&] { return !connected.isEmpty(); }, kWaitMs))
        return -1;
    return connected.takeFirst().at(0).toInt();
}

// --- Server -------------------------------------------------------------------

void TestSimServer::loginAccepted_data()
{
    QTest::addColumn<SimEdition>("edition");
    QTest::addColumn<bool>("afterHours");
    QTest::addColumn<SimCompression>("compression");
    QTest::addColumn<QByteArray>("expected");

    // The login reply continues after the status text with ";", the newest version, then each user
    // page as number, name and codes, each closed by ';'. A page with no codes is just its number
    // and name.
    const QByteArray traditionalPages = ";2.3001;0," + big5(u"自選一") + ",2330,2317;7," + big5(u"權證") + ";";
    const QByteArray simplifiedPages = ";2.3001;0," + gbk(u"自选一") + ",2330,2317;7," + gbk(u"权证") + ";";

    // Traditional texts are Big5 and Simplified texts are GBK; the after-hours flag adds the
    // marker to the status text.
    QTest::newRow("traditional, lzo") << SimEdition::Traditional << false << SimCompression::Lzo
                                      << big5(u"使用中") + traditionalPages;
    QTest::newRow("traditional, after hours, zlib")
        << SimEdition::Traditional << true << SimCompression::Zlib << big5(u"使用中(盤後)") + traditionalPages;
    QTest::newRow("simplified, lzo") << SimEdition::Simplified << false << SimCompression::Lzo
                                     << gbk(u"使用中") + simplifiedPages;
    // The after-hours marker is the GBK form of 盤後, the bytes the
    // Simplified client compares.
    QTest::newRow("simplified, after hours, zlib")
        << SimEdition::Simplified << true << SimCompression::Zlib << gbk(u"使用中(盤後)") + simplifiedPages;
}

void TestSimServer::loginAccepted()
{
    QFETCH(SimEdition, edition);
    QFETCH(bool, afterHours);
    QFETCH(SimCompression, compression);
    QFETCH(QByteArray, expected);

    SimServer server;
    QVERIFY(server.listen());
    server.setEdition(edition);
    server.setAfterHours(afterHours);
    server.setCompression(compression);
    // This version string appears in the expected reply right after the status text.
    server.setNewestVersion("2.3001");
    const bool traditional = edition == SimEdition::Traditional;
    server.setUserStockPages(
        { { 0, traditional ? QStringLiteral("自選一") : QStringLiteral("自选一"), { "2330", "2317" } },
            { 7, traditional ? QStringLiteral("權證") : QStringLiteral("权证"), {} } });
    QSignalSpy checked(&server, &SimServer::loginChecked);

    TestClient client;
    const int id = connectClient(server, client);
    // Any id above 0 also shows connectClient did not return -1.
    QVERIFY(id > 0);
    QVERIFY(!server.isLoggedIn(id));
    // loginRequests writes a keep-alive (code 29) and then the login (code 24); tunnelLogin shows
    // these two requests.
    client.send(loginRequests("demo", "demo1234"));
    QVERIFY(client.waitForFrames(1));

    const Frame reply = client.frames.first();
    QCOMPARE(reply.type, 0);
    // A zlib stream with the default window starts with 0x78, which is 'x', while the LZO payload
    // must not. So the first byte shows which compression was used.
    QCOMPARE(reply.payload.startsWith('x'), compression == SimCompression::Zlib);
    QCOMPARE(unpack(reply.payload), expected);
    QCOMPARE(checked.size(), 1);
    QCOMPARE(checked.first().at(0).toInt(), id);
    // loginChecked carries the connection's number, the account as read from the body, and whether
    // it was accepted.
    QCOMPARE(checked.first().at(1).toByteArray(), QByteArray("demo"));
    QCOMPARE(checked.first().at(2).toBool(), true);
    QVERIFY(server.isLoggedIn(id));
    QCOMPARE(server.accountOf(id), QByteArray("demo"));
    QVERIFY(!server.isTunnel(id));
    QVERIFY(server.tunnelPosts(id).isEmpty());
}

void TestSimServer::loginRefused_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("account");

    // The account column is what loginChecked must report. It is empty where the body cannot be
    // read as "RBh", account, comma, password.
    QTest::newRow("wrong password") << loginBody("demo", "demo12345") << QByteArray("demo");
    QTest::newRow("unknown account") << loginBody("guest", "demo1234") << QByteArray("guest");
    // Account names are compared case-sensitively.
    QTest::newRow("account differs in case") << loginBody("Demo", "demo1234") << QByteArray("Demo");
    QTest::newRow("empty password") << loginBody("demo", "") << QByteArray("demo");
    QTest::newRow("no brand tag") << QByteArray("XXhdemo,demo1234") << QByteArray();
    QTest::newRow("no comma") << QByteArray("RBhdemodemo1234") << QByteArray();
    QTest::newRow("empty body") << QByteArray() << QByteArray();
}

void TestSimServer::loginRefused()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, account);

    SimServer server;
    QVERIFY(server.listen());
    server.setEdition(SimEdition::Traditional);
    QSignalSpy checked(&server, &SimServer::loginChecked);
    TestClient client;
    const int id = connectClient(server, client);
    QVERIFY(id > 0);
    // Only the login request is sent, with no keep-alive before it.
    client.send(shortRequest(24, body));
    QVERIFY(client.waitForFrames(1));

    QCOMPARE(client.frames.first().type, 0);
    const QByteArray refusal = unpack(client.frames.first().payload);
    // The refusal text is the reply's first field, closed by ';'.
    QCOMPARE(refusal, big5(u"帳號或密碼錯誤") + ';');
    QCOMPARE(checked.size(), 1);
    QCOMPARE(checked.first().at(1).toByteArray(), account);
    QCOMPARE(checked.first().at(2).toBool(), false);
    QVERIFY(!server.isLoggedIn(id));
    // A refused login leaves the connection open.
    QVERIFY(server.isConnected(id));
}

void TestSimServer::accountMessagesFollowTheLoginReply()
{
    SimServer server;
    QVERIFY(server.listen());
    // The account table replaces the demo account. The password keeps its commas, so the account
    // ends at the first comma of the body.
    server.setAccounts({ { "alice", "pw,with,commas" } });
    const QByteArray memo = "0;" + gbk(u"欢迎使用");
    // The address list goes out as one type-239 frame, its entries joined by ';'.
    server.setAddressList({ "127.0.0.1:18543", "localhost:80" });
    server.setAccountConfiguration(
        { memo, "1;Help=http://help.example/;", "3;RB_ABOUT http://about.example/", "4;A1 Cement;B2 Food:C3 Chips;" });

    TestClient client;
    const int id = connectClient(server, client);
    QVERIFY(id > 0);
    // The configured table replaces the demo account.
    client.send(loginRequests("demo", "demo1234"));
    QVERIFY(client.waitForFrames(1));
    QCOMPARE(unpack(client.frames.first().payload), gbk(u"帐号或密码错误") + ';');
    client.send(shortRequest(24, loginBody("alice", "pw,with,commas")));
    // Seven frames: the refusal, the accepted reply, the address list, and one type-253 frame for
    // each configuration text.
    QVERIFY(client.waitForFrames(7));

    // The configuration texts arrive unchanged and in the order they were set.
    QCOMPARE(client.types(), (QList<int> { 0, 0, 239, 253, 253, 253, 253 }));
    QVERIFY(unpack(client.frames[1].payload).startsWith(gbk(u"使用中") + ';'));
    QCOMPARE(unpack(client.frames[2].payload), QByteArray("127.0.0.1:18543;localhost:80"));
    QCOMPARE(unpack(client.frames[3].payload), memo);
    QCOMPARE(unpack(client.frames[4].payload), QByteArray("1;Help=http://help.example/;"));
    QCOMPARE(unpack(client.frames[5].payload), QByteArray("3;RB_ABOUT http://about.example/"));
    QCOMPARE(unpack(client.frames[6].payload), QByteArray("4;A1 Cement;B2 Food:C3 Chips;"));

    // Without configuration a login brings the reply alone: a message sent
    // right after it is the next frame.
    SimServer bare;
    QVERIFY(bare.listen());
    TestClient other;
    const int otherId = connectClient(bare, other);
    other.send(loginRequests("demo", "demo1234"));
    // The login state is read on the server, so the marker is only sent after the login has been
    // handled.
    QVERIFY(QTest::qWaitFor([&] { return bare.isLoggedIn(otherId); }, kWaitMs));
    // sendMessage returns true when the connection is open; the 241 frame is the marker.
    QVERIFY(bare.sendMessage(otherId, 241, "next"));
    QVERIFY(other.waitForFrames(2));
    QCOMPARE(other.types(), (QList<int> { 0, 241 }));
}

void TestSimServer::stockTableFollowsTheAccountConfiguration_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("ownGroups");
    QTest::addColumn<bool>("states");
    QTest::addColumn<QList<int>>("types");
    // Each row gives the frame types that must follow a login for that stock-table format.
    QTest::newRow("paged 237, the table's groups")
        << int(SimStockFormat::Paged237) << false << true << QList<int> { 0, 253, 237, 237, 237, 254 };
    QTest::newRow("single, configured groups")
        << int(SimStockFormat::Single) << true << true << QList<int> { 0, 253, 3, 254 };
    // Without states the type-254 frame is left out.
    QTest::newRow("paged 238, no states")
        << int(SimStockFormat::Paged238) << false << false << QList<int> { 0, 253, 238, 238, 238 };
}

void TestSimServer::stockTableFollowsTheAccountConfiguration()
{
    QFETCH(int, format);
    QFETCH(bool, ownGroups);
    QFETCH(bool, states);
    QFETCH(QList<int>, types);
    SimServer server;
    QVERIFY(server.listen());
    // With heartbeats stopped, no type-5 frames mix into the counted list.
    server.stopHeartbeats();
    const QByteArray groups = "4;A1 Cement:A101 Mill;";
    if (ownGroups)
        server.setAccountConfiguration({ groups });
    // The table settings, with states on or off as the row says.
    server.setStockTable({ SimStockFormat(format), 40, 100, 3, states });
    // The server's own table is used to build the payloads the frames must carry.
    const SimStockTable table = server.stockTable();

    TestClient client;
    const int id = connectClient(server, client);
    QVERIFY(id > 0);
    client.send(loginRequests("demo", "demo1234"));
    // Nothing else comes with the burst: a message sent after the login is
    // the next frame.
    QVERIFY(QTest::qWaitFor([&] { return server.isLoggedIn(id); }, kWaitMs));
    QVERIFY(server.sendMessage(id, 241, "next"));
    // The burst plus the marker. Since the marker must come last, any extra frame in the burst
    // would show up in the type list.
    QVERIFY(client.waitForFrames(int(types.size()) + 1));
    QCOMPARE(client.types(), types + QList<int> { 241 });

    // The default user page holds codes of the table.
    const QByteArray reply = unpack(client.frames[0].payload);
    // The default user page lists five sample codes from the table, each separated by ','.
    QVERIFY(reply.contains(',' + table.sampleCodes(5).join(',') + ';'));
    // Configured groups replace the table's own group configuration in the type-253 frame.
    QCOMPARE(unpack(client.frames[1].payload), ownGroups ? groups : table.groupConfiguration());
    const auto f = SimStockFormat(format);
    const QList<QByteArray> expected
        = f == SimStockFormat::Single ? QList<QByteArray> { table.singlePayload() } : table.pagedPayloads(f, 40);
    for (qsizetype i = 0; i < expected.size(); ++i)
        QCOMPARE(unpack(client.frames[2 + i].payload), expected[i]);
    // When present, the states frame is the last of the row's types.
    if (states)
        QCOMPARE(unpack(client.frames[types.size() - 1].payload), table.statesPayloads().first());
}

void TestSimServer::marketListsAfterLoginOnRequestAndOnTheInterval()
{
    SimServer server;
    vxap::sim::SimStockTableSettings stocks;
    stocks.format = vxap::sim::SimStockFormat::Paged237;
    stocks.count = 120;
    server.setStockTable(stocks);
    server.setLiveRate(0);
    // The interval is an hour, so during this first part of the test lists are sent only because
    // of the login.
    server.setMarketLists(true, 3600000, true);
    QVERIFY(server.listen());
    TestClient client;
    const int id = connectClient(server, client);
    QVERIFY(id > 0);
    client.send(loginRequests("demo", "demo1234"));
    const auto countOf = [&client](int type) { return int(client.types().count(type)); };
    // Twenty type-30 frames mark the end of the lists sent after login.
    QVERIFY(QTest::qWaitFor([&] { return countOf(30) == 20; }, kWaitMs));
    // After the stock table and its states, every list; the twenty
    // categorised lists last.
    QList<int> lists = client.types();
    // The lists start at the first type-8 frame. That gives 30 frames: the ten checked here, then
    // the twenty type-30 frames.
    lists = lists.mid(lists.indexOf(8));
    QCOMPARE(lists.mid(0, 10), (QList<int> { 8, 10, 11, 4, 7, 15, 15, 22, 26, 27 }));
    QCOMPARE(lists.size(), 30);
    // No categorised list may come before the lists begin.
    QVERIFY(!client.types().mid(0, client.types().indexOf(8)).contains(30));

    // Single lists on request.
    const struct {
        quint8 code;
        QByteArray text;
        int type;
        bool real;
    } requests[] = {
        { 31, "Request realtime energy", 7, false },
        { 32, "Request BS", 8, false },
        { 32, "Request Synthesis", -1, false },
        { 34, "Request gain money list", 10, false },
        { 35, "Request gain percent list", 11, false },
        { 36, "Request select stock " + gbk(u"盤後"), 15, false },
        { 36, "Request select stock " + gbk(u"即時"), 15, true },
    };
    for (const auto& r : requests) {
        const qsizetype before = client.frames.size();
        const qsizetype asked = server.requests(id).size();
        client.send(shortRequest(r.code, r.text + ';'));
        // A marker after it: whatever the request brought comes first.
        QVERIFY(QTest::qWaitFor([&] { return server.requests(id).size() > asked; }, kWaitMs));
        QVERIFY(server.sendMessage(id, 241, "marker"));
        // One more frame than before when the request brings nothing, two when it brings a list.
        QVERIFY(client.waitForFrames(int(before) + (r.type < 0 ? 1 : 2)));
        const QList<int> answer = client.types().mid(before);
        QCOMPARE(answer.last(), 241);
        QCOMPARE(answer.size(), r.type < 0 ? 1 : 2);
        if (r.type >= 0) {
            QCOMPARE(answer.first(), r.type);
            // Only the real-time stock selection answer contains "REAL".
            QCOMPARE(unpack(client.frames[before].payload).contains("REAL"), r.real);
        }
    }

    // On the interval, again without the screening results.
    QSignalSpy sent(&server, &SimServer::marketListsSent);
    const qsizetype before = client.frames.size();
    // A 20 ms interval makes the timed send happen within the wait.
    server.setMarketLists(true, 20, true);
    QVERIFY(sent.wait(kWaitMs));
    // A timed send has 29 frames: the 30 after login less the type-27 screening results.
    QVERIFY(client.waitForFrames(int(before) + 29));
    const QList<int> again = client.types().mid(before, 29);
    QCOMPARE(again.mid(0, 9), (QList<int> { 8, 10, 11, 4, 7, 15, 15, 22, 26 }));
    QVERIFY(!again.contains(27));
    // Turns the timed lists off at the end of the test.
    server.setMarketLists(false);
}

void TestSimServer::heartbeatsGoToLoggedInConnectionsOnly()
{
    // 60 ms between heartbeats.
    constexpr int interval = 60;
    SimServer server;
    QVERIFY(server.listen());
    server.setHeartbeatInterval(interval);
    QSignalSpy sent(&server, &SimServer::heartbeatSent);

    TestClient idle;
    const int idleId = connectClient(server, idle);
    TestClient member;
    const int memberId = connectClient(server, member);
    QVERIFY(idleId > 0 && memberId > 0);
    member.send(loginRequests("demo", "demo1234"));
    QVERIFY(member.waitForFrames(5)); // the reply and four heartbeats

    QCOMPARE(member.frames.first().type, 0);
    for (int i = 1; i < 5; ++i) {
        QCOMPARE(member.frames[i].type, 5);
        // Each heartbeat's payload is a single plain byte, not compressed.
        QCOMPARE(member.frames[i].payload.size(), 1); // plain, one byte
    }
    // Paced by the interval, not sent in a burst (generous lower bound).
    const qint64 span = member.frameTimes[4] - member.frameTimes[1];
    // The lower bound is 70% of 180, which is 126 ms. It tolerates timer jitter but fails if the
    // heartbeats come in a burst.
    QVERIFY2(span >= 3 * interval * 7 / 10, qPrintable(QString::number(span)));

    // Every heartbeatSent signal names the logged-in client, never the idle one.
    for (const QList<QVariant>& args : std::as_const(sent))
        QCOMPARE(args.at(0).toInt(), memberId);
    // A client that never logged in gets no bytes at all.
    QVERIFY(idle.received.isEmpty());
}

void TestSimServer::heartbeatsStopAndStart()
{
    constexpr int interval = 40;
    SimServer server;
    QVERIFY(server.listen());
    server.setHeartbeatInterval(interval);
    TestClient client;
    const int id = connectClient(server, client);
    client.send(loginRequests("demo", "demo1234"));
    // The spy starts after the login was sent, and the first wait shows heartbeats are running.
    QSignalSpy sent(&server, &SimServer::heartbeatSent);
    QVERIFY(sent.wait(kWaitMs));

    server.stopHeartbeats();
    QVERIFY(!server.heartbeatsRunning());
    sent.clear();
    // After stopping, five intervals (200 ms) pass with no heartbeat.
    QVERIFY(!sent.wait(5 * interval));

    server.startHeartbeats();
    QVERIFY(server.heartbeatsRunning());
    QVERIFY(sent.wait(kWaitMs));
    // Heartbeats resume, and they go to the logged-in connection.
    QCOMPARE(sent.first().at(0).toInt(), id);
}

void TestSimServer::requestsAreRecordedInOrder()
{
    SimServer server;
    QVERIFY(server.listen());
    server.setEdition(SimEdition::Traditional);
    QSignalSpy received(&server, &SimServer::requestReceived);
    TestClient client;
    const int id = connectClient(server, client);
    client.send(loginRequests("demo", "demo1234"));
    QVERIFY(client.waitForFrames(1));

    // The client's after-login sequence, then a packed settings request;
    // written in odd pieces to cross request boundaries.
    const QByteArrayList bodies = { "AllStock", "Request BS;", "Request Synthesis;", "Request futures index;",
        "Request gain money list;", "Request gain percent list;", "Request realtime energy;",
        "Request select stock " + big5(u"盤後") + ";", "Request select stock " + big5(u"即時") + ";", "W0;Setup=1;" };
    // Codes match bodies one for one; the last entry, code 1, is sent packed and compressed.
    const QList<int> codes = { 27, 32, 32, 33, 34, 35, 31, 36, 36, 1 };
    QByteArray wire;
    for (int i = 0; i < 9; ++i)
        wire += shortRequest(static_cast<quint8>(codes[i]), bodies[i]);
    wire += packedRequest(1, bodies[9], true);
    // 7-byte writes cut across request boundaries, so the server has to reassemble requests.
    for (qsizetype at = 0; at < wire.size(); at += 7)
        client.send(wire.mid(at, 7));

    // 12 requests: the keep-alive and the login from loginRequests, then the ten written here.
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 12, kWaitMs);
    const QList<SimRequest> recorded = server.requests(id);
    QCOMPARE(recorded.size(), 12);
    // The first two recorded requests are the keep-alive (29) and the login (24).
    QCOMPARE(int(recorded[0].code), 29);
    QCOMPARE(int(recorded[1].code), 24);
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(int(recorded[i + 2].code), codes[i]);
        QCOMPARE(recorded[i + 2].unpacked, bodies[i]);
        // requestReceived carries the connection at index 0, the code at 2 and the unpacked body
        // at 3, in the order they were recorded.
        QCOMPARE(received[i + 2].at(0).toInt(), id);
        QCOMPARE(received[i + 2].at(2).toInt(), codes[i]);
        QCOMPARE(received[i + 2].at(3).toByteArray(), bodies[i]);
    }
    // The last one is the packed request, and it is recorded as compressed.
    QCOMPARE(int(recorded[11].requestClass), 6);
    QVERIFY(recorded[11].compressed);
}

void TestSimServer::brokenRequestStreamDropsTheConnection()
{
    SimServer server;
    QVERIFY(server.listen());
    QSignalSpy errors(&server, &SimServer::protocolError);
    QSignalSpy gone(&server, &SimServer::clientDisconnected);
    TestClient client;
    const int id = connectClient(server, client);

    QByteArray badCrc = packedRequest(1, "x;", true);
    // Flipping a bit in byte 4 changes the packed request's content so that its CRC no longer
    // matches.
    badCrc[4] = static_cast<char>(badCrc[4] ^ 0x10);
    client.send(shortRequest(29, "2.2196;") + badCrc);
    // A dropped request is reported as a protocol error.
    QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, kWaitMs);
    QVERIFY(server.isConnected(id)); // a bad CRC drops the request only

    // 0x63 is no class byte, so the request stream breaks and the connection is closed.
    client.send(clientScramble("\x63garbage"));
    QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 2, kWaitMs);
    // The second error's reason names the class byte.
    QVERIFY(errors[1].at(1).toString().contains(QLatin1String("class")));
    QVERIFY(client.waitForDisconnect());
    QTRY_COMPARE_WITH_TIMEOUT(gone.size(), 1, kWaitMs);
    QCOMPARE(gone.first().at(0).toInt(), id);
    QVERIFY(!server.isConnected(id));
    // Only the keep-alive was recorded; the bad request never was, and the garbage broke the
    // stream before any request could be cut from it.
    QCOMPARE(server.requests(id).size(), 1);
}

// --- HTTP tunnel connections ------------------------------------------------

void TestSimServer::tunnelLogin_data()
{
    QTest::addColumn<int>("opening"); // 0: none, 1: the client's own, 2: as tinyproxy passes it on
    QTest::addColumn<bool>("proxied"); // the later headers rewritten by a proxy
    QTest::addColumn<QList<int>>("cuts"); // where the request stream is cut into POST bodies
    QTest::addColumn<int>("pieceSize"); // 0: everything in one write
    QTest::addColumn<QList<int>>("posts"); // the POST each request begins in
    QTest::addColumn<bool>("ownPosts"); // each request in a POST of its own

    // Cutting at the keep-alive's size puts it alone in the first POST body.
    const int keepAlive = static_cast<int>(shortRequest(29, QByteArray(vxap::kClientVersion) + ';').size());
    QTest::newRow("a POST per request, one write")
        << 0 << false << QList<int> { keepAlive } << 0 << QList<int> { 1, 2 } << true;
    QTest::newRow("a POST per request, byte by byte")
        << 0 << false << QList<int> { keepAlive } << 1 << QList<int> { 1, 2 } << true;
    QTest::newRow("rewritten by a proxy, 5-byte writes")
        << 0 << true << QList<int> { keepAlive } << 5 << QList<int> { 1, 2 } << true;
    // With no cuts, both requests go in one POST.
    QTest::newRow("both requests in one POST") << 0 << false << QList<int> {} << 0 << QList<int> { 1, 1 } << false;
    // Cutting 5 bytes into the login splits it across two POSTs. It still counts as beginning in
    // POST 1, as does the keep-alive before it.
    QTest::newRow("login across two POSTs, 3-byte writes")
        << 0 << false << QList<int> { keepAlive + 5 } << 3 << QList<int> { 1, 1 } << false;
    // The opening request counts as POST 1, so the requests begin in POSTs 2 and 3.
    QTest::newRow("after the client's opening POST")
        << 1 << false << QList<int> { keepAlive } << 0 << QList<int> { 2, 3 } << true;
    QTest::newRow("after the opening POST, byte by byte")
        << 1 << false << QList<int> { keepAlive } << 1 << QList<int> { 2, 3 } << true;
    QTest::newRow("through tinyproxy") << 2 << false << QList<int> { keepAlive } << 0 << QList<int> { 2, 3 } << true;
}

void TestSimServer::tunnelLogin()
{
    QFETCH(int, opening);
    QFETCH(bool, proxied);
    QFETCH(QList<int>, cuts);
    QFETCH(int, pieceSize);
    QFETCH(QList<int>, posts);
    QFETCH(bool, ownPosts);

    SimServer server;
    QVERIFY(server.listen());
    server.stopHeartbeats();
    QSignalSpy postSpy(&server, &SimServer::tunnelRequestReceived);
    QSignalSpy checked(&server, &SimServer::loginChecked);
    TestClient client;
    const int id = connectClient(server, client);
    QVERIFY(id > 0);
    // Either piece by piece, each piece in a receive of its own, or in one write.
    const auto send = [&](const QByteArray& bytes) {
        if (pieceSize > 0)
            return sendInPieces(server, id, client, bytes, pieceSize);
        client.send(bytes);
        return true;
    };
    // The header the server answers each POST with; the tests compare raw bytes against it.
    const QByteArray answer = SimServer::tunnelResponseHeader();

    QByteArrayList headers;
    QList<int> lengths;
    QByteArray wire;
    if (opening > 0) {
        // The opening request goes alone; the client waits for its answer.
        QByteArray header = opening == 1 ? clientOpeningHeader(server.port()) : tinyproxyOpeningHeader(server.port());
        QVERIFY(send(header));
        // Until the answer arrives, raw holds nothing but that one response header.
        QTRY_COMPARE_WITH_TIMEOUT(client.raw, answer, kWaitMs);
        if (opening == 1)
            header.chop(1); // the blank after it belongs to no header
        else
            wire += ' '; // relayed after the rewritten request
        headers << header;
        // The opening request carries no body length, so -1 is recorded for it.
        lengths << -1;
    }
    const QByteArray stream = loginRequests("demo", "demo1234");
    qsizetype from = 0;
    // The stream's end is added as a final cut. Each piece between cuts gets its own POST header
    // carrying that piece's length.
    for (const qsizetype cut : cuts + QList<int> { static_cast<int>(stream.size()) }) {
        const QByteArray body = stream.mid(from, cut - from);
        const QByteArray header
            = proxied ? proxiedPostHeader(server.port(), body.size()) : clientPostHeader(server.port(), body.size());
        headers << header;
        lengths << static_cast<int>(body.size());
        wire += header + body;
        from = cut;
    }
    QVERIFY(send(wire));

    QTRY_COMPARE_WITH_TIMEOUT(checked.size(), 1, kWaitMs);
    QVERIFY(checked.first().at(2).toBool());
    QVERIFY(server.isTunnel(id));
    // Wait until the login reply can be cut from the tunnel stream.
    QVERIFY(QTest::qWaitFor([&] { return !tunnelFrames(client.raw).isEmpty(); }, kWaitMs));

    // One response header per POST, all before the login reply, which is
    // all that follows them.
    const QByteArray answers = answer.repeated(headers.size());
    QVERIFY(client.raw.startsWith(answers));
    const QByteArray rest = client.raw.mid(answers.size());
    // The rest holds no response header at all.
    QCOMPARE(withoutResponseHeaders(rest), rest);
    const QList<Frame> frames = tunnelFrames(rest);
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames.first().type, 0);
    QVERIFY(unpack(frames.first().payload).startsWith(gbk(u"使用中") + ';'));
    // The rest is exactly one frame: its 4 header bytes plus its payload.
    QCOMPARE(rest.size(), 4 + frames.first().payload.size());

    // Every POST reported with its header as received and its length.
    QCOMPARE(postSpy.size(), headers.size());
    const QList<SimTunnelPost> recorded = server.tunnelPosts(id);
    QCOMPARE(recorded.size(), headers.size());
    // bodyOffset is the running sum of the body lengths before a POST. The opening's -1 counts as
    // 0.
    qint64 bodyOffset = 0;
    for (qsizetype i = 0; i < headers.size(); ++i) {
        QCOMPARE(postSpy[i].at(0).toInt(), id);
        QCOMPARE(postSpy[i].at(1).toByteArray(), headers[i]);
        QCOMPARE(postSpy[i].at(2).toInt(), lengths[i]);
        QCOMPARE(recorded[i].header, headers[i]);
        QCOMPARE(recorded[i].contentLength, lengths[i]);
        QCOMPARE(recorded[i].bodyOffset, bodyOffset);
        bodyOffset += qMax(0, lengths[i]);
    }

    // The requests, and the POST each came in.
    const QList<SimRequest> requests = server.requests(id);
    QCOMPARE(requests.size(), 2);
    QCOMPARE(int(requests[0].code), 29);
    QCOMPARE(int(requests[1].code), 24);
    QCOMPARE(requests[1].body, loginBody("demo", "demo1234"));
    for (qsizetype i = 0; i < requests.size(); ++i) {
        QCOMPARE(requests[i].post, posts[i]);
        // POST numbers count from 1, so number 1 is at index 0.
        const SimTunnelPost& post = recorded[requests[i].post - 1];
        // A request has its own POST when that POST's body starts at the request and is exactly as
        // long as the request.
        const bool own = post.bodyOffset == requests[i].streamOffset && post.contentLength == requests[i].wireSize;
        QCOMPARE(own, ownPosts);
    }
}

void TestSimServer::tunnelAnswersEachPostAsItsHeaderEnds()
{
    SimServer server;
    QVERIFY(server.listen());
    server.stopHeartbeats();
    TestClient client;
    const int id = connectClient(server, client);
    const QByteArray stream = loginRequests("demo", "demo1234");
    const QByteArray header = clientPostHeader(server.port(), stream.size());
    const QByteArray answer = SimServer::tunnelResponseHeader();

    // The kind is decided on the first bytes as they come.
    QVERIFY(sendInPieces(server, id, client, "PO", 2));
    QVERIFY(server.isConnected(id));
    QVERIFY(!server.isTunnel(id));
    // Once "POST " is complete, the connection becomes a tunnel.
    QVERIFY(sendInPieces(server, id, client, "ST ", 3));
    QVERIFY(server.isTunnel(id));

    // Nothing is answered before the header is complete, and the answer
    // comes before any body byte is sent (a proxy waits for it).
    QVERIFY(sendInPieces(server, id, client, header.mid(5, header.size() - 6), 1000));
    // Without the header's last byte no POST is recorded yet.
    QVERIFY(server.tunnelPosts(id).isEmpty());
    QVERIFY(sendInPieces(server, id, client, header.right(1), 1));
    // The response header arrives by itself, before any body byte has been written.
    QTRY_COMPARE_WITH_TIMEOUT(client.raw, answer, kWaitMs);

    QVERIFY(sendInPieces(server, id, client, stream, 1000));
    QVERIFY(QTest::qWaitFor([&] { return !tunnelFrames(client.raw).isEmpty(); }, kWaitMs));
    QVERIFY(client.raw.startsWith(answer));
    int answers = 0;
    withoutResponseHeaders(client.raw, &answers);
    // One POST gets exactly one response header.
    QCOMPARE(answers, 1);
    QVERIFY(server.isLoggedIn(id));
}

void TestSimServer::tunnelKeepAliveGetsItsOwnHeader()
{
    SimServer server;
    QVERIFY(server.listen());
    server.stopHeartbeats();
    TestClient client;
    const int id = connectClient(server, client);
    const QByteArray keepAlive = shortRequest(29, QByteArray(vxap::kClientVersion) + ';');
    const QByteArray login = shortRequest(24, loginBody("demo", "demo1234"));
    const QByteArray answer = SimServer::tunnelResponseHeader();
    client.send(clientPostHeader(server.port(), keepAlive.size()) + keepAlive
        + clientPostHeader(server.port(), login.size()) + login);
    // Wait for the login reply, then note how many bytes have arrived so far.
    QVERIFY(QTest::qWaitFor([&] { return tunnelFrames(client.raw).size() == 1; }, kWaitMs));
    const qsizetype afterLogin = client.raw.size();

    // The keep-alive causes no message; its POST still gets its header.
    client.send(clientPostHeader(server.port(), keepAlive.size()) + keepAlive);
    // The keep-alive's POST adds exactly one response header and nothing else.
    QTRY_COMPARE_WITH_TIMEOUT(client.raw.size(), afterLogin + answer.size(), kWaitMs);
    QCOMPARE(client.raw.mid(afterLogin), answer);

    // Later frames just follow in the same stream, heartbeats included.
    QVERIFY(server.sendMessage(id, 241, "after the keep-alive"));
    // Heartbeats every 30 ms, so two arrive within the wait.
    server.setHeartbeatInterval(30);
    server.startHeartbeats();
    QVERIFY(QTest::qWaitFor([&] { return tunnelFrames(client.raw).size() >= 4; }, kWaitMs));
    const QList<Frame> frames = tunnelFrames(client.raw);
    QCOMPARE(frames[0].type, 0);
    QCOMPARE(frames[1].type, 241);
    QCOMPARE(unpack(frames[1].payload), QByteArray("after the keep-alive"));
    QCOMPARE(frames[2].type, 5);
    QCOMPARE(frames[3].type, 5);
    int answers = 0;
    withoutResponseHeaders(client.raw, &answers);
    // Three POSTs, three response headers, while the messages and heartbeats get none.
    QCOMPARE(answers, 3);

    const QList<SimRequest> requests = server.requests(id);
    QCOMPARE(requests.size(), 3);
    QCOMPARE(int(requests[2].code), 29);
    // The second keep-alive came in the third POST.
    QCOMPARE(requests[2].post, 3);
    QCOMPARE(server.tunnelPosts(id).size(), 3);
}

void TestSimServer::tunnelBadInputDropsTheConnection_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("tunnel");
    QTest::addColumn<int>("answered"); // response headers written before the drop
    QTest::addColumn<QString>("reason");

    const QByteArray keepAlive = shortRequest(29, QByteArray(vxap::kClientVersion) + ';');
    const QByteArray brokenBody = clientScramble("\x63garbage");
    // 20000 padding bytes with no end of header go past the 16 KB header limit.
    QTest::newRow("header over 16 KB") << "POST / HTTP/1.1\r\nX-Pad: " + QByteArray(20000, 'a') << true << 0
                                       << "longer than";
    // A body length of 60001 is one more than the 60000 allowed.
    QTest::newRow("Content-Length over 60000") << clientPostHeader(18543, 60001) << true << 0 << "Content-Length";
    QTest::newRow("non-numeric Content-Length")
        << QByteArray("POST / HTTP/1.1\r\nContent-Length: abc\r\n\r\n") << true << 0 << "Content-Length";
    // The opening request is answered first, so one response header is written before the drop.
    QTest::newRow("no Content-Length after the opening POST")
        << clientOpeningHeader(18543) + "POST / HTTP/1.1\r\nHost: h\r\n\r\n"
        << true << 1 << "Content-Length";
    // After "POST " the connection is a tunnel, so the scrambled requests that follow are read as
    // header text and refused.
    QTest::newRow("scrambled requests after POST ")
        << "POST " + loginRequests("demo", "demo1234") << true << 0 << "byte 0x";
    // The good POST is answered, then a GET where the next POST should begin ends the connection.
    QTest::newRow("something else after a good POST") << clientPostHeader(18543, keepAlive.size()) + keepAlive
            + "GET / HTTP/1.1\r\n\r\n" << true << 1 << "not a POST";
    // The POST is answered, but its body fails as a request stream does, on the class byte.
    QTest::newRow("body that breaks the request stream")
        << clientPostHeader(18543, brokenBody.size()) + brokenBody << true << 1 << "class";
    // "PUT" starts with P but does not complete "POST ", so the connection stays plain. Its first
    // byte is then refused as a class byte.
    QTest::newRow("raw connection beginning with P") << QByteArray("PUT / HTTP/1.1\r\n\r\n") << false << 0 << "class";
}

void TestSimServer::tunnelBadInputDropsTheConnection()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, tunnel);
    QFETCH(int, answered);
    QFETCH(QString, reason);

    SimServer server;
    QVERIFY(server.listen());
    QSignalSpy errors(&server, &SimServer::protocolError);
    QSignalSpy gone(&server, &SimServer::clientDisconnected);
    TestClient client;
    const int id = connectClient(server, client);
    client.send(input);

    QVERIFY(client.waitForDisconnect());
    QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, kWaitMs);
    QCOMPARE(errors.first().at(0).toInt(), id);
    QVERIFY2(errors.first().at(1).toString().contains(reason), qPrintable(errors.first().at(1).toString()));
    QTRY_COMPARE_WITH_TIMEOUT(gone.size(), 1, kWaitMs);
    QVERIFY(!server.isConnected(id));
    QCOMPARE(server.isTunnel(id), tunnel);
    // Before the drop the client receives only the expected number of response headers, nothing
    // else.
    QCOMPARE(client.raw, SimServer::tunnelResponseHeader().repeated(answered));

    // The server goes on serving.
    TestClient next;
    const int nextId = connectClient(server, next);
    const QByteArray stream = loginRequests("demo", "demo1234");
    next.send(clientPostHeader(server.port(), stream.size()) + stream);
    QVERIFY(QTest::qWaitFor([&] { return server.isLoggedIn(nextId); }, kWaitMs));
    QVERIFY(server.isTunnel(nextId));
}

// --- Fault injection --------------------------------------------------------

void TestSimServer::cutMidFrame()
{
    SimServer server;
    QVERIFY(server.listen());
    TestClient client;
    const int id = connectClient(server, client);
    const QByteArray payload = noise(40, 11);

    QVERIFY(server.cutMidFrame(id, 6, payload));
    QVERIFY(client.waitForDisconnect());
    // Header and half the payload, then the end of the connection.
    QCOMPARE(client.received, (QByteArray("\x08\x1E\x28\x00", 4) + payload.left(20)));
    QVERIFY(client.frames.isEmpty());
    // The cutter is left holding a frame it never completes.
    QVERIFY(client.cutter.midFrame());
    QVERIFY(!server.isConnected(id));
}

void TestSimServer::stalledFrameHoldsBackLaterOutput()
{
    constexpr int stall = 400;
    SimServer server;
    QVERIFY(server.listen());
    // Heartbeats every 30 ms, so several fall due during the 400 ms stall.
    server.setHeartbeatInterval(30);
    TestClient client;
    const int id = connectClient(server, client);
    client.send(loginRequests("demo", "demo1234"));
    QVERIFY(client.waitForFrames(2)); // the reply and a heartbeat

    const QByteArray payload = noise(300, 13);
    // The stall comes after the first 100 bytes of the frame. After the 4 header bytes that leaves
    // 96 payload bytes, with length 0x2C, 0x01 = 300.
    QVERIFY(server.stallFrame(id, 6, payload, stall, 100));
    // Header (type 6, length 300) and 96 payload bytes, then nothing.
    const QByteArray part = QByteArray("\x08\x1E\x2C\x01", 4) + payload.left(96);
    QVERIFY(QTest::qWaitFor([&] { return client.received.endsWith(part); }, kWaitMs));
    const qint64 partAt = client.clock.elapsed();

    QVERIFY(QTest::qWaitFor([&] { return client.types().contains(6); }, kWaitMs));
    const qsizetype stalled = client.types().indexOf(6);
    QCOMPARE(client.frames[stalled].payload, payload);
    // The frame completes no sooner than 80% of the stall, which is 320 ms, after its first part
    // arrived.
    QVERIFY2(client.frameTimes[stalled] - partAt >= stall * 8 / 10,
        qPrintable(QString::number(client.frameTimes[stalled] - partAt)));
    // Heartbeats due during the stall came after the frame, not inside it.
    QVERIFY(client.waitForFrames(static_cast<int>(stalled) + 2));
    // Heartbeats that fell due during the stall come right after the frame.
    QCOMPARE(client.frames[stalled + 1].type, 5);
    // No heartbeat was written inside the stalled frame, or the cutter would have rejected a
    // header.
    QCOMPARE(client.cutter.rejectedHeaders(), 0);
}

void TestSimServer::garbageAndBadHeadersBeforeAFrame_data()
{
    // Each row gives garbage bytes sent first and the two length bytes of a bad type-2 header,
    // with -1 meaning no header.
    QTest::addColumn<int>("garbage");
    QTest::addColumn<int>("lengthLow");
    QTest::addColumn<int>("lengthHigh");

    QTest::newRow("garbage only") << 700 << -1 << -1;
    // Lengths 0, a high byte of 0x80, and 0xFF 0xFF are each a header the cutter must reject.
    QTest::newRow("length 0") << 0 << 0x00 << 0x00;
    QTest::newRow("high byte 0x80") << 0 << 0x00 << 0x80;
    QTest::newRow("high byte 0xFF") << 0 << 0xFF << 0xFF;
    QTest::newRow("garbage and a bad header") << 50 << 0x10 << 0x90;
}

void TestSimServer::garbageAndBadHeadersBeforeAFrame()
{
    QFETCH(int, garbage);
    QFETCH(int, lengthLow);
    QFETCH(int, lengthHigh);

    SimServer server;
    QVERIFY(server.listen());
    TestClient client;
    const int id = connectClient(server, client);
    if (garbage > 0)
        server.sendGarbage(id, garbage, 42);
    if (lengthLow >= 0)
        server.sendInvalidLength(id, 2, static_cast<quint8>(lengthLow), static_cast<quint8>(lengthHigh));
    // A real frame after the bad bytes; the cutter must still find it.
    QVERIFY(server.sendMessage(id, 255, "127.0.0.1:80"));
    QVERIFY(client.waitForFrames(1));

    QCOMPARE(client.frames.size(), 1);
    QCOMPARE(client.frames.first().type, 255);
    QCOMPARE(client.frames.first().payload, QByteArray("127.0.0.1:80"));
    QCOMPARE(client.cutter.rejectedHeaders(), lengthLow >= 0 ? 1 : 0);
    if (lengthLow >= 0) {
        const QByteArray header = client.received.mid(garbage, 4);
        // The bad header sits right after the garbage, with the row's two length bytes.
        QCOMPARE(header, (QByteArray("\x08\x1A", 2) + char(lengthLow) + char(lengthHigh)));
    }
    // The garbage has no 0x08 byte, the first byte of each descrambled header shown here, so the
    // cutter never takes garbage for the start of a frame.
    QVERIFY(!client.received.left(garbage).contains('\x08'));
}

void TestSimServer::splitWritesArriveAsSeparateReceives()
{
    SimServer server;
    QVERIFY(server.listen());
    TestClient client;
    const int id = connectClient(server, client);
    // 4 header bytes plus the 10 bytes of "alert text".
    const QByteArray wire = SimEncoder::frame(241, "alert text"); // 14 bytes
    QCOMPARE(wire.size(), 14);

    server.sendSplit(id, wire, 1, 15);
    QVERIFY(client.waitForFrames(1));
    QCOMPARE(client.frames.first().type, 241);
    QCOMPARE(client.frames.first().payload, QByteArray("alert text"));
    QCOMPARE(client.received.size(), 14);
    // Paced writes: most bytes come in a receive of their own.
    QVERIFY2(client.reads >= 7, qPrintable(QString::number(client.reads)));
    // The first read is a single byte.
    QCOMPARE(client.readSizes.first(), 1);
}

void TestSimServer::twoMessagesInOneWrite()
{
    SimServer server;
    QVERIFY(server.listen());
    server.setCompression(SimCompression::Zlib);
    TestClient client;
    const int id = connectClient(server, client);

    // Both frames must come in one read: the first compressed, the second a plain heartbeat.
    QVERIFY(server.sendTwoMessages(id, 241, "first", 5, "1"));
    QVERIFY(client.waitForFrames(2));
    QCOMPARE(client.types(), (QList<int> { 241, 5 }));
    QCOMPARE(unpack(client.frames[0].payload), QByteArray("first"));
    QCOMPARE(client.frames[1].payload, QByteArray("1"));
    QCOMPARE(client.reads, 1);
    // Both frames were completed by the same read.
    QCOMPARE(client.frames[0].readIndex, client.frames[1].readIndex);
}

void TestSimServer::redirectIsPlainHostAndPort()
{
    SimServer server;
    QVERIFY(server.listen());
    server.setCompression(SimCompression::Zlib);
    TestClient client;
    const int id = connectClient(server, client);

    QVERIFY(server.redirect(id, "127.0.0.1:18544"));
    QVERIFY(client.waitForFrames(1));
    QCOMPARE(client.frames.first().type, 255);
    // The redirect payload is plain host and port even though zlib is set.
    QCOMPARE(client.frames.first().payload, QByteArray("127.0.0.1:18544"));
    // The client reconnects itself; the server keeps the line open.
    QVERIFY(server.isConnected(id));
}

void TestSimServer::dropAllConnectionsKeepsRecords()
{
    SimServer server;
    QVERIFY(server.listen());
    QSignalSpy gone(&server, &SimServer::clientDisconnected);
    TestClient first;
    TestClient second;
    const int firstId = connectClient(server, first);
    const int secondId = connectClient(server, second);
    first.send(loginRequests("demo", "demo1234"));
    QVERIFY(first.waitForFrames(1));
    // Connection numbers are listed in the order the clients connected.
    QCOMPARE(server.connectionIds(), (QList<int> { firstId, secondId }));

    server.dropAllConnections();
    QVERIFY(first.waitForDisconnect());
    QVERIFY(second.waitForDisconnect());
    QTRY_COMPARE_WITH_TIMEOUT(gone.size(), 2, kWaitMs);
    QVERIFY(server.connectionIds().isEmpty());
    // After the drop the login state is gone, but the two recorded requests and the account stay.
    QVERIFY(!server.isLoggedIn(firstId));
    QCOMPARE(server.requests(firstId).size(), 2);
    QCOMPARE(server.accountOf(firstId), QByteArray("demo"));

    // Still listening: a new client gets the next number.
    TestClient third;
    // Numbers are not reused: the new client gets the next one.
    QCOMPARE(connectClient(server, third), secondId + 1);
    // Sending to a closed connection is refused.
    QVERIFY(!server.sendMessage(firstId, 241, "late"));
}

void TestSimServer::frameSplitByHeader_data()
{
    QTest::addColumn<int>("splitAt");
    QTest::addColumn<bool>("accepted");

    // The frame is 4 header bytes and 40 payload bytes.
    QTest::newRow("before the frame") << 0 << true;
    QTest::newRow("inside the frame header") << 2 << true;
    QTest::newRow("between frame header and payload") << 4 << true;
    QTest::newRow("inside the payload") << 24 << true;
    QTest::newRow("after the last byte") << 44 << true;
    QTest::newRow("before the start") << -1 << false;
    QTest::newRow("past the end") << 45 << false;
}

void TestSimServer::frameSplitByHeader()
{
    QFETCH(int, splitAt);
    QFETCH(bool, accepted);

    SimServer server;
    QVERIFY(server.listen());
    // No heartbeats, so the only frames are the login reply, the split frame and the redirect.
    server.stopHeartbeats();
    TestClient client;
    const int id = connectClient(server, client);
    const QByteArray stream = loginRequests("demo", "demo1234");
    // A tunnel login, so the server has a response header to split the frame with.
    client.send(clientPostHeader(server.port(), stream.size()) + stream);
    QVERIFY(QTest::qWaitFor([&] { return tunnelFrames(client.raw).size() == 1; }, kWaitMs));
    // Bytes from here on come after the login reply.
    const qsizetype start = client.raw.size();

    const QByteArray payload = noise(40, 17);
    const QByteArray plainFrame = QByteArray("\x08\x1E\x28\x00", 4) + payload; // type 6, length 40
    QCOMPARE(server.sendFrameSplitByHeader(id, 6, payload, splitAt), accepted);
    // The redirect is a plain frame that marks the end of the output to wait for.
    QVERIFY(server.redirect(id, "127.0.0.1:1")); // a plain message to end on
    QVERIFY(QTest::qWaitFor([&] { return tunnelFrames(client.raw).size() == (accepted ? 3 : 2); }, kWaitMs));

    const QByteArray answer = SimServer::tunnelResponseHeader();
    const QByteArray sent = client.raw.mid(start);
    if (accepted) {
        // The response header sits at splitAt within the frame's bytes.
        QCOMPARE(sent.mid(splitAt, answer.size()), answer);
        // The bytes before splitAt and the 44 - splitAt after the header together form the frame.
        // For splitAt 24 that is 24 bytes, the header, then 20 bytes.
        const QByteArray joined = sent.left(splitAt) + sent.mid(splitAt + answer.size(), plainFrame.size() - splitAt);
        QCOMPARE(clientDescramble(joined), plainFrame);
    }
    const QList<Frame> frames = tunnelFrames(sent);
    QCOMPARE(frames.size(), accepted ? 2 : 1);
    if (accepted) {
        QCOMPARE(frames[0].type, 6);
        QCOMPARE(frames[0].payload, payload);
    }
    QCOMPARE(frames.last().type, 255);
    int answers = 0;
    withoutResponseHeaders(sent, &answers);
    // Only an accepted split writes a response header; a refused one writes nothing.
    QCOMPARE(answers, accepted ? 1 : 0);
}

// --- Standalone executable --------------------------------------------------

void TestSimServer::executableServesUntilTerminated()
{
    // Beside the client binary (ctest says where), else one folder up from
    // the test.
    const QString clientBinary = qEnvironmentVariable("VXAP_BINARY");
    const QString folder = clientBinary.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/..")
                                                  : QFileInfo(clientBinary).absolutePath();
    // The program must sit in that folder.
    const QString program = folder + QStringLiteral("/vxap-sim");
    QVERIFY2(QFileInfo::exists(program), "build the vxap-sim target first");

    QProcess process;
    // Port 0 lets the system pick free ports. The account "bob:pa:ss" is bob with password
    // "pa:ss", as the login below shows.
    process.start(program,
        { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--edition"), QStringLiteral("traditional"),
            QStringLiteral("--account"), QStringLiteral("bob:pa:ss"), QStringLiteral("--heartbeat"),
            QStringLiteral("50"), QStringLiteral("--ranking-port"), QStringLiteral("0") });
    QVERIFY(process.waitForStarted(kWaitMs));
    QByteArray banner;
    // Standard output is read until the first line is complete.
    QVERIFY(QTest::qWaitFor(
        [&] {
            banner += process.readAllStandardOutput();
            return banner.contains('\n');
        },
        kWaitMs));
    // The port is the text after the banner's last ':'.
    const QByteArray portText = banner.mid(banner.lastIndexOf(':') + 1).trimmed();
    bool ok = false;
    const quint16 port = portText.toUShort(&ok);
    QVERIFY2(ok && port > 0, banner.constData());

    TestClient client;
    QVERIFY(client.connectTo(port));
    client.send(loginRequests("demo", "wrong")); // refused: a wrong password
    QVERIFY(client.waitForFrames(1));
    // The refusal is in Big5, the traditional edition's code page.
    QCOMPARE(unpack(client.frames[0].payload), big5(u"帳號或密碼錯誤") + ';');
    client.send(shortRequest(24, loginBody("bob", "pa:ss")));
    // Frames 2 to 7 follow the reply; the refusal is frame 0.
    QVERIFY(client.waitForFrames(8)); // the reply, the stock table and a heartbeat
    QVERIFY(unpack(client.frames[1].payload).startsWith(big5(u"使用中") + ';'));
    // By default the ranking service's address, the group tables, 200 stocks
    // in two pages of type 237 and their states follow the reply.
    QCOMPARE(client.types().mid(2, 6), (QList<int> { 253, 253, 237, 237, 254, 5 }));
    // The first type-253 frame gives the ranking service's address on localhost.
    QVERIFY(unpack(client.frames[2].payload).startsWith("3;Background_Job_Host 127.0.0.1:"));

    process.terminate();
    QVERIFY(process.waitForFinished(kWaitMs));
    // Terminating gives a normal exit with code 0, and the client's connection closes.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(client.waitForDisconnect());
}

QTEST_GUILESS_MAIN(TestSimServer)
#include "tst_simserver.moc"
