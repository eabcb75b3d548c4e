#pragma once
// A picture of a window as the user sees it, for --screenshot: the window,
// and over it the application's other visible top-level windows (the dialogs
// it opened) at their places on the screen.

#include <QImage>

class QWidget;

namespace vxap {

// The window's picture with every other visible top-level window painted
// over it where it is, clipped to the window; the active window is painted
// last. A widget's own picture holds no window frame, so each of those
// windows gets a plain title bar with its caption above it.
QImage windowPicture(QWidget* window);

} // namespace vxap
