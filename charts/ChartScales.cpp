/*
 * Turns chart values into pixel positions and bar slots, and rounds prices read back from the
 * screen down to the exchange tick of their band.
 */
#include "charts/ChartScales.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace vxap {

int px(double v)
{
    // NaN fails both comparisons and maps to 0; infinities go to the same ±1000000 bound that
    // finite values are clamped to.
    if (!std::isfinite(v))
        return v > 0 ? 1000000 : (v < 0 ? -1000000 : 0);
    return int(std::clamp(v, -1000000.0, 1000000.0));
}

void findColumnStarts(std::span<const BarGeometry> geometry, int first, std::vector<int>& out)
{
    out.clear();
    // A negative first starts at bar 0; a first past the end leaves out empty.
    for (int i = std::max(0, first); i < int(geometry.size()); ++i) {
        if (!geometry[std::size_t(i)].shared)
            out.push_back(i);
    }
}

double ExchangeTick(double price, bool warrantLike)
{
    if (warrantLike)
        return price >= 500 ? 5 : price >= 100 ? 1 : price >= 50 ? 0.5 : price >= 10 ? 0.1 : price >= 5 ? 0.05 : 0.01;
    return price >= 1000 ? 5 : price >= 500 ? 1 : price >= 100 ? 0.5 : price >= 50 ? 0.1 : price >= 10 ? 0.05 : 0.01;
}

double RoundToTick(double price, bool warrantLike, bool simplifiedEdition)
{
    if (simplifiedEdition || !std::isfinite(price))
        return price;
    // The band is picked from the unrounded price, so a non-warrant 10.02 gets tick 0.05 and
    // rounds down to 10.00.
    const double tick = ExchangeTick(price, warrantLike);
    // Through a decimal text so that 12.35 / 0.05 floors to 247, not 246.
    double units = QString::number(price / tick, 'g', 15).toDouble();
    return std::floor(units) * tick;
}

} // namespace vxap
