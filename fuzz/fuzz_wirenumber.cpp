// The wire number reader on arbitrary bytes, checked against strtoll and
// strtod wherever the C library reads the same grammar, and against the
// reader's own rule (saturation, out-of-range decimals as 0) elsewhere.
#include "foundation/WireNumber.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

using namespace vxap;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The bytes the C library would skip as blanks but the wire reader does not.
bool startsWithOtherSpace(const std::string& s)
{
    for (char c : s) {
        if (c == ' ' || c == '\t')
            continue;
        return c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }
    return false;
}

// The grammar both readers share for decimals: no "inf", "nan" or "0x".
bool strtodWordOrHex(const std::string& s, std::size_t numberStart)
{
    std::size_t i = numberStart;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    if (i < s.size() && (s[i] == 'i' || s[i] == 'I' || s[i] == 'n' || s[i] == 'N'))
        return true;
    return i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X');
}

void checkInteger(QByteArrayView view, const std::string& s)
{
    const WireNumber<qint64> n = readWireInteger(view);
    check(n.length >= 0 && n.length <= view.size());
    const WireNumber<int> narrow = readWireInteger<int>(view);
    check(narrow.length == n.length);
    check(qint64(narrow.value) == std::clamp<qint64>(n.value, INT_MIN, INT_MAX));
    const WireNumber<quint32> unsigned32 = readWireInteger<quint32>(view);
    check(qint64(unsigned32.value) == std::clamp<qint64>(n.value, 0, UINT_MAX));
    if (startsWithOtherSpace(s))
        return;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    // strtoll saturates the same way; its end is ours within the text
    // before a zero byte.
    check(v == n.value);
    check(end - s.c_str() == n.length);
}

void checkDecimal(QByteArrayView view, const std::string& s)
{
    const WireNumber<double> d = readWireDecimal(view);
    check(d.length >= 0 && d.length <= view.size());
    check(std::isfinite(d.value));
    if (startsWithOtherSpace(s))
        return;
    const std::size_t numberStart = s.find_first_not_of(" \t");
    if (numberStart != std::string::npos && strtodWordOrHex(s, numberStart))
        return;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    check(end - s.c_str() == d.length);
    if (errno == ERANGE && std::isinf(v))
        check(d.value == 0); // too large: read as 0
    else if (errno == ERANGE)
        check(d.value == 0 || d.value == v); // too small: 0, or the subnormal strtod gives
    else
        check(d.value == v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView view(reinterpret_cast<const char*>(data), qsizetype(size));
    // The C library reads up to a zero byte; so does the comparison.
    const std::string whole(view.data(), std::size_t(view.size()));
    const std::string s = whole.substr(0, whole.find('\0'));
    const QByteArrayView upToZero = view.first(qsizetype(s.size()));
    checkInteger(upToZero, s);
    checkDecimal(upToZero, s);
    // And on the whole input, which may hold zero bytes: bounds and rule only.
    check(readWireInteger(view).length <= view.size());
    check(std::isfinite(readWireDecimal(view).value));
    return 0;
}
