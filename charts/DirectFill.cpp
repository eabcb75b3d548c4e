/*
 * Draws opaque shapes into the raw pixels of a 32-bit image and clips every write to the clip
 * within the optional mask. A null image or another format sends the drawing through the fallback
 * painter. fill is the shared primitive: frame, ellipse, triangle and the runs of steep lines go
 * through it, so clipping and bounds tracking happen in one place. dottedRow and flat lines write
 * pixels themselves and report them with touched. Lines are clipped against the clip alone, so a
 * mask never moves their pixels, then skipped when they lie wholly beside the write rectangle.
 */
#include "charts/DirectFill.h"

#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vxap {

DirectFill::DirectFill(QImage* image, const QRect& clip, QPainter* fallback, const QRect& mask)
    : m_clip(image ? clip & image->rect() : clip)
    , m_write(mask.isNull() ? m_clip : m_clip & mask)
    , m_fallback(fallback)
{
    if (!image)
        return;
    const QImage::Format f = image->format();
    // Only these formats are written directly; for any other m_bits stays null and every call uses
    // the fallback.
    if (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied) {
        m_bits = image->bits();
        m_stride = image->bytesPerLine();
    }
}

void DirectFill::fill(int x0, int y0, int x1, int y1, QRgb color)
{
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    x0 = std::max(x0, m_write.left());
    x1 = std::min(x1, m_write.right());
    y0 = std::max(y0, m_write.top());
    y1 = std::min(y1, m_write.bottom());
    if (x0 > x1 || y0 > y1)
        return;
    // Bounds are recorded after clipping, also when the fallback painter draws.
    touched(x0, y0, x1, y1);
    if (!m_bits) {
        if (m_fallback)
            m_fallback->fillRect(QRect(QPoint(x0, y0), QPoint(x1, y1)), QColor(color));
        return;
    }
    // Alpha is forced to 0xFF, so pixels are opaque in every accepted format.
    const quint32 pixel = 0xFF000000u | color;
    const int width = x1 - x0 + 1;
    uchar* row = m_bits + qsizetype(y0) * m_stride + qsizetype(x0) * 4;
    const int rows = y1 - y0 + 1;
    // Most rectangles of a dense chart are a few pixels wide and many rows
    // high (wicks, columns, volume and pane bars): their rows are written
    // without a loop each.
    const quint64 pair = (quint64(pixel) << 32) | pixel;
    auto rowsOf = [&](auto write) {
        for (int y = 0; y < rows; ++y, row += m_stride)
            write(row);
    };
    switch (width) {
    case 1:
        rowsOf([&](uchar* r) { std::memcpy(r, &pixel, 4); });
        break;
    case 2:
        rowsOf([&](uchar* r) { std::memcpy(r, &pair, 8); });
        break;
    case 3:
        rowsOf([&](uchar* r) {
            std::memcpy(r, &pair, 8);
            std::memcpy(r + 8, &pixel, 4);
        });
        break;
    case 4:
        rowsOf([&](uchar* r) {
            std::memcpy(r, &pair, 8);
            std::memcpy(r + 8, &pair, 8);
        });
        break;
    default:
        rowsOf([&](uchar* r) { std::fill_n(reinterpret_cast<quint32*>(r), width, pixel); });
        break;
    }
}

void DirectFill::dottedRow(int x0, int x1, int y, QRgb color)
{
    if (!m_bits) {
        if (m_fallback) {
            m_fallback->setPen(QPen(QColor(color), 1, Qt::DotLine));
            m_fallback->drawLine(x0, y, x1, y);
        }
        return;
    }
    if (y < m_write.top() || y > m_write.bottom())
        return;
    // Only the row is located here; x is clipped on the next lines.
    quint32* row = reinterpret_cast<quint32*>(m_bits + qsizetype(y) * m_stride);
    const quint32 pixel = 0xFF000000u | color;
    const int start = std::max(x0, m_write.left()), end = std::min(x1, m_write.right());
    if (start <= end)
        touched(start, y, end, y);
    // The first dot is the first pixel at or after start whose distance from x0 is a multiple of
    // 3, so clipping never shifts the pattern. With x0 10 and start 14 the offset is (3 - 4 % 3) %
    // 3 = 2, giving pixel 16.
    for (int x = start + ((3 - (start - x0) % 3) % 3); x <= end; x += 3)
        row[x] = pixel;
}

void DirectFill::frame(const QRect& r, QRgb color)
{
    // A rectangle two pixels or less in either direction is filled whole, since its edges would
    // overlap.
    if (r.width() <= 2 || r.height() <= 2) {
        fill(r, color);
        return;
    }
    fill(r.left(), r.top(), r.right(), r.top(), color);
    fill(r.left(), r.bottom(), r.right(), r.bottom(), color);
    // The sides skip the corner rows that the top and bottom rows already wrote.
    fill(r.left(), r.top() + 1, r.left(), r.bottom() - 1, color);
    fill(r.right(), r.top() + 1, r.right(), r.bottom() - 1, color);
}

