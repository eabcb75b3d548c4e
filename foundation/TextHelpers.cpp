/*
 * Turns values into short display texts as bytes: a local-time date or timestamp put before a
 * message, numbers of a million or more shortened to ten-thousand or hundred-million units using
 * the chosen edition's unit bytes, and percent-encoded text. Both AbbreviateNumber overloads go
 * through abbreviate(), which passes small and non-finite values to generalText() and large ones
 * to fixedText() with a decimal count chosen by magnitude.
 */
#include "foundation/TextHelpers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace vxap {

namespace {

// The units in each code page: 萬 / 億 in Big5, 万 / 亿 in GBK.
constexpr char kTenThousandBig5[] = "\xB8\x55";
constexpr char kHundredMillionBig5[] = "\xBB\xF5";
constexpr char kTenThousandGbk[] = "\xCD\xF2";
constexpr char kHundredMillionGbk[] = "\xD2\xDA";

// std::to_chars is locale-independent; the C formatting functions would take
// the decimal separator from the process locale, which Qt sets from the
// environment.
QByteArray fixedText(double value, int decimals)
{
    char buffer[512];
    // A negative decimals asks for the shortest fixed text that reads back as the same double;
    // otherwise the value is rounded to exactly that many decimals.
    const auto result = decimals < 0
        ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
        : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return QByteArray::number(value, 'g', 17); // unreachable for doubles; keeps the result meaningful
    return QByteArray(buffer, result.ptr - buffer);
}

// The default real-to-text conversion: 15 significant digits, general form.
// A computed 0.1 + 0.2 prints as 0.3, not as its shortest exact text
// 0.30000000000000004.
QByteArray generalText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    if (result.ec != std::errc())
        return QByteArray::number(value, 'g', 15);
    return QByteArray(buffer, result.ptr - buffer);
}

QByteArray abbreviate(double value, Edition edition)
{
    if (value == 0)
        value = 0; // no "-0"
    // The negated comparison sends NaN, which fails every comparison, to the plain path too;
    // +infinity passes it and is caught by isfinite.
    if (!(value >= 1e6) || !std::isfinite(value))
        return generalText(value); // as the default real-to-text conversion prints it

    const bool big5 = edition == Edition::Traditional;
    const char* tenThousand = big5 ? kTenThousandBig5 : kTenThousandGbk;
    const char* hundredMillion = big5 ? kHundredMillionBig5 : kHundredMillionGbk;
    int decimals = 0;
    double shown = 0;
    const char* unit = nullptr;
    // Example: 12,345,678 is under 10^8 but at least 10^7, so 1234.5678 is rounded to 1234.6
    // before the ten-thousand unit; 250,000,000 becomes 2.5000 with the hundred-million unit, and
    // each further power of ten drops one decimal.
    if (value < 1e8) {
        shown = value / 1e4;
        decimals = value < 1e7 ? 2 : 1;
        unit = tenThousand;
    } else {
        shown = value / 1e8;
        decimals = value < 1e9 ? 4 : value < 1e10 ? 3 : value < 1e11 ? 2 : value < 1e12 ? 1 : 0;
        unit = hundredMillion;
    }
    return fixedText(shown, decimals) + unit;
}

char hexDigit(int nibble)
{
    return "0123456789ABCDEF"[nibble & 0xF];
}

bool keptInUrl(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_'
        || c == '.';
}

} // namespace

QByteArray DateTimePrefix(const QByteArray& text, bool dateOnly, const QDateTime& now)
{
    const QDateTime local = now.toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    char prefix[64];
    if (dateOnly) {
        std::snprintf(prefix, sizeof prefix, "%04d/%02d/%02d", date.year(), date.month(), date.day());
    } else {
        std::snprintf(prefix, sizeof prefix, "%02d/%02d %02d:%02d:%02d ", date.month(), date.day(), time.hour(),
            time.minute(), time.second());
    }
    return QByteArray(prefix) + text;
}

QByteArray AbbreviateNumber(double value, Edition edition, int padWidth)
{
    const QByteArray text = abbreviate(value, edition);
    return padWidth > 0 ? text.rightJustified(padWidth, ' ') : text;
}

int AbbreviateNumber(double value, Edition edition, char* output, int capacity, int padWidth)
{
    if (output == nullptr)
        return -1;
    const QByteArray text = abbreviate(value, edition);
    // Example: an 8-byte text with padWidth 10 needs a capacity of 19 or more; rightJustified
    // never truncates, so a text longer than padWidth is written whole.
    if (text.size() + std::max(padWidth, 0) >= capacity) {
        if (capacity > 0)
            output[0] = 0;
        return -1;
    }
    const QByteArray padded = padWidth > 0 ? text.rightJustified(padWidth, ' ') : text;
    std::memcpy(output, padded.constData(), static_cast<std::size_t>(padded.size()));
    output[padded.size()] = 0;
    return static_cast<int>(padded.size());
}

std::optional<QByteArray> UrlEncode(const QByteArray& text)
{
    if (text.size() >= kUrlEncodeLimit)
        return std::nullopt;
    QByteArray out;
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (keptInUrl(c)) {
            out += ch;
        } else {
            out += '%';
            // High nibble first, so a space becomes %20; hexDigit masks to four bits, so the whole
            // byte can be passed for the low nibble.
            out += hexDigit(c >> 4);
            out += hexDigit(c);
        }
    }
    return out;
}

} // namespace vxap
