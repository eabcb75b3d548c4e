// The simulated service seen from outside: its frame encoder, its request
// parser and the server itself, driven by a small client written here from
// the protocol rules (its own scrambling, request building and frame
// cutting), so that the server's code is never its own judge.

#include "foundation/ServiceConstants.h"
#include "sim/SimEncoder.h"
#include "sim/SimRequestParser.h"
#include "sim/SimServer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTcpSocket>
#include <QtTest>

#include <lzo/lzo1x.h>
#include <zlib.h>

#include <memory>
#include <vector>

using vxap::sim::SimAccount;
using vxap::sim::SimCompression;
using vxap::sim::SimEdition;
using vxap::sim::SimEncoder;
using vxap::sim::SimRequest;
using vxap::sim::SimRequestParser;
using vxap::sim::SimServer;
using vxap::sim::SimUserStockPage;

Q_DECLARE_METATYPE(SimCompression)
Q_DECLARE_METATYPE(SimEdition)

namespace {

constexpr int kWaitMs = 5000;

// --- The test client's own view of the protocol --------------------------

unsigned char byteAt(const QByteArray& bytes, qsizetype i)
{
    return static_cast<unsigned char>(bytes[i]);
}

// Client to server: each byte becomes ((b + addend) mod 256) ^ key.
QByteArray clientScramble(const QByteArray& plain)
{
    QByteArray out = plain;
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(static_cast<unsigned char>(byteAt(plain, i) + vxap::kTxAddend) ^ vxap::kTxXorKey);
    return out;
}

// Server to client: each byte becomes ((b ^ key) - subtrahend) mod 256.
QByteArray clientDescramble(const QByteArray& wire)
{
    QByteArray out = wire;
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i]
            = static_cast<char>(static_cast<unsigned char>((byteAt(wire, i) ^ vxap::kRxXorKey) - vxap::kRxSubtrahend));
    return out;
}

// Short form: class 7, code, (total - 3) mod 256, body.
QByteArray shortRequest(quint8 code, const QByteArray& body)
{
    QByteArray plain;
    plain += char(7);
    plain += char(code);
    plain += char(body.size() & 0xFF);
    plain += body;
    return clientScramble(plain);
}

// CRC-16/ARC, bit by bit.
quint16 crc16Arc(const QByteArray& bytes)
{
    quint16 crc = 0;
    for (char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<quint16>((crc >> 1) ^ 0xA001) : static_cast<quint16>(crc >> 1);
    }
    return crc;
}

QByteArray zlibPack(const QByteArray& plain)
{
    uLongf length = compressBound(static_cast<uLong>(plain.size()));
    QByteArray out(static_cast<qsizetype>(length), '\0');
    if (compress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(plain.constData()),
            static_cast<uLong>(plain.size()))
        != Z_OK)
        return {};
    out.truncate(static_cast<qsizetype>(length));
    return out;
}

// What the client's packer and long-form sender put on the wire: class 6,
// code, 16-bit (total - 4), the (optionally compressed) body, its CRC.
QByteArray packedRequest(quint8 code, const QByteArray& body, bool compressBody)
{
    const QByteArray packed = compressBody ? zlibPack(body) : body;
    QByteArray plain;
    plain += char(6);
    plain += char(code);
    plain += QByteArray(2, '\0');
    plain += packed;
    const quint16 crc = crc16Arc(packed);
    plain += char(crc & 0xFF);
    plain += char(crc >> 8);
    const auto field = static_cast<quint16>(plain.size() - 4);
    plain[2] = char(field & 0xFF);
    plain[3] = char(field >> 8);
    return clientScramble(plain);
}

QByteArray lzoUnpack(const QByteArray& packed)
{
    QByteArray out(vxap::kPayloadCapacity, '\0');
    lzo_uint length = static_cast<lzo_uint>(out.size());
    if (lzo1x_decompress_safe(reinterpret_cast<const unsigned char*>(packed.constData()),
            static_cast<lzo_uint>(packed.size()), reinterpret_cast<unsigned char*>(out.data()), &length, nullptr)
        != LZO_E_OK)
        return "<lzo error>";
    out.truncate(static_cast<qsizetype>(length));
    return out;
}

QByteArray zlibUnpack(const QByteArray& packed)
{
    QByteArray out(vxap::kPayloadCapacity, '\0');
    uLongf length = static_cast<uLongf>(out.size());
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(packed.constData()),
            static_cast<uLong>(packed.size()))
        != Z_OK)
        return "<zlib error>";
    out.truncate(static_cast<qsizetype>(length));
    return out;
}

