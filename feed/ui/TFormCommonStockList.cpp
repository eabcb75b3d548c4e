/*
 * A two-level tree of customised stock lists. addList files each list under its group by name,
 * reusing items with the same text, and stores the list's index in the item. Clicking a group
 * toggles it, and expanding one group collapses the others. Selecting a list item copies that
 * list's records into a byte array and posts them to the main window.
 */
#include "feed/ui/TFormCommonStockList.h"

#include "foundation/EditionText.h"
#include "platform/AppMessage.h"

#include <QTreeWidget>
#include <QVBoxLayout>

namespace vxap {

namespace {
constexpr int kListIndexRole = Qt::UserRole;

// A linear search of the direct children by column-0 text; it returns null when none match, so
// callers create the item.
QTreeWidgetItem* childWithText(QTreeWidgetItem* parent, const QString& text)
{
    for (int i = 0; i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    }
    return nullptr;
}
} // namespace

TFormCommonStockList::TFormCommonStockList(QObject* mainWindow, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
    , m_mainWindow(mainWindow)
    , m_tree(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("TFormCommonStockList"));
    setWindowTitle(editionText("定製型股票列表", "定制型股票列表"));
    m_tree->setHeaderHidden(true);
    // Double-click expansion is off because a single click already toggles a group.
    m_tree->setExpandsOnDoubleClick(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_tree);
    resize(220, 320);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { onItemClicked(item); });
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { onItemExpanded(item); });
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] { onSelectionChanged(); });
}

void TFormCommonStockList::addList(const CommonStockLists& lists, int index)
{
    if (index < 0 || index >= lists.count())
        return;
    // Only a pointer is kept, so the lists object must outlive this window for selections to reach
    // it.
    m_lists = &lists;
    const COMMON_STOCK_LIST& list = lists.list(index);
    const QString groupText = fromWire(list.groupName);
    const QString listText = fromWire(list.listName);
    QTreeWidgetItem* group = childWithText(m_tree->invisibleRootItem(), groupText);
    if (!group)
        group = new QTreeWidgetItem(m_tree, { groupText });
    QTreeWidgetItem* item = childWithText(group, listText);
    if (!item)
        item = new QTreeWidgetItem(group, { listText });
    // Adding a list whose group and name already exist overwrites the stored index of the existing
    // item.
    item->setData(0, kListIndexRole, index);
}

void TFormCommonStockList::onItemClicked(QTreeWidgetItem* item)
{
    // Only top-level items (groups) toggle; list items act through the selection.
    if (item && !item->parent())
        item->setExpanded(!item->isExpanded());
}

void TFormCommonStockList::onItemExpanded(QTreeWidgetItem* item)
{
    // One group open at a time.
    if (m_collapsing)
        return;
    // Set during the loop so that any nested call returns at once.
    m_collapsing = true;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* other = m_tree->topLevelItem(i);
        if (other != item)
            other->setExpanded(false);
    }
    m_collapsing = false;
}

void TFormCommonStockList::onSelectionChanged()
{
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    // Groups have no parent and carry no index, so only list items go on.
    if (selected.isEmpty() || !selected.first()->parent() || !m_lists)
        return;
    bool ok = false;
    const int index = selected.first()->data(0, kListIndexRole).toInt(&ok);
    // The index is checked again against the current count, since the lists may have shrunk since
    // addList.
    if (!ok || index < 0 || index >= m_lists->count())
        return;
    // The records travel as owned bytes: the lists may change before the
    // window takes them.
    const HandedStockList& handed = m_lists->list(index).records;
    // Example: 3 records make 3 * sizeof(STOCK_NAME) bytes.
    const QByteArray records(
        reinterpret_cast<const char*>(handed.data()), qsizetype(handed.size() * sizeof(STOCK_NAME)));
    postAppMessage(m_mainWindow, msg::kPostFirstWParam, records, msg::kShowStockList);
}

} // namespace vxap
