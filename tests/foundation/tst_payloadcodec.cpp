// Payload decompression (format choice by version and first byte, the
// 140000-byte output limit, dropping bad payloads, zlib streams inflated
// exactly as zlib's uncompress() did) and the small encoders.

#include "foundation/PayloadCodec.h"
#include "foundation/ServiceConstants.h"
#include "foundation/W_LZO1X_Compressor.h"
#include "support/NoiseBytes.h"
#include "support/ZlibBytes.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <zlib.h>

#include <optional>
#include <random>
#include <vector>

using vxap::W_LZO1X_Compressor;
using vxap::test::noise;
using vxap::test::zlibCompress;
using vxap::test::zlibUncompress;

namespace {

// Must equal clientVersionNumber(), as initTestCase checks; rows passing kVersion exercise the
// current client's format choice.
constexpr double kVersion = 2.2196;
// Fixed seed shared by every noise() call here, so lzoStartingWithX and the fixture check in
// initTestCase see the same 103 bytes.
constexpr quint32 kNoiseSeed = 0x2545F491u;

QByteArray recordText(int size)
{
    QByteArray text;
    quint32 state = 777;
    for (int i = 0; text.size() < size; ++i) {
        // Same wrapping 32-bit step as a linear congruential generator, giving identical text on
        // every run; each record also carries four fixed non-ASCII bytes.
        state = state * 1103515245u + 12345u;
        text += QByteArray::number(2300 + i % 700) + ",\xA5\x78\xBF\x6E" + QByteArray::number(i % 11) + ','
            + QByteArray::number((state >> 8) % 100000 / 100.0, 'f', 2) + ',' + QByteArray::number(state % 9000) + ";";
    }
    // Cut to exactly size bytes, possibly inside a record; the output-limit rows rely on the exact
    // length, e.g. recordText(140000) is exactly 140000 bytes.
    text.truncate(size);
    return text;
}

// Method 1 into a compressBound-sized buffer; an empty result means compress failed.
QByteArray lzoCompress(const QByteArray& plain)
{
    W_LZO1X_Compressor lzo;
    lzo.initialise(1);
    QByteArray source = plain;
    QByteArray packed(static_cast<qsizetype>(W_LZO1X_Compressor::compressBound(static_cast<int>(plain.size()))), '\0');
    int length = static_cast<int>(packed.size());
    if (!lzo.compress(source.data(), static_cast<int>(source.size()), packed.data(), &length))
        return {};
    packed.truncate(length);
    return packed;
}

// 103 incompressible bytes make LZO1X-1 open with a literal-run byte of
// 17 + 103 = 'x': a valid LZO stream that looks like zlib.
QByteArray lzoStartingWithX()
{
    return lzoCompress(noise(103, kNoiseSeed));
}

struct Outcome {
    // Decompress's return: the plain length, the payload length when it passes through untouched,
    // or -1 when the payload is dropped.
    int result;
    QByteArray buffer; // the whole payload buffer afterwards
    bool guardIntact; // nothing written past the capacity
};

constexpr int kGuardSize = 32;

// Runs Decompress the way a frame reader does: payload at the start of a
// buffer of the given capacity, followed by guard bytes.
Outcome decompressIn(const QByteArray& payload, int capacity, W_LZO1X_Compressor* lzo, double version)
{
    // Capacity plus guard, all '#', so every byte Decompress does not write stays recognisable.
    std::vector<char> buffer(static_cast<std::size_t>(capacity + kGuardSize), '#');
    std::copy(payload.begin(), payload.end(), buffer.begin());
    // Decompress works in place: it reads payload.size() bytes from the start of the buffer and
    // may write up to capacity bytes back over them.
    const int result = vxap::Decompress(buffer.data(), static_cast<int>(payload.size()), capacity, lzo, version);
    const QByteArray guard(buffer.data() + capacity, kGuardSize);
    // buffer keeps only the capacity bytes; the guard is compared on its own.
    return { result, QByteArray(buffer.data(), capacity), guard == QByteArray(kGuardSize, '#') };
}

// What Decompress did with a zlib payload before libdeflate: zlib's
// uncompress() into 140000 bytes, then the same buffer rules. The reference
// the libdeflate path must match, buffer and guard included.
Outcome zlibReferenceIn(const QByteArray& payload, int capacity)
{
    std::vector<char> buffer(static_cast<std::size_t>(capacity + kGuardSize), '#');
    std::copy(payload.begin(), payload.end(), buffer.begin());
    // Stays -1 for an empty payload, a failed uncompress, or output with no room for the
    // terminating zero.
    int result = -1;
    if (!payload.isEmpty()) {
        // Capped at kPayloadCapacity; an empty optional counts as failure, leaving the buffer as
        // it was.
        const std::optional<QByteArray> plain = zlibUncompress(payload, vxap::kPayloadCapacity);
        // Strictly less than capacity so the zero at index size still fits: 1000 bytes need a
        // capacity of 1001, and capacity 1000 gives -1.
        if (plain && plain->size() < capacity) {
            std::copy(plain->begin(), plain->end(), buffer.begin());
            buffer[static_cast<std::size_t>(plain->size())] = '\0';
            result = static_cast<int>(plain->size());
        }
    }
    const QByteArray guard(buffer.data() + capacity, kGuardSize);
    return { result, QByteArray(buffer.data(), capacity), guard == QByteArray(kGuardSize, '#') };
}

QByteArray zlibCompressAt(const QByteArray& plain, int level)
{
    // compressBound gives zlib's worst-case size; compress2 rewrites length to the bytes actually
    // produced.
    uLongf length = compressBound(static_cast<uLong>(plain.size()));
    QByteArray out(static_cast<qsizetype>(length), '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(plain.constData()),
            static_cast<uLong>(plain.size()), level)
        != Z_OK)
        return {};
    out.truncate(static_cast<qsizetype>(length));
    return out;
}

