// The simulated service's frame encoder, read back by the client's side of
// the protocol written out in the tests (support/ClientWireBytes.h).

#include "sim/SimEncoder.h"
#include "support/ClientWireBytes.h"
#include "support/NoiseBytes.h"

#include <QtTest>

#include <lzo/lzo1x.h>

#include <vector>

using namespace vxap::test;
using vxap::sim::SimCompression;
using vxap::sim::SimEncoder;

// Needed so SimCompression can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(SimCompression)

class TestSimEncoder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void frameLayout_data();
    void frameLayout();
    void frameLengthLimits();
    void compressedPayloadRoundTrip_data();
    void compressedPayloadRoundTrip();
    void lzoStreamLookingLikeZlibFallsBack();
    void messageTypesKeepTheirCompression();
    void badOutputIsWhatTheClientDrops();
};

void TestSimEncoder::initTestCase()
{
    // LZO must be initialised before lzo1x_1_compress is called directly in
    // lzoStreamLookingLikeZlibFallsBack.
    QVERIFY(lzo_init() == LZO_E_OK);
    // The record payloads below depend on GBK encoding being available.
    QVERIFY(!gbk(u"使用中").isEmpty());
}

// --- Encoder ----------------------------------------------------------------

void TestSimEncoder::frameLayout_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("typeByte");
    QTest::addColumn<int>("lengthLow");
    QTest::addColumn<int>("lengthHigh");

    // The type byte on the wire is type + 24 modulo 256: 0 gives 24, 232 gives 256, which wraps to
    // 0, 255 gives 279 - 256 = 23, and 3 gives 27.
    QTest::newRow("login reply, 1 byte") << 0 << 1 << 24 << 1 << 0;
    QTest::newRow("type byte wraps to 0") << 232 << 256 << 0 << 0 << 1;
    // The length is stored little-endian: 300 = 0x012C, low byte 0x2C, high byte 0x01.
    QTest::newRow("redirect, 300 bytes") << 255 << 300 << 23 << 0x2C << 0x01;
    QTest::newRow("largest frame") << 3 << 32767 << 27 << 0xFF << 0x7F;
}

void TestSimEncoder::frameLayout()
{
    QFETCH(int, type);
    QFETCH(int, length);
    QFETCH(int, typeByte);
    QFETCH(int, lengthLow);
    QFETCH(int, lengthHigh);

    const QByteArray payload = noise(length, 99);
    const QByteArray plain = clientDescramble(SimEncoder::frame(static_cast<quint8>(type), payload));
    // The descrambled frame is a four-byte header (the byte 8, the type byte, then the 16-bit
    // length) followed by the untouched payload.
    QCOMPARE(plain.size(), length + 4);
    QCOMPARE(byteAt(plain, 0), 8);
    QCOMPARE(byteAt(plain, 1), typeByte);
    QCOMPARE(byteAt(plain, 2), lengthLow);
    QCOMPARE(byteAt(plain, 3), lengthHigh);
    QCOMPARE(plain.mid(4), payload);
}

void TestSimEncoder::frameLengthLimits()
{
    // Lengths outside 1..32767 yield an empty frame; 32767 is the largest value the layout rows
    // accept.
    QVERIFY(SimEncoder::frame(2, QByteArray()).isEmpty());
    QVERIFY(SimEncoder::frame(2, QByteArray(32768, 'a')).isEmpty());
    // A compressed payload must fit too: 40000 random bytes do not shrink.
    QVERIFY(SimEncoder::frame(2, noise(40000, 5), SimCompression::Zlib).isEmpty());
    QVERIFY(SimEncoder::frame(2, noise(40000, 5), SimCompression::Lzo).isEmpty());
    // ...while compressible text of the same size does.
    QVERIFY(!SimEncoder::frame(2, QByteArray(40000, 'a'), SimCompression::Lzo).isEmpty());
}

