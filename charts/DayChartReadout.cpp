/*
 * Builds and paints the day chart's texts: the title line across the top band and the readout
 * column to the right of the chart for one selected bar. compose turns a bar into coloured lines
 * plus sub-pane values, draw lays them out and hands them to the column's text block, and
 * drawTitle does the same for the title band through drawTitleBlock. widthNeeded sizes the column
 * by composing a made-up widest bar for several marks and both pages, cached under a WidthKey.
 * Paging runs through restartPaging and turnPage, and only the option hint of some codes differs
 * between pages. suggestedPrice derives a buy or sell price from banded tables around the decision
 * price.
 */
#include "charts/DayChartReadout.h"

#include "foundation/EditionText.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

namespace vxap {

namespace {

// NaN and infinities become 0, so the texts never print them and the comparisons below stay
// ordered.
double fin(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

const QColor kMaroon(128, 0, 0);
const QColor kGreen(0, 128, 0);
const QColor kLime(0, 255, 0);

// The buy-type marks, the same set suggestedPrice tests for a buy.
bool isBuyMarkChar(char c)
{
    return c == 'B' || c == 'A' || c == 'b';
}
bool isSellMarkChar(char c)
{
    return c == 'S' || c == 'P' || c == 's';
}

// Any mark not listed gives an empty string, which compose shows as a bare status label.
QString statusText(char mark)
{
    switch (mark) {
    case 'B':
    case 'A':
        return editionText("參考買進", "参考买进");
    case 'S':
    case 'P':
        return editionText("參考賣出", "参考卖出");
    case 'b':
        return editionText("參考追加買進", "参考酌情买进");
    case 's':
        return editionText("參考追加賣出", "参考酌情卖出");
    case 'H':
        return editionText("小心頭部", "关注小心头部");
    case 'F':
        return editionText("可能底部", "关注可能底部");
    case 'U':
        return editionText("超漲,小心頭部", "超涨,关注小心头部");
    case 'D':
        return editionText("超跌,可能底部", "超跌,关注可能底部");
    default:
        return QString();
    }
}

// Point value and margin factor of the futures codes with a buy-and-hold result.
bool futuresFactors(const QByteArray& code, double& point, double& margin)
{
    struct Row {
        const char* a;
        const char* b;
        double point;
        double margin;
    };
    static const Row rows[]
        = { { "A001", "A002", 200, 15 }, { "A004", "A005", 4000, 300 }, { "A007", "A008", 1000, 85.5 },
              { "A010", "A011", 50, 3.8 }, { "A013", "A014", 500, 36 }, { "B001", "B002", 100, 6.25 } };
    // The first row naming the code in either of its two columns wins; when none does, point and
    // margin are left as they were.
    for (const Row& r : rows) {
        if (code == r.a || code == r.b) {
            point = r.point;
            margin = r.margin;
            return true;
        }
    }
    return false;
}

// A band of the open against the decision price d, tried in order: an open
// at edge x d or beyond it (strictly beyond where `strict`) suggests
// factor x d.
struct PriceBand {
    double edge;
    bool strict;
    double factor;
};

// A buy: from the open far above the decision price down to far below it.
constexpr PriceBand kBuyBands[] = { { 1.025, false, 1.015 }, { 1.02, false, 1.01 }, { 1.015, false, 1.009 },
    { 1.01, false, 1.007 }, { 1.005, false, 1.005 }, { 1, false, 1.002 }, { 0.995, true, 1.005 }, { 0.99, true, 1.006 },
    { 0.985, true, 1.007 }, { 0.98, true, 1.006 } };
// A sell: from the open far below the decision price up to far above it.
constexpr PriceBand kSellBands[] = { { 0.975, false, 0.98 }, { 0.98, false, 0.985 }, { 0.985, false, 0.99 },
    { 0.99, false, 0.993 }, { 0.995, false, 0.996 }, { 1, false, 0.999 }, { 1.005, true, 0.996 }, { 1.01, true, 0.997 },
    { 1.015, true, 0.998 } };

// The price of the first band the open o falls in, looking from above
// (buy: o at or over the edge) or from below (sell: o at or under it);
// `otherwise` x d past the last band.
double bandPrice(double o, double d, std::span<const PriceBand> bands, bool fromAbove, double otherwise)
{
    // Buy bands run from high edges down and sell bands from low edges up, so the first hit is the
    // nearest band. For example, with d = 100 and a buy at o = 101.2, edges 102.5, 102 and 101.5
    // miss and 101 hits, giving 100.7. With a sell at o = 98.7, edges 97.5, 98 and 98.5 miss and
    // 99 hits, giving 99.3.
    for (const PriceBand& band : bands) {
        const double edge = band.edge * d;
        const bool in = fromAbove ? (band.strict ? o > edge : o >= edge) : (band.strict ? o < edge : o <= edge);
        if (in)
            return band.factor * d;
    }
    // Reached only when no band holds: a buy with o at or under 0.98 d, or a sell with o at or
    // over 1.015 d.
    return otherwise * d;
}

} // namespace

double suggestedPrice(char status, const DayBar& bar)
{
    const double d = bar.decisionPrice, o = bar.open;
    // A positive reference price takes precedence over everything else, even a missing decision
    // price.
    if (bar.referencePrice > 0)
        return bar.close;
    // Written as !(d > 0) so that a NaN decision price returns 0 as well as zero or negative ones.
    if (!(d > 0))
        return 0;
    if (status == 'B' || status == 'A' || status == 'b') {
        double p = bandPrice(o, d, kBuyBands, true, 1.005);
        // A low above the price means the bar never traded there, so the price is raised by a step
        // that depends on the distance. For p = 100.7 and low = 101.0, the low is at most 101.20,
        // so p becomes 101.2035. For low = 101.5, which is over 101.455, the factor is 1.01,
        // giving 101.707.
        if (bar.low > p)
            p *= bar.low <= 1.005 * p ? 1.005 : bar.low <= 1.0075 * p ? 1.0075 : 1.01;
        return p;
    }
    if (status == 'S' || status == 'P' || status == 's') {
        double p = bandPrice(o, d, kSellBands, false, 0.999);
        // Mirror of the buy case: a high below the price lowers it by 0.995, 0.9925 or 0.99.
        if (bar.high < p)
            p *= bar.high >= 0.995 * p ? 0.995 : bar.high >= 0.9925 * p ? 0.9925 : 0.99;
        return p;
    }
    return 0;
}

void DayChartReadout::drawTitleBlock(QPainter& p, const QRect& band, std::vector<PlacedText>&& texts)
{
    // The title band runs under the top of the readout column, which is
    // drawn after it: a title written there leaves the column to be shown
    // again.
    if (m_title.draw(*m_s.target, p, m_s.texts, DayChartScene::MainText, band, qRgb(192, 192, 192), std::move(texts))
        && m_title.written().intersects(m_column.at()))
        m_column.forget();
}

void DayChartReadout::drawTitle(QPainter& p)
{
    const K_CHAR_FRAME_INFO& info = m_s.info();
    std::vector<PlacedText> texts;
    const QRect band(0, 0, info.imageWidth, info.titleHeight);
    const int n = m_s.count();
    // With no bars the band is still drawn, with no texts.
    if (n == 0) {
        drawTitleBlock(p, band, std::move(texts));
        return;
    }
    // Bar n - 2 is the last real bar, as in widthNeeded, and both indices are clamped to 0. With n
    // = 2, last and its predecessor are both bar 0, so change is forced to 0 for n < 3.
    const int last = std::max(0, n - 2);
    const std::span<DayBar> bars = m_s.bars();
    const DayBar& b = bars[std::size_t(last)];
    const double prevClose = fin(bars[std::size_t(std::max(0, last - 1))].close);
    const double close = fin(b.close);
    const double change = n < 3 ? 0.0 : close - prevClose;
    const int d = std::clamp(m_s.stock.decimals, 0, 10);
    // The gap between title items is the width of one "open" character.
    const int gap = m_s.texts.width(DayChartScene::MainText, editionText("開", "开"));
    const int baseline = 1 + m_s.texts.ascent(DayChartScene::MainText);
    // The items start right of the help buttons.
    int x = kHelpButtonsWidth;
    auto put = [&](const QString& text, const QColor& color) {
        texts.push_back({ x, baseline, color.rgb(), text });
        x += m_s.texts.width(DayChartScene::MainText, text) + gap;
    };
    // Prices above the previous close are maroon, below are green, and equal ones are white.
    auto byPrev = [&](double v) { return v > prevClose ? kMaroon : v < prevClose ? kGreen : QColor(Qt::white); };
    put(editionText("開", "开") + QString::number(fin(b.open), 'f', d), byPrev(fin(b.open)));
    put(editionText("高", "高") + QString::number(fin(b.high), 'f', d), byPrev(fin(b.high)));
    put(editionText("低", "低") + QString::number(fin(b.low), 'f', d), byPrev(fin(b.low)));
    put(editionText("現", "现") + QString::number(close, 'f', d) + QLatin1Char('(')
            + QString::asprintf("%+.*f", d, change) + QLatin1Char(')'),
        byPrev(close));
    const double dp = fin(b.decisionPrice);
    if (dp != 0) {
        // Percent of the close against the decision price: close 105 with dp 100 gives "(+5.00%)".
        double pct = (close - dp) * 100 / dp;
        put(editionText("決策", "决策") + QString::number(dp, 'f', d) + QString::asprintf("(%+.2f%%)", pct),
            close > dp       ? kMaroon
                : close < dp ? kGreen
                             : QColor(Qt::white));
    }
    drawTitleBlock(p, band, std::move(texts));
}

QString DayChartReadout::rateText() const
{
    const DayChartStock& st = m_s.stock;
    QString rate = editionText("獲利率:", "获利率:") + QStringLiteral("%1%").arg(st.profitRate);
    const std::span<DayBar> bars = m_s.bars();
    // The buy-and-hold rate runs from the open of the first bar in view to the close of the last
    // real bar.
    const double o = fin(bars[std::size_t(m_s.first())].open);
    if (st.profitAmount != 0 && o > 0) {
        const double c = fin(bars[std::size_t(std::max(0, m_s.count() - 2))].close);
        double r = 0;
        // Example for A001 (point 200, margin 15): o = 10000 and c = 10100 give 100 × 200 × 100 /
        // (10000 × 15) ≈ 13.33. A futures code not in the table keeps r = 0 and shows "0%".
        double point = 0, margin = 0;
        // The codes of the table trade at their point value and margin
        // (B001 and B002 too, which are no futures by their letter);
        // other futures codes have no buy-and-hold result.
        if (futuresFactors(st.displayCode, point, margin))
            r = (c - o) * point * 100 / (o * margin);
        else if (!st.futures)
            r = (c - o) * 100 / o;
        // int(r) truncates toward zero, so 13.33 shows as 13 and -2.7 as -2.
        rate += editionText(" 原獲率:", " 原获率:") + QStringLiteral("%1%").arg(int(r));
    }
    return rate;
}

DayChartReadout::Lines DayChartReadout::compose(const DayBar& b, double prevClose, bool firstBar, int page) const
{
    Lines out;
    const K_CHAR_FRAME_INFO& info = m_s.info();
    auto line = [&](const QString& text, const QColor& color) { out.lines.push_back({ text, color.rgb() }); };
    // The decimals are clamped to 0..10 before they are used as a format precision.
    const int d = std::clamp(m_s.stock.decimals, 0, 10);
    const DayChartStock& st = m_s.stock;

    // 1-2: the stock and the date.
    const QString stock = stockCaption(st, m_s.simplified);
    line(stock, Qt::white);
    // dateText need not be null-terminated; qstrnlen stops at kDateTextSize.
    line(fromWire(QByteArray(b.dateText, int(qstrnlen(b.dateText, DayBar::kDateTextSize)))), Qt::white);

    // 3-5: the decision, navigation and direction lines against the close.
    const double close = fin(b.close);
    auto lineAgainst = [&](const char* trad, const char* simp, double level, QColor up, QColor down) {
        // A zero or non-finite level leaves its line out, which also keeps the percent free of a
        // division by zero.
        level = fin(level);
        if (level == 0)
            return;
        double pct = (close - level) * 100 / level;
        line(editionText(trad, simp) + QString::number(level, 'f', d) + QString::asprintf("(%+.2f%%)", pct),
            close > level       ? up
                : close < level ? down
                                : QColor(Qt::white));
    };
    lineAgainst("決策", "决策", b.decisionPrice, Qt::red, kLime);
    lineAgainst("導航", "导航", b.navigationPrice, Qt::red, kLime);
    lineAgainst("導向", "导向", b.directionPrice, QColor(AdjustColor(m_s.palette.trendUp, 32, true, 0, 255, 3)),
        QColor(AdjustColor(m_s.palette.trendDown, 32, true, 0, 255, 5)));

    // 6: volume.
    if (info.switches.showVolume || info.switches.showEnergyPercent) {
        // The volume is shown as an unsigned 32-bit value.
        QString v = QStringLiteral("量:%1").arg(quint32(b.volume));
        if (fin(b.energyPercent) != 0)
            v += QString::asprintf("(%.0f%%)", fin(b.energyPercent));
        line(v, Qt::white);
    }

    // 7-8: prices against the previous close.
    const double prev = fin(prevClose);
    auto byPrev = [&](double v) { return v > prev ? QColor(Qt::red) : v < prev ? kLime : QColor(Qt::white); };
    line(editionText("開:", "开:") + QString::number(fin(b.open), 'f', d), byPrev(fin(b.open)));
    line(editionText("高:", "高:") + QString::number(fin(b.high), 'f', d), byPrev(fin(b.high)));
    line(editionText("低:", "低:") + QString::number(fin(b.low), 'f', d), byPrev(fin(b.low)));
    // The first bar has no previous bar, so its change and percent are 0; a zero previous close
    // also gives a 0 percent.
    const double change = firstBar ? 0.0 : close - prev;
    // The arrow carries the sign, so the change and percent are printed as magnitudes.
    const QString arrow = change > 0 ? QStringLiteral("▲") : change < 0 ? QStringLiteral("▼") : QStringLiteral("  ");
    const double pct = (firstBar || prev == 0) ? 0.0 : change * 100 / prev;
    line(editionText("收", "收") + QLatin1Char(':') + QString::number(close, 'f', d) + arrow
            + QString::number(std::fabs(change), 'f', d) + QLatin1Char('(') + QString::number(std::fabs(pct), 'f', d)
            + QStringLiteral("%)"),
        byPrev(close));

    // 9: status, break level, price range.
    const char mark = b.markCode;
    const QString status = statusText(mark);
    if (status.isEmpty()) {
        line(editionText("狀態: ", "状态: "), Qt::white);
    } else {
        line(editionText("狀態:", "状态:") + status, Qt::yellow);
        if (mark == 'U')
            line(editionText("突破", "突破") + QString::number(fin(b.breakLevel), 'f', d)
                    + editionText("可能回檔", "可能回档"),
                Qt::yellow);
        if (mark == 'D')
            line(editionText("跌破", "跌破") + QString::number(fin(b.breakLevel), 'f', d)
                    + editionText("可能反彈", "可能反弹"),
                Qt::yellow);
        if (isBuyMarkChar(mark) || isSellMarkChar(mark)) {
            double price = suggestedPrice(mark, b);
            const double low = fin(b.low), high = fin(b.high);
            // A price outside the bar's range is replaced by the midpoint: low 99, high 101 and
            // price 102 give 100. This includes the 0 returned when there is no decision price, as
            // long as the low is positive.
            if (price < low || price > high)
                price = (low + high) / 2;
            // A buy is placed between the low and the price, a sell between the price and the high.
            QString range = isBuyMarkChar(mark)
                ? QString::number(low, 'f', d) + QStringLiteral("～") + QString::number(price, 'f', d)
                : QString::number(price, 'f', d) + QStringLiteral("～") + QString::number(high, 'f', d);
            line(range, Qt::yellow);
        }
    }

    // 10: strategy result; for the index futures of the Traditional edition
    // every other page is an option hint instead.
    const bool optionPage = (page % 2) == 1 && pagesDiffer();
    if (optionPage) {
        line(QStringLiteral("選擇權:"), Qt::yellow);
        // The strike is the close rounded to the nearest hundred: 17249 gives 17200 and 17250
        // gives 17300.
        const int strike = int(std::floor(close / 100 + 0.5)) * 100;
        if (isBuyMarkChar(mark)) {
            line(QStringLiteral("賣出買權(平倉)"), Qt::yellow);
            line(QStringLiteral("並買進賣權%1").arg(strike), Qt::yellow);
        } else if (isSellMarkChar(mark)) {
            line(QStringLiteral("賣出賣權(平倉)"), Qt::yellow);
            line(QStringLiteral("並買進買權%1").arg(strike), Qt::yellow);
        }
    } else {
        const QString rate = rateText();
        // Negative rates and amounts take the palette's down colour.
        line(rate, st.profitRate < 0 ? QColor(m_s.palette.down) : QColor(Qt::white));
        line(editionText("獲利額:", "获利额:") + QString::number(st.profitAmount),
            st.profitAmount < 0 ? QColor(m_s.palette.down) : QColor(Qt::white));
    }

    // 11: the values of the sub-panes beside them.
    const KChartSwitches& sw = info.switches;
    // paneTop starts at the first sub-pane and moves down by a unit height per pane, so each value
    // sits beside its pane; storage values move by a text height instead.
    int paneTop = info.subPaneTop;
    auto paneLine = [&](const QString& text) { out.paneValues.push_back({ text, paneTop }); };
    const int h = info.subPaneUnitHeight;
    if (sw.barTrend && h > 0) {
        if (sw.barTrendMode == 0) {
            // Mode 0 gives the percent of the close over the navigation price, labelled by its
            // sign; a non-positive close or a zero navigation price gives 0.
            double v = (b.close <= 0 || b.navigationPrice == 0)
                ? 0.0
                : (b.close - b.navigationPrice) * 100 / b.navigationPrice;
            QString inner
                = (v >= 0 ? editionText("頭", "头") : editionText("底", "底")) + QString::number(fin(v), 'f', 2);
            paneLine(editionText("頭底動向:", "头底动向:") + inner.rightJustified(10));
        } else {
            // The close <= 0 guard keeps the division by the close out of this sum.
            double v = b.close <= 0
                ? 0.0
                : b.storageEnergy - b.storageAverage + b.storageMove + b.closeToDecision / b.close * 100;
            paneLine(editionText("多空趨勢:", "多空趋势:") + QString::number(fin(v), 'f', 2).rightJustified(10));
        }
        paneTop += h;
    }
    if (sw.energyMarks && h > 0) {
        const QString labels[4] = { editionText("    散戶", "    散户"), editionText("    實戶", "    中户"),
            editionText("    大戶", "    大户"), editionText("    主力", "    主力") };
        const qint32 values[4] = { b.retailEnergy, b.midEnergy, b.bigEnergy, b.mainForceEnergy };
        for (int k = 0; k < 4; ++k) {
            paneLine(labels[k] + QLatin1Char(':') + QString::number(values[k]).rightJustified(10));
            paneTop += h;
        }
    }
    if (sw.storageMarks && h > 0) {
        const int textHeight = m_s.texts.height(DayChartScene::MainText);
        auto storageLine = [&](const char* trad, const char* simp, double v) {
            paneLine(editionText(trad, simp) + QString::number(fin(v), 'f', 2).rightJustified(10));
            paneTop += textHeight;
        };
        const int mode = sw.storageMode;
        // Modes 3 and up show the energy and the average; every mode but 3 shows the move. So mode
        // 3 has two lines, higher modes three and lower modes one.
        if (mode >= 3) {
            storageLine("庫存能量:", "库存能量:", b.storageEnergy);
            storageLine("庫存平均:", "库存平均:", b.storageAverage);
        }
        if (mode != 3)
            storageLine("庫存動向:", "库存动向:", b.storageMove);
    }
    return out;
}

void DayChartReadout::draw(int i)
{
    // Nothing is drawn without a target or frame info, or for an index outside the bars.
    if (!m_s.target || !m_s.in.info || i < 0 || i >= m_s.count())
        return;
    const K_CHAR_FRAME_INFO& info = m_s.info();
    const std::span<DayBar> bars = m_s.bars();
    // The bar as this pass drew it: with the mark the pass converted.
    DayBar b = bars[std::size_t(i)];
    // A copy of the bar carries the mark this pass converted, leaving the stored bar unchanged.
    b.markCode = m_s.drawnMark(i);
    // Bar 0 uses its own close as the previous one and sets firstBar, so compose shows no change.
    const Lines lines = compose(b, bars[std::size_t(std::max(0, i - 1))].close, i == 0, m_page);

    // The column's texts start two pixels right of the chart.
    const int x0 = info.chartWidth + 2;
    const int ascent = m_s.texts.ascent(DayChartScene::MainText);
    // Lines step down by the text height plus 5 pixels.
    const int lineStep = m_s.texts.height(DayChartScene::MainText) + 5;
    std::vector<PlacedText> texts;
    int y = ascent + 2;
    for (const auto& [text, color] : lines.lines) {
        texts.push_back({ x0, y, color, text });
        y += lineStep;
    }
    for (const auto& [text, top] : lines.paneValues)
        texts.push_back({ x0, top + ascent, qRgb(255, 255, 255), text });

    // A redraw for a scroll or a zoom usually shows the same bar: then the
    // column is a copy of what it was.
    QPainter p(m_s.target);
    // The column covers everything right of the chart at full image height, on black.
    m_column.draw(*m_s.target, p, m_s.texts, DayChartScene::MainText,
        QRect(info.chartWidth, 0, info.imageWidth - info.chartWidth, info.imageHeight), qRgb(0, 0, 0),
        std::move(texts));
}

QStringList DayChartReadout::text() const
{
    QStringList lines;
    // The lines come in the order draw stored them: column lines first, then the pane values.
    for (const PlacedText& t : m_column.texts())
        lines << t.text;
    return lines;
}

bool DayChartReadout::WidthKey::operator==(const WidthKey& o) const
{
    // The switches are compared byte for byte.
    return font == o.font && stock == o.stock && std::memcmp(&switches, &o.switches, sizeof switches) == 0
        && simplified == o.simplified && paneUnitHeight == o.paneUnitHeight && top == o.top && rateWidth == o.rateWidth
        && dateWidth == o.dateWidth;
}

int DayChartReadout::widthNeeded(const K_CHAR_FRAME_INFO& info)
{
    // The widest the column's texts get in this view: the stock, the date,
    // the prices as wide as the highest one in view, the longest status
    // texts, the strategy result, the sub-pane values.
    const std::span<DayBar> bars = m_s.bars();
    const int n = m_s.count();
    // With no bars the column needs no width.
    if (n == 0)
        return 0;
    const DayBar& lastReal = bars[std::size_t(std::max(0, n - 2))];
    WidthKey key;
    key.font = m_s.font;
    key.stock = m_s.stock;
    key.switches = info.switches;
    key.simplified = m_s.simplified;
    key.paneUnitHeight = info.subPaneUnitHeight;
    // The largest magnitude of the scale, so the made-up prices are as wide as any price in view.
    key.top = std::max(std::fabs(fin(info.scaleTop)), std::fabs(fin(info.scaleBottom)));
    key.rateWidth = m_s.texts.width(DayChartScene::MainText, rateText());
    key.dateWidth = m_s.texts.width(DayChartScene::MainText,
        fromWire(QByteArray(lastReal.dateText, int(qstrnlen(lastReal.dateText, DayBar::kDateTextSize)))));
    // While nothing in the key has changed, the width from the last full measurement stands.
    if (m_width >= 0 && key == m_widthKey)
        return m_width;

    const double top = key.top;
    DayBar widest = lastReal;
    widest.open = widest.high = widest.low = widest.close = widest.breakLevel = top;
    // Against a close of top, these levels print "(+10.00%)".
    widest.decisionPrice = widest.navigationPrice = widest.directionPrice = top / 1.1; // "(+10.00%)"
    // The largest value a quint32 can show, the widest volume text.
    widest.volume = 0xFFFFFFFFu;
    widest.energyPercent = -100;
    widest.storageEnergy = widest.storageAverage = widest.storageMove = widest.closeToDecision = -top;
    widest.retailEnergy = widest.midEnergy = widest.bigEnergy = widest.mainForceEnergy = -999999999;
    int width = 0;
    // U and D add the break lines, b and s the longest status texts, and the buy and sell marks
    // the range lines. Both pages are composed so the option hint is measured as well.
    for (const char mark : { 'U', 'D', 'b', 's', 'B' }) {
        widest.markCode = mark;
        for (const int page : { 0, 1 }) {
            // A previous close of top / 1.1 gives a non-zero change for the close line.
            const Lines lines = compose(widest, top / 1.1, false, page);
            for (const auto& line : lines.lines)
                width = std::max(width, m_s.texts.width(DayChartScene::MainText, line.first));
            for (const auto& line : lines.paneValues)
                width = std::max(width, m_s.texts.width(DayChartScene::MainText, line.first));
        }
    }
    m_widthKey = key;
    m_width = width + 4; // 2 pixels either side
    return m_width;
}

void DayChartReadout::restartPaging(qint64 t)
{
    // Paging restarts on the first page, and that page counts as shown.
    m_page = 0;
    m_shownPage = 0;
    m_pageStart = t;
}

bool DayChartReadout::pagesDiffer() const
{
    // Only the Traditional edition with code A001 or A002 alternates its pages.
    return !m_s.simplified && (m_s.stock.displayCode == "A001" || m_s.stock.displayCode == "A002");
}

bool DayChartReadout::turnPage(qint64 t, int selected)
{
    // The page is not yet due while fewer than kPageMs have passed since the page started. A clock
    // earlier than the start also turns it.
    if (t - m_pageStart < kPageMs && t >= m_pageStart)
        return false;
    m_pageStart = t;
    ++m_page;
    // The column is redrawn only for a valid selected bar; otherwise the page number advances
    // unshown and the call returns false.
    if (m_page != m_shownPage && selected >= 0 && selected < m_s.count()) {
        m_shownPage = m_page;
        draw(selected);
        return true;
    }
    return false;
}

} // namespace vxap
