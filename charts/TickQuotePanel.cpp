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

constexpr QRgb kYellow = qRgb(255, 255, 0);
constexpr QRgb kSilver = qRgb(192, 192, 192);
constexpr QRgb kGrey = qRgb(128, 128, 128);
constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kLime = qRgb(0, 255, 0);
constexpr QRgb kUp = qRgb(255, 63, 63);
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kGreen = qRgb(0, 128, 0);
constexpr int kFuturesKind = 5; // its book has three levels and its own totals

QRgb signColor(double v)
{
    return v > 0 ? kUp : v < 0 ? kLime : kWhite;
}

// The system's date separator, '/' when its short format shows none.
QChar dateSeparator()
{
    const QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    for (QChar c : format)
        if (!c.isLetter() && !c.isSpace())
            return c;
    return QLatin1Char('/');
}

QString number(double v, int decimals)
{
    return QString::asprintf("%.*f", decimals, std::isfinite(v) ? v : 0.0);
}

QString count(double v)
{
    return number(v, 0);
}

} // namespace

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

void TickQuotePanel::drawCell(QPainter& p, TextCache& texts, const Cell& c, QRgb back)
{
    p.fillRect(c.box, QColor(back));
    p.setPen(QColor(c.color));
    texts.draw(p, kTextSlot, c.x, c.baseline, c.text);
}

