/*
 * Builds the main menu bar from a fixed sequence of calls, giving each menu and item an object
 * name and storing its caption in a dynamic property. Menus, items and named separators are
 * registered by name in a hash, so callers find actions by name rather than by position. The
 * caption switchers read that property back, either converting it or restoring it unchanged. The
 * Help menu ends with a hidden separator and twenty hidden spare actions that session code fills
 * with pages later.
 */
#include "feed/ui/MainMenu.h"

#include "foundation/ChineseConvert.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace vxap {

namespace {
// The dynamic property that holds each caption as first given; both caption switchers read it.
const char* const kTraditionalCaption = "traditionalCaption";
}

// Menus and items appear in the bar in the order of these calls.
MainMenu::MainMenu(QMenuBar* bar, QObject* parent)
    : QObject(parent)
{
    QMenu* m = addMenu(bar, "MenuMain", "主功能 &MainMenu");
    addItem(m, "MenuNew", "新建功能視窗 &New");
    addItem(m, "MenuCenter", "股票表列視窗位置還原 Restore&Position");
    // The third argument makes an item checkable; its checked state is left to whoever handles the
    // action.
    addItem(m, "MenuSaveInfo", "開啟離線查看功能 &SaveInfo", true);
    addItem(m, "MenuMultiMonitor", "開啟多屏幕操作功能 &MultiMonitor", true);
    addItem(m, "MenuPrintScreen", "列印目前視窗 Print S&creen");
    addItem(m, "MenuRelink", "重新連線 &Relink");
    addItem(m, "MenuUpdate", "程式更新換版 &Update");
    addSeparator(m);
    addItem(m, "MenuQuit", "離開 &Quit");

    m = addMenu(bar, "MenuEnergy", "力道能量 &Energy");
    addItem(m, "MenuDayEnergy", "近日力道能量排名 &Day Energy");
    addItem(m, "MenuRealEnergy", "即時力道能量排名 &Realtime Energy");

    m = addMenu(bar, "MenuPickStock", "選股 &Pick");
    addItem(m, "MenuDayPickStock", "盤後選股 &Day Pick");
    addItem(m, "MenuRealPickStock", "即時選股 &Realtime Pick");
    // Named separators such as this one are registered and can be found through action(); unnamed
    // ones are not.
    addSeparator(m, "N5");
    addItem(m, "MenuPickBS", "即時參考買賣 Reference &BS");
    addItem(m, "MenuMainEnergySort", "主力能量比排名 &Main Energy");
    addItem(m, "MenuSerchStock", "條件式選股表列 &User define pickstock");

    m = addMenu(bar, "MenuBuySellList", "狀態表列 &List");
    addItem(m, "MenuBuyList", "買進狀態表列 &Buy List");
    addItem(m, "MenuSellList", "賣出狀態表列 &Sell List");
    addItem(m, "MenuHeadFundus", "可能底部/頭部 &Head Fundus");
    addItem(m, "MenuOverUpDown", "超賣/超買 &Over");
    addItem(m, "MenuLastedBuySell", "持續多/空 &Lasted");
    addSeparator(m, "N8");
    addItem(m, "MenuEnergy3Days", "主力能量比(3日) &3 Days");
    addItem(m, "MenuEnergy6Days", "主力能量比(6日) &6 Days");

    m = addMenu(bar, "MenuGainList", "獲利排名 &GainList");
    addItem(m, "MenuMoneyList", "獲利金額排名 &Money");
    addItem(m, "MenuPercentList", "獲利比率排名 &Percent");

    m = addMenu(bar, "MenuSetup", "設置 &Setup");
    addItem(m, "MenuUserStock", "自選股管理 &UserStock");
    addItem(m, "MenuWarningStock", "決策警示 &WarningStock");
    addItem(m, "MenuGraphics", "圖形設置 &Graphics ");
    addItem(m, "MenuQuoteSetup", "報價項目設置 &Quote");
    addItem(m, "MenuOtherSetup", "其他設置 &Other");
    addItem(m, "MenuSerchStockSetup", "智能選股設置 S&erchStock");
    addItem(m, "MenuExternalAppSetup", "外部程式設定(下單) &External Run");
    addSeparator(m);
    addItem(m, "MenuStockNameRight", "股票表列靠右 Name List &Right", true);
    addItem(m, "MenuStockListShowQuote", "股票表列顯示報價 List &Quote", true);
    addItem(m, "MenuSingleClick", "單擊切換股票 Single &Click", true);
    addSeparator(m);
    addItem(m, "MenuHideToolsBar", "隱藏工具列 Hide &Tools Bar", true);
    addItem(m, "MenuHideFuncBar", "隱藏功能列 Hide &Function Bar", true);

    m = addMenu(bar, "MenuWindow", "視窗 &Windows");
    // The window menu is kept so windowMenu() can return it directly.
    m_windowMenu = m;
    addItem(m, "MenuWinDefault", "標準 &Standard");
    addItem(m, "MenuHoriz", "水平並列 &Horiz");
    addItem(m, "MenuVertical", "垂直並列 &Vertical");
    addItem(m, "MenuCascade", "疊層 &Cascade");
    addSeparator(m);
    addItem(m, "MenuFuturesSynthesis", "期指綜合係數圖表 &Futures synthesis");
    addItem(m, "MenuWeightPosition", "大盤多空趨勢圖上層顯示 Weight Index &Top", true);
    addItem(m, "MenuCloseWeight", "關閉大盤多空趨勢圖 Close &Weight Index", true);

    m = addMenu(bar, "MenuHelp", "說明 &Help");
    addItem(m, "MenuShowContract", "同意書 &Contract");
    addItem(m, "MenuUserHelp", "操作說明 &UserHelp");
    addItem(m, "MenuAbout", "關於... &About...");
    // Kept for showHelpSeparator(); it stays hidden until help pages arrive.
    m_helpSeparator = m->addSeparator();
    m_helpSeparator->setVisible(false);
    // The spares are added directly, not through addItem(), so they are absent from m_actions and
    // carry no caption property: action() cannot find them, and the caption switchers skip them.
    for (int i = 0; i < 20; ++i) {
        QAction* spare = m->addAction(QString());
        spare->setObjectName(QStringLiteral("MenuHelpPage%1").arg(i));
        spare->setVisible(false);
        m_spareHelp.append(spare);
    }
}

