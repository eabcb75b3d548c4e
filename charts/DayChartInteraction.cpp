// Selection, the animated overlay and the keys of the day chart.

#include "charts/DayChartRenderer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vxap {

namespace {

const QColor kSilver(192, 192, 192);

} // namespace

// The XOR writes make a second call at the same column restore the pixels, which is how the old
// cursor is erased.
void DayChartRenderer::drawCursorInSubPanes(int x)
{
    const K_CHAR_FRAME_INFO& info = *m_in.info;
    if (x < 0 || info.subPaneUnits <= 0)
        return;
    const int top = info.subPaneTop;
    // One row above the sub-panes' end, cut at the image; e.g. top 300 with 3 units of 40 rows in
    // a 500-row image gives bottom 419.
    const int bottom = std::min(info.imageHeight, top + info.subPaneUnits * info.subPaneUnitHeight) - 1;
    if (bottom < top)
        return;
    xorColumn(*m_target, x, top, bottom, kSilver.rgb());
}

bool DayChartRenderer::SelectBarAt(bool fromMouse, int x, int y)
{
    TargetWrite write(*this);
    // The picture must show what it is pointed at: not before a pass, nor
    // after a load that the picture does not show yet.
    if ((fromMouse && !m_tracking) || !pictureCurrent() || count() < 2)
        return false;
    const K_CHAR_FRAME_INFO& info = *m_in.info;
    int found = -1;
    for (int i = first(); i < count(); ++i) {
        const BarGeometry* g = drawnGeometry(i);
        if (g && g->left <= x && x < g->right) {
            found = i;
            break;
        }
    }
    // Even with no bar hit, the mouse column and row below are still recorded.
    if (found >= 0)
        showSelection(found, fromMouse);
    if (x >= 0 && x < info.chartWidth)
        m_mouseX = x;
    if (y >= info.priceAreaTop && y < info.priceAreaTop + info.priceAreaHeight - info.volumePaneHeight)
        m_mouseY = y;
    return found >= 0;
}

void DayChartRenderer::showSelection(int bar, bool fromMouse)
{
    DayChartViewState& v = view();
    const BarGeometry* g = drawnGeometry(bar);
    // The old cursor must be XORed off before m_cursorX moves, or two cursor columns would remain.
    if (m_cursorX >= 0)
        drawCursorInSubPanes(m_cursorX);
    m_cursorX = g ? px(g->centre) : -1;
    drawCursorInSubPanes(m_cursorX);
    // A mouse staying on the same bar neither resets the readout pages nor redraws the readout.
    if (bar != v.selectedBar || !fromMouse) {
        m_page = 0;
        m_shownPage = 0;
        m_pageStart = now();
        v.selectedBar = bar;
        DrawReadout(bar);
    }
    v.selectedBar = bar;
    v.barsFromEnd = count() - bar;
}

void DayChartRenderer::selectBar(int bar, bool fromMouse)
{
    // By index, not through the bar's x: a bar narrower than a pixel may
    // have no whole x of its own, and its centre's column can belong to the
    // bar before it.
    if (!pictureCurrent() || count() < 2)
        return;
    // Clamped to the visible bars; an index before first() selects first().
    bar = std::clamp(bar, first(), count() - 1); // a bar out of view brings the first one in view
    showSelection(bar, fromMouse);
    const BarGeometry* g = drawnGeometry(bar);
    const int x = g ? px(g->centre) : -1;
    if (x >= 0 && x < m_in.info->chartWidth)
        m_mouseX = x;
}

void DayChartRenderer::selectLastBar()
{
    TargetWrite write(*this);
    const int bar = count() - 2;
    if (bar < 0 || !pictureCurrent())
        return;
    selectBar(bar, true);
    // The bar width in pixels when the visible bars fill the chart width.
    rebuildMagnifierWindow(view().magnifier, view().selectedBar, first(), count(),
        double(m_in.info->chartWidth) / std::max(1, count() - first()));
}

