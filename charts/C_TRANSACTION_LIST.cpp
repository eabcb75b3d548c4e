// Payload code 14: a header record, then one record per trade, each a list
// of lettered fields whose values are differences from the previous trade.
#include "charts/C_TRANSACTION_LIST.h"

#include "charts/PayloadReader.h"
#include "foundation/ChineseConvert.h"
#include "foundation/EditionText.h"
#include "foundation/WireNumber.h"

#include <QDate>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <new>

namespace vxap {

using daytext::PayloadReader;
using daytext::split;

namespace {

// The header needs at least nine comma-separated fields, read as fields 0 to 8: stock kind,
// sub-code, decimals, reference, first index, count, base time, base cumulative volume and close
// time.
constexpr int kHeaderFields = 9;
// The Julian day number of 1970-01-01: adding the whole days since then to it gives the QDate of a
// trade time.
constexpr qint64 kUnixEpochJulianDay = 2440588;
// The widths of the price columns' titles ("   逐筆價", "  買價", "  賣價")
// in the code page, where a CJK character takes two bytes: the prices are
// right-aligned to them.
constexpr int kPriceWidth = 9;
// The bid and ask titles are six bytes wide in the code page, so their prices are padded to six.
constexpr int kBidWidth = 6;
constexpr int kAskWidth = 6;

// On overflow the sign of b shows which way the sum went. For example, max + 1 gives max and min +
// (-1) gives min, so a long run of large deltas sticks at a limit instead of wrapping.
qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

// Trade times add up in 64 bits and are stored as qint32. Pinning them to the qint32 range keeps
// an extreme time at the nearest limit instead of wrapping round.
qint32 clampTime(qint64 t)
{
    return qint32(qBound(qint64(std::numeric_limits<qint32>::min()), t, qint64(std::numeric_limits<qint32>::max())));
}

// A required number: nullopt when the field is empty or holds none.
template <typename T> std::optional<T> headerInteger(QByteArrayView field)
{
    // A length of zero means no characters were read as a number; a valid number of zero still has
    // a length.
    const WireNumber<T> n = readWireInteger<T>(field);
    if (n.length == 0)
        return std::nullopt;
    return n.value;
}

// Two digits of 0 .. 99 ("%02d"); other values (a date that is not one)
// give "00".
std::array<char, 2> twoDigits(int value)
{
    // For example, 7 gives "07" and 123 gives "00".
    if (value < 0 || value > 99)
        value = 0;
    return { char('0' + value / 10), char('0' + value % 10) };
}

// Writes text into a record's field, cut to leave room for the terminator.
void putField(char* field, const char* text, std::size_t n)
{
    // At most kTextSize - 1 bytes are copied, and the rest of the field, at least one byte, is
    // zeroed, so the field always ends with a terminator.
    n = std::min<std::size_t>(n, TransactionRecord::kTextSize - 1);
    std::memcpy(field, text, n);
    std::memset(field + n, 0, TransactionRecord::kTextSize - n);
}

// "%*.*f": the value with `decimals` decimals, right-aligned to `width`.
void putFixed(char* field, double value, int decimals, int width = 0)
{
    char buffer[400];
    // The pad spaces come first in the buffer and the number follows them; a width of 0 or less
    // gives no pad.
    const std::size_t pad = std::size_t(qMax(0, width));
    std::memset(buffer, ' ', pad);
    const auto end = std::to_chars(buffer + pad, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // to_chars fails when the number does not fit in the buffer after the pad; the field is then
    // written empty, all zeros.
    if (end.ec != std::errc()) {
        putField(field, buffer, 0);
        return;
    }
    const std::size_t n = std::size_t(end.ptr - (buffer + pad));
    // Right alignment: as many leading spaces are skipped as the number has characters. For
    // example, width 6 and "12.50" (5 characters) skip 5, leaving " 12.50". A number as long as
    // the width or longer skips all the pad and stands alone.
    const std::size_t skip = n >= pad ? pad : n;
    putField(field, buffer + skip, pad + n - skip);
}

} // namespace

// The signal words are converted once, into the code page of the edition. The trailing spaces of
// the two close words are part of the signal text.
C_TRANSACTION_LIST::C_TRANSACTION_LIST(bool simplifiedEdition)
    : m_simplified(simplifiedEdition)
{
    m_words.longOpen = wire(QStringLiteral("多開"));
    m_words.shortOpen = wire(QStringLiteral("空開"));
    m_words.longClose = wire(QStringLiteral("多平 "));
    m_words.shortClose = wire(QStringLiteral("空平 "));
    m_words.forcedExit = wire(QStringLiteral("強平清倉"));
    m_words.forcedLongClose = wire(QStringLiteral("(多平"));
    m_words.forcedShortClose = wire(QStringLiteral("(空平"));
    m_words.cue = wire(QStringLiteral("自動下單，"));
}

// Only the stock's data is dropped: the waiting flag, the visible rows and the decision setup are
// left as they were. shrink_to_fit releases the record memory.
void C_TRANSACTION_LIST::reset()
{
    m_stock = emptyStockName();
    m_decimals = 0;
    m_divisor = 1;
    m_reference = 0;
    m_limitUp = 0;
    m_limitDown = 0;
    m_closeTime = 0;
    m_records.clear();
    m_records.shrink_to_fit();
    m_last = -1;
    m_fillPending = false;
    clearDecisions();
    m_cues.clear();
}

bool C_TRANSACTION_LIST::LoadTransactions(const char* payload, int length, const STOCK_NAME& currentStock)
{
    PayloadReader reader(payload, length);
    const auto kind = reader.number<quint8>();
    // The first byte is the load kind; any value outside FullLoad to OlderTrades drops the
    // payload.
    if (!kind || *kind < FullLoad || *kind > OlderTrades)
        return false;
    const auto headerText = reader.until(';');
    if (!headerText)
        return false;
    const std::vector<QByteArrayView> fields = split(*headerText, ',');
    if (fields.size() < std::size_t(kHeaderFields))
        return false;

    Header h;
    const auto stockKind = headerInteger<int>(fields[0]);
    const auto decimals = headerInteger<int>(fields[2]);
    const auto reference = headerInteger<qint64>(fields[3]);
    const auto first = headerInteger<int>(fields[4]);
    const auto count = headerInteger<int>(fields[5]);
    const auto baseTime = headerInteger<qint64>(fields[6]);
    const WireNumber<double> baseCumulative = readWireDecimal(fields[7]);
    const auto closeTime = headerInteger<qint32>(fields[8]);
    if (!stockKind || fields[1].isEmpty() || !decimals || !reference || !first || !count || !baseTime
        || baseCumulative.length == 0 || !closeTime)
        return false;
    // A header for another stock than the window's.
    const QByteArray subCode = currentStock.subCodeText();
    // A current stock with no sub-code text matches no payload, so nothing is loaded for it.
    if (subCode.isEmpty() || *stockKind != currentStock.kind || fields[1] != subCode)
        return false;
    // Written as first > kMaxTrades - count so the check cannot overflow int; it keeps first +
    // count at or below kMaxTrades.
    if (*decimals < 0 || *decimals > kMaxDecimals || *first < 0 || *count < 0 || *first > kMaxTrades - *count)
        return false;
    h.kind = *stockKind;
    h.subCode = subCode;
    h.decimals = *decimals;
    h.reference = *reference;
    h.first = *first;
    h.count = *count;
    h.baseTime = *baseTime;
    h.baseCumulative = baseCumulative.value;
    h.closeTime = *closeTime;

    // These values are taken from every kind of payload, not only full loads. For example,
    // decimals 2 gives divisor 100, and a reference of 1234 units becomes 12.34.
    m_decimals = h.decimals;
    m_divisor = std::pow(10.0, h.decimals);
    m_reference = double(h.reference) / m_divisor;
    m_closeTime = h.closeTime;
    // Only a full load switches the stock, empties the array, the limits and the decisions, and
    // ends the wait for the latest trades. Live and older trades are written into the existing
    // array.
    if (*kind == FullLoad) {
        m_stock = currentStock;
        m_records.clear();
        m_last = -1;
        m_limitUp = 0;
        m_limitDown = 0;
        m_fillPending = false;
        m_waiting = false;
        clearDecisions();
    }
    // The payload counts as taken even when memory runs out; the chart is then left empty.
    if (!growTo(h.first + h.count, *kind == FullLoad))
        return true;
    // Everything after the header's ';' is the trade list; a missing remainder gives an empty view
    // and no trades.
    loadTrades(h, reader.bytes(reader.remaining()).value_or(QByteArrayView()), *kind);
    return true;
}

bool C_TRANSACTION_LIST::growTo(int size, bool exact)
{
    // Live and older loads only grow the array. A full load always resizes it exactly, discarding
    // the old records.
    if (!exact && size <= capacity())
        return true;
    // Live trades grow the array by a page of the trade list at a time.
    const int target = exact ? size : qMin(kMaxTrades, size + m_visibleRows - 1);
    try {
        if (exact)
            m_records.assign(std::size_t(target), zeroTransactionRecord());
        else
            m_records.resize(std::size_t(target), zeroTransactionRecord());
    } catch (const std::bad_alloc&) {
        // The chart stays empty rather than half there.
        m_records.clear();
        m_records.shrink_to_fit();
        m_last = -1;
        return false;
    }
    return true;
}

void C_TRANSACTION_LIST::loadTrades(const Header& h, QByteArrayView trades, int kind)
{
    // The P, B, A, U and D values are differences from the previous trade's price in integer
    // units. For the first trade they are differences from the header's reference price.
    qint64 base = h.reference; // the previous trade's price in units
    // T deltas add to a running time that starts at the base time, and V adds to the running
    // cumulative volume that starts at the base cumulative.
    qint64 time = h.baseTime;
    double cumulative = h.baseCumulative;
    const int end = h.first + h.count;
    int index = h.first;
    PayloadReader reader(trades.data(), int(trades.size()));
    // Reading stops at the end of the payload or after count trades, so surplus trades are
    // ignored.
    while (!reader.atEnd() && index < end) {
        const QByteArrayView text = reader.untilOrEnd(';');
        // An empty record (";;") takes no index.
        if (text.isEmpty())
            continue;
        // A trade without a P field repeats the previous price. A trade without B or A keeps 0
        // there and gets no side.
        qint64 price = base;
        qint64 bid = 0;
        qint64 ask = 0;
        double volume = 0;
        for (const QByteArrayView field : split(text, ',')) {
            if (field.isEmpty())
                continue;
            const QByteArrayView value = field.sliced(1);
            switch (field[0]) {
            case 'T':
                time = saturatingAdd(time, wireInteger<qint64>(value));
                break;
            case 'P':
                price = saturatingAdd(base, wireInteger<qint64>(value));
                break;
            case 'B':
                bid = saturatingAdd(base, wireInteger<qint64>(value));
                break;
            case 'A':
                ask = saturatingAdd(base, wireInteger<qint64>(value));
                break;
            case 'U':
                // The limits are written straight into the members and are kept until a later U, D
                // or full load changes them.
                m_limitUp = double(saturatingAdd(base, wireInteger<qint64>(value))) / m_divisor;
                break;
            case 'D':
                m_limitDown = double(saturatingAdd(base, wireInteger<qint64>(value))) / m_divisor;
                break;
            case 'V':
                volume = wireDecimal(value);
                cumulative += volume;
                break;
            default:
                break;
            }
        }

        TransactionRecord& r = m_records[std::size_t(index)];
        // The change is taken against the previous slot only when that slot is loaded, otherwise
        // against the reference. For example, reference 12.34 and price 12.50 give a change of
        // 0.16.
        const TransactionRecord* previous
            = index > 0 && m_records[std::size_t(index - 1)].loaded() ? &m_records[std::size_t(index - 1)] : nullptr;
        // Zeroing first keeps the side and texts of an earlier load of this slot from surviving.
        r = zeroTransactionRecord();
        r.time = clampTime(time);
        r.price = double(price) / m_divisor;
        r.change = round(r.price - (previous ? previous->price : m_reference));
        r.bid = double(bid) / m_divisor;
        r.ask = double(ask) / m_divisor;
        r.volume = volume;
        r.cumulative = cumulative;
        // The side against the middle of bid and ask, compared in units.
        if (bid != 0 && ask != 0) {
            // 2 × price is compared with bid + ask instead of with their mean, in long double so
            // the sum cannot overflow. For example, bid 1000, ask 1002 and price 1002 give 2004 >
            // 2002, the buyer side.
            const long double twice = 2.0L * (long double)price;
            const long double sum = (long double)bid + (long double)ask;
            r.side = twice > sum ? TransactionRecord::BuyerSide
                : twice < sum    ? TransactionRecord::SellerSide
                                 : TransactionRecord::NoSide;
        }
        formatTexts(r);
        // The next trade's deltas are taken from this trade's price.
        base = price;
        // The maximum keeps older trades loaded below the last index from lowering it.
        m_last = qMax(m_last, index);
        ++index;
    }

    switch (kind) {
    case FullLoad:
        // Only a full load from index 0 reruns the rule over all trades.
        if (h.first == 0)
            ComputeDecisions(-1);
        break;
    case LiveTrades:
        // The rule runs on over the new trades; trades sent again for
        // places it has passed make it start over, once.
        if (index > h.first)
            ComputeDecisions(h.first);
        break;
    case OlderTrades:
        // Older trades arriving end the pending request, so the list may ask again.
        m_fillPending = false;
        if (h.first == 0)
            ComputeDecisions(-1);
        break;
    }
}

void C_TRANSACTION_LIST::formatTexts(TransactionRecord& r) const
{
    const int d = m_decimals;
    // The double modulo keeps negative times in 0 .. 86399. For example, -1 gives 86399, 23:59:59.
    const qint64 secondOfDay = ((qint64(r.time) % 86400) + 86400) % 86400;
    const int hour = int(secondOfDay / 3600);
    const int minute = int(secondOfDay / 60 % 60);
    const int second = int(secondOfDay % 60);
    // Eight characters with no terminator; putField adds the zeros.
    char clock[8] = { twoDigits(hour)[0], twoDigits(hour)[1], ':', twoDigits(minute)[0], twoDigits(minute)[1], ':',
        twoDigits(second)[0], twoDigits(second)[1] };
    putField(r.texts[TransactionRecord::TimeColumn], clock, sizeof clock);
    putFixed(r.texts[TransactionRecord::PriceColumn], r.price, d, kPriceWidth);
    // Only the size of the change is shown; the text carries no sign.
    putFixed(r.texts[TransactionRecord::ChangeColumn], std::abs(r.change), d);
    putFixed(r.texts[TransactionRecord::BidColumn], r.bid, d, kBidWidth);
    putFixed(r.texts[TransactionRecord::AskColumn], r.ask, d, kAskWidth);
    // Volumes are shown with no decimals.
    putFixed(r.texts[TransactionRecord::VolumeColumn], r.volume, 0);
    putFixed(r.texts[TransactionRecord::CumulativeColumn], r.cumulative, 0);
    // The wall-clock date and time of the seconds, without a time zone.
    const qint64 day = (qint64(r.time) - secondOfDay) / 86400;
    const QDate date = QDate::fromJulianDay(kUnixEpochJulianDay + day);
    // 15 characters: a space, MM/DD, a space and the clock.
    const char dateText[15] = { ' ', twoDigits(date.month())[0], twoDigits(date.month())[1], '/',
        twoDigits(date.day())[0], twoDigits(date.day())[1], ' ', clock[0], clock[1], clock[2], clock[3], clock[4],
        clock[5], clock[6], clock[7] };
    putField(r.dateText, dateText, sizeof dateText);
}

QList<QByteArray> C_TRANSACTION_LIST::olderTradeRequests(int index)
{
    if (m_fillPending || index < 0 || index >= capacity() || m_records[std::size_t(index)].loaded()
        || m_stock.subCodeText().isEmpty())
        return {};
    // The first request covers kFillCount trades from index on; the second covers up to kFillCount
    // before it. For example, index 250 asks for 250..349 and 150..249, index 30 for 30..129 and
    // 0..29, and index 0 for the first request alone.
    QList<QByteArray> requests { requestText(m_stock, index, kFillCount) };
    const int start = qMax(0, index - kFillCount);
    const int count = index - start;
    if (count > 0)
        requests.append(requestText(m_stock, start, count));
    // Only an older-trade load, a full load or reset clears this, so no further fill requests are
    // made until then.
    m_fillPending = true;
    return requests;
}

QByteArray C_TRANSACTION_LIST::requestText(const STOCK_NAME& stock, int start, int count)
{
    if (stock.subCodeText().isEmpty())
        return {};
    // For example, start 0 and count 100 give "1;<kind>;<sub-code>;0;100;".
    return "1;" + QByteArray::number(stock.kind) + ';' + stock.subCodeText() + ';' + QByteArray::number(start) + ';'
        + QByteArray::number(count) + ';';
}

QByteArray C_TRANSACTION_LIST::wire(const QString& text) const
{
    // The simplified edition turns the text into simplified characters before converting it to the
    // code page.
    return toCodePage(m_simplified ? toSimplified(text) : text, m_simplified);
}

double C_TRANSACTION_LIST::round(double value) const
{
    // Rounds to the current decimals. For example, with divisor 100, 0.15999 becomes 0.16, which
    // clears float noise from the subtraction of prices.
    return std::round(value * m_divisor) / m_divisor;
}

QByteArray C_TRANSACTION_LIST::format(const char* format, ...)
{
    char buffer[400];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // vsnprintf returns the length it would have written: output that was cut is kept at 399
    // bytes, and an error gives an empty array.
    return QByteArray(buffer, n < 0 ? 0 : qMin(n, int(sizeof buffer) - 1));
}

} // namespace vxap
