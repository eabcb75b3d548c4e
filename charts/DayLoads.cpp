// The payload forms of the day chart: the binary full load (code 0), the
// live update of the trailing bars (code 6), the lettered loads (code 10)
// and the strategy and energy values.
#include "charts/C_K_CHART.h"

#include "charts/PayloadReader.h"
#include "feed/core/StockNameTable.h"
#include "foundation/WireNumber.h"

#include <algorithm>
#include <span>

namespace vxap {

using daytext::PayloadReader;
using daytext::split;

namespace {

void setDateText(DayBar& bar, const QByteArray& label)
{
    STOCK_NAME::setText(bar.dateText, DayBar::kDateTextSize, label);
}

void setSignals(DayBar& bar, QByteArrayView text)
{
    STOCK_NAME::setText(bar.signals, DayBar::kSignalsSize, text);
}

// A lettered bar token: the letter and the text after it.
struct Token {
    char letter;
    QByteArrayView value;
};
// An empty field gives no token. Otherwise the first byte is the letter and the rest is the value,
// which may be empty.
std::optional<Token> letterToken(QByteArrayView field)
{
    if (field.isEmpty())
        return std::nullopt;
    return Token { field[0], field.sliced(1) };
}

bool kindAndCodeMatch(const STOCK_NAME& stock, QByteArrayView kind, QByteArrayView code)
{
    // The kind is compared as an integer and the code against the stock's sub-code text. Both must
    // match for a payload to be taken.
    return wireInteger<int>(kind) == stock.kind && code == QByteArrayView(stock.subCodeText());
}

// A lettered field of a coded bar: its text, and read as an offset below the
// bar's close, the price it gives and the offset itself (both in price units).
struct LetterValue {
    QByteArrayView text;
    double price;
    double offset;
};

// Where a letter's value goes. Fields that need the close are skipped until
// the bar's 'N' has given one.
struct LetterField {
    char letter;
    bool needsClose;
    void (*store)(DayBar& bar, const LetterValue& value);
};

// A linear search: the first entry with the letter wins, and an unknown letter gives null so the
// field is skipped.
const LetterField* findLetter(std::span<const LetterField> table, char letter)
{
    const auto it
        = std::find_if(table.begin(), table.end(), [letter](const LetterField& f) { return f.letter == letter; });
    return it == table.end() ? nullptr : &*it;
}

// The full and update loads (payload code 10, leads 10 to 12).
constexpr LetterField kCodedLetters[] = {
    { 'O', true, [](DayBar& b, const LetterValue& v) { b.open = v.price; } },
    { 'H', true, [](DayBar& b, const LetterValue& v) { b.high = v.price; } },
    { 'L', true, [](DayBar& b, const LetterValue& v) { b.low = v.price; } },
    { 'D', true,
        [](DayBar& b, const LetterValue& v) {
            // For 'D', the offset itself is kept as the close-to-decision distance, beside the
            // price it gives.
            b.decisionPrice = v.price;
            b.closeToDecision = v.offset;
        } },
    { 'A', true, [](DayBar& b, const LetterValue& v) { b.navigationPrice = v.price; } },
    { 'B', true, [](DayBar& b, const LetterValue& v) { b.directionPrice = v.price; } },
    { 'E', true, [](DayBar& b, const LetterValue& v) { b.storageEnergy = v.price; } },
    { 'F', true, [](DayBar& b, const LetterValue& v) { b.storageAverage = v.price; } },
    { 'G', true, [](DayBar& b, const LetterValue& v) { b.storageMove = v.price; } },
    { 'T', true, [](DayBar& b, const LetterValue& v) { b.referencePrice = v.price; } },
    { 'P', false, [](DayBar& b, const LetterValue& v) { b.energyPercent = wireDecimal(v.text); } },
    { 'S', false, [](DayBar& b, const LetterValue& v) { setSignals(b, v.text); } },
    { 'V', false, [](DayBar& b, const LetterValue& v) { b.volume = wireInteger<quint32>(v.text); } },
    { 'W', false, [](DayBar& b, const LetterValue& v) { b.retailEnergy = wireInteger<qint32>(v.text); } },
    { 'X', false, [](DayBar& b, const LetterValue& v) { b.midEnergy = wireInteger<qint32>(v.text); } },
    { 'Y', false, [](DayBar& b, const LetterValue& v) { b.bigEnergy = wireInteger<qint32>(v.text); } },
    { 'Z', false, [](DayBar& b, const LetterValue& v) { b.mainForceEnergy = wireInteger<qint32>(v.text); } },
};

char firstByte(QByteArrayView text)
{
    return text.isEmpty() ? char(0) : text[0];
}

// The compact loads (leads 100 and 101): every field needs the close.
constexpr LetterField kCompactLetters[] = {
    { 'O', true, [](DayBar& b, const LetterValue& v) { b.open = v.price; } },
    { 'H', true, [](DayBar& b, const LetterValue& v) { b.high = v.price; } },
    { 'L', true, [](DayBar& b, const LetterValue& v) { b.low = v.price; } },
    { 'Q', true, [](DayBar& b, const LetterValue& v) { b.decisionPrice = v.price; } },
    { 'R', true, [](DayBar& b, const LetterValue& v) { b.navigationPrice = v.price; } },
    { 'S', true, [](DayBar& b, const LetterValue& v) { b.signals[0] = firstByte(v.text); } },
    { 'U', true, [](DayBar& b, const LetterValue& v) { b.signals[1] = firstByte(v.text); } },
    { 'V', true, [](DayBar& b, const LetterValue& v) { b.volume = wireInteger<quint32>(v.text); } },
};

// Reads a bar's comma-separated lettered fields into bar: 'N' gives the
// close, which the fields that need one take only once haveClose(close).
void readLetters(
    DayBar& bar, QByteArrayView text, std::span<const LetterField> table, double scale, bool (*haveClose)(qint64 close))
{
    // close stays 0 until an 'N' field arrives, so fields before it see no close. A later 'N'
    // re-bases only the fields after it.
    qint64 close = 0;
    for (QByteArrayView field : split(text, ',')) {
        const auto token = letterToken(field);
        if (!token)
            continue;
        if (token->letter == 'N') {
            // The close is read as a 32-bit integer, and the bar keeps that integer divided by
            // scale.
            close = wireInteger<qint32>(token->value);
            bar.close = double(close) / scale;
            continue;
        }
        const LetterField* target = findLetter(table, token->letter);
        if (!target || (target->needsClose && !haveClose(close)))
            continue;
        // Each value is an integer offset below the close in scaled units. For example, with scale
        // 100, close 1250 and field H-30, high = (1250 + 30) / 100 = 12.80 and the offset is
        // -0.30. Fields that do not need the close use only the raw text.
        const double x = wireInteger<qint32>(token->value);
        target->store(bar, { token->value, (double(close) - x) / scale, x / scale });
    }
}

} // namespace

void C_K_CHART::LoadDayFull(const char* payload, int length, QByteArrayView windowCode)
{
    PayloadReader in(payload, length);
    // The header is code, decimals, then a 16-bit bar count. Any missing piece ends the load
    // before anything changes.
    const auto code = in.until(';');
    const auto decimals = code ? in.until(';') : std::nullopt;
    const auto n = decimals ? in.number<qint16>() : std::nullopt;
    if (!n)
        return;
    // A non-empty window code restricts the load to that stock.
    if (!windowCode.isEmpty() && *code != windowCode)
        return;
    const STOCK_NAME* record = m_table ? m_table->FindStock(*code) : nullptr;
    if (!record)
        return;
    m_stock = *record;
    setDecimals(wireInteger<qint32>(*decimals));
    ClassifyStock(*code, m_stock.nameText());
    // A binary bar is a 4-byte time, four 8-byte prices and a 4-byte volume, 40 bytes in all. The
    // second argument is how many whole bars the rest can hold, so 400 bytes give 10.
    constexpr int kFixedPart = 4 + 4 * 8 + 4;
    resetForFullLoad(*n, in.remaining() / kFixedPart);

    // The loop stops after n bars, or when fewer than 40 bytes remain.
    for (int i = 0; i < *n && in.remaining() >= kFixedPart; ++i) {
        const auto time = in.number<qint32>();
        const auto open = in.number<double>();
        const auto high = in.number<double>();
        const auto low = in.number<double>();
        const auto close = in.number<double>();
        const auto volume = in.number<quint32>();
        DayBar bar = zeroDayBar();
        bar.barTime = *time;
        bar.open = *open;
        bar.high = *high;
        bar.low = *low;
        bar.close = *close;
        bar.volume = *volume;
        // Binary times go through dateLabel; the lettered loads use textDateLabel.
        setDateText(bar, dateLabel(bar.barTime));
        // Each text field is optional at the end of the payload: what was
        // read stays, the rest stays zero.
        double* const prices[3] = { &bar.referencePrice, &bar.decisionPrice, &bar.navigationPrice };
        bool ended = false;
        for (double* price : prices) {
            if (in.atEnd()) {
                ended = true;
                break;
            }
            *price = wireDecimal(in.untilOrEnd(';'));
        }
        // When the decision price was not read, it stays 0, so closeToDecision equals the close.
        bar.closeToDecision = bar.close - bar.decisionPrice;
        if (!ended && !in.atEnd()) {
            const QByteArrayView sig = in.untilOrEnd(';');
            // At most 7 bytes of signals are kept.
            setSignals(bar, sig.first(qMin<qsizetype>(sig.size(), 7)));
        }
        storeBar(bar, i, StoreMode::InPlace, false);
        // A bar whose texts reached the end of the payload is the last one read.
        if (ended || in.atEnd())
            break;
    }
    finishFullLoad();
    // A full load resets both profit values.
    m_profitAmount = 0;
    m_profitRate = 0;
}

void C_K_CHART::UpdateDayLive(const char* payload, int length, QByteArrayView windowCode)
{
    // The update needs at least the last real bar and the forecast bar.
    if (length <= 0 || count() < 2)
        return;
    PayloadReader in(payload, length);
    const auto code = in.until(';');
    if (!code || (!windowCode.isEmpty() && *code != windowCode))
        return;
    // Each record the loop reads is 108 bytes, or 112 with a volume. Two records are sent, so 218
    // or more remaining bytes mean volumes are present.
    const bool withVolume = in.remaining() / 2 > 108;
    // The first record's time is peeked, not consumed, and only decides the date label.
    const auto firstTime = in.peek<qint32>();
    if (!firstTime)
        return;

    const QByteArray label = dateLabel(*firstTime);
    const int n = count();
    const char* lastDate = m_bars[std::size_t(n - 2)].dateText;
    // With more than two bars, a label later than the last real bar's date means a new day. Bars 1
    // to n-2 move down one, so the oldest drops out and the slot before the forecast takes the new
    // day.
    if (label > QByteArrayView(lastDate, qsizetype(strnlen(lastDate, DayBar::kDateTextSize))) && n > 2) {
        // A new day: the oldest bar drops out, the last real bar's slot is
        // rewritten with the new day.
        std::move(m_bars.begin() + 1, m_bars.end() - 1, m_bars.begin());
    }
    // The slot before the forecast takes the label whether or not the day changed.
    setDateText(m_bars[std::size_t(n - 2)], label);

    // b = 0 rewrites the last real bar and b = 1 the forecast bar. A short payload stops after
    // what fits.
    for (int b = 0; b < 2; ++b) {
        if (in.remaining() < (withVolume ? 112 : 108))
            break;
        const int index = n - 2 + b;
        DayBar& bar = m_bars[std::size_t(index)];
        in.number<qint32>(); // the time only gave the label
        bar.retailEnergy = *in.number<qint32>();
        bar.midEnergy = *in.number<qint32>();
        bar.bigEnergy = *in.number<qint32>();
        bar.mainForceEnergy = *in.number<qint32>();
        double* const fields[10] = { &bar.open, &bar.high, &bar.low, &bar.close, &bar.referencePrice,
            &bar.decisionPrice, &bar.navigationPrice, &bar.storageEnergy, &bar.storageAverage, &bar.storageMove };
        for (double* f : fields)
            *f = *in.number<double>();
        const QByteArrayView sig = *in.bytes(DayBar::kSignalsSize);
        // The signals field has a fixed width, and its text ends at the first zero byte.
        setSignals(bar, sig.first(qsizetype(strnlen(sig.data(), DayBar::kSignalsSize))));
        if (withVolume)
            bar.volume = *in.number<quint32>();
    }
    for (int b = n - 2; b < n; ++b)
        m_bars[std::size_t(b)].closeToDecision = m_bars[std::size_t(b)].close - m_bars[std::size_t(b)].decisionPrice;
    // dataChanged keeps the picture from counting as current until the pass started by RedrawChart
    // completes.
    m_view.dataChanged = true;
    RedrawChart();
}

bool C_K_CHART::olderPageFits(int n, qint32 firstNewTime) const
{
    // An older page fits only when it has bars, bars are already loaded, the total stays within
    // kMaxBars, and its first bar is older than the current oldest. For example, with room for 100
    // more bars, a page of 101 is refused.
    if (n <= 0 || n > kMaxBars - count() || count() == 0)
        return false;
    return firstNewTime < m_bars.front().barTime;
}

void C_K_CHART::insertOlderBars(std::vector<DayBar>&& older)
{
    // The picture keeps showing the bars it drew: they only moved on.
    m_bars.insert(m_bars.begin(), older.begin(), older.end());
    // insertedInFront lets drawnGeometry and drawnMark map today's indices to those of the last
    // pass, which resets the count.
    m_view.insertedInFront += int(older.size());
}

void C_K_CHART::finishOlderPage(int n)
{
    // The selection keeps its distance from the end, the view its bars; the
    // magnifier window moves with them.
    DayChartViewState& v = m_view;
    // barsFromEnd is kept in 1..count() and defaults to 2. The selection keeps that distance from
    // the end.
    if (v.barsFromEnd <= 0)
        v.barsFromEnd = 2;
    if (v.barsFromEnd > count())
        v.barsFromEnd = count();
    v.selectedBar = count() - v.barsFromEnd;
    v.firstVisible += n;
    // The view was at the very first bar when, after the shift, firstVisible equals n. It then
    // backs up to show the last 5 new bars (all of them when fewer) and redraws at once. For
    // example, with n = 20, firstVisible goes from 0 to 20 and then to 15.
    const bool wasAtFirstBar = v.firstVisible == n && n > 0;
    if (wasAtFirstBar)
        v.firstVisible = std::max(0, n - 5);
    rebuildMagnifierWindow();
    if (wasAtFirstBar)
        RedrawChart();
}

void C_K_CHART::LoadDayCoded(const char* payload, int length, int lead, const STOCK_NAME& stock)
{
    // Lead 10 is a full load, 11 an older page put in front, and 12 an update of the trailing
    // bars.
    if (lead != 10 && lead != 11 && lead != 12)
        return;
    PayloadReader in(payload, length);
    const auto header = in.until(';');
    if (!header)
        return;
    const auto fields = split(*header, ',');
    // The header fields are kind, code, decimals and bar count.
    if (fields.size() < 4 || !kindAndCodeMatch(stock, fields[0], fields[1]))
        return;
    const int n = wireInteger<qint32>(fields[3]);
    if (n > kMaxBars)
        return;
    // A page without a first time gets the largest 32-bit time, which is never older than the
    // current first bar, so the page is refused.
    if (lead == 11 && !olderPageFits(n, in.peek<qint32>().value_or(0x7FFFFFFF)))
        return;
    m_stock = stock;
    setDecimals(wireInteger<qint32>(fields[2]));
    // Each bar takes at least its 4-byte time.
    const int room = in.remaining() / 4;
    if (lead == 10) {
        // Only a full load resets the storage and classifies the stock; the other leads keep what
        // is loaded.
        resetForFullLoad(n, room);
        ClassifyStock(QByteArrayView(m_stock.codeText()), m_stock.nameText());
    }
    std::vector<DayBar> older; // lead 11: put in front once read
    if (lead == 11)
        older.reserve(std::size_t(std::min(n, room)));

    for (int i = 0; i < n; ++i) {
        const auto time = in.number<qint32>();
        if (!time)
            break;
        // Each bar starts from zeroDayBar, so letters the record lacks stay zero.
        DayBar bar = zeroDayBar();
        bar.barTime = *time;
        setDateText(bar, textDateLabel(bar.barTime));
        // The lettered prices are offsets from the close: without a close
        // they mean nothing.
        readLetters(bar, in.untilOrEnd(';'), kCodedLetters, m_scale, [](qint64 close) { return close != 0; });
        // For lead 12, the target index starts at count() - 2, the slot before the forecast bar.
        if (lead == 12)
            storeBar(bar, count() - 2 + i, StoreMode::BeforeForecast, true);
        else if (lead == 11)
            older.push_back(bar);
        else
            storeBar(bar, i, StoreMode::InPlace, false);
    }

    if (lead == 10) {
        finishFullLoad();
        m_profitAmount = 0;
        m_profitRate = 0;
    } else if (lead == 11) {
        // An empty older page changes nothing and leaves the view where it was.
        if (older.empty())
            return;
        const int inserted = int(older.size());
        insertOlderBars(std::move(older));
        finishOlderPage(inserted);
    } else {
        m_view.dataChanged = true;
        RedrawChart();
    }
}

void C_K_CHART::LoadDayTextPage(const char* payload, int length, const STOCK_NAME& stock)
{
    PayloadReader in(payload, length);
    const auto header = in.until(';');
    if (!header)
        return;
    const auto fields = split(*header, ',');
    // Only the code in field 1 is checked here; field 2 is the bar count.
    if (fields.size() < 3 || fields[1] != QByteArrayView(stock.subCodeText()))
        return;
    const int n = wireInteger<qint32>(fields[2]);
    if (!olderPageFits(n, in.peek<qint32>().value_or(0x7FFFFFFF)))
        return;
    m_stock = stock;

    // Each bar takes at least its time and its ';'.
    std::vector<DayBar> older;
    // The reservation is capped by the payload, at 5 bytes a bar.
    older.reserve(std::size_t(std::min(n, in.remaining() / 5)));
    for (int i = 0; i < n; ++i) {
        const auto time = in.number<qint32>();
        const auto text = time ? in.until(';') : std::nullopt;
        // A time with no ';'-ended text after it ends the page.
        if (!text)
            break;
        const auto f = split(*text, ',');
        // A record of fewer than 17 fields still takes its place as a zeroed bar, so the bars
        // after it keep their positions.
        if (f.size() < 17) {
            older.push_back(zeroDayBar()); // its place stays empty
            continue;
        }
        DayBar bar = zeroDayBar();
        bar.barTime = *time;
        setDateText(bar, textDateLabel(bar.barTime));
        bar.open = wireDecimal(f[0]);
        bar.high = wireDecimal(f[1]);
        bar.low = wireDecimal(f[2]);
        bar.close = wireDecimal(f[3]);
        bar.volume = wireInteger<quint32>(f[4]);
        bar.referencePrice = wireDecimal(f[5]);
        bar.decisionPrice = wireDecimal(f[6]);
        bar.navigationPrice = wireDecimal(f[7]);
        bar.closeToDecision = bar.close - bar.decisionPrice;
        setSignals(bar, f[8]);
        bar.retailEnergy = wireInteger<qint32>(f[9]);
        bar.midEnergy = wireInteger<qint32>(f[10]);
        bar.bigEnergy = wireInteger<qint32>(f[11]);
        bar.mainForceEnergy = wireInteger<qint32>(f[12]);
        bar.storageEnergy = wireDecimal(f[13]);
        bar.storageAverage = wireDecimal(f[14]);
        bar.storageMove = wireDecimal(f[15]);
        bar.energyPercent = wireDecimal(f[16]);
        older.push_back(bar);
    }
    if (older.empty())
        return;
    const int inserted = int(older.size());
    insertOlderBars(std::move(older));
    finishOlderPage(inserted);
}

void C_K_CHART::LoadDayCompact(const char* payload, int length, int lead, const STOCK_NAME& stock)
{
    if (lead != 100 && lead != 101)
        return;
    PayloadReader in(payload, length);
    const auto header = in.until(';');
    if (!header)
        return;
    const auto fields = split(*header, ',');
    if (fields.size() < 6 || !kindAndCodeMatch(stock, fields[0], fields[1]))
        return;
    // After kind and code, the header fields are decimals, total bars, start index and the number
    // of bars in this payload.
    const int total = wireInteger<qint32>(fields[3]);
    const int start = wireInteger<qint32>(fields[4]);
    const int n = wireInteger<qint32>(fields[5]);
    if (total > kMaxBars || n > kMaxBars || start < -kMaxBars || start > kMaxBars)
        return;
    m_stock = stock;
    setDecimals(wireInteger<qint32>(fields[2]));
    // Only lead 100 with a positive total resets the storage. Lead 100 with total 0 stores its
    // bars in place into what already exists.
    const bool fullLoad = lead == 100 && total > 0;
    if (fullLoad) {
        resetForFullLoad(total, in.remaining() / 4);
        ClassifyStock(QByteArrayView(m_stock.codeText()), m_stock.nameText());
    }

    // Bars are numbered from start; lead 101 appends them at the end.
    for (int k = start; k < start + n; ++k) {
        const auto time = in.number<qint32>();
        if (!time)
            break;
        DayBar bar = zeroDayBar();
        bar.barTime = *time;
        setDateText(bar, textDateLabel(bar.barTime));
        // Compact fields need a positive close, so an 'N' of 0 or below leaves them unset.
        readLetters(bar, in.untilOrEnd(';'), kCompactLetters, m_scale, [](qint64 close) { return close > 0; });
        if (lead == 100)
            storeBar(bar, k, StoreMode::InPlace, false);
        else
            storeBar(bar, k, StoreMode::AppendAtEnd, true);
    }

    if (fullLoad) {
        // The bars arrived from the oldest on: the view shows the newest.
        finishFullLoad();
        // Shows the last kVisibleTail bars, or all bars when there are fewer, and raises
        // m_selectLast before the redraw.
        m_view.firstVisible = count() > kVisibleTail ? count() - kVisibleTail : 0;
        m_selectLast = true;
        RedrawChart();
    } else if (lead == 101) {
        m_view.dataChanged = true;
        RedrawChart();
    }
}

void C_K_CHART::SetProfitValues(const char* payload, int length)
{
    PayloadReader in(payload, length);
    const auto fields = split(in.untilOrEnd(';'), ',');
    // Values are taken only for a non-empty code equal to the displayed one. The redraw and the
    // cache save follow either way.
    if (fields.size() >= 3 && !fields[0].isEmpty() && fields[0] == QByteArrayView(displayCode())) {
        m_profitAmount = wireInteger<qint32>(fields[1]);
        m_profitRate = wireInteger<qint32>(fields[2]);
    }
    m_selectLast = true;
    RedrawChart();
    if (m_saveInfo)
        SaveDayCache();
}

void C_K_CHART::SetProfitValuesCoded(const char* payload, int length)
{
    PayloadReader in(payload, length);
    const auto fields = split(in.untilOrEnd(';'), ',');
    if (fields.size() >= 2 && kindAndCodeMatch(m_stock, fields[0], fields[1])) {
        // From index 2 on, fields are lettered: 'A' gives the amount and 'B' the rate, and other
        // letters are skipped. A later duplicate overwrites an earlier one.
        for (std::size_t i = 2; i < fields.size(); ++i) {
            const auto token = letterToken(fields[i]);
            if (token && token->letter == 'A')
                m_profitAmount = wireInteger<qint32>(token->value);
            else if (token && token->letter == 'B')
                m_profitRate = wireInteger<qint32>(token->value);
        }
    }
    m_selectLast = true;
    RedrawChart();
    if (m_saveInfo)
        SaveDayCache();
}

void C_K_CHART::LoadEnergyValues(const char* payload, int length)
{
    PayloadReader in(payload, length);
    const auto code = in.until(';');
    if (!code || code->isEmpty() || *code != QByteArrayView(displayCode()))
        return;
    // There is one ';'-ended record per bar, starting from the oldest. A shorter payload leaves
    // the remaining bars as they were.
    for (int i = 0; i < count(); ++i) {
        const auto record = in.until(';');
        if (!record)
            break;
        const auto f = split(*record, ',');
        DayBar& bar = m_bars[std::size_t(i)];
        qint32* const energies[4] = { &bar.retailEnergy, &bar.midEnergy, &bar.bigEnergy, &bar.mainForceEnergy };
        double* const values[4] = { &bar.storageEnergy, &bar.storageAverage, &bar.storageMove, &bar.energyPercent };
        // Fields 0 to 3 are the four integer energies, and 4 to 7 the storage values and the
        // energy percent. Fields past 8 are ignored, and missing ones keep their old values.
        for (std::size_t j = 0; j < f.size() && j < 8; ++j) {
            if (j < 4)
                *energies[j] = wireInteger<qint32>(f[j]);
            else
                *values[j - 4] = wireDecimal(f[j]);
        }
    }
    // No redraw happens here; the picture is only marked out of date for the next pass.
    m_view.dataChanged = true;
}

} // namespace vxap
