// The analysis window's keys: the function keys pick a tab, Esc goes back,
// the page keys walk the name list and the chart keys go to the day chart.

#include "analysis/core/C_QUOTE.h"
#include "analysis/ui/DayChartView.h"
#include "analysis/ui/MinuteChartView.h"
#include "analysis/ui/QuoteGridView.h"
#include "analysis/ui/StringGridStockName.h"
#include "analysis/ui/TFormClient.h"
#include "analysis/ui/TickChartView.h"
#include "feed/core/AnalysisHost.h"
#include "platform/AppMessage.h"

#include <QKeyEvent>

namespace vxap {

// Asks the history for the entry before m_current among entries of the active tab's history kind.
// With no such entry, neither the stock nor the tab changes. The tab switch is posted, not made
// here, so it happens when handleMessage takes kActivateTab; a tab that is not shown becomes Quote
// there.
void TFormClient::goBack()
{
    const std::optional<ViewHistory::Entry> entry = m_history.back(m_current, historyKind(activeTab()));
    if (!entry)
        return;
    m_current = entry->stock;
    postAppMessage(this, msg::kActivateTab, entry->kind);
}

bool TFormClient::HandleKey(int key)
{
    // While logged out every key returns false, so keyPressEvent hands it on to
    // QWidget::keyPressEvent.
    if (!m_host.loggedIn())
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
        // Chart keys go only to the active tab's chart. On a tab without a chart they return false
        // and reach the base class.
        switch (activeTab()) {
        case FuncTab::DayK:
            return m_dayChart->chartKey(key);
        case FuncTab::FirstMinK:
        case FuncTab::SecondMinK:
            return minuteChart(activeTab())->chartKey(key);
        case FuncTab::Tick:
            return m_tickChart->chartKey(key);
        default:
            return false;
        }
    case Qt::Key_Comma:
    case Qt::Key_Period:
        if (activeTab() == FuncTab::DayK) {
            // Comma steps the magnifier by +120 and period by -120. The key is consumed on every
            // tab, even where nothing happens.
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
        // F2 on the Quote tab stops here. The other function keys still call activateTab when
        // their tab is already active.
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
    // A hidden tab consumes the key and leaves the active tab unchanged.
    if (!tabShown(target))
        return true;
    activateTab(target);
    return true;
}

// Flips the change display kept in C_QUOTE, passes the new mode to the name list and Space to the
// quote engine, and repaints the grid. When the name list shows prices, it posts kBlinkTick(1, 0)
// to the analysis windows.
void TFormClient::toggleChangeDisplay()
{
    const bool percent = !C_QUOTE::percentChangeDisplay();
    C_QUOTE::setPercentChangeDisplay(percent);
    m_nameList->setPercentChange(percent);
    m_quote->HandleKey(Qt::Key_Space);
    m_quoteGrid->viewport()->update();
    if (m_nameList->pricesShown())
        m_host.postToAnalysisWindows(msg::kBlinkTick, 1, 0);
}

void TFormClient::spaceKey()
{
    // The shared change display, then the active chart like any other key.
    toggleChangeDisplay();
    // Space falls into the chart-key branch, so the active chart sees it too. The return value is
    // ignored.
    HandleKey(Qt::Key_Space);
}

void TFormClient::keyPressEvent(QKeyEvent* event)
{
    // Space is caught before HandleKey, so the display toggles and the key is accepted even while
    // logged out.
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

} // namespace vxap
