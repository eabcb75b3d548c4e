#include "analysis/ui/TFormClient.h"

#include "analysis/core/C_CIRCLE_SHOW.h"
#include "analysis/core/C_QUOTE.h"
#include "analysis/core/ListSources.h"
#include "analysis/ui/DayChartView.h"
#include "analysis/ui/QuoteGridView.h"
#include "analysis/ui/StockNameListView.h"
#include "feed/core/CommonStockLists.h"
#include "feed/core/FeedConnection.h"
#include "feed/core/FeedSession.h"
#include "feed/core/MessageDispatcher.h"
#include "feed/core/StockMaster.h"
#include "feed/ui/MainMenu.h"
#include "feed/ui/TFormCommonList.h"
#include "feed/ui/TFormMainAP.h"
#include "foundation/ChineseConvert.h"
#include "foundation/Edition.h"
#include "foundation/EditionText.h"
#include "platform/AppMessage.h"
#include "platform/Fonts.h"

#include "platform/Colors.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <span>

#include <cstring>

namespace vxap {

namespace {
constexpr int kRefreshActiveChart = 1025;
constexpr int kRepaint = 1036;
constexpr int kResetDayKSize = 1037;
constexpr int kFirstShow = 1045;
constexpr int kArrange = 1046;
constexpr int kActivateTab = 1047;
constexpr int kSetWindowState = 1060;
constexpr int kHideTabHeaders = 1042;
constexpr int kFontDivisor = 118;
constexpr std::uint32_t kHeadingColour = 0xB4B4FF;
constexpr int kGroupCodeClick = 1062;
constexpr int kCodeEntryList = 1063;
constexpr int kConnectionLost = 1059;
constexpr int kShowTabHeaders = 1043;
constexpr int kMaxSentKept = 100;
constexpr int kTransactionCount = 500;

struct TabText {
    FuncTab tab;
    const char* caption; // Traditional; %1 is the minute period
    const char* objectName;
};
constexpr TabText kTabTexts[] = {
    { FuncTab::Quote, "報價-F2", "TabSheetQuote" },
    { FuncTab::FirstMinK, "決策%1分-F3", "TabSheet1MinK" },
    { FuncTab::SecondMinK, "決策%1分-F4", "TabSheet2MinK" },
    { FuncTab::DayK, "決策日-F5", "TabSheetDayK" },
    { FuncTab::Msg, "信息-F6", "TabSheetMsg" },
    { FuncTab::Tick, "走勢-F7", "TabSheetTick" },
    { FuncTab::Trading, "績效-F8", "TabSheetTrading" },
    { FuncTab::Announcement, "通告-F9", "TabSheetAnnouncement" },
    { FuncTab::Basic, "基本面-F10", "TabSheetBasic" },
    { FuncTab::Virtual, "虛擬股城-F11", "TabSheetVirtual" },
};

QString interfaceText(const char* traditional)
{
    const QString t = QString::fromUtf8(traditional);
    return editions().nonTraditionalLocale() ? toSimplified(t) : t;
}

bool isChartTab(FuncTab t)
{
    return t == FuncTab::DayK || t == FuncTab::FirstMinK || t == FuncTab::SecondMinK || t == FuncTab::Tick;
}
} // namespace

TFormClient::TFormClient(TFormMainAP* mainWindow, int windowNumber, QWidget* parent)
    : QWidget(parent)
    , m_main(mainWindow)
    , m_windowNumber(windowNumber)
    , m_circle(std::make_unique<C_CIRCLE_SHOW>())
{
    setObjectName(QStringLiteral("FormClient"));
    setFocusPolicy(Qt::StrongFocus);
    QFont f = mainFont();
    f.setPointSize(std::max(6, (width() + height()) / 200 + 6));
    setFont(f);
    buildTabs();
    setCaptions();
    setWindowTitle(QString::number(windowNumber + 1));
    m_circle->setWindow(this);
    m_circle->setStep([this] {
        if (activeTab() == FuncTab::Quote && m_quote->tick())
            m_quoteGrid->viewport()->update();
        else if (activeTab() == FuncTab::DayK)
            m_dayChart->animationStep();
    });
    if (m_main) {
        m_quote->setStockTable(&m_main->stockMaster()->table());
        m_quote->setDataFolder(m_main->workFolder());
        m_quote->setSaveInfo(m_main->saveInfo());
        m_quote->setOfflineMode(m_main->feedConnection()->offlineMode());
        m_dayChart->chart().setStockTable(&m_main->stockMaster()->table());
        m_dayChart->chart().setWorkFolder(m_main->workFolder());
    }
    applyChartSwitches();
}

TFormClient::~TFormClient()
{
    m_circle->suspend();
}

void TFormClient::buildTabs()
{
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
    QPalette headingColours = m_stockInfo->palette();
    headingColours.setColor(QPalette::Window, colorFromTColor(kHeadingColour));
    headingColours.setColor(QPalette::WindowText, Qt::black);
    m_stockInfo->setPalette(headingColours);
    m_listArea->layout()->addWidget(m_stockInfo);
    m_nameList = new StringGridStockName(m_listArea);
    m_nameList->setSimplifiedEdition(editions().simplifiedEdition);
    m_nameList->setSimplifiedInterface(editions().nonTraditionalLocale());
    m_listArea->layout()->addWidget(m_nameList);
    m_listArea->setMinimumWidth(160);
    if (m_main) {
        QAction* shared = m_main->mainMenu()->action(QStringLiteral("MenuStockListShowQuote"));
        m_nameList->setSharedPriceSwitch([shared] { return shared->isChecked(); });
        m_nameList->setPricesShown(shared->isChecked());
    }
    connect(m_nameList, &StringGridStockName::rowActivated, this, &TFormClient::onListActivated);
    connect(m_nameList, &StringGridStockName::rowClicked, this, [this] { m_pageAreaFlag = false; });
    connect(m_nameList, &StringGridStockName::visibleRowsChanged, this, &TFormClient::requestListPrices);
    connect(m_nameList, &StringGridStockName::layoutRequested, this, [this] { postAppMessage(this, kArrange); });
    connect(m_nameList, &StringGridStockName::spacePressed, this, &TFormClient::spaceKey);
    // Until the source buttons exist: the list sources with data, by menu.
    m_nameList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_nameList, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { showSourceMenu(m_nameList->mapToGlobal(at)); });
    m_tabs = new QTabWidget(m_split);
    m_tabs->setObjectName(QStringLiteral("PageControlFunc"));
    m_tabs->setTabPosition(QTabWidget::South);
    for (const TabText& t : kTabTexts) {
        auto* sheet = new QWidget(m_tabs);
        sheet->setObjectName(QLatin1String(t.objectName));
        sheet->setLayout(new QHBoxLayout);
        sheet->layout()->setContentsMargins(0, 0, 0, 0);
        if (t.tab == FuncTab::Quote) {
            m_quote = std::make_unique<C_QUOTE>();
            m_quote->setFont(mainFont());
            m_quoteGrid = new QuoteGridView(m_quote.get(), sheet);
            m_quoteGrid->setObjectName(QStringLiteral("StringGridQuote"));
            sheet->layout()->addWidget(m_quoteGrid);
            connect(m_quoteGrid, &QuoteGridView::topRowChanged, this, [this] { requestVisibleQuotes(); });
            connect(m_quoteGrid, &QuoteGridView::requestFlagRaised, this, [this] { requestVisibleQuotes(); });
            connect(m_quoteGrid, &QuoteGridView::rowActivated, this, [this] {
                takeQuoteSelection();
                activateTab(FuncTab::Tick);
            });
        } else if (t.tab == FuncTab::DayK) {
            m_dayChart = new DayChartView(editions().simplifiedEdition, sheet);
            sheet->layout()->addWidget(m_dayChart);
            connect(m_dayChart, &DayChartView::olderBarsRequested, this,
                [this] { send(codeRequest(11, "1", m_windowNumber)); });
            connect(m_dayChart, &DayChartView::switchesChanged, this, &TFormClient::takeChartSwitches);
            // The chart's own commands sit on its context menu.
            auto* saveProfit = new QAction(editionText("決策日  績效表", "决策日  绩效表"), m_dayChart);
            saveProfit->setObjectName(QStringLiteral("SpeedButtonSaveProfit"));
            connect(saveProfit, &QAction::triggered, this, [this] { SaveProfit(); });
            m_dayChart->addAction(saveProfit);
            m_dayChart->setContextMenuPolicy(Qt::ActionsContextMenu);
            m_dayChart->installEventFilter(this);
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
        m_pages.at(std::size_t(t.tab)) = sheet;
    }
    m_enabled.fill(true);
    // Tabs whose engines or pages are not available stay hidden.
    for (FuncTab hidden : { FuncTab::Trading, FuncTab::Announcement, FuncTab::Basic, FuncTab::Virtual }) {
        m_enabled.at(std::size_t(hidden)) = false;
        m_tabs->setTabVisible(m_tabs->indexOf(page(hidden)), false);
    }
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_split);
    m_tabs->setCurrentWidget(page(FuncTab::Quote));
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        if (m_changingTab)
            return;
        onTabChanging(m_previousTab);
        onTabChanged();
    });
}

