/*
 * Keeps the transaction chart's viewing state as plain integers: density, plot width, the last
 * loaded trade, the first shown trade and the cursor. fittingCount turns width and density into a
 * number of trades. Changes to density and width, cursor moves and the closest-density key pass
 * through follow, which moves m_first so that the cursor stays inside the shown span. setCursor,
 * followLatest and follow do nothing while the cursor or the loaded range is empty, so
 * setLastLoaded has to come first.
 */
#include "charts/TransactionView.h"

#include <QtGlobal>

namespace vxap {

TransactionView::Layout TransactionView::showModeLayout(int mode)
{
    // Negative modes wrap as well: -1 maps to 3. Mode 3 gives the whole panel to the chart and
    // hides both lists.
    switch (((mode % 4) + 4) % 4) {
    case 1:
        return { 0.7, 0.3, true, false };
    case 2:
        return { 0.6, 0.4, false, true };
    case 3:
        return { 1.0, 0.0, false, false };
    default:
        return { 0.4, 0.2, true, true };
    }
}

int TransactionView::densityPlus(int n)
{
    // Steps: 9→10, 10→15, 95→100, 100→200; at the top 450→500 is clamped to kMaxDensity.
    if (n < 10)
        return qMin(n + 1, kMaxDensity);
    if (n < 100)
        return n + 5;
    return qMin(n + 100, kMaxDensity);
}

int TransactionView::densityMinus(int n)
{
    // Steps: 200→100, 100→95, 15→10, 10→9; at the bottom the result is clamped to kMinDensity.
    if (n > 100)
        return n - 100;
    if (n > 10)
        return n - 5;
    return qMax(n - 1, kMinDensity);
}

void TransactionView::setDensity(int n)
{
    m_density = qBound(kMinDensity, n, kMaxDensity);
    follow();
}

void TransactionView::setShowMode(int mode)
{
    m_showMode = ((mode % 4) + 4) % 4;
}

void TransactionView::setPlotWidth(int pixels)
{
    m_width = qMax(0, pixels);
    follow();
}

int TransactionView::fittingCount() const
{
    // Density is hundredths of a pixel per trade, so the count is width × 100 / density, computed
    // in 64 bits. Example: 800 pixels at density 5 fit 16000 trades; at 500 they fit 160.
    return qMax(1, int(qint64(m_width) * 100 / m_density));
}

void TransactionView::setLastLoaded(int lastLoaded)
{
    m_lastLoaded = qMax(-1, lastLoaded);
    if (m_lastLoaded < 0) {
        m_first = 0;
        m_cursor = -1;
        return;
    }
    // A shrinking loaded range pulls the cursor and the first shown trade back inside it; a cursor
    // of -1 stays -1.
    m_cursor = qMin(m_cursor, m_lastLoaded);
    m_first = qMin(m_first, m_lastLoaded);
}

int TransactionView::lastShown() const
{
    if (m_lastLoaded < 0)
        return -1;
    return int(qMin<qint64>(qint64(m_first) + fittingCount() - 1, m_lastLoaded));
}

double TransactionView::cursorFraction() const
{
    return m_cursor < 0 ? 0.0 : double(m_cursor - m_first) / fittingCount();
}

void TransactionView::showLatest()
{
    m_cursor = m_lastLoaded;
    // Shows the last fittingCount trades, or starts at 0 when fewer are loaded.
    m_first = qMax(0, m_lastLoaded - fittingCount() + 1);
}

void TransactionView::setCursor(int index)
{
    if (m_lastLoaded < 0)
        return;
    m_cursor = qBound(0, index, m_lastLoaded);
    follow();
}

bool TransactionView::followLatest()
{
    if (m_lastLoaded < 0)
        return false;
    m_cursor = m_lastLoaded;
    const int count = fittingCount();
    // Nothing moves while the latest trade is still inside the span.
    if (qint64(m_cursor) <= qint64(m_first) + count - 1)
        return false;
    // The cursor is placed a tenth of the span before its end. Example: count 100 and cursor 250
    // give first = 250 - 100 + 1 + 10 = 161, so trades 161..260 are shown, ten of those places
    // still empty.
    m_first = qMax(0, m_cursor - count + 1 + count / 10);
    return true;
}

// The span moves to show the cursor: a tenth of it before the cursor when
// going back, after it when going forward.
void TransactionView::follow()
{
    if (m_cursor < 0)
        return;
    const int count = fittingCount();
    const int tenth = count / 10;
    if (m_cursor < m_first) {
        // Example: count 100 and cursor 50 give tenth 10 and first 41, leaving nine shown trades
        // before the cursor.
        m_first = m_cursor - tenth + 1;
    } else if (qint64(m_cursor) > qint64(m_first) + count - 1) {
        // The span ends tenth - 1 trades past the cursor, but never past the last loaded trade.
        const int last = qMin(m_cursor + tenth - 1, m_lastLoaded);
        m_first = last - count + 1;
    }
    // Whatever the branch, first stays between 0 and the last loaded trade.
    m_first = qBound(0, m_first, qMax(0, m_lastLoaded));
}

bool TransactionView::TransactionCommand(int key)
{
    switch (key) {
    case KeyDensityPlus:
        setDensity(densityPlus(m_density));
        return true;
    case KeyDensityMinus:
        setDensity(densityMinus(m_density));
        return true;
    case KeyWholeDay:
        setDensity(kMinDensity);
        return true;
    case KeyClosest: {
        // When the span shown so far is narrower than half the plot, the
        // new one is laid around the cursor.
        const int shown = lastShown() - m_first + 1;
        m_density = kMaxDensity;
        if (m_cursor >= 0 && shown < m_width / 2) {
            const int count = fittingCount();
            // The new span ends count / 2 - 1 trades after the cursor, within the loaded range,
            // which puts the cursor near its middle.
            const int last = qBound(0, m_cursor + count / 2 - 1, m_lastLoaded);
            m_first = qMax(0, last - count + 1);
        }
        follow();
        return true;
    }
    case KeyEnd:
        m_tracking = false;
        setCursor(m_lastLoaded);
        return true;
    case KeyLeft:
    case KeyRight:
        m_tracking = false;
        setCursor(m_cursor + (key == KeyLeft ? -1 : 1));
        return true;
    default:
        return false;
    }
}

} // namespace vxap