void DirectFill::line(QPointF a, QPointF b, QRgb color, int width)
{
    if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) || !std::isfinite(b.y()))
        return;
    if (!m_bits) {
        if (m_fallback) {
            m_fallback->setPen(QPen(QColor(color), 1));
            // The fallback approximates thickness with width one-pixel lines shifted right and
            // down.
            for (int k = 0; k < width; ++k) {
                m_fallback->drawLine(a + QPointF(k, 0), b + QPointF(k, 0));
                m_fallback->drawLine(a + QPointF(0, k), b + QPointF(0, k));
            }
        }
        return;
    }
    // Liang-Barsky against the clip, half a pixel wider so that the ends
    // round the way they would unclipped.
    const double x0 = m_clip.left() - 0.5, x1 = m_clip.right() + 0.5;
    const double y0 = m_clip.top() - 0.5, y1 = m_clip.bottom() + 0.5;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    double t0 = 0, t1 = 1;
    // Liang-Barsky edge test: p < 0 enters and raises t0, p > 0 leaves and lowers t1. A parallel
    // edge (p == 0) keeps the line only if it lies inside, q >= 0.
    auto edge = [&](double p, double q) {
        if (p == 0)
            return q >= 0;
        const double r = q / p;
        if (p < 0) {
            if (r > t1)
                return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0)
                return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    if (!edge(-dx, a.x() - x0) || !edge(dx, x1 - a.x()) || !edge(-dy, a.y() - y0) || !edge(dy, y1 - a.y()))
        return;
    if (m_write.isEmpty())
        return;
    // A line wholly beside the mask writes nothing: not walked.
    const double lineLeft = std::min(a.x(), b.x()) - width, lineRight = std::max(a.x(), b.x()) + width;
    const double lineTop = std::min(a.y(), b.y()) - width, lineBottom = std::max(a.y(), b.y()) + width;
    if (lineRight < m_write.left() || lineLeft > m_write.right() || lineBottom < m_write.top()
        || lineTop > m_write.bottom())
        return;
    // The ends of the clipped segment are rounded to pixels; t0 and t1 stay within 0 and 1.
    int xa = int(std::lround(a.x() + t0 * dx)), ya = int(std::lround(a.y() + t0 * dy));
    const int xb = int(std::lround(a.x() + t1 * dx)), yb = int(std::lround(a.y() + t1 * dy));
    const quint32 pixel = 0xFF000000u | color;
    // Bresenham. A thick line adds pixels across its major direction: beside
    // each pixel of a steep line (the same cache line), below each pixel of
    // a flat one.
    const int sx = xa < xb ? 1 : -1, sy = ya < yb ? 1 : -1;
    const int ax = std::abs(xb - xa), ay = -std::abs(yb - ya);
    const bool steep = -ay > ax;
    // A line width pixels wide adds width - 1 pixels to the right of a steep line and below a flat
    // one.
    const int extra = std::max(0, width - 1);
    const int left = m_write.left(), right = m_write.right(), top = m_write.top(), bottom = m_write.bottom();
    int err = ax + ay;
    // A steep line is a few runs of rows in one column each: each run goes
    // out as one narrow rectangle.
    int runX = xa, runFrom = ya, runTo = ya - sy;
    for (;;) {
        if (steep) {
            // When x changes or y breaks the run, the finished run goes out as one rectangle extra
            // + 1 pixels wide.
            if (xa != runX || ya != runTo + sy) {
                fill(runX, runFrom, runX + extra, runTo, color);
                runX = xa;
                runFrom = ya;
            }
            runTo = ya;
        } else if (xa >= left && xa <= right) {
            const int from = std::max(ya, top), to = std::min(ya + extra, bottom);
            if (from <= to)
                touched(xa, from, xa, to);
            for (int y = from; y <= to; ++y)
                reinterpret_cast<quint32*>(m_bits + qsizetype(y) * m_stride)[xa] = pixel;
        }
        // The last run is flushed before leaving, or a steep line would lose its final column.
        if (xa == xb && ya == yb) {
            if (steep)
                fill(runX, runFrom, runX + extra, runTo, color);
            break;
        }
        // Both steps can happen on one iteration, which draws a diagonal pixel.
        const int e2 = 2 * err;
        if (e2 >= ay) {
            err += ay;
            xa += sx;
        }
        if (e2 <= ax) {
            err += ax;
            ya += sy;
        }
    }
}

