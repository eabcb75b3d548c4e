/*
 * Shows the image a C_QUOTE engine draws and keeps the engine told of the viewport size, the
 * scroll position and the selection. Engine signals drive repaints (painted) and frame requests
 * (frameNeeded); a FrameClock step then ticks the engine while it reports needsFrame and the view
 * is visible. The scroll bars mirror the engine's top row and left column, and scrollContentsBy
 * writes user scrolling back unless updateScrollBars is the one setting them. Rows from 1 up are
 * the data rows.
 */
#include "analysis/ui/QuoteGridView.h"

#include "analysis/core/C_QUOTE.h"
#include "analysis/core/FrameClock.h"
#include "foundation/EditionText.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace vxap {

QuoteGridView::QuoteGridView(C_QUOTE* engine, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_engine(engine)
{
    setObjectName(QStringLiteral("StringGridQuote"));
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    // Each rectangle the engine has painted becomes a viewport repaint of just that rectangle.
    connect(m_engine, &C_QUOTE::painted, viewport(), qOverload<const QRect&>(&QWidget::update));
    connect(m_engine, &C_QUOTE::frameNeeded, this, &QuoteGridView::requestFrame);
    setFrameClock(new FrameClock(this));
    syncWithEngine();
}

QuoteGridView::~QuoteGridView()
{
    if (m_clock)
        m_clock->removeStep(m_stepId);
}

void QuoteGridView::setFrameClock(FrameClock* clock)
{
    if (m_clock) {
        m_clock->removeStep(m_stepId);
        // Only a clock parented to this view is deleted; a clock the window passed in stays the
        // window's. QPointer makes m_clock null if that clock is destroyed first, so the
        // destructor's check skips it.
        if (m_clock->parent() == this)
            delete m_clock; // the view's own, until the window gave its
    }
    m_clock = clock;
    m_stepId = m_clock ? m_clock->addStep([this] { return frameStep(); }) : 0;
    requestFrame();
}

void QuoteGridView::requestFrame()
{
    // A hidden view, or an engine with nothing pending, asks for no tick; showEvent asks again.
    if (m_clock && m_engine->needsFrame() && isVisible())
        m_clock->request();
}

bool QuoteGridView::frameStep()
{
    // Hidden, nothing is drawn; showing the view asks for a frame again.
    if (!isVisible())
        return false;
    m_engine->tick();
    return m_engine->needsFrame();
}

void QuoteGridView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    requestFrame();
}

void QuoteGridView::syncWithEngine()
{
    updateScrollBars();
    updateHint();
    viewport()->update();
}

void QuoteGridView::updateScrollBars()
{
    // setValue below fires scrollContentsBy; m_syncing keeps that call from writing the same
    // position back into the engine.
    m_syncing = true;
    const int page = qMax(1, m_engine->visibleRowCapacity());
    // The last row may be partly visible; it still counts as shown.
    verticalScrollBar()->setRange(0, qMax(0, m_engine->listCount() - page));
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setValue(m_engine->topRow() - 1);
    // Horizontally the bar value is the engine's left column itself, from 1 to one less than the
    // column count.
    horizontalScrollBar()->setRange(1, qMax(1, m_engine->columnCount() - 1));
    horizontalScrollBar()->setPageStep(1);
    horizontalScrollBar()->setValue(m_engine->leftCol());
    m_syncing = false;
}

void QuoteGridView::updateHint()
{
    setToolTip(fromWire(m_engine->selectionHint()));
}

void QuoteGridView::scrollToTopRow(int gridRow)
{
    verticalScrollBar()->setValue(gridRow - 1);
}

void QuoteGridView::selectRow(int gridRow)
{
    setSelection(gridRow, true);
}

void QuoteGridView::setSelection(int gridRow, bool scrollIntoView)
{
    const int before = m_engine->selectedRow();
    m_engine->selectRow(gridRow);
    const int row = m_engine->selectedRow();
    if (scrollIntoView) {
        // Fully visible rows only: the last one may be cut by the border.
        const int full = qMax(1, (viewport()->height() / m_engine->rowPitch()) - 1);
        if (row < m_engine->topRow())
            scrollToTopRow(row);
        else if (row >= m_engine->topRow() + full)
            scrollToTopRow(row - full + 1);
    }
    updateHint();
    // The row is read back from the engine, and selectionChanged fires only when it differs from
    // the row before.
    if (row != before)
        Q_EMIT selectionChanged(row);
}

void QuoteGridView::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    const QImage& image = m_engine->image();
    if (image.isNull()) {
        p.fillRect(event->rect(), Qt::white);
        return;
    }
    p.drawImage(event->rect(), image, event->rect());
}

void QuoteGridView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    const bool hadFlag = m_engine->requestFlag();
    m_engine->setClientSize(viewport()->size());
    m_engine->SetupColumns();
    syncWithEngine();
    // The signal fires only when this resize raised the flag, not while it stays set.
    if (!hadFlag && m_engine->requestFlag())
        Q_EMIT requestFlagRaised();
}

void QuoteGridView::scrollContentsBy(int, int)
{
    if (m_syncing)
        return;
    m_engine->SetLeftCol(horizontalScrollBar()->value());
    // topRowChanged goes out only when the engine accepts a new top row.
    if (m_engine->SetTopRow(verticalScrollBar()->value() + 1))
        Q_EMIT topRowChanged(m_engine->topRow());
    viewport()->update();
}

void QuoteGridView::keyPressEvent(QKeyEvent* event)
{
    const int row = m_engine->selectedRow();
    const int page = qMax(1, m_engine->visibleRowCapacity() - 1);
    switch (event->key()) {
    case Qt::Key_Up:
        setSelection(row - 1, true);
        break;
    case Qt::Key_Down:
        setSelection(row + 1, true);
        break;
    case Qt::Key_PageUp:
        setSelection(row - page, true);
        break;
    case Qt::Key_PageDown:
        setSelection(row + page, true);
        break;
    case Qt::Key_Home:
        setSelection(1, true);
        break;
    case Qt::Key_End:
        setSelection(m_engine->rowCount() - 1, true);
        break;
    case Qt::Key_Left:
        m_engine->setCurrentColumn(m_engine->currentColumn() - 1);
        if (m_engine->currentColumn() < m_engine->leftCol())
            horizontalScrollBar()->setValue(m_engine->currentColumn());
        break;
    case Qt::Key_Right:
        m_engine->setCurrentColumn(m_engine->currentColumn() + 1);
        // When the engine gives the new column an empty cell rectangle, the view scrolls one
        // column to the right.
        if (m_engine->cellRect(m_engine->currentColumn(), m_engine->selectedRow()).isEmpty())
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_engine->listCount() > 0)
            Q_EMIT rowActivated(row);
        break;
    default:
        event->ignore(); // Space and the function keys belong to the window
        return;
    }
    event->accept();
}

void QuoteGridView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const QPoint cell = m_engine->cellAt(event->position().toPoint());
    // Clicks on rows below 1 change nothing; a column is taken only from 1 up, and a click does
    // not scroll.
    if (cell.y() < 1)
        return;
    if (cell.x() >= 1)
        m_engine->setCurrentColumn(cell.x());
    setSelection(cell.y(), false);
}

void QuoteGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint cell = m_engine->cellAt(event->position().toPoint());
    // Only rows 1 to listCount activate, while Return needs just a non-empty list.
    if (cell.y() < 1 || cell.y() > m_engine->listCount())
        return;
    setSelection(cell.y(), false);
    Q_EMIT rowActivated(cell.y());
}

} // namespace vxap
