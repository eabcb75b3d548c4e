#pragma once
// The rows both quote fuzz targets apply payloads to, and the checks every
// row must pass afterwards: numbers stay finite and in range, decimals stay
// 0..9, flashes are 0 or a fresh start, and every cell formats to a text of
// bounded length.

#include "analysis/core/QuoteFormat.h"
#include "analysis/core/QuotePayload.h"
#include "analysis/core/QuoteRow.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vxap::fuzz {

inline std::vector<QuoteRow> quoteRows()
{
    std::vector<QuoteRow> rows;
    const struct {
        const char* code;
        const char* sub;
        quint16 kind;
        quint8 market;
    } stocks[] = { { "1600000", "600000", 1, 0 }, { "P000001", "000001", 2, 1 }, { "p000300", "000300", 3, 0 },
        { "\x90IF01", "IF01", 4, 0 }, { "2330", "2330", 96, 0 } };
    for (const auto& s : stocks) {
        STOCK_NAME r = emptyStockName();
        STOCK_NAME::setText(r.code, STOCK_NAME::kCodeSize, s.code);
        STOCK_NAME::setText(r.subCode(), STOCK_NAME::kSubCodeSize, s.sub);
        r.kind = s.kind;
        r.market = s.market;
        rows.push_back(QuoteRow::forStock(r));
    }
    return rows;
}

inline void checkQuoteRows(const std::vector<QuoteRow>& rows)
{
    for (const QuoteRow& r : rows) {
        if (r.decimals < 0 || r.decimals > kMaxQuoteDecimals)
            std::abort();
        for (double v : r.values) {
            if (!std::isfinite(v) || std::fabs(v) >= 2 * kMaxQuoteMagnitude)
                std::abort();
        }
        for (int f : r.flash) {
            if (f != 0 && f != kQuoteFlashStart)
                std::abort();
        }
        for (int item = 0; item < QiCount; ++item) {
            for (bool percent : { false, true }) {
                const QByteArray text = formatQuoteCell(r, item, 9, percent, true);
                if (text.size() > 64)
                    std::abort();
                quoteCellShowsText(item, text);
            }
        }
    }
}

} // namespace vxap::fuzz
