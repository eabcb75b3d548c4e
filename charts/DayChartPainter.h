#pragma once
// The frame of the day chart over its layout: the background, the bars'
// places and mark conversions, the price area (trend columns, candles,
// marks, extremes, decision line, volume pane) and the sub-panes.

#include "charts/DayChartScene.h"
#include "charts/PaneSeries.h"

#include <QPainter>

namespace vxap {

class DayChartPainter {
public:
    explicit DayChartPainter(DayChartScene& scene)
        : m_s(scene)
    {
    }

    // The fonts of a pass over an image of w x h.
    void setFonts(int w, int h);
    // Fills what no other part of the pass paints. True when it also
    // painted over the title band and the readout column.
    bool fillBackground();
    // Places the bars for the layout and the scale in the frame info and
    // converts the marks of the visible bars.
    void placeBars();
    // The price area with the volume pane, clipped to the chart's width.
    void drawPriceArea(QPainter& p);
    void drawSubPanes(QPainter& p);

private:
    // The mark conversions of the pass for visible bar i, and its strong
    // auxiliary mark: into the pass's marks and the bar's strong code. m5:
    // the main force of bars i - 4 .. i; run: the run counter, from 0 at the
    // first visible bar.
    void convertMark(int i, qint64 m5, int& run);
    void drawTrendColumns(QPainter& p);
    void drawCandlesAndMarks(QPainter& p);
    void drawExtremes(QPainter& p);
    void drawDecisionLine(QPainter& p);
    void drawVolumePane(QPainter& p);
    QRgb candleColor(const DayBar& b) const;

    DayChartScene& m_s;
    // The sub-panes' series, kept from pass to pass with their buffers.
    struct SubPaneSeries {
        PaneSeries trend, energy[4], move, moveLine, storage[2];
    };
    SubPaneSeries m_panes;
    quint32 m_seed = 12345;
};

} // namespace vxap
