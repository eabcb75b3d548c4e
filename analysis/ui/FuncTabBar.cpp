/*
 * Paints the function tabs' headers itself and sizes each tab for its caption in bold, so a tab
 * keeps its width when it becomes the active one.
 */
#include "analysis/ui/FuncTabBar.h"

#include "platform/Colors.h"

#include <QFontMetrics>
#include <QPainter>

namespace vxap {

FuncTabBar::FuncTabBar(QWidget* parent)
    : QTabBar(parent)
{
    setObjectName(QStringLiteral("TabBarFunc"));
    // The base line under the tabs is off; each visible header is a filled box with its own gray
    // outline.
    setDrawBase(false);
}

void FuncTabBar::paintEvent(QPaintEvent* event)
{
    (void)event;
    QPainter painter(this);
    for (int i = 0; i < count(); ++i) {
        if (!isTabVisible(i))
            continue;
        const QRect r = tabRect(i);
        const bool active = i == currentIndex();
        // The active tab's color wins over the announcement flag kept in the tab's data.
        const std::uint32_t fill = active ? kActiveColor : (tabData(i).toBool() ? kAnnouncementColor : kTabColor);
        painter.fillRect(r, colorFromTColor(fill));
        painter.setPen(Qt::gray);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        QFont f = font();
        f.setBold(active);
        painter.setFont(f);
        painter.setPen(Qt::black);
        if (active) {
            const int inset = kCaptionInset;
            painter.drawText(r.adjusted(inset, inset, 0, 0), Qt::AlignLeft | Qt::AlignTop, tabText(i));
        } else {
            painter.drawText(r, Qt::AlignCenter, tabText(i));
        }
    }
}

QSize FuncTabBar::tabSizeHint(int index) const
{
    QSize size = QTabBar::tabSizeHint(index);
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // Example: a bold caption 40 pixels wide gives a tab at least 52 pixels wide, twice the inset
    // on each side.
    size.setWidth(std::max(size.width(), metrics.horizontalAdvance(tabText(index)) + 4 * kCaptionInset));
    size.setHeight(std::max(size.height(), metrics.height() + 2 * kCaptionInset));
    return size;
}

} // namespace vxap
