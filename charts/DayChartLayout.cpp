/*
 * Computes the day chart's geometry. LayoutChart sizes the title, the readout column and the chart
 * width, then hands the rows below the title to splitSubPanes, which splits them between the price
 * area and the sub-pane units. layoutBarsHorizontally places each visible bar and widens the bars
 * of a built magnifier window. computePriceScale gathers the price range, and setPriceScale maps
 * it into the price area. Each function writes only to its arguments, and the scale reads the
 * heights the layout left in info, so the layout must run first.
 */
#include "charts/DayChartLayout.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <set>

namespace vxap {

QFont dayChartFont(const QString& family, int w, int h)
{
    QFont font(family);
    // An 800 x 600 image gives 1400 / 130 + 2 = 12, so the font is bold and 12 pixels high.
    int size = (w + h) / 130 + 2;
    font.setPixelSize(std::max(1, size));
    font.setBold(size >= 10);
    return font;
}

bool LayoutChart(K_CHAR_FRAME_INFO& info, int w, int h, const QFont& font)
{
    QFontMetrics fm(font);
    info.imageWidth = w;
    info.imageHeight = h;
    info.fontSize = (w + h) / 130 + 2;
    info.fontBold = info.fontSize >= 10 ? 1 : 0;
    info.textHeight = fm.height();
    // The readout column is 23 digit widths whatever the image width; widenReadout may grow it
    // later.
    info.readoutWidth = 23 * fm.horizontalAdvance(QLatin1Char('1'));
    info.chartWidth = w - info.readoutWidth;
    info.priceLabelWidth = fm.horizontalAdvance(QStringLiteral("00000.00")) + 3;
    info.titleHeight = info.textHeight + 2;
    info.priceAreaTop = info.titleHeight;

    const KChartSwitches& sw = info.switches;
    const int rest = h - info.titleHeight;
    // The bar trend takes one unit, the energies four and storage two, so all three switches
    // together give 7.
    int units = (sw.barTrend ? 1 : 0) + (sw.energyMarks ? 4 : 0) + (sw.storageMarks ? 2 : 0);
    splitSubPanes(info, rest, units);
    const int priceHeight = info.priceAreaHeight;
    info.volumePaneHeight = (sw.showVolume || sw.showEnergyPercent) ? int(0.3 * priceHeight) : 0;
    return info.chartWidth > 0 && priceHeight > 0 && w > 0 && h > 0;
}

void splitSubPanes(K_CHAR_FRAME_INFO& info, int rest, int units)
{
    int priceHeight = rest;
    int unitHeight = 0;
    if (units > 0) {
        // About 45% of the rows go to the sub-panes. With rest 580 the sub-panes get 261 rows: one
        // unit gets 130 and leaves the price area 450, while seven units get 37 each and leave it
        // 321.
        int subArea = rest - int(0.55 * rest);
        // Few panes would be too tall: one spare unit goes back to the price area.
        unitHeight = (units <= 3) ? subArea / (units + 1) : subArea / units;
        priceHeight = rest - units * unitHeight;
    }
    info.subPaneUnits = units;
    info.subPaneUnitHeight = unitHeight;
    info.priceAreaHeight = priceHeight;
    info.subPaneTop = info.priceAreaTop + priceHeight;
}

void widenReadout(K_CHAR_FRAME_INFO& info, int width)
{
    if (width <= info.readoutWidth)
        return;
    // The readout never shrinks. An 800-pixel image with a 100-pixel readout and a request of 500
    // gives min(500, 400) = 400.
    info.readoutWidth = std::max(info.readoutWidth, std::min(width, info.imageWidth / 2));
    info.chartWidth = info.imageWidth - info.readoutWidth;
}

int effectiveFirstVisible(int firstVisible, int count)
{
    // With count 10, a firstVisible of 4 stands and a firstVisible of 5 falls back to 0.
    if (firstVisible < 0 || firstVisible >= count - 5)
        return 0;
    return firstVisible;
}

bool rebuildMagnifierWindow(Magnifier& m, int selected, int firstVisible, int count, double normalStep)
{
    bool changed = !m.valid;
    std::set<int> inside;
    for (int j = 0; j < Magnifier::kWindow; ++j) {
        // The window runs from selected - 10 to selected + 9, clamped to the visible bars, so
        // indices repeat near an edge. Selected 3 with firstVisible 0 gives eight 0s and then
        // 1..12.
        int index = selected - 10 + j;
        if (index < firstVisible)
            index = firstVisible;
        if (index > count - 1)
            index = count - 1;
        if (m.window[j] != index)
            changed = true;
        m.window[j] = index;
        if (index >= 0 && index < count)
            inside.insert(index);
    }
    m.inside = int(inside.size());
    m.valid = true;
    // A first build always counts as a change, but only a step wider than the normal one asks for
    // a redraw.
    return changed && m.step > normalStep;
}

void layoutBarsHorizontally(
    std::vector<BarGeometry>& geometry, int count, int first, int chartWidth, const Magnifier& magnifier)
{
    geometry.assign(std::size_t(std::max(0, count)), BarGeometry {});
    const int n = count - first;
    if (n <= 0 || chartWidth <= 0)
        return;
    const double normal = double(chartWidth) / n;
    std::set<int> magnified;
    // A 400-pixel chart over 100 bars gives a normal step of 4. A magnifier step of 10 for 20
    // window bars leaves (400 - 200) / 80 = 2.5 for each other bar, and that share never drops
    // below 0.
    if (magnifier.valid && magnifier.step > normal) {
        for (int index : magnifier.window)
            if (index >= first && index < count)
                magnified.insert(index);
    }
    double otherStep = normal;
    if (!magnified.empty()) {
        int others = n - int(magnified.size());
        double remaining = chartWidth - double(magnified.size()) * magnifier.step;
        otherStep = others > 0 ? std::max(0.0, remaining / others) : 0.0;
    }
    double x = 0;
    int lastDrawnColumn = -1;
    for (int i = first; i < count; ++i) {
        BarGeometry& g = geometry[std::size_t(i)];
        g.step = magnified.count(i) ? magnifier.step : otherStep;
        g.left = x;
        g.right = x + g.step;
        g.body = g.step >= 4 ? g.step - 1 : g.step;
        const int halfBody = int(g.body) / 2; // the centre sits on a whole pixel of the body
        g.centre = g.left + halfBody;
        x += g.step;
        int column = int(g.left);
        bool exempt = (i == first) || (i >= count - 2);
        // At 0.5 pixels per bar, the bars at x 0 and x 0.5 both truncate to column 0, so the
        // second one is shared.
        g.shared = !exempt && column == lastDrawnColumn;
        if (!g.shared)
            lastDrawnColumn = column;
    }
}

void computePriceScale(K_CHAR_FRAME_INFO& info, std::span<const DayBar> bars, int first)
{
    double top = -INFINITY, bottom = INFINITY;
    auto widen = [&](double v, bool forBottom) {
        if (!std::isfinite(v))
            return;
        top = std::max(top, v);
        if (forBottom)
            bottom = std::min(bottom, v);
    };
    for (int i = std::max(0, first); i < int(bars.size()); ++i) {
        const DayBar& b = bars[std::size_t(i)];
        double high = b.high, low = b.low, decision = b.decisionPrice, nav = b.navigationPrice;
        if (high == 0 && low == 0)
            continue;
        widen(high, false);
        if (std::isfinite(low))
            bottom = std::min(bottom, low);
        // Decision and navigation prices raise the top whenever they are finite, but they lower
        // the bottom only when they are positive.
        widen(decision, decision > 0);
        widen(nav, nav > 0);
    }
    setPriceScale(info, top, bottom, 40);
}

void setPriceScale(K_CHAR_FRAME_INFO& info, double top, double bottom, int margin)
{
    if (!(top >= bottom)) { // nothing to scale: an empty chart
        top = 0;
        bottom = 0;
    }
    if (top == bottom) {
        top += 0.01;
        bottom -= 0.01;
        // An empty chart ends with a zero range, so both scale factors come out 0.
        if (bottom <= 0)
            bottom = 0.01;
    }
    const int priceBottom = info.priceAreaTop + info.priceAreaHeight;
    // Example: priceAreaTop 20, height 450, volume pane 135 and margin 40 give a 235-row band
    // based at y 295. Prices 10..12 then map at 117.5 pixels per price, and priceAtTop is about
    // 12.34.
    const double band = info.priceAreaHeight - info.volumePaneHeight - 2 * margin;
    info.scaleTop = top;
    info.scaleBottom = bottom;
    info.scaleBaseY = priceBottom - info.volumePaneHeight - margin;
    double range = top - bottom;
    info.pixelsPerPrice = (range > 0 && std::isfinite(range) && band > 0) ? band / range : 0.0;
    info.pricePerPixel = info.pixelsPerPrice > 0 ? 1.0 / info.pixelsPerPrice : 0.0;
    info.priceAtTop = bottom + (info.scaleBaseY - info.priceAreaTop) * info.pricePerPixel;
}

} // namespace vxap
