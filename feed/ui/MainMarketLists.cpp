/*
 * Keeps the market-list model and, for each list and each information slot, one dialog (all
 * children of the window) showing what the model holds. attach() hands the model to the payload
 * routes, whose callbacks refresh the matching dialog or report a screening result. replay()
 * refills the model from saved files and refreshes every dialog. Menu actions send the list's
 * request through the host when that callback is set, prepare the model, refresh the dialog, then
 * show and raise it.
 */
#include "feed/ui/MainMarketLists.h"

#include "feed/core/MarketListRoutes.h"
#include "feed/core/StockNameTable.h"
#include "feed/ui/TOKBottomDlgBSInfo.h"
#include "feed/ui/TOKBottomDlgEnergy.h"
#include "foundation/Edition.h"
#include "foundation/EditionText.h"
#include "platform/AppMessage.h"
#include "platform/widgets/UserPrompter.h"

namespace vxap {

// The model is built from the edition flags; the host callbacks are moved in and kept for the
// object's lifetime.
MainMarketLists::MainMarketLists(QWidget* window, const StockNameTable& table, Host host)
    : QObject(window)
    , m_window(window)
    , m_table(table)
    , m_host(std::move(host))
    , m_lists(editions().simplifiedEdition, editions().nonTraditionalLocale())
{
    // Every list dialog offers a row's stock to a user list through the host's callback.
    for (auto& dialog : m_listDialogs) {
        dialog = new TOKBottomDlgEnergy(window);
        dialog->setAddToUserList(m_host.addToUserList);
    }
    for (int i = 0; i < MarketLists::kInfoDialogCount; ++i) {
        auto* dialog = new TOKBottomDlgBSInfo(window);
        m_infoDialogs.at(std::size_t(i)) = dialog;
        dialog->setAddToUserList(m_host.addToUserList);
        // i is captured by value, so each information dialog records its own row selection in the
        // model under its own index.
        connect(
            dialog, &TOKBottomDlgBSInfo::rowSelected, this, [this, i](int row) { m_lists.setInfoSelection(i, row); });
    }
    // The fifth is the screening results' list from the start, not shown.
    m_lists.prepareScreeningList();
    // Filling every dialog here means a dialog shown before any payload arrives still shows the
    // model's starting contents.
    for (int i = 0; i < MarketLists::kListDialogCount; ++i)
        refreshList(i);
    for (int i = 0; i < MarketLists::kInfoDialogCount; ++i)
        refreshInfo(i);
}

MainMarketLists::~MainMarketLists() = default;

// The callbacks capture this and reach dialogs created in the constructor, so the routes may fire
// at any time after this call.
void MainMarketLists::attach(MessageDispatcher& dispatcher)
{
    MarketListEvents events;
    events.listChanged = [this](int dialog) { refreshList(dialog); };
    events.infoChanged = [this](int dialog) { refreshInfo(dialog); };
    events.screeningArrived = [this](int count) { screeningArrived(count); };
    routeMarketLists(dispatcher, m_lists, m_table, std::move(events));
}

void MainMarketLists::replay(const DataFiles& files)
{
    // The model is read back first; refreshing before this would show the old contents.
    m_lists.replay(files, m_table);
    for (int i = 0; i < MarketLists::kListDialogCount; ++i)
        refreshList(i);
    for (int i = 0; i < MarketLists::kInfoDialogCount; ++i)
        refreshInfo(i);
}

void MainMarketLists::refreshList(int dialog)
{
    // An index outside the dialog range is ignored; listDialog() uses at(), which would throw
    // std::out_of_range.
    if (dialog >= 0 && dialog < MarketLists::kListDialogCount) {
        listDialog(dialog)->refresh(m_lists.listDialog(dialog));
    }
}

void MainMarketLists::refreshInfo(int dialog)
{
    if (dialog >= 0 && dialog < MarketLists::kInfoDialogCount)
        infoDialog(dialog)->refresh(m_lists.infoDialog(dialog));
}

void MainMarketLists::screeningArrived(int count)
{
    // With the offline callback set and returning true, a screening result shows nothing at all.
    if (m_host.offline && m_host.offline())
        return;
    const QString caption = m_lists.screeningCaption();
    // With a count above zero the user is asked, defaulting to No; only a Yes posts the arrival
    // message, with both parameters 0, when the post callback is set. A count of zero or less only
    // informs.
    if (count > 0) {
        if (m_host.prompter->askYesNo(m_window, m_lists.screeningQuestion(), caption, false)
            && m_host.postToAnalysisWindows)
            m_host.postToAnalysisWindows(msg::kScreeningArrived, 0, 0);
    } else {
        m_host.prompter->inform(m_window, m_lists.screeningNothingFound(), caption);
    }
}

void MainMarketLists::showListDialog(int dialog)
{
    // Only realtime energy and the two pick lists send a request; every other list dialog is
    // filled from the model alone.
    if (dialog < 0 || dialog >= MarketLists::kListDialogCount)
        return;
    if (m_host.sendTextRequest) {
        if (dialog == MarketLists::kEnergyReal)
            m_host.sendTextRequest(kRequestRealEnergy, "Request realtime energy");
        // The two list words are the service's own, in the edition's code page.
        if (dialog == MarketLists::kPickEnd || dialog == MarketLists::kPickReal) {
            // The word depends on which pick list is shown and goes through toWire before being
            // appended to the request text.
            const QString word = QString::fromUtf8(dialog == MarketLists::kPickEnd ? "盤後" : "即時");
            m_host.sendTextRequest(kRequestSelectStock, QByteArray("Request select stock ") + toWire(word));
        }
    }
    m_lists.prepareListDialog(dialog);
    refreshList(dialog);
    listDialog(dialog)->show();
    listDialog(dialog)->raise();
}

// Both buy and sell share one request; the dialog is shown as it stands, without preparing the
// model or refreshing.
void MainMarketLists::showBuySellList(bool sell)
{
    if (m_host.sendTextRequest)
        m_host.sendTextRequest(kRequestBuySell, "Request BS");
    TOKBottomDlgBSInfo* dialog = infoDialog(sell ? MarketLists::kSellList : MarketLists::kBuyList);
    dialog->show();
    dialog->raise();
}

void MainMarketLists::showGainList(bool byRate)
{
    // The offline state and the table's stock count are passed to the model before the request is
    // sent.
    const bool offline = m_host.offline && m_host.offline();
    m_lists.prepareGainList(byRate, offline, m_table.count());
    if (m_host.sendTextRequest) {
        m_host.sendTextRequest(byRate ? kRequestGainPercent : kRequestGainMoney,
            byRate ? QByteArray("Request gain percent list") : QByteArray("Request gain money list"));
    }
    // byRate picks the percent dialog and otherwise the money dialog, matching the request chosen
    // above.
    const int index = byRate ? MarketLists::kGainPercent : MarketLists::kGainMoney;
    refreshInfo(index);
    infoDialog(index)->show();
    infoDialog(index)->raise();
}

void MainMarketLists::showScreeningList()
{
    // The screening list is prepared again on every call, so the dialog shows the model's current
    // results.
    m_lists.prepareScreeningList();
    refreshInfo(MarketLists::kScreening);
    infoDialog(MarketLists::kScreening)->show();
    infoDialog(MarketLists::kScreening)->raise();
}

} // namespace vxap
