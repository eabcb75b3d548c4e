#pragma once
// What the pieces of the day chart share: the image they draw into, the
// engine's data they draw from, the fonts and colors of the drawing, and
// what the last drawing pass put on the picture.
//
// The bars, the frame info and the view state belong to the engine. They are
// read through DayChartInput on every call (a load may reallocate the bars at
// any time); the pass writes the layout into the frame info, the drawing
// scratch and mark flags into the bars, and the selection and the magnifier
// into the view state.

#include "charts/C_K_CHART.h"
#include "charts/ChartPalette.h"
#include "charts/ChartScales.h"
#include "charts/DayBar.h"
#include "charts/DayChartLayout.h"
#include "charts/DirectFill.h"
#include "charts/KChartFrameInfo.h"
#include "charts/TextCache.h"

#include <QFont>
#include <QImage>
#include <QString>

#include <functional>
#include <span>
#include <vector>

namespace vxap {

struct DayChartInput {
    std::vector<DayBar>* bars = nullptr; // oldest first, the forecast bar last
    K_CHAR_FRAME_INFO* info = nullptr; // switches in, layout out
    DayChartViewState* view = nullptr; // first visible bar, selection, magnifier
    // The stock as it is now; asked for by every pass and every readout.
    std::function<DayChartStock()> stock;
};

struct DayChartScene {
    using Clock = std::function<qint64()>; // milliseconds

    // The slots of the text cache: the drawing font, the grid labels, the
    // extreme labels, the compare-mode labels.
    enum TextSlot { MainText, GridText, ExtremeText, CompareText };

    QImage* target = nullptr; // not owned; its size is the size drawn
    DayChartInput in;
    ChartPalette palette;
    Clock clock;
    QString family;
    bool simplified = true;
    TextCache texts;

    // As the last pass drew them.
    DayChartStock stock;
    QFont font;
    std::vector<BarGeometry> geometry;
    std::vector<char> marks; // after the pass's conversions
    std::vector<int> columns; // visible bars that start a pixel column
    bool drawn = false;
    // The part of the frame the pass draws: null for a whole pass, else the
    // columns a live change touched. Every write of the frame stays inside
    // it, and inside it the pass writes what a whole pass would.
    QRect mask;
    // What the pass derived from all visible bars (largest volume, extremes,
    // pane ranges): a partial pass stands only while they stay the same.
    std::vector<double> derived;

    std::span<DayBar> bars() const { return in.bars ? std::span<DayBar>(*in.bars) : std::span<DayBar>(); }
    int count() const { return in.bars ? int(in.bars->size()) : 0; }
    DayChartViewState& view() const { return *in.view; }
    K_CHAR_FRAME_INFO& info() const { return *in.info; }
    int first() const;
    // The clock set, else the monotonic clock.
    qint64 now() const;
    // The picture may be pointed at: a pass drew it and the bars changed in
    // no way it cannot follow since.
    bool pictureCurrent() const;
    // Where the last pass drew bar i (by its index now); null when it drew
    // no bar there.
    const BarGeometry* drawnGeometry(int i) const;
    // The mark of bar i as the last pass drew it.
    char drawnMark(int i) const;
    QString priceText(double p) const;
    // Direct pixel writes through p's image inside clip and the pass's mask.
    DirectFill fill(QPainter& p, const QRect& clip) const;
    // Clips p's own drawing (texts, painter fills) to r within the mask.
    void clipPainter(QPainter& p, const QRect& r) const;
};

} // namespace vxap
