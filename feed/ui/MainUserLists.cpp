/*
 * Owns the user-list dialogs, all children of the window. Accepting the manager writes each page
 * that differs from the session back through it, then calls listsChanged. The position chooser
 * hands its finished page to storeList(), which stores it, calls listsChanged and then runs once
 * the onStored callback kept by addToUserList().
 */
#include "feed/ui/MainUserLists.h"

#include "feed/core/FeedSession.h"
#include "feed/core/StockNameTable.h"
#include "feed/ui/TDlgUserSelectStock.h"
#include "feed/ui/TOKBottomDlgChoiceStock.h"
#include "feed/ui/TUserStockManager.h"

#include <utility>

namespace vxap {

// The picker is created before the manager because the manager receives it; their member order in
// the class keeps this true.
MainUserLists::MainUserLists(QWidget* window, FeedSession& session, const StockNameTable& table, UserPrompter* prompter,
    std::function<void()> listsChanged)
    : QObject(window)
    , m_session(session)
    , m_table(table)
    , m_listsChanged(std::move(listsChanged))
    , m_picker(new TDlgUserSelectStock(window, prompter))
    , m_manager(new TUserStockManager(window, m_picker, prompter))
    , m_chooser(new TOKBottomDlgChoiceStock(
          window, prompter, [this](int index, const UserStockPage& list) { storeList(index, list); }))
{
    connect(m_manager, &QDialog::accepted, this, &MainUserLists::apply);
    // The picker is hidden whenever the manager closes, whether accepted or not.
    connect(m_manager, &QDialog::finished, m_picker, &QWidget::hide);
}

void MainUserLists::showManager()
{
    // The tree is rebuilt from the main window's lists every time, so
    // Cancel discards every edit.
    m_manager->fill(m_session.userStocks(), m_table.records());
    m_manager->open();
}

void MainUserLists::apply()
{
    const UserListsEditor& editor = m_manager->editor();
    // Only pages that differ from the session's current lists are stored.
    for (int page : editor.changedPages(m_session.userStocks()))
        m_session.storeUserPage(page, editor.page(page), m_table);
    if (m_listsChanged)
        m_listsChanged();
}

void MainUserLists::addToUserList(QByteArrayView code, int currentList, std::function<void()> onStored)
{
    // One chooser: a second request while it is open waits for the user.
    if (m_chooser->isVisible())
        return;
    // A negative list index leaves whatever list the chooser already had selected.
    if (currentList >= 0)
        m_chooser->setList(currentList);
    // When prepare() fails the chooser is not shown and onStored is not kept, so it never runs.
    if (!m_chooser->prepare(code, m_session.userStocks(), m_table))
        return;
    m_onStored = std::move(onStored);
    m_chooser->showChooser();
}

void MainUserLists::storeList(int index, const UserStockPage& list)
{
    m_session.storeUserPage(index, list, m_table);
    if (m_listsChanged)
        m_listsChanged();
    // std::exchange clears the callback before calling it, so it runs once and a later store
    // without a new request runs nothing.
    if (const std::function<void()> stored = std::exchange(m_onStored, {}))
        stored();
}

} // namespace vxap
