// The simulated service seen from outside: its frame encoder, its request
// parser and the server itself, driven by a small client written here from
// the protocol rules (its own scrambling, request building and frame
// cutting), so that the server's code is never its own judge.

#include "foundation/ServiceConstants.h"
#include "sim/SimEncoder.h"
#include "sim/SimHttpTunnel.h"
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
using vxap::sim::SimStockFormat;
using vxap::sim::SimStockTable;
using vxap::sim::SimTunnelPost;
using vxap::sim::SimTunnelReader;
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
    QByteArray raw; // every byte as received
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

// --- The HTTP tunnel, the client's side -------------------------------------

// The header the client writes before each request it sends through the
// tunnel.
QByteArray clientPostHeader(quint16 port, qsizetype contentLength)
{
    return "POST http://127.0.0.1:" + QByteArray::number(port)
        + " HTTP/1.1\r\nUser-Agent: QVR/2.2\r\nAccept: */*\r\nProxy-Connection: Keep-Alive\r\n"
          "Connection: Keep-Alive\r\nPragma: no-cache\r\nContent-Length: "
        + QByteArray::number(contentLength) + "\r\n\r\n";
}

// The client's proxy request in tunnel mode, sent once when it connects:
// no length, no body, a blank after the empty line. The client sends
// nothing more before it has the response header.
QByteArray clientOpeningHeader(quint16 port)
{
    return "POST http://127.0.0.1:" + QByteArray::number(port)
        + " HTTP/1.1\r\nUser-Agent: QVR/2.2\r\nAccept: */*\r\nProxy-Connection: Keep-Alive\r\n"
          "Connection: Keep-Alive\r\nPragma: no-cache\r\n\r\n ";
}

// The opening request as tinyproxy passes it on. It rewrites the first
// request only and relays everything after it as it is, the blank
// included.
QByteArray tinyproxyOpeningHeader(quint16 port)
{
    return "POST / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
        + "\r\nConnection: close\r\nVia: 1.1 proxy (tinyproxy/1.11.1)\r\nUser-Agent: QVR/2.2\r\nAccept: */*\r\n"
          "Pragma: no-cache\r\n\r\n";
}

// The same as a proxy that forwards plain HTTP passes it on: path-only
// target, its own headers added, names in another case.
QByteArray proxiedPostHeader(quint16 port, qsizetype contentLength)
{
    return "POST / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
        + "\r\nConnection: close\r\nVia: 1.1 proxy (tinyproxy/1.11)\r\nX-Forwarded-For: 127.0.0.1\r\n"
          "user-agent: QVR/2.2\r\naccept: */*\r\npragma: no-cache\r\ncontent-length: "
        + QByteArray::number(contentLength) + "\r\n\r\n";
}

// What a client in tunnel mode keeps of the stream: each "HTTP/1.1 200 OK"
// up to and including the next empty line is taken out and the bytes
// around it joined. Counts the headers taken out.
QByteArray withoutResponseHeaders(const QByteArray& raw, int* headers = nullptr)
{
    static const QByteArray status = "HTTP/1.1 200 OK";
    QByteArray kept;
    bool inHeader = false;
    int count = 0;
    for (qsizetype i = 0; i < raw.size();) {
        if (!inHeader && raw.mid(i, status.size()) == status) {
            inHeader = true;
            ++count;
            i += status.size();
        } else if (inHeader) {
            if (raw.mid(i, 4) == "\r\n\r\n") {
                inHeader = false;
                i += 4;
            } else {
                ++i;
            }
        } else {
            kept += raw[i++];
        }
    }
    if (headers)
        *headers = count;
    return kept;
}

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
        const qint64 expected = server.bytesReceived(id) + piece.size();
        client.send(piece);
        if (!QTest::qWaitFor([&] { return server.bytesReceived(id) == expected || !server.isConnected(id); }, kWaitMs))
            return false;
    }
    return true;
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

    // HTTP tunnel reader
    void tunnelReaderCutsPosts_data();
    void tunnelReaderCutsPosts();
    void tunnelReaderRejects_data();
    void tunnelReaderRejects();

    // Server
    void loginAccepted_data();
    void loginAccepted();
    void loginRefused_data();
    void loginRefused();
    void accountMessagesFollowTheLoginReply();
    void stockTableFollowsTheAccountConfiguration_data();
    void stockTableFollowsTheAccountConfiguration();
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
    // The requests tile the stream: each starts where the one before ended.
    qint64 offset = 0;
    for (const SimRequest& request : requests) {
        QCOMPARE(request.streamOffset, offset);
        offset += request.wireSize;
    }
    QCOMPARE(offset, wire.size());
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

