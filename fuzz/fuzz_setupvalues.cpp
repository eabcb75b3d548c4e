// Stored settings texts of the settings dialog: "QuoteItem" and the warning
// list. Parsing must never fail, and what it keeps must hold together: 35
// positions of item numbers below 37; a warning list whose own text reads
// back to the same list, every price text valid.

#include "feed/core/QuoteItemSetting.h"
#include "feed/core/WarningList.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<int> order = vxap::QuoteItemSetting::parse(bytes);
    if (order.size() != vxap::QuoteItemSetting::kPositions)
        __builtin_trap();
    for (int item : order) {
        if (item < 0 || item >= vxap::QuoteItemSetting::kItemLimit)
            __builtin_trap();
    }
    if (vxap::QuoteItemSetting::parse(vxap::QuoteItemSetting::serialise(order).toLatin1()) != order)
        __builtin_trap();

    const vxap::WarningList list = vxap::WarningList::fromUploadText(bytes);
    if (vxap::WarningList::fromUploadText(list.uploadText()) != list)
        __builtin_trap();
    for (const vxap::WarningEntry& e : list.compacted()) {
        if ((!e.high.isEmpty() && !vxap::WarningList::isValidPriceText(e.high))
            || (!e.low.isEmpty() && !vxap::WarningList::isValidPriceText(e.low)))
            __builtin_trap();
    }
    return 0;
}
