/*
 * Turns the service's text fields into numbers and splits records into fields without copying
 * them. Leading blanks and a lone '+' are skipped, and text that does not parse yields 0 instead
 * of an error. round15 rounds a double to 15 significant digits through a text round trip.
 */
#include "charts/DayPayloadReader.h"

#include <charconv>
#include <cmath>

namespace vxap::daytext {

namespace {

// Leading blanks and a '+' are allowed before the number, as the C
// conversions the service's texts were written for allow them.
const char* skipLead(const char* p, const char* end)
{
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    // A '+' right before '-' is not skipped, so "+-5" fails to parse instead of reading as -5.
    if (p < end && *p == '+' && p + 1 < end && *(p + 1) != '-')
        ++p;
    return p;
}

} // namespace

double toDouble(QByteArrayView text)
{
    const char* end = text.data() + text.size();
    const char* p = skipLead(text.data(), end);
    double v = 0;
    const auto r = std::from_chars(p, end, v, std::chars_format::general);
    // Unparseable text, inf and nan all give 0.
    if (r.ec != std::errc() || !std::isfinite(v))
        return 0;
    return v;
}

qint32 toInt(QByteArrayView text)
{
    const char* end = text.data() + text.size();
    const char* p = skipLead(text.data(), end);
    long long v = 0;
    const auto r = std::from_chars(p, end, v);
    if (r.ec == std::errc::result_out_of_range)
        return 0;
    if (r.ec != std::errc())
        return 0;
    // Values beyond 32 bits keep their low 32 bits: 4294967297 gives 1 and -1 stays -1.
    return qint32(quint32(quint64(v)));
}

std::vector<QByteArrayView> split(QByteArrayView text, char separator)
{
    std::vector<QByteArrayView> fields;
    qsizetype start = 0;
    // Running i up to size emits the last field. An empty text gives one empty field, and "a,,b"
    // gives three fields.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            fields.push_back(text.sliced(start, i - start));
            start = i + 1;
        }
    }
    return fields;
}

double round15(double value)
{
    if (!std::isfinite(value))
        return value;
    char buffer[64];
    // Fifteen digits drop the binary tail: 0.1 + 0.2 comes back as 0.3.
    const auto w = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    double back = value;
    std::from_chars(buffer, w.ptr, back, std::chars_format::general);
    return back;
}

} // namespace vxap::daytext
