#include "charts/TextBlock.h"

#include "charts/DirectFill.h"

#include <algorithm>

namespace vxap {

namespace {

// The runs a text with digits is put together from: each digit alone, the
// texts between digits whole. A live readout's numbers are new texts at
// every tick, made of a dozen pictures that never change.
struct Run {
    qsizetype start = 0;
    qsizetype length = 0;
    char16_t digit = 0; // the digit of a one-digit run, else 0
};

bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

std::vector<Run> runsOf(const QString& text)
{
    std::vector<Run> runs;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isDigit(text[i]))
            continue;
        if (i > start)
            runs.push_back({ start, i - start, 0 });
        runs.push_back({ i, 1, text[i].unicode() });
        start = i + 1;
    }
    if (start < text.size())
        runs.push_back({ start, text.size() - start, 0 });
    return runs;
}

TextCache::RunMetrics metricsOf(TextCache& cache, int slot, const QString& text, const Run& run)
{
    return run.digit ? cache.charMetrics(slot, run.digit) : cache.runMetrics(slot, text.mid(run.start, run.length));
}

bool hasDigits(const QString& text)
{
    return std::any_of(text.begin(), text.end(), isDigit);
}

} // namespace

int TextBlock::widthOf(TextCache& cache, int slot, const QString& text)
{
    if (!hasDigits(text))
        return cache.width(slot, text);
    int width = 0;
    for (const Run& run : runsOf(text))
        width += metricsOf(cache, slot, text, run).advance;
    return width;
}

QRect TextBlock::extent(TextCache& cache, int slot, const PlacedText& t)
{
    const int pad = padOf(cache, slot);
    return QRect(t.x - pad, t.baseline - cache.ascent(slot) - pad, widthOf(cache, slot, t.text) + 2 * pad,
        cache.height(slot) + 2 * pad);
}

void TextBlock::paint(QImage& target, QPainter& p, TextCache& cache, int slot, const QRegion& region, QRgb back,
    const std::vector<PlacedText>& texts)
{
    // A text whose box touches no other's is the same pixels over the back
    // wherever it stands: copies of pictures, its own or, for a text with
    // digits, those of its runs side by side. Texts that touch are drawn in
    // their order, each over the one before. Either way a text gives the
    // same pixels whenever the same texts are shown.
    // A copy covers the text's box and 2 pixels around it: the glyphs of
    // the font stay inside (its ascent and descent, its advances).
    const int pad = 2;
    std::vector<QRect> boxes;
    boxes.reserve(texts.size());
    for (const PlacedText& t : texts)
        boxes.push_back(extent(cache, slot, t)
                            .adjusted(padOf(cache, slot) - pad, padOf(cache, slot) - pad, pad - padOf(cache, slot),
                                pad - padOf(cache, slot)));
    auto alone = [&](std::size_t i) {
        for (std::size_t j = 0; j < boxes.size(); ++j)
            if (j != i && boxes[j].intersects(boxes[i]))
                return false;
        return true;
    };
    const bool copies = target.depth() == 32;
    p.save();
    for (const QRect& clip : region) {
        p.setClipRect(clip);
        p.fillRect(clip, QColor(back));
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const PlacedText& t = texts[i];
            const QRect box = boxes[i] & clip;
            if (box.isEmpty())
                continue;
            if (copies && alone(i)) {
                if (hasDigits(t.text)) {
                    // The runs side by side on the baseline of the lowest one,
                    // as the whole text would stand: each run's advance box,
                    // the pad beyond the first and the last.
                    const std::vector<Run> runs = runsOf(t.text);
                    std::vector<TextCache::RunMetrics> metrics;
                    metrics.reserve(runs.size());
                    int lineAscent = 0;
                    for (const Run& run : runs) {
                        metrics.push_back(metricsOf(cache, slot, t.text, run));
                        lineAscent = std::max(lineAscent, metrics.back().ascent);
                    }
                    int x = t.x;
                    for (std::size_t k = 0; k < runs.size(); ++k) {
                        const TextCache::RunMetrics m = metrics[k];
                        const QImage& picture = runs[k].digit
                            ? cache.charPicture(slot, runs[k].digit, t.color, back, pad)
                            : cache.picture(slot, t.text.mid(runs[k].start, runs[k].length), t.color, back, pad, true);
                        const int from = k == 0 ? 0 : pad, to = pad + m.advance + (k + 1 == runs.size() ? pad : 0);
                        const QPoint at(x - pad, boxes[i].top() + lineAscent - m.ascent);
                        const QRect part = QRect(at.x() + from, at.y(), to - from, picture.height()) & box;
                        if (!part.isEmpty())
                            copyPixels(picture, part.translated(-at), target, part.topLeft());
                        x += m.advance;
                    }
                    continue;
                }
                const QImage& picture = cache.picture(slot, t.text, t.color, back, pad, false);
                if (!picture.isNull()) {
                    copyPixels(picture, box.translated(-boxes[i].topLeft()), target, box.topLeft());
                    continue;
                }
                // Shown the first time: drawn, within the box its picture will have.
                p.setClipRect(box);
                p.setPen(QColor(t.color));
                cache.draw(p, slot, t.x, t.baseline, t.text);
                p.setClipRect(clip);
                continue;
            }
            p.setPen(QColor(t.color));
            cache.draw(p, slot, t.x, t.baseline, t.text);
        }
    }
    p.restore();
}

bool TextBlock::draw(QImage& target, QPainter& p, TextCache& cache, int slot, const QRect& rect, QRgb back,
    std::vector<PlacedText>&& texts)
{
    m_dirty = QRegion();
    const QRect r = rect & target.rect();
    if (r.isEmpty())
        return false;
    const QFont& font = cache.font(slot);
    if (texts == m_texts && m_font == font && m_back == back && m_pixels.size() == r.size()
        && m_pixels.format() == target.format()) {
        if (m_shown && m_at == r)
            return false;
        copyPixels(m_pixels, m_pixels.rect(), target, r.topLeft());
        m_shown = true;
        m_at = r;
        m_dirty = r;
        return true;
    }
    if (m_shown && m_at == r && m_font == font && m_back == back && m_pixels.size() == r.size()
        && m_pixels.format() == target.format() && texts.size() == m_texts.size()) {
        // Still shown, with a few texts changed: only where they were and
        // where they go is written again, with every text that reaches there.
        auto extent = [&](const PlacedText& t) { return TextBlock::extent(cache, slot, t); };
        QRegion dirty;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (texts[i] == m_texts[i])
                continue;
            dirty += extent(texts[i]);
            dirty += extent(m_texts[i]);
        }
        dirty &= r;
        if (!dirty.isEmpty()) {
            paint(target, p, cache, slot, dirty, back, texts);
            for (const QRect& part : dirty)
                copyPixels(target, part, m_pixels, part.topLeft() - r.topLeft());
        }
        m_texts = std::move(texts);
        m_dirty = dirty;
        return true;
    }
    // The block owns its rectangle and nothing around it: a descender
    // below the band would stay there after the texts change.
    paint(target, p, cache, slot, r, back, texts);
    m_texts = std::move(texts);
    m_font = font;
    m_back = back;
    if (m_pixels.size() != r.size() || m_pixels.format() != target.format())
        m_pixels = QImage(r.size(), target.format());
    copyPixels(target, r, m_pixels, QPoint(0, 0));
    m_shown = true;
    m_at = r;
    m_dirty = r;
    return true;
}

} // namespace vxap
