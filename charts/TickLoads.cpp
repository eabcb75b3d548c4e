// The tick payloads: code 4 for the full chart and code 9 for the two
// stocks of the small chart. Both carry the stock code, the quote as
// comma-separated texts, the expected tick count and the ticks as 20-byte
// binary records.
#include "charts/C_TICK_CHART.h"

#include "charts/CodeFlags.h"
#include "charts/PayloadReader.h"
#include "feed/core/StockNameTable.h"
#include "foundation/WireNumber.h"

#include <cstring>

namespace vxap {

using daytext::PayloadReader;
using daytext::split;

namespace {

// Size of one tick record on the wire; wireTick reads time at 0, price at 4, average at 8 and
// volume at 12, so bytes 16 to 19 are skipped.
constexpr int kWireTickSize = 20;

// How a quote text becomes a value: Decimal through wireDecimal, Integer as a whole number,
// Turnover as a whole number times turnoverUnit of the quote's stock.
enum class FieldKind { Decimal, Integer, Turnover };
// One position of a quote layout: the quote index k the field is stored under, and how its text is
// parsed.
struct QuoteField {
    int k;
    FieldKind kind;
};

// The full chart's quote after the sequence number; from k15 on fields may
// be missing.
constexpr QuoteField kFullQuote[] = {
    { 8, FieldKind::Decimal },
    { 7, FieldKind::Decimal },
    { 5, FieldKind::Decimal },
    { 6, FieldKind::Decimal },
    { 1, FieldKind::Decimal },
    { 4, FieldKind::Integer },
    { 3, FieldKind::Integer },
    { 11, FieldKind::Turnover },
    { 9, FieldKind::Decimal },
    { 12, FieldKind::Integer },
    { 13, FieldKind::Decimal },
    { 14, FieldKind::Integer },
    { 15, FieldKind::Decimal },
    { 16, FieldKind::Integer },
    { 17, FieldKind::Decimal },
    { 18, FieldKind::Integer },
    { 19, FieldKind::Decimal },
    { 20, FieldKind::Integer },
    { 10, FieldKind::Decimal },
    { 21, FieldKind::Integer },
    { 22, FieldKind::Decimal },
    { 23, FieldKind::Integer },
    { 24, FieldKind::Decimal },
    { 25, FieldKind::Integer },
    { 26, FieldKind::Decimal },
    { 27, FieldKind::Integer },
    { 28, FieldKind::Decimal },
    { 29, FieldKind::Integer },
    { 34, FieldKind::Decimal },
    { 35, FieldKind::Decimal },
    { 30, FieldKind::Decimal },
    { 31, FieldKind::Integer },
    { 32, FieldKind::Integer },
    { 33, FieldKind::Integer },
};
// readQuote needs the first 12 fields after the sequence. With 10 it returns false; with 20 it
// returns true and sets only the k of the first 20 entries.
constexpr std::size_t kFullRequired = 12; // k8 .. k14

// The small chart's quote: up to k11, then the limits and the open interest.
constexpr QuoteField kSmallQuote[] = {
    { 8, FieldKind::Decimal },
    { 7, FieldKind::Decimal },
    { 5, FieldKind::Decimal },
    { 6, FieldKind::Decimal },
    { 1, FieldKind::Decimal },
    { 4, FieldKind::Integer },
    { 3, FieldKind::Integer },
    { 11, FieldKind::Turnover },
    { 34, FieldKind::Decimal },
    { 35, FieldKind::Decimal },
    { 30, FieldKind::Decimal },
};
// The small layout needs eight fields after the sequence, through k11; k34, k35 and k30 may be
// absent.
constexpr std::size_t kSmallRequired = 8; // k8 .. k11

// Turnover comes in units of 10,000 for listed and over-the-counter stocks
// (kinds 1 and 2 on market 0) and for kind 3, of 100 otherwise.
double turnoverUnit(const STOCK_NAME& stock)
{
    // Kind 3 takes the 10,000 unit on any market. Example: a turnover text of 25 becomes 250000
    // for kind 1 on market 0, and 2500 for kind 1 on market 1.
    if (((stock.kind == 1 || stock.kind == 2) && stock.market == 0) || stock.kind == 3)
        return 10000.0;
    return 100.0;
}

// A float of the wire as the service means it: five decimals.
double fiveDecimals(float value)
{
    // Printing with five decimals and parsing back drops the float's binary tail: a float holding
    // about 12.3500004 becomes 12.35.
    return QByteArray::number(double(value), 'f', 5).toDouble();
}

// The quote fields in `fields` (the sequence first) into the quote. False
// when a required field is missing: the rest of the payload is dropped.
template <std::size_t N>
bool readQuote(
    TickQuote& quote, const std::vector<QByteArrayView>& fields, const QuoteField (&layout)[N], std::size_t required)
{
    // An absent or empty sequence makes the quote incomplete before any value is touched.
    if (fields.empty() || fields[0].isEmpty())
        return false;
    quote.setSequence(wireInteger<qint32>(fields[0]));
    // The unit depends on the stock already set on the quote, so loadSeries calls setStock before
    // this.
    const double unit = turnoverUnit(quote.stock());
    for (std::size_t i = 0; i < N; ++i) {
        const std::size_t at = i + 1;
        // Values set before this point stay in the quote even when the result is false.
        if (at >= fields.size())
            return i >= required;
        const QByteArrayView text = fields[at];
        const QuoteField& f = layout[i];
        switch (f.kind) {
        case FieldKind::Decimal:
            quote.setValue(f.k, wireDecimal(text));
            break;
        case FieldKind::Integer:
            quote.setValue(f.k, double(wireInteger<qint64>(text)));
            break;
        case FieldKind::Turnover:
            quote.setValue(f.k, double(wireInteger<qint64>(text)) * unit);
            break;
        }
    }
    return true;
}

// k2 becomes the last price (k1) minus the previous close (k8), or 0 when either is not positive.
// Example: last 10.5 and close 10 give 0.5.
void deriveChange(TickQuote& quote)
{
    const double last = quote.value(1);
    const double close = quote.value(8);
    quote.setValue(2, last > 0 && close > 0 ? last - close : 0.0);
}

// The caller must pass at least 16 bytes. Fields not read here keep TickRecord's defaults.
TickRecord wireTick(QByteArrayView bytes)
{
    TickRecord t;
    const char* in = bytes.data();
    t.time = qFromLittleEndian<qint32>(in);
    t.price = fiveDecimals(qFromLittleEndian<float>(in + 4));
    t.average = fiveDecimals(qFromLittleEndian<float>(in + 8));
    t.volume = qFromLittleEndian<quint32>(in + 12);
    return t;
}

} // namespace

C_TICK_CHART::C_TICK_CHART(Mode mode, bool simplifiedEdition)
    : m_mode(mode)
    , m_simplified(simplifiedEdition)
{
}

void C_TICK_CHART::clear()
{
    for (TickSeries& s : m_series)
        s.clear();
}

// The payload opens with the stock code and a ';'. An empty windowCode accepts any code; otherwise
// a different code loads nothing.
bool C_TICK_CHART::LoadTicks(const char* payload, int length, QByteArrayView windowCode)
{
    PayloadReader reader(payload, length);
    const auto code = reader.until(';');
    if (!code || (!windowCode.isEmpty() && *code != windowCode))
        return false;
    return loadSeries(m_series[Upper], payload, length, reader.position(), *code, false);
}

// The window, half and code each end in ';'. The window must be present but is not compared; half
// 0 selects the upper series and any other number the lower.
bool C_TICK_CHART::LoadSmallTicks(const char* payload, int length)
{
    PayloadReader reader(payload, length);
    const auto window = reader.until(';');
    const auto half = reader.until(';');
    const auto code = reader.until(';');
    if (!window || !half || !code)
        return false;
    TickSeries& series = m_series[wireInteger<int>(*half) == 0 ? Upper : Lower];
    return loadSeries(series, payload, length, reader.position(), *code, true);
}

bool C_TICK_CHART::loadSeries(
    TickSeries& series, const char* payload, int length, int offset, QByteArrayView code, bool small)
{
    // Without a name table, or an entry for the code, nothing is loaded.
    const STOCK_NAME* record = m_table ? m_table->FindStock(code) : nullptr;
    if (!record)
        return false;
    // A new stock drops the old values and change counters, so highlights never compare prices of
    // two stocks; the ticks are not cleared here.
    if (series.stock().codeText() != record->codeText())
        series.quote.clear();
    series.quote.setStock(*record);
    // In the simplified edition numericCode and warrantLike keep their earlier values.
    if (!m_simplified) {
        const CodeFlags flags = classifyCode(code);
        series.numericCode = flags.numericCode;
        series.warrantLike = flags.warrantLike;
    }

    PayloadReader reader(payload + offset, length - offset);
    const auto quoteText = reader.until(';');
    if (!quoteText)
        return false;
    const std::vector<QByteArrayView> fields = split(*quoteText, ',');
    const bool complete = small ? readQuote(series.quote, fields, kSmallQuote, kSmallRequired)
                                : readQuote(series.quote, fields, kFullQuote, kFullRequired);
    // An incomplete quote returns false with the values read so far kept, and the ticks untouched.
    if (!complete)
        return false;
    deriveChange(series.quote);

    // From here a missing or malformed tick section still returns true; the quote alone counts as
    // loaded.
    const auto sizes = reader.until(';');
    const auto countText = reader.until(';');
    if (!sizes || !countText)
        return true;
    const std::vector<QByteArrayView> mv = split(*sizes, ',');
    if (mv.size() < 2)
        return true;
    // The sizes text is "m,expected"; an m of 0 or 1 marks a live update. An expected count
    // outside 0..kMaxTicks leaves the ticks as they were.
    const int m = wireInteger<int>(mv[0]);
    const int expected = wireInteger<int>(mv[1]);
    const int n = wireInteger<int>(*countText);
    if (expected < 0 || expected > kMaxTicks)
        return true;
    const bool live = m <= 1;
    // A live update only grows the slot array and keeps count and the ticks it has. A full load
    // empties every slot and restarts count.
    if (live) {
        if (std::size_t(expected) > series.ticks.size())
            series.ticks.resize(std::size_t(expected));
    } else {
        series.ticks.assign(std::size_t(expected), TickRecord {});
        series.count = 0;
    }
    // n is the number of records of a full load, or the 1-based slot of a live tick. It must fit
    // the slots: with 270 slots an n of 271 reads nothing. A full load stopped here keeps its
    // emptied slots, count 0 and an unchanged fullLoads.
    if (n <= 0 || std::size_t(n) > series.ticks.size())
        return true;
    if (live) {
        // A live update carries the newest tick, which goes to slot n - 1.
        if (const auto bytes = reader.bytes(kWireTickSize)) {
            series.ticks[std::size_t(n - 1)] = wireTick(*bytes);
            // count never moves back. Example: with count 50, a live tick with n 30 replaces slot
            // 29 and count stays 50.
            series.count = std::max(series.count, n);
        }
        return true;
    }
    int read = 0;
    // Reading stops at the first short record, so count may end below n.
    while (read < n) {
        const auto bytes = reader.bytes(kWireTickSize);
        if (!bytes)
            break;
        series.ticks[std::size_t(read)] = wireTick(*bytes);
        ++read;
    }
    series.count = read;
    // Only a complete full load sets followLatest, so the next drawing selects the newest tick.
    series.followLatest = true;
    ++series.fullLoads;
    return true;
}

// The cache record is zeroed first, so bytes 4 to 7 and any past 40 stay zero. Time sits at 0, the
// price and average as doubles at 8 and 16, and volume, left, right and y at 24, 28, 32 and 36.
// fromBytes reads the same offsets.
void TickRecord::toBytes(char* out) const
{
    std::memset(out, 0, kRecordSize);
    qToLittleEndian<qint32>(time, out);
    qToLittleEndian<double>(price, out + 8);
    qToLittleEndian<double>(average, out + 16);
    qToLittleEndian<quint32>(volume, out + 24);
    qToLittleEndian<qint32>(left, out + 28);
    qToLittleEndian<qint32>(right, out + 32);
    qToLittleEndian<qint32>(y, out + 36);
}

TickRecord TickRecord::fromBytes(const char* in)
{
    TickRecord t;
    t.time = qFromLittleEndian<qint32>(in);
    t.price = qFromLittleEndian<double>(in + 8);
    t.average = qFromLittleEndian<double>(in + 16);
    t.volume = qFromLittleEndian<quint32>(in + 24);
    t.left = qFromLittleEndian<qint32>(in + 28);
    t.right = qFromLittleEndian<qint32>(in + 32);
    t.y = qFromLittleEndian<qint32>(in + 36);
    return t;
}

// An invalid k is ignored. The counter restarts at kChanged only when the value really changes, so
// a resent equal value keeps its fading highlight.
void TickQuote::setValue(int k, double v)
{
    if (!valid(k))
        return;
    double& slot = m_values[std::size_t(k)];
    if (slot != v) {
        slot = v;
        m_counters[std::size_t(k)] = kChanged;
    }
}

void TickQuote::clear()
{
    m_values.fill(0.0);
    m_counters.fill(0);
    m_sequence = 0;
    m_stock = emptyStockName();
}

// The cache block: the sequence at 0, the values 1..35 at 8 + 8 (k - 1), the
// stock record at 288, the rest zero. Change counters are not kept.
void TickQuote::toBytes(char* out) const
{
    std::memset(out, 0, kBlockSize);
    qToLittleEndian<qint32>(m_sequence, out);
    for (int k = kFirst; k <= kLast; ++k)
        qToLittleEndian<double>(m_values[std::size_t(k)], out + 8 + 8 * (k - 1));
    m_stock.toBytes(out + 8 + 8 * kLast);
}

// The counters stay as a new TickQuote has them, since the block does not carry them.
TickQuote TickQuote::fromBytes(const char* in)
{
    TickQuote q;
    q.m_sequence = qFromLittleEndian<qint32>(in);
    for (int k = kFirst; k <= kLast; ++k)
        q.m_values[std::size_t(k)] = qFromLittleEndian<double>(in + 8 + 8 * (k - 1));
    q.m_stock = STOCK_NAME::fromBytes(in + 8 + 8 * kLast);
    return q;
}

// fullLoads, numericCode and warrantLike survive a clear.
void TickSeries::clear()
{
    quote.clear();
    ticks.clear();
    count = 0;
    followLatest = false;
}

} // namespace vxap
