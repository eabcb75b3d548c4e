/*
 * Resizes one panel by dragging a thin horizontal bar: setTarget names the panel and its side, a
 * left press records the start, each move sets the panel's fixed height from the distance dragged,
 * and release ends the drag.
 */
#include "feed/ui/PanelSplitter.h"

#include <QMouseEvent>

namespace vxap {

PanelSplitter::PanelSplitter(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(kThickness);
    setCursor(Qt::SplitVCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PanelSplitter::setTarget(QWidget* panel, bool panelBelow)
{
    m_panel = panel;
    m_panelBelow = panelBelow;
}

void PanelSplitter::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_panel)
        return;
    m_dragging = true;
    m_pressY = int(event->globalPosition().y());
    m_startHeight = m_panel->height();
}

void PanelSplitter::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging || !m_panel)
        return;
    const int dy = int(event->globalPosition().y()) - m_pressY;
    int h = m_panelBelow ? m_startHeight - dy : m_startHeight + dy;
    const int limit = parentWidget() ? parentWidget()->height() / 2 : h;
    // Example: start height 100, panel below, dragged up 40 gives 140; a 200-high parent caps it
    // at 100. The floor of 30 wins when the parent is under 60 high.
    h = std::clamp(h, kMinimumPanelHeight, std::max(kMinimumPanelHeight, limit));
    m_panel->setFixedHeight(h);
}

void PanelSplitter::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = false;
}

} // namespace vxap
