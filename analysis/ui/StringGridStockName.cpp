/*
 * A scroll area listing stock name rows held in m_rows and drawn row by row with paintNameRow.
 * Records come in through fillNameList or refreshFromTable, and price updates only mark visible
 * rows; a FrameClock step later repaints just the price part of those rows. Scrolling, resizing
 * and row height changes update m_rows' visible window and, while prices are shown, emit
 * visibleRowsChanged. Clicks, keys and the blink tick move or repaint the current row and emit the
 * window's signals.
 */
#include "analysis/ui/StringGridStockName.h"

#include "analysis/core/FrameClock.h"
#include "feed/core/StockNameTable.h"
#include "foundation/ChineseConvert.h"
#include "foundation/Edition.h"
#include "foundation/EditionText.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace vxap {

StringGridStockName::StringGridStockName(QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_rows(editions().simplifiedEdition)
    , m_rowHeight(fontMetrics().height() + 4)
    , m_simplifiedInterface(editions().simplifiedEdition)
{
    setObjectName(QStringLiteral("StringGridStockName"));
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows cover what they repaint: nothing behind them is drawn first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(1);
    setToolTip(hintText(false, m_simplifiedInterface));
    m_rows.fill({});
    setFrameClock(new FrameClock(this));
}

StringGridStockName::~StringGridStockName()
{
    if (m_clock)
        m_clock->removeStep(m_stepId);
}

void StringGridStockName::setFrameClock(FrameClock* clock)
{
    if (m_clock) {
        m_clock->removeStep(m_stepId);
        // Only the list's own clock is deleted; a clock from the window stays the window's, and
        // QPointer clears m_clock if that clock goes first.
        if (m_clock->parent() == this)
            delete m_clock; // the list's own, until the window gave its
    }
    m_clock = clock;
    m_stepId = m_clock ? m_clock->addStep([this] { return frameStep(); }) : 0;
    if (m_clock && !m_marked.isEmpty())
        m_clock->request();
}

bool StringGridStockName::frameStep()
{
    // Marks stay while the list is hidden. When it is shown, each marked row is repainted from its
    // price cell rightward; rows drawn without prices, without a record or off screen are skipped,
    // and all marks are then cleared.
    if (!m_marked.isEmpty() && isVisible()) {
        // Without prices a price update shows nothing; with them, only the
        // price cell and the candle right of the name change.
        for (int row : std::as_const(m_marked)) {
            const STOCK_NAME* record = m_rows.record(row);
            QRect r = rowRect(row);
            if (!m_prices || !record || !r.intersects(viewport()->rect()))
                continue;
            r.setLeft(namePriceLeft(viewport()->font(), r, record->nameText(), &m_shaped));
            viewport()->update(r);
        }
        m_marked.clear();
    }
    // Always false: this step never keeps the clock going by itself, and the next price update
    // requests a frame again.
    return false;
}

void StringGridStockName::setSimplifiedEdition(bool on)
{
    m_rows.setSimplifiedEdition(on);
    // The current records are filled in again with keep set, so the rows take the new edition's
    // texts without the scroll position being reset.
    fillNameList(m_rows.records(), true);
}

void StringGridStockName::setSimplifiedInterface(bool on)
{
    m_simplifiedInterface = on;
    setToolTip(hintText(m_singleClick, on));
}

void StringGridStockName::setSingleClick(bool on)
{
    m_singleClick = on;
    setToolTip(hintText(on, m_simplifiedInterface));
}

void StringGridStockName::setPercentChange(bool on)
{
    m_percent = on;
    if (m_prices)
        viewport()->update();
}

void StringGridStockName::setColors(const NameListColors& colors)
{
    m_colors = colors;
    viewport()->update();
}

void StringGridStockName::setRowHeight(int pixels)
{
    // Heights below 4 pixels are raised to 4; rowAt divides by this height.
    m_rowHeight = qMax(4, pixels);
    updateScrollRange();
    updateVisibleRows(false);
    viewport()->update();
}

QString StringGridStockName::titleText(bool prices, bool simplifiedInterface)
{
    if (simplifiedInterface)
        return QString::fromUtf8(prices ? "名称     现价     涨跌" : "状态  代号  名称");
    return QString::fromUtf8(prices ? "名稱     現價     漲跌" : "狀態  代號  名稱");
}

QString StringGridStockName::hintText(bool singleClick, bool simplifiedInterface)
{
    if (simplifiedInterface)
        return QString::fromUtf8(singleClick ? "单击此列,查看此商品" : "双击此列,查看此商品");
    return QString::fromUtf8(singleClick ? "單擊此列,查看此商品" : "雙擊此列,查看此商品");
}

void StringGridStockName::fillNameList(std::vector<STOCK_NAME> records, bool keep)
{
    // m_rows reports which rows changed, and only those are repainted. Without keep the list
    // scrolls back to the top, after the range has been fitted to the new row count.
    const QList<int> changed = m_rows.fill(std::move(records), keep);
    updateScrollRange();
    if (!keep)
        verticalScrollBar()->setValue(0);
    updateRows(changed);
    updateVisibleRows(false);
}

void StringGridStockName::refreshFromTable(const StockNameTable& table)
{
    updateRows(m_rows.refreshFromTable(table));
    updateVisibleRows(false);
}

void StringGridStockName::applyPriceUpdate(const char* bytes, int length)
{
    const QList<int> changed = m_rows.applyPriceUpdate(bytes, length);
    if (changed.isEmpty())
        return;
    // Only rows inside the visible window are marked, each once: with top row 10 and 15 visible
    // rows, rows 10 to 24.
    const int top = verticalScrollBar()->value();
    const int last = top + visibleRowCount();
    for (int row : changed) {
        if (row >= top && row < last && !m_marked.contains(row))
            m_marked.append(row);
    }
    if (m_clock && !m_marked.isEmpty())
        m_clock->request();
}

bool StringGridStockName::setCurrentRow(int row)
{
    const int before = m_rows.currentRow();
    if (!m_rows.setCurrentRow(row))
        return false;
    // Both the old and the new row repaint, so the selection frame leaves one and appears on the
    // other.
    updateRow(before);
    updateRow(row);
    ensureVisible(row);
    return true;
}

bool StringGridStockName::showAdjacent(int delta)
{
    // A delta of -1 or 1 steps to the neighbouring row and opens it; a row that cannot be selected
    // opens nothing.
    const int row = m_rows.currentRow() + delta;
    if (!setCurrentRow(row))
        return false;
    activate(row);
    return true;
}

void StringGridStockName::setPricesShown(bool on)
{
    if (m_prices == on)
        return;
    m_prices = on;
    viewport()->update();
    if (on)
        forcePriceRequest();
}

void StringGridStockName::blinkTick(bool force)
{
    // m_sharedPrices, when set, decides whether prices show. A change, or force, updates m_prices,
    // asks for a new layout and repaints everything instead of blinking on this tick.
    const bool shared = m_sharedPrices ? m_sharedPrices() : m_prices;
    if (force || shared != m_prices) {
        m_prices = shared;
        Q_EMIT layoutRequested();
        viewport()->update();
        return;
    }
    // Otherwise the blink counter advances and only the current row repaints; paintEvent takes the
    // counter's parity as the blink phase.
    ++m_blinks;
    updateRow(m_rows.currentRow());
}

void StringGridStockName::forcePriceRequest()
{
    updateVisibleRows(true);
}

QRect StringGridStockName::rowRect(int row) const
{
    const int top = verticalScrollBar()->value();
    // Rows above the top get a negative y: with a 20 pixel row and top row 5, row 3 starts at -40.
    return QRect(0, (row - top) * m_rowHeight, viewport()->width(), m_rowHeight);
}

int StringGridStockName::rowAt(int y) const
{
    if (y < 0)
        return -1;
    // Example: top row 5, row height 20 and y 45 give row 7; a row past the last one gives -1.
    const int row = verticalScrollBar()->value() + y / m_rowHeight;
    return row < m_rows.rowCount() ? row : -1;
}

void StringGridStockName::paintEvent(QPaintEvent* event)
{
    // Only the rows in the damaged part: a frame repaints the changed rows.
    QPainter p(viewport());
    const QRect damaged = event->rect();
    // The viewport is opaque, so the damaged area is filled first; this also covers the space
    // below the last row.
    p.fillRect(damaged, palette().base());
    const int top = verticalScrollBar()->value();
    const int last = qMin(m_rows.rowCount(), top + visibleRowCount());
    NameRowLook look;
    look.prices = m_prices;
    look.percent = m_percent;
    look.blinkPhase = m_blinks % 2 == 1;
    for (int row = top; row < last; ++row) {
        const QRect rect = rowRect(row);
        if (!rect.intersects(damaged))
            continue;
        const STOCK_NAME* record = m_rows.record(row);
        look.selected = record && row == m_rows.currentRow();
        paintNameRow(p, rect, row, m_rows.rowText(row), record ? record->nameText() : QByteArray(),
            m_rows.priceRow(row), look, m_colors, &m_shaped);
    }
}

void StringGridStockName::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    updateVisibleRows(false);
}

