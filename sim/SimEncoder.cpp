/*
 * Implements the server side of the stream. In frame, the payload is first compressed as plain,
 * zlib or LZO1X-1, then plainFrame adds the four-byte header, and then every byte is scrambled.
 * messageFrame forces plain payloads for the types the client does not decompress. Client requests
 * are unscrambled with a separate key pair. Each step reports failure as an empty array, and frame
 * passes that on.
 */
#include "sim/SimEncoder.h"

#include "foundation/ServiceConstants.h"

#include <lzo/lzo1x.h>
#include <zlib.h>

#include <mutex>
#include <vector>

namespace vxap::sim {

namespace {

bool lzoReady()
{
    static std::once_flag once;
    static bool ready = false;
    // lzo_init runs once per process even when callers race; if it fails, every later LZO
    // compression returns empty.
    std::call_once(once, [] { ready = lzo_init() == LZO_E_OK; });
    return ready;
}

} // namespace

char SimEncoder::scrambleByte(char plain)
{
    const auto b = static_cast<unsigned char>(plain);
    // Unsigned arithmetic wraps the sum mod 256 before the XOR.
    return static_cast<char>(static_cast<unsigned char>(b + kRxSubtrahend) ^ kRxXorKey);
}

QByteArray SimEncoder::scramble(QByteArrayView plain)
{
    QByteArray out(plain.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < plain.size(); ++i)
        out[i] = scrambleByte(plain[i]);
    return out;
}

char SimEncoder::descrambleRequestByte(char wire)
{
    const auto b = static_cast<unsigned char>(wire);
    return static_cast<char>(static_cast<unsigned char>((b ^ kTxXorKey) - kTxAddend));
}

QByteArray SimEncoder::descrambleRequest(QByteArrayView wire)
{
    QByteArray out(wire.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < wire.size(); ++i)
        out[i] = descrambleRequestByte(wire[i]);
    return out;
}

QByteArray SimEncoder::compressZlib(QByteArrayView plain)
{
    // compressBound gives zlib's largest possible output; compress2 then sets length to the real
    // size, which the truncate keeps.
    uLongf length = compressBound(static_cast<uLong>(plain.size()));
    QByteArray out(static_cast<qsizetype>(length), Qt::Uninitialized);
    const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &length,
        reinterpret_cast<const Bytef*>(plain.data()), static_cast<uLong>(plain.size()), Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK)
        return {};
    out.truncate(static_cast<qsizetype>(length));
    return out;
}

QByteArray SimEncoder::compressLzo(QByteArrayView plain)
{
    // Inputs longer than kPayloadCapacity are refused with an empty result, and so is every input
    // when lzo_init failed.
    if (!lzoReady() || plain.size() > kPayloadCapacity)
        return {};
    // Worst case growth of LZO1X for incompressible input.
    const qsizetype bound = plain.size() + plain.size() / 16 + 64 + 3;
    QByteArray out(bound, Qt::Uninitialized);
    // The scratch memory LZO1X-1 compression requires, freed on return.
    std::vector<unsigned char> work(LZO1X_1_MEM_COMPRESS);
    lzo_uint length = static_cast<lzo_uint>(bound);
    const int rc = lzo1x_1_compress(reinterpret_cast<const unsigned char*>(plain.data()),
        static_cast<lzo_uint>(plain.size()), reinterpret_cast<unsigned char*>(out.data()), &length, work.data());
    if (rc != LZO_E_OK)
        return {};
    out.truncate(static_cast<qsizetype>(length));
    // The client takes a payload beginning with 'x' for a zlib stream. LZO1X-1
    // begins that way when its opening literal run is exactly 103 bytes.
    if (out.startsWith('x'))
        return compressZlib(plain);
    return out;
}

QByteArray SimEncoder::compressPayload(QByteArrayView plain, SimCompression how)
{
    switch (how) {
    case SimCompression::Plain:
        return plain.toByteArray();
    case SimCompression::Zlib:
        return compressZlib(plain);
    case SimCompression::Lzo:
        return compressLzo(plain);
    }
    return {};
}

bool SimEncoder::isCompressedType(quint8 type)
{
    return type != 5 && type != 6 && type != 12 && type != 255;
}

QByteArray SimEncoder::plainFrame(quint8 type, QByteArrayView payload)
{
    // An empty payload or one longer than kMaxFrameLength gives no frame at all.
    if (payload.isEmpty() || payload.size() > kMaxFrameLength)
        return {};
    const auto length = static_cast<quint16>(payload.size());
    QByteArray out;
    out.reserve(4 + payload.size());
    out.append(static_cast<char>(kFrameMarker));
    // The addition wraps mod 256 in quint8, so type 240 is written as 8.
    out.append(static_cast<char>(static_cast<quint8>(type + kFrameTypeOffset)));
    // The length goes low byte first, so 300 is written as 0x2C, 0x01.
    out.append(static_cast<char>(length & 0xFF));
    out.append(static_cast<char>(length >> 8));
    out.append(payload);
    return out;
}

QByteArray SimEncoder::frame(quint8 type, QByteArrayView payload, SimCompression how)
{
    const QByteArray body = compressPayload(payload, how);
    // This return covers a compressor failure. An oversized compressed body instead makes
    // plainFrame empty, and scrambling an empty array also gives an empty result.
    if (body.isEmpty())
        return {};
    return scramble(plainFrame(type, body));
}

QByteArray SimEncoder::messageFrame(quint8 type, QByteArrayView payload, SimCompression how)
{
    return frame(type, payload, isCompressedType(type) ? how : SimCompression::Plain);
}

QByteArray SimEncoder::badHeader(quint8 type, quint8 lengthLow, quint8 lengthHigh)
{
    const char header[]
        = { static_cast<char>(kFrameMarker), static_cast<char>(static_cast<quint8>(type + kFrameTypeOffset)),
              static_cast<char>(lengthLow), static_cast<char>(lengthHigh) };
    // Only the four header bytes are produced, scrambled like a real frame, with no payload
    // following.
    return scramble(QByteArrayView(header, sizeof header));
}

QByteArray SimEncoder::garbage(int count, quint32 seed)
{
    QByteArray plain;
    plain.reserve(qMax(count, 0));
    // Xorshift never leaves the zero state, so a zero seed is replaced by a fixed nonzero one; the
    // same seed always gives the same bytes.
    quint32 state = seed ? seed : 0x2545F491u;
    while (plain.size() < count) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The top byte of each state is used. Marker bytes are skipped, so the loop can run more
        // than count times, and a count of zero or less gives an empty result.
        const auto b = static_cast<char>(state >> 24);
        if (static_cast<unsigned char>(b) != kFrameMarker)
            plain.append(b);
    }
    return scramble(plain);
}

} // namespace vxap::sim
