#pragma once
// The analysis window: one stock at a time on the function tabs (quote grid,
// minute and day decision charts, messages, ticks, performance, web pages),
// the stock name list on the left. It never talks to the server itself: the
// main window sends its requests and broadcasts the answers to it, and it
// routes each payload to the engine of the active tab.

#include "analysis/core/AnalysisRequests.h"
#include "analysis/core/ChartSwitchRules.h"
#include "analysis/core/ClientWindowSettings.h"
#include "analysis/core/TabRouting.h"
#include "analysis/core/ViewHistory.h"
#include "analysis/ui/TFormDecisionSetup.h"
#include "feed/core/STOCK_NAME.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QTabWidget;
class QLabel;
class QSplitter;

namespace vxap {

class AnalysisHost;
class AppMessage;
class C_CIRCLE_SHOW;
class ChartSwitchBar;
struct CategorySelector;
enum class ListSource;
class C_QUOTE;
class DayChartView;
class FuncButtons;
class FuncToolBar;
class MinuteChartView;
class TickChartView;
class TradingView;
class TransactionPanel;
class QuoteGridView;
class StringGridStockName;
class WeightIndexPanel;

class TFormClient : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHistoryKindNone = -1;

    TFormClient(AnalysisHost& host, int windowNumber, QWidget* parent = nullptr);
    ~TFormClient() override;

    int WindowNumber() const { return m_windowNumber; }
    FuncTab activeTab() const;
    const STOCK_NAME& currentStock() const { return m_current; }
    void setCurrentStock(const STOCK_NAME& stock) { m_current = stock; }
    const ViewHistory& viewHistory() const { return m_history; }
    const ClientWindowSettings& windowSettings() const { return m_settings; }
    QTabWidget* pageControl() const { return m_tabs; }
    StringGridStockName* nameList() const { return m_nameList; }
    C_QUOTE* quoteEngine() const { return m_quote.get(); }
    QuoteGridView* quoteGrid() const { return m_quoteGrid; }
    DayChartView* dayChart() const { return m_dayChart; }
    // ToolBarFunc, the three rows of small buttons above the list and tabs.
    FuncToolBar* funcToolBar() const { return m_funcBar; }
    // The chart switches in ToolBarFunc's row kSwitchRow.
    static constexpr int kSwitchRow = 2;
    ChartSwitchBar* chartSwitchBar() const { return m_switchBar; }
    // A chart switch as a click sets it: stored with the window's settings,
    // applied to the charts, then beep, RefreshActiveChart and new hints.
    void changeChartSwitch(ChartSwitch which, int value);
    // The strip's buttons other than the chart switches.
    FuncButtons* funcButtons() const { return m_funcButtons; }
    // PanelWeightIndex with the small trend chart and its slide button.
    WeightIndexPanel* weightPanel() const { return m_weightPanel; }
    // The minute chart of a minute tab (first or second), the trend chart
    // and the small trend chart of PanelWeightIndex.
    MinuteChartView* minuteChart(FuncTab tab) const { return tab == FuncTab::SecondMinK ? m_secondMin : m_firstMin; }
    TickChartView* tickChart() const { return m_tickChart; }
    // The performance tab's page: the day grid and the minute profit panel.
    TradingView* tradingView() const { return m_tradingView; }
    TickChartView* smallTickChart() const { return m_smallTick; }
    // PanelTransaction, under the active chart tab.
    TransactionPanel* transactionPanel() const { return m_transaction; }
    // ToolBarMinShortCut and PopupMenuSelMin: the active minute tab's period
    // becomes `minutes`, and its data is asked for again.
    void setActiveMinutePeriod(int minutes);
    const std::vector<STOCK_NAME>& listRecords() const { return m_listRecords; }
    // The user's own list (0..9) in the name list; an empty one shows the
    // whole stock table.
    // Each returns whether the list changed.
    bool selectUserList(int page);
    bool selectAllStocks();
    // A list the main window keeps (rankings, pick and reference lists,
    // screening results); rankingList for MarketRanking.
    bool selectMarketList(ListSource source, int rankingList = 0);
    // A new list for the name list and the quote grid (1026).
    void FillNameList(std::vector<STOCK_NAME> records, bool keep);
    bool isMdiChild() const { return m_mdiChild; }
    void setMdiChild(bool child) { m_mdiChild = child; }

