#pragma once
// The user stock list manager ("自選股管理"): a modal dialog editing all ten
// lists at once in a tree, adding stocks through the picker. The main window
// fills it from its lists each time and reads the edited lists after OK.

#include "feed/core/UserStockLists.h"

#include <QDialog>

#include <functional>
#include <span>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace vxap {

class TDlgUserSelectStock;
class UserPrompter;

class TUserStockManager : public QDialog {
    Q_OBJECT

public:
    // Asks for a new list name, given the current one; empty for none.
    using NameAsker = std::function<QString(QWidget* parent, const QString& current)>;

    TUserStockManager(QWidget* parent, TDlgUserSelectStock* picker, UserPrompter* prompter);

    // Rebuilds the tree from the lists; the table is what the picker offers.
    void fill(const UserStockTable& lists, std::span<const STOCK_NAME> table);
    const UserListsEditor& editor() const { return m_editor; }
    void setNameAsker(NameAsker asker) { m_askName = std::move(asker); }

    QTreeWidget* tree() const { return m_tree; }
    QLabel* label() const { return m_label; }
    // The list node of a page and the node of an entry.
    QTreeWidgetItem* listNode(int page) const;
    QTreeWidgetItem* entryNode(int page, int entry) const;

    // The buttons' actions.
    void addStock(const QString& typed = {});
    void deleteStock();
    void UpDownStockList(bool up);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int selectedPage();
    int selectedEntry() const;
    bool handleKey(const QKeyEvent& key);
    void takePickedStock(const QByteArray& record);
    void renameList(QTreeWidgetItem* item);
    void showSelection();
    QString entryText(const STOCK_NAME& entry) const;
    QString listText(int page) const;

    UserListsEditor m_editor;
    std::span<const STOCK_NAME> m_table;
    TDlgUserSelectStock* m_picker;
    UserPrompter* m_prompter;
    NameAsker m_askName;
    QTreeWidget* m_tree;
    QLabel* m_label;
};

} // namespace vxap
