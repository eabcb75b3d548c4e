#pragma once
// The main window's side of the user stock lists: opens the manager with
// the lists and the stock table, and after OK stores and uploads every
// changed list, then tells the analysis windows. The position chooser puts
// one stock into one place of a list and hands that list back the same way.

#include <QByteArrayView>
#include <QObject>

#include <functional>

class QWidget;

namespace vxap {

class FeedSession;
class StockNameTable;
class TDlgUserSelectStock;
class TOKBottomDlgChoiceStock;
class TUserStockManager;
class UserPrompter;
struct UserStockPage;

class MainUserLists : public QObject {
    Q_OBJECT

public:
    MainUserLists(QWidget* window, FeedSession& session, const StockNameTable& table, UserPrompter* prompter,
        std::function<void()> listsChanged);

    // Fills the manager and shows it modally; OK applies the edits.
    void showManager();

    // The position chooser for the stock: asks when a list already holds
    // it, then shows the chooser (with that list first, when one is given);
    // onStored runs once the user has confirmed a place.
    void addToUserList(QByteArrayView code, int currentList = -1, std::function<void()> onStored = {});

    TUserStockManager* manager() const { return m_manager; }
    TDlgUserSelectStock* picker() const { return m_picker; }
    TOKBottomDlgChoiceStock* chooser() const { return m_chooser; }

private:
    void apply();
    void storeList(int index, const UserStockPage& list);

    FeedSession& m_session;
    const StockNameTable& m_table;
    std::function<void()> m_listsChanged;
    TDlgUserSelectStock* m_picker;
    TUserStockManager* m_manager;
    TOKBottomDlgChoiceStock* m_chooser;
    std::function<void()> m_onStored;
};

} // namespace vxap