// The client's rule: a payload beginning with 'x' is zlib, any other LZO1X.
QByteArray unpack(const QByteArray& payload)
{
    return payload.startsWith('x') ? zlibUnpack(payload) : lzoUnpack(payload);
}

QByteArray big5(QStringView text)
{
    QStringEncoder encoder("Big5");
    return encoder.encode(text);
}

QByteArray gbk(QStringView text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

QByteArray noise(int size, quint32 seed)
{
    QByteArray bytes(size, '\0');
    for (char& c : bytes) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        c = static_cast<char>(seed >> 24);
    }
    return bytes;
}

struct Frame {
    int type = -1;
    QByteArray payload; // as received (compressed or not)
    int readIndex = -1; // which receive completed it
};

// Cuts descrambled bytes into frames the way the client does: hunt for 8,
// type - 24, length low and high; a zero length or a high byte of 0x80 or
// more drops the header and hunting resumes.
class FrameCutter {
public:
    QList<Frame> feed(const QByteArray& plain, int readIndex)
    {
        QList<Frame> done;
        for (char c : plain) {
            const auto b = static_cast<unsigned char>(c);
            switch (m_state) {
            case -1:
                if (b == 8)
                    m_state = 0;
                break;
            case 0:
                m_type = static_cast<unsigned char>(b - 24);
                m_state = 1;
                break;
            case 1:
                m_length = b;
                m_state = 2;
                break;
            case 2:
                if (b >= 0x80 || (m_length | (b << 8)) == 0) {
                    ++m_rejectedHeaders;
                    m_state = -1;
                    break;
                }
                m_length |= b << 8;
                m_payload.clear();
                m_state = 3;
                break;
            case 3:
                m_payload += c;
                if (m_payload.size() == m_length) {
                    done.append({ m_type, m_payload, readIndex });
                    m_state = -1;
                }
                break;
            }
        }
        return done;
    }
    bool midFrame() const { return m_state != -1; }
    int rejectedHeaders() const { return m_rejectedHeaders; }

private:
    int m_state = -1;
    int m_type = 0;
    int m_length = 0;
    QByteArray m_payload;
    int m_rejectedHeaders = 0;
};

class TestClient : public QObject {
public:
    TestClient()
    {
        connect(&socket, &QTcpSocket::readyRead, this, [this] {
            const QByteArray wire = socket.readAll();
            ++reads;
            readSizes.append(static_cast<int>(wire.size()));
            readTimes.append(clock.elapsed());
            received += clientDescramble(wire);
            for (const Frame& frame : cutter.feed(clientDescramble(wire), reads)) {
                frames.append(frame);
                frameTimes.append(clock.elapsed());
            }
        });
        clock.start();
    }

    bool connectTo(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(kWaitMs);
    }
    void send(const QByteArray& wire)
    {
        socket.write(wire);
        socket.flush();
    }
    bool waitForFrames(int count)
    {
        return QTest::qWaitFor([&] { return frames.size() >= count; }, kWaitMs);
    }
    bool waitForDisconnect()
    {
        return QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, kWaitMs);
    }
    QList<int> types() const
    {
        QList<int> out;
        for (const Frame& frame : frames)
            out.append(frame.type);
        return out;
    }

    QTcpSocket socket;
    FrameCutter cutter;
    QByteArray received; // every byte, descrambled
    QList<Frame> frames;
    QList<qint64> frameTimes;
    QList<qint64> readTimes;
    QList<int> readSizes;
    int reads = 0;
    QElapsedTimer clock;
};

QByteArray loginBody(const QByteArray& name, const QByteArray& password)
{
    return QByteArray(vxap::kBrandTag) + 'h' + name + ',' + password;
}

// The login request sequence of a connecting client: keep-alive first.
QByteArray loginRequests(const QByteArray& name, const QByteArray& password)
{
    return shortRequest(29, QByteArray(vxap::kClientVersion) + ';') + shortRequest(24, loginBody(name, password));
}

} // namespace

class TestSimServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    // Encoder
    void frameLayout_data();
    void frameLayout();
    void frameLengthLimits();
    void compressedPayloadRoundTrip_data();
    void compressedPayloadRoundTrip();
    void lzoStreamLookingLikeZlibFallsBack();
    void messageTypesKeepTheirCompression();
    void badOutputIsWhatTheClientDrops();

    // Request parser
    void parserCutsRequests_data();
    void parserCutsRequests();
    void parserGivesTheSameResultForAnySplit();
    void parserDropsPackedRequestWithBadCrc();
    void parserStopsOnBrokenStream_data();
    void parserStopsOnBrokenStream();
    void parserSurvivesRandomInput();

    // Server
    void loginAccepted_data();
    void loginAccepted();
    void loginRefused_data();
    void loginRefused();
    void accountMessagesFollowTheLoginReply();
    void heartbeatsGoToLoggedInConnectionsOnly();
    void heartbeatsStopAndStart();
    void requestsAreRecordedInOrder();
    void brokenRequestStreamDropsTheConnection();

    // Fault injection
    void cutMidFrame();
    void stalledFrameHoldsBackLaterOutput();
    void garbageAndBadHeadersBeforeAFrame_data();
    void garbageAndBadHeadersBeforeAFrame();
    void splitWritesArriveAsSeparateReceives();
    void twoMessagesInOneWrite();
    void redirectIsPlainHostAndPort();
    void dropAllConnectionsKeepsRecords();

    // Standalone executable
    void executableServesUntilTerminated();

private:
    // Connects a test client and returns the server's number for it.
    static int connectClient(SimServer& server, TestClient& client);
};

void TestSimServer::initTestCase()
{
    QVERIFY(lzo_init() == LZO_E_OK);
    QCOMPARE(crc16Arc("123456789"), quint16(0xBB3D)); // the reference's check value
    QVERIFY(!big5(u"使用中").isEmpty());
    QVERIFY(!gbk(u"使用中").isEmpty());
}

int TestSimServer::connectClient(SimServer& server, TestClient& client)
{
    QSignalSpy connected(&server, &SimServer::clientConnected);
    if (!client.connectTo(server.port()))
        return -1;
    if (!QTest::qWaitFor([&] { return !connected.isEmpty(); }, kWaitMs))
        return -1;
    return connected.takeFirst().at(0).toInt();
}

// --- Encoder ----------------------------------------------------------------

void TestSimServer::frameLayout_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("typeByte");
    QTest::addColumn<int>("lengthLow");
    QTest::addColumn<int>("lengthHigh");

    QTest::newRow("login reply, 1 byte") << 0 << 1 << 24 << 1 << 0;
    QTest::newRow("type byte wraps to 0") << 232 << 256 << 0 << 0 << 1;
    QTest::newRow("redirect, 300 bytes") << 255 << 300 << 23 << 0x2C << 0x01;
    QTest::newRow("largest frame") << 3 << 32767 << 27 << 0xFF << 0x7F;
}

void TestSimServer::frameLayout()
{
    QFETCH(int, type);
    QFETCH(int, length);
    QFETCH(int, typeByte);
    QFETCH(int, lengthLow);
    QFETCH(int, lengthHigh);

    const QByteArray payload = noise(length, 99);
    const QByteArray plain = clientDescramble(SimEncoder::frame(static_cast<quint8>(type), payload));
    QCOMPARE(plain.size(), length + 4);
    QCOMPARE(byteAt(plain, 0), 8);
    QCOMPARE(byteAt(plain, 1), typeByte);
    QCOMPARE(byteAt(plain, 2), lengthLow);
    QCOMPARE(byteAt(plain, 3), lengthHigh);
    QCOMPARE(plain.mid(4), payload);
}

void TestSimServer::frameLengthLimits()
{
    QVERIFY(SimEncoder::frame(2, QByteArray()).isEmpty());
    QVERIFY(SimEncoder::frame(2, QByteArray(32768, 'a')).isEmpty());
    // A compressed payload must fit too: 40000 random bytes do not shrink.
    QVERIFY(SimEncoder::frame(2, noise(40000, 5), SimCompression::Zlib).isEmpty());
    QVERIFY(SimEncoder::frame(2, noise(40000, 5), SimCompression::Lzo).isEmpty());
    // ...while compressible text of the same size does.
    QVERIFY(!SimEncoder::frame(2, QByteArray(40000, 'a'), SimCompression::Lzo).isEmpty());
}

void TestSimServer::compressedPayloadRoundTrip_data()
{
    QTest::addColumn<SimCompression>("compression");
    QTest::addColumn<QByteArray>("payload");

    QByteArray records;
    for (int i = 0; records.size() < 60000; ++i)
        records
            += QByteArray::number(600000 + i) + "," + gbk(u"浦发银行") + "," + QByteArray::number(i * 37 % 1000) + ";";
    QTest::newRow("zlib, short text") << SimCompression::Zlib << QByteArray("0;memo");
    QTest::newRow("zlib, 60000 bytes of records") << SimCompression::Zlib << records;
    QTest::newRow("lzo, short text") << SimCompression::Lzo << QByteArray("0;memo");
    QTest::newRow("lzo, 60000 bytes of records") << SimCompression::Lzo << records;
    QTest::newRow("lzo, one byte") << SimCompression::Lzo << QByteArray("1");
}

