/*
 * Draws the tick chart into the target image. Each draw() derives the font and layout from the
 * image size, computes each half's band, levels, tick positions and hour lines, then either
 * repaints everything or, in the full chart, only the strip of columns whose ticks changed.
 * m_damage is given a frame key and packed per-tick keys; a partial pass needs its beginPass to
 * accept the key and the changed range to be narrow. The selection line is XORed on and off, the
 * quote panel is drawn by m_panel, and every write adds to m_dirty.
 */
#include "charts/TickChartRenderer.h"

#include "charts/C_K_CHART.h"
#include "charts/DirectFill.h"
#include "foundation/EditionText.h"
#include "platform/Logging.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace vxap {

namespace {

using namespace tickcolor;
// The text and title slots are the quote panel's, shared through m_texts; slot 2 holds the hour
// labels' font, sized to the margin.
constexpr int kTextSlot = TickQuotePanel::kTextSlot;
constexpr int kTitleSlot = TickQuotePanel::kTitleSlot;
constexpr int kHourSlot = 2;

// What a partial redraw compares of each tick slot.
struct TickKey {
    qint32 time;
    quint32 volume;
    double price;
    double average;
};
static_assert(sizeof(TickKey) == 24);

int clampedDecimals(const TickSeries& s)
{
    // Kept to 0..8 so the printf precision and the price rows stay bounded whatever decimals the
    // stock record gives.
    return std::clamp(int(s.stock().decimals), 0, 8);
}

QString percentText(double v, double close)
{
    // Example: 10.5 over a close of 10 gives "5.00%"; a close that is not positive gives "0.00%".
    return QString::asprintf("%.2f%%", close > 0 ? (v - close) * 100 / close : 0.0);
}

struct GridLine {
    int volume;
    int y;
};

// The volume pane's grid: k = pane height / L lines, line i at V x i / k
// in steps of 10 from a largest volume of 500 and of 5 from 100; none at 0.
std::vector<GridLine> volumeGrid(const TickPaneLayout& pane, quint32 largest, int lineHeight)
{
    std::vector<GridLine> grid;
    const int height = pane.volumeBottom - pane.volumeTop;
    if (largest == 0 || height <= 0)
        return grid;
    const double scale = double(height) / largest;
    const int k = height / std::max(1, lineHeight);
    for (int i = 1; i < k; ++i) {
        qint64 v = qint64(largest) * i / k;
        if (largest >= 500)
            v -= v % 10;
        else if (largest >= 100)
            v -= v % 5;
        if (v != 0)
            grid.push_back({ int(v), pane.volumeBottom - int(double(v) * scale) });
    }
    return grid;
}

template <class T> void appendRaw(QByteArray& key, const T& v)
{
    // Appends the value's raw bytes, so any change in it changes the frame key.
    key.append(reinterpret_cast<const char*>(&v), qsizetype(sizeof v));
}

} // namespace

TickChartRenderer::TickChartRenderer(C_TICK_CHART& chart, QImage* target)
    : m_chart(chart)
    , m_target(target)
    , m_family(QFont().family())
{
}

bool TickChartRenderer::chartDrawable(const TickSeries& s) const
{
    // A half is drawn only with at least one tick and a positive, finite close (quote value 8),
    // from which the band and the percentages are taken.
    return s.count > 0 && s.quote.value(8) > 0 && std::isfinite(s.quote.value(8));
}

TickBandRules TickChartRenderer::rules(const TickSeries& s) const
{
    TickBandRules r;
    r.decimals = clampedDecimals(s);
    r.small = m_chart.mode() == C_TICK_CHART::Small;
    // Tick-based rules apply only to numeric codes outside the simplified edition.
    r.onTicks = s.numericCode && !m_chart.simplifiedEdition();
    r.warrantLike = s.warrantLike;
    return r;
}

TickPane TickChartRenderer::pricePane(int half) const
{
    const TickPaneLayout& l = m_layout.panes[std::size_t(half)];
    return TickPane { l.priceTop, l.priceBottom, l.area.top(), m_layout.lineHeight };
}

int TickChartRenderer::priceY(double price, C_TICK_CHART::Half half) const
{
    const TickSeries& s = m_chart.series(half);
    return tickPriceY(m_bands[half], pricePane(half), price, clampedDecimals(s));
}

