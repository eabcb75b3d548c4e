#pragma once
// TFormCommonStockList ("定製型股票列表"): the small stay-on-top window with
// the tree of the service's common stock lists, groups on the first level
// and lists under them. Selecting a list hands its records to the first
// analysis window through the main window (1137 with 1057).

#include "feed/core/CommonStockLists.h"

#include <QDialog>

class QTreeWidget;
class QTreeWidgetItem;

namespace vxap {

class TFormCommonStockList : public QDialog {
    Q_OBJECT

public:
    explicit TFormCommonStockList(QObject* mainWindow, QWidget* parent = nullptr);

    // Adds (or finds) the group node and the list node of lists.list(index).
    void addList(const CommonStockLists& lists, int index);
    QTreeWidget* tree() const { return m_tree; }

private:
    void onItemClicked(QTreeWidgetItem* item);
    void onItemExpanded(QTreeWidgetItem* item);
    void onSelectionChanged();

    QObject* m_mainWindow;
    QTreeWidget* m_tree;
    const CommonStockLists* m_lists = nullptr;
    bool m_collapsing = false;
};

} // namespace vxap
