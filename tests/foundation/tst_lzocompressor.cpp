// W_LZO1X_Compressor: method table, round trips in both buffer modes, the
// in-place compression rule and bounds on corrupt input.

#include "foundation/W_LZO1X_Compressor.h"
#include "support/NoiseBytes.h"

#include <QByteArray>
#include <QtTest>

using vxap::W_LZO1X_Compressor;
using vxap::test::noise;

namespace {

// Fixed seed, so noise() gives the same incompressible bytes on every run and the rows built from
// it stay reproducible.
constexpr quint32 kNoiseSeed = 0x9E3779B9u;

// Text shaped like market payloads: ';' between records, ',' between fields.
QByteArray recordText(int size)
{
    QByteArray text;
    quint32 state = 12345;
    // Appends whole records until the text reaches at least size bytes; the truncate below then
    // cuts it to exactly size, possibly in the middle of a record.
    for (int i = 0; text.size() < size; ++i) {
        // A 32-bit linear congruential step; quint32 arithmetic wraps modulo 2^32, so the text is
        // the same on every run.
        state = state * 1103515245u + 12345u;
        text += QByteArray::number(1101 + i % 900) + ",name" + QByteArray::number(i % 37) + ','
            + QByteArray::number((state >> 8) % 100000 / 100.0, 'f', 2) + ',' + QByteArray::number(state % 5000) + ";";
    }
    text.truncate(size);
    return text;
}

// Compresses into a buffer of compressBound size, the worst case, and returns only the bytes
// written; an empty result means initialise or compress failed, which callers test with isEmpty.
QByteArray lzoCompress(const QByteArray& plain, int method = 1)
{
    W_LZO1X_Compressor lzo;
    if (!lzo.initialise(method))
        return {};
    // compress takes a writable pointer, so it works on a copy and plain stays untouched.
    QByteArray source = plain;
    QByteArray packed(static_cast<int>(W_LZO1X_Compressor::compressBound(static_cast<int>(plain.size()))), '\0');
    // The length goes in as the destination capacity and comes back as the number of bytes
    // written.
    int packedLength = static_cast<int>(packed.size());
    if (!lzo.compress(source.data(), static_cast<int>(source.size()), packed.data(), &packedLength))
        return {};
    packed.truncate(packedLength);
    return packed;
}

} // namespace

class TestLzoCompressor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initialiseMethodTable_data();
    void initialiseMethodTable();
    void roundTrip_data();
    void roundTrip();
    void compressInPlaceFailures_data();
    void compressInPlaceFailures();
    void compressIntoSmallDestination();
    void corruptInputIsRejected_data();
    void corruptInputIsRejected();
    void decompressSafeBoundsEvenWithPlainMethod();
    void releasedObjectRefusesWork();
};

void TestLzoCompressor::initialiseMethodTable_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("safe");

    // Every method below kMethodCount is accepted; odd numbers have the safe decompressor and even
    // ones the plain one, so method 3 is safe and method 0 is not.
    for (int method = 0; method < W_LZO1X_Compressor::kMethodCount; ++method) {
        const bool safe = method % 2 == 1;
        QTest::addRow("method %d (%s)", method, safe ? "safe" : "plain") << method << true << safe;
    }
    // -1 and 12 lie outside the table and must be refused with kResultInvalidArgument.
    QTest::newRow("negative method") << -1 << false << false;
    QTest::newRow("method past the table") << 12 << false << false;
}

void TestLzoCompressor::initialiseMethodTable()
{
    QFETCH(int, method);
    QFETCH(bool, accepted);
    QFETCH(bool, safe);

    W_LZO1X_Compressor lzo;
    QVERIFY(lzo.initialise(3)); // a bad number must not leave the old method in place
    QCOMPARE(lzo.initialise(method), accepted);
    QCOMPARE(lzo.isInitialised(), accepted);
    QCOMPARE(lzo.hasSafeDecompressor(), safe);
    QCOMPARE(lzo.lastResult(), accepted ? W_LZO1X_Compressor::kResultOk : W_LZO1X_Compressor::kResultInvalidArgument);
}