quint32 TickChartRenderer::largestVolume(const TickSeries& s) const
{
    quint32 v = 0;
    for (int i = 0; i < s.count && std::size_t(i) < s.ticks.size(); ++i)
        v = std::max(v, s.ticks[std::size_t(i)].volume);
    return v;
}

void TickChartRenderer::placeTicks(TickSeries& s, const TickPaneLayout& pane, int half)
{
    // Slot x is taken over all n records, of which the first count are placed.
    const int n = int(s.ticks.size());
    const int count = std::min(s.count, n);
    const TickRows rows(m_bands[std::size_t(half)], pricePane(half), clampedDecimals(s));
    std::vector<int>& averageY = m_averageY[std::size_t(half)];
    averageY.resize(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        TickRecord& t = s.ticks[std::size_t(i)];
        t.left = tickSlotX(pane, i, n);
        // The pointer finds the first tick of a column shared by several.
        t.right = std::max(t.left + 1, tickSlotX(pane, i + 1, n));
        // A tick without a positive price keeps y = 0 and the lines skip it; the average's row is
        // kept apart in m_averageY.
        t.y = t.price > 0 ? rows.y(t.price) : 0;
        averageY[std::size_t(i)] = t.average > 0 ? rows.y(t.average) : 0;
    }
}

std::vector<TickChartRenderer::HourLine> TickChartRenderer::hourLines(const TickSeries& s, const TickPaneLayout& pane)
{
    std::vector<HourLine> lines;
    const int n = int(s.ticks.size());
    const int count = std::min(s.count, n);
    const int gap = m_texts.width(kTextSlot, QStringLiteral("00:"));
    qint64 hour = -1;
    // Half the smallest int keeps x - lastX from overflowing, so the first hour always passes the
    // gap test.
    int lastX = std::numeric_limits<int>::min() / 2;
    for (int i = 0; i < count; ++i) {
        const TickRecord& t = s.ticks[std::size_t(i)];
        if (t.time <= 0)
            continue;
        // A line marks the first timed tick of each new hour count; ticks with no time are passed
        // over.
        const qint64 h = t.time / 3600;
        if (h == hour)
            continue;
        hour = h;
        int next = i + 1;
        while (next < count && s.ticks[std::size_t(next)].time <= 0)
            ++next;
        if (next < count && qint64(s.ticks[std::size_t(next)].time) - t.time > 3600)
            continue; // a gap follows: no line for an hour that hardly began
        const int x = tickSlotX(pane, i, n);
        // Lines closer than the width of "00:" are dropped so their labels do not overlap.
        if (x - lastX < gap)
            continue;
        // The label is the hour of the day, from the seconds past the last whole day.
        lines.push_back({ x, int((t.time % 86400) / 3600) });
        lastX = x;
    }
    return lines;
}

void TickChartRenderer::computeScales()
{
    m_hours.clear();
    m_maxVolume = 0;
    for (int half = 0; half < m_layout.paneCount; ++half) {
        TickSeries& s = m_chart.series(C_TICK_CHART::Half(half));
        const std::size_t h = std::size_t(half);
        // Each half is reset first, so a half that cannot be drawn keeps an empty band and levels
        // for frameKey and the drawing.
        m_drawable[h] = chartDrawable(s);
        m_bands[h] = TickBand {};
        m_levels[h] = TickLevels {};
        if (!m_drawable[h])
            continue;
        const TickBandRules r = rules(s);
        const std::span<const TickRecord> ticks(
            s.ticks.data(), std::size_t(std::min<int>(s.count, int(s.ticks.size()))));
        m_bands[h] = tickBand(ticks, s.quote.value(8), r);
        m_levels[h] = tickLevels(m_bands[h], pricePane(half), r);
        placeTicks(s, m_layout.panes[h], half);
        // Only the full chart has hour lines and a volume pane, and it has one half, so these come
        // from it.
        if (m_chart.mode() == C_TICK_CHART::Full) {
            m_hours = hourLines(s, m_layout.panes[h]);
            m_maxVolume = largestVolume(s);
        }
    }
}

