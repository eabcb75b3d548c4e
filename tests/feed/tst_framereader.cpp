// The frame cutter: frames in any number of pieces, garbage, bad lengths,
// stalls and the reset of a new connection.

#include "feed/core/FrameReader.h"
#include "support/WireBytes.h"

#include <QTest>

using namespace vxap;
using vxap::test::plainFrame;
using vxap::test::serverScramble;

namespace {
// Compared with the defaulted == and used as test data after Q_DECLARE_METATYPE below.
struct Frame {
    int type;
    QByteArray payload;
    bool operator==(const Frame&) const = default;
};

// Records what the reader reports: whole frames, the progress counts and the number of stalls.
class RecordingSink : public FrameReader::Sink {
public:
    QList<Frame> frames;
    int stalls = 0;
    QList<int> progress;
    void frameReceived(quint8 type, char* payload, int length) override
    {
        // The reader must put a NUL after the payload, so the byte at payload[length] has to be
        // readable.
        QCOMPARE_EQ(payload[length], '\0'); // terminated for the parsers
        frames.append({ type, QByteArray(payload, length) });
    }
    // Only the count is kept; the second argument is ignored.
    void frameProgress(int count, int) override { progress << count; }
    void frameStalled() override { ++stalls; }
};

// Feeds wire bytes in pieces of the given size, draining after each piece.
QList<Frame> feed(const QByteArray& wire, int piece)
{
    // A new reader for every call, and time 0 on every read, so no stall can be reported.
    FrameReader reader;
    RecordingSink sink;
    // The last piece may be shorter, because mid() stops at the end of the data.
    for (qsizetype at = 0; at < wire.size(); at += piece) {
        const QByteArray part = wire.mid(at, piece);
        reader.pushReceived(part.constData(), int(part.size()));
        reader.readFrames(sink, 0);
    }
    return sink.frames;
}
} // namespace

Q_DECLARE_METATYPE(Frame)

