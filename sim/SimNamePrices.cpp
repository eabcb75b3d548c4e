/*
 * Parses the name list's price requests and answers them from the market's quotes. parse keeps
 * only well-formed "kind,subcode" entries, up to kMaxRecords; payload looks up each stock and
 * writes one tagged record for it, using record.
 */
#include "sim/SimNamePrices.h"

#include <algorithm>

namespace vxap::sim {

namespace {
bool validSubCode(QByteArrayView s)
{
    // A sub-code must be 1 to 15 printable, non-space bytes without ',' or ';', so it cannot break
    // the record syntax of the reply.
    return !s.isEmpty() && s.size() <= 15
        && std::all_of(s.begin(), s.end(), [](char c) { return c > ' ' && c < 0x7F && c != ',' && c != ';'; });
}
} // namespace

SimNamePrices::Request SimNamePrices::parse(QByteArrayView body)
{
    Request request;
    const QList<QByteArray> entries = body.toByteArray().split(';');
    // The window number may have surrounding blanks; if it does not parse, the request is marked
    // invalid and no stocks are read.
    request.window = entries.value(0).trimmed().toInt(&request.valid);
    if (!request.valid)
        return request;
    for (qsizetype i = 1; i < entries.size() && request.stocks.size() < kMaxRecords; ++i) {
        const QList<QByteArray> fields = entries.at(i).split(',');
        bool ok = false;
        const int kind = fields.value(0).toInt(&ok);
        // An entry needs exactly two fields and a kind of 1 to 65535; anything else, including the
        // empty entry after a trailing ';', is skipped rather than failing the request.
        if (fields.size() != 2 || !ok || kind <= 0 || kind > 0xFFFF || !validSubCode(fields.at(1)))
            continue;
        request.stocks.append({ kind, fields.at(1) });
    }
    return request;
}

QByteArray SimNamePrices::record(const SimQuote& q)
{
    // Everything but the last price travels as its difference from it.
    const auto diff = [&q](qint64 price) { return QByteArray::number(q.last - price); };
    return "E" + QByteArray::number(q.kind) + ",A" + q.subCode + ",B" + QByteArray::number(q.decimals) + ",N"
        + QByteArray::number(q.last) + ",O" + diff(q.open) + ",H" + diff(q.high) + ",L" + diff(q.low) + ",R"
        + diff(q.previousClose) + ",U" + diff(q.limitUp) + ",D" + diff(q.limitDown) + ';';
}

QByteArray SimNamePrices::payload(SimMarket& market, const QList<Stock>& stocks, bool changedOnly)
{
    QByteArray records;
    for (const auto& [kind, subCode] : stocks) {
        const SimQuote* q = market.quoteByKind(kind, subCode);
        if (q && (!changedOnly || market.movedInLastStep(kind, subCode)))
            records += record(*q);
    }
    // No records at all gives an empty reply instead of a lone kind byte.
    return records.isEmpty() ? QByteArray() : kReplyKind + records;
}

} // namespace vxap::sim
