#pragma once
// The byte scrambling of the market-data connection. Each direction has its
// own pair of constants, shared with the service.

#include "foundation/ServiceConstants.h"

#include <cstddef>

namespace vxap {

constexpr unsigned char descrambleReceived(unsigned char b)
{
    return static_cast<unsigned char>((b ^ kRxXorKey) - kRxSubtrahend);
}

constexpr unsigned char scrambleSent(unsigned char b)
{
    return static_cast<unsigned char>(static_cast<unsigned char>(b + kTxAddend) ^ kTxXorKey);
}

inline void scrambleInPlace(char* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>(scrambleSent(static_cast<unsigned char>(bytes[i])));
}

} // namespace vxap
