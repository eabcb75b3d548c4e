// The simulated service's HTTP tunnel reader: POST headers and bodies cut
// from the stream in any pieces, and the input it refuses.

#include "sim/SimHttpTunnel.h"
#include "support/ClientWireBytes.h"
#include "support/NoiseBytes.h"

#include <QtTest>

using namespace vxap::test;
using vxap::sim::SimTunnelReader;

// Two data-driven pairs of tests. The first feeds accepted streams and checks that every header,
// length and body byte comes back the same however the stream is cut. The second feeds refused
// streams and checks the failure reason and the POST count, first fed whole and then byte by byte.
class TestSimHttpTunnel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tunnelReaderCutsPosts_data();
    void tunnelReaderCutsPosts();
    void tunnelReaderRejects_data();
    void tunnelReaderRejects();
};

// --- HTTP tunnel reader -----------------------------------------------------

void TestSimHttpTunnel::tunnelReaderCutsPosts_data()
{
    // Holds all POSTs of the row joined into one stream, including the bytes between them.
    QTest::addColumn<QByteArray>("input");
    // Holds the exact header bytes that each Header event must carry, in order.
    QTest::addColumn<QByteArrayList>("headers");
    // Holds one expected contentLength per header, with -1 for a header that carries no
    // Content-Length.
    QTest::addColumn<QList<int>>("lengths");
    // Holds all body bytes of all POSTs joined, without the bytes between POSTs, which the reader
    // must drop.
    QTest::addColumn<QByteArray>("body");

    // One POST of a row; the row lambda derives both the input and every expected column from
    // these pieces, so they cannot disagree.
    struct Post {
        QByteArray before; // between the previous body and this header
        QByteArray header;
        QByteArray body;
        // When false, the expected length is -1, and the body should be empty, since that header
        // gives the reader no byte count.
        bool hasLength = true;
    };
    // Traced example: posts {"", H1, "abc"} and {" ", H2, "de"} give the input H1+"abc"+"
    // "+H2+"de", the headers {H1, H2}, the lengths {3, 2} and the body "abcde".
    const auto row = [](const char* name, const QList<Post>& posts) {
        QByteArray input;
        QByteArrayList headers;
        QList<int> lengths;
        QByteArray body;
        for (const Post& post : posts) {
            input += post.before + post.header + post.body;
            headers << post.header;
            lengths << (post.hasLength ? static_cast<int>(post.body.size()) : -1);
            body += post.body;
        }
        QTest::newRow(name) << input << headers << lengths << body;
    };
    const QByteArray login = shortRequest(24, loginBody("demo", "demo1234"));
    // The explicit length 40 keeps the trailing NUL and 0xFF byte that a C string would cut off.
    // The 38 text bytes read like a request followed by a response, so the reader must count them
    // as body and not parse them.
    const QByteArray lookalike("POST / HTTP/1.1\r\n\r\nHTTP/1.1 200 OK\r\n\r\n\x00\xFF", 40);
    const QByteArray padStart = "POST / HTTP/1.1\r\nContent-Length: 1\r\nX-Pad: ";
    // padStart, the a's and the final four bytes add up to exactly kMaxHeaderBytes, the largest
    // block accepted; the reject row with one byte more must fail.
    const QByteArray largestHeader
        = padStart + QByteArray(SimTunnelReader::kMaxHeaderBytes - padStart.size() - 4, 'a') + "\r\n\r\n";

    row("the client's header", { { "", clientPostHeader(18543, login.size()), login } });
    row("as a proxy passes it on", { { "", proxiedPostHeader(18543, login.size()), login } });
    // The opening header drops its last byte and has no length, so it expects -1 and no body; the
    // single space before the next POST is a stray blank to skip.
    row("the client's opening POST, then a request",
        { { "", clientOpeningHeader(18543).chopped(1), "", false },
            { " ", clientPostHeader(18543, login.size()), login } });
    // The header name is in upper case and the value has spaces and a tab around it, yet it must
    // still read as 7.
    row("HTTP/1.0, host:port target, blanks around the length",
        { { "", "POST 127.0.0.1:18543 HTTP/1.0\r\nCONTENT-LENGTH: \t 7 \r\n\r\n", "abcdefg" } });
    // Bare LF line ends must end lines and the header block just as CRLF does.
    row("line ends without CR", { { "", "POST / HTTP/1.1\nContent-Length: 3\n\n", "xyz" } });
    // A zero length yields a Header event and no Body event, so bodyPerPost records 0 for that
    // POST.
    row("empty body, then another POST",
        { { "", "POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "" }, { "", clientPostHeader(1, 4), "abcd" } });
    // The blank lines and the space between POSTs are skipped; they appear in no header and in no
    // body.
    row("blank lines and a stray blank between POSTs",
        { { "", clientPostHeader(1, 3), "abc" }, { "\r\n\r\n", clientPostHeader(1, 2), "de" },
            { " ", clientPostHeader(1, 1), "f" } });
    // The second body is CRLF, which must count as two body bytes and not as a blank line between
    // POSTs.
    row("body that looks like HTTP",
        { { "", clientPostHeader(1, lookalike.size()), lookalike }, { "", clientPostHeader(1, 2), "\r\n" } });
    // A repeated Content-Length with the same value is accepted; two different values are refused
    // in the reject data.
    row("the same Content-Length twice",
        { { "", "POST / HTTP/1.1\r\nContent-Length: 2\r\ncontent-length: 2\r\n\r\n", "ok" } });
    // A byte of 0xE9 is allowed in header text, while a NUL is refused in the reject data.
    row("header text of 0x80 and more",
        { { "", "POST / HTTP/1.1\r\nX-Name: caf\xE9\r\nContent-Length: 1\r\n\r\n", "z" } });
    // The 60000-byte body is the size that the 60001 reject row goes one byte over.
    row("largest body", { { "", clientPostHeader(1, SimTunnelReader::kMaxContentLength), noise(60000, 5) } });
    row("largest header block", { { "", largestHeader, "q" } });
}

// Every row is fed in four ways: whole, then in pieces of 1, 7 and 1000 bytes, so results must not
// depend on where a header or body is cut.
void TestSimHttpTunnel::tunnelReaderCutsPosts()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArrayList, headers);
    QFETCH(QList<int>, lengths);
    QFETCH(QByteArray, body);

    // The first size is the whole input, so that pass calls feed once; inputs shorter than 1000
    // bytes are also fed in one call at size 1000.
    for (const qsizetype pieceSize : { input.size(), qsizetype(1), qsizetype(7), qsizetype(1000) }) {
        SimTunnelReader reader;
        QByteArrayList gotHeaders;
        QList<int> gotLengths;
        QList<int> bodyPerPost; // body bytes between one header and the next
        QByteArray gotBody;
        // The last piece may be shorter: a 20-byte input in pieces of 7 is fed as 7, 7 and 6
        // bytes.
        for (qsizetype at = 0; at < input.size(); at += pieceSize) {
            for (const SimTunnelReader::Event& event :
                reader.feed(QByteArrayView(input).sliced(at).first(qMin(pieceSize, input.size() - at)))) {
                if (event.kind == SimTunnelReader::Event::Kind::Header) {
                    gotHeaders << event.bytes;
                    gotLengths << event.contentLength;
                    // Each header opens a new body counter at 0, so body bytes are charged to the
                    // latest header.
                    bodyPerPost << 0;
                } else {
                    QVERIFY2(!bodyPerPost.isEmpty(), "body bytes before any header");
                    // One body may arrive as several Body events when the stream is cut, so the
                    // counter adds them up.
                    bodyPerPost.last() += static_cast<int>(event.bytes.size());
                    gotBody += event.bytes;
                }
            }
        }
        const QByteArray where = "pieces of " + QByteArray::number(pieceSize);
        QVERIFY2(!reader.failed(), qPrintable(reader.failure() + QLatin1String(", ") + where));
        QVERIFY2(gotHeaders == headers, where.constData());
        QVERIFY2(gotLengths == lengths, where.constData());
        // A length of -1 means no body, so it is expected as 0 body bytes: {-1, 40} becomes {0,
        // 40}.
        QList<int> bodyLengths = lengths;
        for (int& length : bodyLengths)
            length = qMax(0, length);
        QVERIFY2(bodyPerPost == bodyLengths, where.constData());
        QVERIFY2(gotBody == body, where.constData());
        QCOMPARE(reader.posts(), headers.size());
        QCOMPARE(reader.bodyBytes(), body.size());
        // Every row ends on a POST boundary, so the reader must not be left inside a header or
        // body.
        QVERIFY(!reader.midRequest());
    }
}

void TestSimHttpTunnel::tunnelReaderRejects_data()
{
    QTest::addColumn<QByteArray>("input");
    // Counts the POSTs the reader accepted before it failed.
    QTest::addColumn<int>("postsBefore");
    // Must appear somewhere in the failure text; it is not compared as a whole.
    QTest::addColumn<QString>("reason");

    const QByteArray good = "POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc";
    // Only the value varies; the Host line and the body "abc" stay the same in each row.
    const auto withLength = [](const QByteArray& value) {
        return "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: " + value + "\r\n\r\nabc";
    };
    const QByteArray pad = "POST / HTTP/1.1\r\nX-Pad: ";

    // Only the opening POST may go without a length.
    QTest::newRow("no Content-Length after the first POST")
        << good + "POST / HTTP/1.1\r\nHost: h\r\n\r\nabc" << 1 << "without Content-Length";
    // The first opening POST is accepted without a length and counted; the second is refused for
    // having none.
    QTest::newRow("two opening POSTs") << clientOpeningHeader(18543) + clientOpeningHeader(18543) << 1
                                       << "without Content-Length";
    QTest::newRow("negative Content-Length") << withLength("-1") << 0 << "bad Content-Length";
    QTest::newRow("non-numeric Content-Length") << withLength("three") << 0 << "bad Content-Length";
    QTest::newRow("hexadecimal Content-Length") << withLength("0x3") << 0 << "bad Content-Length";
    QTest::newRow("signed Content-Length") << withLength("+3") << 0 << "bad Content-Length";
    QTest::newRow("empty Content-Length") << withLength("") << 0 << "bad Content-Length";
    QTest::newRow("digits then text") << withLength("3abc") << 0 << "bad Content-Length";
    QTest::newRow("list of lengths") << withLength("3, 3") << 0 << "bad Content-Length";
    // One byte over the largest body that is accepted.
    QTest::newRow("Content-Length over 60000") << withLength("60001") << 0 << "bad Content-Length";
    // 4294967299 is 2^32 + 3, which would read as 3 if narrowed to 32 bits, so it must be refused
    // instead.
    QTest::newRow("Content-Length that wraps 32 bits") << withLength("4294967299") << 0 << "bad Content-Length";
    QTest::newRow("two different lengths")
        << QByteArray("POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd") << 0
        << "two Content-Length";
    // Refused even though a valid Content-Length follows.
    QTest::newRow("Transfer-Encoding") << QByteArray(
        "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\nabc")
                                       << 0 << "Transfer-Encoding";
    // No line end at all: the cap alone ends it.
    QTest::newRow("header block over 16 KB")
        << pad + QByteArray(SimTunnelReader::kMaxHeaderBytes + 1 - pad.size(), 'a') << 0 << "longer than";
    // The request bytes after "POST " must contain a byte the header reader refuses, reported as
    // "byte 0x" followed by its value.
    QTest::newRow("scrambled requests after POST ") << "POST " + loginRequests("demo", "demo1234") << 0 << "byte 0x";
    // The explicit length 27 keeps the NUL and everything after it.
    QTest::newRow("NUL in a header") << QByteArray("POST / HTTP/1.1\r\nX-A: a\0b\r\n", 27) << 0 << "byte 0x00";
    QTest::newRow("GET") << QByteArray("GET / HTTP/1.1\r\n\r\n") << 0 << "not a POST";
    // Matching the method is case-sensitive.
    QTest::newRow("method in lower case") << QByteArray("post / HTTP/1.1\r\n\r\n") << 0 << "not a POST";
    QTest::newRow("something else after a good POST") << good + "GET / HTTP/1.1\r\n" << 1 << "not a POST";
    // The two spaces leave an empty target between them.
    QTest::newRow("no target") << QByteArray("POST  HTTP/1.1\r\n") << 0 << "request line";
    QTest::newRow("no version") << QByteArray("POST /\r\n") << 0 << "request line";
    QTest::newRow("HTTP/2") << QByteArray("POST / HTTP/2.0\r\n") << 0 << "request line";
    QTest::newRow("three words and more") << QByteArray("POST / x HTTP/1.1\r\n") << 0 << "request line";
    QTest::newRow("line without a colon")
        << QByteArray("POST / HTTP/1.1\r\nContent-Length 3\r\n\r\n") << 0 << "header line";
    QTest::newRow("empty name") << QByteArray("POST / HTTP/1.1\r\n: x\r\n") << 0 << "header line";
    // A continuation line that starts with a space is refused and not joined to the line before
    // it.
    QTest::newRow("folded line") << QByteArray("POST / HTTP/1.1\r\nX-A: a\r\n b\r\n") << 0 << "header line";
    // A lone CR inside a line is refused, while bare LF line ends are accepted.
    QTest::newRow("CR inside a line") << QByteArray("POST / HTTP/1.1\r\nX-A: a\rb\r\n") << 0 << "carriage return";
}

void TestSimHttpTunnel::tunnelReaderRejects()
{
    QFETCH(QByteArray, input);
    QFETCH(int, postsBefore);
    QFETCH(QString, reason);

    SimTunnelReader whole;
    whole.feed(input);
    QVERIFY(whole.failed());
    QVERIFY2(whole.failure().contains(reason), qPrintable(whole.failure()));
    QCOMPARE(whole.posts(), postsBefore);
    // Once failed it stays so.
    QVERIFY(whole.feed("POST / HTTP/1.1\r\nContent-Length: 1\r\n\r\nx").isEmpty());
    QCOMPARE(whole.posts(), postsBefore);

    // Byte-by-byte feeding must reach the same reason and count; the over-cap row, for one, fails
    // only on its last byte.
    SimTunnelReader bytewise;
    for (char c : input)
        bytewise.feed(QByteArrayView(&c, 1));
    QVERIFY2(bytewise.failure().contains(reason), qPrintable(bytewise.failure()));
    QCOMPARE(bytewise.posts(), postsBefore);
}

QTEST_GUILESS_MAIN(TestSimHttpTunnel)
#include "tst_simhttptunnel.moc"
