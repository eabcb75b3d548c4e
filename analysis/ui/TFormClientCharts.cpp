// The analysis window's minute and trend charts: the two minute tabs with
// their period toolbar and menu, the trend tab, and the small trend chart
// under the name list. Their payloads come here from the routing; offline
// they read the files saved while online.

#include "analysis/ui/MinuteChartView.h"
#include "analysis/ui/StringGridStockName.h"
#include "analysis/ui/TFormClient.h"
#include "analysis/ui/TickChartView.h"
#include "analysis/ui/WeightIndexPanel.h"
#include "feed/core/AnalysisHost.h"
#include "feed/core/StockNameTable.h"
#include "foundation/Edition.h"
#include "platform/AppMessage.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>

namespace vxap {

// Needs buildTabs to have run and m_listArea to exist, because each chart goes into its tab page's
// layout and the weight panel into the list area's layout; a page or area without a layout would
// be dereferenced as null here.
void TFormClient::buildIntradayCharts()
{
    const bool simplified = editions().simplifiedEdition;
    m_firstMin = new MinuteChartView(10, simplified, page(FuncTab::FirstMinK));
    m_firstMin->setObjectName(QStringLiteral("Image1MinK"));
    page(FuncTab::FirstMinK)->layout()->addWidget(m_firstMin);
    m_secondMin = new MinuteChartView(20, simplified, page(FuncTab::SecondMinK));
    m_secondMin->setObjectName(QStringLiteral("Image2MinK"));
    page(FuncTab::SecondMinK)->layout()->addWidget(m_secondMin);
    m_tickChart = new TickChartView(C_TICK_CHART::Full, simplified, page(FuncTab::Tick));
    m_tickChart->setObjectName(QStringLiteral("ImageTick"));
    page(FuncTab::Tick)->layout()->addWidget(m_tickChart);
    for (QWidget* chart :
        { static_cast<QWidget*>(m_firstMin), static_cast<QWidget*>(m_secondMin), static_cast<QWidget*>(m_tickChart) }) {
        // The window's eventFilter then sees the events of both minute charts and the tick chart.
        chart->installEventFilter(this);
    }
    // The right button on a minute chart or on a minute tab's header picks
    // the period.
    for (MinuteChartView* chart : { m_firstMin, m_secondMin }) {
        // The lambda captures its own chart, so the period menu opens at the clicked point mapped
        // from that chart to global coordinates.
        chart->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(chart, &QWidget::customContextMenuRequested, this,
            [this, chart](const QPoint& at) { showMinutePeriodMenu(chart->mapToGlobal(at)); });
    }
    m_tabs->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tabs->tabBar(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // tabAt gives -1 when the click hits no tab; sheet is then null and nothing happens, as on
        // any tab that is not a minute tab.
        const int index = m_tabs->tabBar()->tabAt(at);
        const QWidget* sheet = index < 0 ? nullptr : m_tabs->widget(index);
        if (sheet && (sheet == page(FuncTab::FirstMinK) || sheet == page(FuncTab::SecondMinK))) {
            // The clicked minute tab is activated first so that the menu's check mark and the
            // period it sets apply to that tab, not to the one that was active.
            if (m_tabs->currentWidget() != sheet)
                activateTab(sheet == page(FuncTab::FirstMinK) ? FuncTab::FirstMinK : FuncTab::SecondMinK);
            showMinutePeriodMenu(m_tabs->tabBar()->mapToGlobal(at));
        }
    });
    // One toolbar is built here and later moved between the two minute tabs by placeMinuteToolbar.
    m_minuteToolbar = buildMinuteToolbar();
    placeMinuteToolbar();

    // PanelWeightIndex: the small trend chart of two stocks, under the list.
    m_weightPanel = new WeightIndexPanel(m_listArea);
    // The small variant of the tick chart fills PanelWeightIndex.
    m_smallTick = new TickChartView(C_TICK_CHART::Small, simplified, m_weightPanel);
    m_smallTick->setObjectName(QStringLiteral("ImageWeightIndex"));
    m_weightPanel->setContent(m_smallTick);
    m_listArea->layout()->addWidget(m_weightPanel);
    m_weightPanel->setClientHeight(height());
    // smallTickSlid runs when a slide ends, not when it starts.
    connect(m_weightPanel, &WeightIndexPanel::slideFinished, this, &TFormClient::smallTickSlid);
}

void TFormClient::smallTickSlid(bool shown)
{
    // Kept in the settings so that SaveWindowSettings stores it; the arrangement is posted as a
    // message rather than run here, and the list prices are asked for again.
    m_settings.showSmallTick = shown;
    postAppMessage(this, msg::kArrange);
    requestListPrices();
}