void StringGridStockName::scrollContentsBy(int, int)
{
    // Pending marks are dropped because the whole viewport is repainted.
    m_marked.clear(); // the whole list is drawn again
    viewport()->update();
    updateVisibleRows(false);
}

void StringGridStockName::mousePressEvent(QMouseEvent* event)
{
    const int row = rowAt(int(event->position().y()));
    if (event->button() != Qt::LeftButton || !setCurrentRow(row))
        return;
    const STOCK_NAME& record = *m_rows.record(row);
    showClickHint(record);
    Q_EMIT rowClicked(record);
    // With single click on, the press also opens the row, as a double click would.
    if (m_singleClick)
        activate(row);
}

void StringGridStockName::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int row = rowAt(int(event->position().y()));
    if (event->button() == Qt::LeftButton && setCurrentRow(row))
        activate(row);
}

void StringGridStockName::keyPressEvent(QKeyEvent* event)
{
    const int row = m_rows.currentRow();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return opens only a row with a record; the arrows, Home and End only select, scrolling
        // the row into view.
        if (m_rows.record(row))
            activate(row);
        return;
    case Qt::Key_Space:
        Q_EMIT spacePressed();
        return;
    case Qt::Key_Up:
        setCurrentRow(row - 1);
        return;
    case Qt::Key_Down:
        setCurrentRow(row + 1);
        return;
    case Qt::Key_Home:
        setCurrentRow(0);
        return;
    case Qt::Key_End:
        setCurrentRow(m_rows.recordCount() - 1);
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void StringGridStockName::updateScrollRange()
{
    const int whole = m_rowHeight > 0 ? viewport()->height() / m_rowHeight : 0;
    // Whole rows set the range: 100 rows in a 200 pixel viewport of 20 pixel rows give 0 to 90,
    // with a page of 10.
    verticalScrollBar()->setRange(0, qMax(0, m_rows.rowCount() - qMax(1, whole)));
    verticalScrollBar()->setPageStep(qMax(1, whole));
}

void StringGridStockName::updateVisibleRows(bool force)
{
    // visibleRowsChanged goes out only while prices are shown, and only when the window moved or
    // force asks for a new price request.
    const bool changed = m_rows.setVisibleRows(verticalScrollBar()->value(), visibleRowCount());
    if (m_prices && (changed || force))
        Q_EMIT visibleRowsChanged();
}

void StringGridStockName::updateRows(const QList<int>& rows)
{
    for (int row : rows)
        updateRow(row);
}

void StringGridStockName::updateRow(int row)
{
    const QRect r = rowRect(row);
    if (r.intersects(viewport()->rect()))
        viewport()->update(r);
}

void StringGridStockName::ensureVisible(int row)
{
    QScrollBar* bar = verticalScrollBar();
    // Every whole row counts as shown: with 10 whole rows and the top at 0, selecting row 10 moves
    // the top to 1.
    const int whole = qMax(1, viewport()->height() / m_rowHeight);
    if (row < bar->value())
        bar->setValue(row);
    else if (row >= bar->value() + whole)
        bar->setValue(row - whole + 1);
}

void StringGridStockName::activate(int row)
{
    if (const STOCK_NAME* record = m_rows.record(row))
        Q_EMIT rowActivated(*record);
}

void StringGridStockName::showClickHint(const STOCK_NAME& record)
{
    const QString hint = QString::fromUtf8("双击此列，查看此商品");
    const bool simplified = editions().simplifiedEdition;
    // The tooltip shows the hint, then the category, code and name; the hint is converted to
    // traditional characters unless the simplified interface is on.
    setToolTip(QStringLiteral("%1\r\n%2 %3    %4")
                   .arg(m_simplifiedInterface ? hint : toTraditional(hint),
                       fromWire(CategoryName(StockKind(record.kind), simplified)), fromWire(record.codeText()),
                       fromWire(record.nameText())));
}

} // namespace vxap
