#pragma once
// The main window's side of the user stock lists: opens the manager with
// the lists and the stock table, and after OK stores and uploads every
// changed list, then tells the analysis windows.

#include <QObject>

#include <functional>

class QWidget;

namespace vxap {

class FeedSession;
class StockNameTable;
class TDlgUserSelectStock;
class TUserStockManager;
class UserPrompter;

class MainUserLists : public QObject {
    Q_OBJECT

public:
    MainUserLists(QWidget* window, FeedSession& session, const StockNameTable& table, UserPrompter* prompter,
        std::function<void()> listsChanged);

    // Fills the manager and shows it modally; OK applies the edits.
    void showManager();

    TUserStockManager* manager() const { return m_manager; }
    TDlgUserSelectStock* picker() const { return m_picker; }

private:
    void apply();

    FeedSession& m_session;
    const StockNameTable& m_table;
    std::function<void()> m_listsChanged;
    TDlgUserSelectStock* m_picker;
    TUserStockManager* m_manager;
};

} // namespace vxap
