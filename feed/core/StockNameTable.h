#pragma once
// The stock name table (the stock master): every tradable item the service
// knows, loaded after each login from the single-message format (type 3) or
// the paged formats (types 237 and 238), with the three derived lists of
// kind 3, 4 and 5 records, the per-stock state digits (type 254) and the
// lookups every window uses.
//
// The table knows nothing of windows: a load returns an outcome and the
// caller (StockMaster) decides what to post. All parsing is bounded by the
// given length and stops at a zero byte, and the table never holds more
// than kMaxRecords records whatever total a payload announces.

#include "feed/core/AccountConfig.h"
#include "feed/core/STOCK_NAME.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace vxap {

class UserStockTable;

// The two group tables of the account configuration (sub-code 4).
struct GroupTables {
    QList<GroupEntry> first;
    QList<GroupEntry> second;
};

// The argument types of the two CategoryName lookups.
enum class PrefixLetter : quint8 {};
enum class StockKind : quint16 {};

// The one-character category, in the edition's code page (Big5 or GBK);
// two blanks for anything unknown.
QByteArray CategoryName(PrefixLetter letter, bool simplifiedEdition);
QByteArray CategoryName(StockKind kind, bool simplifiedEdition);

class StockNameTable {
public:
    // Far above any real market (a few thousand records), low enough that a
    // hostile total cannot make the table grow without bound.
    static constexpr int kMaxRecords = 200000;
    static constexpr int kPagedVariantText = 0; // type 238
    static constexpr int kPagedVariantFields = 1; // type 237
    static constexpr int kNamePadding = 8;

    enum class LoadOutcome {
        Ignored, // nothing usable; the table may have been cleared (type 3)
        PageStored, // a page of a paged table; more pages are expected
        Completed, // a whole table is loaded and the ready flag is set
    };

    explicit StockNameTable(bool simplifiedEdition);

    bool simplifiedEdition() const { return m_simplified; }
    void setSimplifiedEdition(bool on) { m_simplified = on; }

    // Type 3: '.'-terminated records "code,name,kind,market,decimals".
    LoadOutcome LoadStockNames(const char* payload, int length);
    // Types 237 (variant 1) and 238 (variant 0): "total,pages,index," and a
    // page of records.
    LoadOutcome LoadStockNamesPaged(const char* payload, int length, int variant, const GroupTables& groups);
    // The saved record file: a positive multiple of 76 bytes.
    LoadOutcome loadRecordFile(QByteArrayView bytes);
    // Type 254: ';'-separated tokens of a state digit and a code. False (and
    // nothing changed) while the table is not ready.
    bool ApplyStockStates(const char* payload, int length);

    // Copies the whole record over every user stock entry whose code is found.
    void reapply(UserStockTable& userStocks) const;

    // Lookups; a returned pointer is valid until the next load.
    const STOCK_NAME* FindStock(QByteArrayView code) const;
    // Replaces the record by the table's record of its code, keeping the
    // record's own name; false (record unchanged) when the code is unknown.
    bool refreshKeepingName(STOCK_NAME& record) const;
    const STOCK_NAME* FindStockByKind(int kind, QByteArrayView subCode) const;
    std::optional<QByteArray> LookupStockName(QByteArrayView code) const;
    // The record LookupStockName names: the first whose code is exactly code.
    const STOCK_NAME* LookupStockRecord(QByteArrayView code) const;

    bool ready() const { return m_ready; }
    void clearReady() { m_ready = false; }
    void clear();

    int count() const { return int(m_records.size()); }
    std::span<const STOCK_NAME> records() const { return m_records; }
    // Copies of the kind 3, 4 and 5 records; empty for other kinds.
    std::span<const STOCK_NAME> kindList(int kind) const;
    // The whole table as the record file holds it.
    QByteArray recordBytes() const;
    // A paged table has been started and waits for more pages.
    bool pagedLoadPending() const { return m_paged.active; }

    // The prefix letter of a kind's codes in the Simplified edition; 0 for
    // kinds outside the paged format's filter.
    static quint8 prefixLetter(int kind, int market);
    static bool pagedKindAccepted(int kind);

private:
    struct PagedLoad {
        bool active = false;
        int total = 0;
        int variant = 0;
        std::array<int, 3> kindCounts {}; // kinds 3, 4, 5 of variant 1 records
    };

    STOCK_NAME* find(QByteArrayView code);
    bool storeFieldRecord(QByteArrayView record, const GroupTables& groups);
    bool storeTextRecord(QByteArrayView record, bool padName);
    void finishPagedLoad();
    void sortRuns();
    void markReady() { m_ready = true; }

    std::vector<STOCK_NAME> m_records;
    std::array<std::vector<STOCK_NAME>, 3> m_kindLists;
    PagedLoad m_paged;
    bool m_simplified;
    bool m_ready = false;
};

} // namespace vxap
