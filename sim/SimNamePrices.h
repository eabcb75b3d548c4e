#pragma once
// The simulated service's prices for the name list: the request (packed long
// form, class 6 code 2, body "window;" then "kind,subcode;" per row) and its
// answer, a type 110 message whose first byte is 2, followed by one tagged
// price record per stock: "E<kind>,A<sub-code>,B<decimals>,N<last>" and the
// open, high, low, previous close and limits as last price minus price, all
// in units of 10^-decimals. The prices are the market's (SimMarket), the
// same the quote board and the day chart get.

#include "sim/SimMarket.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>

namespace vxap::sim {

class SimNamePrices {
public:
    static constexpr quint8 kRequestClass = 6;
    static constexpr quint8 kRequestCode = 2;
    static constexpr char kReplyKind = 2; // first byte: the name list's prices
    // Keeps a reply well inside one frame however many codes are asked for.
    static constexpr int kMaxRecords = 1000;

    using Stock = QPair<int, QByteArray>; // kind number, sub-code

    struct Request {
        bool valid = false; // the body begins with a window number
        int window = 0;
        QList<Stock> stocks; // the well-formed entries, at most kMaxRecords
    };
    static Request parse(QByteArrayView body);

    // The answer for the stocks the market knows, or, with changedOnly, for
    // those that changed in its latest step; empty when there are none.
    static QByteArray payload(SimMarket& market, const QList<Stock>& stocks, bool changedOnly = false);
    static QByteArray record(const SimQuote& quote);
};

} // namespace vxap::sim