// --- HTTP tunnel reader -----------------------------------------------------

void TestSimServer::tunnelReaderCutsPosts_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArrayList>("headers");
    QTest::addColumn<QList<int>>("lengths");
    QTest::addColumn<QByteArray>("body");

    struct Post {
        QByteArray before; // between the previous body and this header
        QByteArray header;
        QByteArray body;
        bool hasLength = true;
    };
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
    const QByteArray lookalike("POST / HTTP/1.1\r\n\r\nHTTP/1.1 200 OK\r\n\r\n\x00\xFF", 40);
    const QByteArray padStart = "POST / HTTP/1.1\r\nContent-Length: 1\r\nX-Pad: ";
    const QByteArray largestHeader
        = padStart + QByteArray(SimTunnelReader::kMaxHeaderBytes - padStart.size() - 4, 'a') + "\r\n\r\n";

    row("the client's header", { { "", clientPostHeader(18543, login.size()), login } });
    row("as a proxy passes it on", { { "", proxiedPostHeader(18543, login.size()), login } });
    row("the client's opening POST, then a request",
        { { "", clientOpeningHeader(18543).chopped(1), "", false },
            { " ", clientPostHeader(18543, login.size()), login } });
    row("HTTP/1.0, host:port target, blanks around the length",
        { { "", "POST 127.0.0.1:18543 HTTP/1.0\r\nCONTENT-LENGTH: \t 7 \r\n\r\n", "abcdefg" } });
    row("line ends without CR", { { "", "POST / HTTP/1.1\nContent-Length: 3\n\n", "xyz" } });
    row("empty body, then another POST",
        { { "", "POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "" }, { "", clientPostHeader(1, 4), "abcd" } });
    row("blank lines and a stray blank between POSTs",
        { { "", clientPostHeader(1, 3), "abc" }, { "\r\n\r\n", clientPostHeader(1, 2), "de" },
            { " ", clientPostHeader(1, 1), "f" } });
    row("body that looks like HTTP",
        { { "", clientPostHeader(1, lookalike.size()), lookalike }, { "", clientPostHeader(1, 2), "\r\n" } });
    row("the same Content-Length twice",
        { { "", "POST / HTTP/1.1\r\nContent-Length: 2\r\ncontent-length: 2\r\n\r\n", "ok" } });
    row("header text of 0x80 and more",
        { { "", "POST / HTTP/1.1\r\nX-Name: caf\xE9\r\nContent-Length: 1\r\n\r\n", "z" } });
    row("largest body", { { "", clientPostHeader(1, SimTunnelReader::kMaxContentLength), noise(60000, 5) } });
    row("largest header block", { { "", largestHeader, "q" } });
}

void TestSimServer::tunnelReaderCutsPosts()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArrayList, headers);
    QFETCH(QList<int>, lengths);
    QFETCH(QByteArray, body);

    for (const qsizetype pieceSize : { input.size(), qsizetype(1), qsizetype(7), qsizetype(1000) }) {
        SimTunnelReader reader;
        QByteArrayList gotHeaders;
        QList<int> gotLengths;
        QList<int> bodyPerPost; // body bytes between one header and the next
        QByteArray gotBody;
        for (qsizetype at = 0; at < input.size(); at += pieceSize) {
            for (const SimTunnelReader::Event& event :
                reader.feed(QByteArrayView(input).sliced(at).first(qMin(pieceSize, input.size() - at)))) {
                if (event.kind == SimTunnelReader::Event::Kind::Header) {
                    gotHeaders << event.bytes;
                    gotLengths << event.contentLength;
                    bodyPerPost << 0;
                } else {
                    QVERIFY2(!bodyPerPost.isEmpty(), "body bytes before any header");
                    bodyPerPost.last() += static_cast<int>(event.bytes.size());
                    gotBody += event.bytes;
                }
            }
        }
        const QByteArray where = "pieces of " + QByteArray::number(pieceSize);
        QVERIFY2(!reader.failed(), qPrintable(reader.failure() + QLatin1String(", ") + where));
        QVERIFY2(gotHeaders == headers, where.constData());
        QVERIFY2(gotLengths == lengths, where.constData());
        QList<int> bodyLengths = lengths;
        for (int& length : bodyLengths)
            length = qMax(0, length);
        QVERIFY2(bodyPerPost == bodyLengths, where.constData());
        QVERIFY2(gotBody == body, where.constData());
        QCOMPARE(reader.posts(), headers.size());
        QCOMPARE(reader.bodyBytes(), body.size());
        QVERIFY(!reader.midRequest());
    }
}

