// The main window as the analysis windows' host: each call goes to the
// collaborator that owns the answer.

#include "feed/core/CommonStockLists.h"
#include "feed/core/FeedConnection.h"
#include "feed/core/FeedSession.h"
#include "feed/core/StockMaster.h"
#include "feed/ui/MainMarketLists.h"
#include "feed/ui/MainMenu.h"
#include "feed/ui/MainScreening.h"
#include "feed/ui/MainSessionUi.h"
#include "feed/ui/MainUserLists.h"
#include "feed/ui/TDlgUserSelectStock.h"
#include "feed/ui/TFormCommonList.h"
#include "feed/ui/TFormCommonStockList.h"
#include "feed/ui/TFormExternalApp.h"
#include "feed/ui/TFormMainAP.h"
#include "feed/ui/TUserSetup.h"
#include "foundation/EditionText.h"
#include "platform/AppMessage.h"

#include <QAction>
#include <QPointer>

namespace vxap {

const StockNameTable& TFormMainAP::stockTable() const
{
    return m_stockMaster->table();
}

bool TFormMainAP::stockTableReady() const
{
    return m_stockMaster->ready();
}

bool TFormMainAP::loggedIn() const
{
    return m_session->loggedIn();
}

const UserStockTable& TFormMainAP::userStocks() const
{
    // m_session is a pointer, so this const method still sees a non-const FeedSession;
    // std::as_const picks the const overload of userStocks, whose reference matches this return
    // type.
    return std::as_const(*m_session).userStocks();
}

const QList<GroupEntry>& TFormMainAP::groupTable1() const
{
    return m_session->groupTable1();
}

const QList<GroupEntry>& TFormMainAP::groupTable2() const
{
    return m_session->groupTable2();
}

const ServiceAddresses& TFormMainAP::serviceAddresses() const
{
    return m_session->serviceAddresses();
}

QByteArray TFormMainAP::loginAccount() const
{
    // The session's account passed through toWire, giving the bytes this host call returns.
    return toWire(m_session->account());
}

const MarketLists& TFormMainAP::marketLists() const
{
    return m_marketLists->lists();
}

void TFormMainAP::sendRequest(const QByteArray& bytes, bool longForm)
{
    m_connection->SendRequest(bytes, longForm);
}

void TFormMainAP::postToAnalysisWindows(int number, int wParam, int lParam)
{
    m_windows.PostToWindows(number, wParam, lParam);
}

void TFormMainAP::showAlert(const QByteArray& text)
{
    // An empty text adds no alert. It only brings the session dialogs forward, and not even that
    // while the main window is minimised.
    if (text.isEmpty()) {
        if (!isMinimized())
            m_sessionUi->bringDialogsForward();
        return;
    }
    // A non-empty text is added to the session's alerts, with false as the second argument, and
    // the alert list is shown.
    m_sessionUi->addAlert(text, false);
    m_sessionUi->showAlerts();
}

void TFormMainAP::showTextTable(const QString& title, const QStringList& lines, int fixedRows)
{
    // The fixed row count is set first, then the form is refilled with the title and lines.
    m_commonListForm->setFixedRows(fixedRows);
    m_commonListForm->Fill(title, lines, false);
}

void TFormMainAP::openScreening(int slot)
{
    m_screening->open(slot);
}

QByteArray TFormMainAP::marketStatusText() const
{
    // The status part of the login's reply ("使用中", "使用中(盤後)").
    return m_session->loggedIn() ? m_session->replyText() : QByteArray();
}

void TFormMainAP::openWarningSetup(const STOCK_NAME* stock)
{
    openSetup(TUserSetup::kWarningPage, stock);
}

void TFormMainAP::openSetup(int page, const STOCK_NAME* stock)
{
    // The stock picker is hidden before the settings dialog opens on the page, so it stays out of
    // the dialog's way.
    m_userLists->picker()->hide();
    m_userSetup->openOn(TUserSetup::Page(page), stock);
}

void TFormMainAP::postToMainWindow(int number, int wParam, int lParam)
{
    // Queued to this window rather than handled now; the number and both parameters arrive later
    // as an application message.
    postAppMessage(this, number, wParam, lParam);
}

int TFormMainAP::commonStockListCount() const
{
    return m_commonLists->count();
}

void TFormMainAP::showCommonStockLists()
{
    m_commonListWindow->show();
    m_commonListWindow->raise();
}

void TFormMainAP::addToUserList(const STOCK_NAME& stock, int currentList)
{
    m_userLists->addToUserList(stock.codeText(), currentList);
}

void TFormMainAP::openExternalApps()
{
    m_externalApps->showFace(TFormExternalApp::Face::Run);
}

void TFormMainAP::analysisWindowClosed(QObject* window)
{
    // Forgotten after the close has run; a window gone by then is already
    // out of its slot.
    postAppMessage(this, msg::kExtraWindowClosed, QVariant::fromValue(QPointer<QObject>(window)));
}

bool TFormMainAP::offlineMode() const
{
    return m_connection->offlineMode();
}

bool TFormMainAP::saveInfo() const
{
    // This is the menu's check, not the dispatcher's save switch. Offline or after a failed save
    // the two can differ.
    return m_menu->action(QStringLiteral("MenuSaveInfo"))->isChecked();
}

double TFormMainAP::serviceVersion() const
{
    // The edition text trimmed and read as a number. For example, " 3.5 " gives 3.5, and text that
    // is not a number gives 0.
    return m_session->editionVersion().trimmed().toDouble();
}

bool TFormMainAP::priceInNameList() const
{
    // This switch, like the two below, lives only in the check of its menu item.
    return m_menu->action(QStringLiteral("MenuStockListShowQuote"))->isChecked();
}

bool TFormMainAP::stockNameRight() const
{
    return m_menu->action(QStringLiteral("MenuStockNameRight"))->isChecked();
}

bool TFormMainAP::singleClick() const
{
    return m_menu->action(QStringLiteral("MenuSingleClick"))->isChecked();
}

} // namespace vxap
