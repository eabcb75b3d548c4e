/*
 * Builds the function strip's buttons and menus in FuncToolBar's two rows and wires them to the
 * analysis window and its host. List sources, the buttons that choose which stocks the name list
 * shows, are checkable and kept in m_sources. When a source reports that it took the list,
 * sourceTaken marks that button alone and shows the name list outside the quote tab. m_placed
 * holds each button's toolbar action, which is what hides or shows the button on its row. The
 * construction order matters: m_help and m_commonLists must exist before their apply calls, and
 * renewHints runs last.
 */
#include "analysis/ui/FuncButtons.h"

#include "analysis/core/ListSourceMenus.h"

#include "analysis/core/ListSources.h"
#include "analysis/ui/DayChartView.h"
#include "analysis/ui/FuncToolBar.h"
#include "analysis/ui/StringGridStockName.h"
#include "analysis/ui/TFormClient.h"
#include "feed/core/AnalysisHost.h"
#include "feed/core/CategorisedStockLists.h"
#include "feed/core/StockNameTable.h"
#include "feed/core/UserStockLists.h"
#include "foundation/ChineseConvert.h"
#include "foundation/Edition.h"
#include "foundation/EditionText.h"
#include "platform/AppMessage.h"
#include "platform/widgets/UserPrompter.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace vxap {

namespace {

// Condition numbers of the service's middle-term picks (message 1529).
constexpr int kMiddlePickFirst = 1001;
constexpr int kMiddlePickSecond = 1002;
// An address of this many characters or fewer counts as none; applyServiceAddresses and
// openHelpPage both test against it.
constexpr int kHelpAddressMinimum = 10;
constexpr int kButtonPointSize = 9;

// A compact font of the strip's own, not the window's, which grows with the
// window.
void useStripFont(QWidget* button)
{
    QFont small = button->font();
    small.setPointSize(kButtonPointSize);
    button->setFont(small);
}

// Captions are written in traditional characters and converted to simplified ones at run time
// outside a traditional locale.
QString uiText(const char* traditional)
{
    const QString t = QString::fromUtf8(traditional);
    return editions().nonTraditionalLocale() ? toSimplified(t) : t;
}

} // namespace

FuncButtons::FuncButtons(TFormClient& window, AnalysisHost& host, FuncToolBar& bar)
    : QObject(&window)
    , m_window(window)
    , m_host(host)
    , m_bar(bar)
{
    setObjectName(QStringLiteral("FuncButtons"));
    // A function-local static prompter shared by every FuncButtons; setPrompter replaces it for
    // one instance.
    static MessageBoxPrompter boxes;
    m_prompter = &boxes;
    // By default URLs are handed to the desktop; setUrlOpener replaces this.
    m_openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    // Row 0 gets the list buttons and source menus, row 1 the foreign categories, functions,
    // common effects and help, each in the order added.
    buildListButtons(bar.row(0));
    buildSourceMenus(bar.row(0));
    buildForeignButtons(bar.row(1));
    buildFunctionButtons(bar.row(1));
    buildCommonEffects(bar.row(1));
    buildHelpButtons(bar.row(1));
    // These calls use m_help and m_commonLists from the builders above; renewHints needs every
    // named button, and m_marked is still null here.
    applyServiceAddresses();
    applyCommonStockLists();
    renewHints();
}

QToolButton* FuncButtons::addButton(QToolBar* row, const char* name, const char* caption, bool sourceButton)
{
    auto* button = new QToolButton(row);
    button->setObjectName(QLatin1String(name));
    button->setText(uiText(caption));
    button->setFocusPolicy(Qt::NoFocus);
    useStripFont(button);
    m_placed.insert(button, row->addWidget(button));
    if (sourceButton) {
        // Marked while it stands for the list.
        button->setCheckable(true);
        // A click toggles a checkable button's own state, so this sets it back to whether the
        // button is m_marked. Connected first, it runs before the button's later handlers, which
        // may call sourceTaken and mark it.
        connect(button, &QToolButton::clicked, this, [this, button] { button->setChecked(m_marked == button); });
        m_sources.push_back(button);
    }
    return button;
}

QMenu* FuncButtons::addMenu(QToolButton* button, const char* name)
{
    // The menu is the button's child, which lets addSourceItem find the owning button through the
    // menu's parent widget.
    auto* menu = new QMenu(button);
    menu->setObjectName(QLatin1String(name));
    button->setMenu(menu);
    // With an instant popup, a press only opens the menu; the button's face runs no source.
    button->setPopupMode(QToolButton::InstantPopup);
    return menu;
}