// One zlib stream written in pieces, each ended with a sync flush (an empty
// stored block), as a streaming compressor sends it.
QByteArray zlibSyncFlushed(const QByteArray& plain, int pieces)
{
    // Zero-initialised so zalloc, zfree and opaque are null and zlib uses its default allocator.
    z_stream stream {};
    if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK)
        return {};
    // Room beyond deflateBound for the flush output, 16 bytes per piece.
    QByteArray out(static_cast<qsizetype>(
                       deflateBound(&stream, static_cast<uLong>(plain.size())) + 16u * static_cast<uLong>(pieces)),
        '\0');
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // The +1 keeps pieces from exceeding the requested count: 600 bytes in 3 pieces gives step 201
    // and pieces of 201, 201 and 198 bytes.
    const qsizetype step = plain.size() / pieces + 1;
    for (qsizetype at = 0; at < plain.size(); at += step) {
        QByteArray piece = plain.mid(at, step);
        stream.next_in = reinterpret_cast<Bytef*>(piece.data());
        stream.avail_in = static_cast<uInt>(piece.size());
        // Z_SYNC_FLUSH emits everything given so far and ends on a byte boundary before the next
        // piece.
        deflate(&stream, Z_SYNC_FLUSH);
    }
    // Z_FINISH writes the last block and the Adler-32 trailer; any result other than Z_STREAM_END
    // yields an empty array.
    const int finished = deflate(&stream, Z_FINISH);
    out.truncate(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return finished == Z_STREAM_END ? out : QByteArray();
}

// Seeds of the decompression fuzz target, written only on request:
//   VXAP_WRITE_FUZZ_SEEDS=fuzz/corpus/fuzz_decompress tst_payloadcodec
void writeFuzzSeeds(const QString& folder)
{
    // mkpath creates the folder and any missing parents.
    QDir().mkpath(folder);
    const QByteArray records = recordText(600);
    const QByteArray lzo = lzoCompress(records);
    const QByteArray zlib = zlibCompress(records);
    // Each seed becomes one file named by its key; the set covers valid and truncated LZO and
    // zlib, the capacity edge on both sides, and streams made with other deflate levels and
    // flushes.
    const QList<QPair<const char*, QByteArray>> seeds = {
        { "lzo_records", lzo },
        { "zlib_records", zlib },
        { "lzo_starting_with_x", lzoStartingWithX() },
        { "lzo_truncated", lzo.left(lzo.size() / 2) },
        { "zlib_truncated", zlib.left(zlib.size() / 2) },
        { "lzo_match_before_start", QByteArray::fromHex("12415cff110000") },
        { "zlib_stored", zlibCompressAt(records, 0) },
        { "zlib_level9", zlibCompressAt(recordText(3000), 9) },
        { "zlib_sync_flushed", zlibSyncFlushed(records, 3) },
        { "zlib_zeros_at_capacity", zlibCompress(QByteArray(vxap::kPayloadCapacity, '\0')) },
        { "zlib_zeros_over_capacity", zlibCompress(QByteArray(vxap::kPayloadCapacity + 1, '\0')) },
        // Streams zlib refuses and libdeflate inflates, each with the right
        // Adler-32: a reserved length code (286), 288 length codes.
        { "zlib_reserved_length_code", QByteArray::fromHex("789c731c030067f841c4") },
        { "zlib_288_length_codes",
            QByteArray::fromHex("789cfddf00009090ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
                                "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffaaaaaaaaaaaaaa2a000000808200"
                                "00420042") },
    };
    for (const auto& [name, bytes] : seeds) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        // A file that cannot be opened is skipped without an error.
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
}

} // namespace

