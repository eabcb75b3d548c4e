/*
 * Sets up and runs the application's main window. It builds the menus, the layout and the stored
 * settings, then creates the feed pipeline: the connection hands frames to the dispatcher, which
 * feeds the stock master, the market lists, the scrolling messages and the weight strip. A
 * FeedSession drives login over that connection through a MainSessionUi. The analysis windows live
 * in an MDI area or, when several monitors are in use, as separate maximised windows; m_windows
 * tracks both kinds and relays messages to them. The constructor's order matters because later
 * steps read state that earlier ones set. On close, the window size, window count and save choice
 * are stored, and the destructor removes the windows before the stock master and the session.
 */
#include "feed/ui/TFormMainAP.h"

#include "feed/core/CommonStockLists.h"
#include "feed/core/FeedConnection.h"
#include "feed/core/FeedSession.h"
#include "feed/core/MessageDispatcher.h"
#include "feed/core/RequestCodec.h"
#include "feed/core/ScrollingMessages.h"
#include "feed/core/StockMaster.h"
#include "feed/ui/MainAlerts.h"
#include "feed/ui/MainMarketLists.h"
#include "feed/ui/MainMenu.h"
#include "feed/ui/MainScreening.h"
#include "feed/ui/MainSessionUi.h"
#include "feed/ui/MainTexts.h"
#include "feed/ui/MainUserLists.h"
#include "feed/ui/PanelSplitter.h"
#include "feed/ui/ScrollingBars.h"
#include "feed/ui/StatusPanels.h"
#include "feed/ui/TFormCommonList.h"
#include "feed/ui/TFormCommonStockList.h"
#include "feed/ui/TFormExternalApp.h"
#include "feed/ui/TOKBottomDlgBSInfo.h"
#include "feed/ui/TOKBottomDlgEnergy.h"
#include "feed/ui/TOKBottomDlgShowMsg.h"
#include "feed/ui/TUserSetup.h"
#include "feed/ui/WeightStripPanel.h"
#include "foundation/C_REGISTER.h"
#include "foundation/ChineseConvert.h"
#include "foundation/Edition.h"
#include "foundation/EditionText.h"
#include "foundation/FrameTypes.h"
#include "foundation/ServiceConstants.h"
#include "platform/AppMessage.h"
#include "platform/Colors.h"
#include "platform/Fonts.h"
#include "platform/Logging.h"
#include "platform/web/WebView.h"
#include "platform/widgets/UserPrompter.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QTcpSocket>
#include <QUrl>

#include <utility>

