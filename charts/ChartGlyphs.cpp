/*
 * Places a glyph relative to the bar's high row (even kinds, moving up) or its low row (odd kinds,
 * moving down), in units of 5 rows or 10 for the bold kinds, which are also 8 pixels wider. The
 * counter moves pointers and shrinks rings by at most two steps.
 */
#include "charts/ChartGlyphs.h"

#include "charts/ChartScales.h"

#include <algorithm>
#include <cmath>

namespace vxap {

namespace {

double fin(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

} // namespace

void drawGlyph(
    DirectFill& fill, int kind, const GlyphPlace& place, QRgb buyColor, QRgb sellColor, int counter, double dy)
{
    const bool sell = (kind % 2) == 0;
    const bool big = kind == BoldSellArrow || kind == BoldBuyArrow || kind == BoldSellPointer || kind == BoldBuyPointer;
    const double step = big ? 10 : 5;
    const double w = std::max(fin(place.barStep), 7.0) + (big ? 8 : 0);
    const double anchor = (sell ? fin(place.yHigh) : fin(place.yLow)) + dy;
    const double dir = sell ? -1 : 1; // away from the bar
    // Example: a small sell arrow with yHigh 100 has at(1) = 95, at(3) = 85 and at(4) = 80. The
    // head spans rows 95 to 85 and the shaft lies between rows 85 and 80.
    auto at = [&](double steps) { return anchor + dir * steps * step; };
    const QRgb rgb = sell ? sellColor : buyColor;
    const double cx = fin(place.centre);
    const int moved = std::min(counter, 2);
    auto triangle = [&](double from, double to, double width) { fill.triangle(cx, at(from), at(to), width, rgb); };
    auto circle = [&](const QRectF& r, bool filled) { fill.ellipse(r, rgb, filled); };
    switch (kind) {
    case SellArrow:
    case BuyArrow:
    case BoldSellArrow:
    case BoldBuyArrow: {
        triangle(1, 3, w);
        const int shaft = big ? 5 : 3;
        // cx is clamped first so that rounding it to int stays in range.
        const int x0 = int(std::lround(std::clamp(cx, -1e6, 1e6))) - shaft / 2;
        fill.fill(x0, px(at(3)), x0 + shaft - 1, px(at(4)), rgb);
        break;
    }
    case HeadDot:
    case FundusDot: {
        double nearEdge = at(1);
        double y = sell ? nearEdge - w : nearEdge;
        circle(QRectF(cx - w / 2, y, w, w), true);
        break;
    }
    case SellPointer:
    case BuyPointer:
    case BoldSellPointer:
    case BoldBuyPointer:
        triangle(1 + moved, 2 + moved, w - 2);
        break;
    case SellRing:
    case BuyRing: {
        // Each counter step takes 2 pixels off the ring's width, never below 1.
        double width = std::max(1.0, w - 2 * moved);
        double nearEdge = at(1);
        double y = sell ? nearEdge - width : nearEdge;
        circle(QRectF(cx - width / 2, y, width, width), false);
        break;
    }
    // Kinds 10, 11 and any other number draw nothing.
    default:
        break;
    }
}

} // namespace vxap
