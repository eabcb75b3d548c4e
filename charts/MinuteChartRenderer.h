#pragma once
// The drawing half of a minute K decision chart: lays out the engine's bars
// on the target image the way the day chart does (the pieces are the day
// chart's: the sub-pane split, the price scale, direct fills, glyphs, the
// sub-pane renderer), with the minute chart's own rules where they differ: a
// fixed bar step without magnifier, 30-pixel margins, trend columns that
// remember their color, the forecast bar in yellow, glyphs from the signal
// walk, storage lines in the energy panes and a narrower readout. The mouse
// and the keys select bars by moving a pointer over the fixed step.

#include "charts/C_K_CHART_MIN.h"
#include "charts/ChartPalette.h"
#include "charts/ChartScales.h"
#include "charts/DirectFill.h"
#include "charts/KChartFrameInfo.h"
#include "charts/MinuteSignals.h"
#include "charts/PaneSeries.h"
#include "charts/TextBlock.h"

#include <QFont>
#include <QImage>
#include <QStringList>

#include <span>
#include <vector>

namespace vxap {

class MinuteChartRenderer {
public:
    static constexpr int kMargin = 30; // free rows above and below the price band
    static constexpr int kReadoutChars = 11; // the readout is this many "日" wide
    static constexpr int kNoteBytesPerLine = 20;
    static constexpr int kReadoutSlot = 0; // the text cache's one font

    MinuteChartRenderer(C_K_CHART_MIN& chart, QImage* target);
    MinuteChartRenderer(const MinuteChartRenderer&) = delete;
    MinuteChartRenderer& operator=(const MinuteChartRenderer&) = delete;

    void setTarget(QImage* target) { m_target = target; }
    void setPalette(const ChartPalette& palette) { m_palette = palette; }
    void setFontFamily(const QString& family) { m_family = family; }
    // Rows at the top kept for the minute toolbar panel.
    void setTopPanelHeight(int rows) { m_topPanel = rows; }
    KChartSwitches& switches() { return m_info.switches; }
    const K_CHAR_FRAME_INFO& frameInfo() const { return m_info; }

    // The whole drawing pass, then the selection: the last real bar when the
    // engine asks for it, else the bar selected before (kept in view). False
    // when nothing could be drawn.
    bool draw();
    // Selects the bar under x (the first visible bar whose left <= x < right),
    // moves the cursor line there and writes the readout. y is remembered as
    // the pointer's row when it lies in the price band.
    bool SelectBarAt(bool fromMouse, int x, int y);
    // End, Home, Left, Right, Up, Down, plus and minus; false for other keys.
    bool HandleKey(int key);

    bool drawn() const { return m_drawn; }
    int selectedBar() const { return m_selected; }
    int pointerX() const { return m_mouseX; }
    int pointerY() const { return m_mouseY; }
    std::span<const BarGeometry> geometry() const { return m_geometry; }
    // The readout column's lines as last written, top to bottom.
    QStringList readoutText() const { return m_readout; }

private:
    bool layout(int w, int h);
    void placeBars();
    void fillBackground();
    void drawTrendColumns(DirectFill& fill);
    void drawCandlesAndMarks(DirectFill& fill);
    void drawDecisionLine(DirectFill& fill);
    void drawExtremes(QPainter& p);
    void drawTitle(QPainter& p);
    void drawSubPanes(QPainter& p);
    void drawReadout(int i);
    QStringList readoutLines(int i) const;
    // The captions beside the sub-panes for bar i: text and top row.
    std::vector<std::pair<QString, int>> paneCaptions(int i) const;
    void drawCursor(int i);
    // Moves the pointer to bar i's centre and selects it.
    void pointAt(int i);
    QString price(double p) const;
    QString ed(const char* traditional, const char* simplified) const;
    int firstVisible() const;

    C_K_CHART_MIN& m_chart;
    QImage* m_target;
    ChartPalette m_palette;
    QString m_family;
    int m_topPanel = 0;
    K_CHAR_FRAME_INFO m_info = zeroFrameInfo();
    QFont m_font;
    int m_readoutCharWidth = 0;
    std::vector<BarGeometry> m_geometry;
    std::vector<int> m_columns; // visible bars that start a pixel column
    std::vector<MinuteSignalStep> m_steps;
    struct Panes {
        PaneSeries trend, storage[4], move, moveLine, storageTrend;
    } m_panes;
    bool m_drawn = false;
    int m_selected = -1;
    int m_cursorX = -1; // the cursor line's column on the picture, -1 none
    int m_mouseX = 0;
    int m_mouseY = 0;
    QStringList m_readout;
    // The readout column: its texts are pictures kept from pass to pass, and
    // the same texts again are not written at all.
    TextCache m_texts;
    TextBlock m_readoutBlock;
};

} // namespace vxap
