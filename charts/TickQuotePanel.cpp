/*
 * Lays out the tick quote panel as rows of drawing operations (texts, value boxes, fills and
 * frames) from one series, its quote and the selected tick, then paints them into the image. draw
 * keeps the rows it painted and repaints only rows that differ from them, or everything when the
 * rectangle or background changed or nothing is kept. refresh fades highlighted values in place
 * through the kept operations and writes the lowered change counters back into the quote. pending
 * and valueBox answer from the same kept rows, so until a draw has run they find nothing.
 */
#include "charts/TickQuotePanel.h"

#include "charts/C_K_CHART.h"
#include "charts/DirectFill.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace vxap {

namespace {

using namespace tickcolor;
// A futures stock shows three book levels and uses k32 and k33 as book totals when both are
// positive.
constexpr int kFuturesKind = 5; // its book has three levels and its own totals

// Positive values are kUp, negative ones kLime and zero white.
QRgb signColor(double v)
{
    return v > 0 ? kUp : v < 0 ? kLime : kWhite;
}

// The system's date separator, '/' when its short format shows none.
QChar dateSeparator()
{
    // The first character that is neither a letter nor a space counts: "yyyy-MM-dd" gives '-', and
    // "d.M.yy" gives '.'.
    const QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    for (QChar c : format)
        if (!c.isLetter() && !c.isSpace())
            return c;
    return QLatin1Char('/');
}

QString number(double v, int decimals)
{
    // A value that is not finite prints as zero, so NaN with 2 decimals gives "0.00".
    return QString::asprintf("%.*f", decimals, std::isfinite(v) ? v : 0.0);
}

QString count(double v)
{
    return number(v, 0);
}

} // namespace

// Checks run in order: the upper limit (k34), the lower limit (k35), zero, then the previous close
// (k8). Example: with close 10 and upper limit 11, a value of 11 is yellow on dark red, 10.5 is
// kUp, and 0 is grey.
TickValueColors tickValueColors(double value, const TickQuote& quote, QRgb background)
{
    const double up = quote.value(34), down = quote.value(35), close = quote.value(8);
    // A limit of 0 is one the service did not send.
    if (value > 0 && up > 0 && value >= up)
        return { kYellow, qRgb(128, 0, 0) };
    if (value > 0 && down > 0 && value <= down)
        return { kLime, qRgb(0, 128, 128) };
    if (value == 0)
        return { kGrey, background };
    return { value > close ? kUp : value == close ? kWhite : kLime, background };
}

void TickQuotePanel::paint(QPainter& p, TextCache& texts, DirectFill& fill, const Op& op, const QRect& band)
{
    switch (op.kind) {
    // A value first fills its box with op.back, which is the highlight colour while its counter
    // runs.
    case Op::Value:
        fill.fill(op.rect, op.back);
        [[fallthrough]];
    case Op::Text:
        // A glyph of a fallback font may reach past its row (or a value
        // past its box), where a later row or refresh would not clear it.
        p.setClipRect(op.kind == Op::Value ? op.rect : band);
        p.setPen(QColor(op.color));
        texts.draw(p, op.slot, op.x, op.baseline, op.text);
        p.setClipping(false);
        break;
    case Op::Fill:
        fill.fill(op.rect, op.color);
        break;
    case Op::Frame:
        fill.frame(op.rect, op.color);
        break;
    }
}

