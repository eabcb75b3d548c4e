#include "charts/TextBlock.h"

#include "charts/DirectFill.h"

#include <algorithm>

namespace vxap {

bool TextBlock::draw(QImage& target, QPainter& p, TextCache& cache, int slot, const QRect& rect, QRgb back,
    std::vector<PlacedText>&& texts)
{
    m_dirty = QRect();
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
        const int ascent = cache.ascent(slot), height = cache.height(slot);
        const int pad = std::max(2, height / 3); // bold and italic glyphs reach past their advance
        auto extent = [&](const PlacedText& t) {
            return QRect(t.x - pad, t.baseline - ascent - pad, cache.width(slot, t.text) + 2 * pad, height + 2 * pad);
        };
        QRect dirty;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (texts[i] == m_texts[i])
                continue;
            dirty |= extent(texts[i]);
            dirty |= extent(m_texts[i]);
        }
        dirty &= r;
        if (!dirty.isEmpty()) {
            p.save();
            p.setClipRect(dirty);
            p.fillRect(dirty, QColor(back));
            for (const PlacedText& t : texts) {
                if (!extent(t).intersects(dirty))
                    continue;
                p.setPen(QColor(t.color));
                cache.draw(p, slot, t.x, t.baseline, t.text);
            }
            p.restore();
            copyPixels(target, dirty, m_pixels, dirty.topLeft() - r.topLeft());
        }
        m_texts = std::move(texts);
        m_dirty = dirty;
        return true;
    }
    // The block owns its rectangle and nothing around it: a descender
    // below the band would stay there after the texts change.
    p.save();
    p.setClipRect(r);
    p.fillRect(r, QColor(back));
    for (const PlacedText& t : texts) {
        p.setPen(QColor(t.color));
        cache.draw(p, slot, t.x, t.baseline, t.text);
    }
    p.restore();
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
