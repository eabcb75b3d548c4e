#pragma once
// What a stock code says about its prices outside the Simplified edition:
// codes that begin below 'A' are listed on the exchange and priced in its
// ticks, and a leading '0' followed by another digit marks a warrant-like
// issue with the finer ticks of its band.

#include <QByteArrayView>

namespace vxap {

struct CodeFlags {
    bool numericCode = false;
    bool warrantLike = false;
};

inline CodeFlags classifyCode(QByteArrayView code)
{
    CodeFlags flags;
    flags.numericCode = !code.isEmpty() && code[0] < 'A';
    flags.warrantLike = code.size() >= 2 && code[0] == '0' && code[1] != '0';
    return flags;
}

} // namespace vxap
