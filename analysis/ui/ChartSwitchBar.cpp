/*
 * Builds the row of chart switch buttons, the mode panels and PopupMenuDecisionTools. Every button
 * and menu item only emits switchRequested with a switch and a value; showState later writes the
 * window's stored settings back onto buttons, items and panel visibility, and renewHints sets the
 * tooltips. Construction order matters: addButton appends to the layout the constructor creates,
 * buildTrend moves the trend button into place among the toggles, the mode panels follow the
 * combinations, and the tools button comes last. Captions are kept in Traditional script and
 * converted when the interface is simplified.
 */
#include "analysis/ui/ChartSwitchBar.h"

#include "foundation/ChineseConvert.h"
#include "foundation/Edition.h"

#include <QActionGroup>
#include <QCursor>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace vxap {

namespace {
// Menu captions and button texts follow the interface's language.
QString shown(const char* traditional, bool simplifiedInterface)
{
    const QString t = QString::fromUtf8(traditional);
    return simplifiedInterface ? toSimplified(t) : t;
}

QString shown(const char* traditional)
{
    // This overload reads the locale at call time and is used while building; renewHints passes
    // the flag explicitly so hints can follow a later language change.
    return shown(traditional, editions().nonTraditionalLocale());
}

struct TrendChoice {
    const char* name;
    const char* caption;
    int value;
};
// The value 0 (close) comes last, so for values 1 to 3 the menu action at index value - 1 is the
// matching choice, which renewHints relies on.
constexpr TrendChoice kTrendChoices[] = {
    { "MenuItemShowTrend", "導航線 &Trend", 1 },
    { "MenuItemShowLongTrend", "導向線 Trend&Long", 2 },
    { "MenuItemShowTrendCompare", "導航，導向趨勢對比 Trend&Compare", 3 },
    { "MenuItemTrendClose", "關閉導航，導向線 Trend C&lose", 0 },
};

// The trend button's picture: the lines it shows (up when none).
const char* trendCaption(int showTrend)
{
    // The value 1 and any value without a case of its own, 0 included, show the first caption.
    switch (showTrend) {
    case 2:
        return "導向";
    case 3:
        return "對比";
    default:
        return "導航";
    }
}

// Indexed by combination button position, 0 to 2.
constexpr const char* kCombineHints[] = { "主力能量", "主力能量+趨勢", "主力能量+趨勢+庫存" };

// Switches without a settings field here, such as Trend, Combine, the modes and the pane items,
// read as off.
bool switchValue(const ClientWindowSettings& s, ChartSwitch which)
{
    switch (which) {
    case ChartSwitch::PriceLine:
        return s.showCursorPrice;
    case ChartSwitch::BuySellMark:
        return s.showBSInfo;
    case ChartSwitch::AuxBuySellMark:
        return s.showAuxBSInfo;
    case ChartSwitch::HeadFundusMark:
        return s.showHeadFundus;
    case ChartSwitch::Decision:
        return s.showDecision;
    case ChartSwitch::EnergyMark:
        return s.showEnergy;
    case ChartSwitch::StorageMark:
        return s.showStorageMark;
    case ChartSwitch::BarTrend:
        return s.showBarTrend;
    default:
        return false;
    }
}

void checkValue(QMenu* menu, int value)
{
    // Checks every action whose data equals value and unchecks all the others; when none matches,
    // none stays checked.
    for (QAction* a : menu->actions())
        a->setChecked(a->data().toInt() == value);
}
} // namespace

