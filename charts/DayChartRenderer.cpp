#include "charts/DayChartRenderer.h"

#include "charts/DayMarks.h"
#include "foundation/EditionText.h"
#include "platform/Logging.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vxap {

namespace {

double fin(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

QFont labelFont(int size)
{
    QFont f(QStringLiteral("Comic Sans MS"));
    f.setPixelSize(size + size / 3); // points at 96 dpi
    f.setFixedPitch(true);
    return f;
}

} // namespace

DayChartRenderer::DayChartRenderer(QImage* target)
    : m_target(target)
    , m_family(QFont().family())
{
}

qint64 DayChartRenderer::now() const
{
    if (m_clock)
        return m_clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int DayChartRenderer::first() const
{
    return effectiveFirstVisible(m_in.view ? m_in.view->firstVisible : 0, count());
}

bool DayChartRenderer::pictureCurrent() const
{
    return m_drawn && m_target && m_in.info && m_in.view && !m_in.view->dataChanged;
}

const BarGeometry* DayChartRenderer::drawnGeometry(int i) const
{
    if (!pictureCurrent())
        return nullptr;
    const int drawnAt = i - view().insertedInFront;
    if (i < 0 || i >= count() || drawnAt < 0 || drawnAt >= int(m_geometry.size()))
        return nullptr;
    const BarGeometry& g = m_geometry[std::size_t(drawnAt)];
    return (g.left == 0 && g.right == 0) ? nullptr : &g;
}

char DayChartRenderer::drawnMark(int i) const
{
    const int drawnAt = i - (m_in.view ? m_in.view->insertedInFront : 0);
    return (drawnAt >= 0 && drawnAt < int(m_marks.size())) ? m_marks[std::size_t(drawnAt)] : ' ';
}

QString DayChartRenderer::priceText(double p) const
{
    int d = std::clamp(m_stock.decimals, 0, 10);
    return QString::number(fin(p), 'f', d);
}

QRgb DayChartRenderer::candleColour(const DayBar& b) const
{
    double open = b.open, close = b.close;
    if (open < close)
        return m_palette.up;
    if (open > close)
        return m_palette.down;
    if (b.isForecast())
        return qRgb(230, 230, 0);
    return m_palette.center;
}

DayChartRenderer::TargetWrite::TargetWrite(DayChartRenderer& renderer)
    : r(renderer)
{
    if (r.m_writeDepth++ == 0 && (!r.m_target || r.m_target->cacheKey() != r.m_targetKey))
        r.m_titleBlock.shown = r.m_readoutBlock.shown = false;
}

DayChartRenderer::TargetWrite::~TargetWrite()
{
    if (--r.m_writeDepth == 0 && r.m_target)
        r.m_targetKey = r.m_target->cacheKey();
}

bool DayChartRenderer::DrawChart()
{
    m_drawn = false;
    if (!m_target || m_target->isNull() || !m_in.info || !m_in.view)
        return false;
    QElapsedTimer took;
    took.start();
    TargetWrite write(*this);
    K_CHAR_FRAME_INFO& info = *m_in.info;
    DayChartViewState& v = view();
    v.dataChanged = true; // until this pass is through
    m_stock = m_in.stock ? m_in.stock() : DayChartStock();
    const int w = m_target->width(), h = m_target->height();
    m_font = dayChartFont(m_family, w, h);
    m_texts.setFont(MainText, m_font);
    m_texts.setFont(GridText, labelFont(7));
    m_texts.setFont(ExtremeText, labelFont(9));
    QFont compare(m_family);
    compare.setPixelSize(15);
    m_texts.setFont(CompareText, compare);
    if (!LayoutChart(info, w, h, m_font) || count() == 0)
        return false;
    const std::span<DayBar> bars = this->bars();
    const int n = count();
    const int firstBar = first();
    computePriceScale(info, bars, firstBar);
    widenReadout(info, readoutWidthNeeded(info));
    fillBackground(info);
    layoutBarsHorizontally(m_geometry, n, firstBar, info.chartWidth, v.magnifier);
    findColumnStarts(m_geometry, firstBar, m_columns);
    m_marks.assign(std::size_t(n), ' ');
    qint64 m5 = 0; // the main force of bars i - 4 .. i
    int run = 0; // the run counter of the mark conversions
    for (int i = 0; i < n; ++i) {
        DayBar& b = bars[std::size_t(i)];
        BarGeometry& g = m_geometry[i];
        g.yHigh = priceToY(info, fin(b.high));
        g.yLow = priceToY(info, fin(b.low));
        g.yOpen = priceToY(info, fin(b.open));
        g.yClose = priceToY(info, fin(b.close));
        m_marks[i] = b.markCode ? b.markCode : ' ';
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
        b.setStrongCode(0);
        m_seed = m_seed * 1103515245u + 12345u;
        b.setAnimationCounter(int((m_seed >> 16) & 0x0F));
        // The mark conversions of this pass, from the first visible bar on.
        m5 += b.mainForceEnergy;
        if (i >= 5)
            m5 -= bars[std::size_t(i - 5)].mainForceEnergy;
        if (i >= firstBar)
            convertMark(i, m5, run);
    }

    {
        m_target->bits(); // detached before painting: the fills write the buffer the painter paints
        QPainter p(m_target);
        p.setClipRect(QRect(0, 0, info.chartWidth, h));
        drawTrendColumns(p);
        drawCandlesAndMarks(p);
        drawExtremes(p);
        drawDecisionLine(p);
        drawVolumePane(p);
        p.setClipping(false);
        drawTitle(p);
        drawSubPanes(p);
    }

    info.freshlyDrawn = 1;
    m_drawn = true;
    v.dataChanged = false;
    v.insertedInFront = 0;
    m_cursorX = -1;
    if (v.barsFromEnd < 1)
        v.barsFromEnd = std::min(2, n);
    if (v.barsFromEnd > n)
        v.barsFromEnd = n;
    const int bar = n - v.barsFromEnd;
    if (bar >= 0 && bar < n)
        selectBar(bar, false);

    // The work images keep their buffers from pass to pass.
    const QSize area(info.chartWidth, info.priceAreaHeight);
    if (m_clean.size() != area || m_clean.format() != m_target->format()) {
        m_clean = QImage(area, m_target->format());
        m_compose = QImage(area, m_target->format());
    }
    copyPixels(*m_target, QRect(0, info.priceAreaTop, area.width(), area.height()), m_clean, QPoint(0, 0));
    qCDebug(lcCharts) << "day chart pass:" << n << "bars," << took.nsecsElapsed() / 1000 << "us";
    return true;
}

void DayChartRenderer::fillBackground(const K_CHAR_FRAME_INFO& info)
{
    // Only what nothing else paints: the title band and the readout column
    // are blocks drawn later in the pass (the readout once a bar can be
    // selected), and the sub-panes paint their own backgrounds.
    const int w = m_target->width(), h = m_target->height();
    const bool panes = info.subPaneUnits > 0 && info.subPaneUnitHeight > 2;
    const int panesTop = panes ? info.subPaneTop : h;
    const int panesBottom = panes ? info.subPaneTop + info.subPaneUnits * info.subPaneUnitHeight : h;
    if (panesTop < info.titleHeight || panesBottom > h || info.titleHeight < 0 || info.chartWidth <= 0
        || info.chartWidth > w) {
        m_target->fill(QColor(m_palette.back));
        m_titleBlock.shown = m_readoutBlock.shown = false;
        return;
    }
    QPainter p;
    if (m_target->depth() != 32) {
        p.begin(m_target);
        p.setCompositionMode(QPainter::CompositionMode_Source);
    }
    RectFiller fill(m_target, m_target->rect(), &p);
    const QRgb back = m_palette.back;
    fill.fill(QRect(0, info.titleHeight, info.chartWidth, panesTop - info.titleHeight), back);
    fill.fill(QRect(0, panesBottom, info.chartWidth, h - panesBottom), back);
    if (count() < 2) {
        // No readout this pass: the title band runs across the top again.
        fill.fill(QRect(info.chartWidth, info.titleHeight, w - info.chartWidth, h - info.titleHeight), back);
        m_readoutBlock.shown = m_titleBlock.shown = false;
    }
}

void DayChartRenderer::drawTrendColumns(QPainter& p)
{
    const std::span<DayBar> bars = this->bars();
    const K_CHAR_FRAME_INFO& info = *m_in.info;
    const KChartSwitches& sw = info.switches;
    if (!sw.trend && !sw.longTrend)
        return;
    const int top = info.priceAreaTop;
    const int bottom = info.priceAreaTop + info.priceAreaHeight - 1;
    const QRgb dirUp = AdjustColor(m_palette.trendUp, 32, true, 0, 255, 3);
    const QRgb dirDown = AdjustColor(m_palette.trendDown, 32, true, 0, 255, 5);
    const int n = count();
    RectFiller fill(paintedImage(p), QRect(0, top, info.chartWidth, info.priceAreaHeight), &p);
    auto column = [&](const BarGeometry& g, int y0, int y1, QRgb c) {
        int width = std::max(2, int(g.step) + 1);
        int x = px(g.centre) - width / 2;
        fill.fill(x, y0, x + width - 1, y1, c);
    };
    if (sw.trend && sw.longTrend) {
        // Compare mode: deviations from both lines side by side.
        const double bandBottom = info.scaleBaseY;
        const double bandHeight = info.priceAreaHeight - info.volumePaneHeight - 80;
        const double middle = bandBottom - bandHeight / 2;
        double largest = 0;
        for (int i = first(); i < n; ++i) {
            const DayBar& b = bars[i];
            if (b.navigationPrice != 0)
                largest = std::max(largest, std::fabs(fin(b.close - b.navigationPrice)));
            if (b.directionPrice != 0)
                largest = std::max(largest, std::fabs(fin(b.close - b.directionPrice)));
        }
        const double k = largest > 0 ? (bandHeight / 2) / largest : 0;
        for (const int i : m_columns) {
            const DayBar& b = bars[i];
            const BarGeometry& g = m_geometry[i];
            if (b.navigationPrice != 0) {
                double dev = fin(b.close - b.navigationPrice);
                column(
                    g, px(middle), px(middle - std::fabs(dev) * k), dev >= 0 ? m_palette.trendUp : m_palette.trendDown);
            }
            if (b.directionPrice != 0) {
                double dev = fin(b.close - b.directionPrice);
                column(g, px(bandBottom), px(bandBottom - std::fabs(dev) * k), dev >= 0 ? dirUp : dirDown);
            }
        }
        p.setPen(Qt::blue);
        m_texts.draw(p, CompareText, 2, px(middle) - 2, editionText("導航", "导航"));
        m_texts.draw(p, CompareText, 2, px(bandBottom) - 2, editionText("導向", "导向"));
        return;
    }
    for (const int i : m_columns) {
        const DayBar& b = bars[i];
        const BarGeometry& g = m_geometry[i];
        double line = sw.trend ? b.navigationPrice : b.directionPrice;
        if (line == 0 || !std::isfinite(line))
            continue;
        int y = px(priceToY(info, line));
        bool above = b.close >= line;
        QRgb up = sw.trend ? m_palette.trendUp : dirUp;
        QRgb down = sw.trend ? m_palette.trendDown : dirDown;
        if (above)
            column(g, y, bottom, up);
        else
            column(g, y, top, down);
    }
}

void DayChartRenderer::convertMark(int i, qint64 m5, int& run)
{
    // Every visible bar takes part, also one that shares its pixel column
    // with the bar before and draws nothing: the run counter and the
    // main-force sums do not depend on how many pixels the chart has.
    const KChartSwitches& sw = m_in.info->switches;
    DayBar& b = bars()[std::size_t(i)];
    char& mark = m_marks[std::size_t(i)];
    if (sw.buySellMarks && (mark == 'P' || (mark == 'S' && i >= 1 && m5 < 1))) {
        mark = 'P';
        b.setStrongCode('P');
        run = 0;
    }
    if (sw.buySellMarks && (mark == 'A' || (mark == 'B' && i >= 1 && m5 >= 0))) {
        mark = 'A';
        b.setStrongCode('A');
        run = 0;
    }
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
    if (sw.buySellMarks && run > 2 && b.close >= b.navigationPrice) {
        mark = 'A';
        b.setStrongCode('A');
        run = 0;
    } else if (sw.buySellMarks && run < -2 && b.close <= b.navigationPrice) {
        mark = 'P';
        b.setStrongCode('P');
        run = 0;
    }
    if (mark == 's' || mark == 'b')
        StrongAuxiliaryMark(bars(), m_marks, i);
}

void DayChartRenderer::drawCandlesAndMarks(QPainter& p)
{
    const std::span<DayBar> bars = this->bars();
    const KChartSwitches& sw = m_in.info->switches;
    const K_CHAR_FRAME_INFO& info = *m_in.info;
    const bool compare = sw.trend && sw.longTrend;
    const int n = count();
    RectFiller fill(paintedImage(p), QRect(0, 0, info.chartWidth, info.imageHeight), &p);
    for (int i = first(); i < n; ++i) {
        const DayBar& b = bars[std::size_t(i)];
        const BarGeometry& g = m_geometry[std::size_t(i)];
        if (g.shared)
            continue;
        // Bars sharing this pixel column are drawn with it: the wick spans
        // the highest high and the lowest low of them all.
        double yHigh = g.yHigh, yLow = g.yLow;
        for (int j = i + 1; j < n && m_geometry[std::size_t(j)].shared; ++j) {
            yHigh = std::min(yHigh, m_geometry[std::size_t(j)].yHigh);
            yLow = std::max(yLow, m_geometry[std::size_t(j)].yLow);
        }
        const QRgb colour = candleColour(b);
        const int cx = px(g.centre);
        fill.fill(cx, px(yHigh), cx, px(yLow), colour);
        if (g.body >= 1) {
            int y0 = px(std::min(g.yOpen, g.yClose)), y1 = px(std::max(g.yOpen, g.yClose));
            QRect body(px(g.left), y0, std::max(1, int(g.body)), std::max(1, y1 - y0 + 1));
            const bool rising = b.open < b.close;
            if (compare) {
                fill.frame(body, colour);
            } else if (rising) {
                fill.fill(body, qRgb(255, 200, 200));
                fill.frame(body, colour);
            } else {
                fill.fill(body, colour);
            }
        }

        // The glyphs of the marks as this pass converted them: a bold arrow
        // wherever the buy/sell switch made one, the plain arrows only with
        // the auxiliary switch.
        const char mark = m_marks[std::size_t(i)];
        const bool bold = sw.buySellMarks && (mark == 'A' || mark == 'P');
        const bool plain = sw.auxiliaryMarks && !bold && (mark == 'A' || mark == 'P' || mark == 'B' || mark == 'S');
        const bool sell = mark == 'P' || mark == 'S';
        if (bold || plain)
            drawGlyph(fill, (bold ? 8 : 0) + (sell ? 0 : 1), g.centre, g.yHigh, g.yLow, g.step, 0);
        if (sw.headFundusMarks && mark == 'H')
            drawGlyph(fill, 2, g.centre, g.yHigh, g.yLow, g.step, 0);
        if (sw.headFundusMarks && mark == 'F')
            drawGlyph(fill, 3, g.centre, g.yHigh, g.yLow, g.step, 0);
    }
}

void DayChartRenderer::drawGlyph(
    RectFiller& fill, int kind, double centre, double yHigh, double yLow, double barStep, int counter, double dy) const
{
    const bool sell = (kind % 2) == 0;
    const bool big = kind == 8 || kind == 9 || kind == 12 || kind == 13;
    const double step = big ? 10 : 5;
    const double w = std::max(fin(barStep), 7.0) + (big ? 8 : 0);
    const double anchor = (sell ? fin(yHigh) : fin(yLow)) + dy;
    const double dir = sell ? -1 : 1; // away from the bar
    auto at = [&](double steps) { return anchor + dir * steps * step; };
    const QRgb rgb = sell ? m_palette.sellArrow : m_palette.buyArrow;
    const double cx = fin(centre);
    const int moved = std::min(counter, 2);
    auto triangle = [&](double from, double to, double width) { fill.triangle(cx, at(from), at(to), width, rgb); };
    auto circle = [&](const QRectF& r, bool filled) { fill.ellipse(r, rgb, filled); };
    switch (kind) {
    case 0:
    case 1:
    case 8:
    case 9: {
        triangle(1, 3, w);
        const int shaft = big ? 5 : 3;
        const int x0 = int(std::lround(std::clamp(cx, -1e6, 1e6))) - shaft / 2;
        fill.fill(x0, px(at(3)), x0 + shaft - 1, px(at(4)), rgb);
        break;
    }
    case 2:
    case 3: {
        double nearEdge = at(1);
        double y = sell ? nearEdge - w : nearEdge;
        circle(QRectF(cx - w / 2, y, w, w), true);
        break;
    }
    case 4:
    case 5:
    case 12:
    case 13:
        triangle(1 + moved, 2 + moved, w - 2);
        break;
    case 6:
    case 7: {
        double width = std::max(1.0, w - 2 * moved);
        double nearEdge = at(1);
        double y = sell ? nearEdge - width : nearEdge;
        circle(QRectF(cx - width / 2, y, width, width), false);
        break;
    }
    default:
        break;
    }
}

void DayChartRenderer::drawExtremes(QPainter& p)
{
    const std::span<DayBar> bars = this->bars();
    const int n = count();
    int hiBar = -1, loBar = -1;
    for (int i = first(); i < n; ++i) {
        const DayBar& b = bars[i];
        if (b.high == 0 && b.low == 0)
            continue; // an empty bar; a bar sharing a column is in its wick
        if (std::isfinite(b.high) && (hiBar < 0 || b.high > bars[hiBar].high))
            hiBar = i;
        if (std::isfinite(b.low) && (loBar < 0 || b.low < bars[loBar].low))
            loBar = i;
    }
    if (hiBar < 0 || loBar < 0)
        return;
    p.setPen(qGray(m_palette.back) < 64 ? Qt::white : Qt::black);
    const int right = m_in.info->chartWidth;
    const int ascent = m_texts.ascent(ExtremeText), descent = m_texts.height(ExtremeText) - ascent;
    auto place = [&](const QString& text, int x) {
        int width = m_texts.width(ExtremeText, text);
        if (x + width > right - 3)
            x -= width - 3;
        return x;
    };
    QString hi = priceText(bars[hiBar].high);
    const BarGeometry& gh = m_geometry[hiBar];
    m_texts.draw(p, ExtremeText, place(hi, px(gh.left)), px(gh.yHigh) - 5 - descent, hi);
    QString lo = priceText(bars[loBar].low);
    const BarGeometry& gl = m_geometry[loBar];
    m_texts.draw(p, ExtremeText, place(lo, px(gl.left)), px(gl.yLow) + 5 + ascent, lo);
}

void DayChartRenderer::drawDecisionLine(QPainter& p)
{
    const std::span<DayBar> bars = this->bars();
    if (!m_in.info->switches.decision)
        return;
    RectFiller fill(paintedImage(p), QRect(0, 0, m_in.info->chartWidth, m_in.info->imageHeight), &p);
    bool havePrev = false;
    QPoint prev;
    for (int i = first(); i < count(); ++i) {
        const DayBar& b = bars[i];
        const BarGeometry& g = m_geometry[i];
        if (g.shared)
            continue;
        double d = b.decisionPrice;
        if (d == 0 || !std::isfinite(d)) { // no decision price: the line breaks
            havePrev = false;
            continue;
        }
        QPoint pt(px(g.centre), px(priceToY(*m_in.info, d)));
        if (havePrev)
            fill.line(prev, pt, m_palette.decision);
        prev = pt;
        havePrev = true;
    }
}

void DayChartRenderer::drawVolumePane(QPainter& p)
{
    const std::span<DayBar> bars = this->bars();
    const K_CHAR_FRAME_INFO& info = *m_in.info;
    const KChartSwitches& sw = info.switches;
    const int vh = info.volumePaneHeight;
    if ((!sw.showVolume && !sw.showEnergyPercent) || vh <= 0)
        return;
    const int bottom = info.priceAreaTop + info.priceAreaHeight - 1;
    const int n = count();
    quint32 largest = 0;
    for (int i = first(); i < n; ++i)
        largest = std::max(largest, quint32(bars[i].volume));

    if (sw.showVolume && largest > 0) {
        RectFiller fill(paintedImage(p), QRect(0, bottom - vh + 1, info.chartWidth, vh), &p);
        for (std::size_t c = 0; c < m_columns.size(); ++c) {
            const int i = m_columns[c];
            const BarGeometry& g = m_geometry[i];
            // The bars sharing this column show the largest of their volumes.
            const int next = c + 1 < m_columns.size() ? m_columns[c + 1] : n;
            quint32 volume = bars[i].volume;
            for (int j = i + 1; j < next; ++j)
                volume = std::max(volume, quint32(bars[j].volume));
            int height = int(double(volume) * (vh - 1) / largest);
            if (height <= 0)
                continue;
            const int x = px(g.left);
            fill.fill(x, bottom - height + 1, x + std::max(1, int(g.body)) - 1, bottom, candleColour(bars[i]));
        }
    }
    const bool darkBack = qGray(m_palette.back) < 64;
    if (sw.showEnergyPercent) {
        RectFiller fill(paintedImage(p), QRect(0, info.priceAreaTop, info.chartWidth, info.priceAreaHeight), &p);
        const QRgb colour = darkBack ? qRgb(128, 128, 128) : qRgb(0, 0, 0);
        bool havePrev = false;
        QPoint prev;
        for (const int i : m_columns) {
            const BarGeometry& g = m_geometry[i];
            double e = fin(bars[i].energyPercent);
            if (e == 0)
                continue;
            QPoint pt(px(g.centre), px(bottom - (std::clamp(e, -1e6, 1e6) + 100) * (vh - 1) / 200.0));
            if (havePrev)
                fill.line(prev, pt, colour, 2);
            prev = pt;
            havePrev = true;
        }
    }

    // Grid with labels just above each line.
    const int textH = m_texts.height(GridText);
    auto label = [&](int y, const QString& text) {
        QRect r(0, y - textH, m_texts.width(GridText, text) + 2, textH);
        p.fillRect(r, Qt::yellow);
        p.setPen(Qt::black);
        m_texts.draw(p, GridText, 0, r.top() + m_texts.ascent(GridText), text);
    };
    const QRgb gridColour = darkBack ? qRgb(128, 128, 128) : qRgb(0, 0, 0);
    RectFiller grid(paintedImage(p), QRect(0, 0, info.chartWidth, info.imageHeight), &p);
    if (sw.showEnergyPercent) {
        int k = 8;
        while (k > 1 && (200 / k) * (vh - 1) / 200.0 < textH)
            k /= 2;
        const int step = 200 / k;
        for (int i = 0; i <= k; ++i) {
            int y = px(bottom - i * step * (vh - 1) / 200.0);
            if (i * step == 100)
                grid.fill(0, y, info.chartWidth - 1, y, gridColour);
            else
                grid.dottedRow(0, info.chartWidth - 1, y, gridColour);
            label(y, QString::asprintf("%4d", i * step - 100));
        }
    } else if (largest > 0) {
        int k = 8;
        auto stepFor = [&](int kk) { return (largest / quint32(kk)) / 100 * 100; };
        while (k > 1 && double(stepFor(k)) * (vh - 1) / largest < textH)
            k /= 2;
        const quint32 step = stepFor(k);
        if (step > 0) {
            const int digits = QString::number(largest).size();
            for (int i = 1; i <= k; ++i) {
                quint64 value = quint64(i) * step;
                int y = px(bottom - double(value) * (vh - 1) / largest);
                grid.dottedRow(0, info.chartWidth - 1, y, gridColour);
                label(y, QString::number(value).rightJustified(digits, QLatin1Char(' ')));
            }
        }
    }
}

void DayChartRenderer::drawSubPanes(QPainter& p)
{
    const std::span<DayBar> bars = this->bars();
    const K_CHAR_FRAME_INFO& info = *m_in.info;
    const KChartSwitches& sw = info.switches;
    const int h = info.subPaneUnitHeight;
    if (info.subPaneUnits <= 0 || h <= 0)
        return;
    const int n = count();
    PaneFrame frame { info.chartWidth, info.subPaneTop, first(), m_columns };
    const int mode = sw.storageMode;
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
            s.values.resize(n);
    };
    size(trend, sw.barTrend);
    for (PaneSeries& s : energy)
        size(s, sw.energyMarks);
    size(move, wantMove);
    size(storage[0], wantStorage);
    size(storage[1], wantStorage);
    for (int i = 0; i < n; ++i) {
        const DayBar& b = bars[i];
        if (sw.barTrend) {
            double v;
            if (sw.barTrendMode == 0)
                v = (b.close <= 0 || b.navigationPrice == 0) ? 0.0
                                                             : (b.close - b.navigationPrice) * 100 / b.navigationPrice;
            else
                v = b.close <= 0
                    ? 0.0
                    : b.storageEnergy - b.storageAverage + b.storageMove + b.closeToDecision / b.close * 100;
            trend.values[i] = fin(v);
        }
        if (sw.energyMarks) {
            energy[0].values[i] = double(qint32(b.retailEnergy));
            energy[1].values[i] = double(qint32(b.midEnergy));
            energy[2].values[i] = double(qint32(b.bigEnergy));
            energy[3].values[i] = double(qint32(b.mainForceEnergy));
        }
        if (wantMove)
            move.values[i] = fin(b.storageMove);
        if (wantStorage) {
            storage[0].values[i] = fin(b.storageEnergy);
            storage[1].values[i] = fin(b.storageAverage);
        }
    }

    int k = 0;
    if (sw.barTrend) {
        if (sw.barTrendMode == 0) {
            trend.up = qRgb(225, 150, 0);
            trend.down = qRgb(0, 170, 170);
            RenderPaneSeries(p, frame, k, h, std::span(&trend, 1), m_geometry, PaneSignTicks);
        } else {
            trend.up = qRgb(255, 0, 255);
            trend.down = qRgb(0, 0, 0);
            RenderPaneSeries(p, frame, k, h, std::span(&trend, 1), m_geometry, PaneCentred);
        }
        k += 1;
    }
    if (sw.energyMarks) {
        for (PaneSeries& s : energy) {
            s.up = qRgb(255, 0, 0);
            s.down = qRgb(0, 128, 0);
            RenderPaneSeries(p, frame, k, h, std::span(&s, 1), m_geometry, PaneCentred);
            k += 1;
        }
    }
    if (sw.storageMarks) {
        const bool lastMoveZero = n > 0 && bars[n - 1].storageMove == 0;
        const bool lastAverageZero = n > 0 && bars[n - 1].storageAverage == 0;
        unsigned overlay = 0;
        if (mode == 0 || mode == 2 || mode == 4) {
            move.up = qRgb(128, 0, 0);
            move.down = qRgb(0, 0, 0);
            move.skipLast = lastMoveZero;
            RenderPaneSeries(p, frame, k, h, std::span(&move, 1), m_geometry, PaneCentred, 2);
            overlay = PaneOverlay;
        }
        if (mode == 1 || mode == 2) {
            PaneSeries& s = panes.moveLine; // the same values, drawn as a line
            s.values.assign(move.values.begin(), move.values.end());
            s.skipLast = lastMoveZero;
            s.line = true;
            s.slopeColoured = true;
            s.lineWidth = 2;
            s.up = qRgb(255, 180, 0);
            s.down = qRgb(0, 200, 200);
            RenderPaneSeries(p, frame, k, h, std::span(&s, 1), m_geometry, PaneCentred | overlay, 2);
        }
        if (mode == 3 || mode == 4) {
            storage[0].up = storage[0].down = qRgb(255, 0, 255);
            storage[1].up = storage[1].down = qRgb(0, 0, 255);
            for (PaneSeries& x : storage) {
                x.line = true;
                x.lineWidth = 2;
                x.skipLast = lastAverageZero;
            }
            RenderPaneSeries(p, frame, k, h, storage, m_geometry, overlay, 2);
        }
    }
}

} // namespace vxap
