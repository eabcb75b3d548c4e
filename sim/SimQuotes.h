#pragma once
// The simulated service's quotes: the market's state (SimMarket) written as
// the two quote payloads the client's quote board reads:
//
// - the full page (message type 21, the client's payload code 5): per code
//   "code,decimals,open,high,low,last,volume,previous close,last volume,
//   turnover,limit-up,limit-down,open interest," then the five bids and the
//   five asks as price,volume pairs, closed by ';';
// - the tagged update (message type 110, payload code 12): the byte 1, then
//   records "E<kind>,A<sub-code>,B<decimals>,N<last>,..." closed by ';'.
//   Prices are whole numbers in units of 10^-decimals, and all but the last
//   price travel as last price minus price; turnover goes in hundreds (in
//   units of ten thousand for index kinds and the first market of the two
//   stock kinds).
//
// Everything is encoded here, on the server's side, independent of how the
// client reads it.

#include "sim/SimMarket.h"

#include <QByteArray>
#include <QList>

namespace vxap::sim {

class SimQuotes {
public:
    static constexpr char kUpdateSubKind = 1;

    // Page records for the codes the market knows, in the order asked;
    // unknown codes are left out.
    static QByteArray pagePayload(SimMarket& market, const QList<QByteArray>& codes);
    // The update payload (sub-kind byte and records) of those codes that
    // changed in the market's latest step; empty when none did.
    static QByteArray updatePayload(SimMarket& market, const QList<QByteArray>& codes);
    // One update record of a quote's whole state.
    static QByteArray updateRecord(const SimQuote& quote);
    static qint64 turnoverMultiplier(int kind, int market);
    // A price in units as decimal text ("12.34" for 1234 with 2 decimals).
    static QByteArray priceText(qint64 units, int decimals);
};

} // namespace vxap::sim
