#pragma once
// DrawRateGauge: a win rate as a yellow column on a white field with a
// scale, the right half in the panel's colour.

#include <QColor>
#include <QImage>

namespace vxap {

// Draws into the whole image; a negative rate leaves the column out, a
// rate above 100 counts as 100.
void drawRateGauge(QImage& image, int rate, const QColor& panel);

} // namespace vxap
