/*
 * Builds the record lists behind the analysis window's list sources: the user list, all stocks,
 * the market lists, category and group selections from the name table, and records handed in
 * directly or looked up by code. Results pass through resultOf, which attaches the source's
 * empty-list message when no record is left. The edition flag picks Traditional or Simplified text
 * for each message. buildGroupMenu packs first- and second-level group entries into tags, which
 * categoryMatches, resolveCategoryTag and tagsForGroupCode decode again.
 */
#include "analysis/core/ListSources.h"

#include "feed/core/LoginReply.h"
#include "feed/core/MarketLists.h"
#include "feed/core/StockNameTable.h"
#include "foundation/ChineseConvert.h"
#include "foundation/EditionText.h"

#include <cstring>

namespace vxap {

namespace {
QString editionForm(const char* traditional, bool simplifiedEdition)
{
    const QString text = QString::fromUtf8(traditional);
    return simplifiedEdition ? toSimplified(text) : text;
}

bool emptyUserEntry(const STOCK_NAME& entry)
{
    // A user page ends at its first entry whose code is empty or starts with '-'. userListSource
    // stops there instead of skipping the entry.
    return entry.code[0] == 0 || entry.code[0] == '-';
}

ListSourceResult resultOf(std::vector<STOCK_NAME> records, ListSource source, bool simplifiedEdition)
{
    ListSourceResult result;
    result.records = std::move(records);
    if (result.records.empty())
        result.emptyMessage = listEmptyMessage(source, simplifiedEdition);
    return result;
}

bool startsWithIgnoringCase(const QByteArray& text, const QByteArray& prefix)
{
    // Only the prefix length is compared, without regard to ASCII case, so group code "AB" matches
    // "AB01" and "ab02".
    return text.size() >= prefix.size()
        && qstrnicmp(text.constData(), prefix.constData(), std::size_t(prefix.size())) == 0;
}
} // namespace

QString listNotReadyMessage(bool simplifiedEdition)
{
    // The Simplified text keeps its traditional 後, as the service always wrote it.
    return QString::fromUtf8(
        simplifiedEdition ? "抱歉,部份资料尚未载入,请稍後再试一次." : "抱歉,部份資料尚未載入,請稍後再試一次.");
}

QString listEmptyMessage(ListSource source, bool simplifiedEdition)
{
    // Every source except the five cases below gets this general no-data text.
    const char* text = "抱歉，目前無此類股資料參考";
    switch (source) {
    case ListSource::Futures:
        text = "抱歉，目前無此類資料。";
        break;
    case ListSource::ReferenceBuy:
        text = "抱歉,請先行點選 [參考買賣列表] 內的 [參考買進] ,完成後才能使用此功能";
        break;
    case ListSource::ReferenceSell:
        text = "抱歉,請先行點選 [參考買賣列表] 內的 [參考賣出] ,完成後才能使用此功能";
        break;
    case ListSource::GainMoney:
        text = "抱歉,請先行點選 [獲利排名] 內的 [獲利金額] ,完成後才能使用此功能";
        break;
    case ListSource::GainPercent:
        text = "抱歉,請先行點選 [獲利排名] 內的 [獲利比率] ,完成後才能使用此功能";
        break;
    default:
        break;
    }
    return editionForm(text, simplifiedEdition);
}

QByteArray emptyCategoryAlert(bool simplifiedEdition)
{
    // The text is converted to bytes in the edition's code page, with its surrounding spaces and
    // CRLFs kept as given.
    return toCodePage(QString::fromUtf8(simplifiedEdition ? " \r\n*** 无此类股可供查询 ***\r\n "
                                                          : " \r\n*** 無此類股可供查詢 ***\r\n "),
        simplifiedEdition);
}

void refreshKeepingNames(std::vector<STOCK_NAME>& records, const StockNameTable& table)
{
    for (STOCK_NAME& r : records)
        table.refreshKeepingName(r);
}

ListSourceResult userListSource(const UserStockPage& page, const StockNameTable& table, bool simplifiedEdition)
{
    std::vector<STOCK_NAME> records;
    for (const STOCK_NAME& entry : page.entries) {
        if (emptyUserEntry(entry))
            break;
        records.push_back(entry);
    }
    refreshKeepingNames(records, table);
    ListSourceResult result = resultOf(std::move(records), ListSource::UserList, simplifiedEdition);
    // An empty user page is not reported as empty. The caller is told to show all stocks instead,
    // so the empty message is dropped.
    result.fallBackToAllStocks = result.records.empty();
    if (result.fallBackToAllStocks)
        result.emptyMessage.clear();
    return result;
}

ListSourceResult allStocksSource(const StockNameTable& table, bool simplifiedEdition, const ReadyTest& ready)
{
    std::vector<STOCK_NAME> records;
    records.reserve(std::size_t(table.count()));
    for (const STOCK_NAME& r : table.records()) {
        // ready is optional. When it is given and turns false partway, the copy stops there and
        // the shorter list is returned.
        if (ready && !ready())
            break;
        records.push_back(r);
    }
    return resultOf(std::move(records), ListSource::AllStocks, simplifiedEdition);
}

ListSourceResult recordsSource(
    ListSource source, std::span<const STOCK_NAME> records, const StockNameTable& table, bool simplifiedEdition)
{
    // The span is copied so that refreshing never touches the caller's records.
    std::vector<STOCK_NAME> copy(records.begin(), records.end());
    refreshKeepingNames(copy, table);
    return resultOf(std::move(copy), source, simplifiedEdition);
}

std::vector<STOCK_NAME> marketListRecords(ListSource source, const MarketLists& lists, int rankingList)
{
    using G = MarketListModel::Grid;
    struct Side {
        ListSource source;
        int dialog;
        G grid;
    };
    // The top grid holds the plus (buy, strong) side, the minus grid the
    // other; dialog 5 shows the possible bottoms (section 2) above the
    // possible tops, dialog 6 the oversold (section 4) above the overbought.
    static constexpr Side sides[] = {
        { ListSource::EnergyRealPlus30, MarketLists::kEnergyReal, G::Top },
        { ListSource::EnergyRealMinus30, MarketLists::kEnergyReal, G::Minus },
        { ListSource::EnergyPlus30, MarketLists::kEnergyDay, G::Top },
        { ListSource::EnergyMinus30, MarketLists::kEnergyDay, G::Minus },
        { ListSource::Energy3DaysPlus, MarketLists::kEnergyRatio3Days, G::Top },
        { ListSource::Energy3DaysMinus, MarketLists::kEnergyRatio3Days, G::Minus },
        { ListSource::Energy6DaysPlus, MarketLists::kEnergyRatio6Days, G::Top },
        { ListSource::Energy6DaysMinus, MarketLists::kEnergyRatio6Days, G::Minus },
        { ListSource::MainEnergyPercent, MarketLists::kServerTitled, G::Top },
        { ListSource::SelEndPlus, MarketLists::kPickEnd, G::Top },
        { ListSource::SelEndMinus, MarketLists::kPickEnd, G::Minus },
        { ListSource::SelRealPlus, MarketLists::kPickReal, G::Top },
        { ListSource::SelRealMinus, MarketLists::kPickReal, G::Minus },
        { ListSource::SelRealBSPlus, MarketLists::kPickBuySell, G::Top },
        { ListSource::SelRealBSMinus, MarketLists::kPickBuySell, G::Minus },
        { ListSource::FundusList, MarketLists::kBottomTop, G::Top },
        { ListSource::HeadList, MarketLists::kBottomTop, G::Minus },
        { ListSource::OverDownList, MarketLists::kOversoldOverbought, G::Top },
        { ListSource::OverUpList, MarketLists::kOversoldOverbought, G::Minus },
        { ListSource::LastedBuyList, MarketLists::kLastingLongShort, G::Top },
        { ListSource::LastedSellList, MarketLists::kLastingLongShort, G::Minus },
    };
    // The reference lists, gain lists and screening have their own accessors. The other sources
    // are found by a linear search of sides, and a source found in neither place gives an empty
    // list.
    switch (source) {
    case ListSource::ReferenceBuy:
        return lists.buyRecords();
    case ListSource::ReferenceSell:
        return lists.sellRecords();
    case ListSource::GainMoney:
        return lists.infoDialog(MarketLists::kGainMoney).records();
    case ListSource::GainPercent:
        return lists.infoDialog(MarketLists::kGainPercent).records();
    case ListSource::Screening:
        return lists.infoDialog(MarketLists::kScreening).records();
    case ListSource::MarketRanking:
        // A ranking index outside 0..kListCount-1 gives an empty list.
        if (rankingList < 0 || rankingList >= CategorisedStockLists::kListCount)
            return {};
        return lists.categorised().list(rankingList).records;
    default:
        break;
    }
    for (const Side& side : sides) {
        if (side.source == source)
            return lists.listDialog(side.dialog).records(side.grid);
    }
    return {};
}

bool categoryMatches(const CategorySelector& selector, const STOCK_NAME& record)
{
    switch (selector.test) {
    case CategorySelector::Test::CodeFirstChar:
    case CategorySelector::Test::CodeFirstByte:
        // Both code tests compare the first code byte as unsigned, and an empty code never
        // matches, even for value 0.
        return record.code[0] != 0 && quint8(record.code[0]) == selector.value;
    case CategorySelector::Test::KindMarket:
        return record.kind == selector.value && record.market == selector.market;
    case CategorySelector::Test::Kind:
        return record.kind == selector.value;
    case CategorySelector::Test::GroupTag:
        break;
    }
    // A group tag holds a market selector in bits 16 and up, a first-table entry number in bits
    // 8..15 and a group number in bits 0..7.
    const quint32 tag = selector.value;
    bool market = false;
    // Selectors 1..4 each require one kind and market pair, 5 accepts any market, and any other
    // selector matches nothing.
    switch (tag >> 16) {
    case 1:
        market = record.kind == 1 && record.market == 1;
        break;
    case 2:
        market = record.kind == 1 && record.market == 2;
        break;
    case 3:
        market = record.kind == 2 && record.market == 1;
        break;
    case 4:
        market = record.kind == 2 && record.market == 2;
        break;
    case 5:
        market = true;
        break;
    default:
        return false;
    }
    // A record with group 0 belongs to no group and never matches a group tag.
    if (!market || record.group == 0)
        return false;
    const quint8 low = quint8(tag & 0xFF);
    const quint8 middle = quint8((tag >> 8) & 0xFF);
    // A second-level item names its group; a first-level one (low byte 0)
    // takes every group under its first-table entry.
    if (low != 0 || middle == 0)
        return record.group == low;
    return record.groupIndex == middle;
}

std::vector<STOCK_NAME> selectCategory(
    const StockNameTable& table, const CategorySelector& selector, const ReadyTest& ready)
{
    // Counting first sizes the vector exactly. The second pass stops once count records are taken,
    // so when ready cut the count short, the result is the same leading run of matches.
    std::size_t count = 0;
    for (const STOCK_NAME& r : table.records()) {
        if (ready && !ready())
            break;
        if (categoryMatches(selector, r))
            ++count;
    }
    std::vector<STOCK_NAME> records;
    records.reserve(count);
    for (const STOCK_NAME& r : table.records()) {
        if (records.size() == count)
            break;
        if (categoryMatches(selector, r))
            records.push_back(r);
    }
    return records;
}

QList<GroupMenuItem> buildGroupMenu(quint32 baseTag, const QList<GroupEntry>& first, const QList<GroupEntry>& second)
{
    QList<GroupMenuItem> menu;
    // If either table is empty, the menu is empty.
    if (first.isEmpty() || second.isEmpty())
        return menu;
    // Each table is capped at kMaxEntries entries; entries past the cap get no menu item.
    const int firstCount = int(qMin<qsizetype>(first.size(), grouptag::kMaxEntries));
    const int secondCount = int(qMin<qsizetype>(second.size(), grouptag::kMaxEntries));
    for (int j = 0; j < firstCount; ++j) {
        GroupMenuItem item;
        item.caption = first.at(j).name;
        // Example: base 0x50000 with j = 2 gives 0x50300, and its child for i = 4 gets 0x50305.
        // The +1 keeps byte value 0 free to mark a first-level item.
        item.tag = baseTag + quint32(j + 1) * 0x100;
        item.entry = j;
        for (int i = 0; i < secondCount; ++i) {
            // A second-level entry goes under every first-level entry whose code starts its own
            // code, so it can appear under more than one parent.
            if (!startsWithIgnoringCase(second.at(i).code, first.at(j).code))
                continue;
            item.children.append({ second.at(i).name, item.tag | quint32(i + 1), i, {} });
        }
        menu.append(std::move(item));
    }
    return menu;
}

std::optional<quint32> resolveCategoryTag(quint32 tag, const QList<GroupMenuItem>& classAllMenu)
{
    // Only tags whose bits 16 and up match the class-all family are resolved; any other tag gives
    // nullopt.
    if ((tag >> 16) != (grouptag::kClassAll >> 16))
        return std::nullopt;
    for (const GroupMenuItem& item : classAllMenu) {
        // A first-level tag (low byte 0) resolves to the menu item with the same upper bits. A
        // second-level tag resolves only to an identical child tag.
        if ((tag & 0xFF) == 0) {
            if ((item.tag >> 8) == (tag >> 8))
                return item.tag;
            continue;
        }
        for (const GroupMenuItem& child : item.children) {
            if (child.tag == tag)
                return tag;
        }
    }
    return std::nullopt;
}

QList<quint32> tagsForGroupCode(
    const QList<GroupMenuItem>& menu, const QList<GroupEntry>& second, const QByteArray& code)
{
    QList<quint32> tags;
    for (const GroupMenuItem& item : menu) {
        for (const GroupMenuItem& child : item.children) {
            // Children whose entry index falls outside second are skipped. Every child with a
            // matching code adds its tag, so a code listed under several parents yields several
            // tags.
            if (child.entry >= 0 && child.entry < second.size() && second.at(child.entry).code == code)
                tags.append(child.tag);
        }
    }
    return tags;
}

std::vector<STOCK_NAME> sameGroupRecords(const STOCK_NAME& given, const StockNameTable& table)
{
    std::vector<STOCK_NAME> records;
    // A record with groupIndex 0 has no group and gets an empty list. A given group of 0 widens
    // the match to the whole groupIndex.
    if (given.groupIndex == 0)
        return records;
    for (const STOCK_NAME& r : table.records()) {
        if (r.kind == given.kind && r.groupIndex == given.groupIndex && (given.group == 0 || r.group == given.group))
            records.push_back(r);
    }
    return records;
}

std::vector<STOCK_NAME> handedRecords(std::span<const STOCK_NAME> records)
{
    std::vector<STOCK_NAME> taken;
    for (const STOCK_NAME& r : records) {
        // Entries with an empty code are dropped one by one, whereas the user page stops at its
        // first empty entry.
        if (r.code[0] != 0)
            taken.push_back(r);
    }
    return taken;
}

std::vector<STOCK_NAME> codeEntryRecords(std::span<const CodeEntry> entries, const StockNameTable& table)
{
    std::vector<STOCK_NAME> records;
    records.reserve(entries.size());
    for (const CodeEntry& e : entries) {
        const STOCK_NAME* found = table.FindStockByKind(e.kind, e.subCode);
        // A code missing from the table keeps its place as emptyStockName(), so the result holds
        // one record per entry, in order.
        records.push_back(found ? *found : emptyStockName());
    }
    return records;
}

} // namespace vxap
