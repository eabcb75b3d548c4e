/*
 * Turns the buy and sell signals of minute bars into trade records and pages them into a payload.
 * records() walks the real bars, opening a position on a signal and closing it on the opposite
 * one; payload() recomputes the whole list on every call and then sends the slice from start.
 */
#include "sim/SimProfitMin.h"

namespace vxap::sim {

namespace {

char sideOf(const QByteArray& signal)
{
    // Only the signal's last letter decides the side, so "LSS" counts as a sell.
    if (signal.endsWith('B'))
        return 'B';
    if (signal.endsWith('S'))
        return 'S';
    return 0;
}

} // namespace

QList<QByteArray> SimProfitMin::records(const SimProfitMinHeader& header, const QList<SimMinuteBar>& bars)
{
    const auto text = [&](double v) { return QByteArray::number(v, 'f', header.decimals); };
    const auto record = [&](qint64 time, const QByteArray& state, const SimMinuteBar& bar, double turning) {
        return "t" + QByteArray::number(time) + ",S" + state + ",O" + text(bar.open) + ",H" + text(bar.high) + ",L"
            + text(bar.low) + ",N" + text(bar.close) + ",T" + text(turning) + ",A" + text(turning) + ';';
    };
    QList<QByteArray> out;
    char held = 0;
    qsizetype lastReal = -1;
    for (qsizetype i = 0; i < bars.size(); ++i) {
        const SimMinuteBar& bar = bars[i];
        // The forecast bar and anything after it are not traded.
        if (bar.time == -1)
            break;
        lastReal = i;
        const char side = sideOf(bar.signal);
        // A repeated signal for the side already held is ignored.
        if (!side || side == held)
            continue;
        // The turning price is the previous bar's navigation value; the first bar has none before
        // it and uses its own.
        const double turning = i > 0 ? bars[i - 1].navigation : bar.navigation;
        if (held) {
            // A close is written as the held side plus the new side twice, e.g. "BSS". It only
            // leaves the position, so the same bar does not open a new one.
            out << record(bar.time, QByteArray(1, held) + QByteArray(2, side), bar, turning);
            held = 0;
        } else {
            out << record(bar.time, QByteArray(1, side), bar, turning);
            held = side;
        }
    }
    // A position still open at the end gets a record with time -1 on the last real bar, e.g. "BS"
    // for an open buy.
    if (held && lastReal >= 0) {
        const SimMinuteBar& last = bars[lastReal];
        const char other = held == 'B' ? 'S' : 'B';
        out << record(-1, QByteArray(1, held) + other, last, last.navigation);
    }
    return out;
}

QByteArray SimProfitMin::payload(
    const SimProfitMinHeader& header, const QList<SimMinuteBar>& bars, int start, int count)
{
    const QList<QByteArray> all = records(header, bars);
    const qsizetype total = all.size();
    QByteArray p = QByteArray::number(header.kind) + ';' + header.subCode + ';' + QByteArray::number(header.period)
        + ';' + QByteArray::number(total) + ';' + QByteArray::number(start) + ';';
    // A negative count means all records from start on; with 10 records, start 4 and count 3,
    // records 4 to 6 are sent. The total in the header is always the full count.
    const qsizetype end = count < 0 ? total : qMin<qsizetype>(total, qsizetype(start) + count);
    for (qsizetype i = qMax(0, start); i < end; ++i)
        p += all[i];
    return p;
}

} // namespace vxap::sim
