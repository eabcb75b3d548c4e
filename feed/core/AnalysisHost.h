#pragma once
// What an analysis window (and a dialog that works like one) may use of the
// window that hosts it: the tables the login and the stock table filled in,
// the way out to the service, and the few switches they share. The main
// window implements it; the analysis windows never see the main window.

#include "feed/core/AccountConfig.h"
#include "feed/core/STOCK_NAME.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QObject;

namespace vxap {

class MarketLists;
class StockNameTable;
class UserStockTable;

class AnalysisHost {
public:
    virtual ~AnalysisHost() = default;

    // The stock table, and whether it is complete for this login (windows
    // ask for a stock's data only once it is).
    virtual const StockNameTable& stockTable() const = 0;
    virtual bool stockTableReady() const = 0;

    // The login's tables: the user's own lists and the industry groups.
    virtual bool loggedIn() const = 0;
    virtual const UserStockTable& userStocks() const = 0;
    virtual const QList<GroupEntry>& groupTable1() const = 0;
    virtual const QList<GroupEntry>& groupTable2() const = 0;
    virtual const ServiceAddresses& serviceAddresses() const = 0;
    // The ranking service's host as the login named it ("host" or
    // "host:port"); empty before a login told one.
    QByteArray backgroundJobHost() const { return serviceAddresses().backgroundJobHost; }
    // The account the user logged in with, in the edition's code page.
    virtual QByteArray loginAccount() const = 0;
    // The market lists the service sent (rankings, pick and reference lists,
    // gain rankings, screening results, categorised lists).
    virtual const MarketLists& marketLists() const = 0;

    // Requests to the service, in the form the request codec built them.
    virtual void sendRequest(const QByteArray& bytes, bool longForm) = 0;
    // A message to every analysis window, queued.
    virtual void postToAnalysisWindows(int number, int wParam, int lParam) = 0;
    // The alert dialog shows the text (wire bytes of the edition).
    virtual void showAlert(const QByteArray& text) = 0;
    // The shared text table window (performance tables): filled and shown.
    virtual void showTextTable(const QString& title, const QStringList& lines, int fixedRows) = 0;
    // The condition screening dialog, shown modally with a slot (0..9) selected.
    virtual void openScreening(int slot) = 0;
    // The market status text of the login, wire bytes ("使用中(盤後)" after
    // hours); empty before a login.
    virtual QByteArray marketStatusText() const { return {}; }
    // The user-list position chooser for the stock, with `currentList`
    // (0..9) selected: asks when the stock is already in a list, then shows
    // the chooser modally.
    virtual void addToUserList(const STOCK_NAME& stock, int currentList)
    {
        (void)stock;
        (void)currentList;
    }
    // The settings dialog on its warning page; with a stock, that stock is
    // first added to the warning list.
    virtual void openWarningSetup(const STOCK_NAME* stock) { (void)stock; }
    // The external programs dialog in its run face.
    virtual void openExternalApps() { }
    // The service's common stock lists: how many arrived, and their window
    // (TFormCommonStockList) shown.
    virtual int commonStockListCount() const { return 0; }
    virtual void showCommonStockLists() { }
    // A message to the main window, queued (1529 a condition request, 1532
    // the decision help notice).
    virtual void postToMainWindow(int number, int wParam, int lParam)
    {
        (void)number;
        (void)wParam;
        (void)lParam;
    }
    // A window closed; the host forgets it once the close has run.
    virtual void analysisWindowClosed(QObject* window) = 0;

    // Offline: the windows read their saved files instead of asking.
    virtual bool offlineMode() const = 0;
    // The "save received data" switch, and the folder the files go to.
    virtual bool saveInfo() const = 0;
    // The service's version text (its edition entry) read as a number; 0
    // before the service sent one.
    virtual double serviceVersion() const = 0;
    virtual QString workFolder() const = 0;

    // The shared display switches of the analysis windows.
    virtual bool priceInNameList() const = 0;
    virtual bool stockNameRight() const = 0;
    virtual bool singleClick() const = 0;

protected:
    AnalysisHost() = default;
    AnalysisHost(const AnalysisHost&) = default;
    AnalysisHost& operator=(const AnalysisHost&) = default;
};

} // namespace vxap
