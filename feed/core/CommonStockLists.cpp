/*
 * Parses one common-stock-list payload, stores it by list name, and wires that parsing to the
 * dispatcher's type-200 sub-route. The list name is kept in both Big5 and GBK, converted from
 * whichever code page the edition uses, and entries are looked up in the stock table until the
 * announced count is reached.
 */
#include "feed/core/CommonStockLists.h"

#include "feed/core/MessageDispatcher.h"
#include "feed/core/StockNameTable.h"
#include "foundation/ChineseConvert.h"

#include <QByteArrayView>

namespace vxap {

namespace {
// The next ';'-closed piece from pos (the rest when there is no ';').
QByteArrayView nextPiece(QByteArrayView text, qsizetype& pos)
{
    const qsizetype end = text.indexOf(';', pos);
    const qsizetype stop = end < 0 ? text.size() : end;
    const QByteArrayView piece = text.sliced(pos, stop - pos);
    pos = stop + 1;
    return piece;
}

QByteArray textWithin(QByteArrayView text, int maxLength)
{
    // A name longer than the limit becomes empty rather than cut; for example, a 64-byte list name
    // against the limit of 63 gives an empty name.
    return text.size() > maxLength ? QByteArray() : text.toByteArray();
}
} // namespace

int CommonStockLists::apply(const char* payload, int length, const StockNameTable& table)
{
    if (!payload || length <= 0)
        return -1;
    const QByteArrayView all(payload, static_cast<qsizetype>(qstrnlen(payload, static_cast<size_t>(length))));
    qsizetype pos = 0;
    const QList<QByteArray> header = nextPiece(all, pos).toByteArray().split(',');
    if (header.size() < 3)
        return -1;
    bool ok = false;
    // When the count is not a number, ok stays false and the list is still stored, with no
    // records.
    const qint64 wanted = header.at(0).trimmed().toLongLong(&ok);

    COMMON_STOCK_LIST list;
    list.groupName = textWithin(header.at(1), COMMON_STOCK_LIST::kMaxGroupName);
    list.listName = textWithin(header.at(2), COMMON_STOCK_LIST::kMaxListName);
    list.listNameTraditional = m_simplified ? ConvertChineseText(list.listName, kGbkToBig5) : list.listName;
    list.listNameSimplified = m_simplified ? list.listName : ConvertChineseText(list.listName, kBig5ToGbk);

    std::size_t index = 0;
    // A list whose name is already stored is replaced at that index; a new name is appended only
    // while fewer than 500 lists exist.
    while (index < m_lists.size() && m_lists[index].listName != list.listName)
        ++index;
    if (index == m_lists.size() && m_lists.size() >= std::size_t(kMaxLists))
        return -1;

    // Never sized by the announced count: only found records take room.
    while (ok && qint64(list.records.size()) < wanted && pos < all.size()) {
        const QList<QByteArray> fields = nextPiece(all, pos).toByteArray().split(',');
        // A piece without a comma, or with a non-numeric kind, is skipped without counting, so the
        // loop runs until count records are found or the text runs out.
        if (fields.size() < 2)
            continue;
        bool kindOk = false;
        const int kind = fields.at(0).trimmed().toInt(&kindOk);
        if (!kindOk)
            continue;
        if (const STOCK_NAME* found = table.FindStockByKind(kind, fields.at(1)))
            list.records.push_back(*found);
    }

    if (index == m_lists.size())
        m_lists.push_back(std::move(list));
    else
        m_lists[index] = std::move(list);
    return int(index);
}

void routeCommonStockLists(MessageDispatcher& dispatcher, CommonStockLists& lists, const StockNameTable& table,
    std::function<void(int index)> changed)
{
    dispatcher.setSubRoute(
        CommonStockLists::kSubRouteNumber, [&lists, &table, changed = std::move(changed)](char* payload, int length) {
            const int index = lists.apply(payload, length, table);
            if (index >= 0 && changed)
                changed(index);
        });
}

} // namespace vxap
