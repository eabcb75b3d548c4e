/*
 * Shows one stock list from a StockInfoListModel in a single-selection, read-only grid inside a
 * tool window, with a close button that only hides the window. refresh rebuilds the caption,
 * headers and cells, and fills m_codes with each record's trimmed code so that a grid row index
 * also indexes m_codes. Enter, caught by the event filter, or a double click hands that row's code
 * to the AddToUserList callback, together with a continuation that hides the dialog if it still
 * exists. Selection changes emit rowSelected, except while refresh runs. resizeEvent lays the
 * widgets out by hand: the button is centred at the bottom and the grid fills the space above it.
 */
#include "feed/ui/TOKBottomDlgBSInfo.h"

#include "feed/core/StockInfoListModel.h"
#include "feed/ui/GridColumns.h"
#include "foundation/EditionText.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableWidget>

#include <algorithm>

namespace vxap {

namespace {
constexpr int kFontSize = 11;
}

TOKBottomDlgBSInfo::TOKBottomDlgBSInfo(QWidget* parent)
    : QDialog(parent, Qt::Tool)
    , m_grid(new QTableWidget(this))
    , m_ok(new QPushButton(editionText("關閉/回主頁(&R)", "关闭/回主页(&R)"), this))
{
    setObjectName(QStringLiteral("TOKBottomDlgBSInfo"));
    m_grid->setObjectName(QStringLiteral("StringGridBSInfo"));
    m_ok->setObjectName(QStringLiteral("OKBtn"));
    // Enter belongs to the grid's rows, not to the close button.
    m_ok->setAutoDefault(false);
    // The filter sees the grid's key presses before the grid handles them, so eventFilter can take
    // Enter for the selected row.
    m_grid->installEventFilter(this);
    QFont font = m_grid->font();
    font.setPointSize(kFontSize);
    m_grid->setFont(font);
    const QFontMetrics metrics(font);
    m_grid->setColumnCount(StockInfoListModel::kDefaultColumns);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    // Each row is the 11-point font's line height plus 3 pixels.
    m_grid->verticalHeader()->setDefaultSectionSize(metrics.height() + 3);
    // One column is as wide as five QChar(0x3000) in that font plus 2 pixels; the same width sizes
    // the window below.
    const int columnWidth = metrics.horizontalAdvance(QString(5, QChar(0x3000))) + 2;
    m_grid->horizontalHeader()->setDefaultSectionSize(columnWidth);
    m_grid->setToolTip(editionText("雙擊反白列,加入自選股", "双击反白列,加入自选股"));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::hide);
    connect(m_grid, &QTableWidget::itemSelectionChanged, this, [this] {
        // Emits -1 when the selection became empty. m_refreshing keeps refresh's own clearing and
        // re-selecting from being reported as a user choice.
        if (!m_refreshing)
            Q_EMIT rowSelected(m_grid->selectedItems().isEmpty() ? -1 : m_grid->currentRow());
    });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row) { addRowToUserList(row); });
    // Narrowed by hand, two columns stay in view.
    setMinimumWidth(2 * columnWidth + 20);
    // The first size fits every default column plus 30 pixels of frame; for example, a 70-pixel
    // column gives a minimum width of 160.
    resize(StockInfoListModel::kDefaultColumns * columnWidth + 30, 400);
}

void TOKBottomDlgBSInfo::addRowToUserList(int row)
{
    // Rows outside m_codes do nothing, as does a missing callback; this covers the blank row an
    // empty list keeps, since m_codes is empty then.
    if (row < 0 || row >= m_codes.size() || !m_addToUserList)
        return;
    // The QPointer lets the callback run onStored after the dialog is destroyed; in that case it
    // hides nothing.
    m_addToUserList(m_codes.at(row), [dialog = QPointer<TOKBottomDlgBSInfo>(this)] {
        if (dialog)
            dialog->hide();
    });
}

bool TOKBottomDlgBSInfo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (!m_grid->selectedItems().isEmpty())
                addRowToUserList(m_grid->currentRow());
            // Return and Enter are consumed even with no row selected, so neither the grid nor a
            // default button reacts to them.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TOKBottomDlgBSInfo::refresh(const StockInfoListModel& list)
{
    // The flag stays true for the whole refresh and goes back to its old value on return.
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    setWindowTitle(list.caption());
    const int columns = list.columnCount();
    m_grid->setColumnCount(columns);
    QStringList titles;
    for (int c = 0; c < columns; ++c)
        titles << fromWire(list.title(c));
    m_grid->setHorizontalHeaderLabels(titles);
    m_grid->clearContents();
    // The codes are rebuilt on every refresh so that addRowToUserList never uses codes from the
    // previous list.
    m_codes.clear();
    for (const STOCK_NAME& record : list.records())
        m_codes.append(record.codeText().trimmed());
    // An empty list keeps one empty row.
    m_grid->setRowCount(std::max(list.count(), 1));
    for (int r = 0; r < list.count(); ++r) {
        const QList<QByteArray>& cells = list.cells(r);
        // Missing cells leave the rest of the row empty; cells beyond the column count are
        // dropped.
        for (int c = 0; c < columns && c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(fromWire(cells.at(c)));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(r, c, item);
        }
    }
    widenColumnsToFit(m_grid);
    // The selection is restored while m_refreshing is still set, so it emits no rowSelected.
    if (const int selected = list.selectedRow(); selected >= 0)
        m_grid->selectRow(selected);
}

void TOKBottomDlgBSInfo::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The grid fills the client above the button, centred 2 pixels above the bottom.
    const QSize button = m_ok->sizeHint();
    // Worked example: a 400×400 dialog with a 100×30 button puts the button at x 150 and y 368,
    // and the grid gets height 366; std::max keeps that height at 0 or more in a very short
    // window.
    m_ok->setGeometry((width() - button.width()) / 2, height() - button.height() - 2, button.width(), button.height());
    m_grid->setGeometry(0, 0, width(), std::max(0, m_ok->y() - 2));
}

} // namespace vxap
