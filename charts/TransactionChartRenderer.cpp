/*
 * Draws the transaction chart into an image: two info rows, the price line with per-column ranges
 * and volume bars, signal marks, high and low labels, time labels and an XOR cursor line. A Frame
 * holds everything that fixes the scale: size, density, first and last shown, reference price,
 * decimals, extremes and the largest column volume. A changed frame or a changed image (by
 * cacheKey) redraws everything. Otherwise renderLive repaints only a strip from the first new
 * trade, and moveCursor repaints only the cursor and the second info row. m_shown caches the shown
 * trades for drawing and for live frame updates. m_columns maps plot columns to trades for the
 * time labels and hit tests.
 */
#include "charts/TransactionChartRenderer.h"

#include "charts/DirectFill.h"
#include "charts/NamedColors.h"
#include "charts/PriceCell.h"
#include "foundation/ChineseConvert.h"
#include "foundation/EditionText.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vxap {

namespace {

using namespace namedcolor;
constexpr int kMarkRadius = 3;

// Red above the reference price, lime below it, gray at it.
QRgb priceColor(double price, double reference)
{
    return price > reference ? kRed : price < reference ? kLime : kGray;
}

struct MarkColors {
    QRgb line;
    QRgb fill;
};

// Any kind other than the two opening marks, such as CloseMark, is drawn white on gray.
MarkColors markColors(TransactionChartRenderer::MarkKind kind)
{
    switch (kind) {
    case TransactionChartRenderer::LongMark:
        return { kPurple, kFuchsia };
    case TransactionChartRenderer::ShortMark:
        return { kTeal, kAqua };
    default:
        return { kWhite, kGray };
    }
}

// Two digits, zero-padded, with an optional trailing colon: 5 gives "05:".
QString clockPiece(int value, bool colon)
{
    return QString::asprintf(colon ? "%02d:" : "%02d", value);
}

} // namespace

// The opening prefixes are converted to the edition's script and then to code-page bytes, so
// markKind can match them against the raw bytes of decision rows.
TransactionChartRenderer::TransactionChartRenderer(bool simplified)
    : m_simplified(simplified)
{
    auto edition = [&](const QString& text) { return simplified ? toSimplified(text) : text; };
    m_longOpen = toCodePage(edition(QStringLiteral("多開")), simplified);
    m_shortOpen = toCodePage(edition(QStringLiteral("空開")), simplified);
    m_title = edition(QStringLiteral("閃電圖"));
}

// Matches on the signal's beginning only. Any text without an opening prefix counts as a close.
TransactionChartRenderer::MarkKind TransactionChartRenderer::markKind(QByteArrayView signal) const
{
    if (signal.startsWith(m_longOpen))
        return LongMark;
    if (signal.startsWith(m_shortOpen))
        return ShortMark;
    return CloseMark;
}

// Font size follows image height: a 400-pixel image gives 400 / 50 + 7 = 15 pixels. The font and
// line height are rebuilt only when that size changes.
void TransactionChartRenderer::layout(const QImage& image, TransactionView& view)
{
    const int w = image.width(), h = image.height();
    const int size = h / 50 + 7;
    if (m_font.pixelSize() != size) {
        m_font = QFont();
        m_font.setPixelSize(size);
        m_lineHeight = QFontMetrics(m_font).height();
    }
    m_info = QRect(1, 1, std::max(0, w - 2), 2 * m_lineHeight + 2);
    m_timeTop = h - 2 - m_lineHeight;
    m_plot = QRect(QPoint(2, m_info.bottom() + 2), QPoint(w - 3, m_timeTop - 1));
    // The volume bars take the bottom fifth of the plot: a 300-row plot leaves them 60 rows.
    m_volumeTop = m_plot.bottom() - m_plot.height() / 5;
    // The price area is inset one line from the plot top and one line from the volume area,
    // leaving room for the high label above and the low label below.
    m_priceTop = m_plot.top() + m_lineHeight;
    m_priceBottom = m_volumeTop - m_lineHeight;
    // Too short for both insets, the price area falls back to the whole plot above the volume
    // area.
    if (m_priceBottom <= m_priceTop) {
        m_priceTop = m_plot.top();
        m_priceBottom = std::max(m_priceTop, m_volumeTop - 1);
    }
    view.setPlotWidth(std::max(0, m_plot.width()));
}