QAction* FuncButtons::addSourceItem(QMenu* menu, const char* name, const char* caption, ListSource source, int ranking)
{
    // owner is null if the menu's parent is not a tool button; a taken list then clears every
    // mark.
    auto* owner = qobject_cast<QToolButton*>(menu->parentWidget());
    QAction* item = menu->addAction(uiText(caption));
    item->setObjectName(QLatin1String(name));
    connect(item, &QAction::triggered, this,
        [this, owner, source, ranking] { sourceTaken(m_window.selectMarketList(source, ranking), owner); });
    return item;
}

void FuncButtons::buildListButtons(QToolBar* row)
{
    // Checked from the start because the name list is shown at first.
    m_nameList = addButton(row, "ToolButtonNameList", "股名");
    m_nameList->setCheckable(true);
    m_nameList->setChecked(true);
    // toggled fires both for user clicks and for the click() in sourceTaken, so toggleNameList
    // runs either way.
    connect(m_nameList, &QToolButton::toggled, this, &FuncButtons::toggleNameList);
    connect(
        addButton(row, "ToolButtonAddUserStock", "加入自選"), &QToolButton::clicked, this, &FuncButtons::addUserStock);
    m_userStock = addButton(row, "ToolButtonUserStock", "自選股", true);
    // The button shows the list whose item is checked; its arrow picks one.
    m_userStock->setPopupMode(QToolButton::MenuButtonPopup);
    m_userLists = new QMenu(m_userStock);
    m_userLists->setObjectName(QStringLiteral("PopupMenuUserStock"));
    m_userStock->setMenu(m_userLists);
    // The lists' names may have changed since: read when the menu opens.
    connect(m_userLists, &QMenu::aboutToShow, this, &FuncButtons::rebuildUserListMenu);
    // A click on the button's face selects the current page m_userListPage again; the arrow opens
    // the menu instead.
    connect(m_userStock, &QToolButton::clicked, this,
        [this] { sourceTaken(m_window.selectUserList(m_window.m_userListPage), m_userStock); });
    // Filled once now so the menu has items before its first show.
    rebuildUserListMenu();
    QToolButton* all = addButton(row, "ToolButtonAllStock", "全部", true);
    connect(all, &QToolButton::clicked, this, [this, all] { sourceTaken(m_window.selectAllStocks(), all); });
    // The chosen common list comes back as message 1057.
    m_commonLists = addButton(row, "ToolButtonCommonStockList", "定製列表");
    connect(m_commonLists, &QToolButton::clicked, this, [this] { m_host.showCommonStockLists(); });
}

void FuncButtons::rebuildUserListMenu()
{
    // Rebuilt from scratch on each show, so each page has exactly one item and one connection.
    m_userLists->clear();
    const UserStockTable& user = m_host.userStocks();
    for (int page = 0; page < UserStockTable::kPages; ++page) {
        QString caption = fromWire(user.page(page).name);
        // A page without a name gets the default caption followed by its one-based number: page 0
        // gets 1.
        if (caption.isEmpty())
            caption = uiText("自選股") + QString::number(page + 1);
        QAction* item = m_userLists->addAction(caption);
        item->setObjectName(QStringLiteral("MenuItemUserStock%1").arg(page + 1));
        item->setCheckable(true);
        item->setChecked(page == m_window.m_userListPage);
        // The marks are set from m_userListPage after the call, not from page, so they show
        // whichever page the window kept.
        connect(item, &QAction::triggered, this, [this, page] {
            const bool taken = m_window.selectUserList(page);
            for (int i = 0; i < m_userLists->actions().size(); ++i)
                m_userLists->actions().at(i)->setChecked(i == m_window.m_userListPage);
            sourceTaken(taken, m_userStock);
        });
    }
}

