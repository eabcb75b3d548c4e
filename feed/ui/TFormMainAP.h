#pragma once
// The main window: menu, document area, weight strip panel, news bar and the
// two status bars. It lives for the whole process and wires the feed's
// collaborators together; the work itself is done by those collaborators.

#include "feed/core/AnalysisHost.h"
#include "feed/core/AnalysisWindows.h"
#include "feed/core/DataFiles.h"
#include "feed/core/LoginInputs.h"
#include "feed/core/MainWindowSettings.h"
#include "feed/core/ServerTargets.h"

#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QMdiArea;
class QAction;

namespace vxap {

class AppMessage;
class CredentialStore;
class WebPageHost;
class FeedConnection;
class FeedSession;
class MainAlerts;
class MainMarketLists;
class MainUserLists;
class MainScreening;
class ScrollingBars;
class StockMaster;
class CommonStockLists;
class TFormCommonStockList;
class TFormCommonList;
class TFormExternalApp;
class ScrollingMessages;
class MainMenu;
class MainSessionUi;
class WeightStripPanel;
class MessageDispatcher;
class PanelSplitter;
class StatusPanels;
class TFormMainAP;
class TUserSetup;
class UserPrompter;

struct MainWindowOptions {
    UserPrompter* prompter = nullptr; // required
    CredentialStore* credentials = nullptr; // where passwords are remembered; none: not remembered
    bool demo = false; // run against the built-in demo service
    std::optional<ServerTarget> fixedTarget; // instead of the address list
    std::optional<AutoLogin> autoLogin; // confirm the login dialog once without a click
    bool loginAtStart = true; // post the login sequence from the constructor
    // Creates an analysis window with the given number (0..4); without one,
    // no analysis window can be opened.
    std::function<QWidget*(AnalysisHost& host, int windowNumber)> analysisWindowFactory;
    // The buttons of those windows (and their dialogs) a --trigger may
    // name, by object name.
    QStringList triggerButtons;
};

class TFormMainAP : public QMainWindow, public AnalysisHost {
    Q_OBJECT
public:
    explicit TFormMainAP(const MainWindowOptions& options, QWidget* parent = nullptr);
    ~TFormMainAP() override;

    // The status text of panel 0 and the progress of panel 1.
    void setConnectionText(const QString& text);
    QString connectionText() const { return m_connectionText; }

    // Shows the window as the stored settings say (maximised or normal size).
    void showAsStored();

    QString applicationTitle() const;
    MainMenu* mainMenu() const { return m_menu; }
    // The market lists and their dialogs.
    MainMarketLists* marketListDialogs() const { return m_marketLists; }
    // The user stock list manager and its picker.
    MainUserLists* userListDialogs() const { return m_userLists; }
    // The screening conditions and their dialog.
    MainScreening* screening() const { return m_screening; }
    // The settings dialog (colors, quote columns, switches, warnings).
    TUserSetup* userSetup() const { return m_userSetup; }
    // The dispatch of received frames; its save switch says whether data is
    // being saved now (off offline and after a failed save, whatever the
    // menu says).
    const MessageDispatcher* dispatcher() const { return m_dispatcher.get(); }

    // Offline: every handler reads its saved file instead of a payload.
    void replayOffline();
    // The "save received data" switch (menu, login dialog and dispatch).
    void setSaveInfo(bool on);

    void showStartupPanel();

    // The analysis windows' host. The shared display switches live in the
    // checks of their menu items.
    const StockNameTable& stockTable() const override;
    bool stockTableReady() const override;
    bool loggedIn() const override;
    const UserStockTable& userStocks() const override;
    const QList<GroupEntry>& groupTable1() const override;
    const QList<GroupEntry>& groupTable2() const override;
    const ServiceAddresses& serviceAddresses() const override;
    QByteArray loginAccount() const override;
    const MarketLists& marketLists() const override;
    void sendRequest(const QByteArray& bytes, bool longForm) override;
    void postToAnalysisWindows(int number, int wParam, int lParam) override;
    void showAlert(const QByteArray& text) override;
    void showTextTable(const QString& title, const QStringList& lines, int fixedRows) override;
    void openScreening(int slot) override;
    QByteArray marketStatusText() const override;
    void openWarningSetup(const STOCK_NAME* stock) override;
    void postToMainWindow(int number, int wParam, int lParam) override;
    int commonStockListCount() const override;
    void showCommonStockLists() override;
    void addToUserList(const STOCK_NAME& stock, int currentList) override;
    void openExternalApps() override;
    void analysisWindowClosed(QObject* window) override;
    bool offlineMode() const override;
    bool saveInfo() const override;
    double serviceVersion() const override;
    QString workFolder() const override { return m_workFolder; }
    bool priceInNameList() const override;
    bool stockNameRight() const override;
    bool singleClick() const override;