void TransactionChartRenderer::setFrame(const Frame& frame)
{
    m_frame = frame;
    const double span = frame.high - frame.low;
    // A flat frame, where high equals low or nothing is loaded, gets a scale of 0.
    m_yScale = span > 0 ? (m_priceBottom - m_priceTop) / span : 0;
    m_frameLow = frame.low;
}

// Rebuilds m_shown from scratch and scans from the first shown trade with no open column.
TransactionChartRenderer::Frame TransactionChartRenderer::frameOf(
    const QImage& image, const C_TRANSACTION_LIST& chart, const TransactionView& view)
{
    Frame f;
    setFrameBase(f, image, chart, view);
    m_shown.clear();
    extendFrame(f, chart, view, view.firstShown(), -1, 0);
    return f;
}

void TransactionChartRenderer::setFrameBase(
    Frame& f, const QImage& image, const C_TRANSACTION_LIST& chart, const TransactionView& view)
{
    // These are the fields liveFrame overwrites and compares with the previous frame to tell
    // whether the view or chart rescaled.
    f.size = image.size();
    f.density = view.density();
    f.first = view.firstShown();
    f.fitting = view.fittingCount();
    f.reference = chart.referencePrice();
    f.decimals = chart.decimals();
}

// Writes every trade from `from` to the last shown into m_shown, including unloaded ones, which
// are marked as such. Only loaded trades move the extremes and the column volumes. Ties keep the
// earliest index, because both comparisons are strict.
void TransactionChartRenderer::extendFrame(
    Frame& f, const C_TRANSACTION_LIST& chart, const TransactionView& view, int from, int column, double volume)
{
    const auto records = chart.records();
    const int last = std::min(view.lastShown(), int(records.size()) - 1);
    f.last = std::max(f.last, last);
    from = std::max({ 0, from, view.firstShown() });
    if (last >= view.firstShown())
        m_shown.resize(std::size_t(last) - std::size_t(view.firstShown()) + 1);
    for (int i = from; i <= last; ++i) {
        const TransactionRecord& r = records[std::size_t(i)];
        m_shown[std::size_t(i - view.firstShown())] = { r.price, r.volume, r.loaded() };
        if (!r.loaded())
            continue;
        // Each extreme's index starts at −1, so the first loaded trade sets low and high.
        if (f.lowIndex < 0 || r.price < f.low) {
            f.low = r.price;
            f.lowIndex = i;
        }
        if (f.highIndex < 0 || r.price > f.high) {
            f.high = r.price;
            f.highIndex = i;
        }
        // Volume adds up over consecutive trades in one pixel column. The largest such sum scales
        // the volume bars.
        const int x = xOf(i, view);
        if (x != column) {
            column = x;
            volume = 0;
        }
        volume += r.volume;
        f.largestVolume = std::max(f.largestVolume, volume);
    }
}

