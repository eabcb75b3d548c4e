// The analysis window's name list: the list sources (the user's lists, all
// stocks, categories, lists handed over by other windows) and the stock a
// row or another window hands to it.

#include "analysis/core/C_QUOTE.h"
#include "analysis/core/ListSourceMenus.h"
#include "analysis/core/ListSources.h"
#include "analysis/ui/QuoteGridView.h"
#include "analysis/ui/StringGridStockName.h"
#include "analysis/ui/TFormClient.h"
#include "feed/core/AnalysisHost.h"
#include "feed/core/LoginReply.h"
#include "feed/core/MarketLists.h"
#include "feed/core/StockNameTable.h"
#include "foundation/ChineseConvert.h"
#include "foundation/Edition.h"
#include "foundation/EditionText.h"
#include "platform/AppMessage.h"

#include <QMenu>

#include <span>

namespace vxap {

void TFormClient::handOver(const STOCK_NAME& stock)
{
    // A non-zero first code byte marks a stock. Any other record is read as a function code.
    if (stock.code[0]) {
        m_current = stock;
        if (activeTab() == FuncTab::Quote) {
            // The handed stock is what the tick tab shows, not the quote
            // grid's selected row.
            m_keepCurrent = true;
            // m_keepCurrent is true only for the length of this activateTab call and is cleared
            // right after it.
            activateTab(FuncTab::Tick);
            m_keepCurrent = false;
        } else
            ShowStock(m_current.codeText());
        return;
    }
    // An empty code: the sub-code is a two-digit function code.
    const QByteArray function = stock.subCodeText();
    bool ok = false;
    const int n = function.toInt(&ok);
    // Only exactly two digits pass: "5" or "123" fail the size test and a non-numeric value fails
    // toInt, so these do nothing.
    if (!ok || function.size() != 2)
        return;
    // Functions 20..41 become category codes posted for kSelectCategory to resolve later. For
    // example, 20 gives 0x50000 + 1 * 0x100 = 0x50100, and 41 gives 0x51600.
    if (n >= 20 && n <= 41)
        postAppMessage(this, msg::kSelectCategory, 0x50000 + (n - 19) * 0x100);
    else if (n >= 60 && n <= 62)
        selectForeignCategory(n == 60 ? 1 : n == 61 ? 0 : 2); // cash rates, foreign indexes, precious metals
    else if (n == 50)
        selectUserList(9);
    else if (n >= 51 && n <= 59)
        selectUserList(n - 51);
}

void TFormClient::selectForeignCategory(int tag)
{
    // The Simplified edition tells them by the code's prefix byte, the
    // Traditional one by kind 176 and the market byte.
    showCategory(
        editions().simplifiedEdition ? CategorySelector::foreignChina(tag) : CategorySelector::kindMarket(176, tag));
}

// Returns whether the list was replaced. The alert is skipped when the source gave no message, so
// callers pass an empty QString to fail silently.
bool TFormClient::takeList(const std::vector<STOCK_NAME>& records, const QString& emptyMessage)
{
    if (records.empty()) {
        // An empty source keeps the list it had.
        if (!emptyMessage.isEmpty())
            alert(emptyMessage);
        return false;
    }
    FillNameList(records, false);
    postAppMessage(this, msg::kArrange);
    return true;
}

bool TFormClient::selectUserList(int page)
{
    if (!m_host.stockTableReady()) {
        alert(listNotReadyMessage(editions().simplifiedEdition));
        return false;
    }
    // The page is clamped before it is stored, so 12 opens the last page and -1 opens page 0.
    m_userListPage = std::clamp(page, 0, UserStockTable::kPages - 1);
    const ListSourceResult result
        = userListSource(m_host.userStocks().page(m_userListPage), m_host.stockTable(), editions().simplifiedEdition);
    // The source can ask for all stocks instead. That result replaces this page's result,
    // including its empty-list behaviour.
    if (result.fallBackToAllStocks)
        return selectAllStocks();
    return takeList(result.records, result.emptyMessage);
}

bool TFormClient::selectAllStocks()
{
    const ListSourceResult result = allStocksSource(
        m_host.stockTable(), editions().simplifiedEdition, [this] { return m_host.stockTableReady(); });
    return takeList(result.records, result.emptyMessage);
}

void TFormClient::FillNameList(std::vector<STOCK_NAME> records, bool keep)
{
    // m_listRecords is copied before the move because records is moved-from after the next line.
    // The quote engine is therefore given m_listRecords's buffer.
    m_listRecords = records;
    m_nameList->fillNameList(std::move(records), keep);
    // With keep set, only the name list changes, and the quote engine and grid keep the previous
    // list.
    if (keep)
        return;
    m_quote->SetList(m_listRecords.data(), int(m_listRecords.size()));
    m_quoteGrid->syncWithEngine();
    m_quoteGrid->scrollToTopRow(1);
    // On the Quote tab the new list's quotes are requested at once and the grid takes focus.
    if (activeTab() == FuncTab::Quote) {
        m_quote->setRequestFlag();
        requestVisibleQuotes();
        m_quoteGrid->setFocus();
    }
}

void TFormClient::onListActivated(const STOCK_NAME& record)
{
    // Same as handOver's stock case, but without m_keepCurrent around the switch to the tick tab.
    m_current = record;
    if (activeTab() == FuncTab::Quote)
        activateTab(FuncTab::Tick);
    else
        ShowStock(m_current.codeText());
}

void TFormClient::takeSharedPriceSwitch()
{
    // The service stops the prices of a list that no longer shows them.
    const bool shared = m_host.priceInNameList();
    // A stop (request 13 with empty text) is sent only when prices go from shown to not shared.
    // Turning them on sends nothing here; requestListPrices asks for them.
    if (m_nameList->pricesShown() && !shared)
        send(codeRequest(13, QByteArray(), m_windowNumber));
    m_nameList->setPricesShown(shared);
    postAppMessage(this, msg::kArrange);
}

void TFormClient::requestListPrices()
{
    if (!m_nameList->pricesShown())
        return;
    // Request 13 carries the list's price text. A hidden price column or empty text sends nothing.
    const QByteArray text = m_nameList->priceRequestText();
    if (!text.isEmpty())
        send(codeRequest(13, text, m_windowNumber));
}

void TFormClient::showSourceMenu(const QPoint& at)
{
    // The menu is rebuilt on each call and run modally at the given point. The lambdas capture
    // this and copies of the page, slot or tag.
    QMenu menu(this);
    const UserStockTable& user = m_host.userStocks();
    for (int page = 0; page < UserStockTable::kPages; ++page) {
        QString caption = fromWire(user.page(page).name);
        // An unnamed page gets the fixed caption plus its 1-based number, so page 0 reads as 1.
        if (caption.isEmpty())
            caption = interfaceText("自選股") + QString::number(page + 1);
        menu.addAction(caption, this, [this, page] { selectUserList(page); });
    }
    menu.addSeparator();
    menu.addAction(interfaceText("全部商品"), this, [this] { selectAllStocks(); });
    addMarketListMenu(menu);
    // Condition screening with one of the ten conditions selected.
    QMenu* screening = menu.addMenu(interfaceText("智能選股設置"));
    screening->setObjectName(QStringLiteral("PopupMenuSerchFunc"));
    for (int slot = 0; slot < 10; ++slot) {
        QAction* action = screening->addAction(
            interfaceText("條件") + QString::number(slot + 1), this, [this, slot] { m_host.openScreening(slot); });
        // Object names run MenuSerchFunc1..MenuSerchFunc10 for slots 0..9.
        action->setObjectName(QStringLiteral("MenuSerchFunc%1").arg(slot + 1));
    }
    // Industry groups from the account configuration.
    const QList<GroupMenuItem> groups = buildGroupMenu(grouptag::kClassAll, m_host.groupTable1(), m_host.groupTable2());
    // An empty group table adds no category submenu. Each group gets an item for the whole group,
    // followed by one item per child tag.
    if (!groups.isEmpty()) {
        QMenu* classes = menu.addMenu(interfaceText("類股"));
        for (const GroupMenuItem& group : groups) {
            QMenu* sub = classes->addMenu(fromWire(group.caption));
            sub->addAction(interfaceText("全部"), this, [this, tag = group.tag] { selectCategoryTag(tag); });
            for (const GroupMenuItem& item : group.children)
                sub->addAction(fromWire(item.caption), this, [this, tag = item.tag] { selectCategoryTag(tag); });
        }
    }
    menu.exec(at);
}

void TFormClient::addMarketListMenu(QMenu& menu)
{
    // The lists of the main window, by the names of their menu items.
    const auto addItems = [this](QMenu* into, std::span<const ListSourceMenuItem> items) {
        for (const ListSourceMenuItem& item : items) {
            QAction* action = into->addAction(
                interfaceText(item.caption), this, [this, source = item.source] { selectMarketList(source); });
            action->setObjectName(QLatin1String(item.name));
        }
    };
    QMenu* lists = menu.addMenu(interfaceText("市場列表"));
    addItems(lists, kReferenceListItems);
    lists->addSeparator();
    addItems(lists, kEnergyPlusItems);
    addItems(lists, kEnergyMinusItems);
    lists->addSeparator();
    addItems(lists, kSelectStockItems);
    addItems(lists, std::span<const ListSourceMenuItem>(&kScreeningListItem, 1));
    // PopupMenuHFUD: the twenty ranking lists, Shanghai then Shenzhen.
    QMenu* rankings = lists->addMenu(interfaceText("排行"));
    rankings->setObjectName(QStringLiteral("PopupMenuHFUD"));
    // The first ten indexes are Shanghai and the rest Shenzhen, and both halves reuse
    // kRankingItems[i % 10]. For example, i = 13 shows the Shenzhen caption of item 3, is named
    // MenuSZ_ plus that item's name, and selects ranking list 13.
    for (int i = 0; i < CategorisedStockLists::kListCount; ++i) {
        const bool shanghai = i < 10;
        const auto& ranking = kRankingItems[i % 10];
        QAction* action
            = rankings->addAction(interfaceText(shanghai ? "上海" : "深圳") + interfaceText(ranking.caption), this,
                [this, i] { selectMarketList(ListSource::MarketRanking, i); });
        action->setObjectName(QLatin1String(shanghai ? "MenuSH_" : "MenuSZ_") + QLatin1String(ranking.name));
    }
}

bool TFormClient::selectMarketList(ListSource source, int rankingList)
{
    if (!m_host.stockTableReady()) {
        alert(listNotReadyMessage(editions().simplifiedEdition));
        return false;
    }
    // rankingList is used for the ranking source to pick one of the categorised lists.
    const std::vector<STOCK_NAME> records = marketListRecords(source, m_host.marketLists(), rankingList);
    const ListSourceResult result = recordsSource(source, records, m_host.stockTable(), editions().simplifiedEdition);
    return takeList(result.records, result.emptyMessage);
}

void TFormClient::selectCategoryTag(quint32 tag)
{
    showCategory(CategorySelector::groupTag(tag));
}

void TFormClient::showCategory(const CategorySelector& selector)
{
    const std::vector<STOCK_NAME> records
        = selectCategory(m_host.stockTable(), selector, [this] { return m_host.stockTableReady(); });
    // Unlike takeList, an empty category always alerts, and through the host rather than the
    // window. The list is left unchanged.
    if (records.empty()) {
        m_host.showAlert(emptyCategoryAlert(editions().simplifiedEdition));
        return;
    }
    FillNameList(records, false);
    postAppMessage(this, msg::kArrange);
}

} // namespace vxap