void DayChartRenderer::drawOverlayGlyphs(QPainter& p)
{
    const KChartSwitches& sw = m_in.info->switches;
    if (!sw.headFundusMarks && !sw.buySellMarks)
        return;
    // The glyph geometry is in target rows; this offset moves it into the composition image.
    const double dy = -m_in.info->priceAreaTop; // the composition image starts at the price area
    RectFiller fill(&m_compose, m_compose.rect(), &p);
    const std::span<DayBar> bars = this->bars();
    // The bars as the last pass drew them: those put in front since have no
    // place in the picture.
    const int shift = view().insertedInFront;
    // The bars that the last pass drew, mapped to geometry and mark slots by subtracting shift;
    // e.g. shift 5 with 100 slots covers bars 5..104 as slots 0..99.
    const int end = std::min(count(), shift + int(std::min(m_geometry.size(), m_marks.size())));
    for (int i = std::max(first(), shift); i < end; ++i) {
        const char mark = m_marks[std::size_t(i - shift)];
        if (mark != 's' && mark != 'b' && mark != 'U' && mark != 'D')
            continue;
        const BarGeometry& g = m_geometry[std::size_t(i - shift)];
        // Bars flagged shared or with an empty span have no place of their own for a glyph.
        if (g.shared || (g.left == 0 && g.right == 0))
            continue;
        DayBar& b = bars[std::size_t(i)];
        // With head/fundus marks off, s and b glyphs are still drawn for bars whose strong code is
        // p or a.
        const bool strong = b.strongCode() == 'p' || b.strongCode() == 'a';
        int kind = -1;
        if (mark == 's' && (sw.headFundusMarks || strong))
            kind = strong ? 12 : 4;
        else if (mark == 'b' && (sw.headFundusMarks || strong))
            kind = strong ? 13 : 5;
        else if (mark == 'U' && sw.headFundusMarks)
            kind = 6;
        else if (mark == 'D' && sw.headFundusMarks)
            kind = 7;
        if (kind < 0)
            continue;
        // Each refresh moves the glyph one step, counting down through 0..15; e.g. 0 becomes 15
        // and 15 becomes 14.
        const int counter = (b.animationCounter() + 15) % 16;
        b.setAnimationCounter(counter);
        drawGlyph(fill, kind, g.centre, g.yHigh, g.yLow, g.step, counter, dy);
    }
}

bool DayChartRenderer::RefreshOverlay()
{
    TargetWrite write(*this);
    if (!pictureCurrent() || m_clean.isNull())
        return false;
    const qint64 t = now();
    // At most one refresh per kOverlayPeriodMs, unless the clock went back.
    if (m_overlayRan && t - m_lastOverlay < kOverlayPeriodMs && t >= m_lastOverlay)
        return false;
    m_overlayRan = true;
    m_lastOverlay = t;
    const K_CHAR_FRAME_INFO& info = *m_in.info;

    // The readout pages turn every 3 s (or when the clock wrapped).
    if (t - m_pageStart >= kReadoutPageMs || t < m_pageStart) {
        m_pageStart = t;
        ++m_page;
        const int selected = view().selectedBar;
        // The readout is redrawn only when the page number actually changed and the selection is a
        // valid bar.
        if (m_page != m_shownPage && selected >= 0 && selected < count()) {
            m_shownPage = m_page;
            DrawReadout(selected);
        }
    }

    // Each refresh starts from the clean price area, so last step's glyphs, lines and label vanish
    // without tracking where they were.
    copyPixels(m_clean, m_clean.rect(), m_compose, QPoint(0, 0));
    QPainter p(&m_compose);
    drawOverlayGlyphs(p);
    // The cursor line and the price line are XORed against the picture, so they show on any
    // background.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QPen(kSilver, 1));
    if (const BarGeometry* g = drawnGeometry(view().selectedBar)) {
        const int x = px(g->centre);
        p.drawLine(x, 0, x, m_compose.height() - 1);
    }
    // The price line needs the switch on and the mouse row at or below the price area's top.
    if (info.switches.priceLine && m_mouseY >= info.priceAreaTop) {
        const int y = m_mouseY - info.priceAreaTop;
        p.drawLine(0, y, m_compose.width() - 1, y);
        // The label is painted normally, not XORed, so its yellow box and text keep their colours.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The price at the row; e.g. a top price of 100 with 0.05 per pixel gives 98 at y = 40.
        double price = info.priceAtTop - y * info.pricePerPixel;
        QString text;
        if (!m_simplified && m_stock.numericCode)
            text = QString::asprintf("%.2f", RoundToTick(price, m_stock.warrantLike, false));
        else
            text = priceText(price);
        QRect r(0, y + 1, m_texts.width(MainText, text) + 4, m_texts.height(MainText));
        // A label that would reach the volume pane is moved to sit just above the line instead.
        if (r.bottom() >= m_compose.height() - info.volumePaneHeight)
            r.moveBottom(y - 1);
        p.fillRect(r, Qt::yellow);
        p.setPen(Qt::black);
        m_texts.draw(p, MainText, r.left() + 2, r.top() + m_texts.ascent(MainText), text);
    }
    p.end();

    // Only the price area of the target is written, at its own top row.
    copyPixels(m_compose, m_compose.rect(), *m_target, QPoint(0, info.priceAreaTop));
    return true;
}

