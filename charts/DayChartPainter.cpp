/*
 * Paints the day chart into m_s.target from the scene state m_s. placeBars must run before any
 * drawing step: it lays the bars out, fills m_s.geometry, m_s.columns and m_s.marks, copies each
 * bar's geometry into its scratch fields and converts the marks, and every drawing step reads
 * those results. fillBackground paints the rows no other block covers. drawPriceArea layers the
 * trend columns, candles, extreme labels, decision line and volume pane under one clip.
 * drawSubPanes builds all its series in one pass over the bars and renders them pane unit by pane
 * unit. Several steps append the maxima they scaled by to m_s.derived, in drawing order.
 */
#include "charts/DayChartPainter.h"

#include "charts/ChartGlyphs.h"
#include "charts/DayMarks.h"
#include "charts/DirectFill.h"
#include "foundation/EditionText.h"

#include <algorithm>
#include <cmath>

namespace vxap {

namespace {

double fin(double v)
{
    // Non-finite prices become 0 before they reach priceToY.
    return std::isfinite(v) ? v : 0.0;
}

QFont labelFont(int size)
{
    QFont f(QStringLiteral("Comic Sans MS"));
    // Size 7 becomes 9 pixels and size 9 becomes 12 pixels.
    f.setPixelSize(size + size / 3); // points at 96 dpi
    f.setFixedPitch(true);
    return f;
}

} // namespace

void DayChartPainter::setFonts(int w, int h)
{
    // The main text follows the image size, while the grid, extreme and compare fonts have fixed
    // pixel sizes of 9, 12 and 15.
    m_s.font = dayChartFont(m_s.family, w, h);
    m_s.texts.setFont(DayChartScene::DayChartScene::MainText, m_s.font);
    m_s.texts.setFont(DayChartScene::DayChartScene::GridText, labelFont(7));
    m_s.texts.setFont(DayChartScene::DayChartScene::ExtremeText, labelFont(9));
    QFont compare(m_s.family);
    compare.setPixelSize(15);
    m_s.texts.setFont(DayChartScene::DayChartScene::CompareText, compare);
}

QRgb DayChartPainter::candleColor(const DayBar& b) const
{
    double open = b.open, close = b.close;
    // A bar is up when it closes above its open and down when it closes below; only a flat bar can
    // take the forecast yellow.
    if (open < close)
        return m_s.palette.up;
    if (open > close)
        return m_s.palette.down;
    if (b.isForecast())
        return qRgb(230, 230, 0);
    return m_s.palette.center;
}

void DayChartPainter::placeBars()
{
    K_CHAR_FRAME_INFO& info = m_s.info();
    const std::span<DayBar> bars = m_s.bars();
    const int n = m_s.count();
    const int firstBar = m_s.first();
    layoutBarsHorizontally(m_s.geometry, n, firstBar, info.chartWidth, m_s.view().magnifier);
    // The horizontal layout runs for all bars before any y is set, and the column starts are taken
    // from the geometry and shared flags it has just produced.
    findColumnStarts(m_s.geometry, firstBar, m_s.columns);
    // The marks are rebuilt each pass from the bars' own codes, with a 0 code becoming a blank, so
    // no conversion carries over from an earlier pass.
    m_s.marks.assign(std::size_t(n), ' ');
    qint64 m5 = 0; // the main force of bars i - 4 .. i
    int run = 0; // the run counter of the mark conversions
    for (int i = 0; i < n; ++i) {
        DayBar& b = bars[std::size_t(i)];
        BarGeometry& g = m_s.geometry[std::size_t(i)];
        // Every bar gets its y values, including bars before the first visible one, whose
        // horizontal geometry stays zero.
        g.yHigh = priceToY(info, fin(b.high));
        g.yLow = priceToY(info, fin(b.low));
        g.yOpen = priceToY(info, fin(b.open));
        g.yClose = priceToY(info, fin(b.close));
        m_s.marks[std::size_t(i)] = b.markCode ? b.markCode : ' ';
        // Each bar keeps a copy of its geometry in its scratch fields; scratchLeftX2 receives the
        // same left edge as scratchLeftX.
        b.scratchLeftX = g.left;
        b.scratchRightX = g.right;
        b.scratchLeftX2 = g.left;
        b.scratchBodyWidth = g.body;
        b.scratchCentreX = g.centre;
        b.scratchHighY = g.yHigh;
        b.scratchLowY = g.yLow;
        b.scratchOpenY = g.yOpen;
        b.scratchCloseY = g.yClose;
        b.scratchBarStep = g.step;
        b.setSharedColumnFlag(g.shared ? 1 : 0);
        // The strong code is cleared here and set again only by convertMark.
        b.setStrongCode(0);
        // This is a linear congruential step. Each bar draws the next value, and bits 16 to 19
        // give an animation counter of 0 to 15.
        m_seed = m_seed * 1103515245u + 12345u;
        b.setAnimationCounter(int((m_seed >> 16) & 0x0F));
        // The mark conversions of this pass, from the first visible bar on.
        m5 += b.mainForceEnergy;
        // m5 is a sliding sum of the last five main-force energies, bar i included: at i = 6 it
        // holds bars 2 to 6, and below i = 5 it holds fewer. The sum runs from bar 0, so the first
        // visible bar's sum already includes the bars before it.
        if (i >= 5)
            m5 -= bars[std::size_t(i - 5)].mainForceEnergy;
        // run starts at 0 each pass and carries over from one visible bar to the next.
        if (i >= firstBar)
            convertMark(i, m5, run);
    }
}

void DayChartPainter::drawPriceArea(QPainter& p)
{
    // Below the title band: the title line is a block of its own.
    const int top = m_s.info().titleHeight;
    // The clip is the chart width from the title down, so nothing drawn here reaches the readout
    // column.
    m_s.clipPainter(p, QRect(0, top, m_s.info().chartWidth, m_s.target->height() - top));
    // The trend columns lie under the candles; the extreme labels, the decision line and the
    // volume pane are drawn over both.
    drawTrendColumns(p);
    drawCandlesAndMarks(p);
    drawExtremes(p);
    drawDecisionLine(p);
    drawVolumePane(p);
    p.setClipping(false);
}

bool DayChartPainter::fillBackground()
{
    // Only what nothing else paints: the title band and the readout column
    // are blocks drawn later in the pass (the readout once a bar can be
    // selected), and the sub-panes paint their own backgrounds.
    const K_CHAR_FRAME_INFO& info = m_s.info();
    const int w = m_s.target->width(), h = m_s.target->height();
    // Panes count only with at least one unit and a unit height above 2. Otherwise both pane edges
    // sit at h and the second fill below is empty.
    const bool panes = info.subPaneUnits > 0 && info.subPaneUnitHeight > 2;
    const int panesTop = panes ? info.subPaneTop : h;
    const int panesBottom = panes ? info.subPaneTop + info.subPaneUnits * info.subPaneUnitHeight : h;
    // When the layout does not fit the target, the whole target or the mask is filled and the
    // readout counts as painted. That covers panes above the title or past the bottom, a negative
    // title height, and a chart width outside the image.
    if (panesTop < info.titleHeight || panesBottom > h || info.titleHeight < 0 || info.chartWidth <= 0
        || info.chartWidth > w) {
        if (m_s.mask.isNull())
            m_s.target->fill(QColor(m_s.palette.back));
        else
            DirectFill(m_s.target, m_s.mask, nullptr).fill(m_s.mask, m_s.palette.back);
        return true;
    }
    QPainter p;
    // A painter is begun only for targets that are not 32 bits deep. It uses Source mode, so the
    // fill replaces pixels instead of blending with them.
    if (m_s.target->depth() != 32) {
        p.begin(m_s.target);
        p.setCompositionMode(QPainter::CompositionMode_Source);
    }
    DirectFill fill(m_s.target, m_s.target->rect(), &p, m_s.mask);
    const QRgb back = m_s.palette.back;
    fill.fill(QRect(0, info.titleHeight, info.chartWidth, panesTop - info.titleHeight), back);
    fill.fill(QRect(0, panesBottom, info.chartWidth, h - panesBottom), back);
    if (m_s.count() < 2) {
        // No readout this pass: the title band runs across the top again.
        fill.fill(QRect(info.chartWidth, info.titleHeight, w - info.chartWidth, h - info.titleHeight), back);
        return true;
    }
    // A false result means the readout column is still unpainted.
    return false;
}

void DayChartPainter::drawTrendColumns(QPainter& p)
{
    const std::span<DayBar> bars = m_s.bars();
    const K_CHAR_FRAME_INFO& info = m_s.info();
    const KChartSwitches& sw = info.switches;
    if (!sw.trend && !sw.longTrend)
        return;
    const int top = info.priceAreaTop;
    const int bottom = info.priceAreaTop + info.priceAreaHeight - 1;
    const QRgb dirUp = AdjustColor(m_s.palette.trendUp, 32, true, 0, 255, 3);
    const QRgb dirDown = AdjustColor(m_s.palette.trendDown, 32, true, 0, 255, 5);
    const int n = m_s.count();
    DirectFill fill = m_s.fill(p, QRect(0, top, info.chartWidth, info.priceAreaHeight));
    auto column = [&](const BarGeometry& g, int y0, int y1, QRgb c) {
        // Columns are at least 2 pixels wide and one pixel wider than the bar step, centred on the
        // body centre, so neighbouring columns overlap.
        int width = std::max(2, int(g.step) + 1);
        int x = px(g.centre) - width / 2;
        fill.fill(x, y0, x + width - 1, y1, c);
    };
    if (sw.trend && sw.longTrend) {
        // Compare mode: deviations from both lines side by side.
        const double bandBottom = info.scaleBaseY;
        // 80 is twice the 40-pixel margin that computePriceScale uses, so this band matches the
        // price band and middle is its centre.
        const double bandHeight = info.priceAreaHeight - info.volumePaneHeight - 80;
        const double middle = bandBottom - bandHeight / 2;
        double largest = 0;
        // largest covers every visible bar, shared ones included, although columns are drawn only
        // at the column starts.
        for (int i = m_s.first(); i < n; ++i) {
            const DayBar& b = bars[std::size_t(i)];
            if (b.navigationPrice != 0)
                largest = std::max(largest, std::fabs(fin(b.close - b.navigationPrice)));
            if (b.directionPrice != 0)
                largest = std::max(largest, std::fabs(fin(b.close - b.directionPrice)));
        }
        m_s.derived.push_back(largest);
        // k maps the largest deviation onto half the band: a largest deviation of 2.0 over a
        // 235-row band gives 58.75 pixels per unit of deviation.
        const double k = largest > 0 ? (bandHeight / 2) / largest : 0;
        for (const int i : m_s.columns) {
            const DayBar& b = bars[std::size_t(i)];
            const BarGeometry& g = m_s.geometry[std::size_t(i)];
            if (b.navigationPrice != 0) {
                double dev = fin(b.close - b.navigationPrice);
                // Both columns rise from their base by the absolute deviation, and only the colour
                // tells above from below. Navigation columns start at the middle, direction
                // columns at the band's bottom.
                column(g, px(middle), px(middle - std::fabs(dev) * k),
                    dev >= 0 ? m_s.palette.trendUp : m_s.palette.trendDown);
            }
            if (b.directionPrice != 0) {
                double dev = fin(b.close - b.directionPrice);
                column(g, px(bandBottom), px(bandBottom - std::fabs(dev) * k), dev >= 0 ? dirUp : dirDown);
            }
        }
        p.setPen(Qt::blue);
        m_s.texts.draw(p, DayChartScene::CompareText, 2, px(middle) - 2, editionText("導航", "导航"));
        m_s.texts.draw(p, DayChartScene::CompareText, 2, px(bandBottom) - 2, editionText("導向", "导向"));
        return;
    }
    for (const int i : m_s.columns) {
        const DayBar& b = bars[std::size_t(i)];
        const BarGeometry& g = m_s.geometry[std::size_t(i)];
        // With one switch on, the column runs from the line's y to an edge of the price area. It
        // goes down to the bottom when the close is at or above the line, and up to the top when
        // the close is below it.
        double line = sw.trend ? b.navigationPrice : b.directionPrice;
        // A zero or non-finite line leaves the bar without a column.
        if (line == 0 || !std::isfinite(line))
            continue;
        int y = px(priceToY(info, line));
        bool above = b.close >= line;
        QRgb up = sw.trend ? m_s.palette.trendUp : dirUp;
        QRgb down = sw.trend ? m_s.palette.trendDown : dirDown;
        if (above)
            column(g, y, bottom, up);
        else
            column(g, y, top, down);
    }
}

void DayChartPainter::convertMark(int i, qint64 m5, int& run)
{
    // Every visible bar takes part, also one that shares its pixel column
    // with the bar before and draws nothing: the run counter and the
    // main-force sums do not depend on how many pixels the chart has.
    const KChartSwitches& sw = m_s.info().switches;
    DayBar& b = m_s.bars()[std::size_t(i)];
    char& mark = m_s.marks[std::size_t(i)];
    // With buy/sell marks on, a 'P' stays 'P'. An 'S' after bar 0 becomes 'P' when the five-bar
    // main force is 0 or less, and either case resets the run.
    if (sw.buySellMarks && (mark == 'P' || (mark == 'S' && i >= 1 && m5 < 1))) {
        mark = 'P';
        b.setStrongCode('P');
        run = 0;
    }
    // In the same way, a 'B' becomes 'A' when the main force is 0 or more. The converted 'A' then
    // falls into the reset branch below, so a run only starts from a 'B' that stayed 'B'.
    if (sw.buySellMarks && (mark == 'A' || (mark == 'B' && i >= 1 && m5 >= 0))) {
        mark = 'A';
        b.setStrongCode('A');
        run = 0;
    }
    // 'B' and 'S' start a run of 1 or -1. A blank, 'H', 'F', 'U' or 'D' extends the run while the
    // bar confirms it through its main force or its close against the navigation price. Any other
    // mark ends the run.
    if (mark == 'B')
        run = 1;
    else if (mark == 'S')
        run = -1;
    else if (mark == ' ' || mark == 'H' || mark == 'F' || mark == 'U' || mark == 'D') {
        if (run > 0 && (b.mainForceEnergy > 0 || b.close >= b.navigationPrice))
            ++run;
        else if (run < 0 && (b.mainForceEnergy < 0 || b.close <= b.navigationPrice))
            --run;
    } else {
        run = 0;
    }
    // A run past 2 turns into a strong mark. For example, a 'B' at bar 10 that stayed 'B',
    // followed by blank bars 11 and 12 with positive main force, reaches run 3 at bar 12. Bar 12
    // then becomes 'A' if it closes at or above the navigation price.
    if (sw.buySellMarks && run > 2 && b.close >= b.navigationPrice) {
        mark = 'A';
        b.setStrongCode('A');
        run = 0;
    } else if (sw.buySellMarks && run < -2 && b.close <= b.navigationPrice) {
        mark = 'P';
        b.setStrongCode('P');
        run = 0;
    }
    // Lowercase marks go to StrongAuxiliaryMark together with the whole mark array; they have
    // already reset the run above.
    if (mark == 's' || mark == 'b')
        StrongAuxiliaryMark(m_s.bars(), m_s.marks, i);
}

void DayChartPainter::drawCandlesAndMarks(QPainter& p)
{
    const std::span<DayBar> bars = m_s.bars();
    const KChartSwitches& sw = m_s.info().switches;
    const K_CHAR_FRAME_INFO& info = m_s.info();
    const bool compare = sw.trend && sw.longTrend;
    const int n = m_s.count();
    DirectFill fill = m_s.fill(p, QRect(0, 0, info.chartWidth, info.imageHeight));
    for (int i = m_s.first(); i < n; ++i) {
        const DayBar& b = bars[std::size_t(i)];
        const BarGeometry& g = m_s.geometry[std::size_t(i)];
        // Shared bars are skipped here because their wicks are merged into the bar that starts
        // their column.
        if (g.shared)
            continue;
        // Bars sharing this pixel column are drawn with it: the wick spans
        // the highest high and the lowest low of them all.
        double yHigh = g.yHigh, yLow = g.yLow;
        for (int j = i + 1; j < n && m_s.geometry[std::size_t(j)].shared; ++j) {
            // A smaller y is higher on screen, so min takes the highest high and max takes the
            // lowest low.
            yHigh = std::min(yHigh, m_s.geometry[std::size_t(j)].yHigh);
            yLow = std::max(yLow, m_s.geometry[std::size_t(j)].yLow);
        }
        const QRgb color = candleColor(b);
        const int cx = px(g.centre);
        fill.fill(cx, px(yHigh), cx, px(yLow), color);
        // A body needs at least 1 pixel of width, and every drawn body is at least 1 x 1.
        if (g.body >= 1) {
            int y0 = px(std::min(g.yOpen, g.yClose)), y1 = px(std::max(g.yOpen, g.yClose));
            QRect body(px(g.left), y0, std::max(1, int(g.body)), std::max(1, y1 - y0 + 1));
            const bool rising = b.open < b.close;
            // In compare mode bodies are hollow frames. Otherwise rising bodies get a light fill
            // inside their frame, and falling or flat bodies are solid.
            if (compare) {
                fill.frame(body, color);
            } else if (rising) {
                fill.fill(body, qRgb(255, 200, 200));
                fill.frame(body, color);
            } else {
                fill.fill(body, color);
            }
        }

        // The glyphs of the marks as this pass converted them: a bold arrow
        // wherever the buy/sell switch made one, the plain arrows only with
        // the auxiliary switch.
        const char mark = m_s.marks[std::size_t(i)];
        // With buy/sell marks off, 'A' and 'P' fall back to plain arrows when the auxiliary switch
        // is on.
        const bool bold = sw.buySellMarks && (mark == 'A' || mark == 'P');
        const bool plain = sw.auxiliaryMarks && !bold && (mark == 'A' || mark == 'P' || mark == 'B' || mark == 'S');
        const bool sell = mark == 'P' || mark == 'S';
        // Glyphs are placed by this bar's own extents, not by the merged wick.
        const GlyphPlace place { g.centre, g.yHigh, g.yLow, g.step };
        const QRgb buyColor = m_s.palette.buyArrow, sellColor = m_s.palette.sellArrow;
        if (bold || plain) {
            const int kind = bold ? (sell ? BoldSellArrow : BoldBuyArrow) : (sell ? SellArrow : BuyArrow);
            drawGlyph(fill, kind, place, buyColor, sellColor, 0);
        }
        if (sw.headFundusMarks && mark == 'H')
            drawGlyph(fill, HeadDot, place, buyColor, sellColor, 0);
        if (sw.headFundusMarks && mark == 'F')
            drawGlyph(fill, FundusDot, place, buyColor, sellColor, 0);
    }
}

void DayChartPainter::drawExtremes(QPainter& p)
{
    const std::span<DayBar> bars = m_s.bars();
    const int n = m_s.count();
    int hiBar = -1, loBar = -1;
    for (int i = m_s.first(); i < n; ++i) {
        const DayBar& b = bars[std::size_t(i)];
        if (b.high == 0 && b.low == 0)
            continue; // an empty bar; a bar sharing a column is in its wick
        // Strict comparisons keep the earliest bar when two bars tie.
        if (std::isfinite(b.high) && (hiBar < 0 || b.high > bars[std::size_t(hiBar)].high))
            hiBar = i;
        if (std::isfinite(b.low) && (loBar < 0 || b.low < bars[std::size_t(loBar)].low))
            loBar = i;
    }
    // Both indices are appended even when they are -1, since this happens before the early return.
    m_s.derived.push_back(hiBar);
    m_s.derived.push_back(loBar);
    if (hiBar < 0 || loBar < 0)
        return;
    // Text is white on a background darker than gray 64 and black otherwise.
    p.setPen(qGray(m_s.palette.back) < 64 ? Qt::white : Qt::black);
    const int right = m_s.info().chartWidth;
    const int ascent = m_s.texts.ascent(DayChartScene::ExtremeText),
              descent = m_s.texts.height(DayChartScene::ExtremeText) - ascent;
    auto place = [&](const QString& text, int x) {
        int width = m_s.texts.width(DayChartScene::ExtremeText, text);
        // A label that would come within 3 pixels of the right edge shifts left so that it ends 3
        // pixels past its bar's left edge. For example, right 600, x 580 and width 50 give x 533.
        if (x + width > right - 3)
            x -= width - 3;
        return x;
    };
    QString hi = m_s.priceText(bars[std::size_t(hiBar)].high);
    const BarGeometry& gh = m_s.geometry[std::size_t(hiBar)];
    // The high's baseline sits 5 pixels plus the descent above the top of its wick. The low's text
    // hangs 5 pixels plus the ascent below the bottom of its wick.
    m_s.texts.draw(p, DayChartScene::ExtremeText, place(hi, px(gh.left)), px(gh.yHigh) - 5 - descent, hi);
    QString lo = m_s.priceText(bars[std::size_t(loBar)].low);
    const BarGeometry& gl = m_s.geometry[std::size_t(loBar)];
    m_s.texts.draw(p, DayChartScene::ExtremeText, place(lo, px(gl.left)), px(gl.yLow) + 5 + ascent, lo);
}

void DayChartPainter::drawDecisionLine(QPainter& p)
{
    const std::span<DayBar> bars = m_s.bars();
    if (!m_s.info().switches.decision)
        return;
    DirectFill fill = m_s.fill(p, QRect(0, 0, m_s.info().chartWidth, m_s.info().imageHeight));
    bool havePrev = false;
    QPoint prev;
    for (int i = m_s.first(); i < m_s.count(); ++i) {
        const DayBar& b = bars[std::size_t(i)];
        const BarGeometry& g = m_s.geometry[std::size_t(i)];
        // Shared bars add no point, so the line joins column starts only.
        if (g.shared)
            continue;
        double d = b.decisionPrice;
        if (d == 0 || !std::isfinite(d)) { // no decision price: the line breaks
            havePrev = false;
            continue;
        }
        QPoint pt(px(g.centre), px(priceToY(m_s.info(), d)));
        if (havePrev)
            fill.line(prev, pt, m_s.palette.decision);
        prev = pt;
        havePrev = true;
    }
}

void DayChartPainter::drawVolumePane(QPainter& p)
{
    const std::span<DayBar> bars = m_s.bars();
    const K_CHAR_FRAME_INFO& info = m_s.info();
    const KChartSwitches& sw = info.switches;
    const int vh = info.volumePaneHeight;
    if ((!sw.showVolume && !sw.showEnergyPercent) || vh <= 0)
        return;
    // The volume pane is the bottom vh rows of the price area, and bottom is its last row.
    const int bottom = info.priceAreaTop + info.priceAreaHeight - 1;
    const int n = m_s.count();
    quint32 largest = 0;
    for (int i = m_s.first(); i < n; ++i)
        largest = std::max(largest, quint32(bars[std::size_t(i)].volume));
    // The largest volume is appended even when it is 0.
    m_s.derived.push_back(largest);

    if (sw.showVolume && largest > 0) {
        DirectFill fill = m_s.fill(p, QRect(0, bottom - vh + 1, info.chartWidth, vh));
        for (std::size_t c = 0; c < m_s.columns.size(); ++c) {
            const int i = m_s.columns[c];
            const BarGeometry& g = m_s.geometry[std::size_t(i)];
            // The bars sharing this column show the largest of their volumes.
            const int next = c + 1 < m_s.columns.size() ? m_s.columns[c + 1] : n;
            quint32 volume = bars[std::size_t(i)].volume;
            for (int j = i + 1; j < next; ++j)
                volume = std::max(volume, quint32(bars[std::size_t(j)].volume));
            // Example: vh 135, largest 1,000,000 and volume 250,000 give 250000 * 134 / 1000000 =
            // 33 rows. A column of 0 rows is skipped.
            int height = int(double(volume) * (vh - 1) / largest);
            if (height <= 0)
                continue;
            const int x = px(g.left);
            fill.fill(
                x, bottom - height + 1, x + std::max(1, int(g.body)) - 1, bottom, candleColor(bars[std::size_t(i)]));
        }
    }
    const bool darkBack = qGray(m_s.palette.back) < 64;
    if (sw.showEnergyPercent) {
        DirectFill fill = m_s.fill(p, QRect(0, info.priceAreaTop, info.chartWidth, info.priceAreaHeight));
        const QRgb color = darkBack ? qRgb(128, 128, 128) : qRgb(0, 0, 0);
        bool havePrev = false;
        QPoint prev;
        for (const int i : m_s.columns) {
            const BarGeometry& g = m_s.geometry[std::size_t(i)];
            double e = fin(bars[std::size_t(i)].energyPercent);
            // A zero reading is skipped without breaking the line, so its neighbours are joined
            // directly.
            if (e == 0)
                continue;
            // The range -100..100 spans the pane's height. With vh 135, e = 50 sits 150 * 134 /
            // 200 = 100.5 rows above bottom. Values past ±100 land outside the pane after being
            // clamped to ±1e6.
            QPoint pt(px(g.centre), px(bottom - (std::clamp(e, -1e6, 1e6) + 100) * (vh - 1) / 200.0));
            if (havePrev)
                fill.line(prev, pt, color, 2);
            prev = pt;
            havePrev = true;
        }
    }

    // Grid with labels just above each line.
    const int textH = m_s.texts.height(DayChartScene::GridText);
    auto label = [&](int y, const QString& text) {
        QRect r(0, y - textH, m_s.texts.width(DayChartScene::GridText, text) + 2, textH);
        p.fillRect(r, Qt::yellow);
        p.setPen(Qt::black);
        m_s.texts.draw(p, DayChartScene::GridText, 0, r.top() + m_s.texts.ascent(DayChartScene::GridText), text);
    };
    const QRgb gridColor = darkBack ? qRgb(128, 128, 128) : qRgb(0, 0, 0);
    DirectFill grid = m_s.fill(p, QRect(0, 0, info.chartWidth, info.imageHeight));
    if (sw.showEnergyPercent) {
        // The grid steps through -100..100 in whole parts of 200.
        auto stepOf = [](int parts) { return 200 / parts; };
        int k = 8;
        // The number of parts halves from 8 until one step is at least a text line high. With a
        // 12-pixel text line, vh 135 keeps 8 parts of 25 (16.75 rows), while vh 60 falls to 4
        // parts of 50 (14.75 rows).
        while (k > 1 && stepOf(k) * (vh - 1) / 200.0 < textH)
            k /= 2;
        const int step = stepOf(k);
        for (int i = 0; i <= k; ++i) {
            int y = px(bottom - i * step * (vh - 1) / 200.0);
            // Value 0 gets a solid line and the others get dotted ones; with a single part there
            // is no 0 line.
            if (i * step == 100)
                grid.fill(0, y, info.chartWidth - 1, y, gridColor);
            else
                grid.dottedRow(0, info.chartWidth - 1, y, gridColor);
            label(y, QString::asprintf("%4d", i * step - 100));
        }
    } else if (largest > 0) {
        int k = 8;
        // The step is largest / k rounded down to hundreds, so 1,234,567 over 8 parts gives
        // 154,300. When largest is under 100 per part, the step is 0 and no grid is drawn.
        auto stepFor = [&](int kk) { return (largest / quint32(kk)) / 100 * 100; };
        while (k > 1 && double(stepFor(k)) * (vh - 1) / largest < textH)
            k /= 2;
        const quint32 step = stepFor(k);
        if (step > 0) {
            const int digits = int(QString::number(largest).size());
            for (int i = 1; i <= k; ++i) {
                quint64 value = quint64(i) * step;
                int y = px(bottom - double(value) * (vh - 1) / largest);
                grid.dottedRow(0, info.chartWidth - 1, y, gridColor);
                // Labels are right-justified to the number of digits in largest, so they line up.
                label(y, QString::number(value).rightJustified(digits, QLatin1Char(' ')));
            }
        }
    }
}

void DayChartPainter::drawSubPanes(QPainter& p)
{
    const std::span<DayBar> bars = m_s.bars();
    const K_CHAR_FRAME_INFO& info = m_s.info();
    const KChartSwitches& sw = info.switches;
    const int h = info.subPaneUnitHeight;
    if (info.subPaneUnits <= 0 || h <= 0)
        return;
    const int n = m_s.count();
    PaneFrame frame { info.chartWidth, info.subPaneTop, m_s.first(), m_s.columns, m_s.mask, &m_s.derived };
    setPaneBands(frame, m_s.palette.back);
    const int mode = sw.storageMode;
    // Storage modes 0, 1, 2 and 4 want the move series, and modes 3 and 4 want the two storage
    // lines, so mode 4 wants both.
    const bool wantMove = sw.storageMarks && (mode == 0 || mode == 1 || mode == 2 || mode == 4);
    const bool wantStorage = sw.storageMarks && (mode == 3 || mode == 4);

    // Every series in one pass over the bars: a bar is a few cache lines,
    // and a pass per series would read them all again.
    SubPaneSeries& panes = m_panes;
    PaneSeries &trend = panes.trend, &move = panes.move;
    std::span<PaneSeries> energy(panes.energy), storage(panes.storage);
    auto size = [n](PaneSeries& s, bool wanted) {
        s = PaneSeries { std::move(s.values) }; // the settings of this pass only; the buffer stays
        if (wanted)
            s.values.resize(std::size_t(n));
    };
    size(trend, sw.barTrend);
    for (PaneSeries& s : energy)
        size(s, sw.energyMarks);
    size(move, wantMove);
    size(storage[0], wantStorage);
    size(storage[1], wantStorage);
    for (int i = 0; i < n; ++i) {
        const DayBar& b = bars[std::size_t(i)];
        if (sw.barTrend) {
            double v;
            if (sw.barTrendMode == 0)
                v = (b.close <= 0 || b.navigationPrice == 0) ? 0.0
                                                             : (b.close - b.navigationPrice) * 100 / b.navigationPrice;
            else
                v = b.close <= 0
                    ? 0.0
                    : b.storageEnergy - b.storageAverage + b.storageMove + b.closeToDecision / b.close * 100;
            trend.values[std::size_t(i)] = fin(v);
        }
        if (sw.energyMarks) {
            energy[0].values[std::size_t(i)] = double(qint32(b.retailEnergy));
            energy[1].values[std::size_t(i)] = double(qint32(b.midEnergy));
            energy[2].values[std::size_t(i)] = double(qint32(b.bigEnergy));
            energy[3].values[std::size_t(i)] = double(qint32(b.mainForceEnergy));
        }
        if (wantMove)
            move.values[std::size_t(i)] = fin(b.storageMove);
        if (wantStorage) {
            storage[0].values[std::size_t(i)] = fin(b.storageEnergy);
            storage[1].values[std::size_t(i)] = fin(b.storageAverage);
        }
    }

    // k is the pane unit to draw in. It advances by 1 for the trend and by 1 per energy series,
    // matching the 1 and 4 units LayoutChart reserved.
    int k = 0;
    if (sw.barTrend) {
        if (sw.barTrendMode == 0) {
            trend.up = qRgb(225, 150, 0);
            trend.down = qRgb(0, 170, 170);
            RenderPaneSeries(p, frame, k, h, std::span(&trend, 1), m_s.geometry, PaneSignTicks);
        } else {
            trend.up = qRgb(255, 0, 255);
            trend.down = qRgb(0, 0, 0);
            RenderPaneSeries(p, frame, k, h, std::span(&trend, 1), m_s.geometry, PaneCentred);
        }
        k += 1;
    }
    if (sw.energyMarks) {
        for (PaneSeries& s : energy) {
            s.up = qRgb(255, 0, 0);
            s.down = qRgb(0, 128, 0);
            RenderPaneSeries(p, frame, k, h, std::span(&s, 1), m_s.geometry, PaneCentred);
            k += 1;
        }
    }
    if (sw.storageMarks) {
        // When the last bar's storage average is 0, skipLast is set on both storage lines.
        const bool lastAverageZero = n > 0 && bars[std::size_t(n - 1)].storageAverage == 0;
        const unsigned overlay
            = RenderStorageMove(p, frame, k, h, move, panes.moveLine, mode, qRgb(128, 0, 0), m_s.geometry, 2);
        if (mode == 3 || mode == 4) {
            storage[0].up = storage[0].down = qRgb(255, 0, 255);
            storage[1].up = storage[1].down = qRgb(0, 0, 255);
            for (PaneSeries& x : storage) {
                x.line = true;
                x.lineWidth = 2;
                x.skipLast = lastAverageZero;
            }
            RenderPaneSeries(p, frame, k, h, storage, m_s.geometry, overlay, 2);
        }
    }
}

} // namespace vxap
