/*
 * Keeps a quote board for the rows of a stock list and draws it into an image the widget shows.
 * SetList builds one row per stock. LoadPage and ApplyUpdate parse payloads into the rows on
 * screen and set bits in m_dirty for the items that changed. tick() lowers the flashes and then
 * draws only the marked cells. A cell is drawn only when its CellState looks different from the
 * cached one, and painted() reports the part of the image that changed. SetupColumns lays the
 * columns out from the process-wide item order and count, works out the row geometry and how many
 * rows fit, and then redraws everything. The rows can be saved to a board file and read back.
 */
#include "analysis/core/C_QUOTE.h"

#include "analysis/core/QuoteBoardFile.h"
#include "analysis/core/QuoteFormat.h"
#include "analysis/core/QuotePayload.h"
#include "feed/core/QuoteItemSetting.h"
#include "feed/core/StockNameTable.h"
#include "foundation/Edition.h"
#include "foundation/EditionText.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QSaveFile>

#include <cmath>

namespace vxap {

namespace {

// These are shared by every board. Changes to the order or count only show after a board's next
// SetupColumns().
bool s_percentChange = false;
QList<int> s_itemOrder = C_QUOTE::defaultQuoteItemOrder();
int s_itemCount = C_QUOTE::kDefaultItemCount;

const QColor kWhite(255, 255, 255);
const QColor kLime(0, 255, 0);
const QColor kYellow(255, 255, 0);
const QColor kMaroon(128, 0, 0);
const QColor kTeal(0, 128, 128);
const QColor kAqua(0, 255, 255);

QFont defaultFont()
{
    // A monospaced face keeps the blank-padded texts aligned.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system's fixed font is used unless this CJK monospaced family is installed.
    if (QFontDatabase::hasFamily(QStringLiteral("Noto Sans Mono CJK SC")))
        font = QFont(QStringLiteral("Noto Sans Mono CJK SC"));
    font.setPixelSize(13);
    return font;
}

qint64 steadyMs()
{
    // The timer starts on the first call, so the default clock counts from the first board
    // created.
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

QColor lighter(const QColor& c)
{
    // Mixes the color halfway toward white. For example, (0, 0, 128) becomes (127, 127, 191).
    return QColor((c.red() + 255) / 2, (c.green() + 255) / 2, (c.blue() + 255) / 2);
}

// A flashing cell's background: the row's, turned blue by two thirds of the
// counter, fading back as the counter falls. The counter added to all three
// parts lit the cell grey-pink, where the red of a rising price fell to
// 1.4:1 and lime to 3.7:1. Blue adds the least brightness, so the flash
// stays visible while every text color of a data cell (red, lime, yellow,
// white) keeps a contrast of at least 4.5:1 on both row shades; at the full
// counter the row shades become (20, 0, 85) and (40, 0, 105).
QColor flashShade(const QColor& c, int flash)
{
    // Integer arithmetic: a flash of 100 adds 66 to blue, and a flash of 1 adds nothing.
    return QColor(c.red(), c.green(), qMin(255, c.blue() + flash * 2 / 3));
}

} // namespace

QColor C_QUOTE::fromWindowsColor(quint32 bgr)
{
    // The low byte is red, so 0x0000FF gives pure red.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

void C_QUOTE::setPercentChangeDisplay(bool on)
{
    s_percentChange = on;
}
bool C_QUOTE::percentChangeDisplay()
{
    return s_percentChange;
}
void C_QUOTE::setQuoteItemOrder(const QList<int>& order)
{
    s_itemOrder = order;
}
QList<int> C_QUOTE::quoteItemOrder()
{
    return s_itemOrder;
}
void C_QUOTE::setQuoteItemCount(int count)
{
    // Keeps the count between 1 and kMaxItemCount.
    s_itemCount = qBound(1, count, kMaxItemCount);
}
int C_QUOTE::quoteItemCount()
{
    return s_itemCount;
}

void C_QUOTE::loadQuoteItemOrder()
{
    setQuoteItemOrder(QuoteItemSetting::load());
}

QList<int> C_QUOTE::defaultQuoteItemOrder()
{
    QList<int> order;
    // Item 0 is not listed, so by default column c shows item c.
    for (int item = 1; item < QiCount; ++item)
        order.append(item);
    return order;
}

C_QUOTE::C_QUOTE(QObject* parent)
    : QObject(parent)
    , m_fixedColor(fromWindowsColor(kDefaultFixedColor))
    , m_simplified(editions().simplifiedEdition)
    , m_clock(steadyMs)
{
    // The font is set first because SetupColumns measures the titles with the bold font and the
    // rows with the plain font.
    setFont(defaultFont());
    SetupColumns();
}

C_QUOTE::~C_QUOTE()
{
    // A failed save is ignored here.
    if (m_saveInfo)
        saveRows();
}

void C_QUOTE::setFont(const QFont& font)
{
    m_font = font;
    m_boldFont = font;
    m_boldFont.setBold(true);
    m_texts[0].setFont(m_font);
    m_texts[1].setFont(m_boldFont);
}

void C_QUOTE::setFixedColor(const QColor& color)
{
    m_fixedColor = color;
}

void C_QUOTE::setClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : Clock(steadyMs);
}

void C_QUOTE::SetList(const STOCK_NAME* stocks, int count)
{
    m_rows.clear();
    if (stocks && count > 0) {
        m_rows.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i)
            m_rows.push_back(QuoteRow::forStock(stocks[i]));
    }
    // A new list scrolls back to the top and selects grid row 1. SetupColumns then redraws and
    // rebuilds the request codes.
    m_first = 0;
    m_selectedRow = 1;
    m_selectedStock.reset();
    SetupColumns();
}

void C_QUOTE::LoadPage(const char* payload, int length)
{
    if (m_rows.empty() || !payload || length <= 0)
        return;
    // Payloads only ever fill the rows on screen, starting at m_first.
    const int shown = qMin(m_visibleRows, listCount() - m_first);
    if (shown <= 0)
        return;
    // There is one bit mask per row on screen, where bit n means item n of that row changed.
    std::array<quint64, kMaxVisibleRows> changed {};
    applyQuotePage(std::span<QuoteRow>(m_rows).subspan(std::size_t(m_first), std::size_t(shown)),
        QByteArrayView(payload, length), std::span<quint64>(changed).first(std::size_t(shown)));
    markPayloadChanges(std::span<const quint64>(changed).first(std::size_t(shown)));
}

void C_QUOTE::ApplyUpdate(const char* payload, int length)
{
    if (m_rows.empty() || !payload || length <= 0)
        return;
    const int shown = qMin(m_visibleRows, listCount() - m_first);
    if (shown <= 0)
        return;
    std::array<quint64, kMaxVisibleRows> changed {};
    applyQuoteUpdate(std::span<QuoteRow>(m_rows).subspan(std::size_t(m_first), std::size_t(shown)),
        QByteArrayView(payload, length), std::span<quint64>(changed).first(std::size_t(shown)));
    markPayloadChanges(std::span<const quint64>(changed).first(std::size_t(shown)));
}

void C_QUOTE::markPayloadChanges(std::span<const quint64> changed)
{
    // The colors of a row's prices follow its previous close and limits.
    constexpr quint64 kWholeRow = (quint64(1) << QiPrevClose) | (quint64(1) << QiLimitUp) | (quint64(1) << QiLimitDown);
    bool any = false;
    for (std::size_t i = 0; i < changed.size(); ++i) {
        // A row whose previous close or limits changed has its colors recomputed. So every item of
        // that row is marked, not just the ones that changed.
        const quint64 items = (changed[i] & kWholeRow) ? ~quint64(0) : changed[i];
        // Slot 0 holds the titles, so the i-th row on screen is slot i + 1.
        m_dirty[i + 1] |= items;
        any = any || items != 0;
    }
    if (!any)
        return;
    // frameNeeded() is emitted only when the board goes from idle to due. Further payloads before
    // the frame add marks without signaling again.
    const bool wasDue = needsFrame();
    m_pending = true;
    noteFlashing();
    if (!wasDue)
        Q_EMIT frameNeeded();
}

void C_QUOTE::noteFlashing()
{
    // The flash clock starts with the first flash after a quiet spell.
    if (!m_flashing && anyFlashOnScreen()) {
        m_flashing = true;
        // stepFlashes counts whole intervals from this time. Earlier idle time does not lower the
        // new flash.
        m_lastFlashStep = now();
    }
}

bool C_QUOTE::anyFlashOnScreen() const
{
    const int shown = qMin(m_visibleRows, listCount() - m_first);
    for (int i = 0; i < shown; ++i) {
        const QuoteRow& r = m_rows[std::size_t(m_first) + std::size_t(i)];
        for (qint32 f : r.flash) {
            if (f > 0)
                return true;
        }
    }
    return false;
}

bool C_QUOTE::stepFlashes()
{
    const qint64 t = now();
    const qint64 elapsed = t - m_lastFlashStep;
    // Less than one interval has passed, so nothing is lowered. tick() may still draw marked
    // cells.
    if (elapsed < kRepaintIntervalMs)
        return false;
    // Steps missed while no frame ran (the board was hidden) still count.
    constexpr qint64 kMaxSteps = kQuoteFlashStart / 2;
    // The cap is the number of steps (2 each) that lowers a starting flash to zero. For example,
    // 150 ms elapsed at 60 ms per step gives 2 steps. The clock moves on by 120 ms, and the 30 ms
    // left over counts toward the next step.
    const qint64 steps = qMin(elapsed / kRepaintIntervalMs, kMaxSteps);
    // When the cap is reached, the backlog is dropped and the clock restarts at now.
    m_lastFlashStep = steps == kMaxSteps ? t : m_lastFlashStep + steps * kRepaintIntervalMs;
    bool flashing = false;
    const int shown = qMin(m_visibleRows, listCount() - m_first);
    for (int i = 0; i < shown; ++i) {
        QuoteRow& r = m_rows[std::size_t(m_first) + std::size_t(i)];
        for (int item = 0; item < QuoteRow::kFlashCount; ++item) {
            if (r.flash[item] <= 0)
                continue;
            r.flash[item] = qint32(qMax<qint64>(0, r.flash[item] - 2 * steps));
            // A flash that just reached 0 is still marked, so its cell goes back to the row's own
            // background.
            m_dirty[std::size_t(i) + 1] |= quint64(1) << item;
            m_pending = true;
            flashing = flashing || r.flash[item] > 0;
        }
    }
    // Once every flash on screen is 0, needsFrame() no longer keeps frames coming.
    m_flashing = flashing;
    return true;
}

bool C_QUOTE::SetTopRow(int topRow)
{
    // The top row counts from 1 and m_first from 0. For example, top row 1 gives m_first 0, and
    // the value is clamped to the list.
    const int first = qBound(0, topRow - 1, qMax(0, listCount() - 1));
    if (first == m_first)
        return false;
    m_first = first;
    // The cache is kept. Cells are compared by slot, so only those whose text or colors differ for
    // the new rows are drawn.
    RebuildRows(false);
    return true;
}

bool C_QUOTE::SetLeftCol(int leftCol)
{
    // Column 0 never scrolls. Horizontal scrolling clears the cache because each column's x
    // position changes while its cached look does not.
    const int col = qBound(1, leftCol, qMax(1, columnCount() - 1));
    if (col == m_leftCol)
        return false;
    m_leftCol = col;
    RebuildRows(true);
    return true;
}

int C_QUOTE::shownRowCount() const
{
    // With an empty list, rowCount() - 1 is still 1, so one blank grid row is shown.
    return qMax(0, qMin(m_visibleRows, rowCount() - 1 - m_first));
}

void C_QUOTE::SetupColumns()
{
    const int count = qBound(1, s_itemCount, kMaxItemCount);
    m_columnItems.clear();
    m_titles.clear();
    m_columnWidths.clear();
    const QFontMetrics metrics(m_boldFont);
    for (int c = 0; c < count; ++c) {
        // Column 0 is always the name. A missing or out-of-range entry in the order makes a blank
        // column (item -1).
        const int item = c == 0 ? int(QiName) : s_itemOrder.value(c - 1, -1);
        const int shownItem = item >= 0 && item < QiCount ? item : -1;
        m_columnItems.append(shownItem);
        m_titles.append(quoteTitle(shownItem, m_simplified));
        // Each column is as wide as its bold title plus 4 pixels.
        m_columnWidths.append(metrics.horizontalAdvance(decode(m_titles.last())) + 4);
    }
    m_leftCol = qBound(1, m_leftCol, qMax(1, count - 1));
    // When there is more than one column, the current column is at least 1, so focus never sits on
    // the name column.
    m_currentColumn = qBound(count > 1 ? 1 : 0, m_currentColumn, count - 1);
    const QFontMetrics textMetrics(m_font);
    // The row height is the text height plus 3. The pitch adds 1 pixel for the grid line.
    m_rowHeight = textMetrics.height() + 3;
    m_textHeight = textMetrics.height();
    m_textAscent = textMetrics.ascent();

    const int pitch = rowPitch();
    const int room = m_clientSize.height() - pitch; // below the title row
    // A partly visible bottom row still counts. For example, a height of 100 with pitch 17 leaves
    // 83 pixels, and (83 + 16) / 17 gives 5 rows.
    const int rows = room > 0 ? qMin(kMaxVisibleRows, (room + pitch - 1) / pitch) : 0;
    // More rows fit now, so the window must ask for the codes of the new rows.
    if (rows > m_visibleRows)
        m_requestFlag = true;
    m_visibleRows = rows;

    // The image is reallocated only when the client size changes. An empty size leaves no image,
    // and nothing is drawn.
    if (m_image.size() != m_clientSize) {
        m_image = m_clientSize.isEmpty() ? QImage() : QImage(m_clientSize, QImage::Format_RGB32);
        if (!m_image.isNull())
            m_image.fill(Qt::white);
    }
    m_selectedRow = qBound(1, m_selectedRow, rowCount() - 1);
    updateSelectedCopy();
    // Titles and widths may have changed, so every cell is drawn anew.
    RebuildRows(true);
}

QList<C_QUOTE::ScreenColumn> C_QUOTE::screenColumns() const
{
    QList<ScreenColumn> out;
    const int width = m_image.width();
    if (columnCount() == 0 || width <= 0)
        return out;
    int x = 0;
    // The name column is always first. Then columns from m_leftCol follow until x passes the image
    // width, with a 1-pixel grid line after each. The last column may run past the image's edge.
    out.append({ 0, x, m_columnWidths.value(0) });
    x += m_columnWidths.value(0) + 1;
    for (int c = m_leftCol; c < columnCount() && x < width; ++c) {
        out.append({ c, x, m_columnWidths.value(c) });
        x += m_columnWidths.value(c) + 1;
    }
    return out;
}

QRect C_QUOTE::cellRect(int column, int gridRow) const
{
    int y = 0;
    if (gridRow > 0) {
        const int slot = gridRow - m_first;
        if (slot < 1 || slot > shownRowCount())
            return {};
        // Grid row m_first + 1 is drawn in slot 1, just below the titles.
        y = slot * rowPitch();
    } else if (gridRow < 0) {
        return {};
    }
    for (const ScreenColumn& sc : screenColumns()) {
        if (sc.column == column)
            return QRect(sc.x, y, sc.width, m_rowHeight);
    }
    return {};
}

QPoint C_QUOTE::cellAt(const QPoint& point) const
{
    if (point.y() < 0 || m_image.isNull())
        return { -1, -1 };
    const int slot = point.y() / rowPitch();
    int gridRow = -1;
    if (slot == 0)
        gridRow = 0;
    else if (slot <= shownRowCount())
        gridRow = m_first + slot;
    int column = -1;
    for (const ScreenColumn& sc : screenColumns()) {
        // The range includes the grid-line pixel to the cell's right. The next column starts one
        // pixel further, so ranges do not overlap.
        if (point.x() >= sc.x && point.x() <= sc.x + sc.width)
            column = sc.column;
    }
    if (gridRow < 0 || column < 0)
        return { -1, -1 };
    return { column, gridRow };
}

C_QUOTE::CellState& C_QUOTE::cached(int slot, int column)
{
    // The cache is rebuilt, which empties it, whenever the column count changes. Cells are indexed
    // by slot times columnCount plus column.
    const int needed = (kMaxVisibleRows + 1) * columnCount();
    if (m_cells.size() != needed)
        m_cells = QList<CellState>(needed);
    return m_cells[slot * columnCount() + column];
}

void C_QUOTE::invalidateCells()
{
    for (CellState& c : m_cells)
        c.valid = false;
}

QByteArray C_QUOTE::cellText(int column, int gridRow) const
{
    if (column < 0 || column >= columnCount() || cellRect(column, gridRow).isEmpty())
        return {};
    const int slot = gridRow == 0 ? 0 : gridRow - m_first;
    const int index = slot * columnCount() + column;
    // Only a cell that has been drawn has a valid cached text.
    return index < m_cells.size() && m_cells[index].valid ? m_cells[index].text : QByteArray();
}

const QuoteRow* C_QUOTE::row(int index) const
{
    return index >= 0 && index < listCount() ? &m_rows[std::size_t(index)] : nullptr;
}

C_QUOTE::CellState C_QUOTE::titleCell(int column) const
{
    CellState s;
    s.valid = true;
    // Cell (0, 0) names the selected row's sub-code.
    if (column == 0 && m_selectedStock.has_value())
        s.text = ' ' + m_selectedStock->subCodeText();
    else if (column == 0 && row(m_selectedRow - 1))
        s.text = ' ' + row(m_selectedRow - 1)->stock.subCodeText();
    else
        s.text = m_titles.value(column);
    // Title columns alternate: odd columns are lighter with black text.
    const bool light = column % 2 == 1;
    s.background = (light ? lighter(m_fixedColor) : m_fixedColor).rgb();
    s.foreground = (light ? QColor(Qt::black) : kWhite).rgb();
    return s;
}

C_QUOTE::CellState C_QUOTE::dataCell(const QuoteRow* r, int column, int gridRow) const
{
    CellState s;
    s.valid = true;
    s.focused = gridRow == m_selectedRow && column == m_currentColumn;
    const int item = m_columnItems.value(column, -1);
    if (r)
        s.text = formatQuoteCell(*r, item, int(m_titles.value(column).size()), s_percentChange, m_simplified);
    if (column == 0) {
        // The name column alternates its shade by grid row instead of by column.
        const bool light = gridRow % 2 == 1;
        s.background = (light ? lighter(m_fixedColor) : m_fixedColor).rgb();
        s.foreground = (light ? QColor(Qt::black) : kWhite).rgb();
        return s;
    }
    QColor background = fromWindowsColor(gridRow % 2 == 1 ? kGridColor : kEvenRowColor);
    QColor foreground = kWhite;
    if (r) {
        const double previous = r->value(QiPrevClose);
        if (isQuotePriceItem(item)) {
            const double v = r->value(item);
            // A price above the previous close gets the rising color, one below it gets lime, and
            // one equal to it stays white.
            foreground = v > previous ? fromWindowsColor(kRisingColor) : v < previous ? kLime : kWhite;
            // Limit prices reached, when both limits are known.
            const double up = r->value(QiLimitUp);
            const double down = r->value(QiLimitDown);
            // A limit is marked only for a positive price with both limits known. When both limits
            // are reached, the upper limit wins.
            if (v > 0 && up > 0 && down > 0 && (v >= up || v <= down)) {
                background = v >= up ? kMaroon : kTeal;
                foreground = v >= up ? kYellow : kLime;
                s.limit = true;
            }
        } else if (item == QiChange) {
            // The change is colored by the last price. A last price equal to the previous close
            // counts as rising.
            foreground = r->value(QiLast) >= previous ? fromWindowsColor(kRisingColor) : kLime;
        } else if (isQuoteVolumeColorItem(item)) {
            foreground = kYellow;
        }
    }
    // A limit mark keeps its own background.
    const int flash = r ? r->flashOf(item) : 0;
    if (flash > 0 && !s.limit)
        background = flashShade(background, flash);
    s.background = background.rgb();
    s.foreground = foreground.rgb();
    return s;
}

void C_QUOTE::RebuildRows(bool clear)
{
    // Without an image or columns, the marks are dropped. The request codes are still rebuilt, so
    // requests follow the scroll position even while nothing is drawn.
    if (m_image.isNull() || columnCount() == 0) {
        m_dirty.fill(0);
        m_pending = false;
        rebuildVisibleCodes();
        return;
    }
    paintCells(true, clear);
    rebuildVisibleCodes();
    // Rows that came on screen may be flashing.
    const bool wasDue = needsFrame();
    noteFlashing();
    if (!wasDue && needsFrame())
        Q_EMIT frameNeeded();
}

void C_QUOTE::paintCells(bool all, bool clear)
{
    m_lastRepaint = now();
    // The marks are copied and cleared before drawing. A full pass ignores them and draws every
    // cell.
    const std::array<quint64, kMaxVisibleRows + 1> marked = m_dirty;
    m_dirty.fill(0);
    m_pending = false;
    if (m_image.isNull() || columnCount() == 0)
        return;
    if (clear)
        invalidateCells();
    const QList<ScreenColumn> columns = screenColumns();
    const int shown = shownRowCount();
    QPainter p(&m_image);
    QRect dirty;

    // Rows that no longer hold a grid row go back to white.
    if (all && (shown < m_drawnSlots || clear)) {
        // This covers everything below the last shown row down to the image's bottom edge. The
        // cache for those slots is invalidated, so rows that come back are drawn whole, grid lines
        // included.
        const QRect gone(0, (shown + 1) * rowPitch(), m_image.width(), m_image.height());
        p.fillRect(gone, Qt::white);
        dirty |= gone & m_image.rect();
        for (int slot = shown + 1; slot <= kMaxVisibleRows; ++slot)
            for (int c = 0; c < columnCount(); ++c)
                cached(slot, c).valid = false;
    }
    if (all)
        m_drawnSlots = shown;

    for (int slot = 0; slot <= shown; ++slot) {
        // A partial pass draws only the marked items. A column with no item (-1) is never marked.
        const quint64 items = all ? ~quint64(0) : marked[std::size_t(slot)];
        if (items == 0)
            continue;
        const int gridRow = slot == 0 ? 0 : m_first + slot;
        const QuoteRow* r = slot == 0 ? nullptr : row(gridRow - 1);
        for (const ScreenColumn& sc : columns) {
            const int item = m_columnItems.value(sc.column, -1);
            if (!all && (item < 0 || (items & (quint64(1) << item)) == 0))
                continue;
            const CellState cell = slot == 0 ? titleCell(sc.column) : dataCell(r, sc.column, gridRow);
            CellState& old = cached(slot, sc.column);
            // An unchanged cell touches no pixels. A slot with no valid cache entry always draws.
            if (cell.sameLook(old))
                continue;
            const QRect rect(sc.x, slot * rowPitch(), sc.width, m_rowHeight);
            // The grid lines around a cell stay once drawn.
            if (!old.valid)
                drawGridLines(p, rect);
            // Item -2 marks a title cell for drawCell.
            drawCell(p, cell, slot == 0 ? -2 : item, rect, slot == 0 || sc.column == 0);
            old = cell;
            // The rectangle is widened by one pixel to include the grid lines just drawn.
            dirty |= rect.adjusted(0, 0, 1, 1);
        }
    }
    p.end();
    if (!dirty.isEmpty())
        Q_EMIT painted(dirty);
}

void C_QUOTE::drawGridLines(QPainter& p, const QRect& rect)
{
    // Right and below the cell.
    const QColor line = fromWindowsColor(kGridColor);
    p.fillRect(QRect(rect.right() + 1, rect.top(), 1, rect.height() + 1), line);
    p.fillRect(QRect(rect.left(), rect.bottom() + 1, rect.width() + 1, 1), line);
}

void C_QUOTE::drawCell(QPainter& p, const CellState& cell, int item, const QRect& rect, bool fixed)
{
    p.fillRect(rect, QColor(cell.background));
    // A title shows whenever it is not blank. Whether a data cell's text shows is decided per
    // item.
    const bool show = item == -2 ? !cell.text.trimmed().isEmpty() : quoteCellShowsText(item, cell.text);
    if (show) {
        p.setPen(QColor(cell.foreground));
        // The text at the cell's left: the blanks already align it. Only a
        // text wider than its cell is clipped.
        CellTextPainter& texts = m_texts[fixed ? 1 : 0];
        const int inset = fixed ? 2 : 1;
        const int top = rect.top() + (rect.height() - m_textHeight) / 2;
        const auto decoded = [this](QByteArrayView bytes) { return decode(bytes.toByteArray()); };
        // Clipping is set only for text that would overflow, either too wide or too tall.
        const bool clip = inset + texts.width(cell.text, decoded) > rect.width() || m_textHeight > rect.height();
        if (clip)
            p.setClipRect(rect);
        texts.draw(p, rect.left() + inset, top, cell.text, decoded);
        if (clip)
            p.setClipping(false);
    }
    if (cell.focused) {
        QPen pen(kAqua);
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The focus frame is drawn 1 pixel inside the cell's rectangle.
        p.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

QString C_QUOTE::decode(const QByteArray& text) const
{
    for (char c : text) {
        // Any byte of 0x80 or above makes the whole text decode through the code page. Pure ASCII
        // goes through Latin-1.
        if (quint8(c) >= 0x80)
            return fromCodePage(text, m_simplified);
    }
    return QString::fromLatin1(text);
}

void C_QUOTE::rebuildVisibleCodes()
{
    QByteArray codes;
    const int shown = qMin(m_visibleRows, listCount() - m_first);
    for (int i = 0; i < shown; ++i) {
        const QByteArray code = m_rows[std::size_t(m_first) + std::size_t(i)].stock.codeText();
        // The loop stops before a code that would bring the total to the 256-byte capacity. For
        // example, 250 bytes plus a 5-byte code and its ';' stops it. Later rows are left out.
        if (codes.size() + code.size() + 1 >= kVisibleCodesCapacity)
            break;
        codes += code + ';';
    }
    m_visibleCodes = codes;
}

bool C_QUOTE::tick()
{
    // Flashes are lowered first, so the cells they mark are drawn in the same frame.
    const bool stepped = stepFlashes();
    if (m_pending)
        paintCells(false, false);
    return stepped;
}

bool C_QUOTE::HandleKey(int key)
{
    if (key != Qt::Key_Space)
        return false;
    RebuildRows(false);
    return true;
}

void C_QUOTE::selectRow(int gridRow)
{
    m_selectedRow = qBound(1, gridRow, rowCount() - 1);
    updateSelectedCopy();
    RebuildRows(false);
}

void C_QUOTE::setCurrentColumn(int column)
{
    m_currentColumn = qBound(columnCount() > 1 ? 1 : 0, column, qMax(0, columnCount() - 1));
    RebuildRows(false);
}

void C_QUOTE::updateSelectedCopy()
{
    // The copy keeps the selected stock for the title cell and the hint, independent of later
    // changes to the rows.
    if (const QuoteRow* r = row(m_selectedRow - 1))
        m_selectedStock = r->stock;
    else
        m_selectedStock.reset();
}

QByteArray C_QUOTE::selectionHint() const
{
    const QByteArray sub = m_selectedStock ? m_selectedStock->subCodeText() : QByteArray();
    return toCodePage(QString::fromUtf8(m_simplified ? "目前选取商品代号为 " : "目前選取商品代號為 "), m_simplified)
        + sub;
}

std::optional<STOCK_NAME> C_QUOTE::SelectedStock()
{
    // The copy is refreshed first. The table is then searched by kind and sub-code, and the stock
    // it has is returned.
    updateSelectedCopy();
    if (!m_selectedStock || !m_table)
        return std::nullopt;
    const STOCK_NAME* found = m_table->FindStockByKind(m_selectedStock->kind, m_selectedStock->subCodeText());
    if (!found)
        return std::nullopt;
    return *found;
}

void C_QUOTE::SetWindowNumber(int number)
{
    m_windowNumber = number;
    // Offline, the grid is laid out again only when the saved rows were read.
    if (m_offline && loadSavedRows())
        SetupColumns();
}

void C_QUOTE::Redraw()
{
    if (m_offline)
        loadSavedRows();
    SetupColumns();
}

QString C_QUOTE::boardFileName() const
{
    // In the Simplified edition, "C_" comes before "WIN" and the window number.
    return QStringLiteral("%1WIN%2").arg(m_simplified ? QStringLiteral("C_") : QString()).arg(m_windowNumber);
}

bool C_QUOTE::saveRows() const
{
    // The data folder is created when missing. QSaveFile writes to a temporary file and replaces
    // the board file only on commit(). After a short write it returns without committing, so the
    // existing file is left alone.
    if (m_dataFolder.isEmpty() || !QDir().mkpath(m_dataFolder))
        return false;
    QSaveFile file(QDir(m_dataFolder).filePath(boardFileName()));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = quoteBoardBytes(m_rows);
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

bool C_QUOTE::loadSavedRows()
{
    if (m_dataFolder.isEmpty())
        return false;
    QFile file(QDir(m_dataFolder).filePath(boardFileName()));
    // A file larger than the header plus the maximum number of row records is rejected before it
    // is read.
    const qint64 limit = kQuoteBoardHeaderSize + qint64(kQuoteBoardMaxRows) * QuoteRow::kRecordSize;
    if (!file.open(QIODevice::ReadOnly) || file.size() > limit)
        return false;
    std::optional<std::vector<QuoteRow>> rows = parseQuoteBoard(file.readAll());
    // When parsing fails, the current rows stay as they are.
    if (!rows)
        return false;
    m_rows = std::move(*rows);
    // The rows read back start at the top with grid row 1 selected. The caller then lays the grid
    // out again.
    m_first = 0;
    m_selectedRow = 1;
    return true;
}

} // namespace vxap
