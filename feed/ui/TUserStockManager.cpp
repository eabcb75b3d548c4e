/*
 * Edits the user's stock lists in a modal dialog built around a tree: one root, one node per list
 * and one child per entry slot, each node carrying its list and slot index in item data. fill
 * loads the lists into m_editor and builds the tree; each change is made in m_editor first, then
 * the affected node texts are rewritten from it. Adding goes through the shared picker, whose
 * choice arrives as an AppMessage in event and is placed in the selected list by takePickedStock.
 * Typed digits, letters and a few symbols open the picker, and Delete removes the selected entry.
 */
#include "feed/ui/TUserStockManager.h"

#include "feed/core/StockNameTable.h"
#include "feed/ui/TDlgUserSelectStock.h"
#include "feed/ui/UserListTexts.h"
#include "foundation/EditionText.h"
#include "platform/AppMessage.h"
#include "platform/widgets/UserPrompter.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vxap {

namespace {

// Each node stores its list index under kPageRole, -1 only on the root, so handlers map a node
// back to m_editor without walking the tree.
constexpr int kPageRole = Qt::UserRole;
constexpr int kEntryRole = Qt::UserRole + 1; // -1 on list nodes and the root

// The starting m_askName: an input box prefilled with the current name. A cancelled box returns an
// empty string, which is handed to m_editor.rename unchanged.
QString askNameWithInputBox(QWidget* parent, const QString& current)
{
    return QInputDialog::getText(
        parent, userListText("修改項目名稱"), userListText("請輸入新項目名稱：    "), QLineEdit::Normal, current);
}

// The keys that start adding a stock, passed on to the picker as typed.
QString pickerKeyText(const QKeyEvent& key)
{
    // The text is upper-cased first, so a typed 'a' is passed on as "A". Only ASCII digits and
    // letters, space, '*' and '/' pass; anything else gives an empty string, meaning not a picker
    // key.
    const QString text = key.text().toUpper();
    if (text.size() != 1)
        return {};
    const QChar c = text.at(0);
    const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const bool letter = c >= QLatin1Char('A') && c <= QLatin1Char('Z');
    return digit || letter || c == QLatin1Char(' ') || c == QLatin1Char('*') || c == QLatin1Char('/') ? text
                                                                                                      : QString();
}

} // namespace

