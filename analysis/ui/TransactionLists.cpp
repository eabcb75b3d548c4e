/*
 * Two custom-painted scroll areas read the transaction engine directly and hold no rows of their
 * own. In the trade list, the scroll bar's value is the index of the trade in the first row under
 * the title row. Its selection is the view's cursor, which it reads but never sets: mouse and key
 * choices only leave as signals. The decision list has summary rows fixed at the top and scrolls
 * only its signal rows. It keeps its own selected row and reports the trade index of that row.
 * Both lists shrink their drawing font until a sample of their widest line fits the viewport's
 * width.
 */
#include "analysis/ui/TransactionLists.h"

#include "charts/C_TRANSACTION_LIST.h"
#include "charts/TransactionListPainter.h"
#include "charts/TransactionView.h"
#include "foundation/ChineseConvert.h"
#include "foundation/Edition.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace vxap {

namespace {
// The selected row's shade of navy and the lists' background.
constexpr QRgb kBackground = 0x000000;

// Four extra pixels of spacing are added to the font's height.
int rowHeightFor(const QFont& font)
{
    return QFontMetrics(font).height() + 4;
}

// The widget's font, made smaller (down to a readable least) until `text`
// fits `width`.
QFont fittedFont(const QFont& base, int width, const QString& text)
{
    // Example: a 9-point font whose sample text is too wide is tried at 8.5, 8.0 and so on. It
    // stops at the first size that fits, or at 6.0, even if the text still does not fit there. A
    // font sized in pixels reports no point size and starts from 9.0.
    constexpr double kLeast = 6.0;
    QFont f = base;
    double points = f.pointSizeF() > 0 ? f.pointSizeF() : 9.0;
    while (points > kLeast && QFontMetrics(f).horizontalAdvance(text) > width) {
        points = std::max(kLeast, points - 0.5);
        f.setPointSizeF(points);
    }
    return f;
}
} // namespace

// The list keeps references to the chart and the view, so both must live at least as long as the
// list.
TransactionTradeList::TransactionTradeList(
    const C_TRANSACTION_LIST& chart, const TransactionView& view, bool simplifiedEdition, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_chart(chart)
    , m_view(view)
    , m_simplified(simplifiedEdition)
    , m_drawFont(font())
{
    setObjectName(QStringLiteral("StringGridTransaction"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // paintEvent fills the whole viewport itself, so Qt's own background fill is not needed.
    viewport()->setAutoFillBackground(false);
    // One scroll-bar step is one trade.
    verticalScrollBar()->setSingleStep(1);
}

int TransactionTradeList::rowHeight() const
{
    return rowHeightFor(m_drawFont);
}

void TransactionTradeList::fitFont()
{
    // The titles set the columns' widths; the gaps between them want room too.
    const QString titles = tradeListTitles(m_simplified).join(QString()) + QStringLiteral("        ");
    m_drawFont = fittedFont(font(), viewport()->width(), titles);
}

void TransactionTradeList::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // A new font changes the fitted font, and so the row height and the number of visible rows, so
    // the scroll range follows.
    if (event->type() == QEvent::FontChange) {
        fitFont();
        syncRows();
    }
}

int TransactionTradeList::visibleRows() const
{
    // One row is taken by the titles; for example, 200 px with 20 px rows gives 10 − 1 = 9 trade
    // rows.
    return qMax(1, viewport()->height() / rowHeight() - 1);
}

int TransactionTradeList::topRow() const
{
    return verticalScrollBar()->value();
}

void TransactionTradeList::setTopRow(int index)
{
    verticalScrollBar()->setValue(index);
}

bool TransactionTradeList::showingEnd() const
{
    return topRow() >= verticalScrollBar()->maximum();
}

void TransactionTradeList::syncRows()
{
    const int rows = m_chart.lastIndex() + 1;
    // The maximum keeps the last trade in the bottom row. For example, 100 trades with 9 visible
    // give 0 to 91; with no trades (lastIndex −1) the range is 0 to 0.
    verticalScrollBar()->setRange(0, qMax(0, rows - visibleRows()));
    verticalScrollBar()->setPageStep(visibleRows());
    viewport()->update();
}

void TransactionTradeList::showCursor()
{
    const int cursor = m_view.cursor();
    // With no cursor (negative) the list neither scrolls nor repaints.
    if (cursor < 0)
        return;
    // The list scrolls by the least amount: up to put the cursor in the top row, or down to put it
    // in the bottom row.
    if (cursor < topRow())
        setTopRow(cursor);
    else if (cursor >= topRow() + visibleRows())
        setTopRow(cursor - visibleRows() + 1);
    viewport()->update();
}

int TransactionTradeList::tradeAt(const QPoint& pos) const
{
    // For example, y = 45 with 20 px rows is row 2, which is the trade at topRow() + 1; row 0 is
    // the titles.
    const int row = pos.y() / rowHeight();
    if (row < 1)
        return -1;
    const int index = topRow() + row - 1;
    return index <= m_chart.lastIndex() ? index : -1;
}

void TransactionTradeList::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const int h = rowHeight();
    const int w = viewport()->width();
    p.fillRect(viewport()->rect(), QColor(kBackground));
    p.setFont(m_drawFont);
    paintTradeHeader(p, QRect(0, 0, w, h), m_simplified, m_drawFont);
    const int last = m_chart.lastIndex();
    // One row more than visibleRows() is drawn, so a partly visible row at the bottom still shows.
    for (int row = 0; row < visibleRows() + 1; ++row) {
        const int index = topRow() + row;
        if (index > last)
            break;
        paintTradeRow(p, QRect(0, (row + 1) * h, w, h), m_chart, index, index == m_view.cursor());
    }
}

void TransactionTradeList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    fitFont();
    // Whether the list shows the end must be read before syncRows changes the range. A list that
    // showed the last trade then stays pinned to it.
    const bool end = showingEnd();
    syncRows();
    if (end)
        setTopRow(verticalScrollBar()->maximum());
    Q_EMIT visibleRowsChanged(visibleRows());
}

