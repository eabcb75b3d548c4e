#pragma once
// A trading day of 20,000 trades of one stock, as the service sends it for
// the transaction chart: the benches of the chart and of the decision
// ranking run over the same day.

#include "feed/core/STOCK_NAME.h"
#include "sim/SimTransactions.h"

#include <QByteArray>
#include <QList>

namespace {

using namespace vxap;
using namespace vxap::sim;

constexpr int kTrades = 20000;
constexpr qint64 kMorning = 1797238800; // 09:00

STOCK_NAME benchStock()
{
    STOCK_NAME r = emptyStockName();
    STOCK_NAME::setText(r.code, STOCK_NAME::kSubCodeOffset, "2330");
    STOCK_NAME::setText(r.subCode(), STOCK_NAME::kSubCodeSize, "2330");
    STOCK_NAME::setText(r.name, STOCK_NAME::kNameSize, "NAME");
    r.kind = 3;
    r.decimals = 2;
    r.scale = 100;
    return r;
}

// A walk around 100.00 with a quote either side, one trade a second or so.
SimTrade tradeAt(int i)
{
    const qint64 price = 10000 + (i * 37) % 61 - 30 + (i / 500) % 40;
    return { kMorning + i + i / 3, price, price - 1 - i % 3, price + 1 + i % 2, 1 + (i * 13) % 40, i % 7 != 0 };
}

SimTransactionHeader headerFor(int first, qint64 reference, qint64 baseTime)
{
    SimTransactionHeader h;
    h.kind = 3;
    h.subCode = "2330";
    h.decimals = 2;
    h.reference = reference;
    h.first = first;
    h.baseTime = baseTime;
    h.closeTime = 13 * 3600 + 30 * 60;
    return h;
}

const QByteArray& dayPayload()
{
    static const QByteArray payload = [] {
        QList<SimTrade> day;
        for (int i = 0; i < kTrades; ++i)
            day.append(tradeAt(i));
        return transactionPayload(SimLatestTrades, headerFor(0, 10000, kMorning), day);
    }();
    return payload;
}

} // namespace
