// Arbitrary bytes as a per-stock state message (type 254) and as lookup
// queries on a loaded table: states stay digits 0..9, lookups stay inside
// the records, and a table that is not ready takes no state at all.

#include "feed/core/StockNameTable.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

vxap::StockNameTable loaded(bool simplified)
{
    vxap::StockNameTable table(simplified);
    const QByteArray pages = "6,1,0,1,0,1,2,600000,A\x01"
                             "2,0,2,2,000001,B\x01"
                             "3,0,0,2,000001,C\x01"
                             "4,1,0,1,IF2406ab,D\x01"
                             "96,0,0,2,2330,E\x01"
                             "176,0,0,4,FX0001,F";
    table.LoadStockNamesPaged(pages.constData(), int(pages.size()), vxap::StockNameTable::kPagedVariantFields,
        { { { "10", "a" } }, { { "1001", "b" }, { "2001", "c" } } });
    return table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    std::vector<char> payload(reinterpret_cast<const char*>(data) + 1, reinterpret_cast<const char*>(data) + size);
    const int length = static_cast<int>(payload.size());
    payload.push_back('\0');

    vxap::StockNameTable table = loaded(data[0] & 1);
    const QByteArray before = table.recordBytes();
    if (data[0] & 2) {
        table.clearReady();
        if (table.ApplyStockStates(payload.data(), length) || table.recordBytes() != before)
            __builtin_trap();
        return 0;
    }
    table.ApplyStockStates(payload.data(), length);
    for (const vxap::STOCK_NAME& r : table.records()) {
        if (r.state > 9)
            __builtin_trap();
    }
    const QByteArrayView query(payload.data(), length);
    (void)table.FindStock(query);
    (void)table.FindStockByKind(data[0] >> 2, query);
    (void)table.LookupStockName(query);
    return 0;
}