void TransactionTradeList::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const int index = tradeAt(event->position().toPoint());
    // The list only emits the choice; nothing scrolls or repaints here.
    if (index >= 0)
        Q_EMIT tradeSelected(index);
}

void TransactionTradeList::keyPressEvent(QKeyEvent* event)
{
    const int cursor = m_view.cursor();
    const int last = m_chart.lastIndex();
    // With no trades, every key goes to the base class.
    if (last < 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        // With no cursor (−1), Up gives 0 and Down gives 0 too, so either key selects the first
        // trade.
        Q_EMIT tradeSelected(qMax(0, cursor - 1));
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
        Q_EMIT tradeSelected(qMin(last, cursor + 1));
        break;
    case Qt::Key_PageUp:
        Q_EMIT tradeSelected(qMax(0, cursor - visibleRows()));
        break;
    case Qt::Key_PageDown:
        Q_EMIT tradeSelected(qMin(last, cursor + visibleRows()));
        break;
    case Qt::Key_Home:
        Q_EMIT tradeSelected(0);
        break;
    case Qt::Key_End:
        // End does not select the last trade directly; it emits its own signal.
        Q_EMIT endPressed();
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TransactionTradeList::scrollContentsBy(int, int)
{
    // The list repaints instead of scrolling pixels, because rows are drawn from the top row
    // index.
    viewport()->update();
    checkTopRow();
}

void TransactionTradeList::checkTopRow()
{
    const int top = topRow();
    const auto records = m_chart.records();
    // A trade whose time is 0 has not been loaded yet. The index is checked against both the
    // engine's last index and the record count before it is read.
    if (top >= 0 && top <= m_chart.lastIndex() && top < int(records.size()) && records[size_t(top)].time == 0)
        Q_EMIT unloadedTopRow(top);
}

TransactionDecisionList::TransactionDecisionList(
    const C_TRANSACTION_LIST& chart, bool simplifiedEdition, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_chart(chart)
    , m_simplified(simplifiedEdition)
    , m_drawFont(font())
{
    setObjectName(QStringLiteral("StringGridDecision"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(1);
    // The hint follows the locale, not the edition flag.
    const QString hint = QStringLiteral("點擊,查看位置");
    setToolTip(editions().nonTraditionalLocale() ? toSimplified(hint) : hint);
}

int TransactionDecisionList::rowHeight() const
{
    return rowHeightFor(m_drawFont);
}

void TransactionDecisionList::fitFont()
{
    // A signal row at its widest: time, blank, the closing-time exit with
    // its price and profit.
    m_drawFont = fittedFont(font(), viewport()->width(), QStringLiteral("00:00:00 強平清倉0000.00(多平+000.00)"));
}

void TransactionDecisionList::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        fitFont();
        syncRows();
    }
}

int TransactionDecisionList::fixedRows() const
{
    // At least one summary row is kept even when there are no summary lines, so the signal rows
    // never start at the top.
    return qMax(1, int(m_chart.summaryLines().size()));
}

int TransactionDecisionList::rowCount() const
{
    return fixedRows() + int(m_chart.decisionRows().size());
}

void TransactionDecisionList::syncRows()
{
    // For example, 200 px with 20 px rows and 2 summary rows leave 8 signal rows; there is always
    // at least 1.
    const int rows = qMax(1, viewport()->height() / rowHeight() - fixedRows());
    const int decisions = int(m_chart.decisionRows().size());
    // A list that showed the last signal before the range changed is moved back to the new end.
    const bool end = verticalScrollBar()->value() >= verticalScrollBar()->maximum();
    verticalScrollBar()->setRange(0, qMax(0, decisions - rows));
    verticalScrollBar()->setPageStep(rows);
    if (end)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    // A selection past the last signal is dropped, so it never points outside the rows.
    if (m_selected >= decisions)
        m_selected = -1;
    viewport()->update();
}

bool TransactionDecisionList::selectTrade(int index)
{
    const auto& rows = m_chart.decisionRows();
    // The first signal row that refers to this trade is selected.
    for (int i = 0; i < int(rows.size()); ++i) {
        if (rows[size_t(i)].index == index) {
            m_selected = i;
            showSelected();
            return true;
        }
    }
    return false;
}

void TransactionDecisionList::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const int h = rowHeight();
    const int w = viewport()->width();
    p.fillRect(viewport()->rect(), QColor(kBackground));
    p.setFont(m_drawFont);
    const QList<QByteArray> summary = m_chart.summaryLines();
    const int fixed = fixedRows();
    for (int row = 0; row < fixed; ++row) {
        // Rows reserved beyond the summary lines are drawn empty.
        const QByteArray text = row < summary.size() ? summary.at(row) : QByteArray();
        paintDecisionRow(p, QRect(0, row * h, w, h), text, true, false);
    }
    const auto& rows = m_chart.decisionRows();
    // Drawing starts at the scroll value and stops at the last signal or at the viewport's bottom
    // edge.
    for (int i = verticalScrollBar()->value(), y = fixed * h; i < int(rows.size()) && y < viewport()->height();
         ++i, y += h) {
        paintDecisionRow(p, QRect(0, y, w, h), rows[size_t(i)].text, false, i == m_selected);
    }
}

void TransactionDecisionList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    fitFont();
    syncRows();
}

void TransactionDecisionList::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    // For example, with 20 px rows and 2 summary rows, y = 65 gives 3 − 2 = 1, which is the second
    // visible signal. Clicks on summary rows give a negative row and are ignored.
    const int row = int(event->position().y()) / rowHeight() - fixedRows();
    if (row >= 0)
        choose(verticalScrollBar()->value() + row);
}