class tst_FrameReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cutting_data()
    {
        QTest::addColumn<QByteArray>("plain"); // before scrambling
        QTest::addColumn<QList<Frame>>("expected");

        const QByteArray text("2330;612.00;");
        QTest::newRow("one frame") << plainFrame(2, text) << QList<Frame> { { 2, text } };
        QTest::newRow("two frames in one receive")
            << plainFrame(5, "x") + plainFrame(200, "10;abc") << QList<Frame> { { 5, "x" }, { 200, "10;abc" } };
        // Twelve bytes of garbage, including 0xff, come before the frame.
        QTest::newRow("garbage before a frame")
            << QByteArray("\x01\x02\xff garbage", 12) + plainFrame(3, text) << QList<Frame> { { 3, text } };
        // A stray 8 whose length is bad is dropped; hunting resumes after
        // its header, so the real frame behind it is found.
        QTest::newRow("stray marker with zero length")
            << QByteArray("\x08\x1a\x00\x00", 4) + plainFrame(4, "ok") << QList<Frame> { { 4, "ok" } };
        // The third argument forces a length of 0x8000. That frame is dropped, and the next one is
        // still found.
        QTest::newRow("high length byte 0x80 rejected")
            << plainFrame(1, {}, 0x8000) + plainFrame(1, "next") << QList<Frame> { { 1, "next" } };
        // Type 255 comes through unchanged.
        QTest::newRow("type wraps below 24") << plainFrame(255, "r") << QList<Frame> { { 255, "r" } };
        const QByteArray big(32767, 'q');
        QTest::newRow("largest length 0xFF 0x7F") << plainFrame(9, big) << QList<Frame> { { 9, big } };
        QTest::newRow("binary payload with zeros")
            << plainFrame(13, QByteArray("\0\x08\0", 3)) << QList<Frame> { { 13, QByteArray("\0\x08\0", 3) } };
    }
    void cutting()
    {
        QFETCH(QByteArray, plain);
        QFETCH(QList<Frame>, expected);
        // Scrambled once, then fed whole, one byte at a time and in 7-byte pieces. The frames must
        // be the same each time.
        const QByteArray wire = serverScramble(plain);
        QCOMPARE(feed(wire, int(wire.size())), expected);
        QCOMPARE(feed(wire, 1), expected); // one byte per receive
        QCOMPARE(feed(wire, 7), expected);
    }

    void lengthFieldIsSigned()
    {
        // 0x00 0x80 would be 32768 unsigned; it is rejected, and so is the
        // payload-less header that follows nothing.
        const QByteArray wire = serverScramble(plainFrame(2, "abc", 0x8000) + QByteArray("abc"));
        // Neither the frame with the bad length nor its loose payload bytes produce a frame.
        QVERIFY(feed(wire, 64).isEmpty());
    }

    void ringWrapsAround()
    {
        FrameReader reader;
        RecordingSink sink;
        const QByteArray payload(30000, 'w');
        const QByteArray wire = serverScramble(plainFrame(2, payload));
        // Each frame is 4 + 30000 = 30004 bytes. Draining after each push frees room, so every
        // push is stored in full.
        for (int i = 0; i < 12; ++i) { // 12 × 30004 bytes passes the ring's end twice
            QCOMPARE(reader.pushReceived(wire.constData(), int(wire.size())), int(wire.size()));
            reader.readFrames(sink, 0);
        }
        QCOMPARE(sink.frames.size(), 12);
        QCOMPARE(sink.frames.last().payload, payload);
    }

    void ringNeverOverwritesUnreadBytes()
    {
        FrameReader reader;
        // 100 bytes more than the ring holds, pushed without any reading.
        const QByteArray lots(FrameReader::kRingSize + 100, 'z');
        const int stored = reader.pushReceived(lots.constData(), int(lots.size()));
        // The ring stores at most kRingSize - 1 bytes; after that ringFree() is 0 and further
        // pushes store nothing.
        QCOMPARE(stored, FrameReader::kRingSize - 1);
        QCOMPARE(reader.ringFree(), 0);
        QCOMPARE(reader.pushReceived("a", 1), 0);
    }

    void stalledPayloadIsReported()
    {
        FrameReader reader;
        RecordingSink sink;
        const QByteArray wire = serverScramble(plainFrame(2, "abcdef"));
        // "abcdef" gives 10 wire bytes: a 4-byte header and 6 payload bytes. The first 7 leave 3
        // payload bytes missing.
        reader.pushReceived(wire.constData(), 7); // header and 3 payload bytes at t=1000
        reader.readFrames(sink, 1000);
        QCOMPARE(sink.stalls, 0);
        reader.pushReceived(wire.constData() + 7, 1);
        // 16000 - 1000 = 15000 is within the limit. The byte pushed here does not restart the
        // clock: the stall at 16001 is 15001 ms after 1000.
        reader.readFrames(sink, 16000); // exactly 15 s: still fine
        QCOMPARE(sink.stalls, 0);
        reader.pushReceived(wire.constData() + 8, 2);
        reader.readFrames(sink, 16001);
        QVERIFY(sink.stalls >= 1);
        // The bytes still count, so the frame completes.
        QCOMPARE(sink.frames, (QList<Frame> { { 2, "abcdef" } }));
    }

    void newConnectionNeverContinuesAnOldFrame()
    {
        FrameReader reader;
        RecordingSink sink;
        const QByteArray first = serverScramble(plainFrame(2, "half-of-this"));
        // Nine bytes: the header and 5 of the 12 payload bytes, so the reader waits in Payload
        // state.
        reader.pushReceived(first.constData(), 9);
        reader.readFrames(sink, 0);
        QCOMPARE(reader.state(), FrameReader::Payload);
        reader.resetForNewConnection();
        QCOMPARE(reader.state(), FrameReader::HuntMarker);
        const QByteArray second = serverScramble(plainFrame(3, "fresh"));
        reader.pushReceived(second.constData(), int(second.size()));
        reader.readFrames(sink, 0);
        QCOMPARE(sink.frames, (QList<Frame> { { 3, "fresh" } }));
    }

    // The same progress counts are expected whether the bytes arrive at once, in uneven pieces or
    // one at a time.
    void progressIsThrottled_data()
    {
        QTest::addColumn<int>("piece");
        QTest::newRow("all at once") << 100000;
        QTest::newRow("odd pieces") << 333;
        QTest::newRow("byte by byte") << 1;
    }
    void progressIsThrottled()
    {
        QFETCH(int, piece);
        FrameReader reader;
        RecordingSink sink;
        const QByteArray wire = serverScramble(plainFrame(2, QByteArray(5000, 'p')));
        for (qsizetype at = 0; at < wire.size(); at += piece) {
            reader.pushReceived(wire.constData() + at, int(std::min<qsizetype>(piece, wire.size() - at)));
            reader.readFrames(sink, 0);
        }
        // The header, every 100 bytes (5000 / 50), and one byte before the end,
        // in order, however the bytes arrive.
        QList<int> expected { 0 };
        // A 5000-byte payload gives 0 for the header, then 100, 200, …, 4900, then 4999 and 5000:
        // 52 counts.
        for (int c = 100; c <= 5000; c += 100) {
            if (c == 5000)
                expected << 4999;
            expected << c;
        }
        QCOMPARE(sink.progress, expected);
    }
};

// No application object; the reader needs no event loop.
QTEST_APPLESS_MAIN(tst_FrameReader)
#include "tst_framereader.moc"