// Rows are built top to bottom. endRow stores the row's height and starts the next row where it
// ends, so each row's top depends on the heights of all rows above it.
std::vector<TickQuotePanel::Row> TickQuotePanel::layoutRows(TextCache& texts, const QRect& rect, const Input& in) const
{
    std::vector<Row> rows;
    Row row;
    row.top = rect.top();
    auto endRow = [&](int height) {
        row.height = height;
        const int next = row.top + height;
        rows.push_back(std::move(row));
        row = Row {};
        row.top = next;
    };

    const TickSeries& s = *in.series;
    const TickQuote& q = s.quote;
    // The stock's decimals are clamped to 0..8 for every price text.
    const int d = std::clamp(int(s.stock().decimals), 0, 8);
    const bool futures = s.stock().kind == kFuturesKind;
    const int rowH = texts.height(kTextSlot) + 2;
    const int half = rect.width() / 2;
    const int x0 = rect.left() + 2;
    const int mid = rect.left() + half - 2;
    const int right = rect.right() - 1;
    auto baseline = [&](int slot) { return row.top + 1 + texts.ascent(slot); };
    auto text = [&](int x, const QString& t, QRgb color, int slot = kTextSlot) {
        Op op;
        op.kind = Op::Text;
        op.x = x;
        op.baseline = baseline(slot);
        op.slot = slot;
        op.text = t;
        op.color = color;
        row.ops.push_back(std::move(op));
        return x + texts.width(slot, t);
    };
    // A value's box is exactly its text's width, right-aligned at alignRight. Its background
    // starts highlighted while the quote's counter for k is positive; rest is the colour it fades
    // back to. A k of 0 marks a value with no quote index, which is never highlighted.
    auto value = [&](int k, int alignRight, const QString& t, TickValueColors colors) {
        const int w = texts.width(kTextSlot, t);
        Op op;
        op.kind = Op::Value;
        op.rect = QRect(alignRight - w, row.top, w, rowH);
        op.x = alignRight - w;
        op.baseline = baseline(kTextSlot);
        op.slot = kTextSlot;
        op.text = t;
        op.color = colors.text;
        op.rest = colors.back;
        op.k = k;
        const int n = q.changeCounter(k);
        op.back = k > 0 && n > 0 ? tickHighlight(n) : colors.back;
        row.ops.push_back(std::move(op));
    };
    auto box = [&](Op::Kind kind, const QRect& r, QRgb color) {
        Op op;
        op.kind = kind;
        op.rect = r;
        op.color = color;
        row.ops.push_back(std::move(op));
    };
    auto price = [&](int k, int alignRight) {
        value(k, alignRight, number(q.value(k), d), tickValueColors(q.value(k), q, in.background));
    };
    auto volume = [&](int k, int alignRight) { value(k, alignRight, count(q.value(k)), { kYellow, in.background }); };
    auto separator = [&] {
        box(Op::Fill, QRect(rect.left(), row.top + rowH / 2, rect.width(), 1), kGrey);
        endRow(rowH);
    };

    // 1. The stock, one size larger.
    text(x0, stockCaption(recordStock(s.stock(), in.simplified), in.simplified), kYellow, kTitleSlot);
    endRow(texts.height(kTitleSlot) + 2 + 3);

    // 2-4. The selected tick.
    const bool selected = in.selected >= 0 && in.selected < s.count && std::size_t(in.selected) < s.ticks.size();
    const TickRecord tick = selected ? s.ticks[std::size_t(in.selected)] : TickRecord {};
    // Without a positive time the date row stays blank but keeps its height, so later rows do not
    // move.
    if (tick.time > 0) {
        // The time is shown in UTC.
        const QDateTime t = QDateTime::fromSecsSinceEpoch(tick.time, QTimeZone::utc());
        const char sep = dateSeparator().toLatin1();
        text(x0,
            QString::asprintf("%04d%c%02d%c%02d %02d:%02d", t.date().year(), sep, t.date().month(), sep, t.date().day(),
                t.time().hour(), t.time().minute()),
            kWhite);
    }
    endRow(rowH);
    if (selected) {
        // The change is measured from the nearest earlier tick with a positive price, or the
        // previous close when there is none. Example: prices 10, 0 and 10.2 with the third
        // selected give +0.2.
        double before = q.value(8);
        for (int i = in.selected - 1; i >= 0; --i)
            if (s.ticks[std::size_t(i)].price > 0) {
                before = s.ticks[std::size_t(i)].price;
                break;
            }
        const int x = text(x0, QString::fromUtf8(in.simplified ? "价:" : "價:") + number(tick.price, d),
            tickValueColors(tick.price, q, in.background).text);
        const double change = tick.price - before;
        text(x, QString::asprintf("(%+.*f)", d, std::isfinite(change) ? change : 0.0), signColor(change));
    }
    endRow(rowH);
    if (selected)
        text(x0, QString::fromUtf8("量:") + QString::number(tick.volume), kYellow);
    // Otherwise the totals are the five bid volumes (k12 to k20) and the five ask volumes (k21 to
    // k29).
    const bool ownTotals = futures && q.value(32) > 0 && q.value(33) > 0;
    const double bidTotal
        = ownTotals ? q.value(32) : q.value(12) + q.value(14) + q.value(16) + q.value(18) + q.value(20);
    const double askTotal
        = ownTotals ? q.value(33) : q.value(21) + q.value(23) + q.value(25) + q.value(27) + q.value(29);
    const double bookTotal = bidTotal + askTotal;
    if (bookTotal > 0) {
        const QRect frame(rect.left() + half + 2, row.top + 2, half - 4, rowH - 4);
        box(Op::Frame, frame, kGrey);
        const QRect inner = frame.adjusted(1, 1, -1, -1);
        box(Op::Fill, inner, kGreen);
        // The red part is the bid share of the bar: an inner width of 100 with bids 300 and asks
        // 100 gives 75 red pixels.
        const int red = int(inner.width() * (bidTotal / bookTotal));
        if (red > 0)
            box(Op::Fill, QRect(inner.left(), inner.top(), red, inner.height()), kRed);
    }
    endRow(rowH);

    // 5. The book: asks from the farthest, the last trade, bids from the best.
    struct Level {
        const char* traditional;
        const char* simplified;
        int price;
        int volume;
    };
    auto bookRow = [&](const Level& level) {
        text(x0, QString::fromUtf8(in.simplified ? level.simplified : level.traditional), kSilver);
        const double v = q.value(level.volume);
        if (bookTotal > 0 && v > 0) {
            // A bar spans at most 40% of half the panel. Example: a half of 100 and a volume of 50
            // out of a total of 500 give 4 pixels.
            const int length = int(v / bookTotal * 0.4 * half);
            if (length > 0)
                box(Op::Fill, QRect(rect.left() + half, row.top + (rowH - 5) / 2, length, 5), kYellow);
        }
        price(level.price, mid);
        volume(level.volume, right);
        endRow(rowH);
    };
    const Level asks[] = { { "賣５", "卖５", 28, 29 }, { "賣４", "卖４", 26, 27 }, { "賣３", "卖３", 24, 25 },
        { "賣２", "卖２", 22, 23 }, { "賣１", "卖１", 10, 21 } };
    const Level bids[] = { { "買１", "买１", 9, 12 }, { "買２", "买２", 13, 14 }, { "買３", "买３", 15, 16 },
        { "買４", "买４", 17, 18 }, { "買５", "买５", 19, 20 } };
    // Futures drop the two farthest asks (the loop starts at index 2) and the last two bids.
    const int levels = futures ? 3 : 5;
    separator();
    for (int i = 5 - levels; i < 5; ++i)
        bookRow(asks[i]);
    separator();
    bookRow({ "成交", "成交", 1, 3 });
    separator();
    for (int i = 0; i < levels; ++i)
        bookRow(bids[i]);
    separator();

    // 6. The day's values, two to a row where they pair.
    auto label = [&](int x, const char* traditional, const char* simplified) {
        text(x, QString::fromUtf8(in.simplified ? simplified : traditional), kSilver);
    };
    label(x0, "昨收", "昨收");
    price(8, mid);
    value(2, right, number(q.value(2), d), { signColor(q.value(2)), in.background });
    endRow(rowH);
    // Volumes and amounts, which run long, one to a row.
    auto amountRow = [&](const char* traditional, const char* simplified, int k) {
        label(x0, traditional, simplified);
        volume(k, right);
        endRow(rowH);
    };
    if (ownTotals) {
        amountRow("總買", "总买", 32);
        amountRow("總賣", "总卖", 33);
    }
    label(x0, "均價", "均价");
    if (futures) {
        price(31, mid);
    } else {
        // Outside futures the average is the plain mean of the positive tick prices up to count,
        // not weighted by volume; its k of 0 keeps it unhighlighted.
        double sum = 0;
        int n = 0;
        for (int i = 0; i < s.count && std::size_t(i) < s.ticks.size(); ++i)
            if (s.ticks[std::size_t(i)].price > 0) {
                sum += s.ticks[std::size_t(i)].price;
                ++n;
            }
        const double mean = n > 0 ? sum / n : 0.0;
        value(0, mid, number(mean, d), tickValueColors(mean, q, in.background));
    }
    label(mid + 4, "開盤", "开盘");
    price(7, right);
    endRow(rowH);
    // Prices two to a row.
    struct Pair {
        const char* traditional[2];
        const char* simplified[2];
        int k[2];
    };
    for (const Pair& pair : { Pair { { "最高", "最低" }, { "最高", "最低" }, { 5, 6 } },
             Pair { { "漲停", "跌停" }, { "涨停", "跌停" }, { 34, 35 } } }) {
        for (int i = 0; i < 2; ++i) {
            label(i == 0 ? x0 : mid + 4, pair.traditional[i], pair.simplified[i]);
            price(pair.k[i], i == 0 ? mid : right);
        }
        endRow(rowH);
    }
    amountRow("總量", "总量", 4);
    amountRow("總額", "总额", 11);
    amountRow("未平", "未平", 30);
    return rows;
}