void FuncButtons::buildSourceMenus(QToolBar* row)
{
    QToolButton* hfud = addButton(row, "ToolButtonHFUD", "排行", true);
    QMenu* rankings = addMenu(hfud, "PopupMenuHFUD");
    for (int i = 0; i < CategorisedStockLists::kListCount; ++i) {
        // Items 0 to 9 are Shanghai and the rest Shenzhen, each reusing kRankingItems by i % 10;
        // for example, i = 13 is the Shenzhen form of item 3.
        const bool shanghai = i < 10;
        const auto& ranking = kRankingItems[i % 10];
        // Created with an empty name and caption, then given the market prefix and ranking
        // caption; i is the ranking passed to selectMarketList.
        QAction* item = addSourceItem(rankings, "", "", ListSource::MarketRanking, i);
        item->setText(uiText(shanghai ? "上海" : "深圳") + uiText(ranking.caption));
        item->setObjectName(QLatin1String(shanghai ? "MenuSH_" : "MenuSZ_") + QLatin1String(ranking.name));
    }
    // renewHints looks the button up by this exact object name, so the two spellings must change
    // together.
    m_energyPlus = addButton(row, "ToolButtonEnergyPlue", "能量+", true);
    QMenu* plus = addMenu(m_energyPlus, "PopupMenuEnergyPlus");
    for (const ListSourceMenuItem& item : kEnergyPlusItems)
        addSourceItem(plus, item.name, item.caption, item.source);
    QToolButton* minusButton = addButton(row, "ToolButtonEnergyMinus", "能量-", true);
    QMenu* minus = addMenu(minusButton, "PopupMenuEnergyMinus");
    for (const ListSourceMenuItem& item : kEnergyMinusItems)
        addSourceItem(minus, item.name, item.caption, item.source);
    m_selectStock = addButton(row, "ToolButtonCommonSelStock", "選股", true);
    QMenu* picks = addMenu(m_selectStock, "PopupMenuSelectStock");
    for (const ListSourceMenuItem& item : kSelectStockItems)
        addSourceItem(picks, item.name, item.caption, item.source);
}

void FuncButtons::buildForeignButtons(QToolBar* row)
{
    // The category's Tag: foreign exchange 1, foreign indexes 0, precious
    // metals 2.
    const struct {
        const char* name;
        const char* caption;
        int tag;
    } buttons[] = {
        { "ToolButtonCashRate", "匯率", 1 },
        { "ToolButtonForeignWeightIndex", "國際指數", 0 },
        { "ToolButtonNobleMetal", "貴金屬", 2 },
    };
    for (const auto& b : buttons) {
        QToolButton* button = addButton(row, b.name, b.caption, true);
        connect(button, &QToolButton::clicked, this, [this, button, tag = b.tag] {
            // A category marks its button whether or not it had stocks.
            m_window.selectForeignCategory(tag);
            sourceTaken(true, button);
        });
    }
}

void FuncButtons::buildFunctionButtons(QToolBar* row)
{
    // The button shows the screening results; its arrow opens the
    // screening dialog with one of the ten conditions.
    m_serchStock = addButton(row, "ToolButtonSerchStock", "智能選股", true);
    m_serchStock->setPopupMode(QToolButton::MenuButtonPopup);
    auto* screening = new QMenu(m_serchStock);
    screening->setObjectName(QStringLiteral("PopupMenuSerchFunc"));
    m_serchStock->setMenu(screening);
    // Slots run from 0 to 9, while captions and object names count from 1; the common effects menu
    // triggers MenuSerchFunc1.
    for (int slot = 0; slot < 10; ++slot) {
        QAction* item = screening->addAction(uiText("條件") + QString::number(slot + 1));
        item->setObjectName(QStringLiteral("MenuSerchFunc%1").arg(slot + 1));
        connect(item, &QAction::triggered, this, [this, slot] { m_host.openScreening(slot); });
    }
    // clicked fires for the button's face only; the arrow part opens the menu.
    connect(m_serchStock, &QToolButton::clicked, this, &FuncButtons::showScreeningResults);
    connect(addButton(row, "ToolButtonWarningStockSetup", "警示設定"), &QToolButton::clicked, this,
        &FuncButtons::addWarning);
    connect(addButton(row, "ToolButtonExternalApp", "外掛程式"), &QToolButton::clicked, this,
        [this] { m_host.openExternalApps(); });
}

void FuncButtons::buildCommonEffects(QToolBar* row)
{
    // This button is no list source, so its instant-popup menu never marks it.
    QToolButton* button = addButton(row, "ToolButtonCommonEffect", "常用功能");
    m_commonEffects = addMenu(button, "PopupMenuCommonEffect");
    const auto add = [this](const char* name, const char* caption, auto action) {
        QAction* item = m_commonEffects->addAction(uiText(caption));
        item->setObjectName(QLatin1String(name));
        // action may be any callable, so each item's lambda connects straight to triggered.
        connect(item, &QAction::triggered, this, action);
    };
    add("MenuCommonEffectAddStock", "加入自選股", [this] { addUserStock(); });
    add("MenuCommonEffectAddWarning", "加入警示股", [this] { addWarning(); });
    m_commonEffects->addSeparator();
    add("MenuCommonEffectSelMiddle1", "中期選股(一)", [this] { selectMiddle(kMiddlePickFirst); });
    add("MenuCommonEffectSelMiddle2", "中期選股(二)", [this] { selectMiddle(kMiddlePickSecond); });
    // clickThrough triggers an item of another button's menu as if chosen there, so the mark goes
    // to that button.
    add("MenuCommonEffectSelShort1", "短線選股(一)", [this] { clickThrough(m_selectStock, "MenuSelRealBSPlus"); });
    add("MenuCommonEffectSelShort2", "短線選股(二)", [this] { clickThrough(m_energyPlus, "MenuEnergyPlusReal30"); });
    add("MenuCommonEffectSelSp1", "特殊選股(一)", [this] { clickThrough(m_selectStock, "MenuOverDownList"); });
    add("MenuCommonEffectSelSp2", "特殊選股(二)", [this] { clickThrough(m_serchStock, "MenuSerchFunc1"); });
}