QByteArray TickChartRenderer::frameKey() const
{
    // Holds what a whole pass draws from all ticks together: size, font, edition, each half's
    // band, levels, code and decimals, the largest volume and the hour lines. The ticks themselves
    // are compared apart, one TickKey each; draw() passes this key to m_damage.beginPass, whose
    // result a partial pass needs.
    QByteArray key;
    appendRaw(key, m_layout.width);
    appendRaw(key, m_layout.height);
    appendRaw(key, m_layout.fontSize);
    appendRaw(key, m_chart.simplifiedEdition());
    key.append(m_family.toUtf8());
    for (int half = 0; half < m_layout.paneCount; ++half) {
        const std::size_t h = std::size_t(half);
        const TickSeries& s = m_chart.series(C_TICK_CHART::Half(half));
        appendRaw(key, m_drawable[h]);
        appendRaw(key, m_bands[h]);
        appendRaw(key, s.ticks.size());
        appendRaw(key, s.stock().decimals);
        key.append(s.stock().codeText());
        for (const std::vector<double>* v : { &m_levels[h].below, &m_levels[h].above }) {
            appendRaw(key, v->size());
            key.append(reinterpret_cast<const char*>(v->data()), qsizetype(v->size()) * qsizetype(sizeof(double)));
        }
    }
    appendRaw(key, m_maxVolume);
    for (const HourLine& l : m_hours)
        appendRaw(key, l);
    return key;
}

void TickChartRenderer::drawPlot(QPainter& p, int half, const QRect& mask)
{
    const TickPaneLayout& pane = m_layout.panes[std::size_t(half)];
    const TickSeries& s = m_chart.series(C_TICK_CHART::Half(half));
    const std::size_t h = std::size_t(half);
    const bool small = m_chart.mode() == C_TICK_CHART::Small;
    const QRect plot(QPoint(pane.left, pane.area.top()), QPoint(pane.right - 1, pane.volumeBottom - 1));
    DirectFill f(m_target, plot, &p, mask);
    // A partial redraw first clears the masked part of the plot to the background, since
    // everything in it is drawn again.
    if (!mask.isEmpty())
        f.fill(mask & plot, kBackground);
    if (!m_drawable[h])
        return;
    const int right = pane.lineRight - 1;
    // The previous close, 3 pixels wide, and the levels.
    const int yClose = priceY(s.quote.value(8), C_TICK_CHART::Half(half));
    f.fill(pane.lineLeft, yClose - 1, right, yClose + 1, kRed);
    for (const std::vector<double>* levels : { &m_levels[h].below, &m_levels[h].above })
        for (double v : *levels)
            f.dottedRow(pane.lineLeft, right, priceY(v, C_TICK_CHART::Half(half)), kRed);
    for (const HourLine& l : m_hours)
        f.fill(l.x, 0, l.x, pane.volumeBottom - 1, kHourLine);

    // The average, then the price.
    const int count = std::min(s.count, int(s.ticks.size()));
    const int width = small ? 1 : 2;
    // The mask is widened by the line width and a pixel on each side, so segments crossing its
    // edges are redrawn whole; with no mask the bounds let every tick through.
    const int maskLeft = mask.isEmpty() ? std::numeric_limits<int>::min() : mask.left() - width - 1;
    const int maskRight = mask.isEmpty() ? std::numeric_limits<int>::max() : mask.right() + width + 1;
    const QRect lineClip(QPoint(pane.lineLeft, pane.priceTop), QPoint(pane.lineRight, pane.priceBottom - 1));
    DirectFill lines(m_target, lineClip, &p, mask);
    // A partial redraw starts at the last drawn tick before the mask.
    int first = 0;
    if (!mask.isEmpty()) {
        const auto ticks = s.ticks.begin();
        // The search relies on t.left rising with the index, as tickSlotX makes it.
        first = int(
            std::partition_point(ticks, ticks + count, [&](const TickRecord& t) { return t.left < maskLeft; }) - ticks);
        if (first > 0)
            --first;
        // It then backs up to a tick with both price and average, so both lines resume from a
        // point left of the mask.
        while (first > 0 && !(s.ticks[std::size_t(first)].price > 0 && s.ticks[std::size_t(first)].average > 0))
            --first;
    }
    const std::vector<int>& averageY = m_averageY[h];
    auto polyline = [&](bool average, QRgb color) {
        bool have = false;
        QPoint last;
        for (int i = first; i < count; ++i) {
            const TickRecord& t = s.ticks[std::size_t(i)];
            if (!((average ? t.average : t.price) > 0))
                continue;
            const QPoint point(t.left, average ? averageY[std::size_t(i)] : t.y);
            // Tested before drawing: the segment to the first point past the mask is still drawn,
            // and the loop stops at the next one.
            if (last.x() > maskRight)
                break;
            // Segments that end left of the widened mask are left alone.
            if (have && point.x() >= maskLeft)
                lines.line(last, point, color, width);
            last = point;
            have = true;
        }
    };
    polyline(true, kOrange);
    polyline(false, kWhite);

    // The small chart has no volume pane, and with no volume there is no scale.
    if (small || m_maxVolume == 0)
        return;
    const int paneHeight = pane.volumeBottom - pane.volumeTop;
    const double scale = double(paneHeight) / m_maxVolume;
    for (const GridLine& line : volumeGrid(pane, m_maxVolume, m_layout.lineHeight))
        f.dottedRow(pane.lineLeft, right, line.y, kRed);
    for (int i = first; i < count; ++i) {
        const TickRecord& t = s.ticks[std::size_t(i)];
        if (t.left > maskRight)
            break;
        if (t.volume == 0 || t.left < maskLeft)
            continue;
        // A one-pixel bar up from the bottom row; the largest volume reaches volumeTop.
        f.fill(t.left, pane.volumeBottom - 1, t.left, pane.volumeBottom - int(t.volume * scale), kYellow);
    }
}

