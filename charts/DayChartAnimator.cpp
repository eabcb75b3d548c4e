#include "charts/DayChartAnimator.h"

#include "charts/ChartGlyphs.h"
#include "charts/DirectFill.h"

#include <algorithm>

namespace vxap {

namespace {

const QColor kSilver(192, 192, 192);

} // namespace

void DayChartAnimator::passDrawn()
{
    m_cursorX = -1;
}

void DayChartAnimator::keepCleanCopy()
{
    // The work images keep their buffers from pass to pass.
    const K_CHAR_FRAME_INFO& info = m_s.info();
    const QSize area(info.chartWidth, info.priceAreaHeight);
    if (m_clean.size() != area || m_clean.format() != m_s.target->format()) {
        m_clean = QImage(area, m_s.target->format());
        m_compose = QImage(area, m_s.target->format());
    }
    copyPixels(*m_s.target, QRect(0, info.priceAreaTop, area.width(), area.height()), m_clean, QPoint(0, 0));
}

void DayChartAnimator::liftOverlay()
{
    moveCursor(-1);
}

void DayChartAnimator::frameRedrawn(const QRect& area)
{
    const K_CHAR_FRAME_INFO& info = m_s.info();
    const QRect price(0, info.priceAreaTop, info.chartWidth, info.priceAreaHeight);
    if (m_clean.size() != price.size()) {
        keepCleanCopy();
        return;
    }
    const QRect r = area & price;
    copyPixels(*m_s.target, r, m_clean, r.topLeft() - price.topLeft());
}

void DayChartAnimator::xorCursor(int x)
{
    const K_CHAR_FRAME_INFO& info = m_s.info();
    if (x < 0 || info.subPaneUnits <= 0)
        return;
    const int top = info.subPaneTop;
    const int bottom = std::min(info.imageHeight, top + info.subPaneUnits * info.subPaneUnitHeight) - 1;
    if (bottom < top)
        return;
    xorColumn(*m_s.target, x, top, bottom, kSilver.rgb());
}

void DayChartAnimator::moveCursor(int x)
{
    if (m_cursorX >= 0)
        xorCursor(m_cursorX);
    m_cursorX = x;
    xorCursor(m_cursorX);
}

bool DayChartAnimator::due(qint64 t)
{
    if (m_ran && t - m_last < kPeriodMs && t >= m_last)
        return false;
    m_ran = true;
    m_last = t;
    return true;
}

void DayChartAnimator::drawGlyphs(QPainter& p)
{
    const KChartSwitches& sw = m_s.info().switches;
    if (!sw.headFundusMarks && !sw.buySellMarks)
        return;
    const double dy = -m_s.info().priceAreaTop; // the composition image starts at the price area
    DirectFill fill(&m_compose, m_compose.rect(), &p);
    const std::span<DayBar> bars = m_s.bars();
    // The bars as the last pass drew them: those put in front since have no
    // place in the picture.
    const int shift = m_s.view().insertedInFront;
    const int end = std::min(m_s.count(), shift + int(std::min(m_s.geometry.size(), m_s.marks.size())));
    for (int i = std::max(m_s.first(), shift); i < end; ++i) {
        const char mark = m_s.marks[std::size_t(i - shift)];
        if (mark != 's' && mark != 'b' && mark != 'U' && mark != 'D')
            continue;
        const BarGeometry& g = m_s.geometry[std::size_t(i - shift)];
        if (g.shared || (g.left == 0 && g.right == 0))
            continue;
        DayBar& b = bars[std::size_t(i)];
        const bool strong = b.strongCode() == 'p' || b.strongCode() == 'a';
        int kind = -1;
        if (mark == 's' && (sw.headFundusMarks || strong))
            kind = strong ? BoldSellPointer : SellPointer;
        else if (mark == 'b' && (sw.headFundusMarks || strong))
            kind = strong ? BoldBuyPointer : BuyPointer;
        else if (mark == 'U' && sw.headFundusMarks)
            kind = SellRing;
        else if (mark == 'D' && sw.headFundusMarks)
            kind = BuyRing;
        if (kind < 0)
            continue;
        const int counter = (b.animationCounter() + 15) % 16;
        b.setAnimationCounter(counter);
        drawGlyph(fill, kind, GlyphPlace { g.centre, g.yHigh, g.yLow, g.step }, m_s.palette.buyArrow,
            m_s.palette.sellArrow, counter, dy);
    }
}

void DayChartAnimator::compose(int mouseY)
{
    const K_CHAR_FRAME_INFO& info = m_s.info();
    copyPixels(m_clean, m_clean.rect(), m_compose, QPoint(0, 0));
    QPainter p(&m_compose);
    drawGlyphs(p);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QPen(kSilver, 1));
    if (const BarGeometry* g = m_s.drawnGeometry(m_s.view().selectedBar)) {
        const int x = px(g->centre);
        p.drawLine(x, 0, x, m_compose.height() - 1);
    }
    if (info.switches.priceLine && mouseY >= info.priceAreaTop) {
        const int y = mouseY - info.priceAreaTop;
        p.drawLine(0, y, m_compose.width() - 1, y);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        double price = info.priceAtTop - y * info.pricePerPixel;
        QString text;
        if (!m_s.simplified && m_s.stock.numericCode)
            text = QString::asprintf("%.2f", RoundToTick(price, m_s.stock.warrantLike, false));
        else
            text = m_s.priceText(price);
        const int slot = DayChartScene::MainText;
        QRect r(0, y + 1, m_s.texts.width(slot, text) + 4, m_s.texts.height(slot));
        if (r.bottom() >= m_compose.height() - info.volumePaneHeight)
            r.moveBottom(y - 1);
        p.fillRect(r, Qt::yellow);
        p.setPen(Qt::black);
        m_s.texts.draw(p, slot, r.left() + 2, r.top() + m_s.texts.ascent(slot), text);
    }
    p.end();

    copyPixels(m_compose, m_compose.rect(), *m_s.target, QPoint(0, info.priceAreaTop));
}

} // namespace vxap
