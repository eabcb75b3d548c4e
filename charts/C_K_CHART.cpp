/*
 * Holds the daily bars, names and date labels of one stock and decides how each incoming bar is
 * stored. A full load calls resetForFullLoad, then storeBar for each bar in place, then
 * finishFullLoad, so the array grows only up to the announced count and is never left empty.
 * RedrawChart computes the mark letters over the whole array, then runs the installed draw pass
 * and, once after a request, selects the bar before the last. The view state m_view is shared by
 * storing, redrawing and the magnifier.
 */
#include "charts/C_K_CHART.h"

#include "charts/DayMarks.h"
#include "charts/StockClass.h"
#include "feed/core/StockNameTable.h"
#include "foundation/EditionText.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vxap {

namespace {

// Reads up to the first NUL or up to size bytes, so a field filled to its end without a terminator
// still gives at most size bytes.
QByteArray fieldText(const char* field, int size)
{
    return QByteArray(field, qsizetype(strnlen(field, std::size_t(size))));
}

// Weekday characters, Sunday first, in the edition's code page.
QByteArray weekdayText(int dayOfWeekSundayFirst, bool simplified)
{
    static const char* const kDays[7] = { "日", "一", "二", "三", "四", "五", "六" };
    return toCodePage(QString::fromUtf8(kDays[dayOfWeekSundayFirst % 7]), simplified);
}

} // namespace

// Starts with kInitialBars zero bars; clear() leaves only one.
C_K_CHART::C_K_CHART(QImage* target, bool simplifiedEdition)
    : m_target(target)
    , m_simplified(simplifiedEdition)
    , m_bars(kInitialBars, zeroDayBar())
    , m_stock(emptyStockName())
    , m_frame(zeroFrameInfo())
{
}

C_K_CHART::~C_K_CHART()
{
    // The cache is written only while saving is on, so a chart with saving off leaves no file
    // behind.
    if (m_saveInfo)
        SaveDayCache();
}

QByteArray C_K_CHART::displayCode() const
{
    return fieldText(m_displayCode, kFieldSize);
}
QByteArray C_K_CHART::displayName() const
{
    return fieldText(m_displayName, kFieldSize);
}

DayChartStock recordStock(const STOCK_NAME& record, bool simplifiedEdition)
{
    DayChartStock s;
    s.displayCode = record.codeText();
    s.name = record.nameText();
    s.hasDisplayCode = !s.displayCode.isEmpty();
    s.marketName = CategoryName(StockKind(record.kind), simplifiedEdition);
    // The Traditional edition's own markets (listed, over the counter, the
    // indexes, MSCI) are named by their kind number as a letter.
    if (s.marketName.trimmed().isEmpty() && record.kind <= 0xFF)
        s.marketName = CategoryName(PrefixLetter(quint8(record.kind)), simplifiedEdition);
    const QByteArray code = record.codeText();
    // An empty code gives prefix letter 0 instead of reading a byte that is not there.
    s.marketPrefix = CategoryName(PrefixLetter(quint8(code.isEmpty() ? 0 : code.at(0))), simplifiedEdition);
    s.decimals = record.decimals;
    return s;
}

QString stockCaption(const DayChartStock& st, bool simplifiedEdition)
{
    // Example: a code "A600" whose prefix category is not blank gives the category, then "600", a
    // space and the name.
    if (simplifiedEdition) {
        // The code's first byte is its market letter, which the prefix names.
        const bool prefixed = !st.marketPrefix.trimmed().isEmpty();
        return fromWire(st.marketPrefix).trimmed() + fromWire(prefixed ? st.displayCode.mid(1) : st.displayCode)
            + QLatin1Char(' ') + fromWire(st.name);
    }
    if (st.hasDisplayCode)
        return fromWire(st.marketName) + QLatin1Char(' ') + fromWire(st.displayCode) + QLatin1Char(' ')
            + fromWire(st.name);
    return fromWire(st.displayCode) + QLatin1Char(' ') + fromWire(st.name);
}