void TestSimServer::compressedPayloadRoundTrip()
{
    QFETCH(SimCompression, compression);
    QFETCH(QByteArray, payload);

    FrameCutter cutter;
    const QList<Frame> frames = cutter.feed(clientDescramble(SimEncoder::frame(4, payload, compression)), 1);
    QCOMPARE(frames.size(), 1);
    const QByteArray& body = frames.first().payload;
    if (compression == SimCompression::Zlib) {
        QVERIFY(body.startsWith('x'));
        QCOMPARE(zlibUnpack(body), payload);
    } else {
        QVERIFY(!body.startsWith('x'));
        QCOMPARE(lzoUnpack(body), payload);
    }
}

void TestSimServer::lzoStreamLookingLikeZlibFallsBack()
{
    // 103 incompressible bytes give LZO1X-1 an opening literal run byte of
    // 17 + 103 = 'x', which the client would take for zlib.
    const QByteArray payload = noise(103, 7);
    std::vector<unsigned char> work(LZO1X_1_MEM_COMPRESS);
    QByteArray raw(400, '\0');
    lzo_uint rawLength = static_cast<lzo_uint>(raw.size());
    QCOMPARE(lzo1x_1_compress(reinterpret_cast<const unsigned char*>(payload.constData()),
                 static_cast<lzo_uint>(payload.size()), reinterpret_cast<unsigned char*>(raw.data()), &rawLength,
                 work.data()),
        LZO_E_OK);
    QVERIFY(raw.startsWith('x'));

    const QByteArray packed = SimEncoder::compressLzo(payload);
    QVERIFY(packed.startsWith('x'));
    QCOMPARE(unpack(packed), payload);
}

void TestSimServer::messageTypesKeepTheirCompression()
{
    // Heartbeats and redirects travel plain whatever the server compresses.
    for (int type : { 5, 6, 12, 255 }) {
        const QByteArray plain
            = clientDescramble(SimEncoder::messageFrame(static_cast<quint8>(type), "host:80", SimCompression::Lzo));
        QCOMPARE(plain.mid(4), QByteArray("host:80"));
    }
    for (int type : { 0, 3, 239, 253 }) {
        const QByteArray plain
            = clientDescramble(SimEncoder::messageFrame(static_cast<quint8>(type), "host:80", SimCompression::Zlib));
        QCOMPARE(zlibUnpack(plain.mid(4)), QByteArray("host:80"));
    }
}

void TestSimServer::badOutputIsWhatTheClientDrops()
{
    const QByteArray header = clientDescramble(SimEncoder::badHeader(2, 0x00, 0x80));
    QCOMPARE(header, QByteArray("\x08\x1A\x00\x80", 4));

    const QByteArray garbage = clientDescramble(SimEncoder::garbage(2000, 3));
    QCOMPARE(garbage.size(), 2000);
    QVERIFY(!garbage.contains('\x08'));
    // Not a constant filler: the client must really skip varied bytes.
    QVERIFY(garbage.count(garbage.at(0)) < 100);
}

// --- Request parser --------------------------------------------------------

