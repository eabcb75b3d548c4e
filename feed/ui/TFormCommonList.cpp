/*
 * A table window filled from text lines. Fill splits each line on commas into cells, sizes every
 * column to its widest text, and sizes the window to the sum of the columns. The first m_fixedRows
 * rows are drawn as headings that cannot be selected. resizeEvent then holds the window at that
 * width, so only its height follows the user.
 */
#include "feed/ui/TFormCommonList.h"

#include "foundation/ChineseConvert.h"

#include <QApplication>
#include <QHeaderView>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vxap {

TFormCommonList::TFormCommonList(bool nonTraditionalLocale, QWidget* parent)
    : QDialog(parent, Qt::Window)
    , m_grid(new QTableWidget(this))
    , m_nonTraditional(nonTraditionalLocale)
{
    setObjectName(QStringLiteral("TFormCommonList"));
    m_grid->setObjectName(QStringLiteral("StringGridDataList"));
    // The grid takes the parent's font, or the application's, at 10 points.
    QFont font = parent ? parent->font() : QApplication::font();
    font.setPointSize(10);
    m_grid->setFont(font);
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setWordWrap(false);
    m_grid->setTextElideMode(Qt::ElideNone);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    resize(400, 500);
}

void TFormCommonList::setFixedRows(int rows)
{
    // Negative counts become 0; the value takes effect at the next Fill.
    m_fixedRows = std::max(0, rows);
}

void TFormCommonList::Fill(const QString& title, const QStringList& lines, bool reverse)
{
    if (lines.isEmpty()) {
        // Empty input closes the window and leaves the grid as it was.
        close();
        return;
    }
    setWindowTitle(m_nonTraditional ? toSimplified(title) : title);
    const QFontMetrics metrics(m_grid->font());
    // The style pads a cell's text on both sides; the column is the text's
    // width plus 3 beyond that padding.
    const int padding = 2 * (m_grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid) + 1);
    const int rows = int(lines.size());
    // Column widths start at 1 and only grow below, so each column ends as wide as its widest cell
    // needs.
    m_grid->clear();
    m_grid->setRowCount(rows);
    m_grid->setColumnCount(2);
    // Minimum section sizes of 1 let the 1-pixel starting widths stand.
    m_grid->horizontalHeader()->setMinimumSectionSize(1);
    m_grid->verticalHeader()->setMinimumSectionSize(1);
    m_grid->horizontalHeader()->setDefaultSectionSize(1);
    m_grid->verticalHeader()->setDefaultSectionSize(metrics.height() + 3);
    for (int c = 0; c < m_grid->columnCount(); ++c)
        m_grid->setColumnWidth(c, 1);
    const QBrush headingBack = m_grid->palette().button();
    for (int r = 0; r < rows; ++r) {
        const QString& line = (reverse && r >= 1) ? lines[rows - r] : lines[r];
        const QStringList fields = line.split(QLatin1Char(','));
        // At most kMaxFields cells per row; extra fields are dropped.
        const int taken = std::min<int>(int(fields.size()), kMaxFields);
        // A row with more fields widens the grid, and the new columns also start at 1.
        if (taken > m_grid->columnCount()) {
            const int before = m_grid->columnCount();
            m_grid->setColumnCount(taken);
            for (int c = before; c < taken; ++c)
                m_grid->setColumnWidth(c, 1);
        }
        const bool fixed = r < m_fixedRows;
        for (int c = 0; c < taken; ++c) {
            auto* item = new QTableWidgetItem(fields[c]);
            if (fixed) {
                // Enabled but not selectable, so the current cell never lands on a heading.
                item->setFlags(Qt::ItemIsEnabled);
                item->setBackground(headingBack);
                item->setTextAlignment(Qt::AlignCenter);
            }
            m_grid->setItem(r, c, item);
            const int width = metrics.horizontalAdvance(fields[c]) + padding;
            // Example: a 50-pixel text with a focus margin of 2 gives padding 6 and width 56, so a
            // 1-pixel column becomes 59; later cells up to 57 wide leave it alone.
            if (width > m_grid->columnWidth(c) - 2)
                m_grid->setColumnWidth(c, width + 3);
        }
    }
    // With only heading rows, nothing is selected.
    if (m_fixedRows < rows) {
        m_grid->setCurrentCell(m_fixedRows, 0);
        m_grid->scrollToTop();
    }
    resize(gridWidth(), height());
    show();
    raise();
}

int TFormCommonList::gridWidth() const
{
    // The frame on both sides plus room for a vertical scroll bar, whether or not it shows.
    int width = 2 * m_grid->frameWidth() + m_grid->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < m_grid->columnCount(); ++c)
        width += m_grid->columnWidth(c);
    return width;
}

void TFormCommonList::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The window keeps the grid's width.
    const int wanted = gridWidth();
    // Before the first fill the grid has no columns, so the window resizes freely; the second
    // resize arrives at the wanted width, which ends the chain.
    if (event->size().width() != wanted && m_grid->columnCount() > 0)
        resize(wanted, event->size().height());
}

} // namespace vxap
