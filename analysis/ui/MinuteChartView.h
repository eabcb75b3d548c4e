#pragma once
// Placeholder until the minute chart view lands.
#include "charts/C_K_CHART_MIN.h"
#include "charts/KChartFrameInfo.h"

#include <QImage>
#include <QWidget>

#include <memory>

namespace vxap {

class MinuteChartView : public QWidget {
    Q_OBJECT
public:
    MinuteChartView(int period, bool simplifiedEdition, QWidget* parent = nullptr);
    C_K_CHART_MIN& chart() { return *m_chart; }
    void redraw() { update(); }
    bool chartKey(int) { return false; }
    void setSwitches(const KChartSwitches&) { }
    const QImage& image() const { return m_image; }
    QWidget* topPanel() { return m_top; }

private:
    QImage m_image;
    QWidget* m_top;
    std::unique_ptr<C_K_CHART_MIN> m_chart;
};

} // namespace vxap