DayChartStock C_K_CHART::readoutStock() const
{
    // Starts from the record's names, then replaces them with what ClassifyStock, setDecimals and
    // the profit messages stored in the engine.
    DayChartStock s = recordStock(m_stock, m_simplified);
    s.displayCode = displayCode();
    s.name = displayName();
    s.hasDisplayCode = !s.displayCode.isEmpty();
    s.numericCode = m_numericCode;
    s.warrantLike = m_warrantLike;
    s.futures = m_futures;
    s.decimals = m_decimals;
    s.profitAmount = m_profitAmount;
    s.profitRate = m_profitRate;
    return s;
}

void C_K_CHART::clear()
{
    // Both the array and its cap are set to one bar, so in-place growth cannot happen until a full
    // load sets a new cap.
    m_bars.assign(1, zeroDayBar());
    m_barCap = 1;
    m_view.firstVisible = 0;
    m_view.selectedBar = 0;
    m_view.dataChanged = true;
}

void C_K_CHART::ClassifyStock(QByteArrayView code, QByteArrayView name)
{
    // A text that does not fit its field leaves the field empty rather than
    // showing a cut code.
    std::memset(m_displayCode, 0, sizeof m_displayCode);
    std::memset(m_displayName, 0, sizeof m_displayName);
    // An empty view may have no data pointer, which memcpy must never get.
    if (code.size() < kFieldSize)
        std::copy_n(code.data(), code.size(), m_displayCode);
    // Requiring size below kFieldSize keeps at least one zero byte, which fieldText relies on to
    // find the end.
    if (name.size() < kFieldSize)
        std::copy_n(name.data(), name.size(), m_displayName);
    const auto c = classifyStockCode(code, name, m_simplified);
    // Without a classification, the four flags keep the previous stock's values even though the
    // texts were already replaced.
    if (!c)
        return;
    m_futures = c->futures;
    m_bondFuture = c->bondFuture;
    m_numericCode = c->numericCode;
    m_warrantLike = c->warrantLike;
}

QByteArray C_K_CHART::dateLabel(qint64 barTime) const
{
    // Times below this limit belong to the forecast bar, which has no calendar date.
    if (barTime < DayBar::kForecastTimeLimit)
        return toCodePage(QStringLiteral("今日/明日 "), m_simplified);
    const QDate date = QDateTime::fromSecsSinceEpoch(barTime, Qt::UTC).date();
    const int weekday = date.dayOfWeek() % 7; // Qt: Monday 1 .. Sunday 7
    char text[DayBar::kDateTextSize];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d(%s)", date.year(), date.month(), date.day(),
        weekdayText(weekday, m_simplified).constData());
    QByteArray label(text);
    if (!m_simplified && m_futures && weekday == 3) {
        const int day = date.day();
        const bool quarterMonth = date.month() % 3 == 0;
        // Only Wednesdays reach this test. For bond futures, days 8 to 14 of a quarter month are
        // the second Wednesday; for other futures, days 15 to 21 are the third Wednesday.
        const bool settlement = m_bondFuture ? (quarterMonth && day >= 8 && day <= 14) : (day >= 15 && day <= 21);
        if (settlement)
            label += toCodePage(QStringLiteral("結算"), false);
    }
    // Cut to leave room for the terminator of the bar's date text.
    return label.left(DayBar::kDateTextSize - 1);
}

QByteArray C_K_CHART::textDateLabel(qint64 barTime) const
{
    char text[DayBar::kDateTextSize];
    // Unlike dateLabel, this form never adds the settlement suffix, and snprintf cuts anything
    // past the buffer.
    if (barTime < DayBar::kForecastTimeLimit) {
        const QByteArray today = toCodePage(QStringLiteral("今日"), m_simplified);
        const QByteArray tomorrow = toCodePage(QStringLiteral("明日"), m_simplified);
        std::snprintf(text, sizeof text, "%s%c%s ", today.constData(), m_dateSeparator, tomorrow.constData());
        return QByteArray(text);
    }
    const QDate date = QDateTime::fromSecsSinceEpoch(barTime, Qt::UTC).date();
    std::snprintf(text, sizeof text, "%04d%c%02d%c%02d(%s)", date.year(), m_dateSeparator, date.month(),
        m_dateSeparator, date.day(), weekdayText(date.dayOfWeek() % 7, m_simplified).constData());
    return QByteArray(text);
}

