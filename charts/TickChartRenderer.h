#pragma once
// The drawing half of the trend chart: the price pane with the previous
// close, the price levels and the price and average lines, the hour axis,
// the volume pane and the quote panel of the full chart, or the small
// chart's two halves with their titles; the selected tick's XOR line; the
// fading highlight of changed quote values; the mouse and the keys.
//
// A live tick that leaves the scales, the levels, the hour lines and the
// largest volume as they were redraws only the columns it touched and the
// panel: the picture is the one a whole drawing gives.

#include "charts/C_TICK_CHART.h"
#include "charts/ChartDamage.h"
#include "charts/TextCache.h"
#include "charts/TickChartLayout.h"
#include "charts/TickQuotePanel.h"
#include "charts/TickScale.h"

#include <QImage>
#include <QRegion>

#include <utility>

namespace vxap {

class TickChartRenderer {
public:
    static constexpr QRgb kBackground = qRgb(20, 0, 20);

    TickChartRenderer(C_TICK_CHART& chart, QImage* target);

    void setTarget(QImage* target)
    {
        m_target = target;
        invalidate();
    }
    void setFontFamily(const QString& family) { m_family = family; }
    // PercentChangeDisplay: the small chart's titles give the change in
    // percent of the previous close instead of the absolute change.
    void setPercentChange(bool on) { m_percentChange = on; }

    // Draws the chart from the engine's data. A series that follows its
    // latest tick selects it; otherwise the selection stays where it was.
    void draw();
    // The next drawing draws the whole picture.
    void invalidate() { m_damage.forget(); }
    bool lastPassPartial() const { return m_lastPartial; }
    // What the last drawing, selection or refresh changed on the target.
    QRegion takeDamage() { return std::exchange(m_dirty, QRegion()); }

    // The quote refresh: the highlighted values fade by one step. Returns
    // whether anything was drawn.
    bool refreshQuote();
    // Whether a shown quote value is still highlighted.
    bool highlightPending() const;
    // True once after each full load since the last call: the highlight
    // refresh is due at once.
    bool takeFullLoad();

    // The tick under x; the mouse only selects while tracking is on and not
    // on the small chart. True when the selection changed.
    bool selectTickAt(bool fromMouse, int x, int y);
    // The click: tracking on or off.
    void toggleTracking() { m_tracking = !m_tracking; }
    bool tracking() const { return m_tracking; }
    // Qt key code. End, Home, Left, Right and Space act on the selection;
    // Up and Down return the pointer's move in rows through *pointerMove.
    // True when the key was taken.
    bool handleKey(int key, int* pointerMove = nullptr);

    int selectedTick() const { return m_selected; }
    int lastMouseX() const { return m_mouseX; }
    int lastMouseY() const { return m_mouseY; }
    const TickChartLayout& layout() const { return m_layout; }
    const TickBand& band(C_TICK_CHART::Half half = C_TICK_CHART::Upper) const { return m_bands[half]; }
    const TickLevels& levels(C_TICK_CHART::Half half = C_TICK_CHART::Upper) const { return m_levels[half]; }
    const TickQuotePanel& panel() const { return m_panel; }
    // The y of a price in a half's price pane.
    int priceY(double price, C_TICK_CHART::Half half = C_TICK_CHART::Upper) const;

private:
    struct HourLine {
        int x;
        int hour;
        bool operator==(const HourLine&) const = default;
    };
    bool chartDrawable(const TickSeries& s) const;
    TickBandRules rules(const TickSeries& s) const;
    TickPane pricePane(int half) const;
    // Everything derived from all ticks that a live tick must leave alone
    // for a partial redraw.
    QByteArray frameKey() const;
    void computeScales();
    void placeTicks(TickSeries& s, const TickPaneLayout& pane, int half);
    std::vector<HourLine> hourLines(const TickSeries& s, const TickPaneLayout& pane);
    quint32 largestVolume(const TickSeries& s) const;
    // The plot of one half, within mask when it is not empty.
    void drawPlot(QPainter& p, int half, const QRect& mask);
    void drawLabels(QPainter& p, int half);
    void drawTitle(QPainter& p, int half);
    void drawHourLabels(QPainter& p);
    void drawPanel(QPainter& p);
    // The selected tick's XOR line on or off.
    void flipSelectionLine();
    void select(int tick);
    // The strip of columns that ticks lo..hi reach into.
    QRect changedStrip(int lo, int hi) const;

    C_TICK_CHART& m_chart;
    QImage* m_target;
    QString m_family;
    bool m_percentChange = false;
    TextCache m_texts;
    TickChartLayout m_layout;
    std::array<TickBand, 2> m_bands {};
    std::array<TickLevels, 2> m_levels {};
    std::array<bool, 2> m_drawable {};
    std::array<std::vector<int>, 2> m_averageY; // the average's row of each tick
    std::vector<HourLine> m_hours;
    quint32 m_maxVolume = 0;
    TickQuotePanel m_panel;
    ChartDamage m_damage;
    std::vector<char> m_tickKeys; // time, volume, price and average of every slot
    bool m_lastPartial = false;
    QRegion m_dirty;
    bool m_drawn = false;
    int m_selected = -1;
    int m_lineX = -1; // where the XOR line is drawn, -1 when it is not
    bool m_tracking = true;
    int m_mouseX = -1;
    int m_mouseY = -1;
    std::array<int, 2> m_fullLoadsSeen {};
    bool m_fullLoadPending = false;
    int m_hourMargin = -1; // the margin the hour font was sized for
    qint64 m_targetKey = 0; // the image as this renderer last left it
};

} // namespace vxap
