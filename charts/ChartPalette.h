#pragma once
// The colors of the charts kept in the settings, and the color stepping
// the charts derive their shades with.

#include <QColor>
#include <QString>

namespace vxap {

// Colors of the charts, as QRgb. The settings dialog edits them under
// "Setup"; until then the defaults below are in force.
struct ChartPalette {
    QRgb back = qRgb(255, 255, 255); // K_BackColor
    QRgb up = qRgb(255, 0, 0); // K_UpColor
    QRgb down = qRgb(0, 128, 0); // K_DownColor
    QRgb center = qRgb(0, 0, 0); // K_CenterColor
    QRgb buyArrow = qRgb(255, 0, 255); // BuyArrowColor
    QRgb sellArrow = qRgb(0, 0, 0); // SellArrowColor
    QRgb decision = qRgb(0, 0, 0); // DecisionColor
    QRgb trendUp = qRgb(255, 255, 0); // TrendUpColor
    QRgb trendDown = qRgb(0, 255, 255); // TrendDownColor
    QRgb textBack = qRgb(255, 255, 255); // TextBackColor

    bool operator==(const ChartPalette&) const = default;
};

inline constexpr int kChartPaletteSize = 10;
// Color i (0..9) in the order above, by its stored value name.
const char* chartPaletteName(int index);
QRgb chartPaletteColor(const ChartPalette& palette, int index);
void setChartPaletteColor(ChartPalette& palette, int index, QRgb color);

// A black background with bright bars and lines, for dim rooms.
ChartPalette darkChartPalette();

// The palette in the settings; a value that is missing or not a number
// keeps its default. Values are TColor numbers (0xBBGGRR) in decimal, or hex
// with a "0x" or "$" prefix.
ChartPalette readChartPalette();
// Stores every color as a decimal TColor number.
void writeChartPalette(const ChartPalette& palette);
// Parses one stored color value; false when it is not a number.
bool parseTColorText(const QString& text, QRgb& out);

// Adds (lighten) or subtracts step x factor, truncated toward zero, to each
// of red, green and blue, keeping every channel within [floor, ceiling]. A
// factor that is not positive counts as 0.1.
QRgb AdjustColor(QRgb color, int step, bool lighten, int floor, int ceiling, double factor);

} // namespace vxap
