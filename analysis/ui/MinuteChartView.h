#pragma once
// A minute decision tab's picture ("決策10分-F3", "決策20分-F4"): the minute
// chart engine keeps the bars, the renderer draws them into this widget's
// image after every load. The mouse selects bars; the window routes the
// chart keys here. The strip at the top is where the window puts the minute
// toolbar.

#include "charts/C_K_CHART_MIN.h"
#include "charts/ChartPalette.h"
#include "charts/KChartFrameInfo.h"
#include "charts/MinuteChartRenderer.h"

#include <QImage>
#include <QWidget>

#include <memory>

namespace vxap {

class MinuteChartView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTopPanelHeight = 26;

    MinuteChartView(int period, bool simplifiedEdition, QWidget* parent = nullptr);
    ~MinuteChartView() override;

    C_K_CHART_MIN& chart() { return *m_chart; }
    MinuteChartRenderer& renderer() { return *m_renderer; }
    // A whole drawing pass from the engine's bars.
    void redraw();
    // The colors of the settings, drawn at once.
    void setPalette(const ChartPalette& palette);
    // Routed keys; true when the chart took the key.
    bool chartKey(int key);
    // The window's day switches. The minute chart takes them as they are,
    // except two: its buy/sell switch is on with the day chart's buy/sell or
    // auxiliary switch, and its trend switch with either trend switch (the
    // down state of the trend button).
    void setSwitches(const KChartSwitches& s);
    const QImage& image() const { return m_image; }
    // PanelToolbarMinK's place: an empty strip of fixed height until the
    // window fills it.
    QWidget* topPanel() { return m_topPanel; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QImage m_image;
    QWidget* m_topPanel;
    std::unique_ptr<C_K_CHART_MIN> m_chart;
    std::unique_ptr<MinuteChartRenderer> m_renderer;
};

} // namespace vxap
