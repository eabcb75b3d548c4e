// Arbitrary bytes through the Big5 <-> GBK conversion in both directions, with
// an explicit length, as a zero-terminated text and through the QByteArray
// API. Short inputs are also checked against a front-to-back table search.

#include "foundation/ChineseConvert.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Aborts rather than returning, so that any broken expectation ends the run as a crash the fuzzer
// records.
void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Builds the expected result by walking the input. A byte below 0x80 passes through unchanged.
// Otherwise the byte and its successor form a big-endian code: for example, 0xA4 followed by 0x40
// gives 0xA440. That code is searched from front to back in the shared table, and a hit overwrites
// both bytes with the pair's other code.
std::vector<char> reference(const std::uint8_t* data, std::size_t size, int direction)
{
    std::vector<char> out(data, data + size);
    std::size_t i = 0;
    while (i < size) {
        if (data[i] < 0x80) {
            ++i;
            continue;
        }
        // A high byte in the last position has no partner, so it stays unchanged and the walk
        // ends.
        if (i + 1 >= size)
            break;
        const auto code = static_cast<std::uint16_t>(data[i] << 8 | data[i + 1]);
        for (const vxap::ChinesePair& pair : vxap::chineseTable()) {
            if ((direction == vxap::kBig5ToGbk ? pair.big5 : pair.gbk) == code) {
                const std::uint16_t to = direction == vxap::kBig5ToGbk ? pair.gbk : pair.big5;
                out[i] = static_cast<char>(to >> 8);
                out[i + 1] = static_cast<char>(to & 0xFF);
                break;
            }
        }
        // Both bytes are skipped even when no table entry matched, so a second byte is never read
        // as the start of a pair.
        i += 2;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Keeping inputs at 65536 bytes or fewer keeps every cast of size to int exact.
    if (size > 1 << 16)
        return 0;
    for (const int direction : { vxap::kBig5ToGbk, vxap::kGbkToBig5 }) {
        // Exactly sized heap copies, so that any read or write past the end
        // is caught.
        std::vector<char> text(data, data + size);
        // A length of zero selects the zero-terminated mode tested further down, so an empty input
        // skips the explicit-length call.
        if (size > 0)
            check(vxap::ConvertChinese(text.data(), static_cast<int>(size), direction) == static_cast<int>(size));

        const QByteArray copy = vxap::ConvertChineseText(
            QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), direction);
        check(copy.size() == static_cast<qsizetype>(size));
        check(size == 0 || std::memcmp(copy.constData(), text.data(), size) == 0);

        // Every pair scans the whole table, so the reference comparison is kept to short inputs.
        if (size <= 64) {
            const std::vector<char> expected = reference(data, size, direction);
            check(expected == text);
        }

        std::vector<char> terminated(data, data + size);
        terminated.push_back('\0');
        const std::size_t length = std::strlen(terminated.data());
        // With length zero the conversion stops at the first zero byte and returns that length:
        // for example, "AB\0CD" returns 2.
        check(vxap::ConvertChinese(terminated.data(), 0, direction) == static_cast<int>(length));
        std::vector<char> prefix(data, data + length);
        if (length > 0)
            vxap::ConvertChinese(prefix.data(), static_cast<int>(length), direction);
        check(std::memcmp(prefix.data(), terminated.data(), length) == 0);
        // The terminator and everything after it must be left untouched.
        check(std::memcmp(terminated.data() + length, data + length, size - length) == 0);
    }
    return 0;
}
