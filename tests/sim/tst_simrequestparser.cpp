// The simulated service's request parser, fed requests built by the
// client's side of the protocol written out in the tests
// (support/ClientWireBytes.h).

#include "foundation/ServiceConstants.h"
#include "sim/SimRequestParser.h"
#include "support/ClientWireBytes.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace vxap::test;
using vxap::sim::SimRequest;
using vxap::sim::SimRequestParser;

// Feeds SimRequestParser with streams built by the test side's own request builders, shortRequest,
// packedRequest and clientScramble. It checks how requests are cut, how offsets and byte counts
// add up, and what happens on damaged input.
class TestSimRequestParser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void parserCutsRequests_data();
    void parserCutsRequests();
    void parserGivesTheSameResultForAnySplit();
    void parserDropsPackedRequestWithBadCrc();
    void parserStopsOnBrokenStream_data();
    void parserStopsOnBrokenStream();
    void parserSurvivesRandomInput();
};

void TestSimRequestParser::initTestCase()
{
    // crc16Arc over "123456789" must give 0xBB3D, the published check value of CRC-16/ARC. Packed
    // requests built later rely on this CRC.
    QCOMPARE(crc16Arc("123456789"), quint16(0xBB3D)); // the reference's check value
}

// --- Request parser --------------------------------------------------------

void TestSimRequestParser::parserCutsRequests_data()
{
    // Each row lists, in parallel, the class, code, unpacked body and compressed flag of every
    // request the wire must yield, in order.
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QList<int>>("classes");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QByteArrayList>("bodies");
    QTest::addColumn<QList<bool>>("compressed");

    // The keep-alive body is the client version followed by ';'.
    const QByteArray keepAlive = QByteArray(vxap::kClientVersion) + ';';
    // A 3000-byte settings body, so the packed form has something sizeable to compress.
    const QByteArray settings = "SET;" + QByteArray(3000, 'k') + ";END;";
    // Short-form requests come out as class 7, with the code they were built with.
    QTest::newRow("keep-alive") << shortRequest(29, keepAlive) << QList<int> { 7 } << QList<int> { 29 }
                                << QByteArrayList { keepAlive } << QList<bool> { false };
    // The login body is passed on byte for byte, with no closing ';' added. This shows what
    // loginBody writes: "RBh", the account, a comma, then the password.
    QTest::newRow("login without closing ';'")
        << shortRequest(24, loginBody("demo", "demo1234")) << QList<int> { 7 } << QList<int> { 24 }
        << QByteArrayList { "RBhdemo,demo1234" } << QList<bool> { false };
    QTest::newRow("empty body") << shortRequest(27, "") << QList<int> { 7 } << QList<int> { 27 }
                                << QByteArrayList { "" } << QList<bool> { false };
    // The length of a short form fits one byte, so 255 is the longest body it can carry. The row
    // at the end shows what a 300-byte body does.
    QTest::newRow("longest short form") << shortRequest(254, QByteArray(255, 'z')) << QList<int> { 7 }
                                        << QList<int> { 254 } << QByteArrayList { QByteArray(255, 'z') }
                                        << QList<bool> { false };
    // Packed requests come out as class 6. unpacked holds the body after decompression, and
    // compressed reports whether it was compressed on the wire.
    QTest::newRow("packed with compression") << packedRequest(1, settings, true) << QList<int> { 6 } << QList<int> { 1 }
                                             << QByteArrayList { settings } << QList<bool> { true };
    QTest::newRow("packed without compression")
        << packedRequest(1, "a=1;b=2;", false) << QList<int> { 6 } << QList<int> { 1 } << QByteArrayList { "a=1;b=2;" }
        << QList<bool> { false };
    QTest::newRow("packed, empty body") << packedRequest(1, "", false) << QList<int> { 6 } << QList<int> { 1 }
                                        << QByteArrayList { "" } << QList<bool> { false };
    // Three requests in one feed must come out in stream order, each with its own class and
    // compression flag.
    QTest::newRow("several in one read") << shortRequest(29, keepAlive) + packedRequest(1, settings, true)
            + shortRequest(27, "AllStock")
                                         << QList<int> { 7, 6, 7 } << QList<int> { 29, 1, 27 }
                                         << QByteArrayList { keepAlive, settings, "AllStock" }
                                         << QList<bool> { false, true, false };
}

