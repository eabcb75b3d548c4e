// The payload forms of the minute chart: the full load (codes 1 and 2), the
// live update of the trailing bars (codes 7 and 8) and the storage values
// (window messages 1030 and 1031).
#include "charts/C_K_CHART_MIN.h"

#include "charts/PayloadReader.h"
#include "feed/core/StockNameTable.h"
#include "foundation/EditionText.h"
#include "foundation/WireNumber.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vxap {

using daytext::PayloadReader;
using daytext::split;

namespace {

// Returns the field's bytes up to its first zero, or all size bytes when it holds none; strnlen
// never reads past size.
QByteArrayView fieldText(const char* field, int size)
{
    return QByteArrayView(field, qsizetype(strnlen(field, std::size_t(size))));
}

// Bytes of a fixed field up to the first zero.
QByteArrayView untilZero(QByteArrayView bytes)
{
    return bytes.first(qsizetype(strnlen(bytes.data(), std::size_t(bytes.size()))));
}

} // namespace

// The chart starts with kInitialBars zeroed bars and an empty stock record, so count() is not zero
// before the first load.
C_K_CHART_MIN::C_K_CHART_MIN(QImage* target, int period, bool simplifiedEdition)
    : m_target(target)
    , m_period(period)
    , m_simplified(simplifiedEdition)
    , m_bars(kInitialBars, zeroMinuteBar())
    , m_stock(emptyStockName())
{
}

void C_K_CHART_MIN::setPeriod(int minutes)
{
    m_period = minutes;
    // Bars of the old period are dropped together with the view start and the select-last request,
    // leaving the array empty.
    clear();
}

void C_K_CHART_MIN::clear()
{
    m_bars.clear();
    m_firstVisible = 0;
    m_selectLast = false;
}

void C_K_CHART_MIN::RedrawMinute()
{
    if (m_drawPass)
        m_drawPass();
    // The select-last request lasts for one pass only: it is cleared after the pass, and also when
    // no pass is set.
    m_selectLast = false;
}

QByteArray C_K_CHART_MIN::displayCode() const
{
    return QByteArray(fieldText(m_displayCode, kFieldSize).toByteArray());
}

void C_K_CHART_MIN::setDisplayCode(QByteArrayView code)
{
    // A code that does not fit its field leaves it empty rather than cut.
    std::memset(m_displayCode, 0, sizeof m_displayCode);
    // The strict less keeps at least one zero at the end, so fieldText and displayCode stop inside
    // the field.
    if (code.size() < kFieldSize)
        std::copy_n(code.data(), code.size(), m_displayCode);
}

void C_K_CHART_MIN::setDecimals(int d)
{
    // Example: d = 2 gives "%.2f"; a negative d becomes 0 and gives "%.0f", and a d above
    // kMaxDecimals is cut to it.
    m_decimals = std::clamp(d, 0, kMaxDecimals);
    m_priceFormat = "%." + QByteArray::number(m_decimals) + 'f';
}

QByteArray C_K_CHART_MIN::timeLabel(qint32 time) const
{
    // The forecast bar carries a fixed marker time and gets a dashed label in the edition's
    // wording, converted to its code page.
    if (time == MinuteBar::kForecastTime)
        return toCodePage(
            m_simplified ? QStringLiteral("  ----预测----  ") : QStringLiteral("  ----預測----  "), m_simplified);
    const QDateTime t = QDateTime::fromSecsSinceEpoch(time, Qt::UTC);
    const QDate d = t.date();
    const QTime h = t.time();
    // Each field is zero-padded and ordered from year down to minute, so with one separator two
    // labels compare as bytes in time order; UpdateMinuteLive relies on this.
    char text[MinuteBar::kTimeTextSize];
    std::snprintf(text, sizeof text, "%04d%c%02d%c%02d %02d:%02d", d.year(), m_dateSeparator, d.month(),
        m_dateSeparator, d.day(), h.hour(), h.minute());
    return QByteArray(text);
}

bool C_K_CHART_MIN::periodMatches(PayloadReader& in) const
{
    // Older services send no period field, so nothing is read and every payload passes; otherwise
    // the field is consumed and a missing one fails.
    if (m_serviceVersion < kPeriodFieldVersion)
        return true;
    const auto period = in.until(';');
    return period && wireInteger<qint32>(*period) == m_period;
}

void C_K_CHART_MIN::foldBigInvestors(MinuteBar& bar) const
{
    // Kind 5 has no big-investor class: its values belong to the main force.
    if (!foldsBigInvestors())
        return;
    bar.mainForceEnergy += bar.bigEnergy;
    bar.bigEnergy = 0;
    bar.mainForceStorage += bar.bigStorage;
    bar.bigStorage = 0;
}