void TestSimServer::parserCutsRequests_data()
{
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QList<int>>("classes");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QByteArrayList>("bodies");
    QTest::addColumn<QList<bool>>("compressed");

    const QByteArray keepAlive = QByteArray(vxap::kClientVersion) + ';';
    const QByteArray settings = "SET;" + QByteArray(3000, 'k') + ";END;";
    QTest::newRow("keep-alive") << shortRequest(29, keepAlive) << QList<int> { 7 } << QList<int> { 29 }
                                << QByteArrayList { keepAlive } << QList<bool> { false };
    QTest::newRow("login without closing ';'")
        << shortRequest(24, loginBody("demo", "demo1234")) << QList<int> { 7 } << QList<int> { 24 }
        << QByteArrayList { "RBhdemo,demo1234" } << QList<bool> { false };
    QTest::newRow("empty body") << shortRequest(27, "") << QList<int> { 7 } << QList<int> { 27 }
                                << QByteArrayList { "" } << QList<bool> { false };
    QTest::newRow("longest short form") << shortRequest(254, QByteArray(255, 'z')) << QList<int> { 7 }
                                        << QList<int> { 254 } << QByteArrayList { QByteArray(255, 'z') }
                                        << QList<bool> { false };
    QTest::newRow("packed with compression") << packedRequest(1, settings, true) << QList<int> { 6 } << QList<int> { 1 }
                                             << QByteArrayList { settings } << QList<bool> { true };
    QTest::newRow("packed without compression")
        << packedRequest(1, "a=1;b=2;", false) << QList<int> { 6 } << QList<int> { 1 } << QByteArrayList { "a=1;b=2;" }
        << QList<bool> { false };
    QTest::newRow("packed, empty body") << packedRequest(1, "", false) << QList<int> { 6 } << QList<int> { 1 }
                                        << QByteArrayList { "" } << QList<bool> { false };
    QTest::newRow("several in one read") << shortRequest(29, keepAlive) + packedRequest(1, settings, true)
            + shortRequest(27, "AllStock")
                                         << QList<int> { 7, 6, 7 } << QList<int> { 29, 1, 27 }
                                         << QByteArrayList { keepAlive, settings, "AllStock" }
                                         << QList<bool> { false, true, false };
}

void TestSimServer::parserCutsRequests()
{
    QFETCH(QByteArray, wire);
    QFETCH(QList<int>, classes);
    QFETCH(QList<int>, codes);
    QFETCH(QByteArrayList, bodies);
    QFETCH(QList<bool>, compressed);

    SimRequestParser parser;
    const QList<SimRequest> requests = parser.feed(wire);
    QVERIFY2(!parser.failed(), qPrintable(parser.failure()));
    QCOMPARE(requests.size(), codes.size());
    for (qsizetype i = 0; i < requests.size(); ++i) {
        QCOMPARE(int(requests[i].requestClass), classes[i]);
        QCOMPARE(int(requests[i].code), codes[i]);
        QCOMPARE(requests[i].unpacked, bodies[i]);
        QCOMPARE(requests[i].compressed, compressed[i]);
        QCOMPARE(requests[i].longForm, classes[i] == 6);
    }
    QCOMPARE(parser.bufferedBytes(), 0);
    QCOMPARE(parser.consumedBytes(), wire.size());
}

void TestSimServer::parserGivesTheSameResultForAnySplit()
{
    const QByteArray wire = shortRequest(29, "2.2196;") + packedRequest(1, "x=1;" + QByteArray(500, 'q'), true)
        + shortRequest(24, loginBody("demo", "demo1234")) + packedRequest(1, "plain", false)
        + shortRequest(32, "Request BS;");
    SimRequestParser whole;
    const QList<SimRequest> reference = whole.feed(wire);
    QCOMPARE(reference.size(), 5);

    const auto summary = [](const QList<SimRequest>& requests) {
        QByteArrayList out;
        for (const SimRequest& r : requests)
            out << QByteArray::number(r.requestClass) + '/' + QByteArray::number(r.code) + '/' + r.unpacked;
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
        QVERIFY(bytewise.consumedBytes() + bytewise.bufferedBytes() == i + 1);
    }
    QCOMPARE(summary(got), summary(reference));
    QCOMPARE(bytewise.bufferedBytes(), 0);
}

void TestSimServer::parserDropsPackedRequestWithBadCrc()
{
    QByteArray bad = packedRequest(1, "settings;", true);
    bad[bad.size() - 1] = static_cast<char>(bad[bad.size() - 1] ^ 0x01);

    SimRequestParser parser;
    const QList<SimRequest> requests = parser.feed(shortRequest(29, "2.2196;") + bad + shortRequest(27, "AllStock"));
    QVERIFY(!parser.failed());
    QCOMPARE(requests.size(), 2);
    QCOMPARE(int(requests[0].code), 29);
    QCOMPARE(int(requests[1].code), 27);
    const QStringList dropped = parser.takeDropped();
    QCOMPARE(dropped.size(), 1);
    QVERIFY(dropped.first().contains(QLatin1String("CRC")));
    QVERIFY(parser.takeDropped().isEmpty());
}