ChartSwitchBar::ChartSwitchBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PanelChartSwitches"));
    // Some twenty buttons in one row: a compact font of their own, not the
    // window's, which grows with the window.
    QFont small = font();
    small.setPointSize(9);
    setFont(small);
    setStyleSheet(QStringLiteral("QToolButton { padding: 0px 2px; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The tools menu must exist before buildToggles, because addToolItem adds its items to it.
    m_tools = new QMenu(shown("決策工具"), this);
    m_tools->setObjectName(QStringLiteral("PopupMenuDecisionTools"));
    buildToggles();
    buildTrend();
    buildCombinations();
    // buildModePanel creates the menu and stores it through the reference argument, filling
    // m_storageMenu here and m_barTrendMenu in the next call.
    m_storagePanel
        = buildModePanel("PanelSwitchEnergyAvg", "SpeedButtonEnergyAvg", "庫存模式", "PopupMenuEnergyAvgList",
            { { "MenuEnergyMoveBar", "庫存動向(柱狀)" }, { "MenuEnergyMoveLine", "庫存動向(線)" },
                { "MenuEnergyMoveBarLine", "庫存動向(柱狀+線)" }, { "MenuEnergyTrend", "庫存趨勢" },
                { "MenuEnergyMoveTrend", "庫存動向+庫存趨勢" } },
            ChartSwitch::StorageMode, m_storageMenu);
    m_barTrendPanel = buildModePanel("PanelSwitchTrend", "SpeedButtonTrend", "趨勢模式", "PopupMenuTrendList",
        { { "MenuItemHeadFundusTrend", "頭底動向" }, { "MenuItemBuySellTrend", "多空趨勢" } },
        ChartSwitch::BarTrendMode, m_barTrendMenu);
    row->addWidget(m_storagePanel);
    row->addWidget(m_barTrendPanel);
    // Each menu's owner is its button.
    m_storageButton = qobject_cast<QToolButton*>(m_storageMenu->parentWidget());
    m_barTrendButton = qobject_cast<QToolButton*>(m_barTrendMenu->parentWidget());
    // The menu itself, for the minute charts whose right button picks the period.
    QToolButton* tools = addButton("ToolButtonDecisionTools", "工具");
    // addButton makes buttons checkable; this one only opens the menu.
    tools->setCheckable(false);
    tools->setMenu(m_tools);
    tools->setPopupMode(QToolButton::InstantPopup);
}

QToolButton* ChartSwitchBar::addButton(const char* name, const char* caption)
{
    auto* b = new QToolButton(this);
    b->setObjectName(QLatin1String(name));
    b->setText(shown(caption));
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // This relies on the QHBoxLayout that the constructor set on the bar.
    layout()->addWidget(b);
    return b;
}

QAction* ChartSwitchBar::addToolItem(const char* name, const char* caption, ChartSwitch which)
{
    QAction* item = m_tools->addAction(shown(caption));
    item->setObjectName(QLatin1String(name));
    item->setCheckable(true);
    // The item's new checked state is sent as 1 or 0; the stored switch changes only when the
    // window answers through showState.
    connect(item, &QAction::triggered, this, [this, which](bool on) { Q_EMIT switchRequested(which, on ? 1 : 0); });
    return item;
}

void ChartSwitchBar::buildToggles()
{
    struct ToggleButton {
        ChartSwitch which;
        const char* button;
        const char* caption;
        const char* hint;
        const char* item; // menu twin
        const char* itemCaption;
    };
    // Entries with a null item have no menu twin, so their button stands alone.
    static constexpr ToggleButton kToggleButtons[] = {
        { ChartSwitch::Decision, "ToolButtonDecision", "決策", "決策價格線", "MenuItemDecision", "決策價格線" },
        { ChartSwitch::BuySellMark, "ToolButtonBuySellMark", "買賣", "買賣點", nullptr, nullptr },
        { ChartSwitch::AuxBuySellMark, "ToolButtonAuxBuySellMark", "短買賣", "短線買賣點", "MenuItemBuySellMark",
            "短線買賣點" },
        { ChartSwitch::HeadFundusMark, "ToolButtonHeadFundusMark", "頭底", "頭底標示", "MenuItemHeadFundusMark",
            "頭底標示" },
        { ChartSwitch::EnergyMark, "ToolButtonEnergyMark", "能量", "主力能量", "MenuItemEnergyMark", "主力能量" },
        { ChartSwitch::StorageMark, "ToolButtonStorageMark", "庫存", "庫存標示", "MenuItemStorageMark", "庫存標示" },
        { ChartSwitch::BarTrend, "ToolButtonBarTrend", "趨勢", "趨勢圖", nullptr, nullptr },
        { ChartSwitch::PriceLine, "ToolButtonPriceLine", "價線", "價格線", "MenuItemPriceLine", "價格線" },
    };
    for (const ToggleButton& s : kToggleButtons) {
        QToolButton* b = addButton(s.button, s.caption);
        const ChartSwitch which = s.which;
        // The button has already toggled when it emits clicked, so on is its new state.
        connect(b, &QToolButton::clicked, this, [this, which](bool on) { Q_EMIT switchRequested(which, on ? 1 : 0); });
        QAction* item = s.item ? addToolItem(s.item, s.itemCaption, which) : nullptr;
        // m_toggles keeps the table order, and showState and renewHints walk it in that order.
        m_toggles.push_back({ which, s.hint, b, item });
    }
    // The day chart's panes, twins of PanelShowVol's buttons.
    m_volumeItem = addToolItem("MenuItemShowVol", "成交量", ChartSwitch::ShowVol);
    m_percentItem = addToolItem("MenuItemShowEnergyPercent", "主力比例", ChartSwitch::ShowEnergyPercent);
}

void ChartSwitchBar::buildTrend()
{
    m_trendMenu = new QMenu(this);
    m_trendMenu->setObjectName(QStringLiteral("PopupMenuTrendMode"));
    // The action group makes the choices exclusive, so only one trend mode is checked at a time.
    auto* group = new QActionGroup(m_trendMenu);
    for (const TrendChoice& c : kTrendChoices) {
        QAction* a = m_trendMenu->addAction(shown(c.caption));
        a->setObjectName(QLatin1String(c.name));
        a->setCheckable(true);
        a->setData(c.value);
        group->addAction(a);
        const int value = c.value;
        connect(a, &QAction::triggered, this, [this, value] { Q_EMIT switchRequested(ChartSwitch::Trend, value); });
    }
    // Starts with the caption for value 1.
    m_trend = addButton("ToolButtonTrend", trendCaption(1));
    // Placed after the head/bottom button, as on the chart its lines sit
    // between the marks and the panes.
    auto* row = static_cast<QHBoxLayout*>(layout());
    row->removeWidget(m_trend);
    // The first four toggles are Decision, BuySellMark, AuxBuySellMark and HeadFundusMark, so
    // index 4 puts the trend button just before EnergyMark.
    row->insertWidget(4, m_trend);
    m_trend->setMenu(m_trendMenu);
    m_trend->setPopupMode(QToolButton::InstantPopup);
    // Added after the toggle items and the pane items, so it appears below them in the tools menu.
    m_trendItem = m_tools->addAction(shown("導航，導向線"));
    m_trendItem->setObjectName(QStringLiteral("MenuItemTrend"));
    m_trendItem->setCheckable(true);
    connect(m_trendItem, &QAction::triggered, this, [this] {
        // Triggering toggled the check mark, so it is reset to the stored state; a choice in the
        // trend menu leads to showState, which sets it.
        m_trendItem->setChecked(m_showTrend != 0); // the choice in the menu checks it
        // The tools menu closes on the click, so the trend menu is popped up separately at the
        // cursor.
        m_trendMenu->popup(QCursor::pos());
    });
}

void ChartSwitchBar::buildCombinations()
{
    // The button numbers 1 to 3 are also the values emitted with Combine.
    for (int i = 1; i <= 3; ++i) {
        const QByteArray name = "SpeedButtonCombine_" + QByteArray::number(i);
        const QByteArray caption = "組" + QByteArray::number(i);
        QToolButton* b = addButton(name.constData(), caption.constData());
        connect(b, &QToolButton::clicked, this, [this, i] { Q_EMIT switchRequested(ChartSwitch::Combine, i); });
        m_combine.push_back(b);
    }
}

QWidget* ChartSwitchBar::buildModePanel(const char* panelName, const char* buttonName, const char* caption,
    const char* menuName, const std::vector<std::pair<const char*, const char*>>& items, ChartSwitch which,
    QMenu*& menu)
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QLatin1String(panelName));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    auto* b = new QToolButton(panel);
    b->setObjectName(QLatin1String(buttonName));
    b->setText(shown(caption));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setPopupMode(QToolButton::InstantPopup);
    row->addWidget(b);
    // The button owns the menu, which the constructor uses to find the button again.
    menu = new QMenu(b);
    menu->setObjectName(QLatin1String(menuName));
    auto* group = new QActionGroup(menu);
    for (std::size_t i = 0; i < items.size(); ++i) {
        QAction* a = menu->addAction(shown(items[i].second));
        a->setObjectName(QLatin1String(items[i].first));
        a->setCheckable(true);
        // An item's position is both the emitted value and the value checkValue later matches in
        // showState.
        a->setData(int(i));
        group->addAction(a);
        const int value = int(i);
        connect(a, &QAction::triggered, this, [this, which, value] { Q_EMIT switchRequested(which, value); });
    }
    b->setMenu(menu);
    return panel;
}

