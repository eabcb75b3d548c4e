#pragma once
// The server's side of the byte scrambling, written out independently for
// tests: frames as the service sends them and requests as it reads them.

#include "foundation/ServiceConstants.h"
#include "support/ZlibBytes.h"

#include <QByteArray>

#include <cstring>
#include <initializer_list>

namespace vxap::test {

// Bytes written out as numbers.
inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

inline QByteArray serverScramble(QByteArray plain)
{
    for (char& c : plain)
        c = char(static_cast<unsigned char>(static_cast<unsigned char>(c) + kRxSubtrahend) ^ kRxXorKey);
    return plain;
}

inline QByteArray serverDescramble(QByteArray wire)
{
    for (char& c : wire)
        c = char(static_cast<unsigned char>((static_cast<unsigned char>(c) ^ kTxXorKey) - kTxAddend));
    return wire;
}

// marker 8, type + 24, length low, length high, payload — not yet scrambled.
inline QByteArray plainFrame(int type, const QByteArray& payload, int lengthOverride = -1)
{
    const int n = lengthOverride >= 0 ? lengthOverride : int(payload.size());
    QByteArray f;
    f.append(char(8)).append(char((type + 24) & 0xFF)).append(char(n & 0xFF)).append(char((n >> 8) & 0xFF));
    return f + payload;
}

inline QByteArray wireFrame(int type, const QByteArray& payload)
{
    return serverScramble(plainFrame(type, payload));
}

// A payload compressed as the service compresses it (zlib).
inline QByteArray zlibPayload(const QByteArray& plain)
{
    return zlibCompress(plain);
}

// A frame's payload in a buffer with room for the largest decompressed
// payload, as the frame reader hands it to the dispatch.
inline QByteArray dispatchBuffer(const QByteArray& payload, int capacity)
{
    QByteArray buffer(capacity + 1, '\0');
    std::memcpy(buffer.data(), payload.constData(), size_t(payload.size()));
    return buffer;
}

} // namespace vxap::test
