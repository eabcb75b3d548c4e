#pragma once
// Raw-pixel drawing for the charts. A chart pass fills thousands of small
// rectangles (wicks, bodies, volume bars, columns); through the painter each
// costs a state change and a trip through the paint engine, here a few row
// writes. Besides the fills: pixel copies between images and the XOR column
// of a cursor.

#include <QImage>
#include <QPainter>

namespace vxap {

// Opaque solid shapes written straight into a 32-bit image, clipped to a
// rectangle. Images of other formats go through the fallback painter.
class DirectFill {
public:
    // image may be null: then everything goes through the fallback painter.
    // mask, when not null, limits the pixels written without moving any:
    // lines are walked from their ends clipped to `clip` alone, so a shape
    // drawn under a mask sets exactly the pixels of the unmasked drawing
    // that lie inside the mask. A partial redraw relies on that.
    DirectFill(QImage* image, const QRect& clip, QPainter* fallback, const QRect& mask = QRect());
    // Inclusive corners in any order.
    void fill(int x0, int y0, int x1, int y1, QRgb color);
    void fill(const QRect& r, QRgb color)
    {
        if (!r.isEmpty())
            fill(r.left(), r.top(), r.right(), r.bottom(), color);
    }
    // A horizontal dotted line: one pixel set, two left, from x0 on.
    void dottedRow(int x0, int x1, int y, QRgb color);
    // A 1-pixel outline.
    void frame(const QRect& r, QRgb color);
    // A filled triangle with its apex at (cx, apexY) and a base w wide at
    // baseY, rasterised row by row (the non-antialiased painter's shape).
    void triangle(double cx, double apexY, double baseY, double w, QRgb color);
    // The circle (or ellipse) inscribed in r, filled or as a 1-pixel
    // outline, rasterised row by row.
    void ellipse(const QRectF& r, QRgb color, bool filled);
    // A non-antialiased line `width` pixels thick (1-pixel lines side by
    // side), clipped before it is walked.
    void line(QPointF a, QPointF b, QRgb color, int width = 1);
    // From now on the rectangles written (after clipping) are added to
    // *bounds; null stops it. For drawings that must know what they covered.
    void trackBounds(QRect* bounds) { m_bounds = bounds; }

private:
    void touched(int x0, int y0, int x1, int y1)
    {
        if (m_bounds)
            *m_bounds |= QRect(QPoint(x0, y0), QPoint(x1, y1));
    }

    uchar* m_bits = nullptr;
    QRect* m_bounds = nullptr;
    qsizetype m_stride = 0;
    QRect m_clip; // where lines are clipped before they are walked
    QRect m_write; // the pixels that may be written: the clip within the mask
    QPainter* m_fallback;
};

// Copies the pixels of `from` in src to dst at `to`, clipped to both
// images. Row copies between images of one 32-bit format, the painter
// otherwise.
void copyPixels(const QImage& src, const QRect& from, QImage& dst, const QPoint& to);

// XORs the color into the pixels of column x from y0 to y1 (inclusive),
// clipped to the image: drawn twice, the column is as before.
void xorColumn(QImage& image, int x, int y0, int y1, QRgb color);

// The image a painter paints on; null for other devices.
QImage* paintedImage(QPainter& painter);

} // namespace vxap
