// Arbitrary bytes as a scrolling text with color markup: parsed into
// segments, then split into the lines of the column layout (the line count
// comes from the first byte). Checks what the drawing code relies on.

#include "views/EffectMarkup.h"

#include <cstddef>
#include <cstdint>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int lines = int(data[0] % 8);
    const QByteArrayView text(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    const QList<vxap::EffectSegment> segments = vxap::parseEffectMarkup(text);
    qsizetype shown = 0;
    for (const vxap::EffectSegment& segment : segments) {
        check(segment.color <= 0xFFFFFF);
        check(!segment.text.contains('\0'));
        // No tag is left inside a segment: parsed again it is plain text.
        if (!segment.text.isEmpty()) {
            const QList<vxap::EffectSegment> again = vxap::parseEffectMarkup(segment.text);
            check(again.size() == 1 && again.first().color == 0 && again.first().text == segment.text);
        }
        shown += segment.text.size();
    }
    check(shown <= text.size());

    const QList<QList<vxap::EffectSegment>> columns = vxap::columnLines(segments, lines);
    check(columns.size() <= lines);
    for (const QList<vxap::EffectSegment>& line : columns) {
        for (qsizetype i = 0; i < line.size(); ++i) {
            check(!line[i].text.isEmpty());
            check(i + 1 == line.size() || !line[i].endsLine());
        }
    }
    return 0;
}