void TestSimRequestParser::parserCutsRequests()
{
    QFETCH(QByteArray, wire);
    QFETCH(QList<int>, classes);
    QFETCH(QList<int>, codes);
    QFETCH(QByteArrayList, bodies);
    QFETCH(QList<bool>, compressed);

    SimRequestParser parser;
    // feed returns only the requests completed by this chunk. Bytes of an unfinished request stay
    // buffered for the next call.
    const QList<SimRequest> requests = parser.feed(wire);
    // On failure the parser's own reason is printed.
    QVERIFY2(!parser.failed(), qPrintable(parser.failure()));
    QCOMPARE(requests.size(), codes.size());
    for (qsizetype i = 0; i < requests.size(); ++i) {
        QCOMPARE(int(requests[i].requestClass), classes[i]);
        QCOMPARE(int(requests[i].code), codes[i]);
        QCOMPARE(requests[i].unpacked, bodies[i]);
        QCOMPARE(requests[i].compressed, compressed[i]);
        QCOMPARE(requests[i].longForm, classes[i] == 6);
    }
    // The requests tile the stream: each starts where the one before ended.
    qint64 offset = 0;
    for (const SimRequest& request : requests) {
        QCOMPARE(request.streamOffset, offset);
        offset += request.wireSize;
    }
    QCOMPARE(offset, wire.size());
    // Once every request is complete nothing stays buffered, and consumedBytes accounts for every
    // byte.
    QCOMPARE(parser.bufferedBytes(), 0);
    QCOMPARE(parser.consumedBytes(), wire.size());
}

void TestSimRequestParser::parserGivesTheSameResultForAnySplit()
{
    // Five requests mixing both forms, with and without compression, to be cut the same way
    // however the bytes arrive.
    const QByteArray wire = shortRequest(29, "2.2196;") + packedRequest(1, "x=1;" + QByteArray(500, 'q'), true)
        + shortRequest(24, loginBody("demo", "demo1234")) + packedRequest(1, "plain", false)
        + shortRequest(32, "Request BS;");
    SimRequestParser whole;
    const QList<SimRequest> reference = whole.feed(wire);
    QCOMPARE(reference.size(), 5);

    // Reduces each request to class/code/offset+size/body, so two runs compare on everything a
    // split could disturb.
    const auto summary = [](const QList<SimRequest>& requests) {
        QByteArrayList out;
        for (const SimRequest& r : requests)
            out << QByteArray::number(r.requestClass) + '/' + QByteArray::number(r.code) + '/'
                    + QByteArray::number(r.streamOffset) + '+' + QByteArray::number(r.wireSize) + '/' + r.unpacked;
        return out;
    };

    // Every cut into two reads.
    for (qsizetype cut = 0; cut <= wire.size(); ++cut) {
        SimRequestParser parser;
        QList<SimRequest> got = parser.feed(wire.left(cut));
        got += parser.feed(wire.mid(cut));
        QVERIFY2(summary(got) == summary(reference), qPrintable(QStringLiteral("cut at %1").arg(cut)));
    }

    // One byte per read; nothing comes out before a request is complete.
    SimRequestParser bytewise;
    QList<SimRequest> got;
    for (qsizetype i = 0; i < wire.size(); ++i) {
        got += bytewise.feed(wire.mid(i, 1));
        // After each byte, the bytes fed so far are either in cut requests or still buffered; none
        // is lost.
        QVERIFY(bytewise.consumedBytes() + bytewise.bufferedBytes() == i + 1);
    }
    QCOMPARE(summary(got), summary(reference));
    QCOMPARE(bytewise.bufferedBytes(), 0);
}

