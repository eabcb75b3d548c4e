/*
 * Builds one analysis window: a splitter holding the stock name list and a tab control of function
 * pages, under a function toolbar, and turns list, grid and tab events into requests sent through
 * the host. A chosen stock becomes m_current, and a tab change runs onTabChanging and
 * onTabChanged, which reach RequestTabData through ShowStock; RequestTabData sends the requests
 * for the active tab and records the history. m_current, m_settings and the minute-profit mode are
 * shared by these paths. buildTabs must run before the FuncButtons and the engine setup in the
 * constructor, LoadWindowSettings before firstShow, and closeEvent saves the settings before it
 * tells the host.
 */
#include "analysis/ui/TFormClient.h"

#include "analysis/core/C_CIRCLE_SHOW.h"
#include "analysis/core/C_QUOTE.h"
#include "analysis/core/FrameClock.h"
#include "analysis/core/ListSources.h"
#include "analysis/ui/DayChartView.h"
#include "analysis/ui/FuncButtons.h"
#include "analysis/ui/FuncPageControl.h"
#include "analysis/ui/FuncToolBar.h"
#include "analysis/ui/MinuteChartView.h"
#include "analysis/ui/QuoteGridView.h"
#include "analysis/ui/StringGridStockName.h"
#include "analysis/ui/TradingView.h"
#include "analysis/ui/TransactionPanel.h"
#include "analysis/ui/WeightIndexPanel.h"
#include "feed/core/AnalysisHost.h"
#include "feed/core/LoginReply.h"
#include "feed/core/StockNameTable.h"
#include "foundation/ChineseConvert.h"
#include "foundation/Edition.h"
#include "foundation/EditionText.h"
#include "platform/AppMessage.h"
#include "platform/Fonts.h"

#include "platform/Colors.h"
#include <QAction>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <span>

#include <cstring>