TUserStockManager::TUserStockManager(QWidget* parent, TDlgUserSelectStock* picker, UserPrompter* prompter)
    : QDialog(parent)
    , m_picker(picker)
    , m_prompter(prompter)
    , m_askName(askNameWithInputBox)
    , m_tree(new QTreeWidget(this))
    , m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("UserStockManager"));
    setWindowTitle(userListText("自選股管理"));
    setModal(true);
    m_tree->setObjectName(QStringLiteral("TreeViewUserStock"));
    m_tree->setHeaderHidden(true);
    m_tree->setStyleSheet(QStringLiteral("QTreeWidget { background: red; color: white; }"));
    // The tree takes the owner's font, or its own with no owner, at 11 points.
    QFont font = parent ? parent->font() : m_tree->font();
    font.setPointSize(11);
    m_tree->setFont(font);
    m_label->setObjectName(QStringLiteral("Label2"));
    // The filter lets handleKey see key presses before the tree uses them.
    m_tree->installEventFilter(this);

    auto* add = new QPushButton(userListText("新增 &Add"), this);
    auto* remove = new QPushButton(userListText("刪除 &Del"), this);
    auto* up = new QToolButton(this);
    auto* down = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    auto* ok = new QPushButton(userListText("確定 &OK"), this);
    auto* cancel = new QPushButton(userListText("放棄 &C"), this);
    add->setObjectName(QStringLiteral("ButtonAddUserStock"));
    remove->setObjectName(QStringLiteral("ButtonDelete"));
    ok->setObjectName(QStringLiteral("ButtonOK"));
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    // With no button auto-default, Enter in the tree presses neither OK nor any other button.
    for (QPushButton* b : { add, remove, ok, cancel })
        b->setAutoDefault(false);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    auto* arrows = new QHBoxLayout;
    arrows->addWidget(up);
    arrows->addWidget(down);
    buttons->addLayout(arrows);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* body = new QHBoxLayout;
    body->addWidget(m_tree, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(m_label);
    resize(420, 460);

    connect(add, &QPushButton::clicked, this, [this] { addStock(); });
    connect(remove, &QPushButton::clicked, this, [this] { deleteStock(); });
    connect(up, &QToolButton::clicked, this, [this] { UpDownStockList(true); });
    connect(down, &QToolButton::clicked, this, [this] { UpDownStockList(false); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { showSelection(); });
    // A single click on a list node opens or closes it; entry nodes and the parentless root are
    // left as they are.
    connect(m_tree, &QTreeWidget::itemClicked, this, [](QTreeWidgetItem* item) {
        if (item->data(0, kEntryRole).toInt() < 0 && item->parent())
            item->setExpanded(!item->isExpanded());
    });
    // renameList returns at once for nodes whose entry index is -1, the root and the list nodes.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { renameList(item); });
}

// Empty slots show the dashed placeholder. Otherwise the text is category, code and name, decoded
// by fromCodePage; the simplified edition drops the code's first byte, so a 7-byte code shows its
// last 6.
QString TUserStockManager::entryText(const STOCK_NAME& entry) const
{
    if (isEmptyUserEntry(entry))
        return QStringLiteral("--------");
    const bool simplified = editions().simplifiedEdition;
    QByteArray code = entry.codeText();
    if (simplified && !code.isEmpty())
        code.remove(0, 1);
    return fromCodePage(
        CategoryName(StockKind(entry.kind), simplified) + ' ' + code + ' ' + entry.nameText(), simplified);
}

QString TUserStockManager::listText(int page) const
{
    return fromCodePage(m_editor.page(page).name, editions().simplifiedEdition);
}

// Replaces all state: the lists are loaded into m_editor, the stock table is kept for the picker,
// and the tree is rebuilt with its root expanded and current. m_table is a span and holds no copy,
// so the caller's array must outlive its use here.
void TUserStockManager::fill(const UserStockTable& lists, std::span<const STOCK_NAME> table)
{
    m_table = table;
    m_editor.load(lists);
    m_tree->clear();
    auto* root = new QTreeWidgetItem(m_tree, { userListText("自選股管理") });
    root->setData(0, kPageRole, -1);
    root->setData(0, kEntryRole, -1);
    for (int p = 0; p < UserListsEditor::kPages; ++p) {
        auto* list = new QTreeWidgetItem(root, { listText(p) });
        list->setData(0, kPageRole, p);
        list->setData(0, kEntryRole, -1);
        for (int e = 0; e < UserListsEditor::kEntries; ++e) {
            auto* entry = new QTreeWidgetItem(list, { entryText(m_editor.page(p).entries[std::size_t(e)]) });
            entry->setData(0, kPageRole, p);
            entry->setData(0, kEntryRole, e);
        }
    }
    root->setExpanded(true);
    m_tree->setCurrentItem(root);
    showSelection();
}

// Lists are the root's children in page order, as fill builds them; a missing root gives null.
QTreeWidgetItem* TUserStockManager::listNode(int page) const
{
    QTreeWidgetItem* root = m_tree->topLevelItem(0);
    return root ? root->child(page) : nullptr;
}

// Entries are the list's children in slot order; a missing list gives null.
QTreeWidgetItem* TUserStockManager::entryNode(int page, int entry) const
{
    QTreeWidgetItem* list = listNode(page);
    return list ? list->child(entry) : nullptr;
}

// Not const: when the root is current it selects the first list node and reports page 0, so
// callers then act on list 0.
int TUserStockManager::selectedPage()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return -1;
    const int page = item->data(0, kPageRole).toInt();
    if (page >= 0)
        return page;
    // The root stands for its first list, which becomes selected.
    if (QTreeWidgetItem* first = listNode(0)) {
        m_tree->setCurrentItem(first);
        return 0;
    }
    return -1;
}

int TUserStockManager::selectedEntry() const
{
    const QTreeWidgetItem* item = m_tree->currentItem();
    return item ? item->data(0, kEntryRole).toInt() : -1;
}

void TUserStockManager::showSelection()
{
    const QTreeWidgetItem* item = m_tree->currentItem();
    const int page = item ? item->data(0, kPageRole).toInt() : -1;
    m_label->setText(page < 0 ? QString() : userListText("管理中的項目為:%1").arg(listText(page)));
}

// Moves the selected entry through m_editor.move, which returns the slot it ended in; both slots
// are redrawn and the selection follows the moved entry. The root and list nodes carry entry -1
// and do nothing.
void TUserStockManager::UpDownStockList(bool up)
{
    const int entry = selectedEntry();
    if (entry < 0)
        return;
    const int page = selectedPage();
    const int moved = m_editor.move(page, entry, up);
    for (int e : { entry, moved })
        entryNode(page, e)->setText(0, entryText(m_editor.page(page).entries[std::size_t(e)]));
    m_tree->setCurrentItem(entryNode(page, moved));
}