void TestSimServer::parserStopsOnBrokenStream_data()
{
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<int>("requestsBeforeBreak");

    QTest::newRow("unknown class byte") << clientScramble("\x09\x1D\x01;") << 0;
    QTest::newRow("garbage after a request") << shortRequest(29, "2.2196;") + clientScramble("GET / HTTP/1.1") << 1;
    QTest::newRow("packed length with no room for the CRC") << clientScramble(QByteArray("\x06\x01\x01\x00z", 5)) << 0;
    // A 300-byte body wraps the length byte to 44: the first 47 bytes pass
    // for a request, then the cut lands inside the body, on no class byte.
    QTest::newRow("short form longer than its length byte") << shortRequest(254, QByteArray(300, 'a')) << 1;
}

void TestSimServer::parserStopsOnBrokenStream()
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

    parser.reset();
    QCOMPARE(parser.feed(shortRequest(29, "2.2196;")).size(), 1);
}

void TestSimServer::parserSurvivesRandomInput()
{
    QRandomGenerator random(20240607);
    for (int round = 0; round < 300; ++round) {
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

// --- Server -------------------------------------------------------------------

void TestSimServer::loginAccepted_data()
{
    QTest::addColumn<SimEdition>("edition");
    QTest::addColumn<bool>("afterHours");
    QTest::addColumn<SimCompression>("compression");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray traditionalPages = ";2.3001;0," + big5(u"自選一") + ",2330,2317;7," + big5(u"權證") + ";";
    const QByteArray simplifiedPages = ";2.3001;0," + gbk(u"自选一") + ",2330,2317;7," + gbk(u"权证") + ";";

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
    server.setNewestVersion("2.3001");
    const bool traditional = edition == SimEdition::Traditional;
    server.setUserStockPages(
        { { 0, traditional ? QStringLiteral("自選一") : QStringLiteral("自选一"), { "2330", "2317" } },
            { 7, traditional ? QStringLiteral("權證") : QStringLiteral("权证"), {} } });
    QSignalSpy checked(&server, &SimServer::loginChecked);

    TestClient client;
    const int id = connectClient(server, client);
    QVERIFY(id > 0);
    QVERIFY(!server.isLoggedIn(id));
    client.send(loginRequests("demo", "demo1234"));
    QVERIFY(client.waitForFrames(1));

    const Frame reply = client.frames.first();
    QCOMPARE(reply.type, 0);
    QCOMPARE(reply.payload.startsWith('x'), compression == SimCompression::Zlib);
    QCOMPARE(unpack(reply.payload), expected);
    QCOMPARE(checked.size(), 1);
    QCOMPARE(checked.first().at(0).toInt(), id);
    QCOMPARE(checked.first().at(1).toByteArray(), QByteArray("demo"));
    QCOMPARE(checked.first().at(2).toBool(), true);
    QVERIFY(server.isLoggedIn(id));
    QCOMPARE(server.accountOf(id), QByteArray("demo"));
}

void TestSimServer::loginRefused_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("account");

    QTest::newRow("wrong password") << loginBody("demo", "demo12345") << QByteArray("demo");
    QTest::newRow("unknown account") << loginBody("guest", "demo1234") << QByteArray("guest");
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
    QVERIFY(server.isConnected(id));
}

void TestSimServer::accountMessagesFollowTheLoginReply()
{
    SimServer server;
    QVERIFY(server.listen());
    server.setAccounts({ { "alice", "pw,with,commas" } });
    const QByteArray memo = "0;" + gbk(u"欢迎使用");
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
    QVERIFY(client.waitForFrames(7));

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
    QVERIFY(QTest::qWaitFor([&] { return bare.isLoggedIn(otherId); }, kWaitMs));
    QVERIFY(bare.sendMessage(otherId, 241, "next"));
    QVERIFY(other.waitForFrames(2));
    QCOMPARE(other.types(), (QList<int> { 0, 241 }));
}

void TestSimServer::heartbeatsGoToLoggedInConnectionsOnly()
{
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
        QCOMPARE(member.frames[i].payload.size(), 1); // plain, one byte
    }
    // Paced by the interval, not sent in a burst (generous lower bound).
    const qint64 span = member.frameTimes[4] - member.frameTimes[1];
    QVERIFY2(span >= 3 * interval * 7 / 10, qPrintable(QString::number(span)));

    for (const QList<QVariant>& args : std::as_const(sent))
        QCOMPARE(args.at(0).toInt(), memberId);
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
    QSignalSpy sent(&server, &SimServer::heartbeatSent);
    QVERIFY(sent.wait(kWaitMs));

    server.stopHeartbeats();
    QVERIFY(!server.heartbeatsRunning());
    sent.clear();
    QVERIFY(!sent.wait(5 * interval));

    server.startHeartbeats();
    QVERIFY(server.heartbeatsRunning());
    QVERIFY(sent.wait(kWaitMs));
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
    const QList<int> codes = { 27, 32, 32, 33, 34, 35, 31, 36, 36, 1 };
    QByteArray wire;
    for (int i = 0; i < 9; ++i)
        wire += shortRequest(static_cast<quint8>(codes[i]), bodies[i]);
    wire += packedRequest(1, bodies[9], true);
    for (qsizetype at = 0; at < wire.size(); at += 7)
        client.send(wire.mid(at, 7));

    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 12, kWaitMs);
    const QList<SimRequest> recorded = server.requests(id);
    QCOMPARE(recorded.size(), 12);
    QCOMPARE(int(recorded[0].code), 29);
    QCOMPARE(int(recorded[1].code), 24);
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(int(recorded[i + 2].code), codes[i]);
        QCOMPARE(recorded[i + 2].unpacked, bodies[i]);
        QCOMPARE(received[i + 2].at(0).toInt(), id);
        QCOMPARE(received[i + 2].at(2).toInt(), codes[i]);
        QCOMPARE(received[i + 2].at(3).toByteArray(), bodies[i]);
    }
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
    badCrc[4] = static_cast<char>(badCrc[4] ^ 0x10);
    client.send(shortRequest(29, "2.2196;") + badCrc);
    QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, kWaitMs);
    QVERIFY(server.isConnected(id)); // a bad CRC drops the request only

    client.send(clientScramble("\x63garbage"));
    QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 2, kWaitMs);
    QVERIFY(errors[1].at(1).toString().contains(QLatin1String("class")));
    QVERIFY(client.waitForDisconnect());
    QTRY_COMPARE_WITH_TIMEOUT(gone.size(), 1, kWaitMs);
    QCOMPARE(gone.first().at(0).toInt(), id);
    QVERIFY(!server.isConnected(id));
    QCOMPARE(server.requests(id).size(), 1);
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
    QVERIFY(client.cutter.midFrame());
    QVERIFY(!server.isConnected(id));
}