namespace vxap {

namespace {
// Divisor of the window's width plus height in ArrangeWindow: an 800 by 600 window gives (800 +
// 600) / 118 + 1 = 12 points.
constexpr int kFontDivisor = 118;
constexpr std::uint32_t kHeadingColor = 0xB4B4FF;
// Most requests kept in m_sent; once 100 are kept, send drops the oldest before it appends.
constexpr int kMaxSentKept = 100;

// One tab's caption and object name; buildTabs stores each page in m_pages by the FuncTab value,
// not by its place in kTabTexts.
struct TabText {
    FuncTab tab;
    const char* caption; // Traditional; %1 is the minute period
    const char* objectName;
};
constexpr TabText kTabTexts[] = {
    { FuncTab::Quote, "報價-F2", "TabSheetQuote" },
    { FuncTab::FirstMinK, "%1分線-F3", "TabSheet1MinK" },
    { FuncTab::SecondMinK, "%1分線-F4", "TabSheet2MinK" },
    { FuncTab::DayK, "決策日-F5", "TabSheetDayK" },
    { FuncTab::Msg, "信息-F6", "TabSheetMsg" },
    { FuncTab::Tick, "走勢-F7", "TabSheetTick" },
    { FuncTab::Trading, "績效-F8", "TabSheetTrading" },
    { FuncTab::Announcement, "通告-F9", "TabSheetAnnouncement" },
    { FuncTab::Basic, "基本面-F10", "TabSheetBasic" },
    { FuncTab::Virtual, "虛擬股城-F11", "TabSheetVirtual" },
};

// On these tabs RequestTabData asks for transactions when the stock has changed, without needing
// force.
bool isChartTab(FuncTab t)
{
    return t == FuncTab::DayK || t == FuncTab::FirstMinK || t == FuncTab::SecondMinK || t == FuncTab::Tick;
}
} // namespace

// Returns the Traditional text unchanged, or its Simplified conversion when the locale is not
// Traditional.
QString TFormClient::interfaceText(const char* traditional)
{
    const QString t = QString::fromUtf8(traditional);
    return editions().nonTraditionalLocale() ? toSimplified(t) : t;
}

// buildTabs must come first: it creates m_funcBar for FuncButtons and the quote, day and trading
// views that the calls below dereference.
TFormClient::TFormClient(AnalysisHost& host, int windowNumber, QWidget* parent)
    : QWidget(parent)
    , m_host(host)
    , m_windowNumber(windowNumber)
    , m_circle(std::make_unique<C_CIRCLE_SHOW>(this))
{
    setObjectName(QStringLiteral("FormClient"));
    setFocusPolicy(Qt::StrongFocus);
    QFont f = mainFont();
    // A starting font of at least 6 points from the current size; ArrangeWindow later recomputes
    // it with kFontDivisor.
    f.setPointSize(std::max(6, (width() + height()) / 200 + 6));
    setFont(f);
    buildTabs();
    m_funcButtons = new FuncButtons(*this, m_host, *m_funcBar);
    setCaptions();
    setWindowTitle(QString::number(windowNumber + 1));
    m_circle->setWindow(this);
    // The quote board and the name list draw on the window's frame clock.
    m_circle->setStep([this] {
        // Nothing is seen: the pacer stops until the window is shown again.
        // The quote board's flashes run on the frame clock.
        if (!isVisible() || window()->isMinimized())
            return C_CIRCLE_SHOW::kStop;
        // Only the day chart animates through the pacer here, so its own step result becomes the
        // pacer's.
        if (activeTab() == FuncTab::DayK)
            return m_dayChart->animationStep();
        return C_CIRCLE_SHOW::kIdle;
    });
    // The engines are given the host's stock table by pointer; the host keeps it.
    m_quote->setStockTable(&m_host.stockTable());
    m_quote->setDataFolder(m_host.workFolder());
    m_quote->setSaveInfo(m_host.saveInfo());
    m_quote->setOfflineMode(m_host.offlineMode());
    m_dayChart->chart().setStockTable(&m_host.stockTable());
    m_dayChart->chart().setWorkFolder(m_host.workFolder());
    m_tradingView->trading().setStockTable(&m_host.stockTable());
    m_tradingView->trading().setWorkFolder(m_host.workFolder());
    applyIntradaySettings();
    applyChartSwitches();
    renewHints();
}

TFormClient::~TFormClient()
{
    // Stops the pacer so the step above, which reads this window's members, is not scheduled while
    // the window is torn down.
    m_circle->suspend();
}

void TFormClient::buildTabs()
{
    // The list area starts at splitter index 0 and the tabs at 1; applyDisplayOptions may swap
    // them.
    m_split = new QSplitter(Qt::Horizontal, this);
    m_listArea = new QWidget(m_split);
    m_listArea->setObjectName(QStringLiteral("PanelStockName"));
    m_listArea->setLayout(new QVBoxLayout);
    m_listArea->layout()->setContentsMargins(0, 0, 0, 0);
    m_listArea->layout()->setSpacing(0);
    // The heading of the list's columns.
    m_stockInfo = new QLabel(m_listArea);
    m_stockInfo->setObjectName(QStringLiteral("StaticTextStockInfo"));
    m_stockInfo->setAutoFillBackground(true);
    QPalette headingColors = m_stockInfo->palette();
    headingColors.setColor(QPalette::Window, colorFromTColor(kHeadingColor));
    headingColors.setColor(QPalette::WindowText, Qt::black);
    m_stockInfo->setPalette(headingColors);
    m_listArea->layout()->addWidget(m_stockInfo);
    m_nameList = new StringGridStockName(m_listArea);
    // One frame tick for the window's live views.
    auto* frames = new FrameClock(this);
    frames->setObjectName(QStringLiteral("FrameClock"));
    m_nameList->setFrameClock(frames);
    m_nameList->setSimplifiedEdition(editions().simplifiedEdition);
    m_nameList->setSimplifiedInterface(editions().nonTraditionalLocale());
    m_listArea->layout()->addWidget(m_nameList);
    m_listArea->setMinimumWidth(160);
    // The list reads the host's switch on each blink tick and starts with its current value.
    m_nameList->setSharedPriceSwitch([this] { return m_host.priceInNameList(); });
    m_nameList->setPricesShown(m_host.priceInNameList());
    connect(m_nameList, &StringGridStockName::rowActivated, this, &TFormClient::onListActivated);
    // A click in the list takes the window's attention off the page area; a tab change or a click
    // on a chart image sets it back.
    connect(m_nameList, &StringGridStockName::rowClicked, this, [this] { m_pageAreaFlag = false; });
    connect(m_nameList, &StringGridStockName::visibleRowsChanged, this, &TFormClient::requestListPrices);
    connect(m_nameList, &StringGridStockName::layoutRequested, this, [this] { postAppMessage(this, msg::kArrange); });
    connect(m_nameList, &StringGridStockName::spacePressed, this, &TFormClient::spaceKey);
    // Every list source also sits on the list's own menu.
    m_nameList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_nameList, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { showSourceMenu(m_nameList->mapToGlobal(at)); });
    m_tabs = new FuncPageControl(m_split);
    m_tabs->setObjectName(QStringLiteral("PageControlFunc"));
    m_tabs->setTabPosition(QTabWidget::South);
    for (const TabText& t : kTabTexts) {
        auto* sheet = new QWidget(m_tabs);
        sheet->setObjectName(QLatin1String(t.objectName));
        sheet->setLayout(new QHBoxLayout);
        sheet->layout()->setContentsMargins(0, 0, 0, 0);
        if (t.tab == FuncTab::Quote) {
            // The quote engine exists only from here on; the constructor uses it right after
            // buildTabs returns.
            m_quote = std::make_unique<C_QUOTE>();
            m_quote->setFont(mainFont());
            m_quoteGrid = new QuoteGridView(m_quote.get(), sheet);
            m_quoteGrid->setObjectName(QStringLiteral("StringGridQuote"));
            m_quoteGrid->setFrameClock(frames);
            sheet->layout()->addWidget(m_quoteGrid);
            // A scroll and the grid's own flag both go through requestVisibleQuotes, which merges
            // calls made in one pass of the event loop.
            connect(m_quoteGrid, &QuoteGridView::topRowChanged, this, [this] { requestVisibleQuotes(); });
            connect(m_quoteGrid, &QuoteGridView::requestFlagRaised, this, [this] { requestVisibleQuotes(); });
            // An activated quote row becomes the current stock, and the Tick tab opens on it.
            connect(m_quoteGrid, &QuoteGridView::rowActivated, this, [this] {
                takeQuoteSelection();
                activateTab(FuncTab::Tick);
            });
        } else if (t.tab == FuncTab::DayK) {
            m_dayChart = new DayChartView(editions().simplifiedEdition, sheet);
            sheet->layout()->addWidget(m_dayChart);
            connect(m_dayChart, &DayChartView::olderBarsRequested, this,
                [this] { send(codeRequest(11, "1", m_windowNumber)); });
            // The chart's own commands sit on its context menu.
            auto* saveProfit = new QAction(editionText("決策日  績效表", "决策日  绩效表"), m_dayChart);
            saveProfit->setObjectName(QStringLiteral("SpeedButtonSaveProfit"));
            connect(saveProfit, &QAction::triggered, this, [this] { SaveProfit(); });
            m_dayChart->addAction(saveProfit);
            m_dayChart->setContextMenuPolicy(Qt::ActionsContextMenu);
            // Lets eventFilter see presses on the chart, which set m_pageAreaFlag.
            m_dayChart->installEventFilter(this);
            // Wakes the pacer after it stopped with kStop or was suspended.
            connect(m_dayChart, &DayChartView::animationWanted, m_circle.get(), &C_CIRCLE_SHOW::resume);
        } else if (t.tab == FuncTab::Trading) {
            m_tradingView = new TradingView(editions().simplifiedEdition, sheet);
            sheet->layout()->addWidget(m_tradingView);
            connect(m_tradingView, &TradingView::periodRequested, this, [this](int minutes) {
                // Remembered so that RequestTabData repeats this period for the Trading tab in
                // minute mode.
                m_profitMinutePeriod = minutes;
                send(stockRequest(16, m_current, m_windowNumber, minutes));
            });
        } else if (t.tab == FuncTab::FirstMinK || t.tab == FuncTab::SecondMinK || t.tab == FuncTab::Tick) {
            // Their charts come with buildIntradayCharts().
        } else {
            // The chart engines draw here once they are built.
            auto* image = new QLabel(sheet);
            image->setAutoFillBackground(true);
            QPalette p = image->palette();
            p.setColor(QPalette::Window, Qt::black);
            image->setPalette(p);
            image->installEventFilter(this);
            sheet->layout()->addWidget(image);
        }
        m_tabs->addTab(sheet, QString());
        // Indexed by the enum value, which page, tabShown and activeTab all rely on.
        m_pages.at(std::size_t(t.tab)) = sheet;
    }
    // Runs after the loop, once every page exists in m_pages.
    buildIntradayCharts();
    buildTransactionPanel();
    // Every tab starts enabled, then three are switched off below; applyServiceAddresses may show
    // Announcement again.
    m_enabled.fill(true);
    // The announcement tab's header has a colour of its own.
    m_tabs->tabBar()->setTabData(m_tabs->indexOf(page(FuncTab::Announcement)), true);
    // Tabs whose engines or pages are not available stay hidden.
    for (FuncTab hidden : { FuncTab::Announcement, FuncTab::Basic, FuncTab::Virtual }) {
        m_enabled.at(std::size_t(hidden)) = false;
        m_tabs->setTabVisible(m_tabs->indexOf(page(hidden)), false);
    }
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    // ToolBarFunc above the list and the tabs.
    m_funcBar = new FuncToolBar(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_funcBar);
    layout->addWidget(m_split, 1);
    buildChartSwitches();
    // Selected before currentChanged is connected, so this first selection runs no tab-change
    // handlers.
    m_tabs->setCurrentWidget(page(FuncTab::Quote));
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        if (m_changingTab)
            return;
        // currentChanged comes after the switch, so the tab being left is taken from
        // m_previousTab, not from activeTab.
        onTabChanging(m_previousTab);
        onTabChanged();
    });
}

