#pragma once
// Server side of the market-data stream: payload compression, the frame
// header and the scrambling of every byte sent to the client, plus the
// deliberately broken output that fault tests feed to a client.
//
// Frame before scrambling: marker 8, (type + 24) mod 256, payload length low
// byte, high byte, payload. Accepted payload lengths are 1..32767; the
// client takes the high byte as signed, so a high byte of 0x80 or more is a
// bad frame.

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

namespace vxap::sim {

enum class SimCompression {
    Plain, // payload as is
    Zlib, // zlib stream at the default level (begins with 'x')
    Lzo, // LZO1X-1; a result beginning with 'x' is replaced by the zlib stream
};

class SimEncoder {
public:
    SimEncoder() = delete;

    // Server to client: ((b + kRxSubtrahend) mod 256) ^ kRxXorKey, the
    // inverse of the client's descrambler.
    static char scrambleByte(char plain);
    static QByteArray scramble(QByteArrayView plain);
    // Client to server: ((b ^ kTxXorKey) - kTxAddend) mod 256, the inverse
    // of the client's scrambler.
    static char descrambleRequestByte(char wire);
    static QByteArray descrambleRequest(QByteArrayView wire);

    // Compressed payloads; an empty result means the compressor failed.
    static QByteArray compressZlib(QByteArrayView plain);
    static QByteArray compressLzo(QByteArrayView plain);
    static QByteArray compressPayload(QByteArrayView plain, SimCompression how);

    // Whether the client decompresses payloads of this message type. Types 5
    // (heartbeat), 6, 12 and 255 (redirect) travel plain.
    static bool isCompressedType(quint8 type);

    // Header and payload before scrambling; empty unless the payload has
    // 1..32767 bytes.
    static QByteArray plainFrame(quint8 type, QByteArrayView payload);
    // Compressed as asked, framed and scrambled: the bytes to write. Empty
    // when the (compressed) payload does not fit a frame.
    static QByteArray frame(quint8 type, QByteArrayView payload, SimCompression how = SimCompression::Plain);
    // The same with the compression the client expects for the type: how for
    // the decompressed types, plain for the others.
    static QByteArray messageFrame(quint8 type, QByteArrayView payload, SimCompression how);

    // Broken output, scrambled. A header with arbitrary length bytes (zero
    // length, or a high byte of 0x80 or more) and no payload.
    static QByteArray badHeader(quint8 type, quint8 lengthLow, quint8 lengthHigh);
    // count pseudo-random bytes, none of which descrambles to the marker, so
    // a client hunting for a frame skips all of them.
    static QByteArray garbage(int count, quint32 seed);
};

} // namespace vxap::sim