void C_K_CHART_MIN::setTailView()
{
    const int n = count();
    // The view shows the last kVisibleTail bars; with kVisibleTail bars or fewer it starts at the
    // first.
    m_firstVisible = n >= kVisibleTail + 1 ? n - kVisibleTail : 0;
}

void C_K_CHART_MIN::LoadMinuteFull(const char* payload, int length, QByteArrayView windowCode)
{
    PayloadReader in(payload, length);
    const auto code = in.until(';');
    // Payload order: code, period on newer services, decimals, a two-byte bar count, then the
    // records. Another window's code or period changes nothing.
    if (!code || *code != windowCode || !periodMatches(in))
        return;
    const auto decimals = in.until(';');
    const auto n = decimals ? in.number<qint16>() : std::nullopt;
    if (!n || *n < 0)
        return;
    // Without a table entry the payload is dropped before any state changes, so stock, class and
    // bars stay as they were.
    const STOCK_NAME* record = m_table ? m_table->FindStock(*code) : nullptr;
    if (!record)
        return;
    m_stock = *record;
    setDisplayCode(*code);
    if (const auto c = classifyStockCode(*code, m_stock.nameText(), m_simplified))
        m_class = *c;
    setDecimals(wireInteger<qint32>(*decimals));
    // The array takes the new count before any record is read; bars whose records are missing stay
    // zeroed.
    m_bars.assign(std::size_t(*n), zeroMinuteBar());
    setTailView();

    // The fixed part is 68 bytes: a 4-byte time, four 8-byte prices and eight 4-byte values. A
    // record starts only when that much remains, so the unchecked reads inside cannot run short.
    constexpr int kFixedPart = 4 + 4 * 8 + 8 * 4;
    for (int i = 0; i < *n && in.remaining() >= kFixedPart; ++i) {
        MinuteBar& bar = m_bars[std::size_t(i)];
        const qint32 time = *in.number<qint32>();
        STOCK_NAME::setText(bar.timeText, MinuteBar::kTimeTextSize, timeLabel(time));
        bar.open = *in.number<double>();
        bar.high = *in.number<double>();
        bar.low = *in.number<double>();
        bar.close = *in.number<double>();
        qint32* const ints[8] = { &bar.retailEnergy, &bar.midEnergy, &bar.bigEnergy, &bar.mainForceEnergy,
            &bar.retailStorage, &bar.midStorage, &bar.bigStorage, &bar.mainForceStorage };
        for (qint32* v : ints)
            *v = *in.number<qint32>();
        // The text fields: what the payload holds is read, an empty one
        // leaves zero.
        if (!in.atEnd())
            STOCK_NAME::setText(bar.priceText, MinuteBar::kPriceTextSize, in.untilOrEnd(';'));
        if (!in.atEnd())
            bar.decisionPrice = wireDecimal(in.untilOrEnd(';'));
        // Computed after the decision price is read, so a bar without one has closeToDecision
        // equal to its close.
        bar.closeToDecision = bar.close - bar.decisionPrice;
        if (!in.atEnd())
            bar.navigationPrice = wireDecimal(in.untilOrEnd(';'));
        if (!in.atEnd()) {
            const QByteArrayView sig = in.untilOrEnd(';');
            // At most seven bytes of the signal text are kept.
            STOCK_NAME::setText(bar.signalText, MinuteBar::kSignalSize, sig.first(qMin<qsizetype>(sig.size(), 7)));
        }
        foldBigInvestors(bar);
    }
}

