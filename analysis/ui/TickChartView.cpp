#include "analysis/ui/TickChartView.h"

namespace vxap {

TickChartView::TickChartView(C_TICK_CHART::Mode mode, bool simplifiedEdition, QWidget* parent)
    : QWidget(parent)
    , m_chart(std::make_unique<C_TICK_CHART>(mode, simplifiedEdition))
{
}

} // namespace vxap
