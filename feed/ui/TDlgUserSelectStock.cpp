/*
 * A small stay-on-top picker. Typing into the edit box runs the picker's search over the stocks
 * given to setup, fills the list in the same order as m_rows, and selects the first row.
 * Navigation keys typed in the edit are forwarded to the list, and printable keys typed in the
 * list go back to the edit, so typing and moving work from either. Enter or a double-click picks:
 * the window hides, and the chosen record is posted as bytes to the notify object.
 */
#include "feed/ui/TDlgUserSelectStock.h"

#include "feed/ui/UserListTexts.h"
#include "foundation/Edition.h"
#include "foundation/EditionText.h"
#include "platform/AppMessage.h"
#include "platform/widgets/UserPrompter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>

namespace vxap {

TDlgUserSelectStock::TDlgUserSelectStock(QWidget* parent, UserPrompter* prompter)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
    , m_picker(editions().simplifiedEdition)
    , m_prompter(prompter)
    , m_edit(new QLineEdit(this))
    , m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("DlgUserSelectStock"));
    setWindowTitle(userListText("股名表"));
    m_edit->setObjectName(QStringLiteral("EditUserStock"));
    m_list->setObjectName(QStringLiteral("ListUserStock"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_edit);
    layout->addWidget(m_list);
    resize(220, 260);
    connect(m_edit, &QLineEdit::textChanged, this, [this] { EditUserStockChange(); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { pick(); });
    m_edit->installEventFilter(this);
    // Both children are filtered so their key presses reach eventFilter first.
    m_list->installEventFilter(this);
}

void TDlgUserSelectStock::setup(QObject* notify, std::span<const STOCK_NAME> stocks)
{
    m_notify = notify;
    // The stocks are copied, so the caller's array need not outlive this call.
    m_stocks.assign(stocks.begin(), stocks.end());
}

void TDlgUserSelectStock::clearEdit()
{
    // Clearing the edit fires textChanged and a new search; the rows and list are emptied after
    // it, so both end empty whatever that search returns.
    m_edit->clear();
    m_rows.clear();
    m_list->clear();
}

void TDlgUserSelectStock::typeText(const QString& text)
{
    // setText fires textChanged, so each call reruns the search.
    m_edit->setText(m_edit->text() + text);
}

void TDlgUserSelectStock::showPicker()
{
    const QWidget* foreground = QApplication::activeWindow();
    // Without an active window, the bottom-right of this widget's available screen area is used.
    const QRect area = foreground ? foreground->frameGeometry() : screen()->availableGeometry();
    move(area.bottomRight() - QPoint(width(), height()));
    show();
    raise();
    m_edit->setFocus();
}

void TDlgUserSelectStock::EditUserStockChange()
{
    // The list is rebuilt from m_rows in order, so list row i always names m_rows[i].
    m_rows = m_picker.search(m_edit->text(), m_stocks);
    m_list->clear();
    const bool simplified = editions().simplifiedEdition;
    for (const STOCK_NAME& r : m_rows)
        m_list->addItem(fromCodePage(m_picker.rowText(r), simplified));
    // Selecting row 0 lets Enter pick the first match at once.
    if (!m_rows.empty())
        m_list->setCurrentRow(0);
}

void TDlgUserSelectStock::pick()
{
    // Hides before checking, so a failed pick also closes the picker.
    hide();
    const int row = m_list->currentRow();
    // With no valid current row (an empty list, or a row past m_rows) an error is shown instead of
    // posting.
    if (row < 0 || m_rows.empty() || std::size_t(row) >= m_rows.size()) {
        if (m_prompter)
            m_prompter->error(this, userListText("抱歉，您鍵入的資料可能有誤，無法提供查詢，請重新輸入"),
                QStringLiteral("*** 注意 ***"));
        return;
    }
    // The record is written into a fixed-size, zero-filled buffer and posted as a QVariant; once
    // the notify object is destroyed, m_notify is null and nothing is sent.
    QByteArray record(STOCK_NAME::kRecordSize, '\0');
    m_rows[std::size_t(row)].toBytes(record.data());
    if (m_notify)
        postAppMessage(m_notify, WM_PICK_STOCK, QVariant(record));
}

bool TDlgUserSelectStock::EditUserStockKeyDown(int key, QEvent* event)
{
    switch (key) {
    case Qt::Key_Escape:
        hide();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        pick();
        return true;
    case Qt::Key_Home:
        m_list->setCurrentRow(0);
        return true;
    case Qt::Key_End:
        // With an empty list this sets row -1, which clears the selection.
        m_list->setCurrentRow(m_list->count() - 1);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Forwarded to the list so the selection moves while focus stays in the edit.
        QApplication::sendEvent(m_list, event);
        return true;
    default:
        // Other keys are left for the edit box to handle.
        return false;
    }
}

bool TDlgUserSelectStock::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses are handled here.
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == m_edit)
        return EditUserStockKeyDown(key->key(), event);
    if (watched == m_list && !key->text().isEmpty() && key->text().at(0).isPrint()) {
        // Typing in the list goes on in the edit box.
        typeText(key->text());
        m_edit->setFocus();
        return true;
    }
    if (watched == m_list && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        pick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vxap