void TestLzoCompressor::roundTrip_data()
{
    QTest::addColumn<int>("method");
    // One name per method, in pairs: each variant appears twice, once for the even (plain) and
    // once for the odd (safe) method number.
    const char* names[] = { "LZO1X-1", "LZO1X-1", "LZO1X-1", "LZO1X-1", "LZO1X-1(11)", "LZO1X-1(11)", "LZO1X-1(12)",
        "LZO1X-1(12)", "LZO1X-1(15)", "LZO1X-1(15)", "LZO1X-999", "LZO1X-999" };
    for (int method = 0; method < W_LZO1X_Compressor::kMethodCount; ++method)
        QTest::addRow("method %d %s", method, names[method]) << method;
}

// Each method must read back what it wrote, through explicit buffers and
// through the in-place path (temporary buffer / the object's own buffer).
void TestLzoCompressor::roundTrip()
{
    QFETCH(int, method);
    // 30000 bytes of repetitive record text, so every method must produce output shorter than its
    // input.
    const QByteArray plain = recordText(30000);

    W_LZO1X_Compressor lzo;
    QVERIFY(lzo.initialise(method));

    QByteArray source = plain;
    QByteArray packed(static_cast<int>(W_LZO1X_Compressor::compressBound(static_cast<int>(plain.size()))), '\0');
    int packedLength = static_cast<int>(packed.size());
    QVERIFY(lzo.compress(source.data(), static_cast<int>(source.size()), packed.data(), &packedLength));
    // Compressing into a separate destination must leave the source bytes unchanged.
    QCOMPARE(source, plain);
    QVERIFY(packedLength > 0 && packedLength < plain.size());

    // The destination is exactly as large as the plain text; the length goes in as that capacity
    // and comes back as the bytes produced.
    QByteArray unpacked(plain.size(), '\0');
    int unpackedLength = static_cast<int>(unpacked.size());
    QVERIFY(lzo.decompress(packed.data(), packedLength, unpacked.data(), &unpackedLength));
    QCOMPARE(unpackedLength, plain.size());
    QCOMPARE(unpacked, plain);

    // In place: compress over the source, then decompress back over it.
    QByteArray buffer = plain;
    int inPlaceLength = 0;
    // A null destination selects in-place mode: the packed bytes replace the start of buffer and
    // their count is returned in inPlaceLength, matching the explicit-buffer output byte for byte.
    QVERIFY(lzo.compress(buffer.data(), static_cast<int>(buffer.size()), nullptr, &inPlaceLength));
    QCOMPARE(buffer.left(inPlaceLength), packed.left(packedLength));
    // The capacity is the whole 30000-byte buffer, enough for the plain text to be written back
    // over the packed bytes.
    int capacity = static_cast<int>(buffer.size());
    QVERIFY(lzo.decompress(buffer.data(), inPlaceLength, nullptr, &capacity));
    QCOMPARE(capacity, plain.size());
    QCOMPARE(buffer, plain);
    QCOMPARE(lzo.lastResult(), W_LZO1X_Compressor::kResultOk);
}

void TestLzoCompressor::compressInPlaceFailures_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<int>("result");

    // In-place compression fails with kResultNotShorter whenever the output would not be shorter
    // than the source; one byte and no bytes cannot shrink either.
    QTest::newRow("incompressible bytes") << noise(4000, kNoiseSeed) << W_LZO1X_Compressor::kResultNotShorter;
    QTest::newRow("single byte") << QByteArray("A") << W_LZO1X_Compressor::kResultNotShorter;
    QTest::newRow("empty source") << QByteArray() << W_LZO1X_Compressor::kResultNotShorter;
}