void TFormClient::setCaptions()
{
    for (const TabText& t : kTabTexts) {
        QString caption = interfaceText(t.caption);
        if (t.tab == FuncTab::FirstMinK || t.tab == FuncTab::SecondMinK)
            caption = caption.arg(minutePeriod(t.tab), 2, 10, QLatin1Char(' '));
        m_tabs->setTabText(m_tabs->indexOf(page(t.tab)), caption);
    }
}

QWidget* TFormClient::page(FuncTab tab) const
{
    return m_pages.at(std::size_t(tab));
}

bool TFormClient::tabShown(FuncTab tab) const
{
    return m_enabled.at(std::size_t(tab));
}

// Looks up the current widget in m_pages; if it is none of them, Quote is returned.
FuncTab TFormClient::activeTab() const
{
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        if (m_pages.at(i) == m_tabs->currentWidget())
            return FuncTab(i);
    }
    return FuncTab::Quote;
}

int TFormClient::minutePeriod(FuncTab tab) const
{
    // Only SecondMinK reads secondMinute; every other tab gets firstMinute.
    return tab == FuncTab::SecondMinK ? m_settings.secondMinute : m_settings.firstMinute;
}

int TFormClient::historyKind(FuncTab tab) const
{
    // The history keeps the chart and quote views; messages are not one.
    return tab == FuncTab::Msg ? kHistoryKindNone : funcTabIndex(tab);
}

