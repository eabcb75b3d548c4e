#pragma once
// The transaction payloads of the simulated service (payload code 14): a
// load-kind byte (1 the latest trades, 2 live trades, 3 older trades), then
// the header "kind,sub-code,decimals,reference,first,count,base time,base
// cumulative volume,close time;" and one record per trade. A trade's fields
// are lettered differences: "T" seconds since the previous trade (the first
// since the base time), "P", "B", "A", "U", "D" the price, bid, ask and the
// day's limits in units from the previous trade's price (the first from the
// reference), "V" the volume.

#include <QByteArray>
#include <QList>

namespace vxap::sim {

// Prices in units of 10^-decimals.
struct SimTrade {
    qint64 time = 0; // seconds
    qint64 price = 0;
    qint64 bid = 0;
    qint64 ask = 0;
    qint64 volume = 0;
    bool withVolume = true;
};

struct SimTransactionHeader {
    int kind = 0;
    QByteArray subCode;
    int decimals = 2;
    qint64 reference = 0; // units
    int first = 0;
    // The trade count named by the header; -1 for the trades sent.
    int count = -1;
    qint64 baseTime = 0;
    qint64 baseCumulative = 0;
    qint32 closeTime = 0; // seconds of the day; 0 = none
    // The day's limits in units, sent with the first trade when not 0.
    qint64 limitUp = 0;
    qint64 limitDown = 0;
};

enum SimTransactionLoad { SimLatestTrades = 1, SimLiveTrades = 2, SimOlderTrades = 3 };

QByteArray transactionPayload(
    SimTransactionLoad load, const SimTransactionHeader& header, const QList<SimTrade>& trades);

} // namespace vxap::sim
