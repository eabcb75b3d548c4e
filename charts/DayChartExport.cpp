// The decision performance table of the day chart: one row per bar with the
// middle price and the decision price, each traded at the B and S marks.

#include "charts/DayChartRenderer.h"

#include "foundation/EditionText.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace vxap {

namespace {

// Pads to `width` columns as the list window counts them: a CJK character
// takes two, like the two bytes it has in the code page.
QString padLeft(const QString& text, int width)
{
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
            const double r = mark == 'B' ? previous - price : price - previous;
            total += r;
            result = QString::number(r, 'f', decimals);
        }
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

void DayChartRenderer::ExportDecisionPerformance(QStringList& list) const
{
    const int n = count();
    if (n <= 2)
        return;
    list.clear();
    const std::span<DayBar> bars = this->bars();
    const int d = std::clamp(m_in.stock ? m_in.stock().decimals : m_stock.decimals, 0, 10);
    auto price = [d](double v) { return QString::number(finiteOr0(v), 'f', d); };
    list << editionText("編號", "编号") + QLatin1Char(',') + padLeft(editionText("日期", "日期"), 9) + QLatin1Char(',')
            + padLeft(editionText("狀態", "状态"), 4) + QLatin1Char(',') + padLeft(editionText("中間價", "中间价"), 8)
            + QLatin1Char(',') + padLeft(editionText("績效", "绩效"), 8) + QLatin1Char(',')
            + padLeft(editionText("決策價", "决策价"), 8) + QLatin1Char(',') + padLeft(editionText("績效", "绩效"), 8);
    auto row = [&](int number, const QString& date, const QString& status, const QStringList& cells) {
        QString text
            = QString::asprintf("%4d", number) + QLatin1Char(',') + date + QLatin1Char(',') + padLeft(status, 3);
        for (const QString& cell : cells)
            text += QLatin1Char(',') + padLeft(cell, 8);
        list << text;
    };
    auto statusOf = [](char mark) {
        return mark == 'B' ? editionText("多", "多") : mark == 'S' ? editionText("空", "空") : QString();
    };
    Leg middle, decision;
    for (int i = 0; i < n - 1; ++i) {
        const DayBar& b = bars[i];
        const double high = finiteOr0(b.high), low = finiteOr0(b.low);
        const double mid = (high + low) / 2;
        const double dp = finiteOr0(b.decisionPrice);
        const double traded = (dp >= low && dp <= high) ? dp : finiteOr0(b.open);
        QString midResult, decisionResult;
        if (b.markCode == 'B' || b.markCode == 'S') {
            midResult = middle.trade(b.markCode, mid, d);
            decisionResult = decision.trade(b.markCode, traded, d);
        }
        row(i + 1, fromWire(QByteArray(b.dateText, int(qstrnlen(b.dateText, DayBar::kDateTextSize)))),
            statusOf(b.markCode), { price(mid), midResult, price(traded), decisionResult });
    }
    row(n, editionText("   總 績 效", "   总 绩 效"), statusOf(bars[n - 1].markCode),
        { QString(), price(middle.total), QString(), price(decision.total) });
}

} // namespace vxap