class TestPayloadCodec : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void decompressRoundTrip_data();
    void decompressRoundTrip();
    void outputLimit_data();
    void outputLimit();
    void formatByVersion_data();
    void formatByVersion();
    void badPayloadsAreDropped_data();
    void badPayloadsAreDropped();
    void inflateMatchesZlib_data();
    void inflateMatchesZlib();
    void damagedStreamsMatchZlib();
    void byteArrayOverload();
    void crc16_data();
    void crc16();
    void crc16MatchesBitwiseDefinition();
    void base64Lines_data();
    void base64Lines();
    void base64EveryByteValue();
    void md5Hex_data();
    void md5Hex();
    void md5HexIntoBuffer_data();
    void md5HexIntoBuffer();

private:
    // One LZO object for every test, set to method 1 in initTestCase, which QTest runs before the
    // first test function.
    W_LZO1X_Compressor m_lzo;
};

void TestPayloadCodec::initTestCase()
{
    QVERIFY(m_lzo.initialise(1));
    QCOMPARE(vxap::clientVersionNumber(), kVersion);

    // The fixture must really be valid LZO that looks like zlib.
    const QByteArray xLzo = lzoStartingWithX();
    // Its first byte is 'x', and the safe decompressor returns the original 103 noise bytes; 200
    // bytes of output is more than enough.
    QVERIFY(xLzo.startsWith('x'));
    std::vector<char> plain(200);
    int length = static_cast<int>(plain.size());
    QVERIFY(m_lzo.decompressSafe(xLzo.constData(), static_cast<int>(xLzo.size()), plain.data(), &length));
    QCOMPARE(QByteArray(plain.data(), length), noise(103, kNoiseSeed));

    // Seed files are written only when the variable names a folder; an unset or empty variable
    // skips them.
    const QString seedFolder = qEnvironmentVariable("VXAP_WRITE_FUZZ_SEEDS");
    if (!seedFolder.isEmpty())
        writeFuzzSeeds(seedFolder);
}

void TestPayloadCodec::decompressRoundTrip_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("plain");

    const QByteArray records = recordText(50000);
    QTest::newRow("zlib records") << zlibCompress(records) << records;
    QTest::newRow("lzo records") << lzoCompress(records) << records;
    QTest::newRow("zlib single byte") << zlibCompress("Q") << QByteArray("Q");
    QTest::newRow("lzo single byte") << lzoCompress("Q") << QByteArray("Q");
    QTest::newRow("zlib empty output") << zlibCompress({}) << QByteArray();
}

void TestPayloadCodec::decompressRoundTrip()
{
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, plain);

    // Capacity kPayloadCapacity + 1 leaves room for the zero Decompress writes after the output,
    // which the last check finds at index result.
    const Outcome out = decompressIn(payload, vxap::kPayloadCapacity + 1, &m_lzo, kVersion);
    QCOMPARE(out.result, plain.size());
    QCOMPARE(out.buffer.left(out.result), plain);
    QCOMPARE(out.buffer.at(out.result), '\0');
}

