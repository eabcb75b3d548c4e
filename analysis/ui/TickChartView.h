#pragma once
// Placeholder until the trend chart view lands.
#include "charts/C_TICK_CHART.h"

#include <QImage>
#include <QWidget>

#include <memory>

namespace vxap {

class TickChartView : public QWidget {
    Q_OBJECT
public:
    TickChartView(C_TICK_CHART::Mode mode, bool simplifiedEdition, QWidget* parent = nullptr);
    C_TICK_CHART& chart() { return *m_chart; }
    void redraw() { update(); }
    bool chartKey(int) { return false; }
    const QImage& image() const { return m_image; }

private:
    QImage m_image;
    std::unique_ptr<C_TICK_CHART> m_chart;
};

} // namespace vxap
