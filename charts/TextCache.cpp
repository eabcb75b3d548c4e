#include "charts/TextCache.h"

#include <QFontMetrics>

namespace vxap {

void TextCache::setFont(int slot, const QFont& font)
{
    Slot& s = m_slots[slot];
    if (s.set && s.font == font)
        return;
    s.font = font;
    s.set = true;
    s.texts.clear();
    const QFontMetrics fm(font);
    s.ascent = fm.ascent();
    s.height = fm.height();
}

const TextCache::Entry& TextCache::Slot::entry(const QString& text)
{
    auto it = texts.constFind(text);
    if (it != texts.constEnd())
        return *it;
    if (texts.size() >= kLimit)
        texts.clear();
    Entry e;
    e.text.setText(text);
    e.text.setTextFormat(Qt::PlainText);
    e.text.prepare(QTransform(), font);
    e.width = QFontMetrics(font).horizontalAdvance(text);
    return *texts.insert(text, e);
}

void TextCache::draw(QPainter& painter, int slot, int x, int baseline, const QString& text)
{
    Slot& s = m_slots[slot];
    const Entry& e = s.entry(text);
    painter.setFont(s.font);
    painter.drawStaticText(QPointF(x, baseline - s.ascent), e.text);
}

} // namespace vxap
