#pragma once
// Layout and scales of the day K chart: where the title line, the price area,
// the volume pane, the sub-panes and the readout column go for an image size
// and the switches in force, where each visible bar sits horizontally, and
// the price scale of the price area. Pure functions of their inputs, so the
// drawing pass and the tests share them.

#include "charts/ChartScales.h"
#include "charts/DayBar.h"
#include "charts/KChartFrameInfo.h"

#include <QFont>

#include <span>
#include <vector>

namespace vxap {

// The drawing font for an image of w x h pixels: (w + h) / 130 + 2 points,
// bold from 10 up.
QFont dayChartFont(const QString& family, int w, int h);

// Fills the layout fields of info for an image of w x h. False when the chart
// width or the price area would not be positive (nothing may be drawn).
bool LayoutChart(K_CHAR_FRAME_INFO& info, int w, int h, const QFont& font);

// Divides `rest` rows below the title between the price area (0.55) and
// `units` sub-pane units; with 1 to 3 units one spare unit goes back to the
// price area. Fills the price area height, the unit height and the panes' top
// (below info.priceAreaTop).
void splitSubPanes(K_CHAR_FRAME_INFO& info, int rest, int units);

// Widens the readout column to hold texts `width` pixels wide, up to half of
// the image; the chart width is what remains.
void widenReadout(K_CHAR_FRAME_INFO& info, int width);

// First bar drawn: all bars when firstVisible lies within 5 of the end.
int effectiveFirstVisible(int firstVisible, int count);

// The magnifier: level 0..10 gives the bars of its window 2 x level pixels.
struct Magnifier {
    static constexpr int kWindow = 20;
    int level = 0;
    int step = 0; // 2 x level
    int window[kWindow] = {}; // bar indices around the selected bar
    int inside = 0; // distinct indices inside the data
    bool valid = false; // a window has been built
};

// Rebuilds the window around bar `selected`; true when an index changed and
// the magnified step exceeds the normal one (then the chart must be redrawn).
bool rebuildMagnifierWindow(Magnifier& m, int selected, int firstVisible, int count, double normalStep);

// Where the day chart looks: the first bar in view, the selected bar and its
// distance from the end, the magnifier. There is one of it, kept by the
// engine: the loads reset and shift it, the drawing half draws what it says
// and the mouse and the keys move it.
struct DayChartViewState {
    int firstVisible = 0;
    int selectedBar = -1;
    int barsFromEnd = 2; // the selection's distance from the end, kept across loads
    Magnifier magnifier;
    // The bars changed since the last drawing pass in a way the picture
    // cannot follow: until the next pass nothing on it may be selected.
    bool dataChanged = false;
    // Older bars put in front since the last pass: the picture still shows
    // the bars it drew, each now that many places further on.
    int insertedInFront = 0;
};

// Horizontal positions of bars first..count-1 over a chart of chartWidth
// pixels; bars before first are zeroed. Flags bars that would share the
// pixel column of the last drawn bar (never the first and the last two).
void layoutBarsHorizontally(
    std::vector<BarGeometry>& geometry, int count, int first, int chartWidth, const Magnifier& magnifier);

// The price scale over the visible bars; fills scaleTop/Bottom, the
// pixels per price, the base y, the price per pixel and the price at the top
// edge. Empty bars (high and low both 0) and non-finite values do not count.
void computePriceScale(K_CHAR_FRAME_INFO& info, std::span<const DayBar> bars, int first);

// The scale for a price range: `margin` pixels kept free above and below the
// band (which ends at the volume pane); a flat range widens by 0.01.
void setPriceScale(K_CHAR_FRAME_INFO& info, double top, double bottom, int margin);

// y of a price in the price area (image coordinates).
inline double priceToY(const K_CHAR_FRAME_INFO& info, double p)
{
    return ValueScale { info.scaleBaseY, info.scaleBottom, info.pixelsPerPrice }.toY(p);
}

} // namespace vxap
