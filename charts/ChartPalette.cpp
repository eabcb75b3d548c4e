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

} // namespace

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
    if (!ok || value > 0xFFFFFFFFull)
        return false;
    out = rgbFromTColor(std::uint32_t(value));
    return true;
}

ChartPalette readChartPalette()
{
    ChartPalette palette;
    struct Entry {
        const char* name;
        QRgb ChartPalette::*field;
    };
    static const Entry entries[] = {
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
    for (const Entry& e : entries) {
        std::optional<QString> text = ReadSetting(QStringLiteral("Setup"), QString::fromLatin1(e.name));
        QRgb value;
        if (text && parseTColorText(*text, value))
            palette.*(e.field) = value;
    }
    return palette;
}

QRgb AdjustColor(QRgb color, int step, bool lighten, int floor, int ceiling, double factor)
{
    if (!(factor > 0))
        factor = 0.1;
    int delta = int(step * factor); // truncates toward zero
    if (!lighten)
        delta = -delta;
    return qRgb(clampChannel(qRed(color) + delta, floor, ceiling), clampChannel(qGreen(color) + delta, floor, ceiling),
        clampChannel(qBlue(color) + delta, floor, ceiling));
}

} // namespace vxap
