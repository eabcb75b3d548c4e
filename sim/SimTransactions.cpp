/*
 * Builds the text payload of a run of trades: the load-kind byte, one comma-separated header
 * ending in ';', then one ';'-ended record per trade. Each record is assembled by field(), which
 * writes a letter before each number. Prices and times are sent as differences along a chain. The
 * first trade is measured against the header's reference price and base time, and each later trade
 * against the trade before it, so a reader must add up the records in order.
 */
#include "sim/SimTransactions.h"

namespace vxap::sim {

namespace {

void field(QByteArray& out, char letter, qint64 value)
{
    // A comma goes before every field except the first one of a buffer; each record starts empty,
    // so it reads "T5,P2" and not ",T5".
    if (!out.endsWith(';') && !out.isEmpty())
        out += ',';
    out += letter;
    out += QByteArray::number(value);
}

} // namespace

QByteArray transactionPayload(
    SimTransactionLoad load, const SimTransactionHeader& header, const QList<SimTrade>& trades)
{
    QByteArray out(1, char(load));
    // A negative header count sends the number of trades given: count -1 with three trades sends
    // 3. Any other count is sent as it stands.
    const qsizetype count = header.count < 0 ? trades.size() : header.count;
    out += QByteArray::number(header.kind) + ',' + header.subCode + ',' + QByteArray::number(header.decimals) + ','
        + QByteArray::number(header.reference) + ',' + QByteArray::number(header.first) + ','
        + QByteArray::number(count) + ',' + QByteArray::number(header.baseTime) + ','
        + QByteArray::number(header.baseCumulative) + ',' + QByteArray::number(header.closeTime) + ';';
    // Example: reference 1000 and base time 32400, with trades at (32405, 1005) and (32410, 1003),
    // give "T5,P5" and then "T5,P-2".
    qint64 base = header.reference;
    qint64 time = header.baseTime;
    for (qsizetype i = 0; i < trades.size(); ++i) {
        const SimTrade& t = trades[i];
        QByteArray record;
        field(record, 'T', t.time - time);
        field(record, 'P', t.price - base);
        field(record, 'B', t.bid - base);
        field(record, 'A', t.ask - base);
        // The limits go only in the first record, where base is still the reference: limitUp 1100
        // with reference 1000 gives "U100". A limit of 0 counts as none and is not sent.
        if (i == 0 && header.limitUp != 0)
            field(record, 'U', header.limitUp - base);
        if (i == 0 && header.limitDown != 0)
            field(record, 'D', header.limitDown - base);
        // The volume is the only field sent as its own value rather than as a difference.
        if (t.withVolume)
            field(record, 'V', t.volume);
        // Every record ends in ';', the last one too; with no trades the payload ends right after
        // the header.
        out += record + ';';
        base = t.price;
        time = t.time;
    }
    return out;
}

} // namespace vxap::sim
