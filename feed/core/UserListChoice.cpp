/*
 * Holds the working state of choosing a place for a stock among the user's lists. load copies the
 * caller's table into m_lists, setStock looks a code up in a StockNameTable and keeps a copy, and
 * setCurrentList picks the list that placeText and putInto act on. Every text passes through
 * text(), which converts code-page bytes for the edition chosen at construction. putInto changes
 * only the copy, so the caller's table is untouched until it takes the lists back through list().
 */
#include "feed/core/UserListChoice.h"

#include "feed/core/StockNameTable.h"
#include "foundation/EditionText.h"

namespace vxap {

UserListChoice::UserListChoice(bool simplifiedEdition)
    : m_simplified(simplifiedEdition)
{
}

void UserListChoice::load(const UserStockTable& lists)
{
    // A full copy, so putInto's edits never reach the caller's table directly.
    m_lists = lists;
}

void UserListChoice::setCurrentList(int index)
{
    // Out-of-range indexes are ignored, so m_current stays within 0..kLists-1, which placeText and
    // putInto rely on when indexing a page.
    if (index >= 0 && index < kLists)
        m_current = index;
}

int UserListChoice::listHolding(QByteArrayView code) const
{
    // An empty code is never looked for and gives -1 at once.
    if (code.isEmpty())
        return -1;
    for (int l = 0; l < kLists; ++l) {
        for (const STOCK_NAME& entry : m_lists.page(l).entries) {
            // Empty places never count as holding a code; lists are searched in order, so a code
            // in lists 2 and 5 gives 2.
            if (!isEmptyUserEntry(entry) && entry.codeText() == code)
                return l;
        }
    }
    return -1;
}

bool UserListChoice::setStock(QByteArrayView code, const StockNameTable& table)
{
    // An empty code skips the lookup and is treated as unknown.
    const STOCK_NAME* record = code.isEmpty() ? nullptr : table.FindStock(code);
    if (record)
        m_stock = *record;
    else
        m_stock.reset();
    // m_stock is reset on failure, so caption and putInto never act on a previous stock.
    return record != nullptr;
}

QString UserListChoice::text(const QByteArray& bytes) const
{
    return fromCodePage(bytes, m_simplified);
}

QByteArray UserListChoice::shownCode(const STOCK_NAME& record) const
{
    // The Simplified edition's codes carry a prefix letter the user does
    // not type.
    QByteArray code = record.codeText();
    // For example, a stored code "X1234" shows as "1234"; the isEmpty check keeps remove from
    // acting on an empty code.
    if (m_simplified && !code.isEmpty())
        code.remove(0, 1);
    return code;
}

QString UserListChoice::caption() const
{
    QString caption = m_simplified ? QStringLiteral("自选股快速管理") : QStringLiteral("自選股快速管理");
    // Without a stock the caption is only the title.
    if (!m_stock)
        return caption;
    QByteArray sub = m_stock->subCodeText();
    // The sub-code is preferred; a record without one shows its code as the user types it.
    if (sub.isEmpty())
        sub = shownCode(*m_stock);
    const QString added
        = m_simplified ? QStringLiteral("，加入商品代号为 (%1)%2 %3") : QStringLiteral("，加入商品代號為 (%1)%2 %3");
    return caption
        + added.arg(text(CategoryName(StockKind(m_stock->kind), m_simplified)), text(sub), text(m_stock->nameText()));
}

QString UserListChoice::listName(int index) const
{
    return index >= 0 && index < kLists ? text(m_lists.page(index).name) : QString();
}

QString UserListChoice::placeText(int place) const
{
    if (place < 0 || place >= kPlaces)
        return {};
    const STOCK_NAME& entry = m_lists.page(m_current).entries[std::size_t(place)];
    // A free place shows its 1-based number padded to two characters, so place 0 gives "--- 1---".
    if (isEmptyUserEntry(entry))
        return QStringLiteral("---%1---").arg(place + 1, 2);
    // The code is padded to 8 bytes so the names line up; a longer code is kept whole because
    // leftJustified does not truncate by default.
    const QByteArray code = shownCode(entry).leftJustified(8, ' ');
    return text(CategoryName(StockKind(entry.kind), m_simplified) + ' ' + code + entry.nameText());
}

bool UserListChoice::putInto(int place)
{
    // A stock set by setStock is required; it always goes into the current list, overwriting any
    // entry already there.
    if (!m_stock || place < 0 || place >= kPlaces)
        return false;
    m_lists.page(m_current).entries[std::size_t(place)] = *m_stock;
    return true;
}

} // namespace vxap
