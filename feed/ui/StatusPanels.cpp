/*
 * A row of bevelled panels laid out left to right with 2-pixel gaps: fixed widths come first and
 * the rest of the space is shared equally. Owners attach a painter to each panel. paintEvent fills
 * whatever no painter covers, draws the bevels, and calls the painters clipped to the dirty part.
 * A repaint confined to one panel's inside skips the bevel, so scrolling strips stay cheap.
 * Presses report the panel index, and entering or leaving the whole bar reports hover.
 */
#include "feed/ui/StatusPanels.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace vxap {

namespace {
constexpr int kGap = 2;
}

StatusPanels::StatusPanels(QWidget* parent)
    : QWidget(parent)
{
    // Painted whole by paintEvent: the panels' painters fill their insides
    // (and a scrolling text repaints its strip many times a second), the
    // rest gets the background there.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Hover comes from enter and leave events, so move tracking stays off.
    setMouseTracking(false);
}

int StatusPanels::addPanel(int width, PanelPainter painter)
{
    m_panels.push_back({ width, std::move(painter) });
    update();
    // The returned index is the panel's position, which every other call uses.
    return int(m_panels.size()) - 1;
}

void StatusPanels::setPanelPainter(int index, PanelPainter painter)
{
    // Out-of-range indices are ignored.
    if (index < 0 || index >= panelCount())
        return;
    m_panels[std::size_t(index)].painter = std::move(painter);
    updatePanel(index);
}

void StatusPanels::updatePanel(int index)
{
    // Grown by one pixel each way so the bevel lines around the inside are repainted too.
    update(panelRect(index).adjusted(-1, -1, 1, 1));
}

QRect StatusPanels::panelRect(int index) const
{
    // An invalid index gives an empty rect.
    if (index < 0 || index >= panelCount())
        return {};
    int fixed = 0;
    int shared = 0;
    for (const Panel& p : m_panels) {
        if (p.width > 0)
            fixed += p.width;
        else
            ++shared;
    }
    const int total = width() - kGap * (panelCount() + 1);
    // Example: width 400 with panel widths 100, 0, 0 gives total 400 - 8 = 392 and rest (392 -
    // 100) / 2 = 146; panel 1 starts at x 2 + 100 + 2 = 104.
    const int rest = shared > 0 ? std::max(0, total - fixed) / shared : 0;
    int x = kGap;
    for (int i = 0; i < index; ++i) {
        const Panel& p = m_panels[std::size_t(i)];
        x += (p.width > 0 ? p.width : rest) + kGap;
    }
    const Panel& p = m_panels[std::size_t(index)];
    const int w = p.width > 0 ? p.width : rest;
    // One pixel on each side belongs to the bevel, and 3 pixels at top and bottom are margin, so
    // panel 1 above gives x 105 and width 144.
    return QRect(x + 1, 3, std::max(0, w - 2), std::max(0, height() - 6));
}

QSize StatusPanels::sizeHint() const
{
    // Height is one text line plus room for margins and bevel.
    return QSize(400, fontMetrics().height() + 10);
}

void StatusPanels::paintEvent(QPaintEvent* event)
{
    // A scrolling text repaints a strip of its panel many times a second:
    // the other panels are left alone, and a panel's painter sees the strip
    // as its clip.
    QPainter painter(this);
    const QRegion& dirty = event->region();
    // The background where no painter covers the panel's inside.
    QRegion background = dirty;
    // Panels with a painter are left out, because their painter covers the inside.
    for (int i = 0; i < panelCount(); ++i) {
        if (m_panels[std::size_t(i)].painter)
            background -= panelRect(i);
    }
    for (const QRect& r : background)
        painter.fillRect(r, palette().color(QPalette::Window));
    for (int i = 0; i < panelCount(); ++i) {
        const QRect inner = panelRect(i);
        // The bevel's outer edge: dark lines along its top and left, light lines one pixel past
        // its bottom and right.
        const QRect bevel = inner.adjusted(-1, -1, 0, 0);
        // bevel.adjusted(0, 0, 1, 1) is the inside grown one pixel on every side; panels the dirty
        // region misses are skipped.
        if (!dirty.intersects(bevel.adjusted(0, 0, 1, 1)))
            continue;
        const auto& paint = m_panels[std::size_t(i)].painter;
        // Fast path, taken when every dirty pixel near this panel lies inside it.
        if (paint && inner.contains(dirty.intersected(bevel.adjusted(0, 0, 1, 1)).boundingRect())) {
            // Inside the bevel alone (a scrolling text's strip).
            painter.save();
            painter.setClipRegion(dirty.intersected(inner));
            paint(painter, inner);
            painter.restore();
            continue;
        }
        // Otherwise the sunken bevel is redrawn first, then the painter runs.
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(bevel.topLeft(), bevel.topRight());
        painter.drawLine(bevel.topLeft(), bevel.bottomLeft());
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(bevel.bottomLeft() + QPoint(0, 1), bevel.bottomRight() + QPoint(1, 1));
        painter.drawLine(bevel.topRight() + QPoint(1, 0), bevel.bottomRight() + QPoint(1, 1));
        if (paint && inner.isValid()) {
            painter.save();
            painter.setClipRegion(dirty.intersected(inner));
            paint(painter, inner);
            painter.restore();
        }
    }
}

void StatusPanels::mousePressEvent(QMouseEvent* event)
{
    // The first panel whose inside holds the point is reported; presses on gaps or bevels report
    // nothing.
    for (int i = 0; i < panelCount(); ++i) {
        if (panelRect(i).contains(event->position().toPoint())) {
            Q_EMIT panelPressed(i, event->position().toPoint());
            break;
        }
    }
    QWidget::mousePressEvent(event);
}

void StatusPanels::enterEvent(QEnterEvent* event)
{
    // Hover covers the whole bar, not a single panel.
    Q_EMIT hoverChanged(true);
    QWidget::enterEvent(event);
}

void StatusPanels::leaveEvent(QEvent* event)
{
    Q_EMIT hoverChanged(false);
    QWidget::leaveEvent(event);
}

} // namespace vxap
