/*
 * Draws a minute decision chart into a QImage and keeps the readout column in step with a selected
 * bar. draw() runs a whole pass: layout from the image size and the switches, then the marks and
 * the signal walk over the bars, then the price scale and horizontal slots. It then paints trend
 * columns, candles, marks and the decision line through a direct pixel fill, and the extremes,
 * title and sub-panes with QPainter, before selecting a bar. SelectBarAt, pointAt and HandleKey
 * read the geometry, columns and signal steps that draw() stores. The last bar is the forecast
 * bar: it has its own color and gets no step glyphs.
 */
#include "charts/MinuteChartRenderer.h"

#include "charts/ChartGlyphs.h"
#include "charts/DayChartLayout.h"
#include "charts/DirectFill.h"
#include "foundation/EditionText.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vxap {

namespace {

// NaN and infinities become 0, so labels, captions and pixel rows never receive non-finite values.
double fin(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

constexpr QRgb kForecastColor = qRgb(230, 230, 0);
constexpr QRgb kSilver = qRgb(192, 192, 192);

// The minute glyph kinds over the shared glyph shapes: the stop kinds are
// circles, filled for a stop with profit (2, 3) and hollow for a stop with
// loss (4, 5); U and D (6, 7) are the rings of the day chart.
int glyphShape(int kind)
{
    // Kinds outside 0..7 give -1, and that value is passed to drawGlyph as it is.
    switch (kind) {
    case 0:
        return SellArrow;
    case 1:
        return BuyArrow;
    case 2:
        return HeadDot;
    case 3:
        return FundusDot;
    case 4:
    case 6:
        return SellRing;
    case 5:
    case 7:
        return BuyRing;
    default:
        return -1;
    }
}

// The drawing scratch of a bar (bytes 176-227 of the record): left x, centre
// x, the rows of high, low, open and close, and the trend column's color at
// byte 224.
void writeScratch(MinuteBar& b, const BarGeometry& g, QRgb trendColor)
{
    // Six doubles (48 bytes) and a 4-byte color fill the 52-byte scratch exactly. memcpy keeps the
    // host byte order, and toBytes copies scratch as raw bytes.
    const double values[6] = { g.left, g.centre, g.yHigh, g.yLow, g.yOpen, g.yClose };
    static_assert(sizeof values + sizeof(quint32) == MinuteBar::kScratchSize);
    std::memcpy(b.scratch, values, sizeof values);
    const quint32 c = trendColor;
    std::memcpy(b.scratch + sizeof values, &c, sizeof c);
}

// Splits code-page bytes into lines of at most `width` bytes without cutting
// a double-byte character (lead bytes are 0x81 and up in Big5 and GBK).
QList<QByteArray> wrapBytes(const QByteArray& text, int width)
{
    QList<QByteArray> lines;
    qsizetype start = 0, i = 0;
    while (i < text.size()) {
        // A byte of 0x81 or more starts a two-byte character unless it is the last byte, which is
        // taken alone. For example, with width 4 and bytes A, lead, trail, B, lead, trail, the
        // first line holds A, the pair and B (4 bytes). The second pair would make 6, so it starts
        // the second line.
        const int len = (quint8(text[i]) >= 0x81 && i + 1 < text.size()) ? 2 : 1;
        if (i + len - start > width) {
            lines << text.mid(start, i - start);
            start = i;
        }
        i += len;
    }
    if (i > start)
        lines << text.mid(start);
    return lines;
}

} // namespace

// The font family is read from the default QFont once. layout() rebuilds m_font only when the
// family or the pixel size differ from it.
MinuteChartRenderer::MinuteChartRenderer(C_K_CHART_MIN& chart, QImage* target)
    : m_chart(chart)
    , m_target(target)
    , m_family(QFont().family())
{
}

QString MinuteChartRenderer::ed(const char* traditional, const char* simplified) const
{
    return QString::fromUtf8(m_chart.simplifiedEdition() ? simplified : traditional);
}

QString MinuteChartRenderer::price(double p) const
{
    // The decimals are clamped to 0..kMaxDecimals, so the precision stays in range whatever value
    // the chart holds, including one read from a cache header.
    return QString::number(fin(p), 'f', std::clamp(m_chart.decimals(), 0, C_K_CHART_MIN::kMaxDecimals));
}

int MinuteChartRenderer::firstVisible() const
{
    const int n = m_chart.count();
    // The result is clamped into 0..n-1, which gives 0 when there are no bars.
    return std::clamp(m_chart.firstVisible(), 0, std::max(0, n - 1));
}

bool MinuteChartRenderer::layout(int w, int h)
{
    // The font pixel size follows the height only. For example, h = 600 gives 600/40 + 2 = 17,
    // which is bold since 17 >= 10.
    const int size = h / 40 + 2;
    K_CHAR_FRAME_INFO& info = m_info;
    // The font and what it measures follow the height only.
    if (m_font.family() != m_family || m_font.pixelSize() != std::max(1, size)) {
        m_font = QFont(m_family);
        m_font.setPixelSize(std::max(1, size));
        m_font.setBold(size >= 10);
        const QFontMetrics fm(m_font);
        info.textHeight = fm.height();
        // The readout column is kReadoutChars times the advance of one CJK character in this font.
        m_readoutCharWidth = fm.horizontalAdvance(QStringLiteral("日"));
        info.priceLabelWidth = fm.horizontalAdvance(QStringLiteral("00000.00")) + 3;
    }
    info.imageWidth = w;
    info.imageHeight = h;
    info.fontSize = size;
    info.fontBold = size >= 10 ? 1 : 0;
    info.readoutWidth = kReadoutChars * m_readoutCharWidth;
    info.chartWidth = w - info.readoutWidth;
    info.titleHeight = info.textHeight + 2;
    info.priceAreaTop = m_topPanel + info.titleHeight;
    const KChartSwitches& sw = info.switches;
    // The sub-pane units are storage 1, energy 4 (or 3 when the big investors are folded) and bar
    // trend 1. With all three on and no folding, that gives 6.
    const int units = (sw.storageMarks ? 1 : 0) + (sw.energyMarks ? (m_chart.foldsBigInvestors() ? 3 : 4) : 0)
        + (sw.barTrend ? 1 : 0);
    splitSubPanes(info, h - info.priceAreaTop, units);
    // Minute charts have no volume pane.
    info.volumePaneHeight = 0;
    // A false result stops draw() before anything is painted, for example when the readout column
    // is at least as wide as the image.
    return w > 0 && h > 0 && info.chartWidth > 0 && info.priceAreaHeight > 0;
}

void MinuteChartRenderer::placeBars()
{
    const std::span<const MinuteBar> bars = m_chart.bars();
    const int n = int(bars.size());
    const int first = firstVisible();
    // The price range: highs, lows (0 ignored), decision prices and positive
    // navigation prices of the bars in view.
    double top = -INFINITY, bottom = INFINITY;
    // Zero, negative and non-finite values are ignored, so a bar without a navigation price does
    // not pull the bottom down to 0.
    auto widen = [&](double v) {
        if (v > 0 && std::isfinite(v)) {
            top = std::max(top, v);
            bottom = std::min(bottom, v);
        }
    };
    for (int i = first; i < n; ++i) {
        const MinuteBar& b = bars[std::size_t(i)];
        widen(b.high);
        widen(b.low);
        widen(b.decisionPrice);
        widen(b.navigationPrice);
    }
    setPriceScale(m_info, top, bottom, kMargin);

    // The day chart's slots without magnifier: a fixed step, and bars that
    // would share the pixel column of the bar before draw nothing of their
    // own. The centre is the middle of the step.
    layoutBarsHorizontally(m_geometry, n, first, m_info.chartWidth, Magnifier {});
    // m_columns is filled here, starting from the first visible bar. The decision line and the
    // sub-panes walk only these bar indices.
    findColumnStarts(m_geometry, first, m_columns);
    for (int i = first; i < n; ++i) {
        const MinuteBar& b = bars[std::size_t(i)];
        BarGeometry& g = m_geometry[std::size_t(i)];
        g.centre = g.left + g.step / 2;
        // A non-finite price is placed at the row that priceToY gives for price 0.
        g.yHigh = priceToY(m_info, fin(b.high));
        g.yLow = priceToY(m_info, fin(b.low));
        g.yOpen = priceToY(m_info, fin(b.open));
        g.yClose = priceToY(m_info, fin(b.close));
    }
}

bool MinuteChartRenderer::draw()
{
    // These are reset first so that an early return leaves SelectBarAt refusing to act. A cursor
    // XORed onto the old picture is then never XORed again.
    m_drawn = false;
    m_cursorX = -1;
    if (!m_target || m_target->isNull())
        return false;
    const int w = m_target->width(), h = m_target->height();
    if (!layout(w, h))
        return false;
    const std::span<MinuteBar> bars = m_chart.barArray();
    const int n = int(bars.size());
    // With no bars the image is only cleared and the readout emptied. The function still returns
    // false even though the image has changed.
    if (n == 0) {
        m_target->fill(QColor(m_palette.back));
        m_readout.clear();
        m_selected = -1;
        return false;
    }
    fillBackground();
    // A whole pass: the readout is written again (from its pictures).
    m_readoutBlock.forget();
    ComputeMinuteMarks(bars, m_chart.simplifiedEdition());
    // m_steps holds one step per bar. drawCandlesAndMarks and readoutLines index it by bar.
    m_steps = walkMinuteSignals(bars);
    placeBars();

    QPainter p(m_target);
    {
        // The block ends the DirectFill before the painter's text and pane drawing below.
        DirectFill fill(m_target, QRect(0, m_info.priceAreaTop, m_info.chartWidth, m_info.priceAreaHeight), &p);
        drawTrendColumns(fill);
        drawCandlesAndMarks(fill);
        drawDecisionLine(fill);
    }
    drawExtremes(p);
    drawTitle(p);
    drawSubPanes(p);
    p.end();
    m_info.freshlyDrawn = 1;
    m_drawn = true;

    const int first = firstVisible();
    // The last real bar is the one before the forecast bar. For example, n = 50 gives 48, or the
    // first visible bar if that is later.
    const int lastReal = std::max(first, n - 2);
    // A pending select-last (set after a cache load) or the lack of a prior selection picks that
    // bar. Otherwise the previous selection is kept, clamped into the visible range.
    if (m_chart.selectLastPending() || m_selected < 0)
        m_selected = lastReal;
    const int bar = std::clamp(m_selected, first, n - 1);
    m_selected = -1; // a fresh picture: the readout is written again
    pointAt(bar);
    return true;
}

void MinuteChartRenderer::fillBackground()
{
    // Only what nothing else paints: the title band, the sub-panes and the
    // readout column (from the title down) paint their own.
    const K_CHAR_FRAME_INFO& info = m_info;
    const int panesBottom = info.subPaneTop + info.subPaneUnits * info.subPaneUnitHeight;
    // The panes count only when taller than 2 pixels, the same test drawSubPanes uses.
    const bool panes = info.subPaneUnits > 0 && info.subPaneUnitHeight > 2;
    // The direct fill is used only on 32-bit images; any other depth gets a whole-image fill
    // instead.
    if (m_target->depth() != 32) {
        m_target->fill(QColor(m_palette.back));
        return;
    }
    DirectFill fill(m_target, m_target->rect(), nullptr);
    const QRgb back = m_palette.back;
    fill.fill(QRect(0, 0, info.imageWidth, m_topPanel), back);
    fill.fill(
        QRect(0, info.priceAreaTop, info.chartWidth, (panes ? info.subPaneTop : info.imageHeight) - info.priceAreaTop),
        back);
    if (panes)
        fill.fill(QRect(0, panesBottom, info.chartWidth, info.imageHeight - panesBottom), back);
}

void MinuteChartRenderer::drawTrendColumns(DirectFill& fill)
{
    const std::span<MinuteBar> bars = m_chart.barArray();
    const int n = int(bars.size());
    const int top = m_info.priceAreaTop, bottom = m_info.priceAreaTop + m_info.priceAreaHeight - 1;
    // previous starts at 0, so a first bar whose navigation equals its close counts as down unless
    // trendUp is 0.
    QRgb previous = 0;
    // Every bar gets its color and scratch written, including bars before the view and bars
    // sharing a column. Only visible column-start bars are actually painted.
    for (int i = 0; i < n; ++i) {
        MinuteBar& b = bars[std::size_t(i)];
        const BarGeometry& g = m_geometry[std::size_t(i)];
        QRgb color = 0;
        const double nav = b.navigationPrice;
        if (nav != 0 && std::isfinite(nav)) {
            // An equal close keeps the color of the column before.
            const bool up = nav < b.close || (nav == b.close && previous == m_palette.trendUp);
            color = up ? m_palette.trendUp : m_palette.trendDown;
            if (m_info.switches.trend && i >= firstVisible() && !g.shared) {
                const int width = std::max(2, int(g.step) + 1);
                const int x = px(g.centre) - width / 2;
                const int y = px(priceToY(m_info, nav));
                // A rising column runs from the navigation row down to the price area's bottom,
                // and a falling one up to its top. The width is the step plus one, with a minimum
                // of 2.
                fill.fill(x, y, x + width - 1, up ? bottom : top, color);
            }
        }
        // A bar without a navigation price stores 0 here, so the rule for an equal close starts
        // again after such a gap.
        previous = color;
        writeScratch(b, g, color);
    }
}

void MinuteChartRenderer::drawCandlesAndMarks(DirectFill& fill)
{
    const std::span<MinuteBar> bars = m_chart.barArray();
    const KChartSwitches& sw = m_info.switches;
    const int n = int(bars.size());
    for (int i = firstVisible(); i < n; ++i) {
        MinuteBar& b = bars[std::size_t(i)];
        const BarGeometry& g = m_geometry[std::size_t(i)];
        // alertShown is cleared on every visible bar, shared ones included. It is set again only
        // where a buy or sell arrow is drawn.
        b.alertShown = 0;
        if (g.shared)
            continue;
        // Bars sharing this pixel column are drawn with it: the wick spans
        // the highest high and the lowest low of them all.
        double yHigh = g.yHigh, yLow = g.yLow;
        // Rows grow downward, so the highest high is the smallest y and the lowest low the
        // largest.
        for (int j = i + 1; j < n && m_geometry[std::size_t(j)].shared; ++j) {
            yHigh = std::min(yHigh, m_geometry[std::size_t(j)].yHigh);
            yLow = std::max(yLow, m_geometry[std::size_t(j)].yLow);
        }
        const bool rising = b.open < b.close;
        QRgb color = rising ? m_palette.up : b.open > b.close ? m_palette.down : m_palette.center;
        // The forecast bar's color overrides the rising, falling or flat color.
        if (i == n - 1)
            color = kForecastColor;
        const int cx = px(g.centre);
        fill.fill(cx, px(yHigh), cx, px(yLow), color);
        // Rising bodies are drawn as hollow frames and the others filled. A flat body is still at
        // least one pixel tall and wide.
        if (g.body >= 1) {
            const int y0 = px(std::min(g.yOpen, g.yClose)), y1 = px(std::max(g.yOpen, g.yClose));
            const QRect body(px(g.left), y0, std::max(1, int(g.body)), std::max(1, y1 - y0 + 1));
            if (rising)
                fill.frame(body, color);
            else
                fill.fill(body, color);
        }
        const GlyphPlace place { g.centre, g.yHigh, g.yLow, g.step };
        // No step glyphs are drawn on the first bar or the forecast bar. Only kinds 0 and 1, the
        // arrows, mark the bar as alerted.
        if (sw.buySellMarks && i > 0 && i < n - 1) {
            for (int kind : m_steps[std::size_t(i)].kinds) {
                if (kind < 0)
                    continue;
                drawGlyph(fill, glyphShape(kind), place, m_palette.buyArrow, m_palette.sellArrow, 0);
                if (kind <= 1)
                    b.alertShown = 1;
            }
        }
        // A U mark draws the sell-side ring (kind 6) and a D mark the buy-side ring (kind 7).
        if (sw.headFundusMarks && (b.markCode == 'U' || b.markCode == 'D'))
            drawGlyph(fill, glyphShape(b.markCode == 'U' ? 6 : 7), place, m_palette.buyArrow, m_palette.sellArrow, 0);
    }
}

void MinuteChartRenderer::drawDecisionLine(DirectFill& fill)
{
    if (!m_info.switches.decision)
        return;
    const std::span<const MinuteBar> bars = m_chart.bars();
    bool havePrev = false;
    QPointF prev;
    // Only column-start bars are joined, so bars sharing a pixel column add no segments.
    for (const int i : m_columns) {
        const double d = bars[std::size_t(i)].decisionPrice;
        if (d == 0 || !std::isfinite(d)) { // no decision price: the line breaks
            havePrev = false;
            continue;
        }
        const QPointF pt(m_geometry[std::size_t(i)].centre, priceToY(m_info, d));
        if (havePrev)
            fill.line(prev, pt, m_palette.decision);
        prev = pt;
        havePrev = true;
    }
}

void MinuteChartRenderer::drawExtremes(QPainter& p)
{
    const std::span<const MinuteBar> bars = m_chart.bars();
    int hi = -1, lo = -1;
    for (int i = firstVisible(); i < int(bars.size()); ++i) {
        const MinuteBar& b = bars[std::size_t(i)];
        // The test also fails for NaN, so bars whose high or low is missing, non-positive or NaN
        // are skipped. If no bar is left, nothing is drawn.
        if (!(b.high > 0) || !(b.low > 0))
            continue;
        // The strict comparisons keep the earliest bar when two bars tie.
        if (hi < 0 || b.high > bars[std::size_t(hi)].high)
            hi = i;
        if (lo < 0 || b.low < bars[std::size_t(lo)].low)
            lo = i;
    }
    if (hi < 0)
        return;
    QFont f(QStringLiteral("Comic Sans MS"));
    f.setPixelSize(12);
    p.setFont(f);
    // The text is white on a dark background (gray level under 64) and black otherwise.
    p.setPen(qGray(m_palette.back) < 64 ? Qt::white : Qt::black);
    const QFontMetrics fm(f);
    auto place = [&](const QString& text, int x) {
        const int width = fm.horizontalAdvance(text);
        // A label that would run past the chart's right edge minus 3 is shifted left by its width
        // minus 3.
        return x + width > m_info.chartWidth - 3 ? x - (width - 3) : x;
    };
    const QString high = price(bars[std::size_t(hi)].high), low = price(bars[std::size_t(lo)].low);
    const BarGeometry& gh = m_geometry[std::size_t(hi)];
    const BarGeometry& gl = m_geometry[std::size_t(lo)];
    // The high label sits 5 pixels above the high row, and the low label 5 pixels below the low
    // row.
    p.drawText(place(high, px(gh.left)), px(gh.yHigh) - 5 - fm.descent(), high);
    p.drawText(place(low, px(gl.left)), px(gl.yLow) + 5 + fm.ascent(), low);
}

void MinuteChartRenderer::drawTitle(QPainter& p)
{
    const QRect band(0, m_topPanel, m_info.imageWidth, m_info.titleHeight);
    p.fillRect(band, QColor(kSilver));
    p.setFont(m_font);
    p.setPen(Qt::black);
    const STOCK_NAME& stock = m_chart.stock();
    const QString title = QStringLiteral("%1 %2").arg(QString::fromLatin1(m_chart.displayCode()),
                              fromCodePage(stock.nameText(), m_chart.simplifiedEdition()))
        + ed(" %1分線", " %1分线").arg(m_chart.period());
    // The title text starts 42 pixels in from the left edge of the band.
    p.drawText(band.adjusted(42, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
}

void MinuteChartRenderer::drawSubPanes(QPainter& p)
{
    const KChartSwitches& sw = m_info.switches;
    const int h = m_info.subPaneUnitHeight;
    // This is the same test as in fillBackground: panes of 2 pixels or less are not drawn at all.
    if (m_info.subPaneUnits == 0 || h <= 2)
        return;
    const std::span<const MinuteBar> bars = m_chart.bars();
    const std::size_t n = bars.size();
    PaneFrame frame;
    frame.chartWidth = m_info.chartWidth;
    frame.priceBottom = m_info.subPaneTop;
    frame.firstVisible = firstVisible();
    frame.columns = m_columns;
    setPaneBands(frame, m_palette.back);
    // Each series gets one value per bar across the whole series, not just the visible part, with
    // non-finite values stored as 0.
    auto fillValues = [&](PaneSeries& s, auto value) {
        s.values.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            s.values[i] = fin(value(bars[i]));
    };
    int k = 0;
    if (sw.barTrend) {
        PaneSeries& s = m_panes.trend;
        fillValues(s, [](const MinuteBar& b) {
            // The bar trend is the percent of the close above the navigation price. For example,
            // close 10.5 and navigation 10 give 5, which the caption shows as head.
            return (b.close > 0 && b.navigationPrice != 0) ? (b.close - b.navigationPrice) * 100 / b.navigationPrice
                                                           : 0.0;
        });
        s.up = qRgb(225, 150, 0);
        s.down = qRgb(0, 170, 170);
        // k counts pane units and advances by one per pane drawn. paneCaptions walks the panes in
        // the same order to find each caption's top.
        RenderPaneSeries(p, frame, k++, h, std::span(&s, 1), m_geometry, 0);
    }
    if (sw.energyMarks) {
        // The energy sub-panes plot the storage fields, not the energy fields.
        qint32 MinuteBar::*fields[4] = { &MinuteBar::retailStorage, &MinuteBar::midStorage, &MinuteBar::bigStorage,
            &MinuteBar::mainForceStorage };
        for (int c = 0; c < 4; ++c) {
            // Folding drops the third pane, leaving the three units that layout() counted.
            if (c == 2 && m_chart.foldsBigInvestors())
                continue; // folded into the main force
            PaneSeries& s = m_panes.storage[c];
            fillValues(s, [f = fields[c]](const MinuteBar& b) { return double(b.*f); });
            s.line = true;
            s.slopeColored = true;
            s.lineWidth = 2;
            s.up = qRgb(255, 0, 0);
            s.down = qRgb(0, 128, 0);
            RenderPaneSeries(p, frame, k++, h, std::span(&s, 1), m_geometry, PaneCentred);
        }
    }
    if (sw.storageMarks) {
        const int mode = sw.storageMode;
        PaneSeries& move = m_panes.move;
        fillValues(move, [](const MinuteBar& b) { return b.storageMove; });
        const unsigned overlay
            = RenderStorageMove(p, frame, k, h, move, m_panes.moveLine, mode, qRgb(255, 0, 0), m_geometry);
        if (mode == 3 || mode == 4) {
            PaneSeries& s = m_panes.storageTrend;
            fillValues(s, [](const MinuteBar& b) { return b.storageTrend; });
            // A zero last trend value is not drawn.
            s.skipLast = n > 0 && s.values.back() == 0;
            s.line = true;
            s.lineWidth = 2;
            s.up = s.down = qRgb(0, 0, 255);
            RenderPaneSeries(p, frame, k, h, std::span(&s, 1), m_geometry, overlay);
        }
    }
}

std::vector<std::pair<QString, int>> MinuteChartRenderer::paneCaptions(int i) const
{
    // Each caption is paired with the y of its pane's top. The panes are walked in drawSubPanes'
    // order, and nothing is returned when the panes are too low to draw.
    std::vector<std::pair<QString, int>> out;
    const KChartSwitches& sw = m_info.switches;
    const MinuteBar& b = m_chart.bars()[std::size_t(i)];
    const int h = m_info.subPaneUnitHeight;
    if (m_info.subPaneUnits == 0 || h <= 2)
        return out;
    int top = m_info.subPaneTop;
    if (sw.barTrend) {
        const double v = m_panes.trend.values.size() > std::size_t(i) ? m_panes.trend.values[std::size_t(i)] : 0.0;
        // A positive bar trend is labelled head and a negative one fundus, shown with its
        // magnitude.
        const QString value = v >= 0 ? ed("頭%1", "头%1").arg(v, 0, 'f', 2) : ed("底%1", "底%1").arg(-v, 0, 'f', 2);
        out.emplace_back(ed("頭底動向:", "头底动向:") + value.rightJustified(10), top);
        top += h;
    }
    if (sw.energyMarks) {
        const QString labels[4] = { ed("庫存散戶", "库存散户"), ed("庫存實戶", "库存中户"), ed("庫存大戶", "库存大户"),
            ed("庫存主力", "库存主力") };
        const qint32 values[4] = { b.retailStorage, b.midStorage, b.bigStorage, b.mainForceStorage };
        for (int c = 0; c < 4; ++c) {
            if (c == 2 && m_chart.foldsBigInvestors())
                continue;
            out.emplace_back(QStringLiteral("%1:%2").arg(labels[c]).arg(values[c], 10), top);
            top += h;
        }
    }
    if (sw.storageMarks) {
        const int mode = sw.storageMode;
        // Mode 3 shows only the trend caption. Mode 4 shows both, with the trend caption one text
        // height lower.
        if (mode != 3)
            out.emplace_back(
                ed("庫存動向:", "库存动向:") + QStringLiteral("%1").arg(fin(b.storageMove), 10, 'f', 2), top);
        if (mode == 3 || mode == 4)
            out.emplace_back(ed("庫存趨勢:", "库存趋势:") + QStringLiteral("%1").arg(fin(b.storageTrend), 10, 'f', 2),
                top + (mode == 4 ? m_info.textHeight : 0));
    }
    return out;
}

QStringList MinuteChartRenderer::readoutLines(int i) const
{
    const std::span<const MinuteBar> bars = m_chart.bars();
    const MinuteBar& b = bars[std::size_t(i)];
    const bool s = m_chart.simplifiedEdition();
    const STOCK_NAME& stock = m_chart.stock();
    QStringList lines;
    lines << QStringLiteral("%1 %2").arg(QString::fromLatin1(m_chart.displayCode()), fromCodePage(stock.nameText(), s));
    // The forecast bar's label is in the edition's code page.
    lines << fromCodePage(QByteArray(b.timeText, qsizetype(strnlen(b.timeText, MinuteBar::kTimeTextSize))), s);
    lines << ed(" %1分線", " %1分线").arg(m_chart.period());
    lines << ed("決策價:", "决策价:") + price(b.decisionPrice);
    lines << ed("導航線:", "导航线:") + price(b.navigationPrice);
    lines << ed("開:", "开:") + price(b.open);
    lines << ed("高:", "高:") + price(b.high);
    lines << ed("低:", "低:") + price(b.low);
    // The first bar compares with itself, which gives a change of 0 shown with a + sign.
    const double prevClose = i > 0 ? bars[std::size_t(i - 1)].close : b.close;
    const double change = fin(b.close - prevClose);
    lines << ed("收:", "收:") + price(b.close) + QLatin1Char('(') + (change >= 0 ? QStringLiteral("+") : QString())
            + price(change) + QLatin1Char(')');

    // The status: the walk's position up to this bar and its signal.
    const MinuteSignalStep step
        = i < int(m_steps.size()) ? m_steps[std::size_t(i)] : walkMinuteSignals(bars.first(std::size_t(i) + 1)).back();
    QString status;
    if (step.taken) {
        status = minuteStatusText(
            b.signalText, minuteMarginWording(stock.kind, stock.market), m_chart.simplifiedEdition());
        double middle = (fin(b.high) + fin(b.low)) / 2;
        // For numeric codes in the traditional edition only, the middle price is rounded to a
        // tick.
        if (m_chart.stockClass().numericCode && !s)
            middle = RoundToTick(middle, m_chart.stockClass().warrantLike, false);
        status += QLatin1Char(' ') + price(middle);
    }
    lines << ed("狀態：", "状态：") + status;
    lines << minuteBreakTexts(b.markCode, price(b.breakLevel), s);
    const QByteArray note(b.note, qsizetype(strnlen(b.note, MinuteBar::kNoteSize)));
    // The note is wrapped by bytes before decoding so that no double-byte character is split.
    for (const QByteArray& line : wrapBytes(note, kNoteBytesPerLine))
        lines << fromCodePage(line, s);
    lines << minuteForceStatus(b, s);
    const QString verdict = minuteEnergyVerdict(bars, i, step.position, s);
    if (!verdict.isEmpty())
        lines << verdict;
    return lines;
}

void MinuteChartRenderer::drawReadout(int i)
{
    const QRect column(m_info.chartWidth, m_info.priceAreaTop, m_info.imageWidth - m_info.chartWidth,
        m_info.imageHeight - m_info.priceAreaTop);
    m_texts.setFont(kReadoutSlot, m_font);
    const QRgb ink = qGray(m_palette.back) < 64 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    // The texts start 2 pixels inside the column and wrap 4 pixels short of its width.
    const int x = m_info.chartWidth + 2, width = column.width() - 4;
    const int lineHeight = m_info.textHeight + 5;
    const int ascent = m_texts.ascent(kReadoutSlot);
    std::vector<PlacedText> placed;
    m_readout.clear();
    int y = m_info.priceAreaTop + 2;
    // Long texts wrap at the column's width.
    for (const QString& text : readoutLines(i)) {
        m_readout << text;
        QString rest = text;
        do {
            qsizetype take = rest.size();
            // Characters are dropped from the end until the piece fits. At least one character is
            // always taken, so a very narrow column still makes progress.
            while (take > 1 && m_texts.width(kReadoutSlot, rest.left(take)) > width)
                --take;
            placed.push_back({ x, y + ascent, ink, rest.left(take) });
            rest = rest.mid(take);
            y += lineHeight;
        } while (!rest.isEmpty());
    }
    // The sub-pane values beside their panes, below the texts above and
    // never over each other when the panes are lower than a line.
    for (const auto& [text, top] : paneCaptions(i)) {
        m_readout << text;
        y = std::max(top, y);
        placed.push_back({ x, y + ascent, ink, text });
        // Captions advance by the bare text height, not the 5-pixel-padded line height used for
        // the texts above.
        y += m_info.textHeight;
    }
    QPainter p(m_target);
    m_readoutBlock.draw(*m_target, p, m_texts, kReadoutSlot, column, m_palette.back, std::move(placed));
}

void MinuteChartRenderer::drawCursor(int i)
{
    const int top = m_info.priceAreaTop;
    // The cursor spans the price area and all the sub-panes.
    const int bottom = m_info.subPaneTop + m_info.subPaneUnits * m_info.subPaneUnitHeight - 1;
    // XORing the same column twice restores its pixels, so the old column is cleared before the
    // new one is drawn. After draw() resets m_cursorX to -1, the fresh image has no old cursor to
    // clear.
    if (m_cursorX >= 0)
        xorColumn(*m_target, m_cursorX, top, bottom, kSilver);
    m_cursorX = px(m_geometry[std::size_t(i)].centre);
    xorColumn(*m_target, m_cursorX, top, bottom, kSilver);
}

bool MinuteChartRenderer::SelectBarAt(bool fromMouse, int x, int y)
{
    const int n = m_chart.count();
    // This needs a completed pass, geometry for every bar, and at least one real bar besides the
    // forecast bar.
    if (!m_drawn || !m_target || n < 2 || int(m_geometry.size()) != n)
        return false;
    // The mouse position is remembered only inside the chart area and the price area, for pointAt
    // and the plus and minus keys.
    if (x >= 0 && x < m_info.chartWidth)
        m_mouseX = x;
    if (y >= m_info.priceAreaTop && y < m_info.priceAreaTop + m_info.priceAreaHeight)
        m_mouseY = y;
    int found = -1;
    for (int i = firstVisible(); i < n; ++i) {
        const BarGeometry& g = m_geometry[std::size_t(i)];
        // The first slot containing x wins. An x outside every slot returns false and leaves the
        // cursor and the readout as they were.
        if (g.left <= x && x < g.right) {
            found = i;
            break;
        }
    }
    if (found < 0)
        return false;
    drawCursor(found);
    // A mouse move within the same bar only moves the cursor. Calls from pointAt always rewrite
    // the readout.
    if (found != m_selected || !fromMouse)
        drawReadout(found);
    m_selected = found;
    return true;
}

void MinuteChartRenderer::pointAt(int i)
{
    if (i < 0 || i >= int(m_geometry.size()))
        return;
    // The remembered mouse row is kept; without one, the middle of the price area is used.
    const int y = m_mouseY >= m_info.priceAreaTop ? m_mouseY : m_info.priceAreaTop + m_info.priceAreaHeight / 2;
    SelectBarAt(false, int(m_geometry[std::size_t(i)].centre), y);
}

bool MinuteChartRenderer::HandleKey(int key)
{
    const int n = m_chart.count();
    const int first = firstVisible();
    // Scrolling changes the first visible bar and redraws the whole chart, and that pass selects a
    // bar again.
    auto scroll = [&](int to) {
        m_chart.setFirstVisible(std::max(0, to));
        m_chart.RedrawMinute();
    };
    switch (key) {
    case Qt::Key_End:
        // End goes to the last real bar, not the forecast bar.
        pointAt(n - 2);
        return true;
    case Qt::Key_Home:
        pointAt(first);
        return true;
    case Qt::Key_Left:
        if (m_selected > first) {
            pointAt(m_selected - 1);
            return true;
        }
        scroll(first - 10); // at the first bar in view: as Down
        return true;
    case Qt::Key_Right:
        // Right may reach the forecast bar at n - 1.
        pointAt(std::min(m_selected + 1, n - 1));
        return true;
    case Qt::Key_Up:
        // Up moves forward by 10 bars but starts no later than n - 15, leaving at least 15 bars in
        // view. Both directions stop at 0.
        scroll(std::min(first + 10, n - 15));
        return true;
    case Qt::Key_Down:
        scroll(first - 10);
        return true;
    case Qt::Key_Plus:
    case Qt::Key_Minus: {
        // Plus moves the remembered row up one pixel and Minus moves it down, only within the
        // price area. The current bar is then selected again to refresh the readout.
        const int y = m_mouseY + (key == Qt::Key_Plus ? -1 : 1);
        if (y >= m_info.priceAreaTop && y < m_info.priceAreaTop + m_info.priceAreaHeight)
            m_mouseY = y;
        if (m_selected >= 0)
            pointAt(m_selected);
        return true;
    }
    default:
        return false;
    }
}

} // namespace vxap
