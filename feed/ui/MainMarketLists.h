#pragma once
// The main window's market lists: the lists themselves, the eleven list
// dialogs and the five buy/sell information dialogs that show them, the
// routes that fill them from received payloads, the offline replay, and the
// menu actions that ask for a list and show its dialog.

#include "feed/core/MarketLists.h"

#include <QObject>

#include <array>
#include <functional>

class QWidget;

namespace vxap {

class DataFiles;
class MessageDispatcher;
class StockNameTable;
class TOKBottomDlgBSInfo;
class TOKBottomDlgEnergy;
class UserPrompter;

class MainMarketLists : public QObject {
    Q_OBJECT
public:
    struct Host {
        UserPrompter* prompter = nullptr;
        std::function<bool()> offline;
        // A short text request of the main window (class 7).
        std::function<void(quint8 code, const QByteArray& text)> sendTextRequest;
        std::function<void(int number, int wParam, int lParam)> postToAnalysisWindows;
        // A row's stock offered for a user list (Enter or a double click);
        // onStored runs once it is stored.
        std::function<void(const QByteArray& code, std::function<void()> onStored)> addToUserList;
    };
    static constexpr int kRequestBuySell = 32;
    static constexpr int kRequestGainMoney = 34;
    static constexpr int kRequestGainPercent = 35;
    static constexpr int kRequestRealEnergy = 31;
    static constexpr int kRequestSelectStock = 36;

    // The dialogs are children of window.
    MainMarketLists(QWidget* window, const StockNameTable& table, Host host);
    ~MainMarketLists() override;

    void attach(MessageDispatcher& dispatcher);
    // Offline: the saved lists read back and every dialog refreshed.
    void replay(const DataFiles& files);

    const MarketLists& lists() const { return m_lists; }
    TOKBottomDlgEnergy* listDialog(int index) const { return m_listDialogs.at(std::size_t(index)); }
    TOKBottomDlgBSInfo* infoDialog(int index) const { return m_infoDialogs.at(std::size_t(index)); }

    // Menu actions. A list dialog (MarketLists::ListDialog), after its
    // request where the list is asked for on demand.
    void showListDialog(int dialog);
    // MenuBuyList / MenuSellList.
    void showBuySellList(bool sell);
    // MenuMoneyList / MenuPercentList.
    void showGainList(bool byRate);
    // MenuSerchStock.
    void showScreeningList();

private:
    void refreshList(int dialog);
    void refreshInfo(int dialog);
    void screeningArrived(int count);

    QWidget* m_window;
    const StockNameTable& m_table;
    Host m_host;
    MarketLists m_lists;
    std::array<TOKBottomDlgEnergy*, MarketLists::kListDialogCount> m_listDialogs {};
    std::array<TOKBottomDlgBSInfo*, MarketLists::kInfoDialogCount> m_infoDialogs {};
};

} // namespace vxap