    // Run by the main window after creation; restoreBounds also applies the
    // stored size and position.
    void LoadWindowSettings(bool restoreBounds);
    void SaveWindowSettings();
    // SpeedButtonSaveProfit: the day chart's decision performance table in
    // the main window's list window (closed when the chart has too few bars).
    void SaveProfit();

    void RequestTabData(const QByteArray& code, bool force);
    void ShowStock(const QByteArray& code);
    // Activates the tab and runs the tab change.
    void activateTab(FuncTab tab);
    // Function keys, Esc and the page keys (only while logged in).
    bool HandleKey(int key);

    // Every request this window sent, oldest first (the last 100).
    const QList<AnalysisRequest>& sentRequests() const { return m_sent; }
    // The minute period of a minute tab.
    int minutePeriod(FuncTab tab) const;
    // The decision setup window (FormDecisionSetup), once opened.
    TFormDecisionSetup* decisionSetupWindow() const { return m_decisionWindow; }
    // The live decision setup of the current stock.
    const DECITION_SETUP& decisionSetup() const { return m_decisionSetup; }
    // SpeedButtonWizard: the decision setup window for the current stock.
    void openDecisionSetup();
    // The buttons of the window and its decision setup window that the
    // command line may click (--trigger), by object name.
    static QStringList triggerButtons();
    bool profitMinute() const { return m_profitMinute; }
    int profitMinutePeriod() const { return m_profitMinutePeriod; }

Q_SIGNALS:
    // A coded payload was routed (for tests and later engines).
    void payloadRouted(Route route, QByteArray payload);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The strip's buttons work the window's name list and its sources.
    friend class FuncButtons;
    struct TabInfo {
        FuncTab tab;
        QWidget* page;
    };
    // A text of the window in the language of the interface.
    static QString interfaceText(const char* traditional);
    void buildTabs();
    void setCaptions();
    void handleMessage(const AppMessage& message);
    void routePayload(const char* payload, int length, int code);
    void routeDayPayload(Route route, const QByteArray& payload);
    // The performance tab's payloads (codes 0, 6, 10 and 16).
    void routeTradingPayload(Route route, const QByteArray& payload);
    void showProfitPart();
    // The minute and trend charts' payloads (codes 1, 2, 7, 8, 4, 9) and
    // the minute storage values (1030, 1031).
    void routeIntradayPayload(Route route, const QByteArray& payload);
    void routeSmallTicks(const QByteArray& payload);
    void routeMinuteStorage(bool second, const QByteArray& payload);
    // The minute charts, the trend chart, PanelToolbarMinK and the small
    // trend panel.
    void buildIntradayCharts();
    QWidget* buildMinuteToolbar();
    void showMinutePeriodMenu(const QPoint& globalPos);
    // RefreshActiveChart's part: PanelToolbarMinK into the active minute tab.
    void placeMinuteToolbar();
    // PanelTransaction with its splitter under each chart tab.
    void buildTransactionPanel();
    // RefreshActiveChart's part: the panel into the active chart tab, at the
    // stored share of its height.
    void placeTransactionPanel();
    // The height buttons and the title's double click.
    void setTransactionHeight(int which);
    // A new stock's transactions: the chart emptied, its caption and
    // decision setup, the latest trades asked for.
    void requestTransactions();
    QSplitter* chartSplitter(FuncTab tab) const;
    // kDecisionRun and kDecisionStore of the decision setup window.
    void runDecisionTest(int mode, int strategy);
    void storeDecisionSetup(bool save);
    // A tab's engine takes its data: requested online, read from the saved
    // files offline.
    void requestMinuteData(FuncTab tab, const QByteArray& code);
    void requestTickData();
    void requestSmallTicks(bool force);
    void applyIntradaySettings();
    // The small trend chart slid out or back in.
    void smallTickSlid(bool shown);
    void firstShow();
    void handOver(const STOCK_NAME& stock);
    void onTabChanging(FuncTab from);
    void onTabChanged();
    void RefreshActiveChart();
    // The settings dialog changed the colors or the quote columns (1025).
    void takeStoredSetup();
    void ArrangeWindow();
    void selectForeignCategory(int tag);
    // SelectCategory: the list of a category, or the empty alert.
    void showCategory(const CategorySelector& selector);
    // Message 1035: the name list takes the shared price switch.
    void takeSharedPriceSwitch();
    // Message 5: single click and the side of the name list.
    void applyDisplayOptions();
    void applyServiceAddresses();
    void goBack();
    void send(const AnalysisRequest& request);
    void updateCaption();
    int historyKind(FuncTab tab) const;
    QWidget* page(FuncTab tab) const;
    bool tabShown(FuncTab tab) const;
    void storeBounds();
    void applyChartSwitches();
    // The chart switches, their menus and PanelSwitchFuncBar.
    void buildChartSwitches();
    // The switch buttons only on the day and minute tabs; PanelSwitchFuncBar
    // at the bottom right corner.
    void placeChartButtons();
    // Message 1034.
    void renewHints();
    // The login's market status says the market has closed.
    bool afterHours() const;
    bool takeList(const std::vector<STOCK_NAME>& records, const QString& emptyMessage);
    void alert(const QString& text);
    void onListActivated(const STOCK_NAME& record);
    void requestListPrices();
    void requestVisibleQuotes();
    void sendVisibleQuotes();
    bool currentStockKnown() const;
    void toggleChangeDisplay();
    void spaceKey();
    void showSourceMenu(const QPoint& at);
    void addMarketListMenu(QMenu& menu);
    void selectCategoryTag(quint32 tag);
    void takeQuoteSelection();