void TestSimServer::tunnelReaderRejects_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("postsBefore");
    QTest::addColumn<QString>("reason");

    const QByteArray good = "POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc";
    const auto withLength = [](const QByteArray& value) {
        return "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: " + value + "\r\n\r\nabc";
    };
    const QByteArray pad = "POST / HTTP/1.1\r\nX-Pad: ";

    // Only the opening POST may go without a length.
    QTest::newRow("no Content-Length after the first POST")
        << good + "POST / HTTP/1.1\r\nHost: h\r\n\r\nabc" << 1 << "without Content-Length";
    QTest::newRow("two opening POSTs") << clientOpeningHeader(18543) + clientOpeningHeader(18543) << 1
                                       << "without Content-Length";
    QTest::newRow("negative Content-Length") << withLength("-1") << 0 << "bad Content-Length";
    QTest::newRow("non-numeric Content-Length") << withLength("three") << 0 << "bad Content-Length";
    QTest::newRow("hexadecimal Content-Length") << withLength("0x3") << 0 << "bad Content-Length";
    QTest::newRow("signed Content-Length") << withLength("+3") << 0 << "bad Content-Length";
    QTest::newRow("empty Content-Length") << withLength("") << 0 << "bad Content-Length";
    QTest::newRow("digits then text") << withLength("3abc") << 0 << "bad Content-Length";
    QTest::newRow("list of lengths") << withLength("3, 3") << 0 << "bad Content-Length";
    QTest::newRow("Content-Length over 60000") << withLength("60001") << 0 << "bad Content-Length";
    QTest::newRow("Content-Length that wraps 32 bits") << withLength("4294967299") << 0 << "bad Content-Length";
    QTest::newRow("two different lengths")
        << QByteArray("POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd") << 0
        << "two Content-Length";
    QTest::newRow("Transfer-Encoding") << QByteArray(
        "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\nabc")
                                       << 0 << "Transfer-Encoding";
    // No line end at all: the cap alone ends it.
    QTest::newRow("header block over 16 KB")
        << pad + QByteArray(SimTunnelReader::kMaxHeaderBytes + 1 - pad.size(), 'a') << 0 << "longer than";
    QTest::newRow("scrambled requests after POST ") << "POST " + loginRequests("demo", "demo1234") << 0 << "byte 0x";
    QTest::newRow("NUL in a header") << QByteArray("POST / HTTP/1.1\r\nX-A: a\0b\r\n", 27) << 0 << "byte 0x00";
    QTest::newRow("GET") << QByteArray("GET / HTTP/1.1\r\n\r\n") << 0 << "not a POST";
    QTest::newRow("method in lower case") << QByteArray("post / HTTP/1.1\r\n\r\n") << 0 << "not a POST";
    QTest::newRow("something else after a good POST") << good + "GET / HTTP/1.1\r\n" << 1 << "not a POST";
    QTest::newRow("no target") << QByteArray("POST  HTTP/1.1\r\n") << 0 << "request line";
    QTest::newRow("no version") << QByteArray("POST /\r\n") << 0 << "request line";
    QTest::newRow("HTTP/2") << QByteArray("POST / HTTP/2.0\r\n") << 0 << "request line";
    QTest::newRow("three words and more") << QByteArray("POST / x HTTP/1.1\r\n") << 0 << "request line";
    QTest::newRow("line without a colon")
        << QByteArray("POST / HTTP/1.1\r\nContent-Length 3\r\n\r\n") << 0 << "header line";
    QTest::newRow("empty name") << QByteArray("POST / HTTP/1.1\r\n: x\r\n") << 0 << "header line";
    QTest::newRow("folded line") << QByteArray("POST / HTTP/1.1\r\nX-A: a\r\n b\r\n") << 0 << "header line";
    QTest::newRow("CR inside a line") << QByteArray("POST / HTTP/1.1\r\nX-A: a\rb\r\n") << 0 << "carriage return";
}

