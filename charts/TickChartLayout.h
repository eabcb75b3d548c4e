#pragma once
// Where the trend chart puts things for an image size: the full chart's
// plot, volume pane, hour margin and quote panel, or the small chart's two
// halves; the font and its text height; the label columns; the x of a tick
// slot. Pure functions of their inputs, shared by the drawing and the tests.

#include "charts/C_TICK_CHART.h"

#include <QFont>
#include <QRect>

#include <array>

namespace vxap {

// One stock's part of the image: the whole plot of the full chart or one
// half of the small chart.
struct TickPaneLayout {
    QRect area; // filled with the background by every drawing
    int titleHeight = 0; // the small chart's title line at the top of the area
    int priceTop = 0; // the price pane, rows priceTop .. priceBottom - 1
    int priceBottom = 0;
    int volumeTop = 0; // the volume pane; empty in the small chart
    int volumeBottom = 0;
    int left = 0; // the plot, columns left .. right - 1
    int right = 0;
    int lineLeft = 0; // between the label columns: where the lines run
    int lineRight = 0;
};

struct TickChartLayout {
    int width = 0;
    int height = 0;
    int fontSize = 0;
    bool bold = false;
    int lineHeight = 1; // text height L
    int leftColumn = 0; // width of "00000000"
    int rightColumn = 0; // width of "10.00%"
    int margin = 0; // the hour labels' margin at the bottom (full chart)
    QRect panel; // the quote panel (full chart)
    int paneCount = 1;
    std::array<TickPaneLayout, 2> panes;
};

// (w + h) / 150 + 3 pixels, bold above 10, in the full chart;
// (w + h) / 80 + 3, never bold, in the small one.
QFont tickChartFont(C_TICK_CHART::Mode mode, const QString& family, int w, int h);

TickChartLayout layoutTickChart(C_TICK_CHART::Mode mode, int w, int h, const QFont& font);

// The x of tick slot i of n: the axis is by slot, not by clock time.
int tickSlotX(const TickPaneLayout& pane, int i, int n);

} // namespace vxap
