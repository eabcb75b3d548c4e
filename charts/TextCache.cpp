/*
 * Caches, per font slot, prepared static texts with their widths, run metrics laid out the way
 * drawing lays them out, and pictures of texts drawn over a solid back, so a repeated text is
 * neither shaped nor drawn again. setFont fixes a slot's font, ascent and height, and empties
 * every cache of the slot when the font differs. Every lookup goes through Slot::entry, and
 * picture renders through draw. A full table is emptied whole rather than trimmed.
 */
#include "charts/TextCache.h"

#include <QFontMetrics>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace vxap {

void TextCache::setFont(int slot, const QFont& font)
{
    Slot& s = m_slots[slot];
    // An equal font keeps every cache; a different one drops them all, since widths, metrics and
    // pictures all depend on it.
    if (s.set && s.font == font)
        return;
    s.font = font;
    s.set = true;
    s.texts.clear();
    s.pictures.clear();
    s.seen.clear();
    s.chars = {};
    s.charPictures.clear();
    const QFontMetrics fm(font);
    s.ascent = fm.ascent();
    s.height = fm.height();
}

const TextCache::Entry& TextCache::Slot::entry(const QString& text)
{
    auto it = texts.constFind(text);
    if (it != texts.constEnd())
        return *it;
    // At kLimit entries the whole table is emptied, so the 513th new text starts a fresh table.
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

TextCache::RunMetrics TextCache::runMetrics(int slot, const QString& text)
{
    Slot& s = m_slots[slot];
    // The cast lets the metrics be filled into the cached entry in place, once per text.
    Entry& e = const_cast<Entry&>(s.entry(text));
    if (!e.measured) {
        // Laid out as the drawing lays it out: one line, its baseline at
        // its ascent (the largest of the fonts the text falls back to).
        QTextLayout layout(text, s.font);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(1e6);
        }
        layout.endLayout();
        e.run.advance = line.isValid() ? int(std::ceil(line.horizontalAdvance())) : e.width;
        e.run.ascent = line.isValid() ? int(std::lround(line.ascent())) : s.ascent;
        e.measured = true;
    }
    return e.run;
}

TextCache::RunMetrics TextCache::charMetrics(int slot, char16_t c)
{
    // Masking to the low seven bits keeps the index inside the 128-entry table.
    Slot::Char& ch = m_slots[slot].chars[c & 0x7F];
    if (!ch.measured) {
        ch.metrics = runMetrics(slot, QString(QChar(c & 0x7F)));
        ch.measured = true;
    }
    return ch.metrics;
}

const QImage& TextCache::charPicture(int slot, char16_t c, QRgb color, QRgb back, int pad)
{
    Slot& s = m_slots[slot];
    auto it = std::find_if(s.charPictures.begin(), s.charPictures.end(),
        [&](const Slot::CharPictures& p) { return p.color == color && p.back == back && p.pad == pad; });
    if (it == s.charPictures.end()) {
        // A seventeenth color, back and pad combination empties all 16 tables.
        if (s.charPictures.size() >= 16)
            s.charPictures.clear();
        s.charPictures.push_back(Slot::CharPictures { color, back, pad, {} });
        it = s.charPictures.end() - 1;
    }
    QImage& image = it->images[c & 0x7F];
    if (image.isNull())
        image = picture(slot, QString(QChar(c & 0x7F)), color, back, pad, true);
    return image;
}

const QImage& TextCache::picture(int slot, const QString& text, QRgb color, QRgb back, int pad, bool always)
{
    Slot& s = m_slots[slot];
    PictureKey key { text, color, back, pad };
    auto it = s.pictures.constFind(key);
    if (it != s.pictures.constEnd())
        return *it;
    if (s.pictures.size() >= kLimit) {
        s.pictures.clear();
        s.seen.clear();
    }
    // A text shown once is drawn; one that comes back is kept as a picture.
    if (!always && !s.seen.contains(key)) {
        if (s.seen.size() >= kLimit)
            s.seen.clear();
        s.seen.insert(key);
        return s.none;
    }
    // The wider of the plain advance and the laid-out run, so text in a fallback font still fits.
    // Example: width 40, pad 2 and height 14 give a 44 by 18 image.
    const int width = std::max(s.entry(text).width, runMetrics(slot, text).advance);
    QImage image(width + 2 * pad, s.height + 2 * pad, QImage::Format_RGB32);
    image.fill(back);
    {
        QPainter p(&image);
        p.setPen(QColor(color));
        // The baseline sits pad + ascent rows down, so the text's box starts pad pixels in from
        // the top left.
        draw(p, slot, pad, pad + s.ascent, text);
    }
    return *s.pictures.insert(key, image);
}

} // namespace vxap