void TestSimServer::tunnelReaderRejects()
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

    SimTunnelReader bytewise;
    for (char c : input)
        bytewise.feed(QByteArrayView(&c, 1));
    QVERIFY2(bytewise.failure().contains(reason), qPrintable(bytewise.failure()));
    QCOMPARE(bytewise.posts(), postsBefore);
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
    QVERIFY(!server.isTunnel(id));
    QVERIFY(server.tunnelPosts(id).isEmpty());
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

void TestSimServer::stockTableFollowsTheAccountConfiguration_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("ownGroups");
    QTest::addColumn<bool>("states");
    QTest::addColumn<QList<int>>("types");
    QTest::newRow("paged 237, the table's groups")
        << int(SimStockFormat::Paged237) << false << true << QList<int> { 0, 253, 237, 237, 237, 254 };
    QTest::newRow("single, configured groups")
        << int(SimStockFormat::Single) << true << true << QList<int> { 0, 253, 3, 254 };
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
    server.stopHeartbeats();
    const QByteArray groups = "4;A1 Cement:A101 Mill;";
    if (ownGroups)
        server.setAccountConfiguration({ groups });
    server.setStockTable({ SimStockFormat(format), 40, 100, 3, states });
    const SimStockTable table = server.stockTable();

    TestClient client;
    const int id = connectClient(server, client);
    QVERIFY(id > 0);
    client.send(loginRequests("demo", "demo1234"));
    // Nothing else comes with the burst: a message sent after the login is
    // the next frame.
    QVERIFY(QTest::qWaitFor([&] { return server.isLoggedIn(id); }, kWaitMs));
    QVERIFY(server.sendMessage(id, 241, "next"));
    QVERIFY(client.waitForFrames(int(types.size()) + 1));
    QCOMPARE(client.types(), types + QList<int> { 241 });

    // The default user page holds codes of the table.
    const QByteArray reply = unpack(client.frames[0].payload);
    QVERIFY(reply.contains(',' + table.sampleCodes(5).join(',') + ';'));
    QCOMPARE(unpack(client.frames[1].payload), ownGroups ? groups : table.groupConfiguration());
    const auto f = SimStockFormat(format);
    const QList<QByteArray> expected
        = f == SimStockFormat::Single ? QList<QByteArray> { table.singlePayload() } : table.pagedPayloads(f, 40);
    for (qsizetype i = 0; i < expected.size(); ++i)
        QCOMPARE(unpack(client.frames[2 + i].payload), expected[i]);
    if (states)
        QCOMPARE(unpack(client.frames[types.size() - 1].payload), table.statesPayloads().first());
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

// --- HTTP tunnel connections ------------------------------------------------