bool C_K_CHART::storeBar(const DayBar& bar, int k, StoreMode mode, bool appendWhenNewer)
{
    const int n = count();
    // Example: with 5 bars and a cap of 10, an in-place store at k = 5 appends. The same store in
    // any other mode, or at k = 6, fails the range check below.
    if (mode == StoreMode::InPlace && k == n && n < std::min(m_barCap, kMaxBars)) {
        // The next bar of a load: the array grows as the bars arrive, never
        // past the count announced.
        m_bars.push_back(bar);
        m_view.dataChanged = true;
        return true;
    }
    if (n == 0 || k < 0 || k >= n)
        return false;
    // Set before the size check, so a newer bar dropped at kMaxBars still marks the data as
    // changed.
    m_view.dataChanged = true;
    if (appendWhenNewer && mode != StoreMode::InPlace && m_bars[std::size_t(k)].barTime < bar.barTime) {
        // A newer day: the array grows by one and keeps every bar it had.
        if (n >= kMaxBars)
            return false;
        if (mode == StoreMode::AppendAtEnd)
            m_bars.push_back(bar);
        else
            m_bars.insert(m_bars.end() - 1, bar); // the forecast bar stays last
        return true;
    }
    m_bars[std::size_t(k)] = bar;
    return true;
}

void C_K_CHART::setDecimals(int d)
{
    // Example: d = 3 gives m_scale 1000 and the format "%.3f"; out-of-range values are clamped to
    // 0..10.
    m_decimals = std::clamp(d, 0, kMaxDecimals);
    m_scale = std::pow(10.0, m_decimals);
    m_priceFormat = "%." + QByteArray::number(m_decimals) + 'f';
}

void C_K_CHART::resetForFullLoad(int n, int room)
{
    m_view.firstVisible = 0;
    m_view.magnifier.level = 0;
    m_view.magnifier.step = 0;
    m_view.dataChanged = true;
    m_view.insertedInFront = 0;
    // The count only caps the array: a short payload cannot make it large.
    m_barCap = std::clamp(n, 1, kMaxBars);
    m_bars.clear();
    m_bars.shrink_to_fit();
    // Reserving min(n, room) means an announced count of 100000 in a payload with room for 50 bars
    // reserves 50, while the cap stays 100000. shrink_to_fit first releases the previous load's
    // memory.
    m_bars.reserve(std::size_t(std::clamp(std::min(n, room), 1, kMaxBars)));
}

void C_K_CHART::finishFullLoad()
{
    if (m_bars.empty())
        m_bars.push_back(zeroDayBar());
}

bool C_K_CHART::rebuildMagnifierWindow()
{
    const int first = effectiveFirstVisible(m_view.firstVisible, count());
    // The per-bar width divides the chart width by the bars from the first visible one to the end;
    // max(1, …) keeps the divisor from being zero.
    return vxap::rebuildMagnifierWindow(m_view.magnifier, m_view.selectedBar, first, count(),
        double(m_frame.chartWidth) / std::max(1, count() - first));
}

void C_K_CHART::RedrawChart()
{
    // Marks are computed before the draw pass so the renderer always paints up-to-date letters.
    ComputeMarks(m_bars.data(), count(), m_simplified);
    if (m_drawPass)
        m_drawPass();
    if (!m_selectLast)
        return;
    // Cleared even when there are too few bars, so the request is used at most once.
    m_selectLast = false;
    if (count() < 2)
        return;
    // The selection goes to the bar before the last one, counted two from the end.
    const int last = count() - 2;
    m_view.barsFromEnd = 2;
    if (m_selectBar) {
        m_selectBar(last); // selects it and rebuilds the magnifier window around it
    } else {
        m_view.selectedBar = last;
        rebuildMagnifierWindow();
    }
}

} // namespace vxap
