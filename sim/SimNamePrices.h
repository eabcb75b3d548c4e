#pragma once
// The simulated service's answer to the name list's price request (packed
// long form, class 6 code 2, body "window;" then "kind,subcode;" per row):
// a type 110 message whose first byte is 2, followed by one tagged price
// record per requested code. Prices come from a deterministic synthetic
// state: the same seed gives the same prices, and each answer moves the
// market one step.

#include "sim/SimQuotes.h"

#include <QByteArray>

#include <functional>
#include <QByteArrayView>

namespace vxap::sim {

class SimNamePrices {
public:
    static constexpr quint8 kRequestClass = 6;
    static constexpr quint8 kRequestCode = 2;
    static constexpr quint8 kReplyType = 110; // broadcast by the client as payload code 12
    static constexpr char kReplyKind = 2; // first byte: the name list's prices
    static constexpr int kDecimals = 2;
    // Keeps a reply well inside one frame however many codes are asked for.
    static constexpr int kMaxRecords = 1000;

    struct Quote {
        qint64 previousClose = 0; // all in units of 10^-kDecimals
        qint64 open = 0;
        qint64 high = 0;
        qint64 low = 0;
        qint64 last = 0;
        qint64 limitUp = 0;
        qint64 limitDown = 0;
    };

    explicit SimNamePrices(quint32 seed = 1)
        : m_seed(seed)
    {
    }

    // Where the prices come from when the quote board's state knows the
    // stock, so the list and the board agree; others stay synthetic.
    using Source = std::function<const SimQuote*(int kind, QByteArrayView subCode)>;
    void setSource(Source source) { m_source = std::move(source); }

    // The reply payload; empty when the body names no valid code.
    QByteArray answer(QByteArrayView body);
    // The quote of a code at the current step (what the next answer sends).
    Quote quote(int kind, QByteArrayView subCode) const;
    int step() const { return m_step; }

private:
    quint32 m_seed;
    Source m_source;
    int m_step = 0;
};

} // namespace vxap::sim
