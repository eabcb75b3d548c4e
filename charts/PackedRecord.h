#pragma once
// Packed little-endian records kept in memory in the layout they have on the
// wire and in the cache files (the day and the minute bars). A record type
// lists its fields with two X-macros in record order: the numbers, converted
// one by one, and the byte fields, copied as they are. With those lists a
// record's conversion is:
//
//   #define READ_NUMBER(f) VXAP_RECORD_READ_NUMBER(Bar, b, in, f)
//   #define READ_BYTES(f) VXAP_RECORD_READ_BYTES(Bar, b, in, f)
//   BAR_NUMBERS(READ_NUMBER) BAR_BYTES(READ_BYTES)
//
// and the same with WRITE for the other way.

#include <QtEndian>

#include <cstddef>
#include <cstring>
#include <iterator>
#include <numeric>

namespace vxap::record {

template <typename T> void readField(const char* in, std::size_t offset, T& field)
{
    T v = qFromLittleEndian<T>(in + offset);
    std::memcpy(static_cast<void*>(&field), &v, sizeof v);
}

template <typename T> void writeField(char* out, std::size_t offset, const T& field)
{
    T v;
    std::memcpy(&v, static_cast<const void*>(&field), sizeof v);
    qToLittleEndian<T>(v, out + offset);
}

// The sum of the listed field sizes: every byte of a record belongs to
// exactly one field.
template <std::size_t N> constexpr std::size_t totalSize(const std::size_t (&sizes)[N])
{
    return std::accumulate(std::begin(sizes), std::end(sizes), std::size_t(0));
}

} // namespace vxap::record

#define VXAP_RECORD_READ_NUMBER(Type, b, in, f)                                                                        \
    {                                                                                                                  \
        decltype((b).f) tmp;                                                                                           \
        ::vxap::record::readField(in, offsetof(Type, f), tmp);                                                         \
        (b).f = tmp;                                                                                                   \
    }
#define VXAP_RECORD_READ_BYTES(Type, b, in, f)                                                                         \
    std::memcpy(static_cast<void*>(&(b).f), (in) + offsetof(Type, f), sizeof((b).f));
#define VXAP_RECORD_WRITE_NUMBER(Type, out, f)                                                                         \
    {                                                                                                                  \
        const decltype(f) tmp = f;                                                                                     \
        ::vxap::record::writeField(out, offsetof(Type, f), tmp);                                                       \
    }
#define VXAP_RECORD_WRITE_BYTES(Type, out, f)                                                                          \
    std::memcpy((out) + offsetof(Type, f), static_cast<const void*>(&this->f), sizeof(this->f));
