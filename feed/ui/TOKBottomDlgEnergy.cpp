/*
 * Tool window showing one MarketListModel in two stacked grids, the Top rows over a red background
 * and the Minus rows over a green one, above a close button that only hides the window. makeGrid
 * gives both grids the same setup; refresh fills each one with fillGrid and keeps a code list per
 * grid, built with rowCodes in the same row order. Enter, caught by the event filter, or a double
 * click hands the row's code from the matching list to the AddToUserList callback; its
 * continuation hides the dialog if it still exists.
 */
#include "feed/ui/TOKBottomDlgEnergy.h"

#include "feed/core/MarketListModel.h"
#include "feed/ui/GridColumns.h"
#include "foundation/EditionText.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vxap {

namespace {
QTableWidget* makeGrid(QWidget* parent, const char* name, const QColor& background)
{
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setColumnCount(MarketListModel::kMaxColumns);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(TOKBottomDlgEnergy::kRowHeight);
    grid->horizontalHeader()->setDefaultSectionSize(TOKBottomDlgEnergy::kColumnWidth);
    grid->setToolTip(editionText("雙擊反白列,加入自選股", "双击反白列,加入自选股"));
    QPalette palette = grid->palette();
    // Base is the colour behind the cells, so it tints the whole grid area.
    palette.setColor(QPalette::Base, background);
    grid->setPalette(palette);
    return grid;
}

void fillGrid(QTableWidget* grid, const MarketListModel& list, MarketListModel::Grid which)
{
    const int columns = list.columnCount();
    grid->setColumnCount(columns);
    QStringList headers;
    for (int c = 0; c < columns; ++c)
        headers << fromWire(list.headerText(c));
    grid->setHorizontalHeaderLabels(headers);
    const std::vector<MarketListRow>& rows = list.rows(which);
    // The header is a row of its own; empty grids keep their least rows.
    const int shown = std::max(int(rows.size()), list.minimumRows() - list.fixedRows());
    grid->clearContents();
    grid->setRowCount(shown);
    for (int r = 0; r < int(rows.size()); ++r) {
        const MarketListRow& row = rows[std::size_t(r)];
        const QList<QByteArray>& cells = row.cells;
        // Cells beyond the column count are dropped; short rows leave the rest empty.
        for (int c = 0; c < columns && c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(fromWire(cells.at(c)));
            // Values line up on the right; a labelled row's third cell is the name.
            if (c >= 2 && !row.labelled)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->setItem(r, c, item);
        }
    }
    widenColumnsToFit(grid);
}

// Codes come from the same rows(which) that fillGrid writes to rows 0, 1, ..., so code index r
// belongs to grid row r.
QList<QByteArray> rowCodes(const MarketListModel& list, MarketListModel::Grid which)
{
    QList<QByteArray> codes;
    for (const MarketListRow& row : list.rows(which))
        codes.append(row.record.codeText().trimmed());
    return codes;
}
} // namespace

TOKBottomDlgEnergy::TOKBottomDlgEnergy(QWidget* parent)
    : QDialog(parent, Qt::Tool)
    , m_top(makeGrid(this, "StringGridEnergy", Qt::red))
    , m_minus(makeGrid(this, "StringGridMinusEnergy", Qt::green))
    , m_ok(new QPushButton(editionText("關閉/回主頁(&R)", "关闭/回主页(&R)"), this))
{
    setObjectName(QStringLiteral("TOKBottomDlgEnergy"));
    m_ok->setObjectName(QStringLiteral("SpeedButtonOK"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    // Resizing keeps the two grids sharing the height.
    layout->addWidget(m_top, 1);
    // Both grids have stretch 1, so they split any extra height equally; the button keeps its own
    // height.
    layout->addWidget(m_minus, 1);
    layout->addWidget(m_ok, 0, Qt::AlignHCenter);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::hide);
    // Enter belongs to the grids' rows, not to the close button.
    m_ok->setAutoDefault(false);
    for (QTableWidget* grid : { m_top, m_minus }) {
        grid->installEventFilter(this);
        // The lambda captures the grid, so a double click looks up the code list of the grid that
        // was clicked.
        connect(grid, &QTableWidget::cellDoubleClicked, this, [this, grid](int row) { addRowToUserList(grid, row); });
    }
    // The first width fits kMaxColumns columns of kColumnWidth plus 30 pixels.
    resize(MarketListModel::kMaxColumns * kColumnWidth + 30, 480);
}

void TOKBottomDlgEnergy::refresh(const MarketListModel& list)
{
    setWindowTitle(list.caption());
    fillGrid(m_top, list, MarketListModel::Top);
    fillGrid(m_minus, list, MarketListModel::Minus);
    // The code lists are replaced on every refresh, so they stay in step with the rows just
    // filled.
    m_topCodes = rowCodes(list, MarketListModel::Top);
    m_minusCodes = rowCodes(list, MarketListModel::Minus);
}

void TOKBottomDlgEnergy::addRowToUserList(const QTableWidget* grid, int row)
{
    // Any grid other than m_top uses the Minus codes.
    const QList<QByteArray>& codes = grid == m_top ? m_topCodes : m_minusCodes;
    // Padding rows beyond the codes, rows with an empty code and a missing callback all do
    // nothing.
    if (row < 0 || row >= codes.size() || codes.at(row).isEmpty() || !m_addToUserList)
        return;
    m_addToUserList(codes.at(row), [dialog = QPointer<TOKBottomDlgEnergy>(this)] {
        if (dialog)
            dialog->hide();
    });
}

bool TOKBottomDlgEnergy::eventFilter(QObject* watched, QEvent* event)
{
    // For non-table objects qobject_cast gives null, which never equals either grid.
    auto* grid = qobject_cast<QTableWidget*>(watched);
    if ((grid == m_top || grid == m_minus) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (!grid->selectedItems().isEmpty())
                addRowToUserList(grid, grid->currentRow());
            // Enter is consumed even with no row selected, so neither the grid nor the dialog acts
            // on it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vxap
