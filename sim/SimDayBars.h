#pragma once
// Day bars of the simulated market (SimMarket makes them): a bar with the
// decision, reference, navigation and direction prices, the investor-class
// energies, the storage values and the signal letters, and the payloads the
// service sends for a day chart in each of its forms:
//
//   full     type 2 (payload code 0), then the energies (type 14, window
//            message 1029) and the profit values (type 9, message 1028);
//            older pages as text pages, live updates as type 105 (code 6).
//   coded    type 109 (payload code 10) lead 10, then the coded profit
//            values (lead 20); older pages lead 11, live updates lead 12.
//   compact  type 109 lead 100; older pages as text pages, live updates
//            lead 101.
//
// The text page is type 109 lead 1. The last bar of every series is the
// forecast bar (time 0): the service's values for the next trading day; the
// one before it is today's, which live updates rewrite.

#include <QByteArray>
#include <QList>
#include <QPair>

namespace vxap::sim {

struct SimDayBar {
    qint32 time = 0; // seconds since 1970, UTC midnight; 0 for the forecast bar
    double open = 0, high = 0, low = 0, close = 0;
    qint32 volume = 0;
    double reference = 0, decision = 0, navigation = 0, direction = 0;
    double storageEnergy = 0, storageAverage = 0, storageMove = 0; // in price units
    double energyPercent = 0; // two decimals
    qint32 retail = 0, mid = 0, big = 0, mainForce = 0;
    QByteArray signals; // short-line letter, then the long-line letter (or none)
};

enum class SimDayForm { Full, Coded, Compact };

// What one window of a connection asked for, and how much of the stock's
// bars (the market's, forecast last) it holds.
struct SimDayView {
    int kind = 0;
    QByteArray code; // display code
    QByteArray subCode; // request code
    int decimals = 0;
    int sent = 0; // the newest bars of the history the window holds

    QList<SimDayBar> held(const QList<SimDayBar>& history) const { return history.mid(history.size() - sent); }
};

using SimDayMessages = QList<QPair<quint8, QByteArray>>; // type, payload

class SimDayBars {
public:
    static constexpr char kLeadTextPage = 1;
    static constexpr char kLeadCoded = 10;
    static constexpr char kLeadCodedPage = 11;
    static constexpr char kLeadCodedUpdate = 12;
    static constexpr char kLeadCodedProfit = 20;
    static constexpr char kLeadCompact = 100;
    static constexpr char kLeadCompactUpdate = 101;
    static constexpr int kLiveBlockSize = 112;
    static constexpr int kDefaultBars = 160; // real bars of the first load
    static constexpr int kPageBars = 60; // bars of one older page

    // "code;decimals;" n (16-bit) and the bars.
    static QByteArray fullPayload(const QByteArray& code, int decimals, const QList<SimDayBar>& bars);
    // "code,amount,rate;"
    static QByteArray profitPayload(const QByteArray& code, const QList<SimDayBar>& bars);
    // "code;" and per bar "retail,mid,big,main,energy,average,move,percent;".
    static QByteArray energyPayload(const QByteArray& code, int decimals, const QList<SimDayBar>& bars);
    // "code;" and two 112-byte blocks: the last real bar and the forecast bar.
    static QByteArray livePayload(const QByteArray& code, const SimDayBar& last, const SimDayBar& forecast);
    // Lead byte (10, 11 or 12), "kind,subcode,decimals,n;" and lettered bars.
    static QByteArray codedPayload(
        char lead, int kind, const QByteArray& subCode, int decimals, const QList<SimDayBar>& bars);
    // Lead byte 20, "kind,subcode,A<amount>,B<rate>".
    static QByteArray codedProfitPayload(int kind, const QByteArray& subCode, const QList<SimDayBar>& bars);
    // Lead byte 1, "kind,subcode,n;" and bars of 17 text fields.
    static QByteArray textPagePayload(int kind, const QByteArray& subCode, int decimals, const QList<SimDayBar>& bars);
    // Lead byte (100 or 101), "kind,subcode,decimals,total,start,n;" and the
    // bars start.. in the compact letters.
    static QByteArray compactPayload(char lead, int kind, const QByteArray& subCode, int decimals, int total, int start,
        const QList<SimDayBar>& bars);

    // The messages for a window in a form, from the stock's history: the
    // first load (the view then holds kDefaultBars real bars and the forecast
    // bar), the next older page (none once the history is used up), and the
    // live update of today's bar and the forecast bar as they are now.
    static SimDayMessages load(SimDayForm form, SimDayView& view, const QList<SimDayBar>& history);
    static SimDayMessages olderPage(SimDayForm form, SimDayView& view, const QList<SimDayBar>& history);
    static SimDayMessages liveUpdate(SimDayForm form, const SimDayView& view, const QList<SimDayBar>& history);
};

} // namespace vxap::sim
