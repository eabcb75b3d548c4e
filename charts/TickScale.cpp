/*
 * Sets the trend chart's price band around the previous close, maps prices to pixel rows, and
 * picks the labelled price levels. tickBand measures the day's farthest positive price from the
 * close, widens that distance by a margin and, on exchange ticks, trims it to whole ticks.
 * TickRows and tickPriceY put the close on the pane's middle row and scale the half range to half
 * the pane. tickLevels feeds the band and its tick back through tickPriceY to find the most evenly
 * stepped levels whose labels do not overlap. Prices are compared in whole units of 10^-(decimals
 * + 1), so float error cannot move a step.
 */
#include "charts/TickScale.h"

#include "charts/ChartScales.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace vxap {

namespace {

// n ≤ 0 gives 1. Callers pass at most 9, because decimals are clamped to 0..8 and one is added.
double power10(int n)
{
    double v = 1;
    for (int i = 0; i < n; ++i)
        v *= 10;
    return v;
}

// A value as a whole number of 10^-(decimals + 1) units: prices are compared
// and divided in these units so that 2.4 / 0.05 is 48, not 47.99.
double units(double price, int decimals)
{
    // At 2 decimals, 50.00 becomes 50000 units and 49.80 becomes 49800.
    return std::round(price * power10(decimals + 1));
}
double fromUnits(double u, int decimals)
{
    return u / power10(decimals + 1);
}

// Half up to the given decimals, through a decimal text so that 2.675 is 2.68.
double roundHalfUp(double value, int decimals)
{
    const double scale = power10(decimals);
    // 2.675 × 100 is 267.4999… as a double. Printed to 15 significant digits it reads 267.5, and
    // floor(268.0) / 100 gives 2.68. A negative half goes toward positive infinity.
    const double scaled = QString::number(value * scale, 'g', 15).toDouble();
    return std::floor(scaled + 0.5) / scale;
}

int clampedDecimals(int decimals)
{
    return std::clamp(decimals, 0, 8);
}

} // namespace

// Example at 2 decimals with close 50.00 and ticks at 50.50 and 49.80: p = 50000, hi = 50500, lo =
// 49800. The upward distance 500 is larger, so r = 1.2 × 500 = 600 and halfRange is 0.60.
TickBand tickBand(std::span<const TickRecord> ticks, double previousClose, const TickBandRules& rules)
{
    const int d = clampedDecimals(rules.decimals);
    const double p = units(previousClose, d);
    double hi = p;
    double lo = p;
    bool any = false;
    for (const TickRecord& t : ticks) {
        // Zero, negative and NaN prices are skipped. With none left, hi and lo stay at the close
        // and r comes out 0.
        if (!(t.price > 0))
            continue;
        const double v = units(t.price, d);
        hi = any ? std::max(hi, v) : v;
        lo = any ? std::min(lo, v) : v;
        any = true;
    }
    const double f = rules.small ? 1.5 : 1.2;
    // A tie between the two distances is measured downward.
    const bool downward = p - lo >= hi - p;
    double r = downward ? f * (p - lo) : f * (hi - p);
    TickBand band;
    band.close = previousClose;
    if (rules.onTicks) {
        const double edge = fromUnits(downward ? p - r : p + r, d);
        const double t = units(ExchangeTick(edge, rules.warrantLike), d);
        const double rounded = units(RoundToTick(edge, rules.warrantLike, false), d);
        // When the farthest price lies within one tick of the tick-rounded band edge, the margin
        // is doubled to twice the distance instead of the factor.
        if (downward ? lo - rounded <= t : rounded - hi <= t)
            r = downward ? 2 * (p - lo) : 2 * (hi - p);
        // Trims the half range to whole ticks. A range shorter than one tick becomes 0 here.
        if (t != 0)
            r = std::trunc(r / t) * t;
        band.tick = fromUnits(t, d);
    }
    // An empty band, from no positive prices, all prices at the close or trimming to 0, falls back
    // to 10% of the close.
    if (r == 0)
        r = 0.1 * p;
    band.halfRange = fromUnits(r, d);
    return band;
}

TickRows::TickRows(const TickBand& band, const TickPane& pane, int decimals)
{
    const int d = clampedDecimals(decimals);
    const double height = pane.bottom - pane.top;
    const double r = units(band.halfRange, d);
    m_unit = power10(d + 1);
    m_close = units(band.close, d);
    m_yClose = pane.top + int(height / 2);
    m_scale = r > 0 ? height / (2 * r) : 0.0;
}

// With pane 0..200 and halfRange 0.60 at 2 decimals, the scale is 200 / 1200. A price of 50.50 is
// 500 units above the close, giving 83.3 + 0.5, truncated to 83, so the row is 100 − 83 = 17.
int TickRows::y(double price) const
{
    if (m_scale == 0)
        return m_yClose;
    // px: a damaged price far off the band must not overflow the row.
    return m_yClose - px(std::trunc((std::round(price * m_unit) - m_close) * m_scale + 0.5));
}

int tickPriceY(const TickBand& band, const TickPane& pane, double price, int decimals)
{
    return TickRows(band, pane, decimals).y(price);
}

TickLevels tickLevels(const TickBand& band, const TickPane& pane, const TickBandRules& rules)
{
    TickLevels levels;
    const int d = clampedDecimals(rules.decimals);
    const int lineHeight = std::max(1, pane.lineHeight);
    const double p = band.close;
    const bool onTicks = rules.onTicks && band.tick > 0;
    const int yClose = tickPriceY(band, pane, p, d);
    // Starts with as many levels as whole line heights fit between the pane top and the close row,
    // less half a line. For example, close row 100, top 0 and line height 14 give (100 − 7) / 14 =
    // 6.
    int n = (yClose - pane.top - lineHeight / 2) / lineHeight;
    while (n > 0) {
        double step = roundHalfUp(band.halfRange / n, d);
        if (onTicks) {
            const double t = units(band.tick, d);
            const double whole = std::trunc(units(step, d) / t) * t;
            // The step is shorter than one tick, so fewer, wider levels are tried.
            if (whole < t) {
                --n;
                continue;
            }
            step = fromUnits(whole, d);
        }
        levels.below.clear();
        bool crowded = false;
        int previousY = yClose;
        for (int j = 1; j <= n; ++j) {
            double v = roundHalfUp(p - j * step, d);
            if (onTicks)
                v = roundHalfUp(RoundToTick(v, rules.warrantLike, false), d);
            const int y = tickPriceY(band, pane, v, d);
            // A level past the pane bottom ends the list without counting as crowded, so the
            // shorter list is kept.
            if (y + lineHeight / 2 > pane.bottom)
                break;
            // Two labels closer than a line height make this n fail, and the loop retries with one
            // level fewer.
            if (y - previousY < lineHeight) {
                crowded = true;
                break;
            }
            levels.below.push_back(v);
            previousY = y;
        }
        if (!crowded)
            break;
        --n;
    }
    // No n worked, so no levels are shown.
    if (n <= 0)
        levels.below.clear();
    for (double v : levels.below) {
        // Above-close levels mirror the accepted lower ones and stop at the first label that would
        // rise past imageTop.
        const double mirror = roundHalfUp(2 * p - v, d);
        if (tickPriceY(band, pane, mirror, d) - lineHeight / 2 < pane.imageTop)
            break;
        levels.above.push_back(mirror);
    }
    return levels;
}

} // namespace vxap