QRegion TickQuotePanel::draw(QImage& image, QPainter& p, TextCache& texts, const QRect& rect, const Input& in)
{
    if (rect.isEmpty() || !in.series) {
        m_rows.clear();
        return {};
    }
    std::vector<Row> rows = layoutRows(texts, rect, in);
    // The fill area reaches one pixel left of the panel for the grey line.
    DirectFill fill(&image, rect.adjusted(-1, 0, 0, 0), &p);
    QRegion drawn;
    // A whole repaint clears the panel once; otherwise each changed row clears its own band.
    const bool whole = m_rows.empty() || rect != m_rect || in.background != m_background;
    if (whole) {
        fill.fill(rect, in.background);
        // The grey line between the plot and the panel.
        fill.fill(rect.left() - 1, rect.top(), rect.left() - 1, rect.bottom(), kGrey);
        drawn += rect.adjusted(-1, 0, 0, 0);
    }
    // Only the rows that differ from what the panel shows.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        // Rows compare with their operations, highlight backgrounds included, so a value whose
        // highlight changed repaints its row.
        if (!whole && i < m_rows.size() && m_rows[i] == row)
            continue;
        const QRect band(rect.left(), row.top, rect.width(), row.height);
        if (!whole)
            fill.fill(band, in.background);
        for (const Op& op : row.ops)
            paint(p, texts, fill, op, band);
        drawn += band & rect;
    }
    const int bottom = rows.empty() ? rect.top() : rows.back().top + rows.back().height;
    const int oldBottom = m_rows.empty() ? bottom : m_rows.back().top + m_rows.back().height;
    // When the new rows end higher than the old ones, the space they leave is cleared.
    if (!whole && oldBottom > bottom) {
        const QRect rest(rect.left(), bottom, rect.width(), oldBottom - bottom);
        fill.fill(rest, in.background);
        drawn += rest & rect;
    }
    m_rows = std::move(rows);
    m_rect = rect;
    m_background = in.background;
    return drawn;
}