void TestLzoCompressor::compressInPlaceFailures()
{
    QFETCH(QByteArray, source);
    QFETCH(int, result);

    W_LZO1X_Compressor lzo;
    QVERIFY(lzo.initialise(1));
    QByteArray buffer = source;
    // -7 is a marker: a failed call must leave the length as it found it.
    int length = -7;
    QVERIFY(!lzo.compress(buffer.data(), static_cast<int>(buffer.size()), nullptr, &length));
    QCOMPARE(lzo.lastResult(), result);
    QCOMPARE(buffer, source); // left as it was
    QCOMPARE(length, -7);
}

// A destination below the worst-case size is still usable when the data fits,
// and refused (not overrun) when it does not.
void TestLzoCompressor::compressIntoSmallDestination()
{
    W_LZO1X_Compressor lzo;
    QVERIFY(lzo.initialise(1));
    QByteArray plain = recordText(5000);
    const QByteArray expected = lzoCompress(plain);
    QVERIFY(!expected.isEmpty());

    // Eight '#' guard bytes follow the destination; the stated capacity is exactly the expected
    // compressed size, which is enough.
    QByteArray exact(expected.size() + 8, '#');
    int length = static_cast<int>(expected.size());
    QVERIFY(lzo.compress(plain.data(), static_cast<int>(plain.size()), exact.data(), &length));
    QCOMPARE(exact.left(length), expected);
    // The guard shows nothing was written past the stated capacity.
    QCOMPARE(exact.mid(length), QByteArray(8, '#'));

    QByteArray tooSmall(expected.size() + 8, '#');
    // One byte short of the needed size: the call fails with kResultOutputOverrun and, as the next
    // check shows, writes nothing at all, not even the first bytes.
    length = static_cast<int>(expected.size()) - 1;
    QVERIFY(!lzo.compress(plain.data(), static_cast<int>(plain.size()), tooSmall.data(), &length));
    QCOMPARE(lzo.lastResult(), W_LZO1X_Compressor::kResultOutputOverrun);
    QCOMPARE(tooSmall, QByteArray(expected.size() + 8, '#'));
}

void TestLzoCompressor::corruptInputIsRejected_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("result"); // 0: any failure code

    const QByteArray plain = recordText(3000);
    const QByteArray packed = lzoCompress(plain);

    QTest::newRow("empty input") << QByteArray() << 4000 << W_LZO1X_Compressor::kResultInputOverrun;
    QTest::newRow("truncated stream") << packed.left(packed.size() - 3) << 4000
                                      << W_LZO1X_Compressor::kResultInputOverrun;
    QTest::newRow("data after end marker") << packed + "zz" << 4000 << -8; // LZO_E_INPUT_NOT_CONSUMED
    // A capacity one byte below the 3000-byte plain text, and a zero capacity, both end in
    // kResultOutputOverrun.
    QTest::newRow("output one byte too large")
        << packed << plain.size() - 1 << W_LZO1X_Compressor::kResultOutputOverrun;
    QTest::newRow("zero capacity") << packed << 0 << W_LZO1X_Compressor::kResultOutputOverrun;
    // Noise is not a valid stream, but where decoding stops depends on the bytes, so any negative
    // code is accepted.
    QTest::newRow("garbage") << noise(200, kNoiseSeed) << 4000 << 0;
    // One literal, then a match reaching 2000 bytes before the output start.
    QTest::newRow("match before output start")
        << QByteArray::fromHex("12415cff110000") << 4000 << -6; // LZO_E_LOOKBEHIND_OVERRUN
}

