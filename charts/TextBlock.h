#pragma once
// A band of texts over a solid background that remembers the pixels it gave
// the last time: the same texts again are a copy of those pixels, a band
// still shown where it was is not written at all, and one with a few texts
// changed is written again only where those texts were and go. Title lines and readout
// columns are such bands; a redraw for a scroll or a zoom mostly shows the
// same texts.

#include "charts/TextCache.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRegion>
#include <QString>

#include <algorithm>
#include <vector>

namespace vxap {

// One text of a block: its left end, its baseline and its color.
struct PlacedText {
    int x;
    int baseline;
    QRgb color;
    QString text;
    bool operator==(const PlacedText&) const = default;
};

class TextBlock {
public:
    // Shows the texts, drawn with the font of `slot`, over `back` in rect
    // (clipped to the target) through p, which paints on target. True when
    // the block's pixels were written: drawn, or copied because the target
    // did not show them there.
    bool draw(QImage& target, QPainter& p, TextCache& cache, int slot, const QRect& rect, QRgb back,
        std::vector<PlacedText>&& texts);
    // Someone else wrote where the block was: the next draw writes it again.
    void forget() { m_shown = false; }
    // Where the block was last written (clipped to the target), and the part
    // of it the last draw wrote.
    const QRect& at() const { return m_at; }
    const QRegion& written() const { return m_dirty; }
    const std::vector<PlacedText>& texts() const { return m_texts; }

private:
    // Bold and italic glyphs reach past their advance.
    static int padOf(TextCache& cache, int slot) { return std::max(2, cache.height(slot) / 3); }
    // The width a text takes in a block.
    static int widthOf(TextCache& cache, int slot, const QString& text);
    // Where a text's pixels may go.
    static QRect extent(TextCache& cache, int slot, const PlacedText& t);
    // The back over the region, and the texts over it.
    static void paint(QImage& target, QPainter& p, TextCache& cache, int slot, const QRegion& region, QRgb back,
        const std::vector<PlacedText>& texts);

    std::vector<PlacedText> m_texts;
    QFont m_font;
    QRgb m_back = 0;
    QImage m_pixels;
    bool m_shown = false; // the target still shows m_pixels at m_at
    QRect m_at;
    QRegion m_dirty;
};

} // namespace vxap
