#pragma once
// The day K tab's picture: the day chart engine keeps the bars, the renderer
// draws them into this widget's image. The mouse selects bars, the keys go
// to the chart; a step back past the oldest bar asks for older history.

#include "charts/C_K_CHART.h"
#include "charts/DayChartRenderer.h"

#include <QImage>
#include <QWidget>

#include <memory>

namespace vxap {

class StockNameTable;

class DayChartView : public QWidget {
    Q_OBJECT
public:
    explicit DayChartView(bool simplifiedEdition, QWidget* parent = nullptr);
    ~DayChartView() override;

    C_K_CHART& chart() { return *m_chart; }
    DayChartRenderer& renderer() { return *m_renderer; }
    const QImage& image() const { return m_image; }

    // Draws again from the engine's bars (after every load).
    void redraw();
    // Routed keys; returns whether the chart took the key.
    bool chartKey(int key);
    // The animation step of the analysis window's pacer.
    void animationStep();

Q_SIGNALS:
    // The view moved past the oldest bar: ask for more history.
    void olderBarsRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void updateInput();

    QImage m_image;
    std::unique_ptr<C_K_CHART> m_chart;
    std::unique_ptr<DayChartRenderer> m_renderer;
    bool m_simplified;
    int m_firstVisible = 0;
};

}  // namespace vxap