void TestPayloadCodec::outputLimit_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("bufferCapacity");
    QTest::addColumn<int>("expected");

    // A full 140000-byte output needs a 140001-byte buffer for its zero; 140001 bytes of output
    // exceed the limit whatever the buffer.
    const int limit = vxap::kPayloadCapacity;
    const QByteArray full = recordText(limit);
    const QByteArray over = recordText(limit + 1);
    const QByteArray small = recordText(1000);
    QTest::newRow("lzo exactly 140000") << lzoCompress(full) << limit + 1 << limit;
    QTest::newRow("lzo 140001") << lzoCompress(over) << limit + 1 << -1;
    QTest::newRow("zlib exactly 140000") << zlibCompress(full) << limit + 1 << limit;
    QTest::newRow("zlib 140001") << zlibCompress(over) << limit + 1 << -1;
    // With capacity 140000 the full output leaves no room for the zero, so the payload is dropped.
    QTest::newRow("lzo 140000, no room for the zero") << lzoCompress(full) << limit << -1;
    QTest::newRow("zlib output just fits a small buffer") << zlibCompress(small) << 1001 << 1000;
    // 1000 plain bytes in a 1000-byte buffer leave no room for the zero, unlike the 1001-byte row
    // above.
    QTest::newRow("lzo output one byte over a small buffer") << lzoCompress(small) << 1000 << -1;
}

void TestPayloadCodec::outputLimit()
{
    QFETCH(QByteArray, payload);
    QFETCH(int, bufferCapacity);
    QFETCH(int, expected);

    const Outcome out = decompressIn(payload, bufferCapacity, &m_lzo, kVersion);
    // The guard must hold in every row, including those that are dropped.
    QVERIFY(out.guardIntact);
    QCOMPARE(out.result, expected);
    if (expected < 0)
        QCOMPARE(out.buffer.left(payload.size()), payload); // a dropped payload is left alone
}

void TestPayloadCodec::formatByVersion_data()
{
    QTest::addColumn<double>("version");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("expected"); // null: passed through untouched; "-": dropped

    const QByteArray records = recordText(4000);
    const QByteArray lzo = lzoCompress(records);
    const QByteArray zlib = zlibCompress(records);
    const QByteArray dropped("-");

    // Versions 1.04 and 1.00 leave any payload as it is: the result is its length and no zero is
    // written after it.
    QTest::newRow("1.04 passes lzo through") << 1.04 << lzo << QByteArray();
    QTest::newRow("1.00 passes zlib through") << 1.00 << zlib << QByteArray();
    // Version 1.19 reads every payload as zlib: zlib inflates, while LZO fails and is dropped.
    QTest::newRow("1.19 inflates zlib") << 1.19 << zlib << records;
    QTest::newRow("1.19 reads lzo as zlib and drops it") << 1.19 << lzo << dropped;
    // Version 1.21 and the client version tell the two formats apart and decode both.
    QTest::newRow("1.21 inflates zlib") << 1.21 << zlib << records;
    QTest::newRow("1.21 decompresses lzo") << 1.21 << lzo << records;
    QTest::newRow("client version decompresses lzo") << kVersion << lzo << records;
}

void TestPayloadCodec::formatByVersion()
{
    QFETCH(double, version);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, expected);

    const Outcome out = decompressIn(payload, vxap::kPayloadCapacity + 1, &m_lzo, version);
    if (expected.isNull()) {
        QCOMPARE(out.result, payload.size());
        QCOMPARE(out.buffer.left(payload.size()), payload);
        QCOMPARE(out.buffer.at(payload.size()), '#'); // no terminator written either
    } else if (expected == "-") {
        QCOMPARE(out.result, -1);
    } else {
        QCOMPARE(out.result, expected.size());
        QCOMPARE(out.buffer.left(out.result), expected);
    }
}

void TestPayloadCodec::badPayloadsAreDropped_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("withLzo");

    const QByteArray records = recordText(3000);
    const QByteArray lzo = lzoCompress(records);
    const QByteArray zlib = zlibCompress(records);
    QByteArray badChecksum = zlib;
    // Flips bits of the last Adler-32 byte, so the data inflates but the checksum does not match.
    badChecksum[badChecksum.size() - 1] = static_cast<char>(badChecksum.back() ^ 0x55);

    // Valid LZO whose first byte is 'x' is read as zlib at the current version, fails to inflate
    // and is dropped.
    QTest::newRow("valid lzo that starts with x") << lzoStartingWithX() << true;
    QTest::newRow("truncated lzo") << lzo.left(lzo.size() - 3) << true;
    QTest::newRow("lzo with data after the end") << lzo + "tail" << true;
    QTest::newRow("lzo match before output start") << QByteArray::fromHex("12415cff110000") << true;
    // Without an LZO object an LZO payload cannot be decoded and is dropped.
    QTest::newRow("lzo without an lzo object") << lzo << false;
    QTest::newRow("truncated zlib") << zlib.left(zlib.size() - 10) << true;
    QTest::newRow("zlib with bad checksum") << badChecksum << true;
    QTest::newRow("x followed by noise") << QByteArray("x") + noise(64, kNoiseSeed) << true;
    // A lone 'x' and an empty payload carry no complete stream.
    QTest::newRow("lone x") << QByteArray("x") << true;
    QTest::newRow("empty payload") << QByteArray() << true;
}

