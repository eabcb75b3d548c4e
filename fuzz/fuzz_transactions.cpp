// The transaction chart's payloads (code 14, all three load kinds) on
// arbitrary bytes, with older-trade requests, decision setups and the
// decision rule between them. The engine is kept between the records of one
// input so that live and older trades meet the trades of earlier loads.
#include "charts/C_TRANSACTION_LIST.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace vxap;

namespace {

STOCK_NAME fuzzStock()
{
    STOCK_NAME r = emptyStockName();
    STOCK_NAME::setText(r.code, STOCK_NAME::kSubCodeOffset, "2330");
    STOCK_NAME::setText(r.subCode(), STOCK_NAME::kSubCodeSize, "2330");
    STOCK_NAME::setText(r.name, STOCK_NAME::kNameSize, "n");
    r.kind = 3;
    r.decimals = 2;
    r.scale = 100;
    return r;
}

void check(const C_TRANSACTION_LIST& chart)
{
    if (chart.lastIndex() >= chart.capacity() || chart.capacity() > C_TRANSACTION_LIST::kMaxTrades)
        __builtin_trap();
    for (const C_TRANSACTION_LIST::DecisionRow& row : chart.decisionRows())
        if (row.index < 0 || row.index > chart.lastIndex())
            __builtin_trap();
    for (const TransactionRecord& r : chart.records()) {
        for (const auto& text : r.texts)
            if (text[TransactionRecord::kTextSize - 1] != 0)
                __builtin_trap();
        if (r.dateText[TransactionRecord::kTextSize - 1] != 0)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const STOCK_NAME stock = fuzzStock();
    C_TRANSACTION_LIST chart(size > 0 && (data[0] & 0x80));
    chart.setVisibleRows(20);

    // Records split at 0xFF 0xFE; each record: selector byte, then its bytes.
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    qsizetype start = 0;
    while (start < input.size()) {
        qsizetype end = input.indexOf("\xFF\xFE", start);
        if (end < 0)
            end = input.size();
        const QByteArray record = input.mid(start, end - start);
        start = end + 2;
        if (record.isEmpty())
            continue;
        const QByteArray p = record.mid(1); // a copy: the load sees exactly its bytes
        switch (quint8(record[0]) % 4) {
        case 0:
            chart.LoadTransactions(p.constData(), int(p.size()), stock);
            break;
        case 1: {
            int index = 0;
            std::memcpy(&index, p.constData(), std::min<std::size_t>(sizeof index, std::size_t(p.size())));
            chart.olderTradeRequests(index);
            break;
        }
        case 2:
            if (p.size() >= DECITION_SETUP::kRecordSize)
                chart.setDecisionSetup(DECITION_SETUP::fromBytes(p.constData()));
            chart.SignalSummary();
            break;
        case 3:
            if (p.size() >= TransactionRecord::kRecordSize) {
                const TransactionRecord r = TransactionRecord::fromBytes(p.constData());
                char out[TransactionRecord::kRecordSize];
                r.toBytes(out);
            }
            break;
        }
        chart.takeCues();
        check(chart);
    }
    return 0;
}
