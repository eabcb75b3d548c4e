#pragma once
// The chart switches of ToolBarFunc: one button per overlay of the day and
// minute decision charts, the trend button with its mode menu, the three
// energy combinations and the storage and bar-trend mode panels, with
// PopupMenuDecisionTools as their menu twin. The bar holds no switch of its
// own: a click asks the window (switchRequested), and the window shows its
// stored switches back (showState).

#include "analysis/core/ChartSwitchRules.h"

#include <QWidget>

#include <vector>

class QAction;
class QMenu;
class QToolButton;

namespace vxap {

class ChartSwitchBar : public QWidget {
    Q_OBJECT
public:
    explicit ChartSwitchBar(QWidget* parent = nullptr);

    // Buttons down, items checked, panels shown as the switches stand;
    // afterHours: the volume panes' items are off and disabled.
    void showState(const ClientWindowSettings& s, bool afterHours);
    // The hints of every button for the switches and the language.
    void renewHints(const ClientWindowSettings& s, bool simplifiedInterface);
    // PopupMenuDecisionTools, for the charts' context menus.
    QMenu* decisionToolsMenu() const { return m_tools; }
    QMenu* trendModeMenu() const { return m_trendMenu; }

    // The hint of a switch button: what a click would do.
    static QString switchHint(const char* traditionalName, bool on, bool simplifiedInterface);

Q_SIGNALS:
    // value: 1 on, 0 off; the trend, combination and mode value otherwise.
    void switchRequested(ChartSwitch which, int value);

private:
    struct Toggle {
        ChartSwitch which;
        const char* hintName; // Traditional
        QToolButton* button;
        QAction* item; // the menu twin, or none
    };
    QToolButton* addButton(const char* name, const char* caption);
    void buildToggles();
    void buildTrend();
    void buildCombinations();
    QWidget* buildModePanel(const char* panelName, const char* buttonName, const char* caption, const char* menuName,
        const std::vector<std::pair<const char*, const char*>>& items, ChartSwitch which, QMenu*& menu);
    QAction* addToolItem(const char* name, const char* caption, ChartSwitch which);

    QMenu* m_tools = nullptr; // PopupMenuDecisionTools
    QMenu* m_trendMenu = nullptr; // PopupMenuTrendMode
    QMenu* m_storageMenu = nullptr; // PopupMenuEnergyAvgList
    QMenu* m_barTrendMenu = nullptr; // PopupMenuTrendList
    QToolButton* m_trend = nullptr;
    QAction* m_trendItem = nullptr; // MenuItemTrend
    QAction* m_volumeItem = nullptr;
    QAction* m_percentItem = nullptr;
    std::vector<Toggle> m_toggles;
    std::vector<QToolButton*> m_combine;
    QWidget* m_storagePanel = nullptr; // PanelSwitchEnergyAvg
    QWidget* m_barTrendPanel = nullptr; // PanelSwitchTrend
    QToolButton* m_storageButton = nullptr;
    QToolButton* m_barTrendButton = nullptr;
    int m_showTrend = 0;
};

} // namespace vxap