void TestLzoCompressor::corruptInputIsRejected()
{
    QFETCH(QByteArray, input);
    QFETCH(int, capacity);
    QFETCH(int, result);

    W_LZO1X_Compressor lzo;
    QVERIFY(lzo.initialise(1));
    // Exact-size heap copy so an over-read would leave the allocation.
    std::vector<char> source(input.begin(), input.end());
    // Sixteen '#' guard bytes past the capacity; the check below proves the safe decompressor
    // wrote nothing beyond it.
    std::vector<char> output(static_cast<std::size_t>(capacity) + 16, '#');
    int length = capacity;
    QVERIFY(!lzo.decompressSafe(source.data(), static_cast<int>(source.size()), output.data(), &length));
    if (result != 0)
        QCOMPARE(lzo.lastResult(), result);
    else
        QVERIFY(lzo.lastResult() < 0);
    QCOMPARE(QByteArray(output.data() + capacity, 16), QByteArray(16, '#'));

    // The method's own (safe) decompressor agrees, in place as well.
    QByteArray inPlace = input;
    // The in-place buffer is at least as large as capacity so the stated length matches real room;
    // after the failure the input bytes at its start must still be as they were.
    inPlace.resize(qMax<qsizetype>(input.size(), capacity));
    length = capacity;
    QVERIFY(!lzo.decompress(inPlace.data(), static_cast<int>(input.size()), nullptr, &length));
    QCOMPARE(inPlace.left(input.size()), input);
}

// decompressSafe is the wire entry point: it must stay bounds-checked even on
// an object whose method has the plain decompressor.
void TestLzoCompressor::decompressSafeBoundsEvenWithPlainMethod()
{
    W_LZO1X_Compressor lzo;
    // Method 0 is even, so it carries the plain decompressor.
    QVERIFY(lzo.initialise(0));
    QVERIFY(!lzo.hasSafeDecompressor());
    const QByteArray plain = recordText(2000);
    const QByteArray packed = lzoCompress(plain, 0);

    // 1000 bytes is half the 2000-byte plain text; 64 guard bytes follow.
    std::vector<char> output(1000 + 64, '#');
    int length = 1000;
    QVERIFY(!lzo.decompressSafe(packed.constData(), static_cast<int>(packed.size()), output.data(), &length));
    QCOMPARE(lzo.lastResult(), W_LZO1X_Compressor::kResultOutputOverrun);
    QCOMPARE(QByteArray(output.data() + 1000, 64), QByteArray(64, '#'));

    // With an exact-size destination the same stream decodes fully, so the earlier refusal came
    // from the capacity alone.
    std::vector<char> enough(static_cast<std::size_t>(plain.size()));
    length = static_cast<int>(plain.size());
    QVERIFY(lzo.decompressSafe(packed.constData(), static_cast<int>(packed.size()), enough.data(), &length));
    QCOMPARE(QByteArray(enough.data(), length), plain);
}

void TestLzoCompressor::releasedObjectRefusesWork()
{
    W_LZO1X_Compressor lzo;
    QByteArray plain = recordText(1000);
    QByteArray packed = lzoCompress(plain);
    QByteArray out(plain.size(), '\0');
    int length = static_cast<int>(out.size());

    // A default-constructed object has no method yet, and compress refuses with
    // kResultNotInitialised.
    QVERIFY(!lzo.compress(plain.data(), static_cast<int>(plain.size()), out.data(), &length)); // never initialised
    QCOMPARE(lzo.lastResult(), W_LZO1X_Compressor::kResultNotInitialised);

    QVERIFY(lzo.initialise(11));
    // release returns the object to the uninitialised state; both decompress paths then refuse
    // with the same code.
    lzo.release();
    QVERIFY(!lzo.isInitialised());
    length = static_cast<int>(out.size());
    QVERIFY(!lzo.decompressSafe(packed.constData(), static_cast<int>(packed.size()), out.data(), &length));
    QVERIFY(!lzo.decompress(packed.data(), static_cast<int>(packed.size()), out.data(), &length));
    QCOMPARE(lzo.lastResult(), W_LZO1X_Compressor::kResultNotInitialised);

    // Re-initialising after release works, and method 5 is expected to read the stream written by
    // method 1.
    QVERIFY(lzo.initialise(5));
    length = static_cast<int>(out.size());
    QVERIFY(lzo.decompress(packed.data(), static_cast<int>(packed.size()), out.data(), &length));
    QCOMPARE(out, plain);
}

QTEST_APPLESS_MAIN(TestLzoCompressor)
#include "tst_lzocompressor.moc"
