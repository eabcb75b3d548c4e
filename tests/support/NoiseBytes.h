#pragma once
// Incompressible bytes, the same for the same seed (xorshift32, top byte of
// each step), for tests of compressors and of readers fed garbage.

#include <QByteArray>

namespace vxap::test {

inline QByteArray noise(int size, quint32 seed)
{
    QByteArray bytes(size, '\0');
    for (char& c : bytes) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        c = static_cast<char>(seed >> 24);
    }
    return bytes;
}

} // namespace vxap::test
