/*
 * Turns a type-30 payload into one of twenty categorised lists: the header fields pick the slot
 * through listIndex, the remaining fields are looked up in the stock table, and the slot is
 * replaced only when at least one record was found.
 */
#include "feed/core/CategorisedStockLists.h"

#include "feed/core/StockNameTable.h"
#include "foundation/WireNumber.h"

#include <QByteArrayView>

namespace vxap {

int CategorisedStockLists::listIndex(int number, int mark, bool plus)
{
    if (number < 1 || number > 4)
        return -1;
    const int row = number - 1;
    switch (mark) {
    case kMarkPlain: {
        // Plain lists take one slot per number, while signed lists take a pair with '+' first; for
        // example, number 2 with mark 38 gives 4 for '+' and 5 otherwise.
        static constexpr int plain[4] = { 0, 3, 10, 13 };
        return plain[row];
    }
    case kMarkSigned: {
        static constexpr int plusLists[4] = { 1, 4, 11, 14 };
        return plus ? plusLists[row] : plusLists[row] + 1;
    }
    case kMarkSignedOther: {
        static constexpr int plusLists[4] = { 6, 8, 16, 18 };
        return plus ? plusLists[row] : plusLists[row] + 1;
    }
    default:
        return -1;
    }
}

int CategorisedStockLists::apply(const char* payload, int length, const StockNameTable& table)
{
    if (!payload || length <= 0)
        return -1;
    // The view stops at the first NUL within length, so an embedded NUL ends the payload early.
    const QByteArrayView text(payload, qsizetype(qstrnlen(payload, std::size_t(length))));
    qsizetype pos = 0;
    auto nextField = [&](QByteArrayView& field) {
        // After the last field pos is size + 1, which ends the loop; a trailing comma yields one
        // empty field at the end, and that empty field stops the records.
        if (pos > text.size())
            return false;
        const qsizetype comma = text.indexOf(',', pos);
        const qsizetype end = comma < 0 ? text.size() : comma;
        field = text.sliced(pos, end - pos);
        pos = end + 1;
        return true;
    };

    QByteArrayView numberField, markField, signField;
    if (!nextField(numberField) || !nextField(markField) || !nextField(signField))
        return -1;
    const int number = wireInteger<int>(numberField);
    const int mark = wireInteger<int>(markField);
    const bool plus = signField.startsWith('+');
    const int index = listIndex(number, mark, plus);
    if (index < 0)
        return -1;

    CATEGORY_STOCK_LIST found { plus, number, mark, {} };
    QByteArrayView record;
    while (int(found.records.size()) < kMaxRecords && nextField(record)) {
        if (record.isEmpty())
            break;
        const STOCK_NAME* r = table.FindStockByKind(quint8(record.at(0)), record.sliced(1));
        if (!r)
            break;
        found.records.push_back(*r);
    }
    if (found.records.empty())
        return -1;
    m_lists[std::size_t(index)] = std::move(found);
    return index;
}

} // namespace vxap