void FuncButtons::buildHelpButtons(QToolBar* row)
{
    // The saved decision table: the day chart's own command, on the strip too.
    if (QAction* save = m_window.dayChart()->findChild<QAction*>(QStringLiteral("SpeedButtonSaveProfit"))) {
        // The toolbar shows the chart's own QAction, so both places run the same command;
        // widgetForAction yields the button whose font is shrunk.
        row->addAction(save);
        useStripFont(row->widgetForAction(save));
    }
    // The decision help is the main window's notice (message 1532).
    for (const char* name : { "SpeedButton_K_Help", "SpeedButton_MinK_Help" }) {
        // Both buttons take their caption from their name and post the same notice.
        QToolButton* help = addButton(row, name, QByteArray(name) == "SpeedButton_K_Help" ? "日線說明" : "分線說明");
        connect(help, &QToolButton::clicked, this, [this] { m_host.postToMainWindow(msg::kShowNotice, 0, 0); });
    }
    m_help = addButton(row, "ToolButtonHelp", "說明");
    connect(m_help, &QToolButton::clicked, this, &FuncButtons::openHelpPage);
}

void FuncButtons::sourceTaken(bool taken, QToolButton* button)
{
    // Only a taken list moves the mark; otherwise the button is set back to whether it was already
    // marked.
    if (taken) {
        // The name list is opened with click(), so toggleNameList runs as for a user's click.
        if (m_window.activeTab() != FuncTab::Quote && !m_nameList->isChecked())
            m_nameList->click();
        markSource(button);
    }
    // button can be null, as with an item whose menu has no owning tool button.
    if (button)
        button->setChecked(m_marked == button);
    // The hints are renewed by message because the mark may have changed.
    postRenewHints();
}

void FuncButtons::markSource(QToolButton* button)
{
    m_marked = button;
    // Every source is unchecked except button; a null button clears all marks.
    for (QToolButton* source : m_sources)
        source->setChecked(source == button);
}

void FuncButtons::showFirstList()
{
    // click() takes the same path as a user's click, so the first list marks ToolButtonUserStock.
    m_userStock->click();
}

void FuncButtons::showScreeningResults()
{
    // The same path as a click on the button's face.
    sourceTaken(m_window.selectMarketList(ListSource::Screening), m_serchStock);
}

void FuncButtons::toggleNameList(bool shown)
{
    m_window.m_listArea->setVisible(shown);
    QApplication::beep();
    // The window is asked by message to arrange itself around the shown or hidden list area.
    postAppMessage(&m_window, msg::kArrange);
    postRenewHints();
}

void FuncButtons::addUserStock()
{
    const STOCK_NAME& stock = m_window.currentStock();
    // An empty code (first byte zero) means no stock is chosen; the user is told and nothing is
    // added.
    if (!stock.code[0]) {
        m_prompter->inform(&m_window,
            editions().nonTraditionalLocale() ? QStringLiteral("您尚未选择可用股名,请在股名表列内选择")
                                              : QStringLiteral("您尚未選擇可用股名,請在股名表列內選擇"),
            uiText("--- 訊息 ---"));
        return;
    }
    // The stock goes to the page the user-list button currently stands for.
    m_host.addToUserList(stock, m_window.m_userListPage);
}

void FuncButtons::addWarning()
{
    const STOCK_NAME& stock = m_window.currentStock();
    // Without a stock the warning setup still opens, with nothing to add.
    if (!stock.code[0]) {
        m_host.openWarningSetup(nullptr);
        return;
    }
    // Copied first: the question's event loop may change the window's stock.
    const STOCK_NAME asked = stock;
    const QString text = uiText("是否要將 %1 %2 加入至警示股表列？")
                             .arg(QString::fromLatin1(asked.codeText()), fromWire(asked.nameText()));
    const QString title
        = editions().nonTraditionalLocale() ? QStringLiteral("--- 信息 ---") : QStringLiteral("--- 訊息 ---");
    const bool add = m_prompter->askYesNo(&m_window, text, title, false);
    // A No answer still opens the setup, only without the stock.
    m_host.openWarningSetup(add ? &asked : nullptr);
}

