#include "sim/SimDayBars.h"

#include <QDateTime>

#include <algorithm>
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

// A price in units of 10^-decimals: the integers of the lettered forms.
qint64 units(double v, int decimals)
{
    return std::llround(v * std::pow(10.0, decimals));
}

template <typename T> void appendLe(QByteArray& out, T value)
{
    // The service is little-endian like the client's records.
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

QByteArray priceText(double v, int decimals)
{
    return QByteArray::number(v, 'f', decimals);
}
QByteArray percentText(double v)
{
    return QByteArray::number(v, 'f', 2);
}
QByteArray num(qint64 v)
{
    return QByteArray::number(v);
}

char shortSignal(const SimDayBar& b)
{
    return b.signals.isEmpty() ? 0 : b.signals.at(0);
}

// The energies and storage values of a bar, from its move and the ones
// before it.
void fillEnergies(SimDayBar& bar, const SimDayBar* previous, Lcg& rng, int decimals)
{
    const double move = bar.close - bar.open;
    const double scale = 1000.0 / std::max(bar.close, 0.01);
    bar.retail = qint32(std::lround(-move * scale * 0.5 + (rng.unit() - 0.5) * 40));
    bar.mid = qint32(std::lround(move * scale * 0.3 + (rng.unit() - 0.5) * 30));
    bar.big = qint32(std::lround(move * scale * 0.8 + (rng.unit() - 0.5) * 20));
    bar.mainForce = qint32(std::lround(move * scale + (rng.unit() - 0.5) * 10));
    bar.storageMove = rounded(move * 0.5, decimals);
    const double energy = previous ? previous->storageEnergy : 0;
    const double average = previous ? previous->storageAverage : 0;
    bar.storageEnergy = rounded(energy * 0.9 + bar.storageMove, decimals);
    bar.storageAverage = rounded(average * 0.8 + bar.storageEnergy * 0.2, decimals);
    bar.energyPercent = rounded(rng.unit() * 100, 2);
}
} // namespace

QList<SimDayBar> SimDayBars::series(const QByteArray& code, int decimals, int count, qint64 lastTime)
{
    Lcg rng { seedOf(code) };
    QList<SimDayBar> bars;
    double close = 20.0 + double(rng.next() % 18000) / 100.0;
    double decision = close;
    double direction = close;
    int position = (rng.next() & 1) ? 1 : -1; // -1 short, 1 long; seeded by the first letter
    int sinceTrade = 3;
    int crossings = 0; // every third weak crossing is still given a strong letter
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
        // A trade tends to be followed by a move its way.
        const double drift = sinceTrade < 3 ? position * 0.012 : 0.0;
        const double change = ((rng.unit() - 0.48) * 0.06 + drift) * close;
        bar.open = rounded(close + (rng.unit() - 0.5) * 0.01 * close, decimals);
        bar.close = rounded(std::max(1.0, close + change), decimals);
        bar.high = rounded(std::max(bar.open, bar.close) * (1 + rng.unit() * 0.02), decimals);
        bar.low = rounded(std::min(bar.open, bar.close) * (1 - rng.unit() * 0.02), decimals);
        bar.volume = qint32(1000 + rng.next() % 50000);
        decision = decision * 0.8 + bar.close * 0.2;
        direction = direction * 0.95 + bar.close * 0.05;
        bar.decision = rounded(decision, decimals);
        bar.direction = rounded(direction, decimals);
        bar.reference = rounded((bar.high + bar.low) / 2, decimals);
        bar.navigation = rounded(decision * (1 + (rng.unit() - 0.5) * 0.02), decimals);

        // Signals that follow the close crossing the decision price, strong
        // ones on a wide crossing (and now and then on a narrow one); a repeated signal soon after a trade on a
        // bar that closes at its extreme (the client's add-on marks); heads
        // and bottoms and add-on letters now and then.
        const double pct = (bar.close - bar.decision) * 100 / bar.decision;
        char letter = 0;
        if (bars.isEmpty()) {
            letter = position > 0 ? 'U' : 'D';
        } else if (pct > 0 && position < 0) {
            letter = (pct > 1.2 || ++crossings % 3 == 0) ? 'A' : 'B';
            position = 1;
            sinceTrade = 0;
        } else if (pct < 0 && position > 0) {
            letter = (pct < -1.2 || ++crossings % 3 == 0) ? 'P' : 'S';
            position = -1;
            sinceTrade = 0;
        } else if (sinceTrade < 3 && position > 0 && pct > 1.6 && bar.close >= bar.open) {
            letter = 'B';
            bar.high = bar.close;
            bar.navigation = std::min(bar.navigation, bar.close);
        } else if (sinceTrade < 3 && position < 0 && pct < -1.6 && bar.close <= bar.open) {
            letter = 'S';
            bar.low = bar.close;
            bar.navigation = std::max(bar.navigation, bar.close);
        } else if (rng.next() % 9 == 0) {
            letter = position > 0 ? 'H' : 'F';
        } else if (rng.next() % 9 == 0) {
            letter = position > 0 ? 'b' : 's';
        }
        if (letter) {
            bar.signals += letter;
            const char longLine = bar.close >= bar.direction ? 'B' : 'S';
            bar.signals += (rng.next() % 3 == 0) ? char(longLine + ('a' - 'A')) : longLine;
        }
        bar.reference = rounded((bar.high + bar.low) / 2, decimals);
        fillEnergies(bar, bars.isEmpty() ? nullptr : &bars.last(), rng, decimals);
        bars.append(bar);
        close = bar.close;
        ++sinceTrade;
    }

    // The forecast bar: tomorrow's decision and lines, no trading yet.
    SimDayBar forecast;
    forecast.open = forecast.high = forecast.low = forecast.close = rounded(close, decimals);
    forecast.decision = rounded(decision * 0.8 + close * 0.2, decimals);
    forecast.navigation = rounded(decision, decimals);
    forecast.direction = rounded(direction, decimals);
    forecast.storageEnergy = bars.isEmpty() ? 0 : bars.last().storageEnergy;
    forecast.energyPercent = 0;
    bars.append(forecast);
    return bars;
}