void TickChartRenderer::drawLabels(QPainter& p, int half)
{
    const std::size_t h = std::size_t(half);
    if (!m_drawable[h])
        return;
    const TickPaneLayout& pane = m_layout.panes[h];
    const TickSeries& s = m_chart.series(C_TICK_CHART::Half(half));
    const int d = clampedDecimals(s);
    const double close = s.quote.value(8);
    const int textHeight = m_texts.height(kTextSlot);
    auto label = [&](int x, int y, const QString& text, QRgb color) {
        p.setPen(QColor(color));
        // Centres the text on row y: its top goes half the text height above y and the baseline an
        // ascent below that.
        m_texts.draw(p, kTextSlot, x, y - textHeight / 2 + m_texts.ascent(kTextSlot), text);
    };
    auto levelLabels = [&](double v, QRgb color) {
        const int y = priceY(v, C_TICK_CHART::Half(half));
        // Each level gets its price at the plot's left edge and its change from the close just
        // right of the lines.
        label(pane.left + 1, y, QString::asprintf("%.*f", d, v), color);
        label(pane.lineRight + 2, y, percentText(v, close), color);
    };
    levelLabels(close, kWhite);
    for (double v : m_levels[h].above)
        levelLabels(v, kRed);
    for (double v : m_levels[h].below)
        levelLabels(v, kLime);
    if (m_chart.mode() == C_TICK_CHART::Small || m_maxVolume == 0)
        return;
    for (const GridLine& line : volumeGrid(pane, m_maxVolume, m_layout.lineHeight)) {
        const QString text = QString::number(line.volume);
        // Volume labels end 2 pixels left of the lines.
        label(pane.lineLeft - 2 - m_texts.width(kTextSlot, text), line.y, text, kYellow);
    }
}

void TickChartRenderer::drawTitle(QPainter& p, int half)
{
    const TickPaneLayout& pane = m_layout.panes[std::size_t(half)];
    const TickSeries& s = m_chart.series(C_TICK_CHART::Half(half));
    const QByteArray code = s.stock().codeText();
    if (code.isEmpty() && s.count == 0)
        return;
    const int d = clampedDecimals(s);
    const double last = s.quote.value(1), close = s.quote.value(8);
    // The change counts only with both a last price (quote value 1) and a close; otherwise it is 0
    // and the title is white.
    const double change = last > 0 && close > 0 ? last - close : 0.0;
    const double shown = m_percentChange ? (close > 0 ? change * 100 / close : 0.0) : change;
    // Example, 2 decimals, last 10.5, close 10: " 10.50(+0.50)", or in percent mode "
    // 10.50(+5.00%)".
    const QString numbers = m_percentChange ? QString::asprintf(" %.*f(%+.*f%%)", d, last, d, shown)
                                            : QString::asprintf(" %.*f(%+.*f)", d, last, d, shown);
    const DayChartStock names = recordStock(s.stock(), m_chart.simplifiedEdition());
    QString title;
    if (code.isEmpty()) {
        title = fromWire(code) + QLatin1Char(' ') + fromWire(names.name) + numbers;
    } else {
        // The simplified edition shows the market prefix, the other the market name, before the
        // code.
        const QByteArray& prefix = m_chart.simplifiedEdition() ? names.marketPrefix : names.marketName;
        title = fromWire(prefix).trimmed() + fromWire(code) + fromWire(names.name) + numbers;
    }
    p.setPen(QColor(change > 0 ? kUp : change < 0 ? kLime : kWhite));
    // The baseline is the title font's ascent below the pane top, filling the title line.
    m_texts.draw(p, kTitleSlot, pane.left + 2, pane.area.top() + m_texts.ascent(kTitleSlot), title);
}

