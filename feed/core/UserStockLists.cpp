/*
 * Edits the user's stock lists and prepares them for storing and upload. UserListsEditor keeps its
 * own array of pages, filled by load. checkAdd reports what add would meet, and add, remove, move
 * and rename change only that copy. changedPages then compares the copy with the original table
 * through userPageChanged. compactedPage and userPageUploadBody build the stored and uploaded
 * forms of a page.
 */
#include "feed/core/UserStockLists.h"

#include "feed/core/StockNameTable.h"
#include "foundation/EditionText.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vxap {

namespace {

// Only this many leading bytes of each code are compared; differences beyond them, or in entry
// names, never count as a change.
constexpr int kComparedCodeBytes = 16;

} // namespace

STOCK_NAME storedEmptyEntry()
{
    // Starts from emptyStockName and overwrites the code and the name with six dashes, each
    // bounded by its field size.
    STOCK_NAME r = emptyStockName();
    STOCK_NAME::setText(r.code, STOCK_NAME::kCodeSize, "------");
    STOCK_NAME::setText(r.name, STOCK_NAME::kNameSize, "------");
    return r;
}

UserStockPage compactedPage(const UserStockPage& page)
{
    UserStockPage out;
    out.name = page.name;
    // next is the write position: non-empty entries are copied in order, so [A, empty, B] becomes
    // [A, B, then stored-empty entries].
    std::size_t next = 0;
    for (const STOCK_NAME& entry : page.entries) {
        if (!isEmptyUserEntry(entry))
            out.entries[next++] = entry;
    }
    // Every slot after the last kept entry is filled with storedEmptyEntry.
    for (; next < out.entries.size(); ++next)
        out.entries[next] = storedEmptyEntry();
    return out;
}

bool userPageChanged(const UserStockPage& before, const UserStockPage& after)
{
    // A renamed page counts as changed even when its codes are the same.
    if (before.name != after.name)
        return true;
    for (std::size_t i = 0; i < before.entries.size(); ++i) {
        // Entries are compared position by position, so moving an entry within a page also counts
        // as a change.
        if (std::memcmp(before.entries[i].code, after.entries[i].code, kComparedCodeBytes) != 0)
            return true;
    }
    return false;
}

QByteArray userPageUploadBody(int index, const UserStockPage& page, const StockNameTable& table)
{
    // For example, index 3 named "A" starts as "3;A;".
    QByteArray body = QByteArray::number(index) + ';' + page.name + ';';
    bool any = false;
    for (const STOCK_NAME& entry : page.entries) {
        // Empty places and codes the name table does not know are left out of the upload.
        if (isEmptyUserEntry(entry) || !table.LookupStockName(entry.codeText()))
            continue;
        body += entry.codeText() + ',';
        any = true;
    }
    // The trailing ',' of the last code becomes ';': codes 1101 and 2330 give "3;A;1101,2330;",
    // and with no codes the body is "3;A;;".
    if (any)
        body.back() = ';';
    else
        body += ';';
    return body;
}

QByteArray userPageName(const QString& answer, bool simplifiedEdition)
{
    if (answer.isEmpty())
        return {};
    // The cut counts QString characters before conversion, not code-page bytes.
    QString name = answer.left(UserListsEditor::kMaxNameCharacters);
    // The full-width forms keep ',' and ';' in a name from splitting the fields of the upload
    // body.
    name.replace(QLatin1Char(','), QStringLiteral("，")).replace(QLatin1Char(';'), QStringLiteral("；"));
    return toCodePage(name, simplifiedEdition);
}

void UserListsEditor::load(const UserStockTable& lists)
{
    for (int p = 0; p < kPages; ++p)
        m_pages[std::size_t(p)] = lists.page(p);
}

bool UserListsEditor::valid(int pageIndex, int entry) const
{
    return pageIndex >= 0 && pageIndex < kPages && entry >= 0 && entry < kEntries;
}

UserListsEditor::AddCheck UserListsEditor::checkAdd(int pageIndex, const STOCK_NAME& record, int* holdingPage) const
{
    // An empty record or an out-of-range page is reported as Ignored before any other check.
    if (isEmptyUserEntry(record) || !valid(pageIndex, 0))
        return AddCheck::Ignored;
    const UserStockPage& target = page(pageIndex);
    // Full is checked before Duplicate, so a full page reports Full even when the code already
    // sits in another list.
    if (std::none_of(target.entries.begin(), target.entries.end(), isEmptyUserEntry))
        return AddCheck::Full;
    const QByteArray code = record.codeText();
    // Every page is searched, the target included, in page order, so holdingPage gets the lowest
    // page holding the code.
    for (int p = 0; p < kPages; ++p) {
        for (const STOCK_NAME& entry : page(p).entries) {
            if (!isEmptyUserEntry(entry) && entry.codeText() == code) {
                if (holdingPage)
                    *holdingPage = p;
                return AddCheck::Duplicate;
            }
        }
    }
    return AddCheck::Free;
}

int UserListsEditor::add(int pageIndex, const STOCK_NAME& record)
{
    // add performs no duplicate or fullness report of its own; only checkAdd distinguishes those
    // cases.
    if (isEmptyUserEntry(record) || !valid(pageIndex, 0))
        return -1;
    auto& entries = m_pages[std::size_t(pageIndex)].entries;
    // The first empty entry is filled, so gaps left by remove are reused before later places.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (isEmptyUserEntry(entries[i])) {
            entries[i] = record;
            return int(i);
        }
    }
    return -1;
}

bool UserListsEditor::remove(int pageIndex, int entry)
{
    if (!valid(pageIndex, entry))
        return false;
    STOCK_NAME& e = m_pages[std::size_t(pageIndex)].entries[std::size_t(entry)];
    if (isEmptyUserEntry(e))
        return false;
    // The entry is emptied in place, not shifted, so later entries keep their indexes.
    e = emptyStockName();
    return true;
}

int UserListsEditor::move(int pageIndex, int entry, bool up)
{
    if (!valid(pageIndex, entry))
        return entry;
    // up means toward index 0; entry 0 moved up, or the last entry moved down, has no neighbour
    // and keeps its index.
    const int other = up ? entry - 1 : entry + 1;
    if (other < 0 || other >= kEntries)
        return entry;
    auto& entries = m_pages[std::size_t(pageIndex)].entries;
    // The swap happens even with an empty neighbour, so an entry can move into a gap.
    std::swap(entries[std::size_t(entry)], entries[std::size_t(other)]);
    return other;
}

bool UserListsEditor::rename(int pageIndex, const QString& answer, bool simplifiedEdition)
{
    const QByteArray name = userPageName(answer, simplifiedEdition);
    // An empty answer converts to an empty name and leaves the page's name unchanged.
    if (name.isEmpty() || !valid(pageIndex, 0))
        return false;
    m_pages[std::size_t(pageIndex)].name = name;
    return true;
}

QList<int> UserListsEditor::changedPages(const UserStockTable& original) const
{
    QList<int> changed;
    for (int p = 0; p < kPages; ++p) {
        // Page indexes are appended in ascending order.
        if (userPageChanged(original.page(p), page(p)))
            changed.append(p);
    }
    return changed;
}

} // namespace vxap