// Each highlighted value on the panel loses 5 from its counter, down to 0, and is redrawn in its
// box alone. Example: a counter of 12 goes to 7, 2 and 0 over three refreshes. Storing the new
// op.back keeps the kept rows equal to what the next draw builds, so that row is not repainted
// again.
QRegion TickQuotePanel::refresh(QPainter& p, TextCache& texts, TickQuote& quote)
{
    QRegion drawn;
    if (m_rows.empty())
        return drawn;
    QImage* image = paintedImage(p);
    DirectFill fill(image, m_rect, &p);
    for (Row& row : m_rows)
        for (Op& op : row.ops) {
            if (op.kind != Op::Value || op.k <= 0)
                continue;
            const int n = quote.changeCounter(op.k);
            if (n <= 0)
                continue;
            const int next = std::max(0, n - 5);
            quote.setChangeCounter(op.k, next);
            op.back = next > 0 ? tickHighlight(next) : op.rest;
            paint(p, texts, fill, op, op.rect);
            drawn += op.rect;
        }
    return drawn;
}

// Only values shown on the panel count; counters of quote values not on it are ignored.
bool TickQuotePanel::pending(const TickQuote& quote) const
{
    for (const Row& row : m_rows)
        for (const Op& op : row.ops)
            if (op.kind == Op::Value && op.k > 0 && quote.changeCounter(op.k) > 0)
                return true;
    return false;
}

// Returns the box of the first value for k from the last draw, or an empty rectangle when k is not
// shown.
QRect TickQuotePanel::valueBox(int k) const
{
    for (const Row& row : m_rows)
        for (const Op& op : row.ops)
            if (op.kind == Op::Value && op.k == k)
                return op.rect;
    return {};
}

} // namespace vxap