void TickChartRenderer::drawHourLabels(QPainter& p)
{
    if (m_hours.empty() || m_layout.margin <= 0)
        return;
    // Labels sit from the margin's top, 2 pixels right of their line, as two-digit hours.
    const int top = m_layout.height - m_layout.margin;
    p.setPen(QColor(kWhite));
    for (const HourLine& l : m_hours)
        m_texts.draw(
            p, kHourSlot, l.x + 2, top + m_texts.ascent(kHourSlot), QString::asprintf("%02u", unsigned(l.hour)));
}

void TickChartRenderer::drawPanel(QPainter& p)
{
    if (m_chart.mode() != C_TICK_CHART::Full)
        return;
    TickQuotePanel::Input in;
    in.series = &m_chart.series(C_TICK_CHART::Upper);
    in.selected = m_selected;
    in.simplified = m_chart.simplifiedEdition();
    in.background = kBackground;
    // Only the pixels the panel wrote are added to the dirty region.
    m_dirty += m_panel.draw(*m_target, p, m_texts, m_layout.panel, in);
}

void TickChartRenderer::flipSelectionLine()
{
    const int bottom = m_layout.panes[0].volumeBottom - 1;
    // XOR makes drawing the column twice restore it; m_lineX >= 0 means a line is on the image and
    // this call removes it. Otherwise a line is drawn at the selected tick's left, if that tick
    // exists.
    if (m_lineX >= 0) {
        xorColumn(*m_target, m_lineX, 0, bottom, kSilver);
        m_dirty += QRect(m_lineX, 0, 1, bottom + 1);
        m_lineX = -1;
        return;
    }
    const TickSeries& s = m_chart.series(C_TICK_CHART::Upper);
    if (m_selected < 0 || m_selected >= std::min(s.count, int(s.ticks.size())))
        return;
    m_lineX = s.ticks[std::size_t(m_selected)].left;
    xorColumn(*m_target, m_lineX, 0, bottom, kSilver);
    m_dirty += QRect(m_lineX, 0, 1, bottom + 1);
}

void TickChartRenderer::select(int tick)
{
    // Each flip toggles, so the old line must go before the new one can be drawn.
    if (m_lineX >= 0)
        flipSelectionLine();
    m_selected = tick;
    if (m_drawable[0])
        flipSelectionLine();
    QPainter p(m_target);
    drawPanel(p);
    // The image's key after these writes is recorded, so the next draw() takes only a different
    // key as someone else's drawing.
    m_targetKey = m_target->cacheKey();
}

QRect TickChartRenderer::changedStrip(int lo, int hi) const
{
    const TickSeries& s = m_chart.series(C_TICK_CHART::Upper);
    const TickPaneLayout& pane = m_layout.panes[0];
    const int count = std::min(s.count, int(s.ticks.size()));
    // The lines run to the drawn ticks on either side of the changed ones.
    auto drawnTick = [&](int i) {
        const TickRecord& t = s.ticks[std::size_t(i)];
        return t.price > 0 || t.average > 0;
    };
    // from walks left to the nearest drawn tick before lo, or to 0; to walks right to the nearest
    // drawn tick after hi, or to the last. Example: lo = hi = 100 with ticks 99 and 101 drawn
    // gives 99 to 101.
    int from = std::min(lo, count - 1);
    while (from > 0 && !(from < lo && drawnTick(from)))
        --from;
    int to = std::max(0, std::min(hi, count - 1));
    while (to < count - 1 && !(to > hi && drawnTick(to)))
        ++to;
    const int n = int(s.ticks.size());
    // Three pixels on each side match the widening drawPlot gives a 2-pixel line, kept between the
    // label columns.
    const int x0 = std::max(pane.lineLeft, tickSlotX(pane, std::max(0, from), n) - 3);
    const int x1 = std::min(pane.lineRight, tickSlotX(pane, std::max(0, to), n) + 3);
    if (x1 < x0)
        return {};
    return QRect(QPoint(x0, 0), QPoint(x1, pane.volumeBottom - 1));
}

