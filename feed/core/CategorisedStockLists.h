#pragma once
// The twenty categorised stock lists the service sends as message type 30
// and the analysis windows read as list sources: for each list whether it is
// a '+' list, its list number and mark value, and up to 100 stock records.
//
// Payload: "a,m,sign," then records, each a kind byte followed by the
// sub-code, all comma-separated. The list number a (1..4) and the mark value
// m (39, 38 or 103) with the sign choose one of the twenty lists; the
// records are looked up by kind and sub-code and the parse stops at the first
// unknown record. A payload that finds no record leaves the list unchanged.

#include "feed/core/STOCK_NAME.h"

#include <array>
#include <vector>

namespace vxap {

class StockNameTable;

struct CATEGORY_STOCK_LIST {
    bool plus = false; // a '+' list
    int number = 0; // the list number a
    int mark = 0; // the mark value m
    std::vector<STOCK_NAME> records; // at most kMaxRecords
};

class CategorisedStockLists {
public:
    static constexpr int kListCount = 20;
    static constexpr int kMaxRecords = 100;
    static constexpr int kMarkPlain = 39;
    static constexpr int kMarkSigned = 38;
    static constexpr int kMarkSignedOther = 103;

    // The list index for a list number, mark value and sign; -1 for any
    // other number or mark.
    static int listIndex(int number, int mark, bool plus);

    // The index of the list that was replaced, or -1 when the payload
    // changed nothing.
    int apply(const char* payload, int length, const StockNameTable& table);

    const CATEGORY_STOCK_LIST& list(int index) const { return m_lists.at(std::size_t(index)); }

private:
    std::array<CATEGORY_STOCK_LIST, kListCount> m_lists;
};

} // namespace vxap
