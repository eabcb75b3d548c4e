#pragma once
// Small text formatters used across the program: the date and time prefix of
// messages, large numbers abbreviated with Chinese units, URL encoding. They
// produce bytes in the edition's code page (Big5 or GBK), like the wire texts
// they are shown beside.

#include <QByteArray>
#include <QDateTime>

#include <optional>

namespace vxap {

// Which code page and character forms a text uses: Traditional = Big5,
// Simplified = GBK.
enum class Edition { Simplified, Traditional };

// "yyyy/MM/dd" followed by `text` when `dateOnly`, otherwise
// "MM/dd hh:mm:ss " followed by `text`, in local time.
QByteArray DateTimePrefix(const QByteArray& text, bool dateOnly, const QDateTime& now = QDateTime::currentDateTime());

// `value` (meant to be >= 0) as text: below 1,000,000 the shortest plain
// decimal that reads back as the same number (12345, 1234.5); above that in
// units of ten thousand (萬/万, 2 then 1 decimals) or of a hundred million
// (億/亿, 4 decimals down to none from 10^12 on), the unit in the edition's
// code page. Negative and non-finite values get the plain form. A positive
// `padWidth` right-aligns the text with blanks to that width.
QByteArray AbbreviateNumber(double value, Edition edition, int padWidth = 0);

// The same into a caller's buffer of `capacity` bytes, zero-terminated. The
// text goes in only when its length plus `padWidth` is less than `capacity`;
// otherwise the buffer is left empty (output[0] = 0 when capacity > 0).
// Returns the number of bytes written before the terminator, or -1 when the
// buffer was left empty or `output` is null.
int AbbreviateNumber(double value, Edition edition, char* output, int capacity, int padWidth);

// Percent-encodes `text`: digits, ASCII letters, '-', '_' and '.' are copied,
// every other byte becomes "%XX" with upper-case hexadecimal digits. Texts of
// 2048 bytes or more are not encoded: the result is then empty (nullopt),
// and the caller keeps whatever it had.
inline constexpr qsizetype kUrlEncodeLimit = 2048;
std::optional<QByteArray> UrlEncode(const QByteArray& text);

} // namespace vxap