void TFormClient::send(const AnalysisRequest& request)
{
    // Empty requests are neither kept nor sent.
    if (request.bytes.isEmpty())
        return;
    if (m_sent.size() >= kMaxSentKept)
        m_sent.removeFirst();
    m_sent.append(request);
    m_host.sendRequest(request.bytes, request.longForm);
}

void TFormClient::LoadWindowSettings(bool restoreBounds)
{
    bool anyMaximized = false;
    // The loaded settings depend on whether any other subwindow in the same MDI area is maximised.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && sub->mdiArea()) {
        for (QMdiSubWindow* other : sub->mdiArea()->subWindowList())
            anyMaximized = anyMaximized || (other != sub && other->isMaximized());
    }
    m_settings = ClientWindowSettings::load(m_windowNumber, anyMaximized);
    m_quote->SetWindowNumber(m_windowNumber);
    m_settingsLoaded = true;
    m_weightPanel->setChartShown(m_settings.showSmallTick, false);
    applyChartSwitches();
    postAppMessage(this, msg::kRenewHints);
    setCaptions();
    // The transaction chart's density and show mode.
    if (m_settings.transactionGraphDensityWidth)
        m_transaction->setDensity(m_settings.transactionGraphDensityWidth->trimmed().toInt());
    if (m_settings.transactionShowMode)
        m_transaction->setShowMode(m_settings.transactionShowMode->trimmed().toInt());
    if (restoreBounds) {
        // The MDI subwindow is moved and sized when this is an MDI child with a parent; otherwise
        // this widget is.
        QWidget* frame = parentWidget() && m_mdiChild ? parentWidget() : this;
        // The size is restored only when both width and height were stored; the position is always
        // restored.
        if (m_settings.width && m_settings.height)
            frame->resize(*m_settings.width, *m_settings.height);
        frame->move(m_settings.left, m_settings.top);
        if (m_settings.maximized)
            frame->showMaximized();
    }
    // The last stock, looked up in the stock table.
    if (!m_settings.activeStockId.isEmpty()) {
        const StockNameTable& table = m_host.stockTable();
        const STOCK_NAME* found = nullptr;
        const QByteArray id = m_settings.activeStockId;
        // The simplified edition stores "kind,subcode" as SaveWindowSettings writes it: the id is
        // split at the first comma, the left part read as the kind. An id no table entry matches
        // leaves m_current as it was.
        if (editions().simplifiedEdition && id.contains(',')) {
            const qsizetype comma = id.indexOf(',');
            found = table.FindStockByKind(id.left(comma).toInt(), id.mid(comma + 1));
        } else {
            found = table.FindStock(id);
        }
        if (found)
            m_current = *found;
    }
}