QByteArray SimDayBars::fullPayload(const QByteArray& code, int decimals, const QList<SimDayBar>& bars)
{
    QByteArray out = code + ';' + QByteArray::number(decimals) + ';';
    const qint16 n = qint16(std::min<qsizetype>(bars.size(), 32767));
    appendLe<qint16>(out, n);
    for (qsizetype i = 0; i < n; ++i) {
        const SimDayBar& b = bars.at(i);
        appendLe<qint32>(out, b.time);
        for (double v : { b.open, b.high, b.low, b.close })
            appendLe<double>(out, v);
        appendLe<qint32>(out, b.volume);
        out += priceText(b.reference, decimals) + ';' + priceText(b.decision, decimals) + ';'
            + priceText(b.navigation, decimals) + ';' + b.signals.left(7) + ';';
    }
    return out;
}

QByteArray SimDayBars::profitPayload(const QByteArray& code, const QList<SimDayBar>& bars)
{
    // The strategy's result over the series: buy at a buy letter, sell at a
    // sell letter.
    double amount = 0, entry = 0;
    for (const SimDayBar& b : bars) {
        const char c = shortSignal(b);
        if ((c == 'B' || c == 'A') && entry == 0)
            entry = b.close;
        else if ((c == 'S' || c == 'P') && entry > 0) {
            amount += b.close - entry;
            entry = 0;
        }
    }
    const double first = bars.isEmpty() ? 1 : bars.first().close;
    return code + ',' + num(qint64(amount * 1000)) + ',' + num(qint64(amount * 10000 / std::max(first, 0.01))) + ';';
}

QByteArray SimDayBars::energyPayload(const QByteArray& code, int decimals, const QList<SimDayBar>& bars)
{
    QByteArray out = code + ';';
    for (const SimDayBar& b : bars) {
        out += num(b.retail) + ',' + num(b.mid) + ',' + num(b.big) + ',' + num(b.mainForce) + ','
            + priceText(b.storageEnergy, decimals) + ',' + priceText(b.storageAverage, decimals) + ','
            + priceText(b.storageMove, decimals) + ',' + percentText(b.energyPercent) + ';';
    }
    return out;
}