void TickChartRenderer::draw()
{
    m_dirty = QRegion();
    if (!m_target || m_target->isNull())
        return;
    QElapsedTimer took;
    took.start();
    if (m_target->cacheKey() != m_targetKey)
        m_damage.forget(); // someone else drew on the image
    const int w = m_target->width(), h = m_target->height();
    const C_TICK_CHART::Mode mode = m_chart.mode();
    const QFont font = tickChartFont(mode, m_family, w, h);
    // Fonts are set only when the size-derived font changes; the title slot uses one pixel more.
    if (m_texts.font(kTextSlot) != font) {
        m_texts.setFont(kTextSlot, font);
        QFont larger = font;
        larger.setPixelSize(font.pixelSize() + 1);
        m_texts.setFont(kTitleSlot, larger);
    }
    m_layout = layoutTickChart(mode, w, h, font);
    if (mode == C_TICK_CHART::Full && m_hourMargin != m_layout.margin) {
        // The largest size for which "00:" fits the margin.
        m_hourMargin = m_layout.margin;
        QFont hourFont = font;
        // Steps down from the margin's height until a size's line height fits. Example: a margin
        // of 18 tries 18, 17 and so on, keeping the first size at most 18 rows high, or 1.
        int size = std::max(1, m_layout.margin);
        for (; size > 1; --size) {
            hourFont.setPixelSize(size);
            if (QFontMetrics(hourFont).height() <= m_layout.margin)
                break;
        }
        hourFont.setPixelSize(size);
        m_texts.setFont(kHourSlot, hourFont);
    }
    for (int half = 0; half < m_layout.paneCount; ++half) {
        const TickSeries& s = m_chart.series(C_TICK_CHART::Half(half));
        // A changed count of full loads marks a load that takeFullLoad() reports once.
        if (s.fullLoads != m_fullLoadsSeen[std::size_t(half)]) {
            m_fullLoadsSeen[std::size_t(half)] = s.fullLoads;
            m_fullLoadPending = true;
        }
    }
    computeScales();

    TickSeries& s = m_chart.series(C_TICK_CHART::Upper);
    const int count = std::min(s.count, int(s.ticks.size()));
    // Following the latest tick selects the last; a selection past the end is brought back, to -1
    // with no ticks.
    if (mode == C_TICK_CHART::Full && s.followLatest)
        m_selected = count - 1;
    if (m_selected >= count)
        m_selected = count - 1;

    // A live tick redraws the columns it touched while everything drawn
    // from all ticks holds.
    bool partial = m_damage.beginPass(frameKey()) && mode == C_TICK_CHART::Full && m_drawable[0];
    // One TickKey per tick record, packed for m_damage.compareItems.
    m_tickKeys.resize(s.ticks.size() * sizeof(TickKey));
    for (std::size_t i = 0; i < s.ticks.size(); ++i) {
        const TickRecord& t = s.ticks[i];
        const TickKey k { t.time, t.volume, t.price, t.average };
        std::memcpy(m_tickKeys.data() + i * sizeof(TickKey), &k, sizeof k);
    }
    m_damage.compareItems(0, m_tickKeys.data(), int(s.ticks.size()), sizeof(TickKey), sizeof(TickKey));
    QRect strip;
    if (partial && m_damage.anyChanged()) {
        strip = changedStrip(m_damage.firstChanged(), m_damage.lastChanged());
        const TickPaneLayout& pane = m_layout.panes[0];
        if (strip.isEmpty() || strip.width() > (pane.lineRight - pane.lineLeft) / 2)
            partial = false;
    }
    m_damage.endPass(partial, {});
    m_lastPartial = partial;

    m_target->bits(); // detached before painting: the fills write the buffer the painter paints
    QPainter p(m_target);
    if (partial) {
        // The line is removed before the strip is redrawn over it, so the later select() draws a
        // fresh one rather than XORing away what is left.
        if (m_lineX >= 0)
            flipSelectionLine();
        if (!strip.isEmpty()) {
            drawPlot(p, 0, strip);
            m_dirty += strip;
        }
    } else {
        // The background fill wipes the line and the panel, so neither is taken as still shown.
        m_lineX = -1;
        m_panel.forget();
        DirectFill fill(m_target, m_target->rect(), &p);
        fill.fill(m_target->rect(), kBackground);
        if (mode == C_TICK_CHART::Small) {
            const int middle = h / 2;
            // Rows middle - 1 and middle, left free by the layout.
            fill.fill(0, middle - 1, w - 1, middle, kWhite);
        }
        for (int half = 0; half < m_layout.paneCount; ++half) {
            drawPlot(p, half, QRect());
            drawLabels(p, half);
            if (mode == C_TICK_CHART::Small)
                drawTitle(p, half);
        }
        if (mode == C_TICK_CHART::Full)
            drawHourLabels(p);
        m_dirty = QRegion(m_target->rect());
    }
    p.end();
    m_drawn = true;
    // Draws the selection line and the panel on top of the plot.
    if (mode == C_TICK_CHART::Full)
        select(m_selected);
    m_targetKey = m_target->cacheKey();
    qCDebug(lcCharts) << "tick chart pass:" << count << "ticks," << (partial ? "partial," : "whole,")
                      << took.nsecsElapsed() / 1000 << "us";
}