// Keeps the previous frame's extremes and largest volume and scans only the new trades. It falls
// back to frameOf when the base fields changed, when the new trades start at or before the last
// frame's last trade, or when that last trade is at capacity.
TransactionChartRenderer::Frame TransactionChartRenderer::liveFrame(
    const QImage& image, const C_TRANSACTION_LIST& chart, const TransactionView& view, int firstNewIndex)
{
    Frame f = m_frame;
    setFrameBase(f, image, chart, view);
    // Trades before the new ones are as the last frame saw them: it runs on
    // from its last trade, with the volume of that trade's column so far.
    if (f != m_frame || firstNewIndex <= m_frame.last || m_frame.last >= chart.capacity())
        return frameOf(image, chart, view);
    int column = -1;
    double volume = 0;
    // Reloads the volume already summed in the last trade's column. For example, if trades 39–41
    // share a column, their volumes are added, and a new trade 42 in that column continues from
    // that sum.
    if (m_frame.last >= view.firstShown() && m_frame.last - view.firstShown() < int(m_shown.size())) {
        column = xOf(m_frame.last, view);
        for (int i = m_frame.last; i >= view.firstShown() && xOf(i, view) == column; --i) {
            const ShownTrade& t = m_shown[std::size_t(i - view.firstShown())];
            volume += t.loaded ? t.volume : 0;
        }
    }
    extendFrame(f, chart, view, m_frame.last + 1, column, volume);
    return f;
}

// Walks back from the end of the decision rows to the first row whose trade is at or after `from`,
// so a live update visits only new rows.
std::vector<TransactionChartRenderer::Mark> TransactionChartRenderer::marksOf(
    const C_TRANSACTION_LIST& chart, const TransactionView& view, int from) const
{
    std::vector<Mark> marks;
    const auto records = chart.records();
    const int last = std::min(view.lastShown(), int(records.size()) - 1);
    int previous = -1;
    int stack = 0;
    // The rows are in the order of their trades.
    const auto& rows = chart.decisionRows();
    auto begin = rows.end();
    while (begin != rows.begin() && std::prev(begin)->index >= from)
        --begin;
    for (const C_TRANSACTION_LIST::DecisionRow& row : std::span(begin, rows.end())) {
        // Rows for trades outside the shown range, or for unloaded trades, get no mark.
        if (row.index < view.firstShown() || row.index > last || !records[std::size_t(row.index)].loaded())
            continue;
        // The stack counts consecutive rows of one trade: three rows on trade 12 sit at offsets 0,
        // 7 and 14 below its price.
        stack = row.index == previous ? stack + 1 : 0;
        previous = row.index;
        const qsizetype blank = row.text.indexOf(' ');
        // The signal is the text after the first blank, or the whole text when there is none.
        const QByteArrayView signal = QByteArrayView(row.text).sliced(blank < 0 ? 0 : blank + 1);
        // Several signals of one trade stand one under the other.
        const int y = yOf(records[std::size_t(row.index)].price) + stack * (2 * kMarkRadius + 1);
        marks.push_back({ row.index, xOf(row.index, view), y, markKind(signal) });
    }
    return marks;
}

