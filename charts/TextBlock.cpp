#include "charts/TextBlock.h"

#include "charts/DirectFill.h"

namespace vxap {

bool TextBlock::draw(QImage& target, QPainter& p, TextCache& cache, int slot, const QRect& rect, QRgb back,
    std::vector<PlacedText>&& texts)
{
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
        return true;
    }
    p.fillRect(r, QColor(back));
    for (const PlacedText& t : texts) {
        p.setPen(QColor(t.color));
        cache.draw(p, slot, t.x, t.baseline, t.text);
    }
    m_texts = std::move(texts);
    m_font = font;
    m_back = back;
    if (m_pixels.size() != r.size() || m_pixels.format() != target.format())
        m_pixels = QImage(r.size(), target.format());
    copyPixels(target, r, m_pixels, QPoint(0, 0));
    m_shown = true;
    m_at = r;
    return true;
}

} // namespace vxap