// The menu and its menuAction share one name across the two hashes; inserting a name twice keeps
// only the later entry.
QMenu* MainMenu::addMenu(QMenuBar* bar, const char* name, const char* caption)
{
    QMenu* menu = bar->addMenu(QString::fromUtf8(caption));
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    // The property sits on the menuAction, so switching captions also renames the menu title shown
    // in the bar.
    menu->menuAction()->setProperty(kTraditionalCaption, QString::fromUtf8(caption));
    m_menus.insert(QLatin1String(name), menu);
    m_actions.insert(QLatin1String(name), menu->menuAction());
    return menu;
}

// checkable defaults to false; only the toggling items in the constructor pass true.
QAction* MainMenu::addItem(QMenu* menu, const char* name, const char* caption, bool checkable)
{
    QAction* item = menu->addAction(QString::fromUtf8(caption));
    item->setObjectName(QLatin1String(name));
    item->setCheckable(checkable);
    item->setProperty(kTraditionalCaption, QString::fromUtf8(caption));
    m_actions.insert(QLatin1String(name), item);
    return item;
}

// With a null name the separator is only added to the menu and never registered.
QAction* MainMenu::addSeparator(QMenu* menu, const char* name)
{
    QAction* separator = menu->addSeparator();
    if (name) {
        separator->setObjectName(QLatin1String(name));
        m_actions.insert(QLatin1String(name), separator);
    }
    return separator;
}

void MainMenu::showHelpSeparator(bool visible)
{
    m_helpSeparator->setVisible(visible);
}

QAction* MainMenu::action(const QString& name) const
{
    // QHash::value returns a default-constructed pointer, nullptr, for a name never registered.
    return m_actions.value(name);
}
QMenu* MainMenu::menu(const QString& name) const
{
    return m_menus.value(name);
}

void MainMenu::useSimplifiedCaptions()
{
    // Registered separators carry no caption property, so their empty string skips them here.
    for (QAction* a : std::as_const(m_actions)) {
        const QString caption = a->property(kTraditionalCaption).toString();
        if (!caption.isEmpty())
            a->setText(toSimplified(caption));
    }
}

void MainMenu::useTraditionalCaptions()
{
    // The stored text is restored as given, so switching back undoes any earlier conversion.
    for (QAction* a : std::as_const(m_actions)) {
        const QString caption = a->property(kTraditionalCaption).toString();
        if (!caption.isEmpty())
            a->setText(caption);
    }
}

} // namespace vxap