void TFormClient::SaveProfit()
{
    if (!m_dayChart)
        return;
    QStringList lines;
    m_dayChart->renderer().ExportDecisionPerformance(lines);
    m_host.showTextTable(QStringLiteral("決策日  績效表"), lines, 2);
}

void TFormClient::storeBounds()
{
    QWidget* frame = parentWidget() && m_mdiChild ? parentWidget() : this;
    // Maximised and minimised bounds are not stored, so the saved bounds stay the normal window's.
    if (frame->isMaximized() || frame->isMinimized())
        return;
    m_settings.left = frame->x();
    m_settings.top = frame->y();
    // Sizes are clamped up to kMinimumSize before they are kept.
    m_settings.width = std::max(ClientWindowSettings::kMinimumSize, frame->width());
    m_settings.height = std::max(ClientWindowSettings::kMinimumSize, frame->height());
}

void TFormClient::SaveWindowSettings()
{
    storeBounds();
    QWidget* frame = parentWidget() && m_mdiChild ? parentWidget() : this;
    m_settings.maximized = frame->isMaximized();
    // With no current stock the stored id is left as it was loaded.
    if (m_current.code[0]) {
        m_settings.activeStockId = editions().simplifiedEdition
            ? QByteArray::number(m_current.kind) + ',' + m_current.subCodeText()
            : m_current.codeText();
    }
    const int index = funcTabIndex(activeTab());
    // A negative index from funcTabIndex falls back to the quote tab's index.
    m_settings.activeFuncKey = index >= 0 ? index : ClientWindowSettings::kQuoteTabIndex;
    m_settings.transactionGraphDensityWidth = QString::number(m_transaction->view().density());
    m_settings.transactionShowMode = QString::number(m_transaction->view().showMode());
    m_settings.save(m_windowNumber);
}

void TFormClient::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        // kFirstShow is posted on the first show only; m_shown keeps later shows from posting it
        // again.
        postAppMessage(this, msg::kFirstShow);
    }
    // Minimising the top-level window hides nothing inside it: its state
    // changes are watched for the pacer.
    window()->installEventFilter(this);
    // A closed window keeps its pacer stopped even if it is shown again.
    if (!m_closed)
        m_circle->resume();
}

void TFormClient::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_circle->suspend();
}

void TFormClient::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    storeBounds();
}

void TFormClient::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    storeBounds();
    placeChartButtons();
    // Posted rather than called, so the font and row heights are recomputed after the resize has
    // settled.
    postAppMessage(this, msg::kArrange);
}

bool TFormClient::currentStockKnown() const
{
    // False with an empty code or before the host's stock table is ready; otherwise the table must
    // hold the code.
    if (!m_current.code[0] || !m_host.stockTableReady())
        return false;
    return m_host.stockTable().FindStock(m_current.codeText()) != nullptr;
}