void TestPayloadCodec::badPayloadsAreDropped()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, withLzo);

    const Outcome out = decompressIn(payload, vxap::kPayloadCapacity + 1, withLzo ? &m_lzo : nullptr, kVersion);
    QCOMPARE(out.result, -1);
    // A dropped payload must stay in the buffer byte for byte.
    QCOMPARE(out.buffer.left(payload.size()), payload);
}

void TestPayloadCodec::inflateMatchesZlib_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("bufferCapacity");
    QTest::addColumn<double>("version"); // 1.19 reads every payload as zlib, whatever its first byte
    QTest::addColumn<int>("expected"); // what zlib gives: the length, or -1 for a dropped payload

    const int limit = vxap::kPayloadCapacity;
    const int frame = limit + 1;
    const QByteArray records20 = recordText(20000);
    const QByteArray records50 = recordText(50000);
    const QByteArray records100 = recordText(100000);
    const QByteArray small = recordText(1000);
    const QByteArray stream = zlibCompress(records20);
    QByteArray badChecksum = stream;
    // Changing only the lowest checksum bit must still be caught.
    badChecksum[badChecksum.size() - 1] = static_cast<char>(badChecksum.back() ^ 0x01);
    QByteArray flippedInData = stream;
    // One bit flipped in the middle of the compressed data.
    flippedInData[stream.size() / 2] = static_cast<char>(flippedInData.at(stream.size() / 2) ^ 0x10);
    QByteArray badHeaderCheck = stream;
    // The two header bytes, read as a 16-bit number, must be a multiple of 31; adding one to the
    // second breaks that.
    badHeaderCheck[1] = static_cast<char>(badHeaderCheck.at(1) + 1);
    // The raw deflate data: the stream without its 2-byte header and 4-byte Adler-32 trailer, so a
    // 100-byte stream gives mid(2, 94). The rows below put other headers in front of it and the
    // original trailer after.
    const QByteArray deflateData = stream.mid(2, stream.size() - 6);

    QTest::newRow("20 KB of records") << stream << frame << kVersion << 20000;
    QTest::newRow("50 KB of records, level 1") << zlibCompressAt(records50, 1) << frame << kVersion << 50000;
    QTest::newRow("100 KB of records, level 9") << zlibCompressAt(records100, 9) << frame << kVersion << 100000;
    QTest::newRow("100 KB in stored blocks, level 0") << zlibCompressAt(records100, 0) << frame << kVersion << 100000;
    QTest::newRow("30 KB of noise") << zlibCompress(noise(30000, kNoiseSeed)) << frame << kVersion << 30000;
    QTest::newRow("sync-flushed pieces") << zlibSyncFlushed(records50, 7) << frame << kVersion << 50000;
    QTest::newRow("single byte, fixed codes") << zlibCompress("Q") << frame << kVersion << 1;
    QTest::newRow("empty output") << zlibCompress({}) << frame << kVersion << 0;
    // The limit rows repeat those of outputLimit for the zlib path.
    QTest::newRow("exactly 140000") << zlibCompress(recordText(limit)) << frame << kVersion << limit;
    QTest::newRow("140001") << zlibCompress(recordText(limit + 1)) << frame << kVersion << -1;
    // One megabyte of zeros compresses very small yet inflates far past the 140000-byte limit, so
    // it is dropped.
    QTest::newRow("a megabyte of zeros") << zlibCompress(QByteArray(1 << 20, '\0')) << frame << kVersion << -1;
    QTest::newRow("140000, no room for the zero") << zlibCompress(recordText(limit)) << limit << kVersion << -1;
    QTest::newRow("output just fits a small buffer") << zlibCompress(small) << 1001 << kVersion << 1000;
    QTest::newRow("output one byte over a small buffer") << zlibCompress(small) << 1000 << kVersion << -1;
    // Bytes after a complete stream are ignored: the reference gives the first stream's 20000
    // bytes, and so must Decompress.
    QTest::newRow("bytes after the stream") << stream + "tail" << frame << kVersion << 20000;
    QTest::newRow("a second stream after the first") << stream + zlibCompress(small) << frame << kVersion << 20000;
    QTest::newRow("header only") << stream.left(2) << frame << kVersion << -1;
    QTest::newRow("truncated in the data") << stream.left(stream.size() / 2) << frame << kVersion << -1;
    QTest::newRow("checksum missing") << stream.left(stream.size() - 4) << frame << kVersion << -1;
    QTest::newRow("checksum cut short") << stream.left(stream.size() - 1) << frame << kVersion << -1;
    QTest::newRow("bad checksum") << badChecksum << frame << kVersion << -1;
    QTest::newRow("a bit flipped in the data") << flippedInData << frame << kVersion << -1;
    QTest::newRow("bad header check") << badHeaderCheck << frame << kVersion << -1;
    QTest::newRow("preset dictionary") << QByteArray("\x78\xbb") + deflateData + stream.right(4) << frame << kVersion
                                       << -1;
    // These headers do not start with 'x', so version 1.19, which reads every payload as zlib, is
    // used to send them to the inflater at all.
    QTest::newRow("window over 32 KB") << QByteArray("\x88\x1c") + deflateData + stream.right(4) << frame << 1.19 << -1;
    QTest::newRow("method other than deflate")
        << QByteArray("\x77\x09") + deflateData + stream.right(4) << frame << 1.19 << -1;
    QTest::newRow("reserved block type") << QByteArray::fromHex("789c07000000000001") << frame << kVersion << -1;
    QTest::newRow("stored length check wrong")
        << QByteArray::fromHex("789c010500fcff4142434445") << frame << kVersion << -1;
    QTest::newRow("distance before the output start")
        << QByteArray::fromHex("789c73044200028e0105") << frame << kVersion << -1;
    QTest::newRow("lone x") << QByteArray("x") << frame << kVersion << -1;
    QTest::newRow("empty payload") << QByteArray() << frame << kVersion << -1;
}