void TransactionChartRenderer::drawPlot(QImage& image, QPainter& p, const C_TRANSACTION_LIST& chart,
    const TransactionView& view, int from, const QRect& mask)
{
    DirectFill f(&image, m_plot, &p, mask);
    const int first = view.firstShown();
    // Stops at the end of m_shown, so only trades the last frame scan cached are drawn.
    const int last = std::min(view.lastShown(), first + int(m_shown.size()) - 1);
    const double reference = chart.referencePrice();
    const double volumeScale = m_frame.largestVolume > 0 ? (m_plot.bottom() - m_volumeTop) / m_frame.largestVolume : 0;
    // Density 500 gives 5 pixels per step and 4-pixel volume bars, leaving a one-pixel gap.
    const int step = view.density() / 100;
    const int barWidth = std::max(1, step - 1);

    // Trade by trade, a pixel column at a time: the segment from the last
    // point into the column, the column's range when several trades share
    // it, its volume bar.
    bool havePoint = false;
    QPoint point;
    int column = -1;
    int low = 0, high = 0;
    double volume = 0;
    QRgb color = kGray; // of the column's last trade
    // Finishes a column: a vertical range when its trades cover more than one row, and an olive
    // volume bar rising from the plot bottom.
    auto endColumn = [&]() {
        if (column < 0)
            return;
        if (high > low)
            f.fill(column, low, column, high, color);
        if (volume > 0 && volumeScale > 0) {
            const int top = m_plot.bottom() - int(volume * volumeScale);
            f.fill(column, std::min(top, m_plot.bottom()), column + barWidth - 1, m_plot.bottom(), kOlive);
        }
    };
    for (int i = std::max(from, first); i <= last; ++i) {
        const ShownTrade& r = m_shown[std::size_t(i - first)];
        if (!r.loaded)
            continue;
        const int x = xOf(i, view);
        const int y = yOf(r.price);
        if (x != column) {
            endColumn();
            column = x;
            low = high = y;
            volume = 0;
            // Records the first trade drawn in each column. The unsigned cast also rejects columns
            // left of the plot.
            if (std::size_t(x - m_plot.left()) < m_columns.size())
                m_columns[std::size_t(x - m_plot.left())] = i;
            // The segment into a new column takes the colour of that column's first trade.
            color = priceColor(r.price, reference);
            // The very first point is a lone pixel. Later columns join the previous column's last
            // point.
            if (havePoint)
                f.line(point, QPoint(x, y), color);
            else
                f.fill(x, y, x, y, color);
        }
        // The column's range line takes the colour of its last trade.
        color = priceColor(r.price, reference);
        low = std::min(low, y);
        high = std::max(high, y);
        volume += r.volume;
        point = QPoint(x, y);
        havePoint = true;
    }
    endColumn();

    // A day has thousands of signals: each kind's mark is rasterised once
    // and its pixels are copied.
    const QRect clip = mask.isEmpty() ? m_plot : m_plot & mask;
    uchar* bits = image.depth() == 32 ? image.bits() : nullptr;
    const qsizetype stride = image.bytesPerLine();
    for (const Mark& m : m_marks) {
        // Skips marks lying wholly left or right of the clip.
        if (m.x + kMarkRadius < clip.left() || m.x - kMarkRadius > clip.right())
            continue;
        for (const MarkPixel& px : markSprite(m.kind)) {
            const int x = m.x + px.dx, y = m.y + px.dy;
            if (x < clip.left() || x > clip.right() || y < clip.top() || y > clip.bottom())
                continue;
            // On 32-bit images, sprite pixels are written straight into the buffer. Other formats
            // go through DirectFill pixel by pixel.
            if (bits)
                reinterpret_cast<QRgb*>(bits + qsizetype(y) * stride)[x] = px.color;
            else
                f.fill(x, y, x, y, px.color);
        }
    }
}

// Each kind's sprite is built once and cached. It is a 7 × 7 cell with a filled disc and then its
// outline, keeping only pixels that differ from the fill colour, as offsets from the centre.
const std::vector<TransactionChartRenderer::MarkPixel>& TransactionChartRenderer::markSprite(MarkKind kind)
{
    std::vector<MarkPixel>& sprite = m_sprites[std::size_t(kind)];
    if (!sprite.empty())
        return sprite;
    constexpr int side = 2 * kMarkRadius + 1;
    constexpr QRgb none = qRgb(1, 2, 3);
    QImage cell(side, side, QImage::Format_RGB32);
    cell.fill(none);
    {
        QPainter p(&cell);
        DirectFill f(&cell, cell.rect(), &p);
        const MarkColors c = markColors(kind);
        f.ellipse(QRectF(0, 0, side, side), c.fill, true);
        f.ellipse(QRectF(0, 0, side, side), c.line, false);
    }
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (cell.pixel(x, y) != none)
                sprite.push_back({ x - kMarkRadius, y - kMarkRadius, cell.pixel(x, y) });
    return sprite;
}