void ChartSwitchBar::showState(const ClientWindowSettings& s, bool afterHours)
{
    for (const Toggle& t : m_toggles) {
        const bool on = switchValue(s, t.which);
        t.button->setChecked(on);
        if (t.item)
            t.item->setChecked(on);
    }
    // Cached for the MenuItemTrend handler, which restores its check mark from it.
    m_showTrend = s.showTrend;
    m_trend->setChecked(s.showTrend != 0);
    m_trend->setText(shown(trendCaption(s.showTrend)));
    m_trendItem->setChecked(s.showTrend != 0);
    checkValue(m_trendMenu, s.showTrend);
    for (std::size_t i = 0; i < m_combine.size(); ++i) {
        const int n = int(i) + 1;
        // Combination n is down only when energy is on and the bar trend and storage marks match
        // it exactly: 1 is energy alone, 2 adds the trend, and 3 adds both. Energy and trend on
        // with storage off leaves only button 2 down.
        m_combine[i]->setChecked(s.showEnergy && s.showBarTrend == (n >= 2) && s.showStorageMark == (n == 3));
    }
    // After hours, both pane items show unchecked whatever is stored.
    m_volumeItem->setChecked(s.showVol && !afterHours);
    m_percentItem->setChecked(s.showEnergyPercent && !afterHours);
    m_volumeItem->setEnabled(!afterHours);
    m_percentItem->setEnabled(!afterHours);
    checkValue(m_storageMenu, s.stockEnergyCount);
    // Any bar-trend count other than 1 checks the first item.
    checkValue(m_barTrendMenu, s.stockBarTrendCount == 1 ? 1 : 0);
    m_storagePanel->setVisible(s.showStorageMark);
    m_barTrendPanel->setVisible(s.showBarTrend);
}

