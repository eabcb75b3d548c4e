#include "analysis/ui/MinuteChartView.h"

#include <QVBoxLayout>

namespace vxap {

MinuteChartView::MinuteChartView(int period, bool simplifiedEdition, QWidget* parent)
    : QWidget(parent)
    , m_top(new QWidget(this))
    , m_chart(std::make_unique<C_K_CHART_MIN>(&m_image, period, simplifiedEdition))
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_top);
    l->addStretch();
    m_chart->setDrawPass([this] { update(); });
}

} // namespace vxap
