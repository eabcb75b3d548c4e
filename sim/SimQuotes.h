#pragma once
// The simulated service's quotes: a deterministic synthetic quote state for
// every stock of the stock table, written as the two quote payloads the
// client's quote board reads:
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
// The same seed and the same calls give the same bytes. Everything is
// encoded here, on the server's side, independent of how the client reads it.

#include "sim/SimStockTable.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>

#include <array>
#include <vector>

namespace vxap::sim {

struct SimQuote {
    QByteArray code; // the code the client keeps (its request names it)
    QByteArray subCode;
    quint16 kind = 0;
    quint8 market = 0;
    int decimals = 0;
    // Prices in units of 10^-decimals.
    qint64 previousClose = 0;
    qint64 open = 0;
    qint64 high = 0;
    qint64 low = 0;
    qint64 last = 0;
    qint64 limitUp = 0;
    qint64 limitDown = 0;
    std::array<qint64, 5> bids {};
    std::array<qint64, 5> asks {};
    // Volumes and money.
    qint64 lastVolume = 0;
    qint64 volume = 0;
    qint64 turnover = 0; // whole currency units
    qint64 openInterest = 0;
    std::array<qint64, 5> bidVolumes {};
    std::array<qint64, 5> askVolumes {};
};

class SimQuotes {
public:
    static constexpr quint8 kTypePage = 21;
    static constexpr quint8 kTypeUpdate = 110;
    static constexpr char kUpdateSubKind = 1;

    explicit SimQuotes(const SimStockTable& table, quint32 seed = 1);

    int count() const { return int(m_quotes.size()); }
    const SimQuote* quote(QByteArrayView code) const;
    // The quote of a kind number and sub-code; none when unknown.
    const SimQuote* quoteByKind(int kind, QByteArrayView subCode) const;

    // Page records for the known codes, in the order asked; unknown codes
    // are left out.
    QByteArray pagePayload(const QList<QByteArray>& codes) const;
    // Moves about half of the known codes one step and returns the update
    // payload (sub-kind byte and records) of those that moved; empty when
    // none did.
    QByteArray step(const QList<QByteArray>& codes);
    // One update record of a quote's whole state.
    static QByteArray updateRecord(const SimQuote& quote);
    static qint64 turnoverMultiplier(int kind, int market);
    // A price in units as decimal text ("12.34" for 1234 with 2 decimals).
    static QByteArray priceText(qint64 units, int decimals);

private:
    quint32 next();
    void move(SimQuote& quote);

    std::vector<SimQuote> m_quotes;
    QHash<QByteArray, int> m_index;
    quint32 m_state;
};

} // namespace vxap::sim
