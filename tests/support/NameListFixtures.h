#pragma once
// Small stock records and tables for the name list tests.

#include "feed/core/STOCK_NAME.h"
#include "feed/core/StockNameTable.h"

#include <QByteArray>
#include <QList>

#include <memory>

namespace vxap::test {

// A record as the paged table keeps it: the code is the prefix letter and
// the sub-code in the Simplified edition, the sub-code otherwise.
inline STOCK_NAME stockRecord(int kind, int market, const QByteArray& sub, const QByteArray& name, quint8 state = 0,
    bool simplified = true, quint8 decimals = 2)
{
    STOCK_NAME r = emptyStockName();
    QByteArray code = sub;
    if (simplified)
        code.prepend(char(StockNameTable::prefixLetter(kind, market)));
    STOCK_NAME::setText(r.code, STOCK_NAME::kSubCodeOffset, code);
    STOCK_NAME::setText(r.subCode(), STOCK_NAME::kSubCodeSize, sub);
    STOCK_NAME::setText(r.name, STOCK_NAME::kNameSize, name);
    r.kind = quint16(kind);
    r.market = quint8(market);
    r.state = state;
    r.decimals = decimals;
    r.scale = 100;
    return r;
}

// A paged (type 237) table of "kind,market,group,decimals,subcode,name" records.
inline std::unique_ptr<StockNameTable> pagedTable(
    const QList<QByteArray>& records, bool simplified = true, const GroupTables& groups = {})
{
    auto table = std::make_unique<StockNameTable>(simplified);
    QByteArray payload = QByteArray::number(records.size()) + ",1,0,";
    for (const QByteArray& r : records)
        payload += r + '\x01';
    table->LoadStockNamesPaged(payload.constData(), int(payload.size()), StockNameTable::kPagedVariantFields, groups);
    return table;
}

// A table loaded from these records as one record file.
inline bool loadRecords(StockNameTable& table, const QList<STOCK_NAME>& records)
{
    QByteArray bytes(records.size() * STOCK_NAME::kRecordSize, '\0');
    for (qsizetype i = 0; i < records.size(); ++i)
        records[i].toBytes(bytes.data() + i * STOCK_NAME::kRecordSize);
    return table.loadRecordFile(bytes) == StockNameTable::LoadOutcome::Completed;
}

inline QList<QByteArray> codesOf(const std::vector<STOCK_NAME>& records)
{
    QList<QByteArray> codes;
    for (const STOCK_NAME& r : records)
        codes << r.codeText();
    return codes;
}

} // namespace vxap::test