bool TickChartRenderer::refreshQuote()
{
    if (!m_drawn || !m_target || m_chart.mode() != C_TICK_CHART::Full)
        return false;
    QPainter p(m_target);
    // Only the panel is redrawn, for the current quote; true when it wrote anything.
    const QRegion drawn = m_panel.refresh(p, m_texts, m_chart.series(C_TICK_CHART::Upper).quote);
    p.end();
    m_dirty += drawn;
    m_targetKey = m_target->cacheKey();
    return !drawn.isEmpty();
}

bool TickChartRenderer::highlightPending() const
{
    return m_drawn && m_chart.mode() == C_TICK_CHART::Full
        && m_panel.pending(m_chart.series(C_TICK_CHART::Upper).quote);
}

bool TickChartRenderer::takeFullLoad()
{
    return std::exchange(m_fullLoadPending, false);
}

bool TickChartRenderer::selectTickAt(bool fromMouse, int x, int y)
{
    if (!m_drawn || !m_target || m_chart.mode() != C_TICK_CHART::Full || (fromMouse && !m_tracking))
        return false;
    const TickPaneLayout& pane = m_layout.panes[0];
    // The pointer's position is kept only inside the line area.
    if (x >= pane.lineLeft && x < pane.lineRight && y >= 0 && y < pane.volumeBottom) {
        m_mouseX = x;
        m_mouseY = y;
    }
    TickSeries& s = m_chart.series(C_TICK_CHART::Upper);
    const int count = std::min(s.count, int(s.ticks.size()));
    for (int i = 0; i < count; ++i) {
        const TickRecord& t = s.ticks[std::size_t(i)];
        // Each tick owns columns left .. right - 1; the first whose range holds x is taken, so of
        // ticks sharing a column the earliest wins.
        if (t.left <= x && x < t.right) {
            // Reselecting the same tick writes nothing and reports no change.
            if (i == m_selected)
                return false;
            s.followLatest = false;
            select(i);
            return true;
        }
    }
    return false;
}

bool TickChartRenderer::handleKey(int key, int* pointerMove)
{
    if (m_chart.mode() != C_TICK_CHART::Full)
        return false;
    TickSeries& s = m_chart.series(C_TICK_CHART::Upper);
    const int last = std::min(s.count, int(s.ticks.size())) - 1;
    int to = m_selected;
    switch (key) {
    case Qt::Key_End:
        to = last;
        break;
    case Qt::Key_Home:
        to = last >= 0 ? 0 : -1;
        break;
    case Qt::Key_Left:
        // Left stops at 0, or stays at -1 with no ticks; Right stops at the last tick.
        to = std::max(std::min(0, last), m_selected - 1);
        break;
    case Qt::Key_Right:
        to = std::min(last, m_selected + 1);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Up and Down move no selection: they report -1 or +1 for the caller's pointer.
        if (pointerMove)
            *pointerMove = key == Qt::Key_Up ? -1 : 1;
        return true;
    case Qt::Key_Space:
        break;
    default:
        return false;
    }
    // Only End keeps following the latest tick; Space redraws the selection and stops following.
    s.followLatest = key == Qt::Key_End;
    // Before the first draw only the index changes; the next draw() puts the line on.
    if (m_drawn && m_target)
        select(to);
    else
        m_selected = to;
    return true;
}

} // namespace vxap
