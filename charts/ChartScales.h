#pragma once
// Value to pixel mapping shared by the charts: the vertical value scale, the
// horizontal slot of each bar, safe pixel coordinates, and the exchange tick
// a price read back from a pixel row is rounded to.

#include <span>
#include <vector>

namespace vxap {

// A double as a pixel coordinate that is safe to hand to the painter: NaN is
// 0 and anything far outside any image is clamped.
int px(double v);

// A linear vertical scale: baseValue sits at row baseY and values grow
// upwards by pixelsPerUnit rows each.
struct ValueScale {
    double baseY = 0;
    double baseValue = 0;
    double pixelsPerUnit = 0;

    double toY(double v) const { return baseY - (v - baseValue) * pixelsPerUnit; }
};

// Where one bar sits on screen, written by the drawing pass.
struct BarGeometry {
    double left = 0;
    double right = 0;
    double body = 0; // body width
    double centre = 0;
    double yHigh = 0;
    double yLow = 0;
    double yOpen = 0;
    double yClose = 0;
    double step = 0;
    bool shared = false; // drawn in the same pixel column as the previous bar
};

// The bars from first on that do not share the previous bar's column.
void findColumnStarts(std::span<const BarGeometry> geometry, int first, std::vector<int>& out);

// A price rounded down to the Taiwan exchange tick of its band. The
// Simplified edition has no such ticks and keeps the price.
double RoundToTick(double price, bool warrantLike, bool simplifiedEdition);
// The Taiwan exchange tick of the band a price lies in.
double ExchangeTick(double price, bool warrantLike);

} // namespace vxap