// libdeflate gives what zlib gave: the same length or -1, the same bytes in
// the whole buffer (a dropped payload left as it was), nothing past it.
void TestPayloadCodec::inflateMatchesZlib()
{
    QFETCH(QByteArray, payload);
    QFETCH(int, bufferCapacity);
    QFETCH(double, version);
    QFETCH(int, expected);

    // The expected column is checked against zlib first, so the table itself records what zlib
    // does.
    const Outcome zlib = zlibReferenceIn(payload, bufferCapacity);
    QCOMPARE(zlib.result, expected);

    // Same payload and capacity through Decompress; result, whole buffer and guard must all equal
    // the reference.
    const Outcome out = decompressIn(payload, bufferCapacity, &m_lzo, version);
    QCOMPARE(out.result, zlib.result);
    QVERIFY(out.buffer == zlib.buffer);
    QVERIFY(out.guardIntact);
}

// Damage zlib has to notice: every prefix of a short stream, and single
// bytes changed anywhere in a longer one (header, codes, data, checksum).
void TestPayloadCodec::damagedStreamsMatchZlib()
{
    const int frame = vxap::kPayloadCapacity + 1;
    // True only when Decompress matches zlib on result and the whole buffer and leaves the guard
    // untouched.
    auto sameAsZlib = [&](const QByteArray& payload) {
        const Outcome zlib = zlibReferenceIn(payload, frame);
        const Outcome out = decompressIn(payload, frame, &m_lzo, kVersion);
        return out.result == zlib.result && out.buffer == zlib.buffer && out.guardIntact;
    };

    const QByteArray shortStream = zlibCompress(recordText(300));
    // Every prefix from empty to the full stream; each is judged against zlib rather than a fixed
    // answer.
    for (qsizetype length = 0; length <= shortStream.size(); ++length)
        QVERIFY2(sameAsZlib(shortStream.left(length)), qPrintable(QStringLiteral("prefix of %1 bytes").arg(length)));

    const QByteArray stream = zlibCompress(recordText(6000));
    // A fixed seed keeps the 3000 damaged positions the same on each run; masks from 1 to 255
    // always change the chosen byte.
    std::mt19937 random(kNoiseSeed);
    std::uniform_int_distribution<qsizetype> position(0, stream.size() - 1);
    std::uniform_int_distribution<int> mask(1, 255);
    for (int round = 0; round < 3000; ++round) {
        QByteArray damaged = stream;
        const qsizetype at = position(random);
        damaged[at] = static_cast<char>(damaged.at(at) ^ mask(random));
        QVERIFY2(sameAsZlib(damaged), qPrintable(QStringLiteral("byte %1 changed").arg(at)));
    }
}