QByteArray SimDayBars::livePayload(const QByteArray& code, const SimDayBar& last, const SimDayBar& forecast)
{
    QByteArray out = code + ';';
    for (const SimDayBar* b : { &last, &forecast }) {
        appendLe<qint32>(out, b->time);
        for (qint32 e : { b->retail, b->mid, b->big, b->mainForce })
            appendLe<qint32>(out, e);
        for (double v : { b->open, b->high, b->low, b->close, b->reference, b->decision, b->navigation,
                 b->storageEnergy, b->storageAverage, b->storageMove })
            appendLe<double>(out, v);
        QByteArray signalBytes = b->signals.left(7);
        signalBytes.resize(8, '\0');
        out += signalBytes;
        appendLe<qint32>(out, b->volume);
    }
    return out;
}

QByteArray SimDayBars::codedPayload(
    char lead, int kind, const QByteArray& subCode, int decimals, const QList<SimDayBar>& bars)
{
    QByteArray out(1, lead);
    out += num(kind) + ',' + subCode + ',' + num(decimals) + ',' + num(bars.size()) + ';';
    for (const SimDayBar& b : bars) {
        appendLe<qint32>(out, b.time);
        // Letters that need no close may come before it; the prices are
        // offsets from the close and follow it.
        QList<QByteArray> tokens;
        if (!b.signals.isEmpty())
            tokens << 'S' + b.signals;
        tokens << 'V' + num(b.volume);
        const qint64 n = units(b.close, decimals);
        tokens << 'N' + num(n);
        const QPair<char, double> offsets[] = { { 'O', b.open }, { 'H', b.high }, { 'L', b.low }, { 'D', b.decision },
            { 'A', b.navigation }, { 'B', b.direction }, { 'E', b.storageEnergy }, { 'F', b.storageAverage },
            { 'G', b.storageMove }, { 'T', b.reference } };
        for (const auto& [letter, value] : offsets)
            tokens << letter + num(n - units(value, decimals));
        tokens << 'P' + percentText(b.energyPercent) << 'W' + num(b.retail) << 'X' + num(b.mid) << 'Y' + num(b.big)
               << 'Z' + num(b.mainForce);
        out += tokens.join(',') + ';';
    }
    return out;
}

QByteArray SimDayBars::codedProfitPayload(int kind, const QByteArray& subCode, const QList<SimDayBar>& bars)
{
    // The same result as the short form, as lettered tokens.
    const QList<QByteArray> shortForm = profitPayload(subCode, bars).chopped(1).split(',');
    return QByteArray(1, kLeadCodedProfit) + num(kind) + ',' + subCode + ",A" + shortForm.value(1) + ",B"
        + shortForm.value(2);
}

QByteArray SimDayBars::textPagePayload(int kind, const QByteArray& subCode, int decimals, const QList<SimDayBar>& bars)
{
    QByteArray out(1, kLeadTextPage);
    out += num(kind) + ',' + subCode + ',' + num(bars.size()) + ';';
    for (const SimDayBar& b : bars) {
        appendLe<qint32>(out, b.time);
        const QList<QByteArray> fields { priceText(b.open, decimals), priceText(b.high, decimals),
            priceText(b.low, decimals), priceText(b.close, decimals), num(b.volume), priceText(b.reference, decimals),
            priceText(b.decision, decimals), priceText(b.navigation, decimals), b.signals, num(b.retail), num(b.mid),
            num(b.big), num(b.mainForce), priceText(b.storageEnergy, decimals), priceText(b.storageAverage, decimals),
            priceText(b.storageMove, decimals), percentText(b.energyPercent) };
        out += fields.join(',') + ';';
    }
    return out;
}

