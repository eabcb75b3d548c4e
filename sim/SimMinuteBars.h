#pragma once
// Minute bars of the simulated market and the payloads the service sends
// for a minute chart:
//
//   full     payload code 1 (first chart) or 2 (second chart): the bars of
//            a period, the last one the forecast bar (time -1).
//   live     payload code 7 or 8: two blocks (the last real bar and the
//            forecast bar), or three when a bar has just closed.
//   storage  window message 1030 or 1031: a note and three storage values
//            per bar.
//
// Services from version 1.19 put the period after the code.

#include <QByteArray>
#include <QList>

namespace vxap::sim {

struct SimMinuteBar {
    qint32 time = 0; // seconds since 1970, UTC; -1 for the forecast bar
    double open = 0, high = 0, low = 0, close = 0;
    qint32 retail = 0, mid = 0, big = 0, mainForce = 0; // energies
    qint32 retailStorage = 0, midStorage = 0, bigStorage = 0, mainForceStorage = 0;
    double price = 0; // the price text's value
    double decision = 0, navigation = 0;
    double storageValue = 0, storageTrend = 0, storageMove = 0;
    QByteArray signal; // "B", "LSS", ... or empty (at most 7 bytes)
    QByteArray note; // at most 47 bytes
};

struct SimMinuteHeader {
    QByteArray code; // display code
    int period = 0; // 0: no period field (services before 1.19)
};

class SimMinuteBars {
public:
    static constexpr int kLiveBlockSize = 172;

    // decimals: how the texts of the full load print the prices.
    static QByteArray fullPayload(const SimMinuteHeader& header, int decimals, const QList<SimMinuteBar>& bars);
    // One live block of exactly kLiveBlockSize bytes.
    static QByteArray liveBlock(const SimMinuteBar& bar);
    static QByteArray livePayload(const SimMinuteHeader& header, const QList<SimMinuteBar>& blocks);
    static QByteArray storagePayload(const SimMinuteHeader& header, const QList<SimMinuteBar>& bars);
};

} // namespace vxap::sim
