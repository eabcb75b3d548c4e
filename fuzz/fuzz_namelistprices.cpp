// Arbitrary bytes as the name list's price update (payload code 12 after its
// first byte): rows found stay inside the list, each changed row is reported
// once, and the request text of the visible rows keeps its limit.

#include "analysis/core/NameListRows.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

vxap::STOCK_NAME record(int kind, const char* sub, int decimals)
{
    vxap::STOCK_NAME r = vxap::emptyStockName();
    vxap::STOCK_NAME::setText(r.code, vxap::STOCK_NAME::kSubCodeOffset, QByteArray("0") + sub);
    vxap::STOCK_NAME::setText(r.subCode(), vxap::STOCK_NAME::kSubCodeSize, sub);
    vxap::STOCK_NAME::setText(r.name, vxap::STOCK_NAME::kNameSize, "NAME");
    r.kind = quint16(kind);
    r.decimals = quint8(decimals);
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vxap::NameListRows rows(true);
    rows.fill({ record(1, "600000", 2), record(1, "600036", 2), record(3, "000001", 3), record(176, "FX01", 4) });
    rows.setVisibleRows(1, 2);
    const QList<int> changed = rows.applyPriceUpdate(reinterpret_cast<const char*>(data), int(size));
    for (int i = 0; i < changed.size(); ++i) {
        if (changed[i] < 0 || changed[i] >= rows.recordCount() || changed.indexOf(changed[i]) != i)
            std::abort();
        if (rows.priceRow(changed[i]).decimals != rows.record(changed[i])->decimals)
            std::abort();
    }
    if (rows.priceRequestText().size() > vxap::kNamePriceRequestMax)
        std::abort();
    return 0;
}
