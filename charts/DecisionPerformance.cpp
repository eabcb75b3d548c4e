/*
 * Builds the decision performance table from day bars and lays it out as padded text lines. Two
 * Leg accumulators run in bar order: one trades the bar's middle price, the other its decision
 * price. At every B or S mark each Leg closes its open trade, adds the result to its total and
 * opens the next trade at the new price. decisionPerformanceLines then only formats an already
 * built table.
 */
#include "charts/DecisionPerformance.h"

#include "foundation/EditionText.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vxap {

namespace {

// Pads to `width` columns as the list window counts them: a CJK character
// takes two, like the two bytes it has in the code page.
QString padLeft(const QString& text, int width)
{
    // Every code unit from 0x80 up counts as two columns, accented Latin letters included.
    int columns = 0;
    for (QChar c : text)
        columns += c.unicode() < 0x80 ? 1 : 2;
    return columns >= width ? text : QString(width - columns, QLatin1Char(' ')) + text;
}

// One traded price: the price of the previous B or S row closes against it.
struct Leg {
    double previous = 0;
    bool open = false;
    double total = 0;

    // The result of this row's trade; empty for the first trade.
    QString trade(char mark, double price, int decimals)
    {
        QString result;
        if (open) {
            // A B closes a sell, an S closes a buy: an S at 105 then a B at 100 gives 5.
            const double r = mark == 'B' ? previous - price : price - previous;
            total += r;
            result = QString::number(r, 'f', decimals);
        }
        // Every trade opens the next, so the position always flips; the first trade only opens.
        previous = price;
        open = true;
        return result;
    }
};

double finiteOr0(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

} // namespace

std::vector<QStringList> decisionPerformanceTable(std::span<const DayBar> bars, int decimals)
{
    std::vector<QStringList> table;
    const int n = int(bars.size());
    if (n <= 2)
        return table;
    // Keeps QString::number's precision within 0 to 10.
    const int d = std::clamp(decimals, 0, 10);
    auto price = [d](double v) { return QString::number(finiteOr0(v), 'f', d); };
    table.push_back({ editionText("編號", "编号"), editionText("日期", "日期"), editionText("狀態", "状态"),
        editionText("中間價", "中间价"), editionText("績效", "绩效"), editionText("決策價", "决策价"),
        editionText("績效", "绩效") });
    auto statusOf = [](char mark) {
        return mark == 'B' ? editionText("多", "多") : mark == 'S' ? editionText("空", "空") : QString();
    };
    Leg middle, decision;
    // The last bar, the forecast, gets no row of its own; its number and status go to the totals
    // row.
    for (int i = 0; i < n - 1; ++i) {
        const DayBar& b = bars[std::size_t(i)];
        // NaN or infinity becomes 0, so one bad field cannot spread into the totals.
        const double high = finiteOr0(b.high), low = finiteOr0(b.low);
        const double mid = (high + low) / 2;
        const double dp = finiteOr0(b.decisionPrice);
        // The decision price counts only inside the bar's range; with high 12, low 10 and decision
        // price 13 the trade is at the open.
        const double traded = (dp >= low && dp <= high) ? dp : finiteOr0(b.open);
        QString midResult, decisionResult;
        if (b.markCode == 'B' || b.markCode == 'S') {
            midResult = middle.trade(b.markCode, mid, d);
            decisionResult = decision.trade(b.markCode, traded, d);
        }
        table.push_back({ QString::number(i + 1),
            fromWire(QByteArray(b.dateText, int(qstrnlen(b.dateText, DayBar::kDateTextSize)))), statusOf(b.markCode),
            price(mid), midResult, price(traded), decisionResult });
    }
    table.push_back(
        { QString::number(n), editionText("   總 績 效", "   总 绩 效"), statusOf(bars[std::size_t(n - 1)].markCode),
            QString(), price(middle.total), QString(), price(decision.total) });
    return table;
}

QStringList decisionPerformanceLines(const std::vector<QStringList>& table)
{
    // Column widths of the header and of the rows below it.
    static constexpr std::array<int, 7> kHeader { 0, 9, 4, 8, 8, 8, 8 };
    static constexpr std::array<int, 7> kRow { 4, 0, 3, 8, 8, 8, 8 };
    QStringList lines;
    for (std::size_t r = 0; r < table.size(); ++r) {
        // The header and the rows use different widths. A width of 0, or a column beyond the
        // seventh, leaves the cell unpadded.
        const auto& widths = r == 0 ? kHeader : kRow;
        QString line;
        for (qsizetype c = 0; c < table[r].size(); ++c) {
            if (c > 0)
                line += QLatin1Char(',');
            line += padLeft(table[r][c], c < qsizetype(widths.size()) ? widths[std::size_t(c)] : 0);
        }
        lines << line;
    }
    return lines;
}

} // namespace vxap
