#pragma once
// Color values of the service and the settings are written 0xBBGGRR (blue in
// the high byte, red in the low byte).

#include <QColor>

#include <cstdint>

namespace vxap {

constexpr QRgb rgbFromTColor(std::uint32_t bbggrr)
{
    return qRgb(int(bbggrr & 0xFF), int((bbggrr >> 8) & 0xFF), int((bbggrr >> 16) & 0xFF));
}

inline QColor colorFromTColor(std::uint32_t bbggrr)
{
    return QColor(rgbFromTColor(bbggrr));
}

constexpr std::uint32_t tcolorFromRgb(QRgb rgb)
{
    return std::uint32_t(qRed(rgb)) | (std::uint32_t(qGreen(rgb)) << 8) | (std::uint32_t(qBlue(rgb)) << 16);
}

} // namespace vxap
