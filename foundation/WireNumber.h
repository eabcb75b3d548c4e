#pragma once
// Numbers in the service's texts: payload fields, header counts, lettered
// tokens. Every parser of wire text reads them by one rule:
//
// - Leading blanks (' ' and '\t') are skipped, then one optional sign, '+'
//   or '-'.
// - An integer is the run of decimal digits that follows. A decimal number
//   is digits with at most one '.' (at least one digit before or after it),
//   then an optional exponent: 'e' or 'E', an optional sign and at least one
//   digit (without a digit the 'e' is not part of the number). Hexadecimal,
//   "inf" and "nan" are not numbers.
// - The first byte that does not fit ends the number; the rest of the text
//   is ignored. Without digits the value is 0 and the length 0.
// - Overflow: an integer saturates at the limits of the type it is read
//   into (a volume past 4294967295 reads as 4294967295, a count past
//   INT_MAX as INT_MAX); a decimal beyond the range of a double, too large
//   or too small, reads as 0.
//
// Within that grammar the value and the length are those of strtoll and
// strtod in the "C" locale (a decimal is rounded correctly, not summed digit
// by digit). The service writes plain decimal texts; the rule only decides
// what damaged or hostile texts give, and never reads past the view.

#include <QByteArrayView>

#include <concepts>
#include <limits>
#include <utility>

namespace vxap {

// A number read from the start of a text and how many bytes it took
// (blanks and sign included; 0 when the text holds no number).
template <typename T> struct WireNumber {
    T value {};
    qsizetype length = 0;
};

// The integer at the start of `text`, saturated to qint64.
WireNumber<qint64> readWireInteger(QByteArrayView text);

// The same saturated to T.
template <std::integral T> WireNumber<T> readWireInteger(QByteArrayView text)
{
    const WireNumber<qint64> n = readWireInteger(text);
    constexpr T low = std::numeric_limits<T>::min();
    constexpr T high = std::numeric_limits<T>::max();
    if (std::cmp_less(n.value, low))
        return { low, n.length };
    if (std::cmp_greater(n.value, high))
        return { high, n.length };
    return { static_cast<T>(n.value), n.length };
}

template <std::integral T> T wireInteger(QByteArrayView text)
{
    return readWireInteger<T>(text).value;
}

// The decimal number at the start of `text`.
WireNumber<double> readWireDecimal(QByteArrayView text);

inline double wireDecimal(QByteArrayView text)
{
    return readWireDecimal(text).value;
}

} // namespace vxap
