/*
 * Formats the tick payloads: a comma-separated quote text, a header with m, the expected slot
 * count and n, and the ticks packed as 20-byte little-endian records. Each quote field is read
 * from SimTickQuote::k by the type numbers in one of three order tables, and the field's kind
 * chooses fixed-decimal or integer text. The four payload builders differ only in their prefix,
 * which quote table they use, and whether they carry all ticks (m = 2) or a single one (m = 1).
 */
#include "sim/SimTicks.h"

#include <QtEndian>

namespace vxap::sim {

namespace {

enum class Kind { Price, Volume };
struct Field {
    int k;
    Kind kind;
};

// Always written, in this wire order, which is not numeric order.
constexpr Field kRequired[] = {
    { 8, Kind::Price },
    { 7, Kind::Price },
    { 5, Kind::Price },
    { 6, Kind::Price },
    { 1, Kind::Price },
    { 4, Kind::Volume },
    { 3, Kind::Volume },
    { 11, Kind::Volume },
    { 9, Kind::Price },
    { 12, Kind::Volume },
    { 13, Kind::Price },
    { 14, Kind::Volume },
};
// Written in this order and cut after quote.optionalFields entries; a value of zero or less writes
// none, and 22 or more writes all of them.
constexpr Field kOptional[] = {
    { 15, Kind::Price },
    { 16, Kind::Volume },
    { 17, Kind::Price },
    { 18, Kind::Volume },
    { 19, Kind::Price },
    { 20, Kind::Volume },
    { 10, Kind::Price },
    { 21, Kind::Volume },
    { 22, Kind::Price },
    { 23, Kind::Volume },
    { 24, Kind::Price },
    { 25, Kind::Volume },
    { 26, Kind::Price },
    { 27, Kind::Volume },
    { 28, Kind::Price },
    { 29, Kind::Volume },
    { 34, Kind::Price },
    { 35, Kind::Price },
    { 30, Kind::Price },
    { 31, Kind::Volume },
    { 32, Kind::Volume },
    { 33, Kind::Volume },
};
// The small quote always has these eleven fields and ignores optionalFields.
constexpr Field kSmall[] = {
    { 8, Kind::Price },
    { 7, Kind::Price },
    { 5, Kind::Price },
    { 6, Kind::Price },
    { 1, Kind::Price },
    { 4, Kind::Volume },
    { 3, Kind::Volume },
    { 11, Kind::Volume },
    { 34, Kind::Price },
    { 35, Kind::Price },
    { 30, Kind::Price },
};

void append(QByteArray& out, const SimTickQuote& quote, const Field& f)
{
    out += ',';
    const double v = quote.k[std::size_t(f.k)];
    // A price with decimals 2 turns 12.3456 into "12.35". A volume is cast to qint64, which drops
    // the fraction, so 1234.9 becomes "1234".
    out += f.kind == Kind::Price ? QByteArray::number(v, 'f', quote.decimals) : QByteArray::number(qint64(v));
}

QByteArray body(const QByteArray& quoteText, int m, int expected, int n, const QByteArray& records)
{
    return quoteText + ';' + QByteArray::number(m) + ',' + QByteArray::number(expected) + ';' + QByteArray::number(n)
        + ';' + records;
}

} // namespace

QByteArray tickQuoteText(const SimTickQuote& quote)
{
    QByteArray out = QByteArray::number(quote.sequence);
    for (const Field& f : kRequired)
        append(out, quote, f);
    int optional = 0;
    for (const Field& f : kOptional) {
        // The counter rises on each pass, so the break comes right after optionalFields fields
        // have been written.
        if (optional++ >= quote.optionalFields)
            break;
        append(out, quote, f);
    }
    return out;
}

QByteArray smallTickQuoteText(const SimTickQuote& quote)
{
    QByteArray out = QByteArray::number(quote.sequence);
    for (const Field& f : kSmall)
        append(out, quote, f);
    return out;
}

QByteArray tickRecords(const QList<SimTick>& ticks)
{
    // The buffer starts zero-filled, so bytes 16 to 19 of each record stay zero. The fields are
    // stored at offsets 0, 4, 8 and 12.
    QByteArray out(ticks.size() * 20, '\0');
    char* p = out.data();
    for (const SimTick& t : ticks) {
        qToLittleEndian<qint32>(t.time, p);
        qToLittleEndian<float>(t.price, p + 4);
        qToLittleEndian<float>(t.average, p + 8);
        qToLittleEndian<quint32>(t.volume, p + 12);
        p += 20;
    }
    return out;
}

QByteArray tickFullPayload(const QByteArray& code, const SimTickQuote& quote, int expected, const QList<SimTick>& ticks)
{
    return code + ';' + body(tickQuoteText(quote), 2, expected, int(ticks.size()), tickRecords(ticks));
}

QByteArray tickLivePayload(const QByteArray& code, const SimTickQuote& quote, int expected, int n, const SimTick& tick)
{
    return code + ';' + body(tickQuoteText(quote), 1, expected, n, tickRecords({ tick }));
}

QByteArray smallTickPayload(
    int window, int half, const QByteArray& code, const SimTickQuote& quote, int expected, const QList<SimTick>& ticks)
{
    return QByteArray::number(window) + ';' + QByteArray::number(half) + ';' + code + ';'
        + body(smallTickQuoteText(quote), 2, expected, int(ticks.size()), tickRecords(ticks));
}

QByteArray smallTickLivePayload(
    int window, int half, const QByteArray& code, const SimTickQuote& quote, int expected, int n, const SimTick& tick)
{
    return QByteArray::number(window) + ';' + QByteArray::number(half) + ';' + code + ';'
        + body(smallTickQuoteText(quote), 1, expected, n, tickRecords({ tick }));
}

} // namespace vxap::sim
