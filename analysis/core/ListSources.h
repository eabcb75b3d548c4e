#pragma once
// Where the stock name list of an analysis window comes from: the user's
// lists, the whole stock table, categories of the table (exchange prefixes,
// kinds and markets, the industry groups of the Simplified edition and their
// two-level menus), and the lists other windows hand over. Everything here
// only reads the stock table and returns new records; the window decides
// what to post, beep and show.

#include "feed/core/AccountConfig.h"
#include "feed/core/STOCK_NAME.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace vxap {

class MarketLists;
class StockNameTable;
struct UserStockPage;

// Asked between records while the whole table is scanned: the scan stops
// as soon as the main window stops being ready.
using ReadyTest = std::function<bool()>;

// The list sources of the buttons and menus. The ones after AllStocks get
// their records from other parts of the program.
enum class ListSource {
    UserList,
    AllStocks,
    Futures, // ToolButtonFutures and the leaves of the futures menu
    ReferenceBuy,
    ReferenceSell,
    GainMoney,
    GainPercent,
    EnergyRealPlus30,
    EnergyRealMinus30,
    EnergyPlus30,
    EnergyMinus30,
    Energy3DaysPlus,
    Energy3DaysMinus,
    Energy6DaysPlus,
    Energy6DaysMinus,
    MainEnergyPercent,
    SelEndPlus,
    SelEndMinus,
    SelRealPlus,
    SelRealMinus,
    SelRealBSPlus,
    SelRealBSMinus,
    HeadList,
    FundusList,
    OverUpList,
    OverDownList,
    LastedBuyList,
    LastedSellList,
    MarketRanking, // the 20 ranking lists of PopupMenuHFUD
    Screening,
};

struct ListSourceResult {
    std::vector<STOCK_NAME> records; // empty: keep the previous list
    // An empty user list: the window clicks ToolButtonAllStock instead.
    bool fallBackToAllStocks = false;
    // Shown when records is empty and there is no fall-back.
    QString emptyMessage;
};

// The texts of the list sources (Simplified edition: the Simplified forms).
QString listNotReadyMessage(bool simplifiedEdition);
QString listEmptyMessage(ListSource source, bool simplifiedEdition);
// The alert text (message 1133) of an empty category, in the edition's code page.
QByteArray emptyCategoryAlert(bool simplifiedEdition);

// Every record replaced by the table's record of its code, keeping its own
// name; records whose code the table does not know stay as they are.
void refreshKeepingNames(std::vector<STOCK_NAME>& records, const StockNameTable& table);

// A user list: at most 20 entries, up to the first empty one or the first
// whose code starts with "-", refreshed from the table. Empty: fall back to
// the whole table.
ListSourceResult userListSource(const UserStockPage& page, const StockNameTable& table, bool simplifiedEdition);
// The whole table in table order, as far as the main window stays ready.
ListSourceResult allStocksSource(const StockNameTable& table, bool simplifiedEdition, const ReadyTest& ready = {});
// A source whose records another part of the program keeps (rankings, pick
// lists, futures, screening): those records, refreshed; empty ones give the
// source's message.
ListSourceResult recordsSource(
    ListSource source, std::span<const STOCK_NAME> records, const StockNameTable& table, bool simplifiedEdition);

// The records of a source the main window's market lists keep: the
// reference buy and sell lists, the gain rankings, each side of the energy,
// pick and reference lists, the list titled by the server, the screening
// results and ranking list rankingList (0..19, MarketRanking). Other sources
// (and a ranking list out of range) give none.
std::vector<STOCK_NAME> marketListRecords(ListSource source, const MarketLists& lists, int rankingList = 0);

// The category test of a menu item (SelectCategory).
struct CategorySelector {
    enum class Test {
        CodeFirstChar, // Simplified edition exchange items: the code's first character
        GroupTag, // industry group items: by the item's Tag
        KindMarket, // kind number and market byte
        CodeFirstByte, // Simplified foreign items: the code's first byte is 176 + Tag
        Kind, // kind number alone
    };
    Test test = Test::Kind;
    quint32 value = 0; // character, Tag, kind or first byte
    int market = 0; // KindMarket only

    static CategorySelector codeFirstChar(char c) { return { Test::CodeFirstChar, quint8(c), 0 }; }
    static CategorySelector groupTag(quint32 tag) { return { Test::GroupTag, tag, 0 }; }
    static CategorySelector kindMarket(int kind, int market) { return { Test::KindMarket, quint32(kind), market }; }
    static CategorySelector foreignChina(int tag) { return { Test::CodeFirstByte, quint32(176 + tag), 0 }; }
    static CategorySelector kind(int kind) { return { Test::Kind, quint32(kind), 0 }; }
};

bool categoryMatches(const CategorySelector& selector, const STOCK_NAME& record);
// The records of a category in table order: one scan counts them (stopping
// when the main window stops being ready), a second copies them.
std::vector<STOCK_NAME> selectCategory(
    const StockNameTable& table, const CategorySelector& selector, const ReadyTest& ready = {});

// The industry group menus of the Simplified edition. Each entry number
// travels in one byte of a Tag, so only the first 255 entries of each group
// table get menu items.
namespace grouptag {
inline constexpr quint32 kClassA_SH = 0x10000;
inline constexpr quint32 kClassB_SH = 0x20000;
inline constexpr quint32 kClassA_SZ = 0x30000;
inline constexpr quint32 kClassB_SZ = 0x40000;
inline constexpr quint32 kClassAll = 0x50000; // also PopupMenuClass
inline constexpr int kMaxEntries = 255;
} // namespace grouptag

struct GroupMenuItem {
    QByteArray caption; // display name, in the edition's code page
    quint32 tag = 0;
    int entry = -1; // index in its group table
    QList<GroupMenuItem> children; // second level only; they select a category
};

// One menu: a first-level item per first-table entry j (Tag base + (j+1) <<
// 8), under it the second-table entries i whose code starts with its code,
// ignoring case (Tag with i + 1 in the low byte). Empty unless both tables
// have entries.
QList<GroupMenuItem> buildGroupMenu(quint32 baseTag, const QList<GroupEntry>& first, const QList<GroupEntry>& second);
// Message 1053: only Tags of kClassAll count. A Tag with a low byte names a
// second-level item, which must exist; one without names the first-level
// item of its middle byte, opened as a list. Returns the Tag to select.
std::optional<quint32> resolveCategoryTag(quint32 tag, const QList<GroupMenuItem>& classAllMenu);
// Message 1062: the Tags of the second-level items whose entry of the second
// table has exactly this code.
QList<quint32> tagsForGroupCode(
    const QList<GroupMenuItem>& menu, const QList<GroupEntry>& second, const QByteArray& code);

// Message 1056: the records of the same kind and group index (and group,
// when the given record has one); nothing when its group index is 0.
std::vector<STOCK_NAME> sameGroupRecords(const STOCK_NAME& given, const StockNameTable& table);
// Message 1057: the handed records with a non-empty code.
std::vector<STOCK_NAME> handedRecords(std::span<const STOCK_NAME> records);
// Message 1063: each entry looked up by kind and sub-code; entries the table
// does not know stay empty records.
struct CodeEntry {
    QByteArray subCode;
    int kind = 0;
};
std::vector<STOCK_NAME> codeEntryRecords(std::span<const CodeEntry> entries, const StockNameTable& table);

} // namespace vxap
