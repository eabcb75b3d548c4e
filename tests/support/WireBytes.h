#pragma once
// The server's side of the byte scrambling, written out independently for
// tests: frames as the service sends them and requests as it reads them.

#include "foundation/ServiceConstants.h"

#include <QByteArray>

namespace vxap::test {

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

inline QByteArray wireFrame(int type, const QByteArray& payload) { return serverScramble(plainFrame(type, payload)); }

}  // namespace vxap::test
