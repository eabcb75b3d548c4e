/*
 * Turns mouse positions, keys and magnifier steps into changes of the scene's view state: the
 * selected bar, the first visible bar, barsFromEnd and the magnifier window. Every change of
 * selection goes through showSelection, which moves the animator's sub-pane cursor and has the
 * readout redraw when the bar differs or the call did not come from the mouse. When the visible
 * range or the magnifier window changes, the injected redraw callback runs a full pass. That
 * pass's measured duration then sets how fast key repeats are accepted.
 */
#include "charts/DayChartController.h"

#include <QtCore/qnamespace.h>

#include <algorithm>

namespace vxap {

DayChartController::DayChartController(
    DayChartScene& scene, DayChartReadout& readout, DayChartAnimator& animator, std::function<void()> redraw)
    : m_s(scene)
    , m_readout(readout)
    , m_animator(animator)
    , m_redraw(std::move(redraw))
{
}

bool DayChartController::selectBarAt(bool fromMouse, int x, int y)
{
    // The picture must show what it is pointed at: not before a pass, nor
    // after a load that the picture does not show yet.
    if ((fromMouse && !m_tracking) || !m_s.pictureCurrent() || m_s.count() < 2)
        return false;
    const K_CHAR_FRAME_INFO& info = m_s.info();
    // The first bar whose drawn span [left, right) holds x wins; bars without drawn geometry are
    // skipped.
    int found = -1;
    for (int i = m_s.first(); i < m_s.count(); ++i) {
        const BarGeometry* g = m_s.drawnGeometry(i);
        if (g && g->left <= x && x < g->right) {
            found = i;
            break;
        }
    }
    if (found >= 0)
        showSelection(found, fromMouse);
    // The mouse position is kept even when no bar is hit, so the price line still follows y inside
    // the price area above the volume pane.
    if (x >= 0 && x < info.chartWidth)
        m_mouseX = x;
    if (y >= info.priceAreaTop && y < info.priceAreaTop + info.priceAreaHeight - info.volumePaneHeight)
        m_mouseY = y;
    return found >= 0;
}

void DayChartController::showSelection(int bar, bool fromMouse)
{
    DayChartViewState& v = m_s.view();
    const BarGeometry* g = m_s.drawnGeometry(bar);
    // A bar without drawn geometry passes -1, which removes the sub-pane cursor.
    m_animator.moveCursor(g ? px(g->centre) : -1);
    // A mouse moving within the same bar leaves the readout and its paging alone; a key or a new
    // bar restarts paging from page 0.
    if (bar != v.selectedBar || !fromMouse) {
        m_readout.restartPaging(m_s.now());
        v.selectedBar = bar;
        m_readout.draw(bar);
    }
    v.selectedBar = bar;
    // Counted from the end, so the selection can be found again after bars are added in front;
    // e.g. 200 bars with bar 198 selected gives 2.
    v.barsFromEnd = m_s.count() - bar;
}

void DayChartController::selectBar(int bar, bool fromMouse)
{
    // By index, not through the bar's x: a bar narrower than a pixel may
    // have no whole x of its own, and its centre's column can belong to the
    // bar before it.
    if (!m_s.pictureCurrent() || m_s.count() < 2)
        return;
    bar = std::clamp(bar, m_s.first(), m_s.count() - 1); // a bar out of view brings the first one in view
    showSelection(bar, fromMouse);
    const BarGeometry* g = m_s.drawnGeometry(bar);
    const int x = g ? px(g->centre) : -1;
    if (x >= 0 && x < m_s.info().chartWidth)
        m_mouseX = x;
}

void DayChartController::selectLastBar()
{
    const int bar = m_s.count() - 2;
    if (bar < 0 || !m_s.pictureCurrent())
        return;
    selectBar(bar, true);
    rebuildMagnifierWindow(m_s.view().magnifier, m_s.view().selectedBar, m_s.first(), m_s.count(),
        double(m_s.info().chartWidth) / std::max(1, m_s.count() - m_s.first()));
}

void DayChartController::redraw()
{
    const qint64 start = m_s.now();
    m_redraw();
    // The pass's duration, never negative if the clock went back, becomes the minimum gap between
    // accepted key repeats.
    m_keyThrottle = std::max<qint64>(0, m_s.now() - start);
}

int DayChartController::handleKey(int key)
{
    if (!m_s.pictureCurrent() || m_s.count() < 2)
        return 0;
    if (key == Qt::Key_Equal)
        key = Qt::Key_Plus; // the plus of the main keyboard
    const bool isArrowLike = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down
        || key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_Plus || key == Qt::Key_Minus;
    // Repeats come no faster than the chart can be redrawn.
    qint64 pace = m_keyThrottle;
    if (key == Qt::Key_Left || key == Qt::Key_Right)
        pace += 10;
    else if (key == Qt::Key_Down)
        pace += 100;
    const qint64 t = m_s.now();
    // A clock that went back (t < m_lastKey) never blocks a key.
    if (m_keySeen && t >= m_lastKey && t - m_lastKey < pace)
        return 0;
    m_keySeen = true;
    m_lastKey = t;
    // Keyboard navigation stops the mouse from moving the selection until tracking is toggled back
    // on.
    if (isArrowLike)
        m_tracking = false;

    DayChartViewState& v = m_s.view();
    const int n = m_s.count();
    int& fv = v.firstVisible;
    // A page is an eighth of the bars from the first visible one to the end; e.g. n = 200, fv = 40
    // gives 40 - 20 = 20 after Down.
    const int step = (n - fv) / 8;
    const int lastReal = n - 2;
    const int firstBar = m_s.first();
    const int selected = v.selectedBar;
    int result = 0;
    auto select = [&](int bar) {
        bar = std::clamp(bar, 0, n - 1);
        selectBar(bar, false);
    };
    switch (key) {
    case Qt::Key_Left:
        if (selected > firstBar) {
            select(selected - 1);
        } else {
            // At the leftmost bar, Left scrolls back one page instead, and the result 1 asks for
            // older bars.
            fv = std::max(0, fv - step);
            v.barsFromEnd = n - std::max(0, selected - 1);
            redraw();
            m_keyThrottle = std::max<qint64>(m_keyThrottle, 80);
            result = 1;
        }
        break;
    case Qt::Key_Right:
        select(std::min(selected + 1, n - 1));
        break;
    case Qt::Key_Home:
        select(firstBar);
        break;
    case Qt::Key_End:
        select(lastReal);
        break;
    case Qt::Key_Up:
        // Up keeps at least 20 bars in view; e.g. n = 200, fv = 175 leaves fv unchanged, fv = 170
        // becomes 173.
        if (fv < n - 20) {
            fv = std::min(fv + step, n - 20);
            if (selected < fv)
                v.barsFromEnd = n - std::min(fv, lastReal);
            redraw();
            m_keyThrottle = std::min<qint64>(m_keyThrottle, 200);
        }
        // Up returns before the magnifier rebuild below.
        return 0;
    case Qt::Key_Down:
        if (fv > 0) {
            fv = std::max(0, fv - step);
            redraw();
        }
        return 1;
    case Qt::Key_Space:
        m_readout.restartPaging(t);
        if (selected >= 0)
            m_readout.draw(selected);
        break;
    case Qt::Key_Plus:
    case Qt::Key_Minus:
        // Plus moves the price line up a row and Minus down; selecting the same bar again
        // refreshes cursor and mouse column.
        m_mouseY += key == Qt::Key_Plus ? -1 : 1;
        select(selected);
        break;
    default:
        return 0;
    }
    // The bar width in pixels when all bars from first() fit the chart width, passed to the
    // magnifier rebuild.
    const double normal = double(m_s.info().chartWidth) / std::max(1, n - m_s.first());
    if (rebuildMagnifierWindow(v.magnifier, v.selectedBar, m_s.first(), n, normal))
        redraw();
    return result;
}

void DayChartController::stepMagnifier(int delta)
{
    if (!m_s.in.view)
        return;
    Magnifier& m = m_s.view().magnifier;
    const int level = m.level + (delta < 0 ? -1 : 1);
    // Out of range, the level is only clamped to 0..10 and nothing is redrawn.
    if (level < 0 || level > 10) {
        m.level = std::clamp(level, 0, 10);
        return;
    }
    m.level = level;
    m.step = 2 * level;
    if (m_s.view().selectedBar >= 0 && m_s.in.info) {
        // The window is marked invalid so the rebuild recomputes it around the selected bar.
        m.valid = false;
        rebuildMagnifierWindow(m, m_s.view().selectedBar, m_s.first(), m_s.count(), 0);
    }
    redraw();
}

bool DayChartController::toggleTracking()
{
    m_tracking = !m_tracking;
    // Only switching tracking off with a current picture and a selection goes on to rebuild the
    // magnifier window.
    if (m_tracking || !m_s.pictureCurrent() || m_s.view().selectedBar < 0)
        return false;
    const double normal = double(m_s.info().chartWidth) / std::max(1, m_s.count() - m_s.first());
    if (!rebuildMagnifierWindow(m_s.view().magnifier, m_s.view().selectedBar, m_s.first(), m_s.count(), normal))
        return false;
    redraw();
    return true;
}

} // namespace vxap