void TickQuotePanel::draw(QImage& image, QPainter& p, TextCache& texts, const QRect& rect, const Input& in)
{
    m_rect = rect;
    m_cells.clear();
    if (rect.isEmpty() || !in.series)
        return;
    DirectFill fill(&image, rect.adjusted(-1, 0, 0, 0), &p);
    fill.fill(rect, in.background);
    // The grey line between the plot and the panel.
    fill.fill(rect.left() - 1, rect.top(), rect.left() - 1, rect.bottom(), kGrey);

    const TickSeries& s = *in.series;
    const TickQuote& q = s.quote;
    const int d = std::clamp(int(s.stock().decimals), 0, 8);
    const bool futures = s.stock().kind == kFuturesKind;
    const int rowH = texts.height(kTextSlot) + 2;
    const int half = rect.width() / 2;
    const int x0 = rect.left() + 2;
    const int mid = rect.left() + half - 2;
    const int right = rect.right() - 1;
    int y = rect.top();
    auto baseline = [&](int slot, int top) { return top + 1 + texts.ascent(slot); };
    auto text = [&](int x, const QString& t, QRgb color, int slot = kTextSlot) {
        p.setPen(QColor(color));
        texts.draw(p, slot, x, baseline(slot, y), t);
        return x + texts.width(slot, t);
    };
    auto value = [&](int k, int alignRight, const QString& t, TickValueColors colors) {
        const int w = texts.width(kTextSlot, t);
        Cell c { k, QRect(alignRight - w, y, w, rowH), alignRight - w, baseline(kTextSlot, y), t, colors.text,
            colors.back };
        const int n = q.changeCounter(k);
        drawCell(p, texts, c, k > 0 && n > 0 ? tickHighlight(n) : c.back);
        if (k > 0)
            m_cells.push_back(std::move(c));
    };
    auto price = [&](int k, int alignRight) {
        value(k, alignRight, number(q.value(k), d), tickValueColors(q.value(k), q, in.background));
    };
    auto volume = [&](int k, int alignRight) { value(k, alignRight, count(q.value(k)), { kYellow, in.background }); };
    auto separator = [&] {
        fill.fill(rect.left(), y + rowH / 2, rect.right(), y + rowH / 2, kGrey);
        y += rowH;
    };

    // 1. The stock, one size larger.
    const QString caption = stockCaption(recordStock(s.stock(), in.simplified), in.simplified);
    text(x0, caption, kYellow, kTitleSlot);
    y += texts.height(kTitleSlot) + 2 + 3;

    // 2-4. The selected tick.
    const bool selected = in.selected >= 0 && in.selected < s.count && std::size_t(in.selected) < s.ticks.size();
    const TickRecord tick = selected ? s.ticks[std::size_t(in.selected)] : TickRecord {};
    if (tick.time > 0) {
        const QDateTime t = QDateTime::fromSecsSinceEpoch(tick.time, QTimeZone::utc());
        const QChar sep = dateSeparator();
        text(x0,
            QString::asprintf("%04d%c%02d%c%02d %02d:%02d", t.date().year(), char(sep.toLatin1()), t.date().month(),
                char(sep.toLatin1()), t.date().day(), t.time().hour(), t.time().minute()),
            kWhite);
    }
    y += rowH;
    if (selected) {
        double before = q.value(8);
        for (int i = in.selected - 1; i >= 0; --i)
            if (s.ticks[std::size_t(i)].price > 0) {
                before = s.ticks[std::size_t(i)].price;
                break;
            }
        const int x
            = text(x0, QString::fromUtf8(in.simplified ? "价:" : "價:") + QString::asprintf("%.*f", d, tick.price),
                tickValueColors(tick.price, q, in.background).text);
        const double change = tick.price - before;
        text(x, QString::asprintf("(%+.*f)", d, change), signColor(change));
    }
    y += rowH;
    if (selected)
        text(x0, QString::fromUtf8("量:") + QString::number(tick.volume), kYellow);
    const double bidTotal = futures && q.value(32) > 0 && q.value(33) > 0
        ? q.value(32)
        : q.value(12) + q.value(14) + q.value(16) + q.value(18) + q.value(20);
    const double askTotal = futures && q.value(32) > 0 && q.value(33) > 0
        ? q.value(33)
        : q.value(21) + q.value(23) + q.value(25) + q.value(27) + q.value(29);
    const double bookTotal = bidTotal + askTotal;
    if (bookTotal > 0) {
        const QRect frame(rect.left() + half + 2, y + 2, half - 4, rowH - 4);
        fill.frame(frame, kGrey);
        const QRect inner = frame.adjusted(1, 1, -1, -1);
        fill.fill(inner, kGreen);
        const int red = int(inner.width() * (bidTotal / bookTotal));
        if (red > 0)
            fill.fill(inner.left(), inner.top(), inner.left() + red - 1, inner.bottom(), kRed);
    }
    y += rowH;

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
            const int length = int(v / bookTotal * 0.4 * half);
            const int top = y + (rowH - 5) / 2;
            if (length > 0)
                fill.fill(rect.left() + half, top, rect.left() + half + length - 1, top + 4, kYellow);
        }
        price(level.price, mid);
        volume(level.volume, right);
        y += rowH;
    };
    const Level asks[] = { { "賣５", "卖５", 28, 29 }, { "賣４", "卖４", 26, 27 }, { "賣３", "卖３", 24, 25 },
        { "賣２", "卖２", 22, 23 }, { "賣１", "卖１", 10, 21 } };
    const Level bids[] = { { "買１", "买１", 9, 12 }, { "買２", "买２", 13, 14 }, { "買３", "买３", 15, 16 },
        { "買４", "买４", 17, 18 }, { "買５", "买５", 19, 20 } };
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
    y += rowH;
    if (futures && q.value(32) > 0 && q.value(33) > 0) {
        label(x0, "總買", "总买");
        volume(32, mid);
        label(mid + 4, "總賣", "总卖");
        volume(33, right);
        y += rowH;
    }
    label(x0, "均價", "均价");
    if (futures) {
        price(31, mid);
    } else {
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
    y += rowH;
    label(x0, "最高", "最高");
    price(5, mid);
    label(mid + 4, "最低", "最低");
    price(6, right);
    y += rowH;
    label(x0, "漲停", "涨停");
    price(34, mid);
    label(mid + 4, "跌停", "跌停");
    price(35, right);
    y += rowH;
    label(x0, "總量", "总量");
    volume(4, mid);
    label(mid + 4, "總額", "总额");
    volume(11, right);
    y += rowH;
    label(x0, "未平", "未平");
    volume(30, mid);
}

QRegion TickQuotePanel::refresh(QPainter& p, TextCache& texts, TickQuote& quote)
{
    QRegion drawn;
    for (const Cell& c : m_cells) {
        const int n = quote.changeCounter(c.k);
        if (n <= 0)
            continue;
        const int next = std::max(0, n - 5);
        quote.setChangeCounter(c.k, next);
        drawCell(p, texts, c, next > 0 ? tickHighlight(next) : c.back);
        drawn += c.box;
    }
    return drawn;
}

bool TickQuotePanel::pending(const TickQuote& quote) const
{
    return std::any_of(m_cells.begin(), m_cells.end(), [&](const Cell& c) { return quote.changeCounter(c.k) > 0; });
}

QRect TickQuotePanel::valueBox(int k) const
{
    for (const Cell& c : m_cells)
        if (c.k == k)
            return c.box;
    return {};
}

} // namespace vxap