void TransactionChartRenderer::drawLabels(QPainter& p, const C_TRANSACTION_LIST& chart, const TransactionView& view)
{
    const auto records = chart.records();
    const int highIndex = m_frame.highIndex, lowIndex = m_frame.lowIndex;
    // No label is drawn without both extremes inside the records.
    if (highIndex < 0 || lowIndex < 0 || highIndex >= int(records.size()) || lowIndex >= int(records.size()))
        return;
    const QFontMetrics fm(m_font);
    const int d = std::clamp(chart.decimals(), 0, C_TRANSACTION_LIST::kMaxDecimals);
    auto label = [&](int index, bool above) {
        const double price = records[std::size_t(index)].price;
        const QString text = QString::number(price, 'f', d);
        const int w = fm.horizontalAdvance(text);
        // Centred on the trade's column but kept inside the plot, shifted left if it would pass
        // the right edge.
        const int x = std::clamp(xOf(index, view) - w / 2, m_plot.left(), std::max(m_plot.left(), m_plot.right() - w));
        const int y = yOf(price);
        // The high label sits above its point and the low label below, in the rows the layout left
        // clear.
        const int top = above ? y - m_lineHeight - 1 : y + 2;
        p.setPen(QColor(priceColor(price, chart.referencePrice())));
        p.drawText(QPoint(x, top + fm.ascent()), text);
    };
    label(highIndex, true);
    label(lowIndex, false);
}

void TransactionChartRenderer::drawTimeLabels(QPainter& p, const C_TRANSACTION_LIST& chart)
{
    const QFontMetrics fm(m_font);
    // One label per width of "00:00.00", showing the hour and minute of the first trade drawn in
    // that column. Columns with no trade get no label.
    const int step = fm.horizontalAdvance(QStringLiteral("00:00.00"));
    const int hourWidth = fm.horizontalAdvance(QStringLiteral("00:"));
    const int minuteWidth = fm.horizontalAdvance(QStringLiteral("00"));
    const auto records = chart.records();
    const int baseline = m_timeTop + fm.ascent();
    for (int x = m_plot.left(); x + hourWidth + minuteWidth <= m_plot.right(); x += step) {
        const int index = m_columns[std::size_t(x - m_plot.left())];
        if (index < 0 || index >= int(records.size()))
            continue;
        // Wraps the time into 0..86399 even when negative: 3725 gives hour 1 and minute 2.
        const qint64 second = ((qint64(records[std::size_t(index)].time) % 86400) + 86400) % 86400;
        p.setPen(QColor(kSilver));
        p.drawText(QPoint(x, baseline), clockPiece(int(second / 3600), true));
        p.setPen(QColor(kWhite));
        p.drawText(QPoint(x + hourWidth, baseline), clockPiece(int(second / 60 % 60), false));
    }
}

QRect TransactionChartRenderer::infoRow(int line) const
{
    // Row 1 or 2 of the info panel, each one line high, starting one pixel below the panel top.
    return QRect(m_info.left(), m_info.top() + 1 + (line - 1) * m_lineHeight, m_info.width(), m_lineHeight);
}

void TransactionChartRenderer::drawInfoLine1(QPainter& p, const C_TRANSACTION_LIST& chart)
{
    const QRect row = infoRow(1);
    p.fillRect(row, QColor(kPanel));
    const QFontMetrics fm(m_font);
    const int blank = fm.horizontalAdvance(QLatin1Char(' '));
    int x = row.left() + 2;
    auto text = [&](const QString& s, QRgb color) {
        p.setPen(QColor(color));
        p.drawText(QRect(x, row.top(), fm.horizontalAdvance(s), row.height()), Qt::AlignLeft | Qt::AlignVCenter, s);
        x += fm.horizontalAdvance(s) + blank;
    };
    text(m_title, kYellow);
    // Without a last trade, the summary starts right after the title.
    m_summaryX = x;
    const int lastIndex = chart.lastIndex();
    if (lastIndex < 0 || lastIndex >= chart.capacity())
        return;
    const TransactionRecord& r = chart.records()[std::size_t(lastIndex)];
    text(QString::fromLatin1(r.text(TransactionRecord::TimeColumn)), kWhite);
    PriceRecord price;
    price.last = r.price;
    price.previousClose = chart.referencePrice();
    price.limitUp = chart.limitUp();
    price.limitDown = chart.limitDown();
    price.volume = r.volume;
    price.cumulative = r.cumulative;
    price.decimals = chart.decimals();
    PriceCellSwitches on;
    on.change = on.volume = on.cumulative = true;
    // The price cell is as wide as the trimmed price column text, so it matches the record's own
    // format.
    const int width = int(r.text(TransactionRecord::PriceColumn).trimmed().size());
    x = paintPriceCell(p, QRect(x, row.top(), row.right() - x, row.height()), width, price, on, {});
    // Records where the summary starts. drawInfoLine2 aligns its summary line there, so this row
    // must be drawn first.
    m_summaryX = x + 2 * blank;
    const QList<QByteArray> summary = chart.summaryLines();
    if (!summary.isEmpty()) {
        x = m_summaryX;
        text(fromCodePage(summary[0], m_simplified), kWhite);
    }
}