void C_K_CHART_MIN::UpdateMinuteLive(const char* payload, int length, QByteArrayView windowCode)
{
    const int n = count();
    // Blocks are placed from index n - 2, the last real bar, with n - 1 the slot after it, so
    // three bars are the least this needs.
    if (length <= 0 || n <= 2)
        return;
    PayloadReader in(payload, length);
    const auto code = in.until(';');
    if (!code || *code != windowCode || !periodMatches(in))
        return;
    const auto firstTime = in.peek<qint32>();
    if (!firstTime)
        return;
    // The block count follows from the payload length alone: up to kTwoBlockLimit bytes means two
    // blocks, more means three.
    const int blocks = length <= kTwoBlockLimit ? 2 : 3;

    // Each block goes to the next place, beginning at the last real bar (in
    // the three-block form at the bar before it, unless the first block is
    // the last real bar or a new one). A block newer than the last real bar
    // starts a new bar there: the oldest drops out.
    const QByteArray first = timeLabel(*firstTime);
    // Example with n = 10: the last real bar is 8, and the two-block form writes 8 and 9; in the
    // three-block form a first block older than bar 8 starts at 7 and writes 7, 8 and 9.
    QByteArray lastLabel = fieldText(m_bars[std::size_t(n - 2)].timeText, MinuteBar::kTimeTextSize).toByteArray();
    int index = n - 2;
    if (blocks == 3 && first < lastLabel)
        index = n - 3;

    for (int b = 0; b < blocks; ++b, ++index) {
        if (in.remaining() < kLiveBlockSize)
            break;
        // peek leaves the time unread, so the block's full read below starts at its time field.
        const QByteArray label = timeLabel(*in.peek<qint32>());
        if (label > lastLabel) {
            // Bars 1 to n - 2 move down one place: bar 0 is overwritten, bar n - 1 is untouched,
            // and n - 2 takes the new label before the block is written there.
            std::move(m_bars.begin() + 1, m_bars.end() - 1, m_bars.begin());
            STOCK_NAME::setText(m_bars[std::size_t(n - 2)].timeText, MinuteBar::kTimeTextSize, label);
            lastLabel = label;
            index = n - 2;
        }
        // A block for a place past the array is not read, nor any after it.
        if (index >= n)
            break;
        MinuteBar& bar = m_bars[std::size_t(index)];
        // Live block order differs from the full load: time, the eight energy and storage values,
        // four prices, the price printed through m_priceFormat, decision, navigation, three
        // storage values, then fixed signal and note fields cut at their first zero.
        const qint32 time = *in.number<qint32>();
        STOCK_NAME::setText(bar.timeText, MinuteBar::kTimeTextSize, timeLabel(time));
        qint32* const ints[8] = { &bar.retailEnergy, &bar.midEnergy, &bar.bigEnergy, &bar.mainForceEnergy,
            &bar.retailStorage, &bar.midStorage, &bar.bigStorage, &bar.mainForceStorage };
        for (qint32* v : ints)
            *v = *in.number<qint32>();
        bar.open = *in.number<double>();
        bar.high = *in.number<double>();
        bar.low = *in.number<double>();
        bar.close = *in.number<double>();
        const double price = *in.number<double>();
        char text[64];
        std::snprintf(text, sizeof text, m_priceFormat.constData(), price);
        STOCK_NAME::setText(bar.priceText, MinuteBar::kPriceTextSize, QByteArrayView(text));
        bar.decisionPrice = *in.number<double>();
        bar.navigationPrice = *in.number<double>();
        bar.storageValue = *in.number<double>();
        bar.storageTrend = *in.number<double>();
        bar.storageMove = *in.number<double>();
        STOCK_NAME::setText(bar.signalText, MinuteBar::kSignalSize, untilZero(*in.bytes(MinuteBar::kSignalSize)));
        STOCK_NAME::setText(bar.note, MinuteBar::kNoteSize, untilZero(*in.bytes(MinuteBar::kNoteSize)));
        bar.closeToDecision = bar.close - bar.decisionPrice;
        foldBigInvestors(bar);
    }
    RedrawMinute();
}

void C_K_CHART_MIN::LoadMinuteStorage(const char* payload, int length)
{
    PayloadReader in(payload, length);
    const auto code = in.until(';');
    // The code is compared case-insensitively with the display code set by the last full load.
    if (!code || QByteArray(code->toByteArray()).compare(displayCode(), Qt::CaseInsensitive) != 0 || !periodMatches(in))
        return;
    const auto n = in.number<qint16>();
    // A count above the bars present refuses the whole payload, so every record index below lies
    // in the array.
    if (!n || *n < 0 || *n > count())
        return;
    // The records after the count, ';'-separated.
    for (int i = 0; i < *n && !in.atEnd(); ++i) {
        const auto fields = split(in.untilOrEnd(';'), ',');
        MinuteBar& bar = m_bars[std::size_t(i)];
        // A record is note, storage value, trend and move, comma-separated; fewer than four fields
        // set the note alone.
        STOCK_NAME::setText(bar.note, MinuteBar::kNoteSize, fields[0]);
        if (fields.size() < 4)
            continue;
        bar.storageValue = wireDecimal(fields[1]);
        bar.storageTrend = wireDecimal(fields[2]);
        bar.storageMove = wireDecimal(fields[3]);
    }
    // The redraw selects the last real bar, and RedrawMinute ends the request after that pass.
    m_selectLast = true;
    RedrawMinute();
    if (m_saveInfo)
        SaveMinuteCache();
}

} // namespace vxap
