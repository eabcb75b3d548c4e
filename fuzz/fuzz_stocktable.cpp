// Arbitrary bytes as stock table messages: the first byte picks the format
// (type 3, pages of 237 or 238, the saved record file) and the edition; the
// rest is cut at 0xFF bytes into successive messages to one table, so page
// sequences, restarts and mixed variants all occur. Whatever arrives, the
// table stays within its limits, its texts stay inside their fields and it
// reads back from its own record file unchanged.

#include "feed/core/AnalysisWindows.h"
#include "feed/core/LoginReply.h"
#include "feed/core/StockMaster.h"
#include "feed/core/StockNameTable.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const vxap::GroupTables& groups()
{
    static const vxap::GroupTables g { { { "10", "a" }, { "2", "b" }, { "20", "c" } },
        { { "1001", "x" }, { "2001", "y" }, { "9901", "z" } } };
    return g;
}

void check(const vxap::StockNameTable& table)
{
    if (table.count() > vxap::StockNameTable::kMaxRecords)
        __builtin_trap();
    for (const vxap::STOCK_NAME& r : table.records()) {
        if (strnlen(r.code, sizeof r.code) == sizeof r.code || strnlen(r.name, sizeof r.name) == sizeof r.name)
            __builtin_trap();
        if (r.decimals > 9 || r.state > 9)
            __builtin_trap();
        (void)table.FindStock(r.codeText());
        (void)table.FindStockByKind(r.kind, r.subCodeText());
        if (r.code[0] != 0 && !table.LookupStockName(r.codeText()))
            __builtin_trap();
    }
    // A finished table reads back from its file unchanged (one still
    // waiting for pages is not sorted yet).
    const QByteArray bytes = table.recordBytes();
    vxap::StockNameTable back(table.simplifiedEdition());
    if (table.ready() && !bytes.isEmpty()
        && (back.loadRecordFile(bytes) != vxap::StockNameTable::LoadOutcome::Completed || back.recordBytes() != bytes))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int mode = data[0] % 4;
    const bool simplified = data[0] & 0x10;
    vxap::AnalysisWindows windows;
    vxap::StockMaster master(nullptr, &windows, nullptr);
    master.table().setSimplifiedEdition(simplified);
    master.setCallbacks({ [] { return groups(); }, {}, {}, {}, {} });
    vxap::UserStockTable user;
    vxap::applyUserSection("2.0;0,p,2330,0600000,P000001,20,TXF1234ab;", 2.2196, user);
    master.setUserStocks(&user);

    const char* rest = reinterpret_cast<const char*>(data + 1);
    const size_t n = size - 1;
    size_t from = 0;
    while (from <= n) {
        size_t end = from;
        while (end < n && static_cast<unsigned char>(rest[end]) != 0xFF)
            ++end;
        // Zero-terminated after its length, as the frame reader leaves it.
        std::vector<char> payload(rest + from, rest + end);
        const int length = static_cast<int>(payload.size());
        payload.push_back('\0');
        switch (mode) {
        case 0:
            master.handleStockNames(payload.data(), length);
            break;
        case 1:
            master.handleStockPages(payload.data(), length, vxap::StockNameTable::kPagedVariantFields);
            break;
        case 2:
            master.handleStockPages(payload.data(), length, vxap::StockNameTable::kPagedVariantText);
            break;
        default:
            master.table().loadRecordFile(QByteArrayView(payload.data(), length));
            break;
        }
        from = end + 1;
    }
    check(master.table());
    return 0;
}
