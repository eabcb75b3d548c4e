#pragma once
// The trend tab's picture (ImageTick, the full chart) or the small trend
// panel's (ImageWeightIndex, two stocks): the trend engine keeps the ticks
// and the quotes, the renderer draws them into this widget's image. The
// window loads the engine and then asks for a redraw; the mouse and the
// routed keys select ticks; a timer fades the highlight of changed quote
// values.

#include "charts/C_TICK_CHART.h"
#include "charts/TickChartRenderer.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace vxap {

class TickChartView : public QWidget {
    Q_OBJECT
public:
    // How often the highlight of a changed quote value fades by a step:
    // a change stays visible for 20 steps, 2 s.
    static constexpr int kHighlightMs = 100;

    TickChartView(C_TICK_CHART::Mode mode, bool simplifiedEdition, QWidget* parent = nullptr);
    ~TickChartView() override;

    C_TICK_CHART& chart() { return *m_chart; }
    TickChartRenderer& renderer() { return *m_renderer; }
    const QImage& image() const { return m_image; }

    // After loads and cache reads: draws what changed and repaints it.
    void redraw();
    // Routed keys; returns whether the chart took the key.
    bool chartKey(int key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // One fading step of the highlighted values.
    void refreshHighlight();
    void repaintDamage();

    QImage m_image;
    std::unique_ptr<C_TICK_CHART> m_chart;
    std::unique_ptr<TickChartRenderer> m_renderer;
    QTimer m_highlight;
};

} // namespace vxap
