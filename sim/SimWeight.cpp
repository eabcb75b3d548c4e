/*
 * Computes each weight-index point from its minute number alone, so a given minute always yields
 * the same point. point() folds the minute into the day for the time stamp, but the waves use the
 * unfolded minute, so the values run on smoothly into the next day. payload() packs points
 * little-endian.
 */
#include "sim/SimWeight.h"

#include <QtEndian>

#include <cmath>
#include <numbers>

namespace vxap::sim {

SimWeight::Point SimWeight::point(int minute)
{
    // Example: minute 275 is minute 5 of the second day, so its time is 32400 + 300 = 32700
    // seconds.
    const int inDay = minute % kDayMinutes;
    const double t = double(minute);
    const double pi = std::numbers::pi;
    const auto value = [](double v) { return std::int16_t(std::lround(v)); };
    return { kDayStart + inDay * 60, value(180.0 * std::sin(t * 2 * pi / 150.0) + 40.0 * std::sin(t * 2 * pi / 23.0)),
        value(120.0 * std::sin(t * 2 * pi / 110.0 + 0.7)), value(90.0 * std::cos(t * 2 * pi / 80.0) - 20.0) };
}

QByteArray SimWeight::payload(int firstMinute, int count)
{
    // Three header bytes (kind 1 and a 16-bit count), then ten bytes per point: count 2 gives 23
    // bytes.
    QByteArray bytes(3 + 10 * count, '\0');
    bytes[0] = 1;
    qToLittleEndian<std::int16_t>(std::int16_t(count), bytes.data() + 1);
    for (int i = 0; i < count; ++i) {
        const Point p = point(firstMinute + i);
        char* e = bytes.data() + 3 + 10 * i;
        qToLittleEndian<std::int32_t>(p.time, e);
        qToLittleEndian<std::int16_t>(p.trend, e + 4);
        qToLittleEndian<std::int16_t>(p.dragon, e + 6);
        qToLittleEndian<std::int16_t>(p.phoenix, e + 8);
    }
    return bytes;
}

} // namespace vxap::sim
