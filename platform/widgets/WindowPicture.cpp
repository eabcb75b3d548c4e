/*
 * Paints a window's own grab and then the application's other visible top-level windows over it at
 * their screen offsets, each under a drawn title bar. The window's global origin is the reference
 * point for every placement.
 */
#include "platform/widgets/WindowPicture.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <algorithm>

namespace vxap {

namespace {

// These are QRgb values (0xRRGGBB, whose alpha QColor ignores), not the BBGGRR colors of the
// settings.
constexpr QRgb kTitleBackground = 0x000080;
constexpr QRgb kTitleText = 0xffffff;

// The title bar drawn above a window: the platform's frame height when it
// has one, else a line of the caption's font with a little room.
int titleHeight(const QWidget* w)
{
    // Client top minus frame top. Where the platform reports no frame this is 0 and the font line
    // wins; for example, a 13-pixel font gives 19.
    const int frame = w->geometry().top() - w->frameGeometry().top();
    return std::max(frame, QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).height() + 6);
}

} // namespace

QImage windowPicture(QWidget* window)
{
    QImage picture = window->grab().toImage();
    QList<QWidget*> others;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != window && w->isWindow() && w->isVisible())
            others << w;
    }
    // Inactive windows move to the front and keep their order, so the active one is painted last
    // and ends up on top.
    std::stable_partition(others.begin(), others.end(), [](const QWidget* w) { return !w->isActiveWindow(); });

    QPainter painter(&picture);
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    const QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    for (QWidget* w : others) {
        // Places are relative to the window's origin, and the painter clips anything outside the
        // picture.
        const QRect client(w->mapToGlobal(QPoint(0, 0)) - origin, w->size());
        const QRect title(client.left(), client.top() - titleHeight(w), client.width(), titleHeight(w));
        painter.fillRect(title, QColor(kTitleBackground));
        painter.setPen(QColor(kTitleText));
        painter.setFont(titleFont);
        const QRect text = title.adjusted(6, 0, -6, 0);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
            painter.fontMetrics().elidedText(w->windowTitle(), Qt::ElideRight, text.width()));
        painter.drawPixmap(client.topLeft(), w->grab());
    }
    return picture;
}

} // namespace vxap