void FuncButtons::selectMiddle(int number)
{
    // The note comes first; the condition number then goes to the main window as the message's
    // last argument.
    m_prompter->inform(
        &m_window, uiText("請按確定後，您所選的項目將會送到遠端計算，稍後才會取得結果。"), uiText("注意"));
    m_host.postToMainWindow(msg::kConditionRequest, 0, number);
}

void FuncButtons::clickThrough(QToolButton* button, const char* itemName)
{
    // value() returns null for an unknown button, and each test returns early, so a hidden,
    // disabled or menu-less button does nothing.
    const QAction* placed = m_placed.value(button);
    if (!button || !placed || !placed->isVisible() || !button->isEnabled() || !button->menu())
        return;
    // An item name not found in the menu does nothing.
    if (QAction* item = button->menu()->findChild<QAction*>(QLatin1String(itemName)))
        item->trigger();
}

void FuncButtons::applyServiceAddresses()
{
    // The help page is known when its address is long enough.
    const bool known = m_host.serviceAddresses().helpCommon.trimmed().size() > kHelpAddressMinimum;
    m_help->setEnabled(known);
    // The button is hidden through its toolbar action and also disabled.
    if (QAction* placed = m_placed.value(m_help))
        placed->setVisible(known);
}

void FuncButtons::applyCommonStockLists()
{
    // Shown only while the host has at least one common list.
    if (QAction* placed = m_placed.value(m_commonLists))
        placed->setVisible(m_host.commonStockListCount() > 0);
}

void FuncButtons::openHelpPage()
{
    // Only a web page is handed to the desktop: an address the service sent
    // never starts a program or opens a local file.
    const QByteArray address = m_host.serviceAddresses().helpCommon.trimmed();
    // The same length rule as applyServiceAddresses, checked again against the address as it is
    // now.
    if (address.size() <= kHelpAddressMinimum)
        return;
    // StrictMode rejects malformed addresses instead of repairing them.
    const QUrl url(QString::fromLatin1(address), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The scheme is compared in lower case; a URL without a host, or with any scheme but http or
    // https, is dropped silently.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return;
    // The opener's result is not used.
    m_openUrl(url);
}

void FuncButtons::postRenewHints()
{
    postAppMessage(&m_window, msg::kRenewHints);
}

void FuncButtons::renewHints()
{
    // This hint depends on the check state, so it is set again on each renewal.
    m_nameList->setToolTip(m_nameList->isChecked() ? uiText("隱藏股名表列") : uiText("顯示股名表列"));
    const auto hint = [this](const char* name, const char* text) {
        // Buttons are looked up by object name under the bar; a name that is not found is skipped.
        if (auto* button = m_bar.findChild<QToolButton*>(QLatin1String(name)))
            button->setToolTip(uiText(text));
    };
    // Every source's tooltip is rewritten here first, so the marker appended below never builds up
    // on a button that stays marked.
    hint("ToolButtonAddUserStock", "將目前的股票加入自選股");
    hint("ToolButtonUserStock", "自選股列表");
    hint("ToolButtonAllStock", "全部股票列表");
    hint("ToolButtonCommonStockList", "定製型股票列表");
    hint("ToolButtonHFUD", "漲跌幅排行");
    hint("ToolButtonEnergyPlue", "能量排行(多方)");
    hint("ToolButtonEnergyMinus", "能量排行(空方)");
    hint("ToolButtonCommonSelStock", "選股列表");
    hint("ToolButtonCashRate", "外匯");
    hint("ToolButtonForeignWeightIndex", "國際指數");
    hint("ToolButtonNobleMetal", "貴金屬");
    hint("ToolButtonSerchStock", "智能選股結果 (箭頭: 條件選股設定)");
    hint("ToolButtonWarningStockSetup", "將目前的股票加入警示股表列");
    hint("ToolButtonExternalApp", "外掛程式");
    hint("ToolButtonCommonEffect", "常用功能");
    hint("SpeedButton_K_Help", "日線決策說明");
    hint("SpeedButton_MinK_Help", "分線決策說明");
    hint("ToolButtonHelp", "線上說明");
    // The marked source says that it stands for the list.
    if (m_marked)
        m_marked->setToolTip(m_marked->toolTip() + uiText(" (目前列表)"));
}

} // namespace vxap
