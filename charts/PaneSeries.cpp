/*
 * Paints a sub-pane of series below the price area. RenderPaneSeries fills the pane's band, takes
 * one value range over every series' visible bars, turns it into a pixel scale and draws each
 * series as bars or a joined line through a DirectFill over the painter's image. setPaneBands
 * picks the band and zero-line colours that RenderPaneSeries reads from the frame.
 * RenderStorageMove sets up two series and calls RenderPaneSeries once or twice, passing
 * PaneOverlay to the second call so that it keeps the first call's background and bars.
 */
#include "charts/PaneSeries.h"

#include "charts/DirectFill.h"

#include <algorithm>
#include <cmath>

namespace vxap {

namespace {

// Non-finite values count as 0, both for the range and for the drawing, so a single NaN or
// infinity cannot spoil the scale.
double finiteOr0(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

} // namespace

void setPaneBands(PaneFrame& frame, QRgb chartBack)
{
    // qGray weighs the channels into one 0–255 level, and 96 or more counts as a light background:
    // for example, (128,128,128) gives 128 and so gets the grey bands and a black zero line.
    if (qGray(chartBack) >= 96) {
        frame.oddBand = qRgb(192, 192, 192);
        frame.evenBand = qRgb(224, 224, 224);
        frame.zeroLine = qRgb(0, 0, 0);
        return;
    }
    frame.oddBand = qRgb(40, 40, 40);
    frame.evenBand = qRgb(24, 24, 24);
    frame.zeroLine = qRgb(128, 128, 128);
}

void RenderPaneSeries(QPainter& painter, const PaneFrame& frame, int k, int h, std::span<const PaneSeries> series,
    std::span<const BarGeometry> geometry, unsigned options, int units)
{
    // h arrives as one unit's height: the pane is `units` units tall (at least 1), while its top
    // still steps by one unit per k, so h 30 with units 3 gives 90 rows.
    const int unitHeight = h;
    h = unitHeight * std::max(1, units);
    // The scale keeps 2 rows free, so a pane of 2 rows or fewer has no room to draw; this return
    // comes before save(), so there is nothing to restore.
    if (h <= 2 || frame.chartWidth <= 0)
        return;
    const int top = frame.priceBottom + k * unitHeight;
    const bool centred = options & PaneCentred;
    painter.save();
    const QRect pane(0, top, frame.chartWidth, h);
    // The clip and the filler both take the mask, so a partial redraw writes only the pixels
    // inside it.
    painter.setClipRect(frame.mask.isNull() ? pane : pane & frame.mask);
    DirectFill filler(paintedImage(painter), pane, &painter, frame.mask);
    // The band colour alternates with k, so neighbouring panes differ; an overlay keeps what an
    // earlier call drew there.
    if (!(options & PaneOverlay))
        filler.fill(QRect(0, top, frame.chartWidth, h), (k % 2) ? frame.oddBand : frame.evenBand);
    const int mid = top + h / 2;
    if (centred)
        filler.fill(0, mid, frame.chartWidth - 1, mid, frame.zeroLine);

    const int first = std::max(0, frame.firstVisible);
    const int count = int(geometry.size());
    // Value range over the visible bars of every series. Min-max bars rise
    // from the bottom by their size, so their range starts at 0.
    double hi = -INFINITY, lo = INFINITY;
    for (const PaneSeries& s : series) {
        // A series shorter than the geometry stops at its own length, and skipLast drops one more
        // bar.
        int end = std::min<int>(count, int(s.values.size())) - (s.skipLast ? 1 : 0);
        for (int i = first; i < end; ++i) {
            double v = finiteOr0(s.values[std::size_t(i)]);
            // Bars in a min-max pane are drawn by size, so only their absolute values enter the
            // range; lines keep their sign.
            if (!centred && !s.line)
                v = std::fabs(v);
            hi = std::max(hi, v);
            lo = std::min(lo, v);
        }
    }
    if (!centred) {
        // Only a pane with at least one bar series widens its range down to 0.
        bool anyBars = std::any_of(series.begin(), series.end(), [](const PaneSeries& s) { return !s.line; });
        if (anyBars)
            lo = std::min(lo, 0.0);
    }
    double scale = 0;
    // hi >= lo fails when no value was visible (hi stays -inf, lo +inf). A centred pane fits the
    // largest size into half the height less 2 rows: h 52, hi 5, lo -10 gives m 10 and a scale of
    // 50/20 = 2.5 pixels per unit.
    if (hi >= lo) {
        if (centred) {
            double m = std::max(std::fabs(hi), std::fabs(lo));
            if (m > 0)
                scale = (h - 2) / (2 * m);
        } else if (hi > lo) {
            scale = (h - 2) / (hi - lo);
        }
    }
    // The range is appended, hi then lo, even when the pane then stays empty, and it holds the
    // infinities when no value was visible.
    if (frame.ranges) {
        frame.ranges->push_back(hi);
        frame.ranges->push_back(lo);
    }
    // Written as !(scale > 0) so that a NaN scale also leaves the pane empty.
    if (!(scale > 0) || !std::isfinite(scale)) {
        painter.restore();
        return; // a range of 0: the pane stays empty
    }
    const int bottom = top + h - 1;
    const ValueScale values = centred ? ValueScale { double(mid), 0, scale } : ValueScale { double(bottom), lo, scale };
    auto yOf = [&](double v) { return values.toY(v); };

    painter.setRenderHint(QPainter::Antialiasing, false);
    std::vector<int> found;
    std::span<const int> columns = frame.columns;
    // findColumnStarts fills `found` from the geometry, starting at the first visible bar; `found`
    // is declared outside the if so that `columns` can keep viewing it.
    if (columns.empty()) {
        findColumnStarts(geometry, first, found);
        columns = found;
    }
    for (const PaneSeries& s : series) {
        int end = std::min<int>(count, int(s.values.size())) - (s.skipLast ? 1 : 0);
        // The columns in [first, end): the list is ascending.
        const auto from = std::lower_bound(columns.begin(), columns.end(), first);
        const auto to = std::lower_bound(from, columns.end(), end);
        if (s.line) {
            bool havePrev = false;
            double prevV = 0;
            QPointF prevPt;
            QRgb color = s.up;
            for (auto it = from; it != to; ++it) {
                const int i = *it;
                const BarGeometry& g = geometry[std::size_t(i)];
                double v = finiteOr0(s.values[std::size_t(i)]);
                QPointF pt(g.centre, yOf(v));
                // With slope colouring, a level step keeps the colour it had and the first point
                // starts as up; otherwise only a value above 0 is up, so 0 is drawn in the down
                // colour.
                if (s.slopeColored) {
                    if (havePrev && v > prevV)
                        color = s.up;
                    else if (havePrev && v < prevV)
                        color = s.down;
                } else {
                    color = v > 0 ? s.up : s.down;
                }
                // Each segment takes the colour of the point it ends at.
                if (havePrev)
                    filler.line(prevPt, pt, color, s.lineWidth);
                prevPt = pt;
                prevV = v;
                havePrev = true;
            }
            continue;
        }
        double prev = 0;
        bool havePrev = false;
        for (auto it = from; it != to; ++it) {
            const int i = *it;
            const BarGeometry& g = geometry[std::size_t(i)];
            double v = finiteOr0(s.values[std::size_t(i)]);
            const QRgb color = v > 0 ? s.up : s.down;
            int x = int(g.left);
            // A bar is at least one pixel wide even when the bars' step is narrower.
            int w = std::max(1, int(g.step));
            if (centred) {
                int y = int(yOf(v));
                // A centred bar spans from its value's row to the mid row, whichever of the two is
                // higher.
                filler.fill(x, std::min(y, mid), x + w - 1, std::max(y, mid), color);
            } else {
                int y = int(yOf(std::fabs(v)));
                filler.fill(x, y, x + w - 1, bottom, color);
                // A black tick 3 pixels wide and a fifth of the pane high marks a change of sign
                // between consecutive drawn columns; a 0 on either side does not count as a
                // change.
                if ((options & PaneSignTicks) && havePrev && ((prev > 0) != (v > 0)) && prev != 0 && v != 0)
                    filler.fill(int(g.centre) - 1, bottom - h / 5, int(g.centre) + 1, bottom, qRgb(0, 0, 0));
            }
            prev = v;
            havePrev = true;
        }
    }
    painter.restore();
}

unsigned RenderStorageMove(QPainter& painter, const PaneFrame& frame, int k, int h, PaneSeries& move, PaneSeries& line,
    int mode, QRgb barUp, std::span<const BarGeometry> geometry, int units)
{
    // A final value of 0 is taken as no value yet, so it is left out of both the range and the
    // drawing.
    move.skipLast = !move.values.empty() && move.values.back() == 0;
    unsigned overlay = 0;
    // Only these modes draw the bars, centred; they set PaneOverlay so that mode 2's line goes
    // over them without a new background. Mode 1 draws the line on its own band, and any other
    // mode draws nothing and returns 0.
    if (mode == 0 || mode == 2 || mode == 4) {
        move.up = barUp;
        move.down = qRgb(0, 0, 0);
        RenderPaneSeries(painter, frame, k, h, std::span(&move, 1), geometry, PaneCentred, units);
        overlay = PaneOverlay;
    }
    if (mode == 1 || mode == 2) {
        // The caller's `line` series is overwritten on every call with the move values and the
        // line settings.
        line.values.assign(move.values.begin(), move.values.end()); // the same values, drawn as a line
        line.skipLast = move.skipLast;
        line.line = true;
        line.slopeColored = true;
        line.lineWidth = 2;
        line.up = qRgb(255, 180, 0);
        line.down = qRgb(0, 200, 200);
        RenderPaneSeries(painter, frame, k, h, std::span(&line, 1), geometry, PaneCentred | overlay, units);
    }
    return overlay;
}

} // namespace vxap