void TFormClient::setCaptions()
{
    for (const TabText& t : kTabTexts) {
        QString caption = interfaceText(t.caption);
        if (t.tab == FuncTab::FirstMinK || t.tab == FuncTab::SecondMinK)
            caption = caption.arg(minutePeriod(t.tab));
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
    return tab == FuncTab::SecondMinK ? m_settings.secondMinute : m_settings.firstMinute;
}

int TFormClient::historyKind(FuncTab tab) const
{
    // The history keeps the chart and quote views; messages are not one.
    return tab == FuncTab::Msg ? kHistoryKindNone : funcTabIndex(tab);
}

void TFormClient::send(const AnalysisRequest& request)
{
    if (request.bytes.isEmpty())
        return;
    if (m_sent.size() >= kMaxSentKept)
        m_sent.removeFirst();
    m_sent.append(request);
    if (m_main && m_main->feedConnection())
        m_main->feedConnection()->SendRequest(request.bytes, request.longForm);
}

void TFormClient::LoadWindowSettings(bool restoreBounds)
{
    bool anyMaximized = false;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && sub->mdiArea()) {
        for (QMdiSubWindow* other : sub->mdiArea()->subWindowList())
            anyMaximized = anyMaximized || (other != sub && other->isMaximized());
    }
    m_settings = ClientWindowSettings::load(m_windowNumber, anyMaximized);
    m_quote->SetWindowNumber(m_windowNumber);
    applyChartSwitches();
    setCaptions();
    if (restoreBounds) {
        QWidget* frame = parentWidget() && m_mdiChild ? parentWidget() : this;
        if (m_settings.width && m_settings.height)
            frame->resize(*m_settings.width, *m_settings.height);
        frame->move(m_settings.left, m_settings.top);
        if (m_settings.maximized)
            frame->showMaximized();
    }
    // The last stock, looked up in the stock table.
    if (!m_settings.activeStockId.isEmpty() && m_main && m_main->stockMaster()) {
        const StockNameTable& table = m_main->stockMaster()->table();
        const STOCK_NAME* found = nullptr;
        const QByteArray id = m_settings.activeStockId;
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

void TFormClient::applyChartSwitches()
{
    // The window's stored switches are the day chart's display switches.
    KChartSwitches& sw = m_dayChart->chart().switches();
    sw.priceLine = m_settings.showCursorPrice;
    sw.buySellMarks = m_settings.showBSInfo;
    sw.auxiliaryMarks = m_settings.showAuxBSInfo;
    sw.headFundusMarks = m_settings.showHeadFundus;
    sw.decision = m_settings.showDecision;
    sw.trend = m_settings.showTrend == 1 || m_settings.showTrend == 3;
    sw.longTrend = m_settings.showTrend == 2 || m_settings.showTrend == 3;
    sw.energyMarks = m_settings.showEnergy;
    sw.storageMarks = m_settings.showStorageMark;
    sw.barTrend = m_settings.showBarTrend;
    sw.showVolume = m_settings.showVol;
    sw.storageMode = quint8(m_settings.stockEnergyCount);
    sw.barTrendMode = m_settings.stockBarTrendCount == 1 ? 1 : 0; // a mode of 0..1 kept as a count of 0..4
}

void TFormClient::takeChartSwitches()
{
    // The day chart's own controls changed a switch: the window keeps it.
    const KChartSwitches& sw = m_dayChart->chart().switches();
    m_settings.showVol = sw.showVolume;
    m_settings.stockEnergyCount = sw.storageMode;
    m_settings.stockBarTrendCount = sw.barTrendMode;
}

void TFormClient::SaveProfit()
{
    if (!m_dayChart || !m_main || !m_main->commonListForm())
        return;
    QStringList lines;
    m_dayChart->renderer().ExportDecisionPerformance(lines);
    TFormCommonList* list = m_main->commonListForm();
    list->setFixedRows(2);
    list->Fill(QStringLiteral("決策日  績效表"), lines, false);
}

void TFormClient::storeBounds()
{
    QWidget* frame = parentWidget() && m_mdiChild ? parentWidget() : this;
    if (frame->isMaximized() || frame->isMinimized())
        return;
    m_settings.left = frame->x();
    m_settings.top = frame->y();
    m_settings.width = std::max(ClientWindowSettings::kMinimumSize, frame->width());
    m_settings.height = std::max(ClientWindowSettings::kMinimumSize, frame->height());
}

void TFormClient::SaveWindowSettings()
{
    storeBounds();
    QWidget* frame = parentWidget() && m_mdiChild ? parentWidget() : this;
    m_settings.maximized = frame->isMaximized();
    if (m_current.code[0]) {
        m_settings.activeStockId = editions().simplifiedEdition
            ? QByteArray::number(m_current.kind) + ',' + m_current.subCodeText()
            : m_current.codeText();
    }
    const int index = funcTabIndex(activeTab());
    m_settings.activeFuncKey = index >= 0 ? index : ClientWindowSettings::kQuoteTabIndex;
    m_settings.save(m_windowNumber);
}

void TFormClient::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        postAppMessage(this, kFirstShow);
    }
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
    postAppMessage(this, kArrange);
}

