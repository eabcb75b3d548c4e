/*
 * Reads the integer or decimal at the start of a wire text, returning the value with the bytes
 * consumed. The integer reader saturates in its own digit loop; the decimal reader only measures
 * the number and leaves its value to std::from_chars.
 */
#include "foundation/WireNumber.h"

#include <charconv>
#include <system_error>

namespace vxap {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

qsizetype skipBlanks(QByteArrayView text, qsizetype i)
{
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    return i;
}

qsizetype skipDigits(QByteArrayView text, qsizetype i)
{
    while (i < text.size() && isDigit(text[i]))
        ++i;
    return i;
}

} // namespace

WireNumber<qint64> readWireInteger(QByteArrayView text)
{
    qsizetype i = skipBlanks(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    const qsizetype first = i;
    // Accumulated as a negative number: its range holds the magnitude of
    // the lowest qint64.
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    bool saturated = false;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        const int digit = text[i] - '0';
        // value * 10 - digit drops below lowest exactly when value < (lowest + digit) / 10: at
        // value -922337203685477580, digit 8 still fits and 9 saturates. Later digits are still
        // consumed, so the length covers the whole run.
        if (value < (lowest + digit) / 10)
            saturated = true;
        else if (!saturated)
            value = value * 10 - digit;
    }
    // A sign with no digits counts as no number: the length is 0, not 1.
    if (i == first)
        return {};
    if (saturated)
        return { negative ? lowest : std::numeric_limits<qint64>::max(), i };
    if (negative)
        return { value, i };
    return { value == lowest ? std::numeric_limits<qint64>::max() : -value, i };
}

WireNumber<double> readWireDecimal(QByteArrayView text)
{
    const qsizetype start = skipBlanks(text, 0);
    qsizetype i = start;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    const qsizetype mantissa = i;
    i = skipDigits(text, i);
    qsizetype digits = i - mantissa;
    if (i < text.size() && text[i] == '.') {
        const qsizetype fraction = i + 1;
        const qsizetype end = skipDigits(text, fraction);
        digits += end - fraction;
        // A lone '.' has no digit, so nothing is read; in '5.' the point is taken, as strtod does.
        if (digits > 0)
            i = end;
    }
    if (digits == 0)
        return {};
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        qsizetype e = i + 1;
        if (e < text.size() && (text[e] == '-' || text[e] == '+'))
            ++e;
        const qsizetype end = skipDigits(text, e);
        if (end > e)
            i = end;
    }
    // from_chars rounds correctly, as strtod does, and reads no locale.
    double value = 0;
    // Parsing starts after the sign, since from_chars rejects a leading '+', and the sign is
    // applied afterwards; the length comes from the scan, not from r.ptr.
    const char* begin = text.data() + mantissa;
    const auto r = std::from_chars(begin, text.data() + i, value, std::chars_format::general);
    if (r.ec != std::errc())
        return { 0.0, i }; // beyond the range of a double
    return { negative ? -value : value, i };
}

} // namespace vxap