void TestSimEncoder::compressedPayloadRoundTrip_data()
{
    QTest::addColumn<SimCompression>("compression");
    QTest::addColumn<QByteArray>("payload");

    QByteArray records;
    // Appends records such as "600000,<name>,0;" until at least 60000 bytes exist, so the payload
    // needs compression to fit under the 32767 limit.
    for (int i = 0; records.size() < 60000; ++i)
        records
            += QByteArray::number(600000 + i) + "," + gbk(u"浦发银行") + "," + QByteArray::number(i * 37 % 1000) + ";";
    QTest::newRow("zlib, short text") << SimCompression::Zlib << QByteArray("0;memo");
    QTest::newRow("zlib, 60000 bytes of records") << SimCompression::Zlib << records;
    QTest::newRow("lzo, short text") << SimCompression::Lzo << QByteArray("0;memo");
    QTest::newRow("lzo, 60000 bytes of records") << SimCompression::Lzo << records;
    QTest::newRow("lzo, one byte") << SimCompression::Lzo << QByteArray("1");
}

void TestSimEncoder::compressedPayloadRoundTrip()
{
    QFETCH(SimCompression, compression);
    QFETCH(QByteArray, payload);

    FrameCutter cutter;
    // The scrambled frame is descrambled and cut back into frames; exactly one must come out.
    const QList<Frame> frames = cutter.feed(clientDescramble(SimEncoder::frame(4, payload, compression)), 1);
    QCOMPARE(frames.size(), 1);
    const QByteArray& body = frames.first().payload;
    if (compression == SimCompression::Zlib) {
        // The client tells the two compressions apart by the first byte: a zlib stream begins with
        // 'x', so an LZO body must not.
        QVERIFY(body.startsWith('x'));
        QCOMPARE(zlibUnpack(body), payload);
    } else {
        QVERIFY(!body.startsWith('x'));
        QCOMPARE(lzoUnpack(body), payload);
    }
}

void TestSimEncoder::lzoStreamLookingLikeZlibFallsBack()
{
    // 103 incompressible bytes give LZO1X-1 an opening literal run byte of
    // 17 + 103 = 'x', which the client would take for zlib.
    const QByteArray payload = noise(103, 7);
    std::vector<unsigned char> work(LZO1X_1_MEM_COMPRESS);
    // 400 bytes leaves room for 103 incompressible bytes plus LZO's overhead.
    QByteArray raw(400, '\0');
    lzo_uint rawLength = static_cast<lzo_uint>(raw.size());
    QCOMPARE(lzo1x_1_compress(reinterpret_cast<const unsigned char*>(payload.constData()),
                 static_cast<lzo_uint>(payload.size()), reinterpret_cast<unsigned char*>(raw.data()), &rawLength,
                 work.data()),
        LZO_E_OK);
    QVERIFY(raw.startsWith('x'));

    // Unlike the raw stream above, the encoder's result must still decode to the payload through
    // unpack even though it begins with 'x'.
    const QByteArray packed = SimEncoder::compressLzo(payload);
    QVERIFY(packed.startsWith('x'));
    QCOMPARE(unpack(packed), payload);
}

void TestSimEncoder::messageTypesKeepTheirCompression()
{
    // Heartbeats and redirects travel plain whatever the server compresses.
    for (int type : { 5, 6, 12, 255 }) {
        const QByteArray plain
            = clientDescramble(SimEncoder::messageFrame(static_cast<quint8>(type), "host:80", SimCompression::Lzo));
        QCOMPARE(plain.mid(4), QByteArray("host:80"));
    }
    // These types honour the requested compression, so their bodies must inflate back to the text.
    for (int type : { 0, 3, 239, 253 }) {
        const QByteArray plain
            = clientDescramble(SimEncoder::messageFrame(static_cast<quint8>(type), "host:80", SimCompression::Zlib));
        QCOMPARE(zlibUnpack(plain.mid(4)), QByteArray("host:80"));
    }
}

void TestSimEncoder::badOutputIsWhatTheClientDrops()
{
    const QByteArray header = clientDescramble(SimEncoder::badHeader(2, 0x00, 0x80));
    // Type 2 becomes 2 + 24 = 0x1A, and the length bytes 0x00, 0x80 give 32768, one past the
    // largest allowed frame.
    QCOMPARE(header, QByteArray("\x08\x1A\x00\x80", 4));

    const QByteArray garbage = clientDescramble(SimEncoder::garbage(2000, 3));
    QCOMPARE(garbage.size(), 2000);
    // With no 0x08 in it, the garbage never contains a false frame start that the client could
    // lock onto.
    QVERIFY(!garbage.contains('\x08'));
    // Not a constant filler: the client must really skip varied bytes.
    QVERIFY(garbage.count(garbage.at(0)) < 100);
}

QTEST_GUILESS_MAIN(TestSimEncoder)
#include "tst_simencoder.moc"