bool TFormClient::currentStockKnown() const
{
    if (!m_current.code[0] || !m_main || !m_main->stockMaster() || !m_main->stockMaster()->ready())
        return false;
    return m_main->stockMaster()->table().FindStock(m_current.codeText()) != nullptr;
}

void TFormClient::RequestTabData(const QByteArray& code, bool force)
{
    const FuncTab tab = activeTab();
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
    if ((force || isChartTab(tab)) && (force || newTransactionStock) && tab != FuncTab::Quote) {
        const QByteArray text = "1;" + QByteArray::number(m_current.kind) + ';' + m_current.subCodeText() + ";-1;"
            + QByteArray::number(kTransactionCount) + ';';
        send(codeRequest(15, text, m_windowNumber));
        m_transactionStock = m_current;
    }
    switch (tab) {
    case FuncTab::Trading:
        send(m_profitMinute ? stockRequest(16, m_current, m_windowNumber, m_profitMinutePeriod)
                            : stockRequest(0, m_current, m_windowNumber));
        break;
    case FuncTab::DayK:
        if (m_main && m_main->feedConnection()->offlineMode()) {
            // Offline: the bars saved while online.
            m_dayChart->chart().clear();
            m_dayChart->chart().LoadDayCache(m_current);
        } else {
            send(stockRequest(0, m_current, m_windowNumber));
            // Empty until the new stock's bars arrive.
            if (std::memcmp(&m_dayChart->chart().stock(), &m_current, sizeof(STOCK_NAME)) != 0)
                m_dayChart->chart().clear();
        }
        m_dayChart->chart().setSaveInfo(m_main && m_main->saveInfo());
        m_dayChart->redraw();
        m_history.add(m_current, 0);
        break;
    case FuncTab::FirstMinK:
    case FuncTab::SecondMinK:
        send(codeRequest(tab == FuncTab::FirstMinK ? 1 : 2, code, m_windowNumber, minutePeriod(tab)));
        setCaptions();
        m_history.add(m_current, historyKind(tab));
        break;
    case FuncTab::Msg:
        send(codeRequest(3, code, m_windowNumber));
        break;
    case FuncTab::Tick:
        send(stockRequest(4, m_current, m_windowNumber));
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
}

void TFormClient::updateCaption()
{
    const QByteArray name = m_current.nameText();
    if (editions().simplifiedEdition) {
        const QByteArray code = m_current.codeText();
        const QByteArray category = CategoryName(PrefixLetter(quint8(code.isEmpty() ? 0 : code.at(0))), true);
        QString shownName = fromWire(name);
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
    if (!tabShown(tab))
        return;
    if (activeTab() == tab) {
        onTabChanging(tab);
        onTabChanged();
        return;
    }
    m_tabs->setCurrentWidget(page(tab)); // runs the tab change
}

void TFormClient::onTabChanging(FuncTab from)
{
    if (from == FuncTab::Quote && !m_keepCurrent)
        takeQuoteSelection();
    if (from == FuncTab::FirstMinK || from == FuncTab::SecondMinK) {
        m_profitMinute = true;
        m_profitMinutePeriod = minutePeriod(from);
    } else if (from != FuncTab::Trading) {
        m_profitMinute = false;
    }
}

void TFormClient::onTabChanged()
{
    const FuncTab tab = activeTab();
    m_pageAreaFlag = true;
    m_tabs->setFocus();
    if (tab == FuncTab::Quote) {
        m_quote->setRequestFlag();
        RefreshActiveChart();
        m_quoteGrid->setFocus();
    } else if (m_current.code[0])
        ShowStock(m_current.codeText());
    m_previousTab = tab;
    m_circle->resume();
}

void TFormClient::RefreshActiveChart()
{
    setCaptions();
    if (activeTab() == FuncTab::Quote) {
        m_quoteGrid->syncWithEngine();
        if (m_quote->requestFlag())
            requestVisibleQuotes();
    }
}

void TFormClient::ArrangeWindow()
{
    // The font follows the window's size; the list's rows follow the font.
    // The list, the tabs and their contents are placed by the layouts; the
    // toolbars that share the top edge come with the toolbars.
    const int size = std::max(1, (width() + height()) / kFontDivisor + 1);
    if (font().pointSize() != size) {
        QFont f = font();
        f.setPointSize(size);
        setFont(f);
    }
    m_nameList->setRowHeight(QFontMetrics(m_nameList->font()).height() + 3);
    m_stockInfo->setText(StringGridStockName::titleText(m_nameList->pricesShown(), editions().nonTraditionalLocale()));
}

bool TFormClient::eventFilter(QObject* watched, QEvent* event)
{
    // Only the chart images are watched: a click on one puts the window's
    // attention on the page area.
    if (event->type() == QEvent::MouseButtonPress)
        m_pageAreaFlag = true;
    return QWidget::eventFilter(watched, event);
}

void TFormClient::applyServiceAddresses()
{
    if (!m_main || !m_main->feedSession())
        return;
    const ServiceAddresses& a = m_main->feedSession()->serviceAddresses();
    const bool announcement = a.announcement.size() > 5;
    m_enabled.at(std::size_t(FuncTab::Announcement)) = announcement;
    m_tabs->setTabVisible(m_tabs->indexOf(page(FuncTab::Announcement)), announcement);
}

void TFormClient::firstShow()
{
    applyDisplayOptions();
    // The first list shown is the user's own.
    selectUserList(0);
    const std::optional<int> key = m_settings.activeFuncKey;
    m_quoteFirst = !key.has_value();
    postAppMessage(this, kActivateTab, key.value_or(ClientWindowSettings::kQuoteTabIndex));
    m_circle->resume();
}

void TFormClient::handOver(const STOCK_NAME& stock)
{
    if (stock.code[0]) {
        m_current = stock;
        if (activeTab() == FuncTab::Quote) {
            // The handed stock is what the tick tab shows, not the quote
            // grid's selected row.
            m_keepCurrent = true;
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
    if (!ok || function.size() != 2)
        return;
    if (n >= 20 && n <= 41)
        postAppMessage(this, 1053, 0x50000 + (n - 19) * 0x100);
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

void TFormClient::alert(const QString& text)
{
    if (!m_main)
        return;
    const QByteArray bytes = toWire(text);
    sendAppMessage(m_main, msg::kAlertText, std::intptr_t(bytes.constData()));
}

void TFormClient::takeList(const std::vector<STOCK_NAME>& records, const QString& emptyMessage)
{
    if (records.empty()) {
        // An empty source keeps the list it had.
        if (!emptyMessage.isEmpty())
            alert(emptyMessage);
        return;
    }
    FillNameList(records, false);
    postAppMessage(this, kArrange);
}

void TFormClient::selectUserList(int page)
{
    if (!m_main || !m_main->stockMaster() || !m_main->stockMaster()->ready()) {
        alert(listNotReadyMessage(editions().simplifiedEdition));
        return;
    }
    m_userListPage = std::clamp(page, 0, UserStockTable::kPages - 1);
    const ListSourceResult result = userListSource(m_main->feedSession()->userStocks().page(m_userListPage),
        m_main->stockMaster()->table(), editions().simplifiedEdition);
    if (result.fallBackToAllStocks) {
        selectAllStocks();
        return;
    }
    takeList(result.records, result.emptyMessage);
}

void TFormClient::selectAllStocks()
{
    if (!m_main || !m_main->stockMaster())
        return;
    StockMaster* master = m_main->stockMaster();
    const ListSourceResult result
        = allStocksSource(master->table(), editions().simplifiedEdition, [master] { return master->ready(); });
    takeList(result.records, result.emptyMessage);
}

void TFormClient::FillNameList(std::vector<STOCK_NAME> records, bool keep)
{
    m_listRecords = records;
    m_nameList->fillNameList(std::move(records), keep);
    if (keep)
        return;
    m_quote->SetList(m_listRecords.data(), int(m_listRecords.size()));
    m_quoteGrid->syncWithEngine();
    m_quoteGrid->scrollToTopRow(1);
    if (activeTab() == FuncTab::Quote) {
        m_quote->setRequestFlag();
        requestVisibleQuotes();
        m_quoteGrid->setFocus();
    }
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
    if (activeTab() != FuncTab::Quote)
        return;
    const QByteArray codes = m_quote->VisibleCodes();
    if (codes.size() > 4) {
        RequestTabData(codes, false);
        m_quote->clearRequestFlag();
    }
}

void TFormClient::takeQuoteSelection()
{
    if (const std::optional<STOCK_NAME> selected = m_quote->SelectedStock())
        m_current = *selected;
}

void TFormClient::onListActivated(const STOCK_NAME& record)
{
    m_current = record;
    if (activeTab() == FuncTab::Quote)
        activateTab(FuncTab::Tick);
    else
        ShowStock(m_current.codeText());
}

void TFormClient::takeSharedPriceSwitch()
{
    if (!m_main)
        return;
    // The service stops the prices of a list that no longer shows them.
    const bool shared = m_main->priceInNameList();
    if (m_nameList->pricesShown() && !shared)
        send(codeRequest(13, QByteArray(), m_windowNumber));
    m_nameList->setPricesShown(shared);
    postAppMessage(this, kArrange);
}

void TFormClient::applyDisplayOptions()
{
    if (!m_main)
        return;
    m_nameList->setSingleClick(m_main->singleClick());
    // The name list on the left, or on the right of the tabs.
    const bool right = m_main->stockNameRight();
    if ((m_split->indexOf(m_listArea) == 1) != right) {
        m_split->insertWidget(right ? 1 : 0, m_listArea);
        m_split->setStretchFactor(right ? 1 : 0, 0);
        m_split->setStretchFactor(right ? 0 : 1, 1);
    }
    postAppMessage(this, kArrange);
}

void TFormClient::requestListPrices()
{
    if (!m_nameList->pricesShown())
        return;
    const QByteArray text = m_nameList->priceRequestText();
    if (!text.isEmpty())
        send(codeRequest(13, text, m_windowNumber));
}

void TFormClient::toggleChangeDisplay()
{
    const bool percent = !C_QUOTE::percentChangeDisplay();
    C_QUOTE::setPercentChangeDisplay(percent);
    m_nameList->setPercentChange(percent);
    m_quote->HandleKey(Qt::Key_Space);
    m_quoteGrid->viewport()->update();
    if (m_nameList->pricesShown() && m_main)
        m_main->analysisWindows().PostToWindows(1527, 1, 0);
}

void TFormClient::showSourceMenu(const QPoint& at)
{
    if (!m_main || !m_main->stockMaster() || !m_main->feedSession())
        return;
    QMenu menu(this);
    const UserStockTable& user = m_main->feedSession()->userStocks();
    for (int page = 0; page < UserStockTable::kPages; ++page) {
        QString caption = fromWire(user.page(page).name);
        if (caption.isEmpty())
            caption = interfaceText("自選股") + QString::number(page + 1);
        menu.addAction(caption, this, [this, page] { selectUserList(page); });
    }
    menu.addSeparator();
    menu.addAction(interfaceText("全部商品"), this, [this] { selectAllStocks(); });
    // Industry groups from the account configuration.
    const QList<GroupMenuItem> groups = buildGroupMenu(
        grouptag::kClassAll, m_main->feedSession()->groupTable1(), m_main->feedSession()->groupTable2());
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

void TFormClient::selectCategoryTag(quint32 tag)
{
    showCategory(CategorySelector::groupTag(tag));
}

void TFormClient::showCategory(const CategorySelector& selector)
{
    if (!m_main || !m_main->stockMaster())
        return;
    StockMaster* master = m_main->stockMaster();
    const std::vector<STOCK_NAME> records
        = selectCategory(master->table(), selector, [master] { return master->ready(); });
    if (records.empty()) {
        const QByteArray text = emptyCategoryAlert(editions().simplifiedEdition);
        sendAppMessage(m_main, msg::kAlertText, std::intptr_t(text.constData()));
        return;
    }
    FillNameList(records, false);
    postAppMessage(this, kArrange);
}

void TFormClient::goBack()
{
    const std::optional<ViewHistory::Entry> entry = m_history.back(m_current, historyKind(activeTab()));
    if (!entry)
        return;
    m_current = entry->stock;
    postAppMessage(this, kActivateTab, entry->kind);
}

bool TFormClient::HandleKey(int key)
{
    if (!m_main || !m_main->feedSession() || !m_main->feedSession()->loggedIn())
        return false;
    FuncTab target;
    switch (key) {
    case Qt::Key_Escape:
        goBack();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Equal:
    case Qt::Key_Minus:
    case Qt::Key_Plus:
    case Qt::Key_Space:
        if (activeTab() == FuncTab::DayK)
            return m_dayChart->chartKey(key);
        return false;
    case Qt::Key_Comma:
    case Qt::Key_Period:
        if (activeTab() == FuncTab::DayK) {
            m_dayChart->renderer().StepMagnifier(key == Qt::Key_Comma ? 120 : -120);
            m_dayChart->update();
        }
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // The list activates the neighbouring row, which shows its stock.
        if (activeTab() != FuncTab::Quote && activeTab() != FuncTab::Announcement && activeTab() != FuncTab::Virtual)
            m_nameList->showAdjacent(key == Qt::Key_PageUp ? -1 : 1);
        return true;
    case Qt::Key_F2:
        target = FuncTab::Quote;
        if (activeTab() == target)
            return true;
        break;
    case Qt::Key_F3:
        target = FuncTab::FirstMinK;
        break;
    case Qt::Key_F4:
        target = FuncTab::SecondMinK;
        break;
    case Qt::Key_F5:
        target = FuncTab::DayK;
        break;
    case Qt::Key_F6:
        target = FuncTab::Msg;
        break;
    case Qt::Key_F7:
        target = FuncTab::Tick;
        break;
    case Qt::Key_F8:
        target = FuncTab::Trading;
        break;
    case Qt::Key_F9:
        target = FuncTab::Announcement;
        break;
    case Qt::Key_F10:
        target = FuncTab::Basic;
        break;
    case Qt::Key_F11:
        target = FuncTab::Virtual;
        break;
    default:
        return false;
    }
    if (!tabShown(target))
        return true;
    activateTab(target);
    return true;
}

void TFormClient::spaceKey()
{
    // The shared change display, then the active chart like any other key.
    toggleChangeDisplay();
    HandleKey(Qt::Key_Space);
}

void TFormClient::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        spaceKey();
        event->accept();
        return;
    }
    if (HandleKey(event->key()))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

bool TFormClient::event(QEvent* e)
{
    if (e->type() == AppMessage::eventType()) {
        const auto* m = static_cast<AppMessage*>(e);
        handleMessage(m->number(), m->wParam(), m->lParam());
        return true;
    }
    return QWidget::event(e);
}

void TFormClient::routePayload(const char* payload, int length, int code)
{
    // The payload is valid only during the send: work on a copy.
    const QByteArray copy(payload, length);
    if (code == 9) {
        if (weightPayloadForWindow(copy.constData(), int(copy.size()), m_windowNumber))
            Q_EMIT payloadRouted(Route::Drop, copy); // the small weight trend arrives with its engine
        return;
    }
    EngineSet engines;
    const Route route = routeTabPayload(code, copy.isEmpty() ? 0 : copy.at(0), activeTab(), engines);
    if (route == Route::Drop)
        return;
    if (route == Route::NamePriceUpdate) {
        m_nameList->applyPriceUpdate(copy.constData() + 1, int(copy.size()) - 1);
        return;
    }
    if (route == Route::DayKLoad || route == Route::DayKExtra || route == Route::DayKDecision) {
        routeDayPayload(route, copy);
        Q_EMIT payloadRouted(route, copy);
        return;
    }
    if (route == Route::QuotePage) {
        m_quote->LoadPage(copy.constData(), int(copy.size()));
        m_quoteGrid->viewport()->update();
    } else if (route == Route::QuoteUpdate) {
        m_quote->ApplyUpdate(copy.constData() + 1, int(copy.size()) - 1);
        m_quoteGrid->viewport()->update();
        if (m_quoteFirst) {
            // A first-time window opens on the quotes, then goes to the day chart.
            m_quoteFirst = false;
            Q_EMIT payloadRouted(route, copy);
            activateTab(FuncTab::DayK);
            return;
        }
    }
    Q_EMIT payloadRouted(route, copy);
}

void TFormClient::routeDayPayload(Route route, const QByteArray& payload)
{
    // Each load draws the chart when it should (a full load when the profit
    // values that follow it arrive): the window does not draw it again.
    C_K_CHART& chart = m_dayChart->chart();
    const QByteArray code = m_current.codeText();
    const char* data = payload.constData();
    const int length = int(payload.size());
    switch (route) {
    case Route::DayKLoad:
        m_dayChart->sizeControl()->setPosition(KChartSizeControl::kRest);
        chart.LoadDayFull(data, length, code);
        break;
    case Route::DayKExtra:
        chart.UpdateDayLive(data, length, code);
        break;
    case Route::DayKDecision: {
        if (length < 1)
            return;
        const int lead = quint8(data[0]);
        const char* rest = data + 1;
        const int restLength = length - 1;
        if (lead == 10)
            m_dayChart->sizeControl()->setPosition(KChartSizeControl::kRest);
        if (lead == 1)
            chart.LoadDayTextPage(rest, restLength, m_current);
        else if (lead == 10 || lead == 11 || lead == 12)
            chart.LoadDayCoded(rest, restLength, lead, m_current);
        else if (lead == 20)
            chart.SetProfitValuesCoded(rest, restLength);
        else if (lead == 100 || lead == 101)
            chart.LoadDayCompact(rest, restLength, lead, m_current);
        else
            return;
        break;
    }
    default:
        return;
    }
}

void TFormClient::handleMessage(int number, std::intptr_t wParam, std::intptr_t lParam)
{
    switch (number) {
    case msg::kMarketData: {
        // The length travels whole with the payload: the low 16 bits of
        // lParam cannot hold a payload of 64 KiB or more.
        const auto* view = reinterpret_cast<const BroadcastPayload*>(wParam);
        if (view && view->data && view->length > 0)
            routePayload(view->data, view->length, int(quint32(lParam) >> 16));
        break;
    }
    case msg::kMarketData1028:
    case msg::kMarketData1029:
        if (activeTab() == FuncTab::DayK && wParam) {
            const auto* view = reinterpret_cast<const BroadcastPayload*>(wParam);
            const QByteArray copy(view->data, view->length);
            if (number == msg::kMarketData1028)
                m_dayChart->chart().SetProfitValues(copy.constData(), int(copy.size()));
            else
                m_dayChart->chart().LoadEnergyValues(copy.constData(), int(copy.size()));
        }
        break;
    case kRefreshActiveChart:
        RefreshActiveChart();
        break;
    case kResetDayKSize:
        if (m_dayChart)
            m_dayChart->sizeControl()->setPosition(KChartSizeControl::kRest);
        break;
    case msg::kStockNamesLoaded:
        if (wParam != 13 && activeTab() == m_lastRequestTab && !m_lastRequestCode.isEmpty())
            RequestTabData(m_lastRequestCode, true);
        takeSharedPriceSwitch();
        break;
    case msg::kSize:
        applyDisplayOptions();
        break;
    case kHideTabHeaders:
    case kShowTabHeaders:
        m_tabs->tabBar()->setVisible(number == kShowTabHeaders);
        break;
    case msg::kStockNamesReady:
        applyServiceAddresses();
        break;
    case kFirstShow:
        firstShow();
        break;
    case msg::kLoadWindowSettings:
        if (const QVariant child = property("mdiChild"); child.isValid())
            m_mdiChild = child.toBool();
        LoadWindowSettings(wParam != 0);
        break;
    case kArrange:
        ArrangeWindow();
        break;
    case kActivateTab: {
        FuncTab tab = FuncTab::Quote;
        if (!funcTabFromIndex(int(wParam), tab) || !tabShown(tab))
            tab = FuncTab::Quote;
        activateTab(tab);
        break;
    }
    case kSetWindowState: {
        QWidget* frame = parentWidget() && m_mdiChild ? parentWidget() : this;
        if (lParam == 0)
            frame->showNormal();
        else if (lParam == 1)
            frame->showMinimized();
        else if (lParam == 2)
            frame->showMaximized();
        break;
    }
    case msg::kStockStates:
        if (m_main && m_main->stockMaster()) {
            m_nameList->refreshFromTable(m_main->stockMaster()->table());
            m_listRecords = m_nameList->rows().records();
        }
        break;
    case 1527:
        m_nameList->blinkTick(wParam != 0);
        break;
    case kGroupCodeClick:
        if (wParam && m_main && m_main->feedSession()) {
            const QByteArray code(reinterpret_cast<const char*>(wParam));
            const FeedSession* session = m_main->feedSession();
            const QList<GroupMenuItem> classes
                = buildGroupMenu(grouptag::kClassAll, session->groupTable1(), session->groupTable2());
            for (quint32 tag : tagsForGroupCode(classes, session->groupTable2(), code))
                selectCategoryTag(tag);
        }
        break;
    case kCodeEntryList:
        if (wParam && lParam > 0 && m_main && m_main->stockMaster()) {
            const auto* entries = reinterpret_cast<const CodeEntry*>(wParam);
            const std::vector<STOCK_NAME> records = codeEntryRecords(
                std::span<const CodeEntry>(entries, std::size_t(lParam)), m_main->stockMaster()->table());
            takeList(records, QString());
            QApplication::beep();
        }
        break;
    case kConnectionLost:
        // A new connection starts with nothing being sent to this window.
        m_quotePageCodes.clear();
        m_transactionStock = emptyStockName();
        break;
    case 1044:
        if (wParam == 0 && lParam == 1)
            alert(listEmptyMessage(ListSource::SelRealBSPlus, editions().simplifiedEdition));
        break;
    case 1053:
        if (m_main && m_main->feedSession()) {
            const QList<GroupMenuItem> classAll = buildGroupMenu(
                grouptag::kClassAll, m_main->feedSession()->groupTable1(), m_main->feedSession()->groupTable2());
            if (const std::optional<quint32> tag = resolveCategoryTag(quint32(wParam), classAll))
                selectCategoryTag(*tag);
        }
        break;
    case 1056:
        if (wParam && m_main && m_main->stockMaster()) {
            STOCK_NAME given;
            std::memcpy(&given, reinterpret_cast<const void*>(wParam), sizeof(STOCK_NAME));
            takeList(sameGroupRecords(given, m_main->stockMaster()->table()), QString());
        }
        break;
    case 1057:
        if (wParam) {
            const auto* list = reinterpret_cast<const HandedStockList*>(wParam);
            takeList(handedRecords(std::span<const STOCK_NAME>(list->data(), list->size())), QString());
        }
        break;
    case kMessageHandOver:
        if (wParam) {
            std::memcpy(&m_handedOver, reinterpret_cast<const void*>(wParam), sizeof(STOCK_NAME));
            handOver(m_handedOver);
        }
        break;
    default:
        break;
    }
}

void TFormClient::closeEvent(QCloseEvent* event)
{
    if (!m_closed) {
        m_closed = true;
        m_circle->suspend();
        // The board and the day bars are saved with their engines when
        // saving is on now.
        if (m_main) {
            m_quote->setSaveInfo(m_main->saveInfo());
            m_dayChart->chart().setSaveInfo(m_main->saveInfo());
        }
        SaveWindowSettings();
        send(clearContentRequest(m_windowNumber));
        if (m_main)
            postAppMessage(m_main, msg::kExtraWindowClosed, std::intptr_t(static_cast<QObject*>(this)));
    }
    QWidget::closeEvent(event);
}

} // namespace vxap
