// The analysis window's transaction panel: one panel that moves under
// whichever chart tab is active, with a splitter above it in each; its
// height as a share of the tab; the latest trades asked for when the stock
// changes, older ones when the trade list scrolls to them.

#include "analysis/core/DecisionSetupStore.h"
#include "analysis/ui/DayChartView.h"
#include "analysis/ui/MinuteChartView.h"
#include "analysis/ui/TFormClient.h"
#include "analysis/ui/TFormDecisionSetup.h"
#include "analysis/ui/TickChartView.h"
#include "analysis/ui/TransactionPanel.h"
#include "feed/core/AnalysisHost.h"
#include "feed/core/StockNameTable.h"
#include "foundation/Edition.h"
#include "foundation/EditionText.h"

#include <QApplication>
#include <QLayout>
#include <QSplitter>
#include <QTabWidget>

namespace vxap {

namespace {
// How many of the newest trades requestTransactions asks for when the stock changes.
constexpr int kLatestTrades = 500;
// The order matters: index i ties each tab to m_chartSplitters[i] and to the chart at the same
// index in buildTransactionPanel, and the panel starts under index 0.
constexpr FuncTab kChartTabs[] = { FuncTab::DayK, FuncTab::FirstMinK, FuncTab::SecondMinK, FuncTab::Tick };
} // namespace

// Linear search over kChartTabs; any tab not in that list returns nullptr, so
// placeTransactionPanel and setTransactionHeight do nothing while such a tab is active.
QSplitter* TFormClient::chartSplitter(FuncTab tab) const
{
    for (size_t i = 0; i < std::size(kChartTabs); ++i) {
        if (kChartTabs[i] == tab)
            return m_chartSplitters[i];
    }
    return nullptr;
}

// Wraps each chart tab's chart in its own vertical splitter, then creates the single transaction
// panel as the second child of the first splitter, so each splitter's sizes read {chart, panel}.
void TFormClient::buildTransactionPanel()
{
    QWidget* const charts[] = { m_dayChart, m_firstMin, m_secondMin, m_tickChart };
    for (size_t i = 0; i < std::size(kChartTabs); ++i) {
        QWidget* sheet = page(kChartTabs[i]);
        QWidget* chart = charts[i];
        // The chart leaves the sheet's layout before it moves into the splitter, which then takes
        // its place in that layout.
        sheet->layout()->removeWidget(chart);
        auto* splitter = new QSplitter(Qt::Vertical, sheet);
        splitter->setObjectName(kChartTabs[i] == FuncTab::Tick ? QStringLiteral("SplitterTick")
                                                               : QStringLiteral("SplitterTransaction%1").arg(i));
        // Neither the chart nor the panel can be dragged down to nothing.
        splitter->setChildrenCollapsible(false);
        splitter->addWidget(chart);
        sheet->layout()->addWidget(splitter);
        m_chartSplitters[i] = splitter;
        // A drag of the splitter is the user's new share of the tab.
        connect(splitter, &QSplitter::splitterMoved, this, [this, splitter] {
            // Only the splitter that now holds the panel records a share; a zero height would
            // divide by zero.
            if (!m_transaction || m_transaction->parentWidget() != splitter || splitter->height() <= 0)
                return;
            // Example: panel 200, handle 5, splitter 410 gives 205 * 100 / 410 = 50, truncated by
            // integer division.
            m_settings.transactionHeightPercent
                = std::clamp((m_transaction->height() + splitter->handleWidth()) * 100 / splitter->height(), 0, 100);
        });
    }
    // The panel starts under the first chart tab; placeTransactionPanel moves it later.
    m_transaction = new TransactionPanel(editions().simplifiedEdition, m_chartSplitters[0]);
    m_chartSplitters[0]->addWidget(m_transaction);
    m_transaction->chartImage()->installEventFilter(this);
    // Each text the panel asks for goes out with the same request code 15 and window number that
    // requestTransactions uses.
    connect(m_transaction, &TransactionPanel::requestsWanted, this, [this](const QList<QByteArray>& texts) {
        for (const QByteArray& text : texts)
            send(codeRequest(15, text, m_windowNumber));
    });
    connect(m_transaction, &TransactionPanel::heightWanted, this,
        [this](TransactionPanel::Height height) { setTransactionHeight(int(height)); });
    connect(m_transaction, &TransactionPanel::wizardWanted, this, &TFormClient::openDecisionSetup);
    connect(m_transaction, &TransactionPanel::cuesMade, this, [this](const QList<QByteArray>& texts) {
        for (const QByteArray& text : texts)
            m_host.showAlert(text);
    });
}

// addWidget moves the one panel out of its former splitter into the active tab's; the stored share
// then becomes pixels. Example: total 600, handle 4, share 30 gives 600 * 30 / 100 - 4 = 176, so
// sizes {420, 176} if kSplitterMinimum is below 176.
void TFormClient::placeTransactionPanel()
{
    QSplitter* splitter = chartSplitter(activeTab());
    if (!splitter || !m_transaction)
        return;
    if (m_transaction->parentWidget() != splitter) {
        splitter->addWidget(m_transaction);
        m_transaction->show();
    }
    const int total = splitter->height();
    // Before layout the splitter may have no height; the stored share waits for a later call.
    if (total <= 0)
        return;
    const int handle = splitter->handleWidth();
    const int panel = std::max(TransactionPanel::kSplitterMinimum,
        std::min(total - handle, total * m_settings.transactionHeightPercent / 100 - handle));
    splitter->setSizes({ std::max(0, total - handle - panel), panel });
}

// Turns a preset into a pixel height, stores it as a share and lets placeTransactionPanel apply
// it. Example: total 600, handle 4, Center gives 296, share 300 * 100 / 600 = 50, and placement
// gives back 296.
void TFormClient::setTransactionHeight(int which)
{
    QSplitter* splitter = chartSplitter(activeTab());
    if (!splitter || splitter->height() <= 0)
        return;
    const int total = splitter->height();
    const int handle = splitter->handleWidth();
    int panel = TransactionPanel::kSplitterMinimum;
    switch (TransactionPanel::Height(which)) {
    case TransactionPanel::Height::Max:
        panel = total - TransactionPanel::kSplitterMinimum - handle;
        break;
    case TransactionPanel::Height::Center:
        panel = total / 2 - handle;
        break;
    case TransactionPanel::Height::Min:
        break;
    }
    // In a short splitter Max or Center can fall below the minimum.
    panel = std::max(panel, TransactionPanel::kSplitterMinimum);
    m_settings.transactionHeightPercent = std::clamp((panel + handle) * 100 / total, 0, 100);
    placeTransactionPanel();
}

// On a stock change: clears the chart, sets the caption, reloads this window's stored setup for
// the stock, then asks for the latest trades; an empty request text sends nothing and leaves the
// chart out of its waiting state.
void TFormClient::requestTransactions()
{
    if (!m_transaction)
        return;
    m_transaction->resetChart();
    // "<category><sub-code> <name>"
    const QByteArray category = CategoryName(StockKind(m_current.kind), editions().simplifiedEdition);
    m_transaction->setStockCaption(QStringLiteral("%1%2 %3").arg(
        fromWire(category), QString::fromLatin1(m_current.subCodeText()), fromWire(m_current.nameText())));
    m_decisionSetup = loadDecisionSetup(m_windowNumber, m_current);
    m_transaction->chart().setDecisionSetup(m_decisionSetup);
    // The decision setup window follows the stock.
    if (m_decisionWindow && m_decisionWindow->isVisible()) {
        m_decisionWindow->hide();
        openDecisionSetup();
    }
    const QByteArray text = C_TRANSACTION_LIST::requestText(m_current, -1, kLatestTrades);
    if (text.isEmpty())
        return;
    send(codeRequest(15, text, m_windowNumber));
    m_transaction->chart().setWaiting(true);
}

// Needs a current stock (a non-zero first code byte). The window is made once and edits
// m_decisionSetup through a pointer; each open reloads the stored setup first, so edits not saved
// are dropped. SetMinStrategy runs before OpenForStock so the clamp there uses this stock kind's
// lowest strategy.
void TFormClient::openDecisionSetup()
{
    if (!m_transaction || !m_current.code[0])
        return;
    if (!m_decisionWindow) {
        m_decisionWindow = new TFormDecisionSetup(&m_host, this, this);
        m_decisionWindow->ApplyFont(QApplication::font().family());
    }
    m_decisionWindow->SetMinStrategy(lowestStrategy(m_current.kind));
    m_decisionSetup = loadDecisionSetup(m_windowNumber, m_current);
    m_transaction->chart().setDecisionSetup(m_decisionSetup);
    m_decisionWindow->OpenForStock(&m_decisionSetup, m_current);
    m_decisionWindow->show();
    m_decisionWindow->raise();
}

// Fixed object names; three of them match the wizard buttons built by
// TFormDecisionSetup::buildWizard.
QStringList TFormClient::triggerButtons()
{
    return { QStringLiteral("SpeedButtonWizard"), QStringLiteral("ButtonRunOrgAllTest"),
        QStringLiteral("ButtonRunTestAll"), QStringLiteral("ButtonOptimization"), QStringLiteral("RadioButtonOneWeek"),
        QStringLiteral("RadioButtonOneMonth"), QStringLiteral("ButtonHisSearch"), QStringLiteral("ToolButtonNameList"),
        QStringLiteral("SpeedButtonSmallTickStop"), QStringLiteral("ToolButtonAllStock") };
}

// Mode 0 is the user's own test, posted by runTest; mode 1 is a batch step, posted by batchTick.
// Either way the result goes back to TakeTestResult.
void TFormClient::runDecisionTest(int mode, int strategy)
{
    if (!m_transaction || !m_decisionWindow)
        return;
    const QByteArray result = vxap::runDecisionTest(m_transaction->chart(), m_decisionSetup, strategy);
    // A batch step leaves the panel alone: only the user's own test is
    // shown in its decision list.
    if (mode == 0)
        m_transaction->redraw();
    m_decisionWindow->TakeTestResult(result, mode);
}

// Save is posted as 1 by the Save button and 0 by the window's done. The 0 path drops unsaved
// edits, reloads the stored setup and reruns its strategy.
void TFormClient::storeDecisionSetup(bool save)
{
    if (save) {
        saveDecisionSetup(m_windowNumber, m_current, m_decisionSetup);
        return;
    }
    m_decisionSetup = loadDecisionSetup(m_windowNumber, m_current);
    if (m_transaction)
        m_transaction->chart().setDecisionSetup(m_decisionSetup);
    runDecisionTest(0, m_decisionSetup.strategy);
}

} // namespace vxap