// Only a filled entry slot can be deleted; the root, a list node or an empty slot gets the notice
// instead. After confirmation only this node's text is reset to the placeholder.
void TUserStockManager::deleteStock()
{
    const int entry = selectedEntry();
    // selectedPage runs only for entry nodes here, so it never moves the selection.
    const int page = entry >= 0 ? selectedPage() : -1;
    if (entry < 0 || isEmptyUserEntry(m_editor.page(page).entries[std::size_t(entry)])) {
        m_prompter->inform(this, userListText("您未指定股票，請在左列項目內選擇。"), QStringLiteral("Information"));
        return;
    }
    QTreeWidgetItem* node = entryNode(page, entry);
    if (!m_prompter->askYesNo(this, userListText("請再次確認是否要從自選股內刪除 %1").arg(node->text(0)),
            QStringLiteral("Question"), true))
        return;
    m_editor.remove(page, entry);
    node->setText(0, QStringLiteral("--------"));
}

// The picker is hidden and set up again with this dialog and the kept stock table before showing;
// typed text, if any, is fed in first.
void TUserStockManager::addStock(const QString& typed)
{
    m_picker->hide();
    m_picker->setup(this, m_table);
    m_picker->clearEdit();
    if (!typed.isEmpty())
        m_picker->typeText(typed);
    m_picker->showPicker();
}

// Takes the raw record carried by the picker's message, dropping any other size. checkAdd chooses
// the case for the selected list: Ignored ends silently, Full tells the user, Duplicate asks,
// naming the list found through holding. The slot that m_editor.add returns is redrawn, its list
// expanded and the node made current; a negative slot changes nothing.
void TUserStockManager::takePickedStock(const QByteArray& bytes)
{
    if (bytes.size() != STOCK_NAME::kRecordSize)
        return;
    const STOCK_NAME record = STOCK_NAME::fromBytes(bytes.constData());
    const int page = selectedPage();
    int holding = -1;
    switch (m_editor.checkAdd(page, record, &holding)) {
    case UserListsEditor::AddCheck::Ignored:
        return;
    case UserListsEditor::AddCheck::Full:
        m_prompter->inform(this,
            userListText("本項自選股已滿, 請先行刪除不需要的股票, 或選擇其他項目, 然後再運行新增股票功能"),
            QStringLiteral("Information"));
        return;
    case UserListsEditor::AddCheck::Duplicate:
        if (!m_prompter->askYesNo(this,
                userListText("您選的股票代號,目前已在 '%1' 項目自選股內,是否還是要增加?").arg(listText(holding)),
                QStringLiteral("Question"), true))
            return;
        break;
    case UserListsEditor::AddCheck::Free:
        break;
    }
    const int entry = m_editor.add(page, record);
    if (entry < 0)
        return;
    QTreeWidgetItem* node = entryNode(page, entry);
    node->setText(0, entryText(m_editor.page(page).entries[std::size_t(entry)]));
    listNode(page)->setExpanded(true);
    m_tree->setCurrentItem(node);
}

// Asks for a new name for the node's list and redraws the list node and the label only when
// m_editor.rename accepts it.
void TUserStockManager::renameList(QTreeWidgetItem* item)
{
    if (!item || item->data(0, kEntryRole).toInt() < 0)
        return;
    const int page = item->data(0, kPageRole).toInt();
    if (m_editor.rename(page, m_askName(this, listText(page)), editions().simplifiedEdition)) {
        listNode(page)->setText(0, listText(page));
        showSelection();
    }
}

// Every AppMessage is consumed here, including one with another number; only WM_PICK_STOCK is
// acted on.
bool TUserStockManager::event(QEvent* event)
{
    if (event->type() == AppMessage::eventType()) {
        const auto* message = static_cast<AppMessage*>(event);
        if (message->number() == TDlgUserSelectStock::WM_PICK_STOCK)
            takePickedStock(message->payloadBytes());
        return true;
    }
    return QDialog::event(event);
}

// Shared by the tree's filter and the dialog's own key handler, so Delete and picker keys behave
// the same wherever the focus is.
bool TUserStockManager::handleKey(const QKeyEvent& key)
{
    if (key.key() == Qt::Key_Delete) {
        deleteStock();
        return true;
    }
    if (const QString typed = pickerKeyText(key); !typed.isEmpty()) {
        addStock(typed);
        return true;
    }
    return false;
}

// The tree would take typed letters for its own search: they open the
// picker instead.
bool TUserStockManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tree && event->type() == QEvent::KeyPress && handleKey(*static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

// Keys that handleKey does not use go on to QDialog, which keeps Escape closing the dialog.
void TUserStockManager::keyPressEvent(QKeyEvent* event)
{
    if (!handleKey(*event))
        QDialog::keyPressEvent(event);
}

} // namespace vxap
