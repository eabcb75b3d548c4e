// Requests on the wire: the length forms, scrambling and packed requests.

#include "feed/core/RequestCodec.h"
#include "foundation/PayloadCodec.h"
#include "support/WireBytes.h"
#include "support/ZlibBytes.h"

#include <QTest>

using namespace vxap;
using vxap::test::serverDescramble;

class tst_RequestCodec : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shortFormKeepAlive()
    {
        // textRequest appends the ';', so the plain form is three header bytes plus a 7-byte body,
        // 10 bytes in all; the third byte, 7, counts that ';'.
        const QByteArray wire = encodeForWire(textRequest(7, 29, "2.2196"), false);
        QCOMPARE(wire.size(), 10);
        QVERIFY(wire
            != QByteArray("\x07\x1d\x07"
                          "2.2196;",
                10)); // scrambled on the wire
        QCOMPARE(serverDescramble(wire),
            QByteArray("\x07\x1d\x07"
                       "2.2196;",
                10));
    }

    // The length byte never wraps: a body over 255 bytes is refused, one of
    // 255 still goes.
    void shortFormRefusesAnOverLongBody()
    {
        // Both the builder and the encoder refuse a 256-byte body with an empty result rather than
        // letting the length byte wrap to 0.
        QVERIFY(shortRequest(7, 36, QByteArray(256, 'b')).isEmpty());
        QVERIFY(encodeForWire(QByteArray("\x07\x24 ", 3) + QByteArray(256, 'b'), false).isEmpty());
        // 255 fits: 3 header bytes plus 255 body bytes give 258, and the length byte reads 255.
        const QByteArray plain = serverDescramble(encodeForWire(shortRequest(7, 36, QByteArray(255, 'b')), false));
        QCOMPARE(plain.size(), 258);
        QCOMPARE(quint8(plain[2]), quint8(255));
    }

    void longFormLength()
    {
        const QByteArray body(1000, 'L');
        // The long form has a four-byte header with a little-endian 16-bit length, so 1000 is
        // stored as 0xE8, 0x03 and the whole request is 4 + 1000 = 1004 bytes.
        const QByteArray plain = serverDescramble(encodeForWire(longRequest(6, 1, body), true));
        QCOMPARE(plain.size(), 1004);
        QCOMPARE(quint8(plain[2]) | (quint8(plain[3]) << 8), 1000);
        QCOMPARE(plain.mid(4), body);
    }

    void packWithoutCompression()
    {
        const QByteArray request = longRequest(6, 1, "abc;def;");
        const QByteArray packed = packRequest(request, false);
        // Without compression, packing only appends two CRC bytes after the body; the length field
        // stays 8.
        QCOMPARE(packed.size(), request.size() + 2);
        QCOMPARE(quint8(packed[2]) | (quint8(packed[3]) << 8), 8);
        // The CRC sits right after the 4 header bytes and 8 body bytes, low byte first.
        const quint16 crc = quint8(packed[12]) | (quint8(packed[13]) << 8);
        QCOMPARE(crc, Crc16(QByteArrayView("abc;def;")));
    }

    void packWithCompressionRoundTrips()
    {
        QByteArray body;
        // 500 repeats of an 11-byte record make 5500 bytes that compress well.
        for (int i = 0; i < 500; ++i)
            body += "2330,1,0,0;";
        const QByteArray packed = packRequest(longRequest(6, 1, body), true);
        QVERIFY(!packed.isEmpty());
        const int c = quint8(packed[2]) | (quint8(packed[3]) << 8);
        // Packed layout: the 2 type bytes and 2 length bytes, then c compressed bytes, then a
        // 2-byte CRC computed over the compressed bytes.
        QCOMPARE(packed.size(), c + 6);
        QCOMPARE(quint8(packed[0]), quint8(6));
        QCOMPARE(quint8(packed[1]), quint8(1));
        const QByteArray compressed = packed.mid(4, c);
        QCOMPARE(quint16(quint8(packed[c + 4]) | (quint8(packed[c + 5]) << 8)), Crc16(compressed));
        const auto out = test::zlibUncompress(compressed, body.size());
        QVERIFY(out);
        QCOMPARE(*out, body);
    }

    void packSizeLimits_data()
    {
        QTest::addColumn<int>("bufferLength");
        QTest::addColumn<bool>("packed");
        // The boundary lies between 59987 and 59988 buffer bytes; each row name gives the buffer
        // length and a cap 12 above it.
        QTest::newRow("59987 bytes: cap 59999") << 59987 << true;
        QTest::newRow("59988 bytes: cap 60000") << 59988 << false;
        QTest::newRow("59990 bytes: cap 60002") << 59990 << false;
    }
    void packSizeLimits()
    {
        QFETCH(int, bufferLength);
        QFETCH(bool, packed);
        QByteArray buffer(kRequestCapacity, '\0');
        buffer[0] = 6;
        buffer[1] = 1;
        // The buffer always has the full request capacity, so only the length passed decides the
        // outcome.
        for (int i = 4; i < bufferLength; ++i)
            buffer[i] = char('a' + i % 3);
        // A positive result means packing succeeded.
        const int n = PackRequest(buffer.data(), bufferLength, true);
        QCOMPARE(n > 0, packed);
    }

    void incompressibleBodyNearTheLimitIsRefused()
    {
        // Random bytes grow under zlib; the packed request must not run past
        // the request buffer.
        QByteArray buffer(kRequestCapacity, '\0');
        // A linear congruential sequence supplies bytes that zlib cannot shrink.
        quint32 x = 12345;
        for (int i = 4; i < 59987; ++i) {
            x = x * 1103515245u + 12345u;
            buffer[i] = char(x >> 24);
        }
        // Growth under compression past the buffer is refused with -1, as are a null buffer and a
        // three-byte request.
        QCOMPARE(PackRequest(buffer.data(), 59987, true), -1);
        QCOMPARE(PackRequest(nullptr, 10, true), -1);
        QCOMPARE(PackRequest(buffer.data(), 3, false), -1);
    }
};

QTEST_APPLESS_MAIN(tst_RequestCodec)
#include "tst_requestcodec.moc"
