// The analysis window's messages: the market data the main window sends,
// the broadcasts it posts, and the window's own queued steps.

#include "analysis/core/C_QUOTE.h"
#include "analysis/core/ListSources.h"
#include "analysis/ui/DayChartView.h"
#include "analysis/ui/FuncButtons.h"
#include "analysis/ui/FuncToolBar.h"
#include "analysis/ui/QuoteGridView.h"
#include "analysis/ui/StringGridStockName.h"
#include "analysis/ui/TFormClient.h"
#include "analysis/ui/TradingView.h"
#include "analysis/ui/TransactionPanel.h"
#include "feed/core/AnalysisHost.h"
#include "feed/core/MessageDispatcher.h"
#include "foundation/Edition.h"
#include "platform/AppMessage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTabBar>
#include <QTabWidget>

#include <cstring>
#include <span>

namespace vxap {

bool TFormClient::event(QEvent* e)
{
    // Posted AppMessages are consumed here. Every other event takes the QWidget path.
    if (e->type() == AppMessage::eventType()) {
        handleMessage(*static_cast<const AppMessage*>(e));
        return true;
    }
    return QWidget::event(e);
}

void TFormClient::routePayload(const char* payload, int length, int code)
{
    // The payload is valid only during the send: work on a copy.
    const QByteArray copy(payload, length);
    // Code 9 bypasses routeTabPayload. Only a weight payload meant for this window number is used;
    // it is then announced with Route::Drop.
    if (code == 9) {
        if (weightPayloadForWindow(copy.constData(), int(copy.size()), m_windowNumber)) {
            routeSmallTicks(copy);
            Q_EMIT payloadRouted(Route::Drop, copy);
        }
        return;
    }
    EngineSet engines;
    // The flags tell the router which engines exist. Profit-minute data depends on the trading
    // view as well.
    engines.transaction = m_transaction != nullptr;
    engines.trading = m_tradingView != nullptr;
    engines.profitMin = m_tradingView != nullptr;
    // The first payload byte (0 for an empty payload), the active tab and the existing engines
    // choose the route.
    const Route route = routeTabPayload(code, copy.isEmpty() ? 0 : copy.at(0), activeTab(), engines);
    if (route == Route::Drop)
        return;
    if (route == Route::TransactionLoad) {
        m_transaction->load(copy, m_current);
        Q_EMIT payloadRouted(route, copy);
        return;
    }
    if (route == Route::NamePriceUpdate) {
        // The leading byte is skipped. This route emits no payloadRouted signal.
        m_nameList->applyPriceUpdate(copy.constData() + 1, int(copy.size()) - 1);
        return;
    }
    if (route == Route::FirstMinKLoad || route == Route::SecondMinKLoad || route == Route::FirstMinKExtra
        || route == Route::SecondMinKExtra || route == Route::TickLoad) {
        routeIntradayPayload(route, copy);
        Q_EMIT payloadRouted(route, copy);
        return;
    }
    if (route == Route::TradingDayLoad || route == Route::TradingExtra || route == Route::TradingDecision
        || route == Route::ProfitMinLoad) {
        routeTradingPayload(route, copy);
        Q_EMIT payloadRouted(route, copy);
        return;
    }
    if (route == Route::DayKLoad || route == Route::DayKExtra || route == Route::DayKDecision) {
        routeDayPayload(route, copy);
        Q_EMIT payloadRouted(route, copy);
        return;
    }
    // The board takes the quotes now and draws them on its next frame.
    if (route == Route::QuotePage) {
        m_quote->LoadPage(copy.constData(), int(copy.size()));
    } else if (route == Route::QuoteUpdate) {
        m_quote->ApplyUpdate(copy.constData() + 1, int(copy.size()) - 1);
        // This happens once per window. The signal is emitted before the switch to the day chart,
        // so listeners see the quote payload while Quote is still active.
        if (m_quoteFirst) {
            // A first-time window opens on the quotes, then goes to the day chart.
            m_quoteFirst = false;
            Q_EMIT payloadRouted(route, copy);
            activateTab(FuncTab::DayK);
            return;
        }
    }
    // QuotePage, and any route not handled above, is announced here.
    Q_EMIT payloadRouted(route, copy);
}

void TFormClient::routeDayPayload(Route route, const QByteArray& payload)
{
    // Each load draws the chart when it should (a full load when the profit
    // values that follow it arrive): the window does not draw it again.
    C_K_CHART& chart = m_dayChart->chart();
    const QByteArray code = m_current.codeText();
    const char* bytes = payload.constData();
    const int length = int(payload.size());
    switch (route) {
    case Route::DayKLoad:
        // A full load resets the size control before loading, as lead 10 does below.
        m_dayChart->sizeControl()->setPosition(KChartSizeControl::kRest);
        chart.LoadDayFull(bytes, length, code);
        break;
    case Route::DayKExtra:
        chart.UpdateDayLive(bytes, length, code);
        break;
    case Route::DayKDecision: {
        // The lead byte picks the loader: 1 text page, 10..12 coded, 20 profit values, 100/101
        // compact. For example, {10, ...} resets the size and calls LoadDayCoded with length - 1
        // bytes and lead 10. An empty payload or other leads does nothing.
        if (length < 1)
            return;
        const int lead = quint8(bytes[0]);
        const char* rest = bytes + 1;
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

void TFormClient::routeTradingPayload(Route route, const QByteArray& payload)
{
    const char* bytes = payload.constData();
    const int length = int(payload.size());
    if (route == Route::ProfitMinLoad) {
        // It beeps and refreshes only when Load reports success.
        if (m_tradingView->profitMin().Load(bytes, length, m_current)) {
            m_tradingView->refreshProfitMin();
            QApplication::beep();
        }
        return;
    }
    C_K_TRADING& trading = m_tradingView->trading();
    if (route == Route::TradingDayLoad) {
        trading.LoadDayData(bytes, length, m_current.codeText());
    } else if (route == Route::TradingExtra) {
        trading.LoadExtraData(bytes, length, m_current.codeText());
    } else if (route == Route::TradingDecision) {
        // An empty decision payload returns before the refresh. The other trading loads always
        // refresh.
        if (length < 1)
            return;
        trading.LoadDecisionData(bytes + 1, length - 1, quint8(bytes[0]), m_current);
    }
    m_tradingView->refreshTrading();
}

void TFormClient::handleMessage(const AppMessage& message)
{
    const int number = message.number();
    const std::intptr_t wParam = message.wParam();
    const std::intptr_t lParam = message.lParam();
    switch (number) {
    case msg::kDecisionRun:
        runDecisionTest(int(wParam), int(lParam));
        return;
    case msg::kDecisionStore:
        storeDecisionSetup(wParam == 1);
        return;
    case msg::kMarketData: {
        // The length travels whole with the payload: the low 16 bits of
        // lParam cannot hold a payload of 64 KiB or more.
        const auto* view = message.sentPointer<BroadcastPayload>();
        if (view && view->data && view->length > 0)
            routePayload(view->data, view->length, int(quint32(lParam) >> 16));
        break;
    }
    case msg::kMarketData1028:
    case msg::kMarketData1029:
        // Profit (1028) or energy (1029) values go only to the day chart or the trading view,
        // whichever is active, and are dropped on other tabs. Only the trading view is refreshed
        // here.
        if (const auto* view = message.sentPointer<BroadcastPayload>(); view && activeTab() == FuncTab::DayK) {
            const QByteArray copy(view->data, view->length);
            if (number == msg::kMarketData1028)
                m_dayChart->chart().SetProfitValues(copy.constData(), int(copy.size()));
            else
                m_dayChart->chart().LoadEnergyValues(copy.constData(), int(copy.size()));
        } else if (view && activeTab() == FuncTab::Trading) {
            const QByteArray copy(view->data, view->length);
            if (number == msg::kMarketData1028)
                m_tradingView->trading().SetProfitValues(copy.constData(), int(copy.size()));
            else
                m_tradingView->trading().LoadEnergyValues(copy.constData(), int(copy.size()));
            m_tradingView->refreshTrading();
        }
        break;
    case msg::kMarketData1030:
    case msg::kMarketData1031:
        // Storage values reach the minute charts whatever tab is active.
        if (const auto* view = message.sentPointer<BroadcastPayload>(); view && view->data && view->length > 0)
            routeMinuteStorage(number == msg::kMarketData1031, QByteArray(view->data, view->length));
        break;
    case msg::kRefreshActiveChart:
        // The stored setup is taken before the refresh, so the chart draws with it.
        takeStoredSetup();
        RefreshActiveChart();
        break;
    case msg::kResetDayKSize:
        if (m_dayChart)
            m_dayChart->sizeControl()->setPosition(KChartSizeControl::kRest);
        break;
    case msg::kStockNamesLoaded:
        // kStockNamesLoaded repeats the last tab request when wParam is not 13, the same tab is
        // still active and a code was requested. The price switch is taken in every case.
        if (wParam != 13 && activeTab() == m_lastRequestTab && !m_lastRequestCode.isEmpty())
            RequestTabData(m_lastRequestCode, true);
        takeSharedPriceSwitch();
        break;
    case msg::kSize:
        applyDisplayOptions();
        break;
    case msg::kHideFuncToolBar:
    case msg::kShowFuncToolBar:
        m_funcBar->setVisible(number == msg::kShowFuncToolBar);
        ArrangeWindow();
        break;
    case msg::kHideTabHeaders:
    case msg::kShowTabHeaders:
        // A checked button means the headers are hidden. Setting it here keeps it in step when the
        // message comes from elsewhere than the button.
        m_tabs->tabBar()->setVisible(number == msg::kShowTabHeaders);
        if (auto* b = findChild<QAbstractButton*>(QStringLiteral("SpeedButtonSwitchFuncBar")))
            b->setChecked(number == msg::kHideTabHeaders);
        placeChartButtons();
        break;
    case msg::kRenewHints:
        renewHints();
        break;
    case msg::kStockNamesReady:
        applyServiceAddresses();
        // A new login: the market may have closed meanwhile.
        applyChartSwitches();
        break;
    case msg::kScreeningArrived:
        m_funcButtons->showScreeningResults();
        break;
    case msg::kFirstShow:
        firstShow();
        break;
    case msg::kLoadWindowSettings:
        // The mdiChild property is read only when it is set. Otherwise the earlier value stays.
        if (const QVariant child = property("mdiChild"); child.isValid())
            m_mdiChild = child.toBool();
        LoadWindowSettings(wParam != 0);
        break;
    case msg::kArrange:
        ArrangeWindow();
        break;
    case msg::kActivateTab: {
        FuncTab tab = FuncTab::Quote;
        // An unknown index or a hidden tab falls back to Quote. This covers tabs posted by goBack.
        if (!funcTabFromIndex(int(wParam), tab) || !tabShown(tab))
            tab = FuncTab::Quote;
        activateTab(tab);
        break;
    }
    case msg::kWindowState: {
        // The parent is resized only for an MDI child that has one. lParam 0, 1 and 2 mean normal,
        // minimized and maximized; other values are ignored.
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
        m_nameList->refreshFromTable(m_host.stockTable());
        // The records are read back from the list so that m_listRecords matches what the list
        // shows after the refresh.
        m_listRecords = m_nameList->rows().records();
        break;
    case msg::kBlinkTick:
        m_nameList->blinkTick(wParam != 0);
        break;
    case msg::kGroupCodeClick:
        if (const char* text = message.sentPointer<char>()) {
            const QByteArray code(text);
            const QList<GroupMenuItem> classes
                = buildGroupMenu(grouptag::kClassAll, m_host.groupTable1(), m_host.groupTable2());
            // Every tag found for the code is selected in turn, so the last one stays shown.
            for (quint32 tag : tagsForGroupCode(classes, m_host.groupTable2(), code))
                selectCategoryTag(tag);
        }
        break;
    case msg::kCodeEntryList:
        // lParam is the entry count, and a count of zero or less ignores the message. The beep
        // sounds even when no record matched and the list was kept.
        if (const auto* entries = message.sentPointer<CodeEntry>(); entries && lParam > 0) {
            const std::vector<STOCK_NAME> records
                = codeEntryRecords(std::span<const CodeEntry>(entries, std::size_t(lParam)), m_host.stockTable());
            takeList(records, QString());
            QApplication::beep();
        }
        break;
    case msg::kConnectionLost:
        // A new connection starts with nothing being sent to this window.
        m_quotePageCodes.clear();
        m_transactionStock = emptyStockName();
        m_funcButtons->applyCommonStockLists();
        break;
    case msg::kShowMessagePage:
        // Only wParam 0 with lParam 1 shows the empty-list message for SelRealBSPlus.
        if (wParam == 0 && lParam == 1)
            alert(listEmptyMessage(ListSource::SelRealBSPlus, editions().simplifiedEdition));
        break;
    case msg::kSelectCategory: {
        const QList<GroupMenuItem> classAll
            = buildGroupMenu(grouptag::kClassAll, m_host.groupTable1(), m_host.groupTable2());
        // Resolves codes such as handOver's 0x50100. A code that resolves to no tag is ignored.
        if (const std::optional<quint32> tag = resolveCategoryTag(quint32(wParam), classAll))
            selectCategoryTag(*tag);
        break;
    }
    case msg::kSameCategoryList:
        if (const char* record = message.sentPointer<char>()) {
            STOCK_NAME given;
            // Exactly sizeof(STOCK_NAME) bytes are read from the pointer.
            std::memcpy(&given, record, sizeof(STOCK_NAME));
            takeList(sameGroupRecords(given, m_host.stockTable()), QString());
        }
        break;
    case msg::kShowStockList: {
        // The records' bytes; a trailing part of a record is not one.
        const QByteArray bytes = message.payloadBytes();
        // Whole records only: bytes holding two and a half records give two, and fewer bytes than
        // one record give nothing.
        std::vector<STOCK_NAME> list(std::size_t(bytes.size()) / sizeof(STOCK_NAME));
        std::memcpy(list.data(), bytes.constData(), list.size() * sizeof(STOCK_NAME));
        if (!list.empty())
            takeList(handedRecords(std::span<const STOCK_NAME>(list.data(), list.size())), QString());
        break;
    }
    case msg::kShowStockOrFunction:
        if (const char* record = message.sentPointer<char>()) {
            // The record is kept in m_handedOver before handOver. The payload form is used only
            // without a pointer and when it is exactly one record long.
            std::memcpy(&m_handedOver, record, sizeof(STOCK_NAME));
            handOver(m_handedOver);
        } else if (const QByteArray bytes = message.payloadBytes(); bytes.size() == qsizetype(sizeof(STOCK_NAME))) {
            std::memcpy(&m_handedOver, bytes.constData(), sizeof(STOCK_NAME));
            handOver(m_handedOver);
        }
        break;
    default:
        break;
    }
}

} // namespace vxap