void TransactionChartRenderer::drawInfoLine2(QPainter& p, const C_TRANSACTION_LIST& chart, const TransactionView& view)
{
    const QRect row = infoRow(2);
    p.fillRect(row, QColor(kPanel));
    const QFontMetrics fm(m_font);
    const int blank = fm.horizontalAdvance(QLatin1Char(' '));
    const QList<QByteArray> summary = chart.summaryLines();
    if (summary.size() > 1) {
        p.setPen(QColor(kWhite));
        // Uses the m_summaryX of the last drawInfoLine1. moveCursor redraws only this row, so it
        // relies on the value from the previous full or live draw.
        p.drawText(QRect(m_summaryX, row.top(), row.right() - m_summaryX, row.height()),
            Qt::AlignLeft | Qt::AlignVCenter, fromCodePage(summary[1], m_simplified));
    }
    const int cursor = view.cursor();
    // An unloaded or out-of-range cursor leaves only the summary on this row.
    if (cursor < 0 || cursor >= chart.capacity() || !chart.records()[std::size_t(cursor)].loaded())
        return;
    const auto records = chart.records();
    const TransactionRecord& r = records[std::size_t(cursor)];
    int x = row.left() + 2;
    const QString date = QString::fromLatin1(QByteArray(r.dateText, qsizetype(strnlen(r.dateText, sizeof r.dateText))));
    p.setPen(QColor(kWhite));
    p.drawText(QRect(x, row.top(), fm.horizontalAdvance(date), row.height()), Qt::AlignLeft | Qt::AlignVCenter, date);
    x += fm.horizontalAdvance(date) + blank;
    PriceRecord price;
    price.last = r.price;
    const bool previous = cursor > 0 && records[std::size_t(cursor - 1)].loaded();
    // The change is measured from the previous trade when it is loaded, otherwise from the
    // reference price.
    price.previousClose = previous ? records[std::size_t(cursor - 1)].price : chart.referencePrice();
    price.limitUp = chart.limitUp();
    price.limitDown = chart.limitDown();
    price.volume = r.volume;
    price.decimals = chart.decimals();
    PriceCellSwitches on;
    on.change = on.volume = true;
    const int width = int(r.text(TransactionRecord::PriceColumn).trimmed().size());
    // The cursor's texts stop short of the open-profit summary.
    const int right = summary.size() > 1 && m_summaryX > x ? m_summaryX - blank : row.right();
    p.save();
    p.setClipRect(QRect(QPoint(x, row.top()), QPoint(right, row.bottom())));
    paintPriceCell(p, QRect(x, row.top(), std::max(0, right - x), row.height()), width, price, on, {});
    p.restore();
}

// Returns −1 when the cursor is off the shown trades or its column falls outside the plot.
int TransactionChartRenderer::cursorX(const TransactionView& view) const
{
    const int cursor = view.cursor();
    if (cursor < view.firstShown() || cursor > view.lastShown())
        return -1;
    const int x = xOf(cursor, view);
    return x >= m_plot.left() && x <= m_plot.right() ? x : -1;
}

