/*
 * Converts Chinese text between Big5 and GBK two-byte codes using a table of code pairs. Two
 * 32768-entry indexes, built at compile time, map a code minus 0x8000 to its counterpart, with 0
 * meaning no pair. The byte functions rewrite pairs in place and pass bytes below 0x80 through
 * unchanged. The Unicode functions encode each character in the source code page, look up the
 * code, and decode the result with the target code page. Any code without a pair is kept as it
 * was.
 */
#include "foundation/ChineseConvert.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <cstring>
#include <limits>

namespace vxap {

namespace {

constexpr ChinesePair kTable[] = {
#include "foundation/ChineseTable.inc"
};

// Only codes with a lead byte of 0x80 or more are ever looked up, so an index
// by (code - 0x8000) covers them. 0 marks "no pair": no target code is 0.
using CodeIndex = std::array<std::uint16_t, 0x8000>;

// First occurrence wins, as a front-to-back search of the table would find.
template <bool fromBig5> constexpr CodeIndex buildIndex()
{
    CodeIndex index {};
    for (const ChinesePair& pair : kTable) {
        const std::uint16_t from = fromBig5 ? pair.big5 : pair.gbk;
        const std::uint16_t to = fromBig5 ? pair.gbk : pair.big5;
        // Codes below 0x8000 are skipped, which also keeps every index in range.
        if (from >= 0x8000 && index[from - 0x8000] == 0)
            index[from - 0x8000] = to;
    }
    return index;
}

constexpr CodeIndex kBig5ToGbkIndex = buildIndex<true>();
constexpr CodeIndex kGbkToBig5Index = buildIndex<false>();

const CodeIndex& indexFor(int direction)
{
    return direction == kBig5ToGbk ? kBig5ToGbkIndex : kGbkToBig5Index;
}

void walk(unsigned char* text, qsizetype length, const CodeIndex& index)
{
    qsizetype i = 0;
    while (i < length) {
        if (text[i] < 0x80) {
            ++i;
            continue;
        }
        // A lead byte is any byte at or above 0x80; the following byte is taken as its trail
        // whatever its value.
        if (i + 1 >= length)
            break; // a lead byte without its trail byte stays as it is
        // The lead byte is at least 0x80, so the code is at least 0x8000 and the index falls
        // within 0 to 0x7FFF. For example, lead 0xA4 with trail 0x40 gives index 0x2440.
        const std::uint16_t to = index[static_cast<std::size_t>((text[i] << 8 | text[i + 1]) - 0x8000)];
        if (to != 0) {
            text[i] = static_cast<unsigned char>(to >> 8);
            text[i + 1] = static_cast<unsigned char>(to & 0xFF);
        }
        // Unconverted pairs also advance by two, so a trail byte is never read as a lead byte.
        i += 2;
    }
}

bool validDirection(int direction)
{
    return direction == kBig5ToGbk || direction == kGbkToBig5;
}

// Converts character by character so that characters the source code page
// cannot encode survive unchanged instead of becoming '?'.
QString convertUnicode(const QString& text, const char* fromCodec, const char* toCodec, const CodeIndex& index)
{
    QStringEncoder encoder(fromCodec, QStringEncoder::Flag::Stateless);
    QStringDecoder fromDecoder(fromCodec, QStringDecoder::Flag::Stateless);
    QStringDecoder toDecoder(toCodec, QStringDecoder::Flag::Stateless);
    QString out;
    out.reserve(text.size());
    const QStringView view(text);
    for (qsizetype i = 0; i < view.size();) {
        // A surrogate pair is handled as one character; a lone surrogate is handled alone.
        const qsizetype n = view[i].isHighSurrogate() && i + 1 < view.size() && view[i + 1].isLowSurrogate() ? 2 : 1;
        const QStringView ch = view.mid(i, n);
        i += n;
        if (ch[0].unicode() < 0x80) {
            out += ch;
            continue;
        }
        const QByteArray bytes = encoder.encode(ch);
        encoder.resetState();
        const QString back = fromDecoder.decode(bytes);
        fromDecoder.resetState();
        // A character is kept unchanged when it does not encode to exactly two bytes, when it
        // fails the round trip (the codec substituted it), or when its first byte is below 0x80.
        if (bytes.size() != 2 || back != ch || static_cast<unsigned char>(bytes[0]) < 0x80) {
            out += ch;
            continue;
        }
        const auto lead = static_cast<unsigned char>(bytes[0]);
        const auto trail = static_cast<unsigned char>(bytes[1]);
        const std::uint16_t to = index[static_cast<std::size_t>((lead << 8 | trail) - 0x8000)];
        if (to == 0) {
            out += ch;
            continue;
        }
        const char converted[2] = { static_cast<char>(to >> 8), static_cast<char>(to & 0xFF) };
        out += toDecoder.decode(QByteArrayView(converted, 2));
        toDecoder.resetState();
    }
    return out;
}

} // namespace

std::span<const ChinesePair> chineseTable()
{
    return kTable;
}

int ConvertChinese(char* text, int length, int direction)
{
    // Returns -1 for a null pointer, a negative length, or an unknown direction.
    if (text == nullptr || length < 0 || !validDirection(direction))
        return -1;
    // A length of 0 means the text is NUL-terminated. Its measured length, which must fit in an
    // int, becomes the return value.
    if (length == 0) {
        const std::size_t terminated = std::strlen(text);
        if (terminated > static_cast<std::size_t>(std::numeric_limits<int>::max()))
            return -1;
        length = static_cast<int>(terminated);
    }
    walk(reinterpret_cast<unsigned char*>(text), length, indexFor(direction));
    return length;
}

QByteArray ConvertChineseText(const QByteArray& text, int direction)
{
    QByteArray copy = text;
    // An unknown direction or empty input returns the copy unchanged rather than signalling an
    // error.
    if (validDirection(direction) && !copy.isEmpty())
        walk(reinterpret_cast<unsigned char*>(copy.data()), copy.size(), indexFor(direction));
    return copy;
}

QString toSimplified(const QString& traditional)
{
    return convertUnicode(traditional, "Big5", "GBK", kBig5ToGbkIndex);
}

QString toTraditional(const QString& simplified)
{
    return convertUnicode(simplified, "GBK", "Big5", kGbkToBig5Index);
}

} // namespace vxap
