#pragma once
// The chart widgets show their engine's picture as it is: a paint event
// copies the asked-for rectangles of the image.

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>

namespace vxap {

inline void paintChartImage(QWidget* widget, const QRegion& region, const QImage& image)
{
    QPainter p(widget);
    for (const QRect& r : region) {
        if (!image.rect().contains(r))
            p.fillRect(r, Qt::black); // before the first resize
        p.drawImage(r.topLeft(), image, r);
    }
}

} // namespace vxap
