// The decision setup window's today grid: its own drawing of the swing
// titles and the sorted column, the rewrite after a sort, the title click,
// the hot title under the mouse, the hand-back of a cell, the best cells.

#include "analysis/ui/TFormDecisionSetup.h"

#include "analysis/ui/DecisionSetupParts.h"

#include "analysis/core/RateGauge.h"
#include "feed/core/AnalysisHost.h"
#include "foundation/ChineseConvert.h"
#include "foundation/Edition.h"
#include "foundation/EditionText.h"
#include "platform/AppMessage.h"
#include "platform/Colors.h"
#include "platform/widgets/UserPrompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace vxap {

using namespace ranking;
using namespace decisionsetup;

// The today grid's own cells: the title cells of the swing columns with
// their win rate, and the cells of the column each row was sorted by.
class DecisionGridDelegate : public QStyledItemDelegate {
public:
    // The delegate reads the form's batch and hot column through friendship. Its parent is the
    // today grid, so it is deleted with the grid.
    DecisionGridDelegate(TFormDecisionSetup& form, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_form(form)
    {
    }
    // Row 0 draws titles: a swing title whose column has profit gets its win rate appended in blue
    // and a yellow fill while hot. In a data row, the cell in the column that row was sorted by is
    // drawn yellow with its own text. Selected and focused cells, columns left of kUserColumn and
    // rows past the results fall back to default painting.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int row = index.row();
        const int column = index.column();
        const DecisionBatch& batch = m_form.m_batch;
        const auto& results = batch.results();
        if (row == 0) {
            const bool swingTitle = column >= kSwingOffColumn && column <= kLastSwingColumn;
            const bool own = swingTitle && batch.hasResults() && columnHasProfit(results, column);
            p->fillRect(option.rect,
                own && m_form.m_hotColumn == column ? QColor(Qt::yellow) : option.palette.color(QPalette::Button));
            const QString name = index.data().toString();
            p->setPen(Qt::black);
            const QRect text = option.rect.adjusted(2, 2, 0, 0);
            p->drawText(text, Qt::AlignLeft | Qt::AlignTop, name);
            if (own) {
                p->setPen(Qt::blue);
                // The rate starts where the name ends; "%4d%%" pads it, so a rate of 57 reads as "
                // 57%".
                const int x = option.fontMetrics.horizontalAdvance(name);
                p->drawText(text.adjusted(x, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                    QString::asprintf("%4d%%", winRate(results, column)));
            }
            return;
        }
        // The grid can have more rows than there are results, since clearTodayRows sizes it from
        // the batch count. The last test keeps results[row - 1] in range, and plain is checked
        // before the index is used.
        const bool plain = column < kUserColumn || (option.state & QStyle::State_Selected)
            || (option.state & QStyle::State_HasFocus) || row - 1 >= int(results.size());
        if (!plain && results[size_t(row - 1)].sort_column == column && batch.hasResults()) {
            p->fillRect(option.rect, Qt::yellow);
            p->setPen(Qt::black);
            p->drawText(option.rect.adjusted(2, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter,
                column == kTotalColumn ? QString::asprintf("%7.2f", results[size_t(row - 1)].total)
                                       : todayCellText(results[size_t(row - 1)], column));
            return;
        }
        if (column < kUserColumn)
            p->fillRect(option.rect, option.palette.color(QPalette::Button));
        QStyledItemDelegate::paint(p, option, index);
    }

private:
    TFormDecisionSetup& m_form;
};

// Builds the today tab: a grid with one title row and kColumns columns. Mouse tracking delivers
// moves without a pressed button, which the hot title needs. The viewport's filter handles the
// mouse and the table's filter handles keys.
QWidget* TFormDecisionSetup::buildToday()
{
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("TabSheetToDayProfit"));
    auto* layout = new QHBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    m_today = new QTableWidget(1, kColumns, sheet);
    m_today->setObjectName(QStringLiteral("StringGridProfitInfo"));
    m_today->setToolTip(uiText(QString::fromUtf8(kTodayHint)));
    m_today->horizontalHeader()->hide();
    m_today->verticalHeader()->hide();
    m_today->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_today->setSelectionMode(QAbstractItemView::SingleSelection);
    m_today->setMouseTracking(true);
    m_today->viewport()->installEventFilter(this);
    m_today->installEventFilter(this);
    m_delegate = new DecisionGridDelegate(*this, m_today);
    m_today->setItemDelegate(m_delegate);
    const QStringList titles = todayTitles();
    for (int c = 0; c < kColumns; ++c)
        cell(m_today, 0, c)->setText(edText(titles[c]));
    connect(m_today, &QTableWidget::cellDoubleClicked, this, &TFormDecisionSetup::handBack);
    layout->addWidget(m_today);
    return sheet;
}

// Sizes the grid to a title row plus one row per strategy. It empties existing items without
// deleting them and puts the current cell on the first data row's user column.
void TFormDecisionSetup::clearTodayRows()
{
    m_today->setRowCount(m_batch.count() + 1);
    for (int r = 1; r < m_today->rowCount(); ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (QTableWidgetItem* item = m_today->item(r, c))
                item->setText(QString());
        }
    }
    m_today->setCurrentCell(1, kUserColumn);
}

