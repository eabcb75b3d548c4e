#pragma once
// The color markup of the scrolling texts.
//
// A text is a run of segments: "</C" + hexadecimal color + "/>" starts a
// segment of that color, written 0xBBGGRR ("</C0000FF/>" is red). Text before
// the first tag, and a tag without digits, are black. Anything that is not a
// complete tag is ordinary text, so a broken tag shows up instead of eating
// the text behind it. The text ends at the first zero byte, as it did for the
// service's C strings.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <cstdint>

namespace vxap {

struct EffectSegment {
    std::uint32_t color = 0; // 0xBBGGRR; only the low 24 bits are ever set
    QByteArray text; // bytes of the edition's code page, tags removed

    // Two consecutive blanks end a line of the column layout.
    bool endsLine() const { return text.contains("  "); }
    bool operator==(const EffectSegment&) const = default;
};

// Never fails. A tag directly followed by another tag (or the end) gives an
// empty segment: the column layout ends a line there. Of a color with more
// than six digits only the last six count.
QList<EffectSegment> parseEffectMarkup(QByteArrayView text);

// Splits segments into lines of the column layout: each line takes segments
// from where the previous one stopped until one containing two consecutive
// blanks (kept), an empty one (dropped) or the end. Returns at most `lines`
// lists and stops where the text ends: the lines after it are empty.
QList<QList<EffectSegment>> columnLines(const QList<EffectSegment>& segments, int lines);

} // namespace vxap
