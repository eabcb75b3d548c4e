#pragma once
// The named stock lists the service sends as message type 200 number 2 (the
// common stock lists): at most 500 lists of stock records, each under a group
// name, replaced in place when a list of the same name comes again.
//
// Payload after "2;": "n,group,list;" then "kind,subcode;" per entry. The
// entries are looked up in the stock table; unknown ones are skipped.

#include "feed/core/STOCK_NAME.h"

#include <QByteArray>

#include <functional>
#include <vector>

namespace vxap {

class MessageDispatcher;
class StockNameTable;

struct COMMON_STOCK_LIST {
    static constexpr int kMaxGroupName = 31;
    static constexpr int kMaxListName = 63;

    QByteArray groupName; // edition's code page
    QByteArray listName; // as received, edition's code page
    QByteArray listNameTraditional; // Big5
    QByteArray listNameSimplified; // GBK
    std::vector<STOCK_NAME> records;
};

// wParam of message 1057 (a list handed to an analysis window, through 1137
// to the main window): points at the records; the sender keeps them alive
// until its next hand-over.
using HandedStockList = std::vector<STOCK_NAME>;

class CommonStockLists {
public:
    static constexpr int kMaxLists = 500;
    static constexpr int kSubRouteNumber = 2; // message type 200, number 2

    explicit CommonStockLists(bool simplifiedEdition = true)
        : m_simplified(simplifiedEdition)
    {
    }
    void setSimplifiedEdition(bool on) { m_simplified = on; }

    // The index of the list stored, or -1 when the payload was ignored
    // (no header, or 500 lists exist already).
    int apply(const char* payload, int length, const StockNameTable& table);

    int count() const { return int(m_lists.size()); }
    const COMMON_STOCK_LIST& list(int index) const { return m_lists.at(std::size_t(index)); }
    void clear() { m_lists.clear(); }

private:
    std::vector<COMMON_STOCK_LIST> m_lists;
    bool m_simplified;
};

// Registers the lists on the dispatcher's type-200 sub-route 2; changed(index)
// runs after each stored list (fill the tree, post 1059 to the windows).
void routeCommonStockLists(MessageDispatcher& dispatcher, CommonStockLists& lists, const StockNameTable& table,
    std::function<void(int index)> changed);

} // namespace vxap
