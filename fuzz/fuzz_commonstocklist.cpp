// Arbitrary bytes as a common stock list (type 200 number 2, after "2;"):
// names stay within their limits, only records of the table are taken, and
// the table of lists never passes 500.

#include "feed/core/CommonStockLists.h"
#include "feed/core/StockNameTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

vxap::StockNameTable loaded()
{
    vxap::StockNameTable table(true);
    const QByteArray pages = "5,1,0,1,0,0,2,600000,A\x01"
                             "2,0,0,2,000001,B\x01"
                             "3,0,0,2,000001,C\x01"
                             "4,1,0,1,IF2406ab,D\x01"
                             "176,0,0,4,FX0001,F";
    table.LoadStockNamesPaged(pages.constData(), int(pages.size()), vxap::StockNameTable::kPagedVariantFields, {});
    return table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const vxap::StockNameTable table = loaded();
    static vxap::CommonStockLists lists(true); // kept across inputs so the limit is reached
    const int index = lists.apply(reinterpret_cast<const char*>(data), int(size), table);
    if (index >= lists.count() || lists.count() > vxap::CommonStockLists::kMaxLists)
        std::abort();
    if (index >= 0) {
        const vxap::COMMON_STOCK_LIST& list = lists.list(index);
        if (list.groupName.size() > vxap::COMMON_STOCK_LIST::kMaxGroupName
            || list.listName.size() > vxap::COMMON_STOCK_LIST::kMaxListName)
            std::abort();
        for (const vxap::STOCK_NAME& r : list.records) {
            if (!table.FindStockByKind(r.kind, r.subCodeText()))
                std::abort();
        }
    }
    return 0;
}