void TestSimRequestParser::parserDropsPackedRequestWithBadCrc()
{
    // Flipping the low bit of the packed request's last byte must make its CRC check fail.
    QByteArray bad = packedRequest(1, "settings;", true);
    bad[bad.size() - 1] = static_cast<char>(bad[bad.size() - 1] ^ 0x01);

    SimRequestParser parser;
    // A CRC failure drops only that request. The keep-alive before it and the AllStock request
    // after it are still cut.
    const QList<SimRequest> requests = parser.feed(shortRequest(29, "2.2196;") + bad + shortRequest(27, "AllStock"));
    QVERIFY(!parser.failed());
    QCOMPARE(requests.size(), 2);
    QCOMPARE(int(requests[0].code), 29);
    QCOMPARE(int(requests[1].code), 27);
    // takeDropped hands out the reasons for dropped requests and clears them, so a second call
    // returns nothing.
    const QStringList dropped = parser.takeDropped();
    QCOMPARE(dropped.size(), 1);
    QVERIFY(dropped.first().contains(QLatin1String("CRC")));
    QVERIFY(parser.takeDropped().isEmpty());
}

void TestSimRequestParser::parserStopsOnBrokenStream_data()
{
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<int>("requestsBeforeBreak");

    // 9 is not a class byte, so the stream breaks before any request is cut.
    QTest::newRow("unknown class byte") << clientScramble("\x09\x1D\x01;") << 0;
    // The request before the HTTP text is still returned; the break comes at the first byte after
    // it.
    QTest::newRow("garbage after a request") << shortRequest(29, "2.2196;") + clientScramble("GET / HTTP/1.1") << 1;
    // A packed request whose length field leaves no room for its CRC breaks the stream and is not
    // merely dropped.
    QTest::newRow("packed length with no room for the CRC") << clientScramble(QByteArray("\x06\x01\x01\x00z", 5)) << 0;
    // A 300-byte body wraps the length byte to 44: the first 47 bytes pass
    // for a request, then the cut lands inside the body, on no class byte.
    QTest::newRow("short form longer than its length byte") << shortRequest(254, QByteArray(300, 'a')) << 1;
}

void TestSimRequestParser::parserStopsOnBrokenStream()
{
    QFETCH(QByteArray, wire);
    QFETCH(int, requestsBeforeBreak);

    SimRequestParser parser;
    const QList<SimRequest> requests = parser.feed(wire);
    QCOMPARE(requests.size(), requestsBeforeBreak);
    QVERIFY(parser.failed());
    QVERIFY(!parser.failure().isEmpty());
    // Once broken, even good requests are no longer cut.
    QVERIFY(parser.feed(shortRequest(29, "2.2196;")).isEmpty());
    QCOMPARE(parser.bufferedBytes(), 0);

    // reset clears the failure, so the same parser cuts requests again.
    parser.reset();
    QCOMPARE(parser.feed(shortRequest(29, "2.2196;")).size(), 1);
}

void TestSimRequestParser::parserSurvivesRandomInput()
{
    // A fixed seed makes every round repeat exactly from run to run.
    QRandomGenerator random(20240607);
    for (int round = 0; round < 300; ++round) {
        // Each round is 1 to 399 random bytes.
        QByteArray wire(static_cast<qsizetype>(random.bounded(1, 400)), '\0');
        for (char& c : wire)
            c = static_cast<char>(random.bounded(256));
        // Most rounds open with a real class byte so that the length rules
        // get random input too.
        if (round % 3 == 1)
            wire = clientScramble(QByteArray(1, 6)) + wire;
        else if (round % 3 == 2)
            wire = clientScramble(QByteArray(1, 7)) + wire;
        SimRequestParser parser;
        qsizetype fed = 0;
        while (fed < wire.size()) {
            // Chunks of 1 to 63 bytes, capped at what is left of the wire.
            const qsizetype chunk = qMin<qsizetype>(random.bounded(1, 64), wire.size() - fed);
            parser.feed(wire.mid(fed, chunk));
            fed += chunk;
            // Every byte fed is either cut, held, or given up with the stream.
            if (!parser.failed())
                QCOMPARE(parser.consumedBytes() + parser.bufferedBytes(), fed);
            else
                QCOMPARE(parser.bufferedBytes(), 0);
        }
    }
}

QTEST_GUILESS_MAIN(TestSimRequestParser)
#include "tst_simrequestparser.moc"
