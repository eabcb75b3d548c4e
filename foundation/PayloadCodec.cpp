#include "foundation/PayloadCodec.h"

#include "foundation/ServiceConstants.h"
#include "foundation/W_LZO1X_Compressor.h"

#include <QCryptographicHash>

#include <libdeflate.h>

#include <array>
#include <cstring>
#include <memory>
#include <new>

namespace vxap {

namespace {

constexpr int kBase64LineLength = 76;

constexpr std::array<quint16, 256> makeCrc16Table()
{
    std::array<quint16, 256> table {};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) ? (crc >> 1) ^ 0xA001u : crc >> 1;
        table[i] = static_cast<quint16>(crc);
    }
    return table;
}

constexpr std::array<quint16, 256> kCrc16Table = makeCrc16Table();

struct FreeDecompressor {
    void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
};

// One libdeflate decompressor per thread, kept for the thread's lifetime:
// setting one up costs more than inflating a small payload. A failed
// allocation is tried again on the next payload.
libdeflate_decompressor* threadDecompressor()
{
    thread_local std::unique_ptr<libdeflate_decompressor, FreeDecompressor> decompressor;
    if (!decompressor)
        decompressor.reset(libdeflate_alloc_decompressor());
    return decompressor.get();
}

// Inflates a whole zlib stream into output (capacity kPayloadCapacity);
// returns the produced length or -1 for a missing decompressor, a bad header
// or preset dictionary, corrupt or truncated data, a wrong Adler-32 or an
// output over the capacity. Bytes after the end of the stream are ignored.
//
// These are zlib's uncompress() rules, except that libdeflate also decodes
// the reserved length codes 286/287 and distance codes 30/31, code-length
// counts of 287/288 and 31/32, and a code-length repeat running past the
// counts, which zlib refuses. No zlib compressor writes them, so only a made-
// up stream holds them, and it must still carry the Adler-32 of its output;
// whatever it inflates to, a conforming stream can inflate to as well, within
// the same capacity.
int inflatePayload(const char* payload, int length, char* output)
{
    libdeflate_decompressor* decompressor = threadDecompressor();
    if (!decompressor)
        return -1;
    std::size_t produced = 0;
    const libdeflate_result result = libdeflate_zlib_decompress(decompressor, payload, static_cast<std::size_t>(length),
        output, static_cast<std::size_t>(kPayloadCapacity), &produced);
    return result == LIBDEFLATE_SUCCESS ? static_cast<int>(produced) : -1;
}

} // namespace

double clientVersionNumber()
{
    static const double version = QByteArray(kClientVersion).toDouble();
    return version;
}

int Decompress(char* payload, int length, int bufferCapacity, W_LZO1X_Compressor* lzo, double clientVersion)
{
    if (!payload || length < 0 || length > bufferCapacity)
        return -1;
    if (clientVersion <= kVersionPlainPayloads)
        return length;
    if (length == 0)
        return -1;

    std::unique_ptr<char[]> output(new (std::nothrow) char[kPayloadCapacity]);
    if (!output)
        return -1;

    int produced = -1;
    if (clientVersion >= kVersionLzoPayloads && payload[0] != 'x') {
        // Wire data: only ever the bounds-checked decompressor.
        int capacity = kPayloadCapacity;
        if (lzo && lzo->decompressSafe(payload, length, output.get(), &capacity))
            produced = capacity;
    } else {
        produced = inflatePayload(payload, length, output.get());
    }
    if (produced < 0 || produced >= bufferCapacity)
        return -1;

    std::memcpy(payload, output.get(), static_cast<std::size_t>(produced));
    payload[produced] = '\0';
    return produced;
}

QByteArray InflateZlib(QByteArrayView stream)
{
    if (stream.isEmpty() || stream.size() > kPayloadCapacity)
        return {};
    QByteArray output(kPayloadCapacity, Qt::Uninitialized);
    const int produced = inflatePayload(stream.data(), static_cast<int>(stream.size()), output.data());
    if (produced <= 0)
        return {};
    output.resize(produced);
    return output;
}

int Decompress(QByteArray& payload, W_LZO1X_Compressor* lzo, double clientVersion)
{
    if (payload.size() > kPayloadCapacity)
        return -1;
    const int length = static_cast<int>(payload.size());
    QByteArray buffer = payload;
    buffer.resize(kPayloadCapacity + 1);
    const int produced = Decompress(buffer.data(), length, static_cast<int>(buffer.size()), lzo, clientVersion);
    if (produced < 0)
        return -1;
    buffer.resize(produced);
    payload = buffer;
    return produced;
}

quint16 Crc16(const char* bytes, qsizetype count)
{
    if (!bytes || count <= 0)
        return 0;
    quint16 crc = 0;
    for (qsizetype i = 0; i < count; ++i)
        crc = static_cast<quint16>((crc >> 8) ^ kCrc16Table[(crc ^ static_cast<quint8>(bytes[i])) & 0xFFu]);
    return crc;
}

QByteArray Base64Encode(QByteArrayView bytes)
{
    const QByteArray plain = QByteArray::fromRawData(bytes.data(), bytes.size()).toBase64();
    QByteArray text;
    text.reserve(plain.size() + (plain.size() / kBase64LineLength) * 2);
    for (qsizetype start = 0; start < plain.size(); start += kBase64LineLength) {
        const QByteArrayView line
            = QByteArrayView(plain).sliced(start, qMin<qsizetype>(kBase64LineLength, plain.size() - start));
        text.append(line);
        if (line.size() == kBase64LineLength)
            text.append("\r\n");
    }
    return text;
}

QByteArray Md5Hex(QByteArrayView text)
{
    if (text.isEmpty())
        return {};
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

char* Md5Hex(QByteArrayView text, char* output, int outputCapacity)
{
    if (text.isEmpty() || !output || outputCapacity <= 32)
        return nullptr;
    const QByteArray digest = Md5Hex(text);
    std::memcpy(output, digest.constData(), 32);
    output[32] = '\0';
    return output;
}

} // namespace vxap