void TransactionDecisionList::keyPressEvent(QKeyEvent* event)
{
    const int count = int(m_chart.decisionRows().size());
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With nothing selected (−1), choose ignores Return.
        choose(m_selected);
        break;
    case Qt::Key_Up:
        if (count > 0) {
            // From no selection (−1), both Up and Down select the first signal.
            m_selected = qMax(0, m_selected - 1);
            showSelected();
        }
        break;
    case Qt::Key_Down:
        if (count > 0) {
            m_selected = qMin(count - 1, m_selected + 1);
            showSelected();
        }
        break;
    case Qt::Key_Left:
        // Left and Right leave this list's own selection alone.
        Q_EMIT stepTrades(-1);
        break;
    case Qt::Key_Right:
        Q_EMIT stepTrades(1);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TransactionDecisionList::choose(int decision)
{
    const auto& rows = m_chart.decisionRows();
    if (decision < 0 || decision >= int(rows.size()))
        return;
    m_selected = decision;
    showSelected();
    // The trade index of the signal row is emitted, not the row number.
    Q_EMIT tradeSelected(rows[size_t(decision)].index);
}

void TransactionDecisionList::showSelected()
{
    QScrollBar* bar = verticalScrollBar();
    if (m_selected >= 0) {
        // The page step, set to the number of visible signal rows in syncRows, tells whether the
        // selected row is on screen.
        if (m_selected < bar->value())
            bar->setValue(m_selected);
        else if (m_selected >= bar->value() + bar->pageStep())
            bar->setValue(m_selected - bar->pageStep() + 1);
    }
    viewport()->update();
}

} // namespace vxap