namespace vxap {

namespace {
// Used when the stored settings have no width or height.
constexpr int kDesignedWidth = 1024;
constexpr int kDesignedHeight = 720;
} // namespace

TFormMainAP::TFormMainAP(const MainWindowOptions& options, QWidget* parent)
    : QMainWindow(parent)
    , m_options(options)
{
    // The prompter is used without checks throughout for questions and notices.
    Q_ASSERT(m_options.prompter);
    setObjectName(QStringLiteral("FormMainAP"));
    // Any key or mouse press acknowledges a pending alert beep.
    qApp->installEventFilter(this);
    setMinimumSize(kMinimumMainWidth, kMinimumMainHeight);

    // The menu must exist before the loop below, applyEditionAndLocale and connectMenu, which all
    // look up items by object name.
    m_menu = new MainMenu(menuBar(), this);
    buildLayout();
    for (const char* hidden : { "MenuUserHelp", "MenuAbout", "MenuShowContract" })
        m_menu->action(QLatin1String(hidden))->setVisible(false);

    applyEditionAndLocale();
    setWindowTitle(applicationTitle() + QLatin1String("  ") + texts::versionLabel(editions().nonTraditionalLocale())
        + QLatin1String(kClientVersion));
    connectMenu();
    // applyStoredSettings must run before createFeed. It sets m_workFolder, m_serverIndex and
    // m_settings.saveInfo, and createFeed reads all three.
    applyStoredSettings();
    m_connectionText = texts::notConnected(editions().nonTraditionalLocale());
    createFeed();

    // Posted, so the auxiliary windows are made from the event loop after the constructor has
    // returned.
    postAppMessage(this, msg::kCreateAuxWindows);
    if (m_options.loginAtStart)
        m_session->startLoginSequence();
}

TFormMainAP::~TFormMainAP()
{
    // The application-wide filter goes first, so no event reaches this window while its members
    // are being torn down.
    qApp->removeEventFilter(this);
    // Analysis windows use the main window's collaborators while they go.
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        delete sub;
    // Extra windows on other monitors have no parent in the MDI area, so each one is deleted here
    // by its slot.
    for (int slot = 0; slot < AnalysisWindows::kSlots; ++slot)
        delete m_windows.extraWindow(slot);
    // The stock master keeps the session's user pages; the session talks to
    // the UI adapter. They go first.
    m_stockMaster.reset();
    delete m_session;
    m_session = nullptr;
}

void TFormMainAP::createFeed()
{
    // The analysis windows are the widgets inside the MDI sub-windows, or the sub-window itself
    // when it holds none. Windows on other monitors are not in this list.
    m_windows.setChildSource([this] {
        QList<QObject*> children;
        for (QMdiSubWindow* sub : m_mdi->subWindowList())
            children.append(sub->widget() ? static_cast<QObject*>(sub->widget()) : sub);
        return children;
    });
    // A window counts as active when it is the active sub-window or the widget inside it.
    m_windows.setActiveTest([this](QObject* o) {
        const QMdiSubWindow* active = m_mdi->activeSubWindow();
        return active && (active == o || active->widget() == o);
    });
    m_connection = new FeedConnection(this);
    m_dispatcher = std::make_unique<MessageDispatcher>(&m_windows);
    m_connection->setFrameHandler(m_dispatcher.get());
    // The folder is set before the saver below can first be called.
    m_files.setFolder(m_workFolder);
    // Saving is only turned off when the failure comes with error text; a failure without text
    // leaves saving on.
    m_dispatcher->setSaver([this](const QString& name, const char* bytes, int length) {
        QString error;
        if (!m_files.SaveDataFile(name, bytes, length, &error) && !error.isEmpty())
            savingFailed(error);
    });
    m_alerts = new MainAlerts(this, this);
    m_scrolling = new ScrollingMessages(&m_files, this);
    m_scrolling->attach(m_dispatcher.get());
    // Weight index frames must be decompressed before delivery. The first one hides the caption
    // that stood in place of the strip.
    m_dispatcher->setRoute(
        frametype::kWeightIndex, { MessageDispatcher::Decompression::Required, {}, [this](char* p, int n) {
                                      m_weightCaption->hide();
                                      m_weightStrip->takePayload(p, n);
                                  } });
    m_scrollingBars = new ScrollingBars(m_statusScroll, m_statusMsg, m_scrolling, &m_windows, this);
    m_scrollingBars->setStatusText(applicationTitle().trimmed());
    m_sessionUi = std::make_unique<MainSessionUi>(this, m_options.prompter, m_options.credentials);
    m_sessionUi->setAlerts(m_alerts);
    if (m_options.autoLogin)
        m_sessionUi->setAutoLogin(*m_options.autoLogin);
    m_sessionUi->setAgreementWaived(m_options.demo);
    // The session uses the connection, the dispatcher, the window list and the UI adapter made
    // above.
    m_session = new FeedSession(m_connection, m_dispatcher.get(), &m_windows, m_sessionUi.get(), this);
    m_session->setServerIndex(quint16(m_serverIndex));
    if (editions().hasCommandLineHost)
        m_session->setCommandLineHost(editions().commandLineHost);
    if (m_options.fixedTarget)
        m_session->setFixedTarget(*m_options.fixedTarget);
    connect(m_connection, &FeedConnection::progressChanged, this, &TFormMainAP::setFrameProgress);
    connect(m_connection, &FeedConnection::perTick, this, &TFormMainAP::perTickWork);
    connect(m_connection, &FeedConnection::beepRequested, this, [] { QApplication::beep(); });
    // m_userSetup is created further down, but this lambda only runs after a login succeeds, by
    // which time createFeed has finished.
    connect(m_session, &FeedSession::loginSucceeded, this, [this] {
        m_startupPanel->hide();
        // The service watches the warning list of this connection only.
        if (const QByteArray warnings = m_userSetup->warnings().uploadText(); !warnings.isEmpty())
            sendPackedRequest(warnings);
    });
    connect(m_session, &FeedSession::connectionProblemChanged, this, &TFormMainAP::showConnectionProblem);
    // The stock master comes before the market lists and the user lists, because both are given
    // its table.
    createStockMaster();
    createMarketLists();
    m_userLists = new MainUserLists(this, *m_session, m_stockMaster->table(), m_options.prompter,
        [this] { m_windows.PostToWindows(msg::kStockStates, 0, 0); });
    m_screening = new MainScreening(this, *m_dispatcher, m_options.prompter);
    // The table is looked up on each call, so the setup always sees the current stock table.
    m_userSetup = new TUserSetup(this, m_options.prompter, [this]() -> const StockNameTable& { return stockTable(); });
    m_externalApps = new TFormExternalApp(this, m_options.prompter);
    // The addresses are read from the session when asked, so addresses received at a later login
    // are used.
    m_alerts->dialog()->setSpeechAddresses([this] {
        const ServiceAddresses& a = m_session->serviceAddresses();
        return TOKBottomDlgShowMsg::SpeechAddresses { a.ttsSoundData, a.soundData };
    });
    // Applies the stored save choice now that the dispatcher and the weight strip exist.
    setSaveInfo(m_settings.saveInfo);
}

void TFormMainAP::createStockMaster()
{
    m_stockMaster = std::make_unique<StockMaster>(m_dispatcher.get(), &m_windows, &m_files);
    m_stockMaster->setUserStocks(&m_session->userStocks());
    StockMaster::Callbacks callbacks;
    // Group tables and the restore count are read when the stock master asks for them, not copied
    // now.
    callbacks.groupTables = [this] { return GroupTables { m_session->groupTable1(), m_session->groupTable2() }; };
    callbacks.windowsToRestore = [this] { return m_windowsToRestore; };
    // When the stock master is ready to open windows, the start-up notice goes and the count is
    // posted to this window.
    callbacks.openWindows = [this](int count) {
        m_startupPanel->hide();
        postAppMessage(this, msg::kOpenWindows, count);
    };
    m_stockMaster->setCallbacks(std::move(callbacks));
    // No window opens on an old table: a new one comes after every login.
    // The table already loaded fills in the user pages the login reply has
    // just replaced, until the new one arrives.
    connect(m_session, &FeedSession::loginSucceeded, this, [this] {
        m_stockMaster->clearReady();
        if (m_stockMaster->table().count() > 0)
            m_stockMaster->reapply();
    });
    // The service's named stock lists, shown in their own small window.
    m_commonLists = std::make_unique<CommonStockLists>();
    m_commonListWindow = new TFormCommonStockList(this, this);
    // On each list received, the tree window gains that list, and kConnectionLost is posted to the
    // analysis windows.
    routeCommonStockLists(*m_dispatcher, *m_commonLists, m_stockMaster->table(), [this](int index) {
        m_commonListWindow->addList(*m_commonLists, index);
        m_windows.PostToWindows(msg::kConnectionLost, 0, 0);
    });
    m_commonListForm = new TFormCommonList(editions().nonTraditionalLocale(), this);
    // Gives the alert dialog the raw bytes of the STOCK_NAME record for a code, or nothing for a
    // code that is not in the table.
    m_alerts->dialog()->setStockLookup([this](const QByteArray& code) -> std::optional<QByteArray> {
        const STOCK_NAME* record = m_stockMaster->table().FindStock(code);
        if (!record)
            return std::nullopt;
        return QByteArray(reinterpret_cast<const char*>(record), sizeof(STOCK_NAME));
    });
}

void TFormMainAP::createMarketLists()
{
    MainMarketLists::Host host;
    host.prompter = m_options.prompter;
    // Offline mode and the other host functions are read at call time, not when this is built.
    host.offline = [this] { return m_connection->offlineMode(); };
    host.sendTextRequest = [this](quint8 code, const QByteArray& text) { m_session->sendTextRequest(code, text); };
    host.postToAnalysisWindows
        = [this](int number, int wParam, int lParam) { m_windows.PostToWindows(number, wParam, lParam); };
    // The -1 is passed through as addToUserList's position argument.
    host.addToUserList = [this](const QByteArray& code, std::function<void()> onStored) {
        m_userLists->addToUserList(code, -1, std::move(onStored));
    };
    m_marketLists = new MainMarketLists(this, m_stockMaster->table(), std::move(host));
    m_marketLists->attach(*m_dispatcher);
}

// The menu check follows the request, but nothing is saved while offline. For example, on=true in
// offline mode checks the item and leaves the dispatcher and the strip off.
void TFormMainAP::setSaveInfo(bool on)
{
    m_menu->action(QStringLiteral("MenuSaveInfo"))->setChecked(on);
    m_dispatcher->setSaveInfo(on && !m_connection->offlineMode());
    m_weightStrip->setSaveInfo(on && !m_connection->offlineMode());
}

void TFormMainAP::toggleSaveInfo()
{
    QAction* item = m_menu->action(QStringLiteral("MenuSaveInfo"));
    // The click has already flipped the check mark; the question decides.
    const bool wasChecked = !item->isChecked();
    const bool simplified = editions().nonTraditionalLocale();
    const auto text = [simplified](const char* traditional) {
        const QString t = QString::fromUtf8(traditional);
        return simplified ? toSimplified(t) : t;
    };
    if (wasChecked) {
        m_options.prompter->inform(
            this, text("您已關閉了資料檔儲存的功能，如要開啟請再選此功能一次。"), applicationTitle());
        setSaveInfo(false);
    } else {
        // The question shows the work folder, and "no" is the default answer.
        const bool yes = m_options.prompter->askYesNo(this,
            text("注意，開啟此功能會產生文件在( %1 )").arg(QDir::toNativeSeparators(m_workFolder)), text("詢問"),
            false);
        setSaveInfo(yes);
        // Said at once, not at the first list that fails to be saved.
        if (const QString problem = m_files.saveProblem(); yes && !problem.isEmpty()) {
            // The told flag is reset so that this problem is reported even if an earlier failure
            // was already reported.
            m_savingFailureTold = false;
            savingFailed(problem);
        }
    }
}

// Called by the dispatcher's saver and by toggleSaveInfo; it stops saving without changing the
// menu check.
void TFormMainAP::savingFailed(const QString& reason)
{
    // Saving stops for this session; the menu keeps the user's choice.
    m_dispatcher->setSaveInfo(false);
    m_weightStrip->setSaveInfo(false);
    // Each failure turns saving off, but only the first one after a reset is logged and shown.
    if (m_savingFailureTold)
        return;
    m_savingFailureTold = true;
    // An empty folder is reported as the current directory, which is where relative saving would
    // go.
    const QString folder
        = QDir::toNativeSeparators(m_files.folder().isEmpty() ? QDir::currentPath() : m_files.folder());
    qCWarning(lcFeed).noquote() << "saving for offline viewing is off: cannot save in" << folder << "-" << reason;
    tellUser(texts::savingOff(editions().simplifiedEdition, folder, reason));
}

// The text goes to the status bar and to the alert queue; the posted message shows the queued
// alerts later.
void TFormMainAP::tellUser(const QString& text)
{
    setConnectionText(text);
    m_alerts->queueAlert(toWire(text));
    postAppMessage(this, msg::kShowAlerts);
}

void TFormMainAP::replayOffline()
{
    // Saving is turned off while saved files are read back.
    m_dispatcher->setSaveInfo(false);
    m_weightStrip->setSaveInfo(false);
    setConnectionText(editions().simplifiedEdition ? QString::fromUtf8("离线模式.") : QString::fromUtf8("離線模式."));
    // The order of a live session: account configuration, user pages, the
    // stock table and its states, then the lists and the scrolling texts.
    m_session->replayOffline(m_files);
    const bool replayed = m_stockMaster->replayStockTable();
    m_stockMaster->replayStates();
    m_marketLists->replay(m_files);
    m_scrolling->replayOffline();
    // Last: the weight strip's own file.
    m_weightCaption->hide();
    m_weightStrip->loadSaved();
    // The notice that nothing is saved appears only when the table replay failed and both table
    // files are empty or absent.
    const bool anyTable
        = m_files.DataFileSize(StockMaster::recordFile()) > 0 || m_files.DataFileSize(StockMaster::stockNameFile()) > 0;
    if (!replayed && !anyTable) {
        qCWarning(lcFeed).noquote() << "offline: nothing saved yet in" << QDir::toNativeSeparators(m_workFolder);
        tellUser(texts::nothingSaved(editions().simplifiedEdition));
    }
}

void TFormMainAP::centreWindows()
{
    // The main window's screen is used first, then the primary screen; each window is centred on
    // that screen's full geometry.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QSize desktop = screen ? screen->geometry().size() : QSize();
    const auto centre = [desktop](QWidget* w) {
        const QSize size = w->frameGeometry().size();
        // For example, on a 1920x1080 screen an 800x600 frame is moved to (560, 240).
        w->move((desktop.width() - size.width()) / 2, (desktop.height() - size.height()) / 2);
    };
    // A maximised main window keeps its place.
    if (!isMaximized())
        centre(this);
    // The info dialogs from kBuyList to kGainPercent, inclusive.
    for (int i = MarketLists::kBuyList; i <= MarketLists::kGainPercent; ++i)
        centre(m_marketLists->infoDialog(i));
    // The list titled by the server stays where it is.
    for (int i = MarketLists::kEnergyDay; i < MarketLists::kServerTitled; ++i)
        centre(m_marketLists->listDialog(i));
    const bool simplified = editions().nonTraditionalLocale();
    m_options.prompter->inform(this,
        QString::fromUtf8(simplified ? "所有功能画面已还原到萤幕中心" : "所有功能畫面已還原到螢幕中心"),
        QString::fromUtf8(simplified ? "说明" : "說明"));
}

void TFormMainAP::perTickWork()
{
    // The connection's clock in milliseconds, shared by the swing and the period check below.
    const quint32 now = m_connection->now();
    // The start-up notice swings left, centre, right, centre once a second.
    if (m_startupPanel->isVisible()) {
        // Position within the current second, from 0 to 999.
        const quint32 t = now % 1000;
        const Qt::Alignment current = m_startupPanel->alignment() & Qt::AlignHorizontal_Mask;
        // Each quarter second moves it on only from the place the last one left it.
        struct Swing {
            quint32 from, to;
            Qt::AlignmentFlag was, next;
        };
        constexpr Swing kSwings[] = {
            { 0, 250, Qt::AlignHCenter, Qt::AlignLeft },
            { 250, 500, Qt::AlignLeft, Qt::AlignHCenter },
            { 500, 750, Qt::AlignHCenter, Qt::AlignRight },
            { 750, 1000, Qt::AlignRight, Qt::AlignHCenter },
        };
        for (const Swing& swing : kSwings) {
            // For example, at t=300 a left-aligned notice moves to centre. A notice that is still
            // centred at t=300 waits until t reaches 500..749 and then moves right.
            if (t >= swing.from && t < swing.to && current == swing.was) {
                m_startupPanel->setAlignment(swing.next | Qt::AlignVCenter);
                break;
            }
        }
    }
    constexpr quint32 kFrontPeriodMs = 500;
    // Unsigned subtraction still works when the clock wraps. For example, last=0xFFFFFF00 and
    // now=0x100 give 512, which is at least 500, so kAlertText is posted.
    if (quint32(now - m_lastFrontTick) >= kFrontPeriodMs) {
        m_lastFrontTick = now;
        postAppMessage(this, msg::kAlertText);
    }
}

QString TFormMainAP::applicationTitle() const
{
    // In non-Traditional locales the product name is converted with toSimplified; a space is
    // appended in both cases.
    const QString title = QLatin1String(kProductName) + QLatin1Char(' ');
    return editions().nonTraditionalLocale() ? toSimplified(title) : title;
}

void TFormMainAP::applyEditionAndLocale()
{
    const EditionSwitches& ed = editions();
    // The edition's main font is used for the application and this window. The start-up notice
    // gets a 13-point copy of it.
    QFont font = editionMainFont(ed.simplifiedEdition);
    setMainFont(font);
    setFont(font);
    QFont startupFont = font;
    startupFont.setPointSize(13);
    m_startupPanel->setFont(startupFont);

    m_weightCaption->setText(texts::weightCaption(ed.simplifiedEdition));
    m_startupPanel->setText(texts::startupCaption(ed.simplifiedEdition));
    // These menu items are hidden in the simplified edition, on top of the three hidden in the
    // constructor.
    if (ed.simplifiedEdition) {
        for (const char* hidden : { "MenuMainEnergySort", "MenuEnergy", "MenuRealPickStock", "N5", "N8",
                 "MenuEnergy3Days", "MenuEnergy6Days", "MenuFuturesSynthesis" })
            m_menu->action(QLatin1String(hidden))->setVisible(false);
    }
    // The locale, not the edition, decides the menu captions.
    if (ed.nonTraditionalLocale())
        m_menu->useSimplifiedCaptions();
}

void TFormMainAP::connectMenu()
{
    // Items whose features arrive later stay present but disabled.
    for (QAction* item : m_menu->allActions()) {
        if (!item->menu() && !item->isSeparator())
            item->setEnabled(false);
    }
    // Looks up the item by object name, enables it and connects its triggered signal to the slot.
    const auto enable = [this](const char* name, auto slot) {
        QAction* item = m_menu->action(QLatin1String(name));
        item->setEnabled(true);
        connect(item, &QAction::triggered, this, slot);
    };
    enable("MenuQuit", [this] { close(); });
    enable("MenuPrintScreen", [this] { printScreen(); });
    enable("MenuHoriz", [this] { tileChildren(true); });
    enable("MenuVertical", [this] { tileChildren(false); });
    enable("MenuCascade", [this] { cascadeChildren(); });
    enable("MenuCloseWeight", [this] { toggleCloseWeight(); });
    enable("MenuWeightPosition", [this] { toggleWeightPosition(); });
    // The display switches: stored, then the windows take them (1035 for
    // the prices of the name list, 5 to lay themselves out).
    enable("MenuStockNameRight", [this] { toggleDisplayOption("MenuStockNameRight", "StockNameRight", true, true); });
    enable("MenuStockListShowQuote",
        [this] { toggleDisplayOption("MenuStockListShowQuote", "CommonStockListShowQuote", true, false); });
    enable("MenuSingleClick", [this] { toggleDisplayOption("MenuSingleClick", "SingleClick", false, true); });
    // Tells the analysis windows to return to their default state.
    enable("MenuWinDefault", [this] { m_windows.PostToWindows(msg::kWindowState, 0, 2, true); });
    enable("MenuRelink", [this] { m_session->relink(); });
    // The setting is written when the item is clicked; it is read on the next call to
    // openAnalysisWindow.
    enable("MenuMultiMonitor", [this] {
        WriteSetting(QString(), QStringLiteral("UseMultiMonitor"),
            m_menu->action(QStringLiteral("MenuMultiMonitor"))->isChecked() ? QStringLiteral("1")
                                                                            : QStringLiteral("0"));
    });
    enable("MenuUpdate", [this] { updateProgram(); });
    enable("MenuSaveInfo", [this] { toggleSaveInfo(); });
    enable("MenuNew", [this] { openAnalysisWindow(); });
    enable("MenuCenter", [this] { centreWindows(); });
    const struct {
        const char* item;
        int dialog;
    } listItems[] = {
        { "MenuDayEnergy", MarketLists::kEnergyDay },
        { "MenuRealEnergy", MarketLists::kEnergyReal },
        { "MenuDayPickStock", MarketLists::kPickEnd },
        { "MenuRealPickStock", MarketLists::kPickReal },
        { "MenuPickBS", MarketLists::kPickBuySell },
        { "MenuHeadFundus", MarketLists::kBottomTop },
        { "MenuOverUpDown", MarketLists::kOversoldOverbought },
        { "MenuEnergy3Days", MarketLists::kEnergyRatio3Days },
        { "MenuEnergy6Days", MarketLists::kEnergyRatio6Days },
        { "MenuLastedBuySell", MarketLists::kLastingLongShort },
        { "MenuMainEnergySort", MarketLists::kServerTitled },
    };
    // Each item opens its market list dialog; the dialog number is captured by value per item.
    for (const auto& l : listItems)
        enable(l.item, [this, dialog = l.dialog] { m_marketLists->showListDialog(dialog); });
    enable("MenuBuyList", [this] { m_marketLists->showBuySellList(false); });
    enable("MenuSellList", [this] { m_marketLists->showBuySellList(true); });
    enable("MenuMoneyList", [this] { m_marketLists->showGainList(false); });
    enable("MenuPercentList", [this] { m_marketLists->showGainList(true); });
    // The manager opens only once the stock table is ready; before that the click is ignored.
    enable("MenuUserStock", [this] {
        if (stockTableReady())
            m_userLists->showManager();
    });
    enable("MenuSerchStock", [this] { m_marketLists->showScreeningList(); });
    enable("MenuSerchStockSetup", [this] { m_screening->open(); });
    const struct {
        const char* item;
        TUserSetup::Page page;
    } setupItems[] = {
        { "MenuWarningStock", TUserSetup::kWarningPage },
        { "MenuGraphics", TUserSetup::kColorPage },
        { "MenuQuoteSetup", TUserSetup::kQuotePage },
        { "MenuOtherSetup", TUserSetup::kOtherPage },
    };
    for (const auto& s : setupItems)
        enable(s.item, [this, page = s.page] { openSetup(page, nullptr); });
    // Opened from the menu, the external programs dialog starts in its setup face.
    enable("MenuExternalAppSetup", [this] { m_externalApps->showFace(TFormExternalApp::Face::Setup); });
    // The function toolbar and the tab headers of the analysis windows.
    enable("MenuHideToolsBar", [this] {
        const bool hide = m_menu->action(QStringLiteral("MenuHideToolsBar"))->isChecked();
        m_windows.PostToWindows(hide ? msg::kHideFuncToolBar : msg::kShowFuncToolBar, 0, 0);
    });
    enable("MenuHideFuncBar", [this] {
        const bool hide = m_menu->action(QStringLiteral("MenuHideFuncBar"))->isChecked();
        m_windows.PostToWindows(hide ? msg::kHideTabHeaders : msg::kShowTabHeaders, 0, 0);
    });
    // The window list is rebuilt each time the menu opens, so it shows the windows open at that
    // moment.
    connect(m_menu->windowMenu(), &QMenu::aboutToShow, this, [this] { fillWindowList(); });
}

void TFormMainAP::applyStoredSettings()
{
    m_settings = MainWindowSettings::load();
    m_menu->action(QStringLiteral("MenuStockListShowQuote"))->setChecked(m_settings.showQuoteInList);
    m_menu->action(QStringLiteral("MenuStockNameRight"))->setChecked(m_settings.stockNameRight);
    m_menu->action(QStringLiteral("MenuSingleClick"))->setChecked(m_settings.singleClick);

    // The work folder is set here, before createFeed points the data files at it.
    m_workFolder = enterWorkFolder(editions().simplifiedEdition);
    qCInfo(lcStartup) << "settings" << settingsLocation().machineFile << "work folder" << m_workFolder;

    m_serverIndex = m_settings.serverIndex;
    // A weight strip stored as closed starts hidden, with its menu item checked.
    if (m_settings.weightClosed) {
        m_menu->action(QStringLiteral("MenuCloseWeight"))->setChecked(true);
        setWeightVisible(false);
    }
    resize(m_settings.width.value_or(kDesignedWidth), m_settings.height.value_or(kDesignedHeight));
    m_windowsToRestore = m_settings.activeWindows;
    // With more than one window to restore, the user is asked; "no", the default, restores just
    // one.
    if (m_windowsToRestore > 1) {
        const bool simplified = editions().nonTraditionalLocale();
        if (!m_options.prompter->askYesNo(
                this, texts::restoreWindowsQuestion(simplified), texts::questionCaption(simplified), false))
            m_windowsToRestore = 1;
    }
}

void TFormMainAP::showAsStored()
{
    // Called separately from the constructor, so the stored maximised state is applied when the
    // window is first shown.
    if (m_settings.maximized)
        showMaximized();
    else
        showNormal();
}

// Status panel 0 shows the connection text; panel 1 shows the frame progress set below.
void TFormMainAP::setConnectionText(const QString& text)
{
    m_connectionText = text;
    m_statusMsg->updatePanel(0);
}

void TFormMainAP::setFrameProgress(int payloadCount, int frameLength)
{
    m_payloadCount = payloadCount;
    m_frameLength = frameLength;
    m_statusMsg->updatePanel(1);
}

// The filter is installed before createFeed runs, for example during the restore question. Until
// then m_connection is null, hence the check.
bool TFormMainAP::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
        if (m_connection)
            m_connection->setAlertBeepPending(false);
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFormMainAP::storeDisplayOption(const char* valueName, QAction* item)
{
    // Stored as "1" or "0" under the given value name, in the settings' default section.
    WriteSetting(QString(), QLatin1String(valueName), item->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

// Stores the item's state, then optionally has the windows reload names and lay themselves out
// again.
void TFormMainAP::toggleDisplayOption(const char* itemName, const char* valueName, bool postStockNames, bool postSize)
{
    storeDisplayOption(valueName, m_menu->action(QLatin1String(itemName)));
    if (postStockNames)
        m_windows.PostToWindows(msg::kStockNamesLoaded, 0, 0);
    if (postSize)
        m_windows.PostToWindows(msg::kSize, 0, 0);
}

void TFormMainAP::showConnectionProblem(const QString& text)
{
    // The centred start-up notice says why it is still waiting.
    const QString caption = texts::startupCaption(editions().simplifiedEdition);
    // The start-up caption stays first; any problem text follows it on its own line.
    m_startupPanel->setText(text.isEmpty() ? caption : caption + QLatin1Char('\n') + text);
    m_statusMsg->setToolTip(text);
    // showStartupPanel is only called when the panel is already visible, so a problem never brings
    // back a hidden notice.
    if (m_startupPanel->isVisible())
        showStartupPanel();
}

void TFormMainAP::printScreen()
{
    const bool simplified = editions().nonTraditionalLocale();
    if (!m_options.prompter->askYesNo(this, texts::printQuestion(simplified), QStringLiteral("Question"), true))
        return;
    // The active analysis window is printed, or the whole main window when none is active.
    QWidget* target = m_mdi->activeSubWindow() ? static_cast<QWidget*>(m_mdi->activeSubWindow()) : this;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QPixmap picture = target->grab();
    QPainter painter(&printer);
    const QRect page = painter.viewport();
    QSize size = picture.size();
    // The grab is scaled to fit the page and keep its shape. For example, 1000x500 on a 4000x6000
    // page is drawn at 4000x2000 from the page's top-left corner.
    size.scale(page.size(), Qt::KeepAspectRatio);
    painter.setViewport(page.x(), page.y(), size.width(), size.height());
    painter.setWindow(picture.rect());
    painter.drawPixmap(0, 0, picture);
}

void TFormMainAP::updateProgram()
{
    const bool simplified = editions().nonTraditionalLocale();
    if (!m_options.prompter->askYesNo(this,
            QString::fromUtf8(simplified ? "选择 '是' 将结束本程序,稍后进入下载软件画面"
                                         : "選擇 '是' 將結束本程式,稍後進入下載程式畫面"),
            QString::fromUtf8(simplified ? "软件更新" : "程式更新"), true))
        return;
    // Only web addresses are handed to the desktop.
    const QUrl address(QString::fromLatin1(m_session->serviceAddresses().update));
    // Any other scheme is ignored, but the program still closes.
    if (address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https"))
        QDesktopServices::openUrl(address);
    close();
}

QWidget* TFormMainAP::openAnalysisWindow()
{
    m_startupPanel->hide();
    // No window opens before the stock table is ready, or when no window factory was given.
    if (!m_stockMaster || !m_stockMaster->ready() || !m_options.analysisWindowFactory)
        return nullptr;
    // At the limit, the refusal is shown as an alert instead of a question box.
    if (m_windows.openCount() >= kMaxAnalysisWindows) {
        const QString text = editionText("抱歉您最多只能開啟 %1 個功能視窗.", "抱歉您最多只能开启 %1 个功能视窗.")
                                 .arg(kMaxAnalysisWindows);
        m_alerts->queueAlert(toWire(text));
        postAppMessage(this, msg::kShowAlerts);
        return nullptr;
    }
    // The smallest number no open window uses.
    QList<int> used;
    for (QObject* w : m_windows.children())
        used << w->property("windowNumber").toInt();
    for (int slot = 0; slot < AnalysisWindows::kSlots; ++slot) {
        if (QObject* extra = m_windows.extraWindow(slot))
            used << extra->property("windowNumber").toInt();
    }
    int number = 0;
    while (used.contains(number))
        ++number;
    QWidget* window = m_options.analysisWindowFactory(*this, number);
    if (!window)
        return nullptr;
    window->setProperty("windowNumber", number);
    QMdiSubWindow* sub = m_mdi->addSubWindow(window);
    // Closing the sub-window deletes it.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    // On other monitors when asked for: a window of its own there.
    const int monitors = int(QGuiApplication::screens().size());
    const bool multi = m_menu->action(QStringLiteral("MenuMultiMonitor"))->isChecked();
    if (multi && m_windows.ExtraWindowCount() < monitors - 1 && m_mdi->subWindowList().size() > 1) {
        QScreen* free = nullptr;
        // The first screen that neither the main window nor an existing extra window is on.
        for (QScreen* screen : QGuiApplication::screens()) {
            bool taken = screen == this->screen();
            for (int slot = 0; slot < AnalysisWindows::kSlots && !taken; ++slot) {
                if (auto* extra = qobject_cast<QWidget*>(m_windows.extraWindow(slot)))
                    taken = extra->screen() == screen;
            }
            if (!taken) {
                free = screen;
                break;
            }
        }
        if (free) {
            // The widget is detached before the sub-window closes, because WA_DeleteOnClose would
            // otherwise delete it together with the sub-window.
            sub->setWidget(nullptr);
            window->setParent(nullptr);
            sub->close();
            window->setProperty("mdiChild", false);
            window->move(free->geometry().topLeft());
            m_windows.setExtraWindow(number, window);
            window->showMaximized();
        }
    }
    // Sent, not posted, so the window has loaded its settings before the hide messages below reach
    // it.
    sendAppMessage(window, msg::kLoadWindowSettings, 1);
    // A new window starts as the two hide items say.
    if (m_menu->action(QStringLiteral("MenuHideToolsBar"))->isChecked())
        sendAppMessage(window, msg::kHideFuncToolBar);
    if (m_menu->action(QStringLiteral("MenuHideFuncBar"))->isChecked())
        sendAppMessage(window, msg::kHideTabHeaders);
    postAppMessage(window, msg::kStockNamesReady);
    return window;
}

void TFormMainAP::runReadyTriggers()
{
    // As a user would reach it: enabled, and shown with every menu above it.
    const auto reachable = [](const auto& self, const QAction* item) -> bool {
        if (!item->isEnabled() || !item->isVisible())
            return false;
        for (const QObject* holder : item->associatedObjects()) {
            if (const auto* menu = qobject_cast<const QMenu*>(holder); menu && !self(self, menu->menuAction()))
                return false;
        }
        return true;
    };
    // The list is emptied first, so a second call does nothing unless new names have been added.
    const QStringList names = std::exchange(m_readyTriggers, {});
    QStringList buttons;
    for (const QString& name : names) {
        QAction* item = m_menu->action(name);
        // A name that is not a menu item, but is listed as a trigger button, is clicked later.
        if (!item && m_options.triggerButtons.contains(name))
            buttons << name;
        else if (item && reachable(reachable, item))
            item->trigger();
        else
            qCWarning(lcStartup).noquote()
                << "--trigger" << name << "skipped: no such menu item, or it is hidden or disabled";
    }
    // Buttons are clicked one at a time, kButtonTriggerMs apart, so each click's effect can appear
    // before the next one.
    if (!buttons.isEmpty())
        QTimer::singleShot(kButtonTriggerMs, this, [this, buttons] { clickNextButtonTrigger(buttons); });
}

void TFormMainAP::clickNextButtonTrigger(QStringList names)
{
    // names is a copy; each call removes one name and passes the rest on.
    const QString name = names.takeFirst();
    auto* button = findChild<QAbstractButton*>(name);
    if (button && button->isVisible() && button->isEnabled())
        button->click();
    else
        qCWarning(lcStartup).noquote() << "--trigger" << name << "skipped: no such button, or it is hidden or disabled";
    if (!names.isEmpty())
        QTimer::singleShot(kButtonTriggerMs, this, [this, names] { clickNextButtonTrigger(names); });
}

void TFormMainAP::closeEvent(QCloseEvent* event)
{
    // The shutdown steps run only on the first close event. A later close event still stores the
    // state and closes the socket again.
    if (!m_closeQueried) {
        m_closeQueried = true;
        Q_EMIT closing();
        m_session->connectTimer().stop();
        m_connection->suspendPolling();
        // Remember how many analysis windows to reopen (those on other
        // monitors too) only when the windows had real content to show.
        if (m_stockMaster && m_stockMaster->ready())
            m_windowsToRestore = std::max(1, m_windows.openCount());
        for (int slot = 0; slot < AnalysisWindows::kSlots; ++slot) {
            if (auto* extra = qobject_cast<QWidget*>(m_windows.extraWindow(slot)))
                extra->close();
        }
        m_mdi->closeAllSubWindows();
    }
    // The window size is stored from width() and height() even when maximised; the maximised flag
    // is stored separately.
    MainWindowCloseState state;
    state.maximized = isMaximized();
    state.width = width();
    state.height = height();
    state.activeWindows = m_windowsToRestore;
    state.saveInfo = m_menu->action(QStringLiteral("MenuSaveInfo"))->isChecked();
    saveMainWindowState(state);
    m_session->saveOnClose();
    // The socket is dropped at once, after the session has saved what it keeps on close.
    m_connection->socket()->abort();
    m_weightStrip->destroyStrip();
    event->accept();
}

} // namespace vxap