// XOR, so a second flip restores the pixels. m_lineX is the column currently inverted, and it must
// be hidden before anything is painted under it.
void TransactionChartRenderer::flipCursor(QImage& image)
{
    if (m_lineX >= 0)
        xorColumn(image, m_lineX, m_plot.top(), m_plot.bottom(), kSilver);
}

QRect TransactionChartRenderer::hideCursor(QImage& image)
{
    if (m_lineX < 0)
        return {};
    flipCursor(image);
    const QRect line(m_lineX, m_plot.top(), 1, m_plot.height());
    m_lineX = -1;
    return line;
}

QRect TransactionChartRenderer::showCursor(QImage& image, const TransactionView& view)
{
    m_lineX = cursorX(view);
    flipCursor(image);
    // The image as this renderer leaves it: drawn over by anyone else, it
    // gets a whole drawing next time.
    m_imageKey = image.cacheKey();
    return m_lineX < 0 ? QRect() : QRect(m_lineX, m_plot.top(), 1, m_plot.height());
}

void TransactionChartRenderer::render(QImage& image, const C_TRANSACTION_LIST& chart, TransactionView& view)
{
    if (image.isNull())
        return;
    view.setLastLoaded(chart.lastIndex());
    layout(image, view);
    drawWhole(image, chart, view, frameOf(image, chart, view));
}

// The order matters: the frame is set before marks are placed, m_columns is reset before drawPlot
// refills it and drawTimeLabels reads it, and row 1 comes before row 2.
void TransactionChartRenderer::drawWhole(
    QImage& image, const C_TRANSACTION_LIST& chart, const TransactionView& view, const Frame& frame)
{
    setFrame(frame);
    m_marks = marksOf(chart, view);
    m_columns.assign(std::size_t(std::max(0, m_plot.width())), -1);
    image.fill(kBackground); // detached before painting: the fills write the buffer the painter paints
    QPainter p(&image);
    p.setFont(m_font);
    DirectFill fill(&image, image.rect(), &p);
    fill.frame(image.rect(), kFrame);
    fill.fill(m_info, kPanel);
    drawPlot(image, p, chart, view, 0, QRect());
    drawLabels(p, chart, view);
    drawTimeLabels(p, chart);
    drawInfoLine1(p, chart);
    drawInfoLine2(p, chart, view);
    p.end();
    // The fill erased the old cursor line, so nothing is left to flip off.
    m_lineX = -1;
    showCursor(image, view);
}

QRect TransactionChartRenderer::moveCursor(QImage& image, const C_TRANSACTION_LIST& chart, TransactionView& view)
{
    if (image.isNull())
        return {};
    view.setLastLoaded(chart.lastIndex());
    layout(image, view);
    const Frame frame = frameOf(image, chart, view);
    // The cursor is not part of the frame, so a plain cursor move keeps it. Only the line and row
    // 2 are repainted, and the returned damage is their union.
    if (image.cacheKey() != m_imageKey || frame != m_frame) {
        drawWhole(image, chart, view, frame);
        return image.rect();
    }
    QRect damage = hideCursor(image);
    {
        QPainter p(&image);
        p.setFont(m_font);
        drawInfoLine2(p, chart, view);
    }
    damage |= infoRow(2);
    return damage | showCursor(image, view);
}