QString ChartSwitchBar::switchHint(const char* traditionalName, bool on, bool simplifiedInterface)
{
    // The hint names what a click would do, so a switch that is on gets the closing prefix.
    const QString hint = QString::fromUtf8(on ? "關閉-" : "開啟-") + QString::fromUtf8(traditionalName);
    return simplifiedInterface ? toSimplified(hint) : hint;
}

void ChartSwitchBar::renewHints(const ClientWindowSettings& s, bool simplifiedInterface)
{
    for (const Toggle& t : m_toggles)
        t.button->setToolTip(switchHint(t.hintName, switchValue(s, t.which), simplifiedInterface));
    // For values 1 to 3 the hint uses the text of the matching trend action, with its & marker
    // removed.
    const QString trendNow = s.showTrend == 0 ? shown("關閉", simplifiedInterface)
                                              : m_trendMenu->actions().at(s.showTrend - 1)->text().remove(u'&');
    m_trend->setToolTip(shown("導航，導向線: ", simplifiedInterface) + trendNow);
    for (std::size_t i = 0; i < m_combine.size(); ++i)
        m_combine[i]->setToolTip(shown(kCombineHints[i], simplifiedInterface));
    const auto modeHint = [&](QMenu* menu, int mode) {
        const QList<QAction*> items = menu->actions();
        // A mode outside the menu's range gives an empty tooltip.
        return mode >= 0 && mode < items.size() ? items.at(mode)->text() : QString();
    };
    m_storageButton->setToolTip(modeHint(m_storageMenu, s.stockEnergyCount));
    // Uses the same mapping as showState, where any count other than 1 means the first item.
    m_barTrendButton->setToolTip(modeHint(m_barTrendMenu, s.stockBarTrendCount == 1 ? 1 : 0));
}

} // namespace vxap
