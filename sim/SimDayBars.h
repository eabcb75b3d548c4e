#pragma once
// Day bars of the simulated market: a deterministic daily series per stock
// (seeded by the stock's code), with the decision, reference and navigation
// prices and signal letters that move with it, and the payloads the service
// sends for a day chart: the full load (payload code 0) and the profit
// values that follow it ("code,amount,rate;").

#include <QByteArray>
#include <QList>

namespace vxap::sim {

struct SimDayBar {
    qint32 time = 0;  // seconds since 1970, UTC midnight
    double open = 0, high = 0, low = 0, close = 0;
    qint32 volume = 0;
    double reference = 0, decision = 0, navigation = 0;
    QByteArray signals;  // up to 7 letters
};

class SimDayBars {
public:
    static constexpr quint8 kTypeFull = 2;     // broadcast by the client as payload code 0
    static constexpr quint8 kTypeProfit = 9;   // broadcast as 1028
    static constexpr int kDefaultBars = 160;

    // Bars up to the day before lastTime (UTC seconds), weekdays only.
    static QList<SimDayBar> series(const QByteArray& code, int decimals, int count, qint64 lastTime);
    // "code;decimals;" n (16-bit) and the bars.
    static QByteArray fullPayload(const QByteArray& code, int decimals, const QList<SimDayBar>& bars);
    static QByteArray profitPayload(const QByteArray& code, const QList<SimDayBar>& bars);
};

}  // namespace vxap::sim
