// Arbitrary bytes as a full quote page (payload code 5) applied to the rows
// on screen, and as a saved board file: nothing is read past the input,
// every stored number stays in range and formats to a short text, and a
// board file is either refused or gives back exactly the rows it announced.

#include "QuoteFuzzRows.h"

#include "analysis/core/QuoteBoardFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::vector<vxap::QuoteRow> rows = vxap::fuzz::quoteRows();
    vxap::applyQuotePage(rows, bytes);
    vxap::fuzz::checkQuoteRows(rows);

    if (const auto board = vxap::parseQuoteBoard(bytes)) {
        const qsizetype expected = qsizetype(vxap::kQuoteBoardHeaderSize)
            + qsizetype(board->size()) * qsizetype(vxap::QuoteRow::kRecordSize);
        if (expected != bytes.size())
            std::abort();
        if (vxap::quoteBoardBytes(*board).size() != bytes.size())
            std::abort();
    }
    return 0;
}
