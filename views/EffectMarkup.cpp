#include "views/EffectMarkup.h"

#include <optional>

namespace vxap {

namespace {

constexpr QByteArrayView kTagOpen("</C");
constexpr QByteArrayView kTagClose("/>");

struct Tag {
    qsizetype start;
    qsizetype end; // first byte after "/>"
    std::uint32_t color;
};

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The next complete tag at or after from. The digit runs of two candidates
// never overlap ('<' is no digit), so the search stays linear.
std::optional<Tag> findTag(QByteArrayView text, qsizetype from)
{
    for (qsizetype start = text.indexOf(kTagOpen, from); start >= 0; start = text.indexOf(kTagOpen, start + 1)) {
        qsizetype at = start + kTagOpen.size();
        std::uint32_t color = 0;
        for (int digit; at < text.size() && (digit = hexDigit(text[at])) >= 0; ++at)
            color = ((color << 4) | std::uint32_t(digit)) & 0xFFFFFF;
        if (text.sliced(at).startsWith(kTagClose))
            return Tag { start, at + kTagClose.size(), color };
    }
    return std::nullopt;
}

} // namespace

QList<EffectSegment> parseEffectMarkup(QByteArrayView text)
{
    if (const qsizetype zero = text.indexOf('\0'); zero >= 0)
        text = text.first(zero);

    QList<EffectSegment> segments;
    std::uint32_t color = 0;
    qsizetype segmentStart = 0;
    bool tagged = false;
    while (const std::optional<Tag> tag = findTag(text, segmentStart)) {
        // Untagged text before the first tag is a segment only when there is
        // some; after a tag even an empty segment counts.
        if (tagged || tag->start > segmentStart)
            segments.append({ color, text.sliced(segmentStart, tag->start - segmentStart).toByteArray() });
        color = tag->color;
        segmentStart = tag->end;
        tagged = true;
    }
    if (tagged || text.size() > segmentStart)
        segments.append({ color, text.sliced(segmentStart).toByteArray() });
    return segments;
}

QList<QList<EffectSegment>> columnLines(const QList<EffectSegment>& segments, int lines)
{
    QList<QList<EffectSegment>> result;
    qsizetype next = 0;
    while (result.size() < lines && next < segments.size()) {
        QList<EffectSegment>& line = result.emplace_back();
        while (next < segments.size()) {
            const EffectSegment& segment = segments[next++];
            if (segment.text.isEmpty())
                break;
            line.append(segment);
            if (segment.endsLine())
                break;
        }
    }
    return result;
}

} // namespace vxap
