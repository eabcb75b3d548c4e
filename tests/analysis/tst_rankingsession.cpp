// The ranking exchange end to end over loopback: the simulated service names
// its ranking service at login, a RankingSession asks it for a ranking and the
// reply frames (written in pieces of random size) fill the history grid up to
// D0; an unknown code gets D99999999, a malformed request an "e" error, and
// keep-alives disturb nothing. Also the send buffer's limit and the failures
// of a connection.

#include "analysis/core/RankingProtocol.h"
#include "analysis/core/RankingSession.h"
#include "sim/SimRankingAnswer.h"
#include "sim/SimRankingServer.h"
#include "sim/SimServer.h"
#include "support/ClientCore.h"
#include "support/SessionFakes.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace vxap;
using namespace vxap::sim;

// Lets RankingFailure be a data-table column and be read back from the QSignalSpy's QVariant
// arguments.
Q_DECLARE_METATYPE(vxap::RankingFailure)

namespace {

// The upper bound for every QTRY wait below; each wait ends as soon as its condition holds.
constexpr int kWaitMs = 10000;

// A month of February 2026: 20 weekdays.
RankingRequest monthRequest(const QByteArray& code)
{
    // first and last span strategies 10 to 50, which makes 41 grid rows, and swing 4 appears in
    // the title.
    RankingRequest request;
    request.user = "demo";
    request.kind = 1;
    request.code = code;
    request.swing = 4;
    request.first = 10;
    request.last = 50;
    request.start = QDate(2026, 2, 1);
    request.end = QDate(2026, 2, 28);
    return request;
}

// What one request brought back, taken into a history grid as the dialog
// does, until D0, D99999999 or an error.
struct Exchange {
    RankingHistoryTable table;
    int texts = 0;
    int dates = 0;
    bool finished = false;
    bool unknownStock = false;
    QList<QByteArray> errors;

    // The lambda keeps `this`, so an Exchange must stay where it was built while its session can
    // still emit. Flags only ever turn on and errors add up, because one reply arrives as several
    // texts.
    explicit Exchange(RankingSession& session)
    {
        table.begin(0, 2, u'/');
        QObject::connect(&session, &RankingSession::replyText, &session, [this](const QByteArray& text) {
            ++texts;
            const auto outcome = table.take(text);
            dates += outcome.dates;
            finished = finished || outcome.finished;
            unknownStock = unknownStock || outcome.unknownStock;
            errors += outcome.errors;
        });
    }
    // An error alone does not end the wait: the refusal rows with an error pass only because
    // finished also turns true, so a D0 must follow the error.
    bool done() const { return finished || unknownStock; }
};

double profitOf(const QString& cell)
{
    // The profit is the text before '(' with its padding trimmed: "   9.0(3)" gives 9.0.
    return cell.left(cell.indexOf(u'(')).trimmed().toDouble();
}

} // namespace

class tst_RankingSession : public QObject {
    Q_OBJECT

    std::unique_ptr<SimRankingServer> m_server;

