/*
 * Implements the scene helpers that read the engine's data for the drawing pieces. They cover the
 * effective first visible bar, the clock, and whether the last picture may still be pointed at.
 * They also give where and with which mark a bar was drawn, the price text, and the mask-aware
 * clipping that keeps frame writes inside the current pass's mask.
 */
#include "charts/DayChartScene.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vxap {

int DayChartScene::first() const
{
    // Without a view, the first visible bar starts as 0 before effectiveFirstVisible adjusts it to
    // the bar count.
    return effectiveFirstVisible(in.view ? in.view->firstVisible : 0, count());
}

qint64 DayChartScene::now() const
{
    if (clock)
        return clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool DayChartScene::pictureCurrent() const
{
    return drawn && target && in.info && in.view && !in.view->dataChanged;
}

const BarGeometry* DayChartScene::drawnGeometry(int i) const
{
    if (!pictureCurrent())
        return nullptr;
    // Bars inserted in front since the pass have shifted the indices, so bar i now was drawn at i
    // - insertedInFront. For example, after 30 older bars arrive, bar 40 was drawn as 10.
    const int drawnAt = i - view().insertedInFront;
    if (i < 0 || i >= count() || drawnAt < 0 || drawnAt >= int(geometry.size()))
        return nullptr;
    const BarGeometry& g = geometry[std::size_t(drawnAt)];
    // A geometry whose left and right are both 0 marks a slot the pass drew nothing in.
    return (g.left == 0 && g.right == 0) ? nullptr : &g;
}

char DayChartScene::drawnMark(int i) const
{
    const int drawnAt = i - (in.view ? in.view->insertedInFront : 0);
    return (drawnAt >= 0 && drawnAt < int(marks.size())) ? marks[std::size_t(drawnAt)] : ' ';
}

QString DayChartScene::priceText(double p) const
{
    // Decimals are clamped to 0..10, and a NaN or infinite price prints as 0.
    const int d = std::clamp(stock.decimals, 0, 10);
    return QString::number(std::isfinite(p) ? p : 0.0, 'f', d);
}

DirectFill DayChartScene::fill(QPainter& p, const QRect& clip) const
{
    // Below the title line, which is a block of its own: a glyph over the
    // highest bar stops at the band.
    const K_CHAR_FRAME_INFO& i = info();
    const QRect frame(0, i.titleHeight, i.chartWidth, i.imageHeight - i.titleHeight);
    // With a null mask, the whole frame below the title is writable. Otherwise only its
    // intersection with the mask is.
    return DirectFill(paintedImage(p), clip, &p, mask.isNull() ? frame : mask & frame);
}

void DayChartScene::clipPainter(QPainter& p, const QRect& r) const
{
    p.setClipRect(mask.isNull() ? r : r & mask);
}

} // namespace vxap