QWidget* TFormClient::buildMinuteToolbar()
{
    auto* bar = new QToolBar;
    bar->setObjectName(QStringLiteral("ToolBarMinShortCut"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Eleven buttons in the strip: a compact font of its own, not the
    // window's, which grows with the window.
    QFont small = bar->font();
    small.setPointSize(9);
    bar->setFont(small);
    bar->setStyleSheet(QStringLiteral("QToolButton { padding: 0px 3px; }"));
    // One button per entry of kMinutePeriods, labelled like "5分"; a click sets that period and
    // beeps, which the menu's items do not.
    for (int minutes : ClientWindowSettings::kMinutePeriods) {
        auto* button = new QToolButton(bar);
        button->setObjectName(QStringLiteral("ToolButtonMinK%1m").arg(minutes));
        button->setText(interfaceText("%1分").arg(minutes));
        button->setProperty("Tag", minutes);
        // Clicking a period button leaves keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, minutes] {
            setActiveMinutePeriod(minutes);
            QApplication::beep();
        });
        bar->addWidget(button);
    }
    // It sits in the active minute chart's top strip (PanelToolbarMinK).
    bar->setFixedHeight(MinuteChartView::kTopPanelHeight);
    return bar;
}

void TFormClient::placeMinuteToolbar()
{
    // One toolbar for both minute tabs: it sits in the active one.
    const FuncTab tab = activeTab();
    MinuteChartView* chart = tab == FuncTab::SecondMinK ? m_secondMin : m_firstMin;
    QWidget* top = chart->topPanel();
    // RefreshActiveChart calls this on every tab change; the early return stops the toolbar from
    // being added again to the layout it is already in.
    if (m_minuteToolbar->parentWidget() == top)
        return;
    // A top panel gets a margin-less horizontal layout the first time the toolbar lands there.
    if (!top->layout()) {
        auto* layout = new QHBoxLayout(top);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // Reparenting takes the toolbar out of the other minute tab's strip; Qt hides a reparented
    // widget, hence the show.
    m_minuteToolbar->setParent(top);
    top->layout()->addWidget(m_minuteToolbar);
    m_minuteToolbar->show();
}

void TFormClient::showMinutePeriodMenu(const QPoint& globalPos)
{
    // PopupMenuSelMin: six groups of ten periods.
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PopupMenuSelMin"));
    const FuncTab tab = activeTab();
    // Outside a minute tab current is 0, which matches no item, so nothing is checked.
    const int current = tab == FuncTab::SecondMinK || tab == FuncTab::FirstMinK ? minutePeriod(tab) : 0;
    for (int group = 0; group < 6; ++group) {
        // Groups 0 to 5 give 1–10, 11–20 up to 51–60, the same 1..60 range setActiveMinutePeriod
        // accepts; numbers are padded to two places, so 5 reads " 5分線".
        const int first = group * 10 + 1;
        QMenu* sub = menu.addMenu(
            interfaceText("%1～%2 分線").arg(first, 2, 10, QLatin1Char(' ')).arg(first + 9, 2, 10, QLatin1Char(' ')));
        for (int minutes = first; minutes < first + 10; ++minutes) {
            QAction* action = sub->addAction(interfaceText("%1分線").arg(minutes, 2, 10, QLatin1Char(' ')));
            action->setCheckable(true);
            action->setChecked(minutes == current);
            connect(action, &QAction::triggered, this, [this, minutes] { setActiveMinutePeriod(minutes); });
        }
    }
    // exec blocks until an item is chosen or the menu is dismissed; the stack menu and its actions
    // go away on return.
    menu.exec(globalPos);
}

void TFormClient::setActiveMinutePeriod(int minutes)
{
    const FuncTab tab = activeTab();
    // Calls outside a minute tab, or with a period outside 1..60, change nothing.
    if ((tab != FuncTab::FirstMinK && tab != FuncTab::SecondMinK) || minutes < 1 || minutes > 60)
        return;
    (tab == FuncTab::SecondMinK ? m_settings.secondMinute : m_settings.firstMinute) = minutes;
    minuteChart(tab)->chart().setPeriod(minutes);
    minuteChart(tab)->redraw();
    setCaptions();
    // The tab change runs again (not forced): the new period's bars are asked
    // for, the transactions and the small chart of the same stock are not.
    if (m_current.code[0])
        RequestTabData(m_current.codeText(), false);
}

// Dereferences all four intraday charts, so it must run after buildIntradayCharts.
void TFormClient::applyIntradaySettings()
{
    for (MinuteChartView* chart : { m_firstMin, m_secondMin }) {
        chart->chart().setStockTable(&m_host.stockTable());
        chart->chart().setWorkFolder(m_host.workFolder());
    }
    m_firstMin->chart().setPeriod(minutePeriod(FuncTab::FirstMinK));
    m_secondMin->chart().setPeriod(minutePeriod(FuncTab::SecondMinK));
    for (TickChartView* chart : { m_tickChart, m_smallTick }) {
        chart->chart().setStockTable(&m_host.stockTable());
        chart->chart().setWorkFolder(m_host.workFolder());
    }
}

void TFormClient::requestMinuteData(FuncTab tab, const QByteArray& code)
{
    MinuteChartView* view = minuteChart(tab);
    C_K_CHART_MIN& chart = view->chart();
    // The chart's period is reset only when it differs from the tab's stored one.
    if (chart.period() != minutePeriod(tab))
        chart.setPeriod(minutePeriod(tab));
    chart.setSaveInfo(m_host.saveInfo());
    // Offline nothing is sent; the cache is read for m_current, not for the code argument.
    if (m_host.offlineMode()) {
        // Offline: the bars saved while online.
        chart.clear();
        chart.LoadMinuteCache(m_current);
        view->redraw();
        return;
    }
    // Request 1 serves the first minute tab and 2 the second, carrying the window number and the
    // tab's period.
    send(codeRequest(tab == FuncTab::FirstMinK ? 1 : 2, code, m_windowNumber, minutePeriod(tab)));
    // Empty until the new stock's bars arrive.
    if (std::memcmp(&chart.stock(), &m_current, sizeof(STOCK_NAME)) != 0) {
        chart.clear();
        view->redraw();
    }
}

void TFormClient::requestTickData()
{
    C_TICK_CHART& chart = m_tickChart->chart();
    if (m_host.offlineMode()) {
        chart.clear();
        chart.LoadTickCache(m_current);
        m_tickChart->redraw();
        return;
    }
    // Request 4 carries the current stock itself rather than its code text.
    send(stockRequest(4, m_current, m_windowNumber));
    if (std::memcmp(&chart.series().stock(), &m_current, sizeof(STOCK_NAME)) != 0) {
        chart.clear();
        m_tickChart->redraw();
    }
}

void TFormClient::requestSmallTicks(bool force)
{
    // Nothing happens before the small chart exists or without a current stock.
    if (!m_smallTick || !m_current.code[0])
        return;
    // m_smallStock is set before anything is sent, so a later unforced call for the same stock is
    // skipped even if the answer has not yet arrived.
    if (!force && std::memcmp(&m_smallStock, &m_current, sizeof(STOCK_NAME)) == 0)
        return;
    m_smallStock = m_current;
    C_TICK_CHART& chart = m_smallTick->chart();
    if (m_host.offlineMode()) {
        // The upper half is the window's stock; the lower keeps what it has.
        chart.series(C_TICK_CHART::Upper).clear();
        chart.LoadTickCache(m_current, C_TICK_CHART::Upper);
        m_smallTick->redraw();
        return;
    }
    // Request 9 asks for the small trend chart's data.
    send(stockRequest(9, m_current, m_windowNumber));
}

void TFormClient::routeIntradayPayload(Route route, const QByteArray& payload)
{
    // Payloads are applied to the stock current when they arrive, not the one they were requested
    // for.
    const QByteArray code = m_current.codeText();
    const char* bytes = payload.constData();
    const int length = int(payload.size());
    switch (route) {
    case Route::FirstMinKLoad:
    case Route::SecondMinKLoad:
    case Route::FirstMinKExtra:
    case Route::SecondMinKExtra: {
        // Load and live update of either tab share this branch; the route picks the chart.
        const bool second = route == Route::SecondMinKLoad || route == Route::SecondMinKExtra;
        C_K_CHART_MIN& chart = (second ? m_secondMin : m_firstMin)->chart();
        chart.setServiceVersion(m_host.serviceVersion());
        chart.setSaveInfo(m_host.saveInfo());
        // A full load waits for its storage values to draw; a live update
        // draws itself.
        if (route == Route::FirstMinKLoad || route == Route::SecondMinKLoad)
            chart.LoadMinuteFull(bytes, length, code);
        else
            chart.UpdateMinuteLive(bytes, length, code);
        break;
    }
    case Route::TickLoad:
        // A failed tick load is neither drawn nor saved; a good one is cached only while the
        // host's saveInfo is set.
        if (m_tickChart->chart().LoadTicks(bytes, length, code)) {
            m_tickChart->redraw();
            if (m_host.saveInfo())
                m_tickChart->chart().SaveTickCache();
        }
        break;
    default:
        break;
    }
}

void TFormClient::routeSmallTicks(const QByteArray& payload)
{
    C_TICK_CHART& chart = m_smallTick->chart();
    // A failed load leaves the chart as it was and saves nothing.
    if (!chart.LoadSmallTicks(payload.constData(), int(payload.size())))
        return;
    m_smallTick->redraw();
    if (!m_host.saveInfo())
        return;
    // "window;half;": the half that was loaded is saved.
    const QList<QByteArray> head = payload.left(32).split(';');
    const bool lower = head.size() > 2 && head.at(1).trimmed().toInt() != 0;
    chart.SaveTickCache(lower ? C_TICK_CHART::Lower : C_TICK_CHART::Upper);
}

void TFormClient::routeMinuteStorage(bool second, const QByteArray& payload)
{
    C_K_CHART_MIN& chart = (second ? m_secondMin : m_firstMin)->chart();
    chart.setServiceVersion(m_host.serviceVersion());
    chart.setSaveInfo(m_host.saveInfo());
    // The stored values complete a full minute load started by the 1 or 2 payload.
    chart.LoadMinuteStorage(payload.constData(), int(payload.size()));
}

} // namespace vxap
