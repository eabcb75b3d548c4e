#pragma once
// The glyphs the bar charts put at a bar: arrows, dots, pointers and rings
// above a bar (sell side) or below it (buy side), some of them animated by a
// counter that moves them away from the bar.

#include "charts/DirectFill.h"

#include <QColor>

namespace vxap {

// Even kinds sit above the bar (sell side), odd kinds below it (buy side).
enum GlyphKind : int {
    SellArrow = 0,
    BuyArrow = 1,
    HeadDot = 2, // a filled circle above the bar
    FundusDot = 3, // a filled circle below the bar
    SellPointer = 4, // a small triangle, moved by the counter
    BuyPointer = 5,
    SellRing = 6, // a circle outline, shrunk by the counter
    BuyRing = 7,
    BoldSellArrow = 8,
    BoldBuyArrow = 9,
    BoldSellPointer = 12,
    BoldBuyPointer = 13,
};

// Where a glyph goes: the bar's centre column, its high and low rows and
// its horizontal step.
struct GlyphPlace {
    double centre = 0;
    double yHigh = 0;
    double yLow = 0;
    double barStep = 0;
};

// Draws glyph `kind` at the bar in the sell or the buy color. counter: the
// animation step of the moving kinds (0 for a still glyph); dy moves the
// glyph by that many rows (a picture that starts lower than the chart).
void drawGlyph(
    DirectFill& fill, int kind, const GlyphPlace& at, QRgb buyColor, QRgb sellColor, int counter, double dy = 0);

} // namespace vxap
