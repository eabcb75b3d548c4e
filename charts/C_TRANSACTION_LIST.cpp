// Payload code 14: a header record, then one record per trade, each a list
// of lettered fields whose values are differences from the previous trade.
#include "charts/C_TRANSACTION_LIST.h"

#include "charts/PayloadReader.h"
#include "foundation/ChineseConvert.h"
#include "foundation/EditionText.h"
#include "foundation/WireNumber.h"

#include <QDateTime>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <new>

namespace vxap {

using daytext::PayloadReader;
using daytext::split;

namespace {

constexpr int kHeaderFields = 9;
// The widths of the price columns' titles ("   逐筆價", "  買價", "  賣價")
// in the code page, where a CJK character takes two bytes: the prices are
// right-aligned to them.
constexpr int kPriceWidth = 9;
constexpr int kBidWidth = 6;
constexpr int kAskWidth = 6;

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

qint32 clampTime(qint64 t)
{
    return qint32(qBound(qint64(std::numeric_limits<qint32>::min()), t, qint64(std::numeric_limits<qint32>::max())));
}

// A required number: nullopt when the field is empty or holds none.
template <typename T> std::optional<T> headerInteger(QByteArrayView field)
{
    const WireNumber<T> n = readWireInteger<T>(field);
    if (n.length == 0)
        return std::nullopt;
    return n.value;
}

} // namespace

C_TRANSACTION_LIST::C_TRANSACTION_LIST(bool simplifiedEdition)
    : m_simplified(simplifiedEdition)
{
}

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
    m_cursor = -1;
    m_fillPending = false;
    clearDecisions();
    m_cues.clear();
}

bool C_TRANSACTION_LIST::LoadTransactions(const char* payload, int length, const STOCK_NAME& currentStock)
{
    PayloadReader reader(payload, length);
    const auto kind = reader.number<quint8>();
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
    if (subCode.isEmpty() || *stockKind != currentStock.kind || fields[1] != subCode)
        return false;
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

    m_decimals = h.decimals;
    m_divisor = std::pow(10.0, h.decimals);
    m_reference = double(h.reference) / m_divisor;
    m_closeTime = h.closeTime;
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
    if (!growTo(h.first + h.count, *kind == FullLoad))
        return true;
    loadTrades(h, reader.bytes(reader.remaining()).value_or(QByteArrayView()), *kind);
    return true;
}

bool C_TRANSACTION_LIST::growTo(int size, bool exact)
{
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
        m_cursor = -1;
        return false;
    }
    return true;
}

void C_TRANSACTION_LIST::loadTrades(const Header& h, QByteArrayView trades, int kind)
{
    qint64 base = h.reference; // the previous trade's price in units
    qint64 time = h.baseTime;
    double cumulative = h.baseCumulative;
    const int end = h.first + h.count;
    int index = h.first;
    PayloadReader reader(trades.data(), int(trades.size()));
    while (!reader.atEnd() && index < end) {
        const QByteArrayView text = reader.untilOrEnd(';');
        if (text.isEmpty())
            continue;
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
        const TransactionRecord* previous
            = index > 0 && m_records[std::size_t(index - 1)].loaded() ? &m_records[std::size_t(index - 1)] : nullptr;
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
            const long double twice = 2.0L * (long double)price;
            const long double sum = (long double)bid + (long double)ask;
            r.side = twice > sum ? TransactionRecord::BuyerSide
                : twice < sum    ? TransactionRecord::SellerSide
                                 : TransactionRecord::NoSide;
        }
        formatTexts(r);
        base = price;
        m_last = qMax(m_last, index);
        ++index;
    }

    switch (kind) {
    case FullLoad:
        m_cursor = m_last;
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
        m_fillPending = false;
        if (h.first == 0)
            ComputeDecisions(-1);
        break;
    }
}

void C_TRANSACTION_LIST::formatTexts(TransactionRecord& r) const
{
    const int d = m_decimals;
    const qint64 secondOfDay = ((qint64(r.time) % 86400) + 86400) % 86400;
    const int hour = int(secondOfDay / 3600);
    const int minute = int(secondOfDay / 60 % 60);
    const int second = int(secondOfDay % 60);
    r.setText(TransactionRecord::TimeColumn, format("%02d:%02d:%02d", hour, minute, second));
    r.setText(TransactionRecord::PriceColumn, format("%*.*f", kPriceWidth, d, r.price));
    r.setText(TransactionRecord::ChangeColumn, format("%.*f", d, std::abs(r.change)));
    r.setText(TransactionRecord::BidColumn, format("%*.*f", kBidWidth, d, r.bid));
    r.setText(TransactionRecord::AskColumn, format("%*.*f", kAskWidth, d, r.ask));
    r.setText(TransactionRecord::VolumeColumn, format("%.0f", r.volume));
    r.setText(TransactionRecord::CumulativeColumn, format("%.0f", r.cumulative));
    // The wall-clock date and time of the seconds, without a time zone.
    const QDateTime at = QDateTime::fromSecsSinceEpoch(r.time, Qt::UTC);
    TransactionRecord::setField(r.dateText,
        format(
            " %02d%c%02d %02d%c%02d%c%02d", at.date().month(), '/', at.date().day(), hour, ':', minute, ':', second));
}

QList<QByteArray> C_TRANSACTION_LIST::olderTradeRequests(int index)
{
    if (m_fillPending || index < 0 || index >= capacity() || m_records[std::size_t(index)].loaded()
        || m_stock.subCodeText().isEmpty())
        return {};
    QList<QByteArray> requests { requestText(m_stock, index, kFillCount) };
    const int start = qMax(0, index - kFillCount);
    const int count = index - start;
    if (count > 0)
        requests.append(requestText(m_stock, start, count));
    m_fillPending = true;
    return requests;
}

QByteArray C_TRANSACTION_LIST::requestText(const STOCK_NAME& stock, int start, int count)
{
    if (stock.subCodeText().isEmpty())
        return {};
    return "1;" + QByteArray::number(stock.kind) + ';' + stock.subCodeText() + ';' + QByteArray::number(start) + ';'
        + QByteArray::number(count) + ';';
}

QByteArray C_TRANSACTION_LIST::wire(const QString& text) const
{
    return toCodePage(m_simplified ? toSimplified(text) : text, m_simplified);
}

double C_TRANSACTION_LIST::round(double value) const
{
    return std::round(value * m_divisor) / m_divisor;
}

QByteArray C_TRANSACTION_LIST::format(const char* format, ...)
{
    char buffer[400];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return QByteArray(buffer, n < 0 ? 0 : qMin(n, int(sizeof buffer) - 1));
}

QString C_TRANSACTION_LIST::number(const char* format, double value) const
{
    return QString::asprintf(format, m_decimals, value);
}

} // namespace vxap
