#pragma once
// The simulated market weight-index stream (message type 13): one point a
// minute of the trading day from 09:00, its three values smooth waves that
// cross zero, the same for every run.

#include <QByteArray>

#include <cstdint>

namespace vxap::sim {

class SimWeight {
public:
    static constexpr int kDayStart = 9 * 3600;
    static constexpr int kDayMinutes = 270; // 09:00 .. 13:30

    struct Point {
        std::int32_t time;
        std::int16_t trend;
        std::int16_t dragon;
        std::int16_t phoenix;
    };
    // The point of minute m of the simulated days (a new day every
    // kDayMinutes minutes).
    static Point point(int minute);
    // A kind 1 payload of count points from the given minute on.
    static QByteArray payload(int firstMinute, int count);
};

} // namespace vxap::sim
