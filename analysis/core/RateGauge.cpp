/*
 * Paints a win-rate gauge into the whole image. The left half is white with a yellow column rising
 * from the bottom in proportion to the rate, and the right half takes the panel colour. Ticks
 * every 5 units from 0 to 95 run along the middle, with labels at 0, 40 and 70, and a grey frame
 * goes around the left half.
 */
#include "analysis/core/RateGauge.h"

#include <QPainter>

#include <algorithm>

namespace vxap {

void drawRateGauge(QImage& image, int rate, const QColor& panel)
{
    if (image.isNull())
        return;
    const int w = image.width();
    const int h = image.height();
    const int m = w / 2;
    QPainter p(&image);
    p.fillRect(0, 0, w, h, Qt::white);
    p.fillRect(m, 0, w - m, h, panel);
    if (rate >= 0) {
        // The column's top is the rate's share of the height measured from the bottom; with h =
        // 200 and rate 40, top = 120 and the column is 80 px tall.
        const int top = h - h * std::min(rate, 100) / 100;
        p.fillRect(0, top, m, h - top, Qt::yellow);
    }
    p.setPen(Qt::gray);
    const int textHeight = p.fontMetrics().height();
    for (int s = 0; s < 100; s += 5) {
        int y = h - h * s / 100;
        // The tick for 0 falls at y = h, outside the image, so it is drawn on the last row.
        if (y == h)
            y = h - 1;
        // A plain tick is 5 px left of the middle and a tick at a multiple of ten is 10 px; the 0
        // tick and the 40 and 70 ticks also reach 5 px into the right half.
        int x1 = m - 5;
        int x2 = m;
        if (s == 0) {
            x1 = m - 10;
            x2 = m + 5;
        } else if (s == 40 || s == 70) {
            x1 = m - 15;
            x2 = m + 5;
        } else if (s % 10 == 0) {
            x1 = m - 10;
        }
        // The line ends before x2, as a pen that stops short of its end.
        p.drawLine(x1, y, x2 - 1, y);
        // The 0 label sits above its line, while the 40 and 70 labels are centred on theirs.
        if (s == 0)
            p.drawText(m + 5, y - textHeight + p.fontMetrics().ascent(), QStringLiteral("0"));
        else if (s == 40 || s == 70)
            p.drawText(m + 5, y - textHeight / 2 + p.fontMetrics().ascent(), QString::number(s));
    }
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, m - 1, h - 1);
}

} // namespace vxap
