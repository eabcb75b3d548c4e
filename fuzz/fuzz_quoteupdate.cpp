// Arbitrary bytes as a tagged quote update (payload code 12 after its
// sub-kind byte) applied to the rows on screen: nothing is read past the
// input, and every stored number stays in range and formats to a short text.

#include "QuoteFuzzRows.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::vector<vxap::QuoteRow> rows = vxap::fuzz::quoteRows();
    vxap::applyQuoteUpdate(rows, bytes);
    vxap::fuzz::checkQuoteRows(rows);
    return 0;
}