QRect TransactionChartRenderer::renderLive(
    QImage& image, const C_TRANSACTION_LIST& chart, TransactionView& view, int firstNewIndex)
{
    // Set only when the strip path below is taken. Every early return and full redraw leaves it
    // false.
    m_lastPartial = false;
    if (image.isNull())
        return {};
    view.setLastLoaded(chart.lastIndex());
    layout(image, view);
    const Frame frame = firstNewIndex < 0 ? frameOf(image, chart, view) : liveFrame(image, chart, view, firstNewIndex);
    // A new extreme or a larger column volume changes the frame and rescales, so it gets a whole
    // drawing. An equal frame means every pixel left of the strip is still valid.
    if (image.cacheKey() != m_imageKey || firstNewIndex < 0 || frame != m_frame) {
        drawWhole(image, chart, view, frame);
        return image.rect();
    }
    m_frame.last = frame.last;
    // The rule decides trade by trade: the signals of the trades before the
    // new ones stand.
    std::erase_if(m_marks, [&](const Mark& m) { return m.index >= firstNewIndex; });
    for (const Mark& m : marksOf(chart, view, firstNewIndex))
        m_marks.push_back(m);
    m_lastPartial = true;

    QRect damage = m_info;
    // Detaches the image before the painter opens, so the direct writes and the painter share one
    // buffer.
    image.bits();
    QPainter p(&image);
    p.setFont(m_font);
    damage |= hideCursor(image);
    const int last = view.lastShown();
    if (firstNewIndex <= last) {
        // From the column before the first new trade (its segment runs into
        // the new one) to past the last mark and the time label it may get.
        const QFontMetrics fm(m_font);
        const int from = std::max(view.firstShown(), firstNewIndex - 1);
        // The segment into the first new trade starts on the column before.
        const int left = std::max(m_plot.left(), std::min(xOf(from, view), xOf(firstNewIndex, view) - kMarkRadius - 1));
        const int right = std::min(
            m_plot.right(), xOf(last, view) + kMarkRadius + 1 + fm.horizontalAdvance(QStringLiteral("00:00.00")));
        // The strip runs from the plot top through the time row, covering the plot, the marks and
        // the time labels.
        const QRect strip(QPoint(left, m_plot.top()), QPoint(right, m_timeTop + m_lineHeight - 1));
        DirectFill(&image, strip, &p).fill(strip, kBackground);
        // The drawing starts with the whole column left of the strip: its
        // last point begins the segment into the strip.
        int start = from;
        // Moves back to the first trade of the column just left of the strip. drawPlot then
        // rebuilds that column fully and starts the segment into the strip from its last point.
        // The mask keeps everything outside the strip untouched.
        while (start > view.firstShown() && xOf(start, view) >= left)
            --start;
        const int column = xOf(start, view);
        while (start > view.firstShown() && xOf(start - 1, view) == column)
            --start;
        drawPlot(image, p, chart, view, start, strip);
        p.save();
        p.setClipRect(strip);
        // The high and low labels are redrawn only inside the strip. Labels elsewhere stand,
        // because the frame, and with it the extremes, did not change.
        drawLabels(p, chart, view);
        drawTimeLabels(p, chart);
        p.restore();
        damage |= strip;
    }
    drawInfoLine1(p, chart);
    drawInfoLine2(p, chart, view);
    p.end();
    return damage | showCursor(image, view);
}

// Returns the trade of the nearest column at or left of x that has one. An x past the plot uses
// its last column.
int TransactionChartRenderer::tradeAtColumn(int x) const
{
    if (m_columns.empty() || x < m_plot.left())
        return -1;
    for (int c = std::min(x - m_plot.left(), int(m_columns.size()) - 1); c >= 0; --c) {
        if (m_columns[std::size_t(c)] >= 0)
            return m_columns[std::size_t(c)];
    }
    return -1;
}

// Only the horizontal distance is checked against each mark, with y limited to the plot rows. Each
// trade index is listed once.
QList<int> TransactionChartRenderer::marksNear(QPoint p) const
{
    QList<int> indices;
    if (p.y() < m_plot.top() || p.y() > m_plot.bottom())
        return indices;
    for (const Mark& m : m_marks) {
        if (std::abs(m.x - p.x()) <= kMarkReach && !indices.contains(m.index))
            indices.append(m.index);
    }
    return indices;
}

} // namespace vxap
