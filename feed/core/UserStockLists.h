#pragma once
// Editing the user's ten stock lists: the working copy the list manager
// edits, the rules for adding, moving, deleting and renaming, and what the
// main window stores and uploads after OK.

#include "feed/core/LoginReply.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace vxap {

class StockNameTable;

// The entry the main window stores for an empty place: "------" as code and
// name.
STOCK_NAME storedEmptyEntry();
// Non-empty entries first, in order, the rest stored empty.
UserStockPage compactedPage(const UserStockPage& page);
// The name differs or any entry's code (its first 16 bytes) differs.
bool userPageChanged(const UserStockPage& before, const UserStockPage& after);
// The body of the list upload (class 7, code 25): "index;name;" and the
// codes of the entries the table knows, each followed by ',', the last ','
// turned into ';' (an extra ';' when there is none).
QByteArray userPageUploadBody(int index, const UserStockPage& page, const StockNameTable& table);
// A new list name from the rename box: empty for an empty answer; else cut
// to 20 characters with ',' and ';' as their full-width forms (they separate
// the fields of the upload and of the login reply), in the code page.
QByteArray userPageName(const QString& answer, bool simplifiedEdition);

class UserListsEditor {
public:
    static constexpr int kPages = UserStockTable::kPages;
    static constexpr int kEntries = UserStockPage::kEntries;
    static constexpr int kMaxNameCharacters = 20;

    enum class AddCheck { Ignored, Full, Duplicate, Free };

    void load(const UserStockTable& lists);
    const UserStockPage& page(int index) const { return m_pages.at(std::size_t(index)); }

    // What adding record to the page would meet; holdingPage receives the
    // first list that already holds its code (Duplicate).
    AddCheck checkAdd(int pageIndex, const STOCK_NAME& record, int* holdingPage) const;
    // Puts the record into the page's first empty entry; its index or -1.
    int add(int pageIndex, const STOCK_NAME& record);
    // Empties a non-empty entry; false when there was nothing to delete.
    bool remove(int pageIndex, int entry);
    // Swaps the entry with its neighbour; the entry's new index (unchanged
    // at either end).
    int move(int pageIndex, int entry, bool up);
    // False (name kept) for an empty answer.
    bool rename(int pageIndex, const QString& answer, bool simplifiedEdition);

    // The pages whose name or codes differ from original, in order.
    QList<int> changedPages(const UserStockTable& original) const;

private:
    bool valid(int pageIndex, int entry) const;

    std::array<UserStockPage, kPages> m_pages;
};

} // namespace vxap