void TestSimServer::tunnelLogin_data()
{
    QTest::addColumn<int>("opening"); // 0: none, 1: the client's own, 2: as tinyproxy passes it on
    QTest::addColumn<bool>("proxied"); // the later headers rewritten by a proxy
    QTest::addColumn<QList<int>>("cuts"); // where the request stream is cut into POST bodies
    QTest::addColumn<int>("pieceSize"); // 0: everything in one write
    QTest::addColumn<QList<int>>("posts"); // the POST each request begins in
    QTest::addColumn<bool>("ownPosts"); // each request in a POST of its own

    const int keepAlive = static_cast<int>(shortRequest(29, QByteArray(vxap::kClientVersion) + ';').size());
    QTest::newRow("a POST per request, one write")
        << 0 << false << QList<int> { keepAlive } << 0 << QList<int> { 1, 2 } << true;
    QTest::newRow("a POST per request, byte by byte")
        << 0 << false << QList<int> { keepAlive } << 1 << QList<int> { 1, 2 } << true;
    QTest::newRow("rewritten by a proxy, 5-byte writes")
        << 0 << true << QList<int> { keepAlive } << 5 << QList<int> { 1, 2 } << true;
    QTest::newRow("both requests in one POST") << 0 << false << QList<int> {} << 0 << QList<int> { 1, 1 } << false;
    QTest::newRow("login across two POSTs, 3-byte writes")
        << 0 << false << QList<int> { keepAlive + 5 } << 3 << QList<int> { 1, 1 } << false;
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
    const auto send = [&](const QByteArray& bytes) {
        if (pieceSize > 0)
            return sendInPieces(server, id, client, bytes, pieceSize);
        client.send(bytes);
        return true;
    };
    const QByteArray answer = SimServer::tunnelResponseHeader();

    QByteArrayList headers;
    QList<int> lengths;
    QByteArray wire;
    if (opening > 0) {
        // The opening request goes alone; the client waits for its answer.
        QByteArray header = opening == 1 ? clientOpeningHeader(server.port()) : tinyproxyOpeningHeader(server.port());
        QVERIFY(send(header));
        QTRY_COMPARE_WITH_TIMEOUT(client.raw, answer, kWaitMs);
        if (opening == 1)
            header.chop(1); // the blank after it belongs to no header
        else
            wire += ' '; // relayed after the rewritten request
        headers << header;
        lengths << -1;
    }
    const QByteArray stream = loginRequests("demo", "demo1234");
    qsizetype from = 0;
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
    QVERIFY(QTest::qWaitFor([&] { return !tunnelFrames(client.raw).isEmpty(); }, kWaitMs));

    // One response header per POST, all before the login reply, which is
    // all that follows them.
    const QByteArray answers = answer.repeated(headers.size());
    QVERIFY(client.raw.startsWith(answers));
    const QByteArray rest = client.raw.mid(answers.size());
    QCOMPARE(withoutResponseHeaders(rest), rest);
    const QList<Frame> frames = tunnelFrames(rest);
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames.first().type, 0);
    QVERIFY(unpack(frames.first().payload).startsWith(gbk(u"使用中") + ';'));
    QCOMPARE(rest.size(), 4 + frames.first().payload.size());

    // Every POST reported with its header as received and its length.
    QCOMPARE(postSpy.size(), headers.size());
    const QList<SimTunnelPost> recorded = server.tunnelPosts(id);
    QCOMPARE(recorded.size(), headers.size());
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
        const SimTunnelPost& post = recorded[requests[i].post - 1];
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
    QVERIFY(sendInPieces(server, id, client, "ST ", 3));
    QVERIFY(server.isTunnel(id));

    // Nothing is answered before the header is complete, and the answer
    // comes before any body byte is sent (a proxy waits for it).
    QVERIFY(sendInPieces(server, id, client, header.mid(5, header.size() - 6), 1000));
    QVERIFY(server.tunnelPosts(id).isEmpty());
    QVERIFY(sendInPieces(server, id, client, header.right(1), 1));
    QTRY_COMPARE_WITH_TIMEOUT(client.raw, answer, kWaitMs);

    QVERIFY(sendInPieces(server, id, client, stream, 1000));
    QVERIFY(QTest::qWaitFor([&] { return !tunnelFrames(client.raw).isEmpty(); }, kWaitMs));
    QVERIFY(client.raw.startsWith(answer));
    int answers = 0;
    withoutResponseHeaders(client.raw, &answers);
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
    QVERIFY(QTest::qWaitFor([&] { return tunnelFrames(client.raw).size() == 1; }, kWaitMs));
    const qsizetype afterLogin = client.raw.size();

    // The keep-alive causes no message; its POST still gets its header.
    client.send(clientPostHeader(server.port(), keepAlive.size()) + keepAlive);
    QTRY_COMPARE_WITH_TIMEOUT(client.raw.size(), afterLogin + answer.size(), kWaitMs);
    QCOMPARE(client.raw.mid(afterLogin), answer);

    // Later frames just follow in the same stream, heartbeats included.
    QVERIFY(server.sendMessage(id, 241, "after the keep-alive"));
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
    QCOMPARE(answers, 3);

    const QList<SimRequest> requests = server.requests(id);
    QCOMPARE(requests.size(), 3);
    QCOMPARE(int(requests[2].code), 29);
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
    QTest::newRow("header over 16 KB") << "POST / HTTP/1.1\r\nX-Pad: " + QByteArray(20000, 'a') << true << 0
                                       << "longer than";
    QTest::newRow("Content-Length over 60000") << clientPostHeader(18543, 60001) << true << 0 << "Content-Length";
    QTest::newRow("non-numeric Content-Length")
        << QByteArray("POST / HTTP/1.1\r\nContent-Length: abc\r\n\r\n") << true << 0 << "Content-Length";
    QTest::newRow("no Content-Length after the opening POST")
        << clientOpeningHeader(18543) + "POST / HTTP/1.1\r\nHost: h\r\n\r\n"
        << true << 1 << "Content-Length";
    QTest::newRow("scrambled requests after POST ")
        << "POST " + loginRequests("demo", "demo1234") << true << 0 << "byte 0x";
    QTest::newRow("something else after a good POST") << clientPostHeader(18543, keepAlive.size()) + keepAlive
            + "GET / HTTP/1.1\r\n\r\n" << true << 1 << "not a POST";
    QTest::newRow("body that breaks the request stream")
        << clientPostHeader(18543, brokenBody.size()) + brokenBody << true << 1 << "class";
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
    server.stopHeartbeats();
    TestClient client;
    const int id = connectClient(server, client);
    const QByteArray stream = loginRequests("demo", "demo1234");
    client.send(clientPostHeader(server.port(), stream.size()) + stream);
    QVERIFY(QTest::qWaitFor([&] { return tunnelFrames(client.raw).size() == 1; }, kWaitMs));
    const qsizetype start = client.raw.size();

    const QByteArray payload = noise(40, 17);
    const QByteArray plainFrame = QByteArray("\x08\x1E\x28\x00", 4) + payload; // type 6, length 40
    QCOMPARE(server.sendFrameSplitByHeader(id, 6, payload, splitAt), accepted);
    QVERIFY(server.redirect(id, "127.0.0.1:1")); // a plain message to end on
    QVERIFY(QTest::qWaitFor([&] { return tunnelFrames(client.raw).size() == (accepted ? 3 : 2); }, kWaitMs));

    const QByteArray answer = SimServer::tunnelResponseHeader();
    const QByteArray sent = client.raw.mid(start);
    if (accepted) {
        QCOMPARE(sent.mid(splitAt, answer.size()), answer);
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
    client.send(loginRequests("demo", "wrong")); // refused: a wrong password
    QVERIFY(client.waitForFrames(1));
    QCOMPARE(unpack(client.frames[0].payload), big5(u"帳號或密碼錯誤") + ';');
    client.send(shortRequest(24, loginBody("bob", "pa:ss")));
    QVERIFY(client.waitForFrames(7)); // the reply, the stock table and a heartbeat
    QVERIFY(unpack(client.frames[1].payload).startsWith(big5(u"使用中") + ';'));
    // By default the group tables, 200 stocks in two pages of type 237 and
    // their states follow the reply.
    QCOMPARE(client.types().mid(2, 5), (QList<int> { 253, 237, 237, 254, 5 }));

    process.terminate();
    QVERIFY(process.waitForFinished(kWaitMs));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(client.waitForDisconnect());
}

QTEST_GUILESS_MAIN(TestSimServer)
#include "tst_simserver.moc"