void TestPayloadCodec::byteArrayOverload()
{
    const QByteArray records = recordText(20000);
    QByteArray payload = lzoCompress(records);
    // The QByteArray form decompresses in place and resizes payload to the plain text, returning
    // its length.
    QCOMPARE(vxap::Decompress(payload, &m_lzo, kVersion), records.size());
    QCOMPARE(payload, records);

    const QByteArray broken = zlibCompress(records).left(100);
    payload = broken;
    // On failure it returns -1 and leaves the array unchanged.
    QCOMPARE(vxap::Decompress(payload, &m_lzo, kVersion), -1);
    QCOMPARE(payload, broken);

    // The char* form refuses a length that does not fit its buffer.
    QByteArray buffer = lzoCompress(records);
    // A capacity one byte below the payload length, a null buffer and a negative length are each
    // refused with -1.
    QCOMPARE(vxap::Decompress(
                 buffer.data(), static_cast<int>(buffer.size()), static_cast<int>(buffer.size()) - 1, &m_lzo, kVersion),
        -1);
    QCOMPARE(vxap::Decompress(nullptr, 10, 100, &m_lzo, kVersion), -1);
    QCOMPARE(vxap::Decompress(buffer.data(), -1, static_cast<int>(buffer.size()), &m_lzo, kVersion), -1);
}

void TestPayloadCodec::crc16_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("crc");

    // CRC-16 with the reflected polynomial 0xA001 and a start value of 0, as the bitwise form
    // below computes; its value for "123456789" is 0xBB3D.
    QTest::newRow("check string") << QByteArray("123456789") << 0xBB3D;
    // Start value 0 and no final XOR: no bytes and a single zero byte both give 0.
    QTest::newRow("no bytes") << QByteArray() << 0;
    QTest::newRow("single zero byte") << QByteArray(1, '\0') << 0;
    QTest::newRow("single A") << QByteArray("A") << 0x30C0;
}

void TestPayloadCodec::crc16()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, crc);
    QCOMPARE(int(vxap::Crc16(bytes)), crc);
}

// The table form against the bit-at-a-time definition, over every byte value
// and a long mixed buffer.
void TestPayloadCodec::crc16MatchesBitwiseDefinition()
{
    // Each byte is XORed into the low bits, then shifted right eight times, XORing 0xA001 whenever
    // the bit shifted out was 1.
    auto bitwise = [](const QByteArray& bytes) {
        quint16 crc = 0;
        for (char c : bytes) {
            crc ^= static_cast<quint8>(c);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 1) ? static_cast<quint16>((crc >> 1) ^ 0xA001) : static_cast<quint16>(crc >> 1);
        }
        return crc;
    };
    // Checking all 256 single bytes covers every table entry.
    for (int value = 0; value < 256; ++value) {
        const QByteArray one(1, static_cast<char>(value));
        QCOMPARE(vxap::Crc16(one), bitwise(one));
    }
    const QByteArray mixed = noise(5000, kNoiseSeed) + recordText(5000);
    QCOMPARE(vxap::Crc16(mixed), bitwise(mixed));
    // A negative length gives 0, like an empty input.
    QCOMPARE(vxap::Crc16(mixed.constData(), -5), quint16(0));
}

void TestPayloadCodec::base64Lines_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected"); // empty: check the layout only
    QTest::addColumn<int>("length");

    // Base64Encode breaks lines after 76 characters (57 input bytes) with CRLF, ends a full last
    // line with CRLF too, and leaves a short last line without one: 58 bytes give 76 + 2 + 4
    // characters.
    QTest::newRow("0 bytes") << QByteArray() << QByteArray() << 0;
    QTest::newRow("1 byte, two pads") << QByteArray("f") << QByteArray("Zg==") << 4;
    QTest::newRow("2 bytes, one pad") << QByteArray("fo") << QByteArray("Zm8=") << 4;
    QTest::newRow("3 bytes, no pad") << QByteArray("foo") << QByteArray("Zm9v") << 4;
    QTest::newRow("57 bytes, one full line") << recordText(57) << QByteArray() << 76 + 2;
    QTest::newRow("58 bytes, line break then rest") << recordText(58) << QByteArray() << 76 + 2 + 4;
    QTest::newRow("114 bytes, two full lines") << recordText(114) << QByteArray() << 2 * (76 + 2);
    QTest::newRow("115 bytes, padded third line") << QByteArray(115, '\xff') << QByteArray() << 2 * (76 + 2) + 4;
}