void TestSimServer::stalledFrameHoldsBackLaterOutput()
{
    constexpr int stall = 400;
    SimServer server;
    QVERIFY(server.listen());
    server.setHeartbeatInterval(30);
    TestClient client;
    const int id = connectClient(server, client);
    client.send(loginRequests("demo", "demo1234"));
    QVERIFY(client.waitForFrames(2)); // the reply and a heartbeat

    const QByteArray payload = noise(300, 13);
    QVERIFY(server.stallFrame(id, 6, payload, stall, 100));
    // Header (type 6, length 300) and 96 payload bytes, then nothing.
    const QByteArray part = QByteArray("\x08\x1E\x2C\x01", 4) + payload.left(96);
    QVERIFY(QTest::qWaitFor([&] { return client.received.endsWith(part); }, kWaitMs));
    const qint64 partAt = client.clock.elapsed();

    QVERIFY(QTest::qWaitFor([&] { return client.types().contains(6); }, kWaitMs));
    const qsizetype stalled = client.types().indexOf(6);
    QCOMPARE(client.frames[stalled].payload, payload);
    QVERIFY2(client.frameTimes[stalled] - partAt >= stall * 8 / 10,
        qPrintable(QString::number(client.frameTimes[stalled] - partAt)));
    // Heartbeats due during the stall came after the frame, not inside it.
    QVERIFY(client.waitForFrames(static_cast<int>(stalled) + 2));
    QCOMPARE(client.frames[stalled + 1].type, 5);
    QCOMPARE(client.cutter.rejectedHeaders(), 0);
}

void TestSimServer::garbageAndBadHeadersBeforeAFrame_data()
{
    QTest::addColumn<int>("garbage");
    QTest::addColumn<int>("lengthLow");
    QTest::addColumn<int>("lengthHigh");

    QTest::newRow("garbage only") << 700 << -1 << -1;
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
    QVERIFY(server.sendMessage(id, 255, "127.0.0.1:80"));
    QVERIFY(client.waitForFrames(1));

    QCOMPARE(client.frames.size(), 1);
    QCOMPARE(client.frames.first().type, 255);
    QCOMPARE(client.frames.first().payload, QByteArray("127.0.0.1:80"));
    QCOMPARE(client.cutter.rejectedHeaders(), lengthLow >= 0 ? 1 : 0);
    if (lengthLow >= 0) {
        const QByteArray header = client.received.mid(garbage, 4);
        QCOMPARE(header, (QByteArray("\x08\x1A", 2) + char(lengthLow) + char(lengthHigh)));
    }
    QVERIFY(!client.received.left(garbage).contains('\x08'));
}

