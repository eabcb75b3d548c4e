/*
 * Derives the chart font from the image size and splits the image into panes, label columns and,
 * in the full chart, a quote panel; tickSlotX spreads tick slots evenly over a pane's line area.
 */
#include "charts/TickChartLayout.h"

#include <QFontMetrics>

#include <algorithm>

namespace vxap {

QFont tickChartFont(C_TICK_CHART::Mode mode, const QString& family, int w, int h)
{
    const bool small = mode == C_TICK_CHART::Small;
    // Example: 800 by 600 gives 1400 / 150 + 3 = 12 pixels, bold, in the full chart, and 1400 / 80
    // + 3 = 20 in the small one.
    const int size = (w + h) / (small ? 80 : 150) + 3;
    QFont font(family);
    font.setPixelSize(std::max(1, size));
    font.setBold(!small && size > 10);
    return font;
}

namespace {

void placeColumns(TickPaneLayout& pane, const TickChartLayout& l)
{
    pane.lineLeft = pane.left + l.leftColumn;
    // lineRight never falls left of lineLeft, so a narrow pane gets an empty line area rather than
    // a negative one.
    pane.lineRight = std::max(pane.lineLeft, pane.right - l.rightColumn);
}

} // namespace

TickChartLayout layoutTickChart(C_TICK_CHART::Mode mode, int w, int h, const QFont& font)
{
    TickChartLayout l;
    const QFontMetrics fm(font);
    l.width = w;
    l.height = h;
    l.fontSize = font.pixelSize();
    l.bold = font.bold();
    l.leftColumn = fm.horizontalAdvance(QStringLiteral("00000000"));
    l.rightColumn = fm.horizontalAdvance(QStringLiteral("10.00%"));
    if (mode == C_TICK_CHART::Full) {
        l.lineHeight = std::max(1, fm.height());
        const int panelWidth = std::min(w, fm.horizontalAdvance(QStringLiteral("012345678901234567890123")));
        // The plot, a grey separator column, then the panel.
        const int plotRight = std::max(0, w - panelWidth - 1);
        l.panel = QRect(plotRight + 1, 0, std::max(0, w - plotRight - 1), h);
        // Example: h = 600 gives a margin of 18, 582 rows above it, a 174-row volume pane on rows
        // 408 to 581 and price rows 0 to 407.
        l.margin = int(0.03 * h);
        const int above = h - l.margin;
        const int volume = int(0.3 * above);
        TickPaneLayout& p = l.panes[0];
        p.area = QRect(0, 0, plotRight, h);
        p.priceTop = 0;
        p.priceBottom = above - volume;
        p.volumeTop = p.priceBottom;
        p.volumeBottom = above;
        p.left = 0;
        p.right = plotRight;
        placeColumns(p, l);
        l.paneCount = 1;
        return l;
    }
    l.lineHeight = std::max(1, int(0.9 * fm.height()));
    // Two halves with the two white separator lines between them.
    const int middle = h / 2;
    l.paneCount = 2;
    for (int i = 0; i < 2; ++i) {
        TickPaneLayout& p = l.panes[std::size_t(i)];
        // Example: h = 600 puts the upper half on rows 0 to 298 and the lower on 301 to 599,
        // leaving rows 299 and 300 for the separators.
        const int top = i == 0 ? 0 : middle + 1;
        const int bottom = i == 0 ? middle - 1 : h;
        p.area = QRect(0, top, w, std::max(0, bottom - top));
        p.titleHeight = l.lineHeight;
        p.priceTop = top + p.titleHeight;
        p.priceBottom = std::max(p.priceTop, bottom);
        p.volumeTop = p.volumeBottom = p.priceBottom;
        p.left = 0;
        p.right = w;
        placeColumns(p, l);
    }
    return l;
}

int tickSlotX(const TickPaneLayout& pane, int i, int n)
{
    if (n <= 0)
        return pane.lineLeft;
    // The 64-bit product keeps i times the width from overflowing; slot n lands on lineRight.
    // Example: lines from 80 to 560 with 240 slots put slot 10 at 100.
    return pane.lineLeft + int(qint64(i) * (pane.lineRight - pane.lineLeft) / n);
}

} // namespace vxap
