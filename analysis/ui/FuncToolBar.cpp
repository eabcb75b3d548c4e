/*
 * Builds the stacked, fixed toolbars of the function strip and hands them out by row index.
 */
#include "analysis/ui/FuncToolBar.h"

#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace vxap {

FuncToolBar::FuncToolBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ToolBarFunc"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // m_rows has kRows slots, so this loop makes exactly that many bars.
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        auto* bar = new QToolBar(this);
        bar->setObjectName(QStringLiteral("ToolBarFuncRow%1").arg(i));
        bar->setIconSize(QSize(16, 16));
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->setFloatable(false);
        bar->setMovable(false);
        layout->addWidget(bar);
        m_rows.at(i) = bar;
    }
}

QToolBar* FuncToolBar::row(int index) const
{
    // Out-of-range indexes clamp to the nearest row: -1 gives row 0, 5 gives row 2.
    return m_rows.at(std::size_t(std::clamp(index, 0, kRows - 1)));
}

} // namespace vxap