// Writes results[i] into row i + 1, leaving the title row as it is. Rows below the last result
// keep their earlier text.
void TFormDecisionSetup::rewriteToday()
{
    const auto& results = m_batch.results();
    m_today->setUpdatesEnabled(false);
    for (size_t i = 0; i < results.size(); ++i) {
        const QStringList texts = todayRowTexts(results[i]);
        for (int c = 0; c < kColumns; ++c) {
            QTableWidgetItem* item = cell(m_today, int(i) + 1, c);
            item->setText(texts[c]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    m_today->setUpdatesEnabled(true);
}

// A best strategy of 0 means none was found, and the label shows "--". The best cell's win rate
// feeds today's gauge, and the today tab is brought forward.
void TFormDecisionSetup::UpdateBestProfit(int column)
{
    m_best = bestProfit(m_batch.results(), column);
    m_bestSum->setText(m_best.strategy != 0 ? edText(QStringLiteral("最佳策略:%1")).arg(m_best.strategy)
                                            : edText(QStringLiteral("最佳策略:%1")).arg(QStringLiteral("--")));
    m_todayRate = m_best.winRate;
    drawGauge(true, m_todayRate);
    m_pages->setCurrentIndex(0);
}

// A tag outside 0 to kBestCells - 1, a cell with column 0 or a value of 0 or less does nothing.
// Best rows count from the first result, hence the + 1 for the title row.
void TFormDecisionSetup::bestButton(int tag)
{
    if (tag < 0 || tag >= kBestCells)
        return;
    const BEST_CELL& best = m_best.cells[size_t(tag)];
    if (best.column == 0 || best.value <= 0)
        return;
    m_today->setCurrentCell(best.row + 1, best.column);
    handBack(best.row + 1, best.column);
}

void TFormDecisionSetup::titleClicked(int column)
{
    if (!m_batch.hasResults())
        return;
    // Titles left of the user column sort by the user column; clicking column 0 sorts by
    // kUserColumn.
    const int c = std::max(column, kUserColumn);
    m_today->setCurrentCell(1, c);
    m_batch.sortBy(c);
    rewriteToday();
    UpdateBestProfit(c);
    m_today->viewport()->update();
}

// Row is a grid row, so row 1 is results[0]. The swing-off column turns swing off, and a swing
// column sets the ratio to that column's position and turns swing on. The user and total columns
// restore the batch's backup setup. Then the strategy is set and a single test is posted.
void TFormDecisionSetup::handBack(int row, int column)
{
    const auto& results = m_batch.results();
    if (!m_setup || row < 1 || row > int(results.size()))
        return;
    const int strategy = results[size_t(row - 1)].strategy;
    if (strategy < m_batch.lowest() || strategy > m_batch.highest())
        return;
    const bool was = m_suppress;
    m_suppress = true;
    const int position = columnSwingPosition(column);
    if (column == kSwingOffColumn) {
        m_swing->setChecked(false);
        swingClicked();
    } else if (position > 0) {
        m_ratioBar->setValue(position);
        ratioChanged(position);
        m_swing->setChecked(true);
        swingClicked();
    } else if (column == kUserColumn || column == kTotalColumn) {
        *m_setup = m_batch.backup();
        ApplySetup();
    }
    setStrategyQuietly(strategy);
    m_suppress = was;
    postRun(0, strategy);
}

// Only the old and new title cells are repainted; -1 is skipped.
void TFormDecisionSetup::setHot(int column)
{
    if (column == m_hotColumn)
        return;
    const int old = m_hotColumn;
    m_hotColumn = column;
    for (const int c : { old, column }) {
        if (c >= 0)
            m_today->viewport()->update(m_today->visualRect(m_today->model()->index(0, c)));
    }
}

bool TFormDecisionSetup::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_today->viewport()) {
        if (e->type() == QEvent::MouseMove) {
            const QModelIndex at = m_today->indexAt(static_cast<QMouseEvent*>(e)->position().toPoint());
            // Any title from kUserColumn rightward gets the hand cursor and becomes hot, though
            // the delegate highlights only swing titles that have profit.
            const bool title = at.isValid() && at.row() == 0 && at.column() >= kUserColumn;
            m_today->viewport()->setCursor(title ? Qt::PointingHandCursor : Qt::ArrowCursor);
            setHot(title ? at.column() : -1);
        } else if (e->type() == QEvent::Leave) {
            setHot(-1);
        } else if (e->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(e);
            const QModelIndex at = m_today->indexAt(mouse->position().toPoint());
            // A left press on any title sorts and is consumed, so the press does not move the
            // selection.
            if (mouse->button() == Qt::LeftButton && at.isValid() && at.row() == 0) {
                titleClicked(at.column());
                return true;
            }
        }
    } else if (watched == m_today && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Return or Enter hands back the current cell and is consumed.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            handBack(m_today->currentRow(), m_today->currentColumn());
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

} // namespace vxap