QByteArray SimDayBars::compactPayload(
    char lead, int kind, const QByteArray& subCode, int decimals, int total, int start, const QList<SimDayBar>& bars)
{
    QByteArray out(1, lead);
    out += num(kind) + ',' + subCode + ',' + num(decimals) + ',' + num(total) + ',' + num(start) + ','
        + num(bars.size()) + ';';
    for (const SimDayBar& b : bars) {
        appendLe<qint32>(out, b.time);
        const qint64 n = units(b.close, decimals);
        QList<QByteArray> tokens { 'N' + num(n) };
        const QPair<char, double> offsets[]
            = { { 'O', b.open }, { 'H', b.high }, { 'L', b.low }, { 'Q', b.decision }, { 'R', b.navigation } };
        for (const auto& [letter, value] : offsets)
            tokens << letter + num(n - units(value, decimals));
        if (!b.signals.isEmpty())
            tokens << QByteArray("S") + b.signals.at(0);
        if (b.signals.size() > 1)
            tokens << QByteArray("U") + b.signals.at(1);
        tokens << 'V' + num(b.volume);
        out += tokens.join(',') + ';';
    }
    return out;
}

SimDayMessages SimDayBars::load(SimDayForm form, SimDayView& view)
{
    view.sent = int(std::min<qsizetype>(kDefaultBars + 1, view.history.size()));
    const QList<SimDayBar> bars = view.held();
    switch (form) {
    case SimDayForm::Full:
        return { { kTypeFull, fullPayload(view.code, view.decimals, bars) },
            { kTypeEnergy, energyPayload(view.code, view.decimals, bars) },
            { kTypeProfit, profitPayload(view.code, bars) } };
    case SimDayForm::Coded:
        return { { kTypeLettered, codedPayload(kLeadCoded, view.kind, view.subCode, view.decimals, bars) },
            { kTypeLettered, codedProfitPayload(view.kind, view.subCode, bars) } };
    case SimDayForm::Compact:
        return { { kTypeLettered,
            compactPayload(kLeadCompact, view.kind, view.subCode, view.decimals, int(bars.size()), 0, bars) } };
    }
    return {};
}

SimDayMessages SimDayBars::olderPage(SimDayForm form, SimDayView& view)
{
    const int older = int(view.history.size()) - view.sent;
    const int n = std::min(kPageBars, older);
    if (n <= 0 || view.sent == 0)
        return {};
    const QList<SimDayBar> page = view.history.mid(older - n, n);
    view.sent += n;
    if (form == SimDayForm::Coded)
        return { { kTypeLettered, codedPayload(kLeadCodedPage, view.kind, view.subCode, view.decimals, page) } };
    return { { kTypeLettered, textPagePayload(view.kind, view.subCode, view.decimals, page) } };
}

SimDayMessages SimDayBars::liveUpdate(SimDayForm form, SimDayView& view)
{
    if (view.sent < 2 || view.history.size() < 2)
        return {};
    // Today's bar trades on; the forecast follows its close.
    Lcg rng { view.liveState };
    const int d = view.decimals;
    SimDayBar& last = view.history[view.history.size() - 2];
    SimDayBar& forecast = view.history.last();
    last.close = rounded(std::max(1.0, last.close * (1 + (rng.unit() - 0.5) * 0.01)), d);
    last.high = std::max(last.high, last.close);
    last.low = std::min(last.low, last.close);
    last.volume += qint32(1 + rng.next() % 500);
    last.reference = rounded((last.high + last.low) / 2, d);
    last.mainForce += qint32(rng.next() % 21) - 10;
    last.storageMove = rounded((last.close - last.open) * 0.5, d);
    forecast.open = forecast.high = forecast.low = forecast.close = last.close;
    forecast.decision = rounded(last.decision * 0.8 + last.close * 0.2, d);
    view.liveState = rng.state;

    const int count = view.sent;
    const QList<SimDayBar> tail { last, forecast };
    switch (form) {
    case SimDayForm::Full:
        return { { kTypeLive, livePayload(view.code, last, forecast) } };
    case SimDayForm::Coded:
        return { { kTypeLettered, codedPayload(kLeadCodedUpdate, view.kind, view.subCode, d, tail) } };
    case SimDayForm::Compact:
        return { { kTypeLettered,
            compactPayload(kLeadCompactUpdate, view.kind, view.subCode, d, count, count - 2, tail) } };
    }
    return {};
}

} // namespace vxap::sim
