#include "feed/ui/MainUserLists.h"

#include "feed/core/FeedSession.h"
#include "feed/core/StockNameTable.h"
#include "feed/ui/TDlgUserSelectStock.h"
#include "feed/ui/TUserStockManager.h"

namespace vxap {

MainUserLists::MainUserLists(QWidget* window, FeedSession& session, const StockNameTable& table, UserPrompter* prompter,
    std::function<void()> listsChanged)
    : QObject(window)
    , m_session(session)
    , m_table(table)
    , m_listsChanged(std::move(listsChanged))
    , m_picker(new TDlgUserSelectStock(window, prompter))
    , m_manager(new TUserStockManager(window, m_picker, prompter))
{
    connect(m_manager, &QDialog::accepted, this, &MainUserLists::apply);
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
    for (int page : editor.changedPages(m_session.userStocks()))
        m_session.storeUserPage(page, editor.page(page), m_table);
    if (m_listsChanged)
        m_listsChanged();
}

} // namespace vxap
