#pragma once
// Condition screening on the simulated service: the user data block sent
// after a login (type 28, sample conditions in its first slots), the
// reference conditions (type 252), and the answer to a screening request
// (class 7, code 254, body "slot;condition;"): a type 27 list of the codes
// that pass.
//
// How a condition is judged: today's open, high, low, close and volume
// (O0, H0, L0, C0, V0) and the previous close (C1) come from the stock's
// quote; every other item and day takes a value (or, for an event item, a
// yes/no) from a hash of the item, the day and the code, so that the same
// condition always picks the same stocks while the quotes stand. Clauses
// are combined from left to right. A condition that does not read as the
// grammar says matches nothing.

#include "sim/SimEdition.h"
#include "sim/SimStockTable.h"

#include <QByteArray>

namespace vxap::sim {

class SimMarket;

class SimScreening {
public:
    static constexpr int kBlockSize = 4560;
    static constexpr int kSlotSize = 256;
    static constexpr quint8 kRequestCode = 254;

    // The 4560-byte block with the sample conditions in slots 0 to 2.
    static QByteArray userDataBlock();
    // Records "condition description;" (descriptions without blanks).
    static QByteArray referenceConditions(SimEdition edition);

    SimScreening(const SimStockTable& table, SimMarket& market);
    // The body of a request: the codes of the ordinary stocks passing its
    // condition, each closed by ';' (empty for a malformed body).
    QByteArray answer(const QByteArray& body) const;
    // Whether one stock passes a condition.
    bool passes(const SimStock& stock, const QByteArray& condition, bool* wellFormed = nullptr) const;

private:
    const SimStockTable& m_table;
    SimMarket& m_market;
};

} // namespace vxap::sim
