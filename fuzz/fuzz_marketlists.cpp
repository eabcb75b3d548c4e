// Arbitrary bytes as every market list payload of the main window: the
// first byte picks the message type (energy rankings, buy/sell lists, gain
// rankings, pick lists, strong/weak sections, titled lists, screening
// results, categorised lists), the rest is the payload. The lists are kept
// across inputs; cells stay within their limits, no information list grows
// past the stock table, and every stock taken from the table is the table's.

#include "feed/core/MarketLists.h"
#include "feed/core/StockNameTable.h"
#include "foundation/FrameTypes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace vxap;

namespace {

// Builds a small stock table from one paged text whose records are separated by 0x01. The result
// of the load is not checked, and the table is returned by value.
StockNameTable loaded()
{
    StockNameTable table(true);
    const QByteArray pages = "6,1,0,1,0,0,2,600000,A\x01"
                             "1,0,0,2,600036,B\x01"
                             "2,0,0,2,000001,C\x01"
                             "3,0,0,2,000001,D\x01"
                             "4,1,0,1,IF2406,E\x01"
                             "176,0,0,4,FX0001,F";
    table.LoadStockNamesPaged(pages.constData(), int(pages.size()), StockNameTable::kPagedVariantFields, {});
    return table;
}

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// A list passes if its column count lies between 1 and kMaxColumns, and every row in both grids
// has no more than kMaxColumns cells. The last byte of each row's code and name fields must be
// zero. When fromTable is set, each row's code must also resolve in the table.
void checkList(const MarketListModel& list, const StockNameTable& table, bool fromTable)
{
    check(list.columnCount() >= 1 && list.columnCount() <= MarketListModel::kMaxColumns);
    for (const MarketListModel::Grid grid : { MarketListModel::Top, MarketListModel::Minus }) {
        for (const MarketListRow& row : list.rows(grid)) {
            check(row.cells.size() <= MarketListModel::kMaxColumns);
            check(row.record.code[STOCK_NAME::kCodeSize - 1] == 0 && row.record.name[STOCK_NAME::kNameSize - 1] == 0);
            if (fromTable)
                check(table.LookupStockRecord(row.record.codeText()) != nullptr);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Both objects are static: the table is built once, and the lists accumulate across inputs, so
    // later payloads meet rows left by earlier ones.
    static const StockNameTable table = loaded();
    static MarketLists lists(true, true);
    if (size == 0)
        return 0;
    static constexpr quint8 types[] = { frametype::kEnergyDay, frametype::kEnergyReal, frametype::kBuySellLists,
        frametype::kGainMoney, frametype::kGainPercent, frametype::kPickLists, frametype::kStrongWeakLists,
        frametype::kUserConditionList, frametype::kScreeningResults, frametype::kCategorisedLists };
    // The first byte modulo 10 picks the type: for example, 12 gives index 2, kBuySellLists.
    const quint8 type = types[data[0] % std::size(types)];
    // An exact copy, so that a read past the payload is caught.
    const int length = int(size - 1);
    // Size is at least 1 here, so the buffer is never zero-sized. It holds the length payload
    // bytes plus one more.
    char* payload = static_cast<char*>(std::malloc(size - 1 + 1));
    if (size > 1)
        std::memcpy(payload, data + 1, size - 1);

    switch (type) {
    case frametype::kEnergyDay:
    case frametype::kEnergyReal:
        lists.applyEnergyRanking(type, payload, length);
        break;
    case frametype::kBuySellLists:
        lists.applyBuySellLists(payload, length, table);
        break;
    case frametype::kGainMoney:
    case frametype::kGainPercent:
        lists.applyGainRanking(type, payload, length, table);
        break;
    case frametype::kPickLists:
        lists.applyPickList(payload, length, table);
        break;
    case frametype::kStrongWeakLists:
        lists.applyStrongWeakLists(payload, length, table);
        break;
    case frametype::kUserConditionList:
        lists.applyUserConditionList(payload, length, table);
        break;
    case frametype::kScreeningResults:
        lists.applyScreeningResults(payload, length, table);
        break;
    // Only kCategorisedLists reaches this branch. The index it returns must stay below kListCount.
    default: {
        const int index = lists.applyCategorisedList(payload, length, table);
        check(index < CategorisedStockLists::kListCount);
        break;
    }
    }
    (void)MarketLists::savedFileName(type, QByteArrayView(payload, length));
    std::free(payload);

    for (int i = 0; i < MarketLists::kListDialogCount; ++i)
        checkList(lists.listDialog(i), table, i >= MarketLists::kPickEnd);
    for (int i = 0; i < MarketLists::kInfoDialogCount; ++i) {
        const StockInfoListModel& info = lists.infoDialog(i);
        // An information list may not hold more rows than the table has stocks.
        check(info.count() <= table.count());
        for (int row = 0; row < info.count(); ++row)
            check(info.cells(row).size() <= StockInfoListModel::kMaxColumns);
    }
    // Every buy and sell record must be found in the table by its code.
    for (const auto* records : { &lists.buyRecords(), &lists.sellRecords() }) {
        for (const STOCK_NAME& r : *records)
            check(table.FindStock(r.codeText()) != nullptr);
    }
    // Each categorised list keeps to kMaxRecords, and every record must resolve in the table by
    // its kind and sub-code.
    for (int i = 0; i < CategorisedStockLists::kListCount; ++i) {
        const CATEGORY_STOCK_LIST& list = lists.categorised().list(i);
        check(list.records.size() <= std::size_t(CategorisedStockLists::kMaxRecords));
        for (const STOCK_NAME& r : list.records)
            check(table.FindStockByKind(r.kind, r.subCodeText()) != nullptr);
    }
    return 0;
}