void DirectFill::ellipse(const QRectF& r, QRgb color, bool filled)
{
    // Invalid, non-finite or very large rectangles are skipped, so the lround results below stay
    // within int.
    if (!r.isValid() || !std::isfinite(r.left()) || !std::isfinite(r.top()) || !std::isfinite(r.width())
        || !std::isfinite(r.height()) || r.width() > 1e5 || r.height() > 1e5 || std::fabs(r.left()) > 1e6
        || std::fabs(r.top()) > 1e6)
        return;
    const double cx = r.center().x(), cy = r.center().y();
    const double rx = r.width() / 2, ry = r.height() / 2;
    const int top = int(std::lround(r.top())), bottom = int(std::lround(r.bottom()));
    // Half the width of the shape on row y, -1 outside it.
    auto half = [&](int y) {
        if (y < top || y > bottom)
            return -1.0;
        // t is the distance of the row's middle from the centre in radii; a zero height gives t 0
        // and the full width.
        const double t = ry > 0 ? (y + 0.5 - cy) / ry : 0;
        return t * t >= 1 ? 0.0 : rx * std::sqrt(1 - t * t);
    };
    for (int y = top; y <= bottom; ++y) {
        const double h = half(y);
        // The -1 keeps the width at 2h: centre 10 with h 3 covers pixels 7 to 12.
        const int x0 = int(std::lround(cx - h)), x1 = int(std::lround(cx + h)) - 1;
        if (filled) {
            fill(x0, y, std::max(x0, x1), y, color);
            continue;
        }
        // The outline reaches in as far as the narrower neighbouring row
        // starts, so that it stays closed on the steep sides.
        const double inner = std::max(0.0, std::min(half(y - 1), half(y + 1)));
        const int in0 = std::max(x0, int(std::lround(cx - inner)) - 1);
        const int in1 = std::min(x1, int(std::lround(cx + inner)));
        if (in0 + 1 >= in1) {
            fill(x0, y, std::max(x0, x1), y, color);
        } else {
            fill(x0, y, in0, y, color);
            fill(in1, y, x1, y, color);
        }
    }
}

void DirectFill::triangle(double cx, double apexY, double baseY, double w, QRgb color)
{
    if (!std::isfinite(cx) || !std::isfinite(apexY) || !std::isfinite(baseY) || !std::isfinite(w))
        return;
    // Clamping keeps every lround result within int.
    auto near = [](double v) { return std::clamp(v, -1e6, 1e6); };
    cx = near(cx);
    apexY = near(apexY);
    baseY = near(baseY);
    w = near(w);
    const int y0 = int(std::lround(apexY)), y1 = int(std::lround(baseY));
    const int rows = std::abs(y1 - y0);
    const int dir = y1 >= y0 ? 1 : -1;
    for (int k = 0; k <= rows; ++k) {
        // The half-width grows linearly from the apex: 4 rows and w 8 give 0, 1, 2, 3 and 4. A
        // flat triangle is one row w wide.
        const double half = rows > 0 ? (w / 2) * k / rows : w / 2;
        const int y = y0 + dir * k;
        fill(int(std::lround(cx - half)), y, int(std::lround(cx + half)), y, color);
    }
}

void copyPixels(const QImage& src, const QRect& from, QImage& dst, const QPoint& to)
{
    // The source is clipped to src and the destination shifted by as much. The result is then
    // clipped to dst and the source shifted back: from starting at x -2 copies from x 0 to to plus
    // 2.
    QRect r = from & src.rect();
    QPoint at = to + (r.topLeft() - from.topLeft());
    const QRect target = QRect(at, r.size()) & dst.rect();
    r = QRect(r.topLeft() + (target.topLeft() - at), target.size());
    at = target.topLeft();
    if (r.isEmpty())
        return;
    // A raw copy needs one format at 32 bits. Otherwise the painter copies in Source mode,
    // replacing the pixels, alpha included, instead of blending.
    if (src.format() != dst.format() || src.depth() != 32) {
        QPainter p(&dst);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(at, src, r);
        return;
    }
    const qsizetype bytes = qsizetype(r.width()) * 4;
    for (int y = 0; y < r.height(); ++y)
        std::memcpy(dst.scanLine(at.y() + y) + qsizetype(at.x()) * 4,
            src.constScanLine(r.top() + y) + qsizetype(r.left()) * 4, size_t(bytes));
}

void xorColumn(QImage& image, int x, int y0, int y1, QRgb color)
{
    y0 = std::max(y0, 0);
    y1 = std::min(y1, image.height() - 1);
    if (x < 0 || x >= image.width() || y0 > y1)
        return;
    // Non-32-bit images use the painter's XOR raster operation.
    if (image.depth() != 32) {
        QPainter p(&image);
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(QPen(QColor(color), 1));
        p.drawLine(x, y0, x, y1);
        return;
    }
    const quint32 bits = color & 0x00FFFFFFu; // the alpha byte stays
    uchar* row = image.bits() + qsizetype(y0) * image.bytesPerLine() + qsizetype(x) * 4;
    for (int y = y0; y <= y1; ++y, row += image.bytesPerLine())
        *reinterpret_cast<quint32*>(row) ^= bits;
}

QImage* paintedImage(QPainter& painter)
{
    QPaintDevice* device = painter.device();
    // A device of type Image is a QImage, so the static_cast is exact.
    return device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
}

} // namespace vxap