void TestPayloadCodec::base64Lines()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    QFETCH(int, length);

    const QByteArray text = vxap::Base64Encode(input);
    QCOMPARE(text.size(), length);
    if (!expected.isEmpty())
        QCOMPARE(text, expected);

    // Every line but a short last one has exactly 76 characters and a CRLF.
    for (qsizetype pos = 0; pos < text.size(); pos += 78) {
        // Lines step by 78, 76 characters plus CRLF; rest counts what remains from this line on.
        const qsizetype rest = text.size() - pos;
        if (rest >= 78) {
            QCOMPARE(text.mid(pos + 76, 2), QByteArray("\r\n"));
            QVERIFY(!text.mid(pos, 76).contains('\r'));
        } else {
            QVERIFY(rest < 76);
            QVERIFY(!text.mid(pos).contains('\r'));
        }
    }
    // With the line breaks removed the text decodes back to the input.
    QCOMPARE(QByteArray::fromBase64(QByteArray(text).replace("\r\n", "")), input);
}

void TestPayloadCodec::base64EveryByteValue()
{
    QByteArray all;
    for (int round = 0; round < 3; ++round)
        for (int value = 0; value < 256; ++value)
            all.append(static_cast<char>(value));
    // Lengths 256, 257 and 258 leave 1, 2 and 0 bytes in the last group, covering both padding
    // forms and none; 768 holds each value three times.
    for (int length : { 256, 257, 258, 768 }) {
        const QByteArray input = all.left(length);
        const QByteArray text = vxap::Base64Encode(input);
        QByteArray joined = text;
        joined.replace("\r\n", "");
        // Without its line breaks the text must equal Qt's own Base64, and decode strictly.
        QCOMPARE(joined, input.toBase64());
        QCOMPARE(QByteArray::fromBase64(joined, QByteArray::AbortOnBase64DecodingErrors), input);
    }
}

void TestPayloadCodec::md5Hex_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("digest");

    // Empty text gives an empty result, not the digest of an empty string.
    QTest::newRow("empty text gives nothing") << QByteArray("") << QByteArray();
    // The other two rows hold the standard MD5 digests of their texts, in lower-case hex.
    QTest::newRow("abc") << QByteArray("abc") << QByteArray("900150983cd24fb0d6963f7d28e17f72");
    QTest::newRow("pangram") << QByteArray("The quick brown fox jumps over the lazy dog")
                             << QByteArray("9e107d9d372bb6826bd81d3542a419d6");
}

void TestPayloadCodec::md5Hex()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, digest);
    QCOMPARE(vxap::Md5Hex(text), digest);
}

void TestPayloadCodec::md5HexIntoBuffer_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<bool>("written");

    // The buffer must hold 32 hex digits and a terminating zero, so 33 is the least capacity
    // accepted; a refusal returns nullptr.
    QTest::newRow("capacity 33 holds digest and zero") << QByteArray("abc") << 33 << true;
    QTest::newRow("capacity 32 is refused") << QByteArray("abc") << 32 << false;
    QTest::newRow("empty text") << QByteArray() << 64 << false;
}

void TestPayloadCodec::md5HexIntoBuffer()
{
    QFETCH(QByteArray, text);
    QFETCH(int, capacity);
    QFETCH(bool, written);

    QByteArray output(capacity + 4, '#');
    char* result = vxap::Md5Hex(text, output.data(), capacity);
    if (written) {
        QCOMPARE(result, output.data());
        QCOMPARE(QByteArray(result), QByteArray("900150983cd24fb0d6963f7d28e17f72"));
        // Only the 33 bytes of digest and zero are written; everything after stays '#'.
        QCOMPARE(output.mid(33), QByteArray(output.size() - 33, '#'));
    } else {
        QCOMPARE(result, nullptr);
        // A refused call writes nothing, not even into the first bytes.
        QCOMPARE(output, QByteArray(capacity + 4, '#'));
    }
}

QTEST_APPLESS_MAIN(TestPayloadCodec)
#include "tst_payloadcodec.moc"
