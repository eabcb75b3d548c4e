#pragma once
// The sub-pane painter of the bar charts: one or more series of values, one
// per bar, drawn as bars or lines under the price area, over the bars'
// horizontal slots.

#include "charts/ChartScales.h"

#include <QColor>
#include <QPainter>

#include <span>
#include <vector>

namespace vxap {

// One series of a sub-pane, one value per bar of the chart's array.
struct PaneSeries {
    std::vector<double> values;
    QRgb up = qRgb(255, 0, 0);
    QRgb down = qRgb(0, 128, 0);
    bool line = false; // joins the bar centres; otherwise bars
    bool slopeColored = false; // lines only: color by the previous value
    int lineWidth = 1;
    // The last bar is left out (the forecast bar often has no value).
    bool skipLast = false;
};

enum PaneOption : unsigned {
    PaneCentred = 1u << 0, // zero line at mid-height; otherwise min-max scale
    PaneOverlay = 1u << 1, // drawn over what is there: no background
    PaneSignTicks = 1u << 2, // min-max bars: a tick where the sign changes
};

struct PaneFrame {
    int chartWidth = 0;
    int priceBottom = 0; // first row below the price area
    int firstVisible = 0;
    // The visible bars that start a pixel column, ascending; the others
    // share their column and are skipped. Empty: found from the geometry.
    std::span<const int> columns;
    // Null, or the only pixels to write (a partial redraw).
    QRect mask;
    // When set, each pane appends the range it scaled its values to.
    std::vector<double>* ranges = nullptr;
    // The panes' alternating backgrounds and the zero line of a centred pane.
    QRgb oddBand = qRgb(192, 192, 192);
    QRgb evenBand = qRgb(224, 224, 224);
    QRgb zeroLine = qRgb(0, 0, 0);
};

// The pane colours that go with a chart background: the grey bands on a
// light one, dark bands on a dark one (the dark colour preset).
void setPaneBands(PaneFrame& frame, QRgb chartBack);

// Draws the pane at unit k (unit height h, `units` units tall) below the
// price area. A pane whose values span nothing (all zero, or max = min) is
// left with its background only.
void RenderPaneSeries(QPainter& painter, const PaneFrame& frame, int k, int h, std::span<const PaneSeries> series,
    std::span<const BarGeometry> geometry, unsigned options, int units = 1);

// The storage direction pane of the K charts at unit k: `move` as bars (up
// color barUp, down black) in modes 0, 2 and 4, and in modes 1 and 2 the same
// values as a 2-pixel line colored by its slope (orange rising, RGB 0,200,200
// falling) in `line`; the last bar is left out when its value is 0. Returns
// PaneOverlay when bars were drawn (what follows goes over them), else 0.
unsigned RenderStorageMove(QPainter& painter, const PaneFrame& frame, int k, int h, PaneSeries& move, PaneSeries& line,
    int mode, QRgb barUp, std::span<const BarGeometry> geometry, int units = 1);

} // namespace vxap
