#include "sim/SimDayBars.h"

#include <QDateTime>

#include <cmath>
#include <cstring>

namespace vxap::sim {

namespace {
// A small deterministic generator (no global state).
struct Lcg {
    quint32 state;
    quint32 next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    double unit() { return double(next() % 100000) / 100000.0; }
};

quint32 seedOf(const QByteArray& code)
{
    quint32 h = 2166136261u;
    for (char c : code)
        h = (h ^ quint8(c)) * 16777619u;
    return h;
}

double rounded(double v, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(v * scale) / scale;
}

void appendLe(QByteArray& out, const void* value, int size)
{
    // The service is little-endian like the client's records.
    out.append(static_cast<const char*>(value), size);
}

QByteArray priceText(double v, int decimals) { return QByteArray::number(v, 'f', decimals); }
}  // namespace

QList<SimDayBar> SimDayBars::series(const QByteArray& code, int decimals, int count, qint64 lastTime)
{
    Lcg rng{seedOf(code)};
    QList<SimDayBar> bars;
    double close = 20.0 + double(rng.next() % 18000) / 100.0;
    double decision = close;
    int position = 0;  // -1 short, 0 flat, 1 long
    QDate day = QDateTime::fromSecsSinceEpoch(lastTime, Qt::UTC).date().addDays(-1);
    QList<QDate> days;
    while (days.size() < count) {
        if (day.dayOfWeek() <= 5)
            days.prepend(day);
        day = day.addDays(-1);
    }
    for (const QDate& d : days) {
        SimDayBar bar;
        bar.time = qint32(QDateTime(d, QTime(0, 0), Qt::UTC).toSecsSinceEpoch());
        const double change = (rng.unit() - 0.48) * 0.06 * close;
        bar.open = rounded(close + (rng.unit() - 0.5) * 0.01 * close, decimals);
        bar.close = rounded(std::max(1.0, close + change), decimals);
        bar.high = rounded(std::max(bar.open, bar.close) * (1 + rng.unit() * 0.02), decimals);
        bar.low = rounded(std::min(bar.open, bar.close) * (1 - rng.unit() * 0.02), decimals);
        bar.volume = qint32(1000 + rng.next() % 50000);
        decision = decision * 0.8 + bar.close * 0.2;
        bar.decision = rounded(decision, decimals);
        bar.reference = rounded((bar.high + bar.low) / 2, decimals);
        bar.navigation = rounded(decision * (1 + (rng.unit() - 0.5) * 0.02), decimals);
        // Signals that follow the close crossing the decision price.
        if (bar.close > bar.decision && position <= 0) {
            bar.signals = "B";
            position = 1;
        } else if (bar.close < bar.decision && position >= 0) {
            bar.signals = "S";
            position = -1;
        } else if (rng.next() % 11 == 0) {
            bar.signals = position > 0 ? "b" : "s";
        }
        bars.append(bar);
        close = bar.close;
    }
    return bars;
}

QByteArray SimDayBars::fullPayload(const QByteArray& code, int decimals, const QList<SimDayBar>& bars)
{
    QByteArray out = code + ';' + QByteArray::number(decimals) + ';';
    const qint16 n = qint16(std::min<qsizetype>(bars.size(), 32767));
    appendLe(out, &n, 2);
    for (qsizetype i = 0; i < n; ++i) {
        const SimDayBar& b = bars.at(i);
        appendLe(out, &b.time, 4);
        for (double v : {b.open, b.high, b.low, b.close})
            appendLe(out, &v, 8);
        appendLe(out, &b.volume, 4);
        out += priceText(b.reference, decimals) + ';' + priceText(b.decision, decimals) + ';'
            + priceText(b.navigation, decimals) + ';' + b.signals.left(7) + ';';
    }
    return out;
}

QByteArray SimDayBars::profitPayload(const QByteArray& code, const QList<SimDayBar>& bars)
{
    // The strategy's result over the series: buy at B, sell at S.
    double amount = 0, entry = 0;
    for (const SimDayBar& b : bars) {
        if (b.signals == "B")
            entry = b.close;
        else if (b.signals == "S" && entry > 0) {
            amount += b.close - entry;
            entry = 0;
        }
    }
    const double first = bars.isEmpty() ? 1 : bars.first().close;
    return code + ',' + QByteArray::number(qint64(amount * 1000)) + ','
        + QByteArray::number(qint64(amount * 10000 / std::max(first, 0.01))) + ';';
}

}  // namespace vxap::sim
