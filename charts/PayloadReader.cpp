/*
 * Helpers for the day payload texts: splitting a text into fields, and rounding a value to 15
 * significant digits.
 */
#include "charts/PayloadReader.h"

#include <charconv>
#include <cmath>

namespace vxap::daytext {

std::vector<QByteArrayView> split(QByteArrayView text, char separator)
{
    std::vector<QByteArrayView> fields;
    qsizetype start = 0;
    // i runs up to size() inclusive, so the field after the last separator is pushed too: "a,,b"
    // gives three fields, the middle one empty.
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
    // Printing at 15 significant digits and reading the result back drops the binary noise beyond
    // them.
    const auto w = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    double back = value;
    std::from_chars(buffer, w.ptr, back, std::chars_format::general);
    return back;
}

} // namespace vxap::daytext