void TFormClient::RequestTabData(const QByteArray& code, bool force)
{
    const FuncTab tab = activeTab();
    // The tab and code are stored before the early return below, so the request can be repeated
    // once the stock is known.
    m_lastRequestTab = tab;
    m_lastRequestCode = code;
    // A stock's data is asked for only once the stock table knows the stock;
    // the table's arrival (1035) asks again.
    if (tab != FuncTab::Quote && !currentStockKnown())
        return;
    if (tab != FuncTab::Quote)
        m_quotePageCodes.clear(); // the service sends this window another tab's data now
    // Transactions under every chart tab, when the stock changed.
    const bool newTransactionStock = std::memcmp(&m_transactionStock, &m_current, sizeof(STOCK_NAME)) != 0;
    // Never on Quote. On other tabs force always asks; without force only a chart tab whose stock
    // changed asks, e.g. Msg asks only when forced.
    if ((force || isChartTab(tab)) && (force || newTransactionStock) && tab != FuncTab::Quote) {
        requestTransactions();
        m_transactionStock = m_current;
    }
    switch (tab) {
    case FuncTab::Trading:
        m_tradingView->trading().setSaveInfo(m_host.saveInfo());
        // Minute mode here is set by onTabChanging when the window came from a minute tab.
        send(m_profitMinute ? stockRequest(16, m_current, m_windowNumber, m_profitMinutePeriod)
                            : stockRequest(0, m_current, m_windowNumber));
        break;
    case FuncTab::DayK:
        if (m_host.offlineMode()) {
            // Offline: the bars saved while online.
            m_dayChart->chart().clear();
            m_dayChart->chart().LoadDayCache(m_current);
        } else {
            send(stockRequest(0, m_current, m_windowNumber));
            // Empty until the new stock's bars arrive.
            if (std::memcmp(&m_dayChart->chart().stock(), &m_current, sizeof(STOCK_NAME)) != 0)
                m_dayChart->chart().clear();
        }
        m_dayChart->chart().setSaveInfo(m_host.saveInfo());
        m_dayChart->redraw();
        m_history.add(m_current, 0);
        break;
    case FuncTab::FirstMinK:
    case FuncTab::SecondMinK:
        requestMinuteData(tab, code);
        setCaptions();
        m_history.add(m_current, historyKind(tab));
        break;
    case FuncTab::Msg:
        send(codeRequest(3, code, m_windowNumber));
        break;
    case FuncTab::Tick:
        requestTickData();
        m_history.add(m_current, 4);
        break;
    case FuncTab::Quote:
        // The same rows are being sent already, unless asked again on purpose.
        if (force || code != m_quotePageCodes) {
            send(codeRequest(5, code, m_windowNumber));
            m_quotePageCodes = code;
        }
        m_history.add(m_current, 5);
        break;
    default:
        break;
    }
    // Small ticks go with every tab but Quote, Announcement and Virtual, Msg included.
    if (tab != FuncTab::Quote && tab != FuncTab::Announcement && tab != FuncTab::Virtual)
        requestSmallTicks(force);
}

void TFormClient::updateCaption()
{
    const QByteArray name = m_current.nameText();
    if (editions().simplifiedEdition) {
        const QByteArray code = m_current.codeText();
        // The category comes from the code's first character (zero for an empty code), and the
        // title shows the code without that character.
        const QByteArray category = CategoryName(PrefixLetter(quint8(code.isEmpty() ? 0 : code.at(0))), true);
        QString shownName = fromWire(name);
        // The name arrives Simplified in this edition and is turned Traditional for a Traditional
        // locale.
        if (!editions().nonTraditionalLocale())
            shownName = toTraditional(shownName);
        setWindowTitle(QStringLiteral("(%1)%2 %3 (股市有风险,下单要慎重)")
                           .arg(fromWire(category), QString::fromLatin1(code.mid(1)), shownName));
    } else {
        QString shownName = fromWire(name);
        if (editions().nonTraditionalLocale())
            shownName = toSimplified(shownName);
        setWindowTitle(QStringLiteral("%1 %2").arg(QString::fromLatin1(m_current.codeText()), shownName));
    }
}

void TFormClient::ShowStock(const QByteArray& code)
{
    RequestTabData(code, false);
    updateCaption();
    m_tabs->setFocus();
}

