#pragma once
// The login reply (message type 0): the reply text that decides the login,
// the newest client version and the user's stock pages.

#include "feed/core/STOCK_NAME.h"

#include <QByteArray>
#include <QList>

#include <array>
#include <optional>

namespace vxap {

inline constexpr char kNoReplyText[] = "without available data.";

// An empty entry has an empty code or one starting with '-' (stored lists
// hold "------" in their empty places).
bool isEmptyUserEntry(const STOCK_NAME& entry);

// One of the user's ten stock pages: a name and twenty stock records. The
// login reply fills only the codes; once the stock name table is loaded each
// known code gets its whole record (StockNameTable::reapply).
struct UserStockPage {
    static constexpr int kEntries = 20;

    UserStockPage() = default;
    // Entries from codes, in order; codes past the twentieth are dropped.
    UserStockPage(QByteArray pageName, const QList<QByteArray>& entryCodes);

    QByteArray name;
    std::array<STOCK_NAME, kEntries> entries {};

    // The codes of the non-empty entries, in entry order.
    QList<QByteArray> codes() const;
};

class UserStockTable {
public:
    static constexpr int kPages = 10;
    static constexpr int kEntriesPerPage = UserStockPage::kEntries;

    void clear();
    void clearPage(int page);
    void setPage(int page, UserStockPage content);
    const UserStockPage& page(int page) const { return m_pages.at(std::size_t(page)); }
    UserStockPage& page(int page) { return m_pages.at(std::size_t(page)); }

private:
    std::array<UserStockPage, kPages> m_pages;
};

struct LoginReply {
    QByteArray replyText = kNoReplyText;
    bool hasUserSection = false;
    QByteArray userSection; // the bytes after the first field: "UserStock.dat"
    std::optional<QByteArray> newVersion; // newer than this client
};

// payload/length as dispatched; a length below 0 means decompression failed
// and only the default reply text is kept.
LoginReply parseLoginReply(const char* payload, int length, double clientVersion);

// Parses the user section (newest version, then page records) into table;
// also used for the saved "UserStock.dat" when replaying offline.
std::optional<QByteArray> applyUserSection(const QByteArray& section, double clientVersion, UserStockTable& table);

// The login succeeded when the reply text starts with the six bytes of
// "in use" in the edition's code page.
bool replyMeansLoggedIn(const QByteArray& replyText, const QByteArray& inUseText);

} // namespace vxap
