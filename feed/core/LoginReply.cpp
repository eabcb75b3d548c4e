/*
 * Parses the login reply into its reply text and user section, and fills the ten-page user stock
 * table from that section or from a saved copy of it. parseLoginReply splits the text at its first
 * ';'. applyUserSection splits the section into ';' fields: the first is a version compared with
 * the client's, and each later one is "page,name,code,code,..." stored as one page. The table is
 * cleared before the pages are read, so any page the section leaves out ends up empty.
 */
#include "feed/core/LoginReply.h"

#include "foundation/WireNumber.h"

#include <cstring>

namespace vxap {

void UserStockTable::clear()
{
    for (auto& p : m_pages)
        p = {};
}

void UserStockTable::clearPage(int page)
{
    if (page >= 0 && page < kPages)
        m_pages[std::size_t(page)] = {};
}

void UserStockTable::setPage(int page, UserStockPage content)
{
    if (page >= 0 && page < kPages)
        m_pages[std::size_t(page)] = std::move(content);
}

UserStockPage::UserStockPage(QByteArray pageName, const QList<QByteArray>& entryCodes)
    : name(std::move(pageName))
{
    for (qsizetype i = 0; i < entryCodes.size() && i < kEntries; ++i)
        STOCK_NAME::setText(entries[std::size_t(i)].code, STOCK_NAME::kCodeSize, entryCodes.at(i));
}

bool isEmptyUserEntry(const STOCK_NAME& entry)
{
    // A zero first byte covers a code never set; '-' covers the "------" placeholders of stored
    // lists.
    return entry.code[0] == 0 || entry.code[0] == '-';
}

QList<QByteArray> UserStockPage::codes() const
{
    QList<QByteArray> result;
    for (const STOCK_NAME& entry : entries) {
        if (!isEmptyUserEntry(entry))
            result.append(entry.codeText());
    }
    return result;
}

std::optional<QByteArray> applyUserSection(const QByteArray& section, double clientVersion, UserStockTable& table)
{
    const QList<QByteArray> fields = section.split(';');
    std::optional<QByteArray> newer;
    if (!fields.isEmpty()) {
        const QByteArray& version = fields.first();
        // A version of ten bytes or more is ignored; otherwise it counts only when its decimal
        // value is above the client's, e.g. "2.5" against 2.4 gives newer = "2.5".
        if (version.size() < 10 && wireDecimal(version) > clientVersion)
            newer = version;
    }
    table.clear();
    for (qsizetype f = 1; f < fields.size(); ++f) {
        const QList<QByteArray> items = fields.at(f).split(',');
        if (items.size() < 2)
            continue;
        const WireNumber<int> page = readWireInteger<int>(items.first());
        // Length 0 means no number could be read; pages outside 0..9 are skipped, and a page
        // listed twice keeps its last record because setPage replaces it.
        if (page.length == 0 || page.value < 0 || page.value >= UserStockTable::kPages)
            continue;
        // Item 1 is the page name; mid takes at most twenty codes from item 2 on.
        table.setPage(page.value, UserStockPage(items.at(1), items.mid(2, UserStockTable::kEntriesPerPage)));
    }
    return newer;
}

LoginReply parseLoginReply(const char* payload, int length, double)
{
    LoginReply reply;
    if (!payload || length <= 0)
        return reply;
    // The payload is zero-terminated by the frame reader; a zero inside it
    // ends the text.
    const QByteArray text(payload, qsizetype(strnlen(payload, std::size_t(length))));
    // E.g. "OK;1.2;0,Main,600000" gives replyText "OK" and userSection "1.2;0,Main,600000";
    // without any ';' the default reply text stays and hasUserSection stays false.
    const qsizetype sep = text.indexOf(';');
    if (sep < 0)
        return reply;
    reply.replyText = text.left(sep);
    reply.hasUserSection = true;
    reply.userSection = text.mid(sep + 1);
    return reply;
}

bool replyMeansLoggedIn(const QByteArray& replyText, const QByteArray& inUseText)
{
    // An inUseText shorter than six bytes never counts as logged in.
    const QByteArray prefix = inUseText.left(6);
    return prefix.size() == 6 && replyText.startsWith(prefix);
}

} // namespace vxap