void TFormClient::activateTab(FuncTab tab)
{
    // Tabs switched off in m_enabled cannot be activated.
    if (!tabShown(tab))
        return;
    // Selecting the current page emits no currentChanged, so the handlers run directly to reload
    // the tab.
    if (activeTab() == tab) {
        onTabChanging(tab);
        onTabChanged();
        return;
    }
    m_tabs->setCurrentWidget(page(tab)); // runs the tab change
}

void TFormClient::onTabChanging(FuncTab from)
{
    // Leaving the quote page takes its selected stock unless m_keepCurrent is set.
    if (from == FuncTab::Quote && !m_keepCurrent)
        takeQuoteSelection();
    // Leaving a minute tab puts the trading view in minute mode with that tab's period; leaving
    // Trading keeps the mode, and any other tab clears it.
    if (from == FuncTab::FirstMinK || from == FuncTab::SecondMinK) {
        m_profitMinute = true;
        m_profitMinutePeriod = minutePeriod(from);
        m_tradingView->profitMin().reset();
    } else if (from != FuncTab::Trading) {
        m_profitMinute = false;
        m_tradingView->profitMin().reset();
    }
    showProfitPart();
}

void TFormClient::showProfitPart()
{
    m_tradingView->setProfitMinute(m_profitMinute, m_profitMinutePeriod);
    m_tradingView->refreshProfitMin();
}

void TFormClient::onTabChanged()
{
    const FuncTab tab = activeTab();
    m_pageAreaFlag = true;
    m_tabs->setFocus();
    if (tab == FuncTab::FirstMinK || tab == FuncTab::SecondMinK)
        placeMinuteToolbar();
    placeTransactionPanel();
    placeChartButtons();
    if (tab == FuncTab::Quote) {
        m_quote->setRequestFlag();
        RefreshActiveChart();
        m_quoteGrid->setFocus();
    } else if (m_current.code[0])
        ShowStock(m_current.codeText());
    if (tab == FuncTab::Trading) {
        if (m_profitMinute) {
            m_tradingView->profitGrid()->setFocus();
        } else {
            m_tradingView->tradingGrid()->setFocus();
            m_tradingView->refreshTrading();
        }
    }
    // Set last, so the next change reports this tab as the one left.
    m_previousTab = tab;
    m_circle->resume();
}

void TFormClient::RefreshActiveChart()
{
    setCaptions();
    placeMinuteToolbar();
    placeTransactionPanel();
    placeChartButtons();
    // The active chart draws again (switches, colours).
    if (activeTab() == FuncTab::DayK)
        m_dayChart->redraw();
    else if (activeTab() == FuncTab::FirstMinK || activeTab() == FuncTab::SecondMinK)
        minuteChart(activeTab())->redraw();
    if (activeTab() == FuncTab::Quote) {
        m_quoteGrid->syncWithEngine();
        // Quotes are asked for only when the grid's request flag is still set.
        if (m_quote->requestFlag())
            requestVisibleQuotes();
    }
}

void TFormClient::takeStoredSetup()
{
    // The stored column order is loaded before SetupColumns builds the columns from it.
    C_QUOTE::loadQuoteItemOrder();
    m_quote->SetupColumns();
    const ChartPalette palette = readChartPalette();
    // The palette is read once and given to each chart view that has been built.
    for (MinuteChartView* view : { m_firstMin, m_secondMin }) {
        if (view)
            view->setPalette(palette);
    }
    if (m_dayChart)
        m_dayChart->setPalette(palette);
}

void TFormClient::ArrangeWindow()
{
    // The font follows the window's size; the list's rows follow the font.
    // The list, the tabs and their contents are placed by the layouts; the
    // toolbars that share the top edge come with the toolbars.
    const int size = std::max(1, (width() + height()) / kFontDivisor + 1);
    // The font is set only when the size changes, so an unchanged size causes no font change to
    // spread through the children.
    if (font().pointSize() != size) {
        QFont f = font();
        f.setPointSize(size);
        setFont(f);
    }
    // Rows are the font height plus 3 pixels, e.g. a 17-pixel font gives 20-pixel rows.
    m_nameList->setRowHeight(QFontMetrics(m_nameList->font()).height() + 3);
    if (m_weightPanel)
        m_weightPanel->setClientHeight(height());
    m_stockInfo->setText(StringGridStockName::titleText(m_nameList->pricesShown(), editions().nonTraditionalLocale()));
}

