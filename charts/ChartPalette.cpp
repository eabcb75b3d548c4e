/*
 * Maps the ten chart colors to their setting value names through one table of member pointers, so
 * index lookup, reading, writing and editing all walk the same order. readChartPalette starts from
 * the struct defaults and replaces a color only when its stored text parses. writeChartPalette
 * stores each color back under "Setup" as a decimal TColor number. AdjustColor shifts all three
 * channels by one amount to derive lighter or darker shades.
 */
#include "charts/ChartPalette.h"

#include "foundation/C_REGISTER.h"
#include "platform/Colors.h"

#include <algorithm>
#include <cstdint>

namespace vxap {

namespace {

int clampChannel(int v, int floor, int ceiling)
{
    return std::max(floor, std::min(ceiling, v));
}

struct Entry {
    const char* name;
    QRgb ChartPalette::*field;
};

// The order here fixes the index each color has in the palette functions and the order values are
// read and written; it must follow the member order the header documents.
constexpr Entry kEntries[kChartPaletteSize] = {
    { "K_BackColor", &ChartPalette::back },
    { "K_UpColor", &ChartPalette::up },
    { "K_DownColor", &ChartPalette::down },
    { "K_CenterColor", &ChartPalette::center },
    { "BuyArrowColor", &ChartPalette::buyArrow },
    { "SellArrowColor", &ChartPalette::sellArrow },
    { "DecisionColor", &ChartPalette::decision },
    { "TrendUpColor", &ChartPalette::trendUp },
    { "TrendDownColor", &ChartPalette::trendDown },
    { "TextBackColor", &ChartPalette::textBack },
};

const QString kSetupKey = QStringLiteral("Setup");

const Entry& entryAt(int index)
{
    // An index outside 0..9 is clamped, so -1 gives the first entry and 12 the last, rather than
    // reading outside the table.
    return kEntries[std::clamp(index, 0, kChartPaletteSize - 1)];
}

} // namespace

const char* chartPaletteName(int index)
{
    return entryAt(index).name;
}

QRgb chartPaletteColor(const ChartPalette& palette, int index)
{
    return palette.*(entryAt(index).field);
}

void setChartPaletteColor(ChartPalette& palette, int index, QRgb color)
{
    // Unlike the getters, an out-of-range index is ignored here. The color is rebuilt from its
    // channels, so any alpha the caller passed becomes opaque.
    if (index >= 0 && index < kChartPaletteSize)
        palette.*(entryAt(index).field) = qRgb(qRed(color), qGreen(color), qBlue(color));
}

ChartPalette darkChartPalette()
{
    // Colors of the settings dialog's palette grid, so that it shows each.
    ChartPalette dark;
    dark.back = qRgb(0, 0, 0);
    dark.up = qRgb(255, 0, 0);
    dark.down = qRgb(0, 255, 0);
    dark.center = qRgb(255, 255, 255);
    dark.buyArrow = qRgb(255, 0, 255);
    dark.sellArrow = qRgb(0, 255, 255);
    dark.decision = qRgb(255, 255, 255);
    // The trend bands lie under the bars: dim enough to keep them apart.
    dark.trendUp = qRgb(128, 128, 0);
    dark.trendDown = qRgb(0, 0, 128);
    dark.textBack = qRgb(0, 0, 0);
    return dark;
}

void writeChartPalette(const ChartPalette& palette)
{
    for (const Entry& e : kEntries)
        WriteSetting(kSetupKey, QString::fromLatin1(e.name), QString::number(tcolorFromRgb(palette.*(e.field))));
}

bool parseTColorText(const QString& text, QRgb& out)
{
    QString t = text.trimmed();
    bool ok = false;
    qulonglong value = 0;
    if (t.startsWith(QLatin1Char('$')))
        value = t.mid(1).toULongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = t.mid(2).toULongLong(&ok, 16);
    else
        value = t.toULongLong(&ok, 10);
    // Refuses text with no valid digits and values wider than 32 bits; "0x1FFFFFFFF" parses as a
    // number but is refused.
    if (!ok || value > 0xFFFFFFFFull)
        return false;
    out = rgbFromTColor(std::uint32_t(value));
    return true;
}

ChartPalette readChartPalette()
{
    ChartPalette palette;
    for (const Entry& e : kEntries) {
        std::optional<QString> text = ReadSetting(kSetupKey, QString::fromLatin1(e.name));
        QRgb value;
        if (text && parseTColorText(*text, value))
            palette.*(e.field) = value;
    }
    return palette;
}

QRgb AdjustColor(QRgb color, int step, bool lighten, int floor, int ceiling, double factor)
{
    // Written as a negation so that NaN, zero and negative factors all fall back to 0.1.
    if (!(factor > 0))
        factor = 0.1;
    int delta = int(step * factor); // truncates toward zero
    if (!lighten)
        delta = -delta;
    // Example: step 25, factor 0.1, darkening gives delta int(2.5) = 2, negated to -2, so (100,
    // 50, 0) with floor 0 becomes (98, 48, 0).
    return qRgb(clampChannel(qRed(color) + delta, floor, ceiling), clampChannel(qGreen(color) + delta, floor, ceiling),
        clampChannel(qBlue(color) + delta, floor, ceiling));
}

} // namespace vxap