    // The news bar's address (the service's ROLLNEWS page): longer than 10
    // characters shows the bar with the page, anything else hides it.
    void setNewsAddress(const QByteArray& address);
    // The browser of the news bar; by default a web view inside the bar.
    void setNewsPageHost(std::unique_ptr<WebPageHost> host);
    // MenuNew and 1135: opens one analysis window unless the stock table is
    // not loaded or five are open (then says so). Returns the new window.
    QWidget* openAnalysisWindow();
    static constexpr int kMaxAnalysisWindows = 5;

    // Menu items (by object name) triggered once, in the given order, when
    // the stock table is first ready: after the login, or offline after the
    // replay (the command line's --trigger). A name the user cannot reach
    // then (no such item, hidden or disabled) is skipped with a warning.
    // A name that is no menu item names a button of a window inside this
    // one (the first analysis window's, or one of its dialogs'): those are
    // clicked after the menu items, one every kButtonTriggerMs, as a user
    // who waits for each window to fill.
    void triggerWhenReady(const QStringList& names) { m_readyTriggers = names; }
    static constexpr int kButtonTriggerMs = 2000;

Q_SIGNALS:
    // Emitted when the close query starts, while everything is still shown.
    void closing();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildLayout();
    void createFeed();
    void createStockMaster();
    void createMarketLists();
    // MenuCenter: the main window and the list dialogs centred on the desktop.
    void centreWindows();
    void applyEditionAndLocale();
    void connectMenu();
    void applyStoredSettings();
    void handleMessage(const AppMessage& message);
    void setFrameProgress(int payloadCount, int frameLength);
    void layoutPass();
    void placeWeightPanel(bool top);
    void setWeightVisible(bool visible);
    void toggleCloseWeight();
    void toggleWeightPosition();
    void tileChildren(bool horizontal);
    void cascadeChildren();
    void printScreen();
    void updateProgram();
    void perTickWork();
    void sendConditionRequest(const std::optional<QByteArray>& text, int number);
    void sendPackedRequest(const QByteArray& bytes);
    // The settings dialog on a page, the stock picker out of its way.
    void openSetup(int page, const STOCK_NAME* stock);
    void toggleSaveInfo();
    // Saving for offline viewing failed: it stops for the session and the
    // user is told why, once.
    void savingFailed(const QString& reason);
    // Status panel 0 and the alert dialog.
    void tellUser(const QString& text);
    void storeDisplayOption(const char* valueName, QAction* item);
    void toggleDisplayOption(const char* itemName, const char* valueName, bool postStockNames, bool postSize);
    void showNewsPage();
    void showConnectionProblem(const QString& text);
    void fillWindowList();
    void runReadyTriggers();
    void clickNextButtonTrigger(QStringList names);

    MainWindowOptions m_options;
    AnalysisWindows m_windows;
    FeedConnection* m_connection = nullptr;
    std::unique_ptr<MessageDispatcher> m_dispatcher;
    std::unique_ptr<MainSessionUi> m_sessionUi;
    MainAlerts* m_alerts = nullptr;
    ScrollingMessages* m_scrolling = nullptr;
    MainMarketLists* m_marketLists = nullptr;
    MainUserLists* m_userLists = nullptr;
    MainScreening* m_screening = nullptr;
    TUserSetup* m_userSetup = nullptr;
    ScrollingBars* m_scrollingBars = nullptr;
    std::unique_ptr<StockMaster> m_stockMaster;
    std::unique_ptr<CommonStockLists> m_commonLists;
    TFormCommonStockList* m_commonListWindow = nullptr;
    TFormCommonList* m_commonListForm = nullptr;
    TFormExternalApp* m_externalApps = nullptr;
    DataFiles m_files;
    FeedSession* m_session = nullptr;
    MainWindowSettings m_settings;
    MainMenu* m_menu = nullptr;
    QWidget* m_client = nullptr;
    QMdiArea* m_mdi = nullptr;
    QFrame* m_weightPanel = nullptr;
    QLabel* m_weightCaption = nullptr;
    WeightStripPanel* m_weightStrip = nullptr;
    PanelSplitter* m_splitter = nullptr;
    QFrame* m_newsBar = nullptr;
    QLabel* m_startupPanel = nullptr;
    StatusPanels* m_statusMsg = nullptr;
    StatusPanels* m_statusScroll = nullptr;

    QString m_connectionText;
    QByteArray m_newsAddress;
    std::unique_ptr<WebPageHost> m_newsPage;
    QString m_newsShown; // the news address last opened, with its width
    QStringList m_readyTriggers;
    QString m_workFolder;
    quint32 m_lastFrontTick = 0;
    int m_payloadCount = 0;
    int m_frameLength = 0;
    int m_serverIndex = 1;
    int m_windowsToRestore = 1;
    bool m_splitterVisible = true;
    bool m_auxWindowsCreated = false;
    bool m_closeQueried = false;
    bool m_savingFailureTold = false;
};

} // namespace vxap