bool TFormClient::eventFilter(QObject* watched, QEvent* event)
{
    // The top-level window is watched for its minimised state, the chart
    // images for clicks: a click on one puts the window's attention on the
    // page area.
    if (watched == window()) {
        // Restoring the top-level window from minimised resumes the pacer, unless the window was
        // closed.
        if (event->type() == QEvent::WindowStateChange && !window()->isMinimized() && !m_closed)
            m_circle->resume();
    } else if (event->type() == QEvent::MouseButtonPress) {
        m_pageAreaFlag = true;
    }
    // Events are passed on in every case, so the watched widgets still get them.
    return QWidget::eventFilter(watched, event);
}

void TFormClient::applyServiceAddresses()
{
    const ServiceAddresses& a = m_host.serviceAddresses();
    // The announcement tab is shown only when its address is longer than 5 characters.
    const bool announcement = a.announcement.size() > 5;
    m_enabled.at(std::size_t(FuncTab::Announcement)) = announcement;
    m_tabs->setTabVisible(m_tabs->indexOf(page(FuncTab::Announcement)), announcement);
    m_funcButtons->applyServiceAddresses();
}

void TFormClient::firstShow()
{
    applyDisplayOptions();
    // The first list shown is the user's own.
    m_funcButtons->rebuildUserListMenu();
    m_funcButtons->showFirstList();
    const std::optional<int> key = m_settings.activeFuncKey;
    // m_quoteFirst is set only when no tab was stored; the activation is posted with the stored
    // index or the quote tab's.
    m_quoteFirst = !key.has_value();
    postAppMessage(this, msg::kActivateTab, key.value_or(ClientWindowSettings::kQuoteTabIndex));
    m_circle->resume();
}

void TFormClient::alert(const QString& text)
{
    m_host.showAlert(toWire(text));
}

void TFormClient::requestVisibleQuotes()
{
    // A new list, a tab change, a scroll and the grid's own flag often come
    // in one breath: the page is asked for once, for the rows on screen then.
    if (m_quoteRequestQueued)
        return;
    m_quoteRequestQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_quoteRequestQueued = false;
        sendVisibleQuotes();
    });
}

void TFormClient::sendVisibleQuotes()
{
    // If another tab became active in the meantime, nothing is sent.
    if (activeTab() != FuncTab::Quote)
        return;
    const QByteArray codes = m_quote->VisibleCodes();
    // With 4 bytes or fewer of codes nothing is sent and the grid's flag stays set, so
    // RefreshActiveChart can ask again.
    if (codes.size() > 4) {
        RequestTabData(codes, false);
        m_quote->clearRequestFlag();
    }
}

void TFormClient::takeQuoteSelection()
{
    // With no selection the current stock is kept.
    if (const std::optional<STOCK_NAME> selected = m_quote->SelectedStock())
        m_current = *selected;
}

void TFormClient::applyDisplayOptions()
{
    m_nameList->setSingleClick(m_host.singleClick());
    // The name list on the left, or on the right of the tabs.
    const bool right = m_host.stockNameRight();
    m_weightPanel->setRightSide(right);
    // The list moves only when its side differs from the setting; the stretch factors keep the
    // tabs taking any extra width.
    if ((m_split->indexOf(m_listArea) == 1) != right) {
        m_split->insertWidget(right ? 1 : 0, m_listArea);
        m_split->setStretchFactor(right ? 1 : 0, 0);
        m_split->setStretchFactor(right ? 0 : 1, 1);
    }
    postAppMessage(this, msg::kArrange);
}

void TFormClient::closeEvent(QCloseEvent* event)
{
    // m_closed makes this run once; it also keeps showEvent and eventFilter from resuming the
    // pacer.
    if (!m_closed) {
        m_closed = true;
        m_circle->suspend();
        // The board and the day bars are saved with their engines when
        // saving is on now.
        m_quote->setSaveInfo(m_host.saveInfo());
        m_dayChart->chart().setSaveInfo(m_host.saveInfo());
        // Settings are saved before the window's content is cleared at the service and the host is
        // told of the close.
        SaveWindowSettings();
        send(clearContentRequest(m_windowNumber));
        m_host.analysisWindowClosed(this);
    }
    QWidget::closeEvent(event);
}

} // namespace vxap