void DayChartRenderer::redraw()
{
    const qint64 start = now();
    DrawChart();
    // The duration of this pass becomes the pace for key repeats in HandleChartKey.
    m_keyThrottle = std::max<qint64>(0, now() - start);
}

int DayChartRenderer::HandleChartKey(int key)
{
    TargetWrite write(*this);
    if (!pictureCurrent() || count() < 2)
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
    const qint64 t = now();
    if (m_keySeen && t >= m_lastKey && t - m_lastKey < pace)
        return 0;
    m_keySeen = true;
    m_lastKey = t;
    if (isArrowLike)
        m_tracking = false;

    DayChartViewState& v = view();
    const int n = count();
    int& fv = v.firstVisible;
    // One page is an eighth of the bars from the first visible one to the end.
    const int step = (n - fv) / 8;
    const int lastReal = n - 2;
    const int firstBar = first();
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
            fv = std::max(0, fv - step);
            // Scrolling back keeps the selection one bar further left counted from the end, and
            // result 1 asks for older bars.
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
        // At least 20 bars stay in view: fv never passes n - 20.
        if (fv < n - 20) {
            fv = std::min(fv + step, n - 20);
            if (selected < fv)
                v.barsFromEnd = n - std::min(fv, lastReal);
            redraw();
            m_keyThrottle = std::min<qint64>(m_keyThrottle, 200);
        }
        return 0;
    // Down scrolls back a page and always returns 1, before the magnifier rebuild below.
    case Qt::Key_Down:
        if (fv > 0) {
            fv = std::max(0, fv - step);
            redraw();
        }
        return 1;
    case Qt::Key_Space:
        m_page = 0;
        m_shownPage = 0;
        m_pageStart = t;
        if (selected >= 0)
            DrawReadout(selected);
        break;
    // The price line moves one row, up for Plus and down for Minus.
    case Qt::Key_Plus:
    case Qt::Key_Minus:
        m_mouseY += key == Qt::Key_Plus ? -1 : 1;
        select(selected);
        break;
    default:
        return 0;
    }
    const double normal = double(m_in.info->chartWidth) / std::max(1, n - first());
    if (rebuildMagnifierWindow(v.magnifier, v.selectedBar, first(), n, normal))
        redraw();
    return result;
}

void DayChartRenderer::StepMagnifier(int delta)
{
    TargetWrite write(*this);
    if (!m_in.view)
        return;
    Magnifier& m = view().magnifier;
    const int level = m.level + (delta < 0 ? -1 : 1);
    // A step past 0 or 10 only clamps the level and skips the redraw.
    if (level < 0 || level > 10) {
        m.level = std::clamp(level, 0, 10);
        return;
    }
    m.level = level;
    // The magnifier step is twice its level; e.g. level 3 gives 6.
    m.step = 2 * level;
    if (view().selectedBar >= 0 && m_in.info) {
        m.valid = false;
        rebuildMagnifierWindow(m, view().selectedBar, first(), count(), 0);
    }
    redraw();
}

bool DayChartRenderer::ToggleTracking()
{
    TargetWrite write(*this);
    m_tracking = !m_tracking;
    // Only switching tracking off, with a current picture and a selected bar, goes on to rebuild
    // the magnifier window.
    if (m_tracking || !pictureCurrent() || view().selectedBar < 0)
        return false;
    const double normal = double(m_in.info->chartWidth) / std::max(1, count() - first());
    if (!rebuildMagnifierWindow(view().magnifier, view().selectedBar, first(), count(), normal))
        return false;
    redraw();
    return true;
}

} // namespace vxap
