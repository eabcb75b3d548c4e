/*
 * Serialises minute bars into the chart payloads. Numbers are written as raw little-endian bytes
 * after a text header of the code and, when set, the period; prices in the full load also travel
 * as text with the given decimals. A live block has a fixed layout: 4 bytes of time, 32 of energy
 * classes, ten doubles (80 bytes), then 8 bytes of signal and 48 of note, which adds up to
 * kLiveBlockSize.
 */
#include "sim/SimMinuteBars.h"

#include <QtEndian>

namespace vxap::sim {

namespace {

template <typename T> void put(QByteArray& out, T v)
{
    char b[sizeof(T)];
    qToLittleEndian<T>(v, b);
    out.append(b, sizeof b);
}

QByteArray header(const SimMinuteHeader& h)
{
    QByteArray p = h.code + ';';
    if (h.period > 0)
        p += QByteArray::number(h.period) + ';';
    return p;
}

// A zero-padded text field of exactly size bytes.
QByteArray fixedText(const QByteArray& text, int size)
{
    // Keeping at most size - 1 bytes leaves room for at least one NUL; "LSS" in 8 bytes becomes
    // three letters and five NULs.
    QByteArray f = text.left(size - 1);
    f.append(QByteArray(size - f.size(), '\0'));
    return f;
}

QByteArray priceText(double value, int decimals)
{
    // A zero price is sent as an empty text rather than "0.00".
    return value == 0 ? QByteArray() : QByteArray::number(value, 'f', decimals);
}

void putClasses(QByteArray& p, const SimMinuteBar& b)
{
    // Eight 32-bit values, 32 bytes, in the same order in the full and the live layout.
    for (qint32 v :
        { b.retail, b.mid, b.big, b.mainForce, b.retailStorage, b.midStorage, b.bigStorage, b.mainForceStorage })
        put<qint32>(p, v);
}

} // namespace

QByteArray SimMinuteBars::fullPayload(const SimMinuteHeader& h, int decimals, const QList<SimMinuteBar>& bars)
{
    QByteArray p = header(h) + QByteArray::number(decimals) + ';';
    // The bar count is a 16-bit field, so it holds up to 32767 bars.
    put<qint16>(p, qint16(bars.size()));
    for (const SimMinuteBar& b : bars) {
        put<qint32>(p, b.time);
        for (double v : { b.open, b.high, b.low, b.close })
            put<double>(p, v);
        putClasses(p, b);
        // The signal is cut to 7 bytes, the same limit the live block keeps with its NUL.
        p += priceText(b.price, decimals) + ';' + priceText(b.decision, decimals) + ';'
            + priceText(b.navigation, decimals) + ';' + b.signal.left(7) + ';';
    }
    return p;
}

QByteArray SimMinuteBars::liveBlock(const SimMinuteBar& b)
{
    QByteArray p;
    put<qint32>(p, b.time);
    putClasses(p, b);
    for (double v : { b.open, b.high, b.low, b.close, b.price, b.decision, b.navigation, b.storageValue, b.storageTrend,
             b.storageMove })
        put<double>(p, v);
    p += fixedText(b.signal, 8);
    p += fixedText(b.note, 48);
    return p;
}

QByteArray SimMinuteBars::livePayload(const SimMinuteHeader& h, const QList<SimMinuteBar>& blocks)
{
    QByteArray p = header(h);
    for (const SimMinuteBar& b : blocks)
        p += liveBlock(b);
    return p;
}

QByteArray SimMinuteBars::storagePayload(const SimMinuteHeader& h, const QList<SimMinuteBar>& bars)
{
    QByteArray p = header(h);
    put<qint16>(p, qint16(bars.size()));
    for (const SimMinuteBar& b : bars)
        p += b.note.left(47) + ',' + QByteArray::number(b.storageValue) + ',' + QByteArray::number(b.storageTrend) + ','
            + QByteArray::number(b.storageMove) + ';';
    return p;
}

} // namespace vxap::sim