    AnalysisHost& m_host;
    int m_windowNumber;
    bool m_mdiChild = true;
    QTabWidget* m_tabs = nullptr;
    QSplitter* m_split = nullptr;
    FuncToolBar* m_funcBar = nullptr;
    ChartSwitchBar* m_switchBar = nullptr;
    QAction* m_switchBarAction = nullptr; // the bar in its toolbar row
    QAction* m_switchSeparator = nullptr; // the separator before it
    QWidget* m_funcBarPanel = nullptr; // PanelSwitchFuncBar
    bool m_settingsLoaded = false; // switches beep once the settings are read
    QWidget* m_listArea = nullptr;
    std::array<QWidget*, 10> m_pages {};
    std::array<bool, 10> m_enabled {};
    std::unique_ptr<C_CIRCLE_SHOW> m_circle;
    StringGridStockName* m_nameList = nullptr;
    std::unique_ptr<C_QUOTE> m_quote;
    QuoteGridView* m_quoteGrid = nullptr;
    DayChartView* m_dayChart = nullptr;
    MinuteChartView* m_firstMin = nullptr;
    MinuteChartView* m_secondMin = nullptr;
    TickChartView* m_tickChart = nullptr;
    TradingView* m_tradingView = nullptr;
    QWidget* m_minuteToolbar = nullptr; // PanelToolbarMinK
    WeightIndexPanel* m_weightPanel = nullptr;
    FuncButtons* m_funcButtons = nullptr;
    TickChartView* m_smallTick = nullptr;
    TransactionPanel* m_transaction = nullptr;
    QPointer<TFormDecisionSetup> m_decisionWindow;
    DECITION_SETUP m_decisionSetup = DECITION_SETUP::defaults();
    std::array<QSplitter*, 4> m_chartSplitters {}; // day K, first and second minute, tick
    STOCK_NAME m_smallStock = emptyStockName(); // whose small trend was last asked for
    std::vector<STOCK_NAME> m_listRecords;
    int m_userListPage = 0;

    ClientWindowSettings m_settings;
    STOCK_NAME m_current {};
    STOCK_NAME m_handedOver {};
    ViewHistory m_history;
    QList<AnalysisRequest> m_sent;
    QByteArray m_lastRequestCode;
    FuncTab m_lastRequestTab = FuncTab::Quote;
    FuncTab m_previousTab = FuncTab::Quote;
    bool m_pageAreaFlag = false;

public:
    bool pageAreaFlag() const { return m_pageAreaFlag; }

private:
    bool m_profitMinute = false;
    int m_profitMinutePeriod = 0;
    bool m_quoteFirst = false;
    bool m_changingTab = false;
    bool m_closed = false;
    bool m_shown = false;
    bool m_keepCurrent = false;
    bool m_quoteRequestQueued = false;
    QLabel* m_stockInfo = nullptr; // StaticTextStockInfo
    QByteArray m_quotePageCodes; // the quote rows the service was last asked for
    STOCK_NAME m_transactionStock = emptyStockName(); // whose transactions were last asked for
};

} // namespace vxap