void TestSimServer::splitWritesArriveAsSeparateReceives()
{
    SimServer server;
    QVERIFY(server.listen());
    TestClient client;
    const int id = connectClient(server, client);
    const QByteArray wire = SimEncoder::frame(241, "alert text"); // 14 bytes
    QCOMPARE(wire.size(), 14);

    server.sendSplit(id, wire, 1, 15);
    QVERIFY(client.waitForFrames(1));
    QCOMPARE(client.frames.first().type, 241);
    QCOMPARE(client.frames.first().payload, QByteArray("alert text"));
    QCOMPARE(client.received.size(), 14);
    // Paced writes: most bytes come in a receive of their own.
    QVERIFY2(client.reads >= 7, qPrintable(QString::number(client.reads)));
    QCOMPARE(client.readSizes.first(), 1);
}

void TestSimServer::twoMessagesInOneWrite()
{
    SimServer server;
    QVERIFY(server.listen());
    server.setCompression(SimCompression::Zlib);
    TestClient client;
    const int id = connectClient(server, client);

    QVERIFY(server.sendTwoMessages(id, 241, "first", 5, "1"));
    QVERIFY(client.waitForFrames(2));
    QCOMPARE(client.types(), (QList<int> { 241, 5 }));
    QCOMPARE(unpack(client.frames[0].payload), QByteArray("first"));
    QCOMPARE(client.frames[1].payload, QByteArray("1"));
    QCOMPARE(client.reads, 1);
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
    QCOMPARE(server.connectionIds(), (QList<int> { firstId, secondId }));

    server.dropAllConnections();
    QVERIFY(first.waitForDisconnect());
    QVERIFY(second.waitForDisconnect());
    QTRY_COMPARE_WITH_TIMEOUT(gone.size(), 2, kWaitMs);
    QVERIFY(server.connectionIds().isEmpty());
    QVERIFY(!server.isLoggedIn(firstId));
    QCOMPARE(server.requests(firstId).size(), 2);
    QCOMPARE(server.accountOf(firstId), QByteArray("demo"));

    // Still listening: a new client gets the next number.
    TestClient third;
    QCOMPARE(connectClient(server, third), secondId + 1);
    // Sending to a closed connection is refused.
    QVERIFY(!server.sendMessage(firstId, 241, "late"));
}

// --- Standalone executable --------------------------------------------------

void TestSimServer::executableServesUntilTerminated()
{
    // Beside the client binary (ctest says where), else one folder up from
    // the test.
    const QString clientBinary = qEnvironmentVariable("VXAP_BINARY");
    const QString folder = clientBinary.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/..")
                                                  : QFileInfo(clientBinary).absolutePath();
    const QString program = folder + QStringLiteral("/vxap-sim");
    QVERIFY2(QFileInfo::exists(program), "build the vxap-sim target first");

    QProcess process;
    process.start(program,
        { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--edition"), QStringLiteral("traditional"),
            QStringLiteral("--account"), QStringLiteral("bob:pa:ss"), QStringLiteral("--heartbeat"),
            QStringLiteral("50") });
    QVERIFY(process.waitForStarted(kWaitMs));
    QByteArray banner;
    QVERIFY(QTest::qWaitFor(
        [&] {
            banner += process.readAllStandardOutput();
            return banner.contains('\n');
        },
        kWaitMs));
    const QByteArray portText = banner.mid(banner.lastIndexOf(':') + 1).trimmed();
    bool ok = false;
    const quint16 port = portText.toUShort(&ok);
    QVERIFY2(ok && port > 0, banner.constData());

    TestClient client;
    QVERIFY(client.connectTo(port));
    client.send(loginRequests("demo", "demo1234")); // replaced by --account
    QVERIFY(client.waitForFrames(1));
    QCOMPARE(unpack(client.frames[0].payload), big5(u"帳號或密碼錯誤") + ';');
    client.send(shortRequest(24, loginBody("bob", "pa:ss")));
    QVERIFY(client.waitForFrames(3)); // the reply and a heartbeat
    QVERIFY(unpack(client.frames[1].payload).startsWith(big5(u"使用中") + ';'));
    QCOMPARE(client.frames[2].type, 5);

    process.terminate();
    QVERIFY(process.waitForFinished(kWaitMs));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(client.waitForDisconnect());
}

QTEST_GUILESS_MAIN(TestSimServer)
#include "tst_simserver.moc"