    bool send(RankingSession& session, const QByteArray& frame)
    {
        // If queue refuses the frame, open is never called and the caller gets false.
        if (!session.queue(frame))
            return false;
        session.open(QStringLiteral("127.0.0.1"), m_server->port());
        return true;
    }

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<SimRankingServer>();
        // Every code but 999999 is known, so the unknown-code row of refusals gets D99999999.
        m_server->setKnownCode([](QByteArrayView code) { return code != "999999"; });
        QVERIFY(m_server->listen());
    }
    void cleanup() { m_server.reset(); }

    void monthOfRankings()
    {
        RankingSession session;
        Exchange exchange(session);
        QSignalSpy requests(m_server.get(), &SimRankingServer::requestReceived);
        // A keep-alive before the request changes nothing.
        QVERIFY(session.queue(rankingKeepAliveFrame()));
        QVERIFY(send(session, rankingRequestFrame(monthRequest("600036"))));
        QTRY_VERIFY_WITH_TIMEOUT(exchange.done(), kWaitMs);
        QVERIFY(exchange.errors.isEmpty());
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0][0].toByteArray(), QByteArray("Live"));

        const QList<QStringList>& cells = exchange.table.cells();
        QCOMPARE(exchange.dates, 20);
        QCOMPARE(cells[0].size(), 3 + 20); // one column per weekday
        QCOMPARE(cells[0][3], QStringLiteral(" 26/02/02"));
        QCOMPARE(cells[0].last(), QStringLiteral(" 26/02/27"));
        QCOMPARE(cells.size(), 1 + 41); // strategies 10 to 50
        QCOMPARE(cells[0][2], QStringLiteral("獲利(手數)擺蕩 4"));
        QCOMPARE(exchange.table.swingLevel(), 4);
        // The long answer came in several frames.
        QVERIFY(exchange.texts > 1);
        // Sorted by the sums, ranked.
        for (int row = 2; row < cells.size(); ++row)
            QVERIFY(profitOf(cells[row - 1][2]) >= profitOf(cells[row][2]));
        // The last of the 41 rows is ranked 41, right-aligned in three characters.
        QCOMPARE(cells[41][0], QStringLiteral(" 41"));

        // The same request again gives the same ranking.
        session.close();
        // A second session against the same service must reproduce the grid exactly, so both the
        // service's answer and the table's sort have to repeat for the same request.
        RankingSession again;
        Exchange second(again);
        QVERIFY(send(again, rankingRequestFrame(monthRequest("600036"))));
        QTRY_VERIFY_WITH_TIMEOUT(second.done(), kWaitMs);
        QCOMPARE(second.table.cells(), cells);
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("unknownStock");
        QTest::addColumn<QList<QByteArray>>("errors");
        QTest::newRow("unknown code") << rankingRequestFrame(monthRequest("999999")) << true << QList<QByteArray> {};
        RankingRequest backwards = monthRequest("600036");
        // Swapping the dates makes the service refuse field E with an error text instead of a
        // ranking.
        std::swap(backwards.start, backwards.end);
        QTest::newRow("end before start")
            << rankingRequestFrame(backwards) << false << QList<QByteArray> { "Request refused (field E)" };
        // The header is valid, but its five-byte text is refused for its field count.
        QByteArray garbage("\x05\x01\x05\x00hello", 9);
        QTest::newRow("not a request") << garbage << false << QList<QByteArray> { "Request refused (field count)" };
    }
    void refusals()
    {
        QFETCH(QByteArray, frame);
        RankingSession session;
        Exchange exchange(session);
        QVERIFY(send(session, frame));
        QTRY_VERIFY_WITH_TIMEOUT(exchange.done(), kWaitMs);
        QTEST(exchange.unknownStock, "unknownStock");
        QTEST(exchange.errors, "errors");
        QCOMPARE(exchange.dates, 0);
    }

    // The service reads requests written a few bytes at a time.
    void requestInSmallPieces()
    {
        QByteArray bytes = rankingKeepAliveFrame() + rankingRequestFrame(monthRequest("600036"));
        // Both frames are scrambled together in one buffer, as the session would send them, then
        // written raw.
        scrambleRankingFrame(bytes);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_server->port());
        QVERIFY(socket.waitForConnected(kWaitMs));
        QSignalSpy requests(m_server.get(), &SimRankingServer::requestReceived);
        for (qsizetype at = 0; at < bytes.size(); at += 3) {
            socket.write(bytes.mid(at, 3));
            QVERIFY(socket.waitForBytesWritten(kWaitMs));
            // Processing events after each 3-byte write lets the service read every piece on its
            // own, so it must keep partial frames between reads.
            QCoreApplication::processEvents(); // the service reads this piece alone
        }
        QTRY_COMPARE_WITH_TIMEOUT(requests.size(), 2, kWaitMs);
        // requestReceived carries the request text without its four-byte header.
        QCOMPARE(requests[1][0].toByteArray(), rankingRequestFrame(monthRequest("600036")).mid(4));
        RankingFrameParser parser;
        RankingHistoryTable table;
        table.begin(0, 2, u'/');
        bool finished = false;
        connect(&socket, &QTcpSocket::readyRead, &socket, [&] {
            const QByteArray read = socket.readAll();
            QByteArray text;
            // A read may hold parts of frames, so feed is called until the read is used up, and
            // only a finished table, after D0, ends the wait.
            for (int at = 0; at < read.size();) {
                at += parser.feed(read.constData() + at, int(read.size()) - at, text);
                finished = finished || (!text.isEmpty() && table.take(text).finished);
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(finished, kWaitMs);
        QCOMPARE(table.cells().size(), 1 + 41);
    }

    void keepAliveEveryTwoSeconds()
    {
        RankingSession session;
        QSignalSpy requests(m_server.get(), &SimRankingServer::requestReceived);
        QVERIFY(send(session, rankingRequestFrame(monthRequest("600036"))));
        // Waiting up to three keep-alive periods leaves room for the timer; the second request the
        // service sees is the keep-alive sent after the ranking request.
        QTRY_VERIFY_WITH_TIMEOUT(requests.size() >= 2, 3 * RankingSession::kKeepAliveMs);
        QCOMPARE(requests[1][0].toByteArray(), QByteArray("Live"));
    }

    void sendBufferHoldsUnder512Bytes()
    {
        RankingSession session;
        const QByteArray frame(100, 'x');
        // The limit is on the bytes waiting to go out: five 100-byte frames make 500.
        for (int i = 0; i < 5; ++i)
            QVERIFY(session.queue(frame)); // up to 500
        // A refused frame adds nothing to the buffer, which is why the next check starts again
        // from 500.
        QVERIFY(!session.queue(frame)); // 600 does not fit
        QVERIFY(session.queue(QByteArray(11, 'y'))); // 511 does
        QVERIFY(!session.queue(QByteArray(1, 'z'))); // 512 does not
    }

    // Each way a connection fails comes out once, by kind, and closes it.
    void failures_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<RankingFailure>("kind");
        QTest::newRow("nobody listens") << "refused" << RankingFailure::Connect;
        QTest::newRow("the service hangs up") << "hang up" << RankingFailure::Disconnect;
        QTest::newRow("no such host") << "lookup" << RankingFailure::Lookup;
    }
    void failures()
    {
        QFETCH(QString, how);
        QTcpServer service;
        QVERIFY(service.listen(QHostAddress::LocalHost));
        const quint16 port = service.serverPort();
        // Closing the listener after taking its port leaves a port nobody listens on.
        if (how == u"refused")
            service.close();
        // For the other rows the service accepts and closes at once, which the session sees as a
        // hang-up.
        connect(&service, &QTcpServer::newConnection, &service, [&service] {
            QTcpSocket* socket = service.nextPendingConnection();
            socket->close();
        });
        RankingSession session;
        QSignalSpy failures(&session, &RankingSession::failed);
        QSignalSpy closes(&session, &RankingSession::closed);
        session.queue(rankingKeepAliveFrame());
        // A name under .invalid never resolves, which gives the lookup failure.
        session.open(how == u"lookup" ? QStringLiteral("no-such-host.invalid") : QStringLiteral("127.0.0.1"), port);
        // open returns with the session already counted as open; the failure and the close come
        // later from the event loop.
        QVERIFY(session.isOpen());
        QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 1, kWaitMs);
        QTEST(failures[0][0].value<RankingFailure>(), "kind");
        // The close is reported exactly once, together with the single failure.
        QCOMPARE(closes.size(), 1);
        QVERIFY(!session.isOpen());
    }

    // The login names the ranking service; the client reaches it there.
    void loginNamesTheRankingHost()
    {
        test::RecordingWindow window;
        test::LoopbackClient client;
        QVERIFY(client.start(&window, [](SimServer& server) {
            test::pagedStillMarket(server);
            QVERIFY(server.listenRanking());
        }));
        QVERIFY(client.login());
        const quint16 port = client.server->rankingServer()->port();
        // The login hands the ranking service's address to the client as backgroundJobHost, in
        // host:port form.
        QTRY_COMPARE_WITH_TIMEOUT(client.core->session->serviceAddresses().backgroundJobHost,
            "127.0.0.1:" + QByteArray::number(port), kWaitMs);
        const RankingEndpoint endpoint = rankingEndpoint(client.core->session->serviceAddresses().backgroundJobHost);
        QCOMPARE(endpoint.port, port);

        // A code taken from the service's own stock table is known, while NOSUCH is expected to
        // get D99999999.
        const QByteArray known = client.server->stockTable().sampleCodes(1).value(0);
        QVERIFY(!known.isEmpty());
        for (const QByteArray& code : { known, QByteArray("NOSUCH") }) {
            RankingSession session;
            Exchange exchange(session);
            QVERIFY(session.queue(rankingRequestFrame(monthRequest(code))));
            session.open(endpoint.host, endpoint.port);
            QTRY_VERIFY_WITH_TIMEOUT(exchange.done(), kWaitMs);
            QCOMPARE(exchange.unknownStock, code == "NOSUCH");
        }
    }
};

QTEST_GUILESS_MAIN(tst_RankingSession)
#include "tst_rankingsession.moc"
