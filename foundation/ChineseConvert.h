#pragma once
// Conversion between the two Chinese code pages and character forms: Big5
// (Traditional) and GBK (Simplified). Texts are converted in place, two bytes
// for two bytes, through a fixed table of (GBK code, Big5 code) pairs.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <span>

namespace vxap {

// Directions of ConvertChinese.
inline constexpr int kBig5ToGbk = 0; // Traditional to Simplified
inline constexpr int kGbkToBig5 = 1; // Simplified to Traditional

// One table entry; a code is (lead byte << 8) | trail byte. A few Big5 codes
// are two ASCII characters standing in for GBK-only symbols ("⒇" -> "20").
struct ChinesePair {
    std::uint16_t gbk;
    std::uint16_t big5;
};

// The table, in order. For each code the first pair naming it in the source
// column is the one that converts it.
std::span<const ChinesePair> chineseTable();

// Converts `text` in place. Bytes below 0x80 are kept; a byte of 0x80 or more
// that is not the last one starts a two-byte code, which is replaced by the
// other column's code of the first pair naming it in the source column (left
// unchanged when there is none), and the walk moves on by two either way. A
// lead byte in the last position is left alone. A `length` of 0 means the
// zero-terminated length of `text`.
// Returns the number of bytes walked, or -1 (text untouched) when `text` is
// null, `length` is negative or `direction` is neither 0 nor 1.
int ConvertChinese(char* text, int length, int direction);

// The same on a copy; the whole array is walked, embedded zero bytes
// included. An invalid direction returns the text unchanged.
QByteArray ConvertChineseText(const QByteArray& text, int direction);

// Unicode helpers for texts written in the program itself (menu captions):
// each character that Big5 (GBK) can encode is converted through the table;
// any other character is kept as it is.
QString toSimplified(const QString& traditional);
QString toTraditional(const QString& simplified);

} // namespace vxap
