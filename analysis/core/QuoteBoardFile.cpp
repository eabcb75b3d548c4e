/*
 * Writes quote rows as a 12-byte header (stamp double, then row count) followed by fixed-size row
 * records, and reads such bytes back after checking the stamp, the count range and the exact
 * length.
 */
#include "analysis/core/QuoteBoardFile.h"

#include <QtEndian>

#include <cstring>

namespace vxap {

QByteArray quoteBoardBytes(const std::vector<QuoteRow>& rows)
{
    // Example: 3 rows take 12 + 3 × 824 = 2484 bytes, zero-filled before the header and rows are
    // written.
    QByteArray out(kQuoteBoardHeaderSize + qsizetype(rows.size()) * QuoteRow::kRecordSize, '\0');
    qToLittleEndian<double>(kQuoteBoardStamp, out.data());
    qToLittleEndian<qint32>(qint32(rows.size()), out.data() + 8);
    char* at = out.data() + kQuoteBoardHeaderSize;
    for (const QuoteRow& r : rows) {
        r.toBytes(at);
        at += QuoteRow::kRecordSize;
    }
    return out;
}

std::optional<std::vector<QuoteRow>> parseQuoteBoard(QByteArrayView bytes)
{
    if (bytes.size() < kQuoteBoardHeaderSize)
        return std::nullopt;
    if (qFromLittleEndian<double>(bytes.data()) != kQuoteBoardStamp)
        return std::nullopt;
    const qint32 count = qFromLittleEndian<qint32>(bytes.data() + 8);
    // The count range is checked before the length, so the size product stays within bounds.
    if (count < 0 || count > kQuoteBoardMaxRows
        || bytes.size() != kQuoteBoardHeaderSize + qsizetype(count) * QuoteRow::kRecordSize)
        return std::nullopt;
    std::vector<QuoteRow> rows;
    rows.reserve(std::size_t(count));
    const char* at = bytes.data() + kQuoteBoardHeaderSize;
    for (qint32 i = 0; i < count; ++i, at += QuoteRow::kRecordSize) {
        QuoteRow r = QuoteRow::fromBytes(at);
        std::memset(r.flash, 0, sizeof r.flash);
        rows.push_back(r);
    }
    return rows;
}

} // namespace vxap
