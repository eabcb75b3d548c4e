/*
 * Builds one simulated stock's intraday data and keeps it moving. The constructor seeds a private
 * generator from the seed and the code's hash. It then appends sixteen past sessions of one-minute
 * prices, made backwards from the previous close, and today's opening ticks, fitted between the
 * quote's low and high. step() appends live ticks onto the same minute list. minuteBars() cuts
 * that list into bars per session and adds averages, running energies and a forecast bar. Every
 * value comes from next() in a fixed call order, so changing that order changes all the data.
 */
#include "sim/SimIntraday.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace vxap::sim {

namespace {

// Signals in an order that walks every mark: entries, stops with profit and
// with loss, reversals, and exits that find nothing to close.
const char* const kSignals[] = { "B", "PS", "S", "LB", "PBB", "PSS", "LS", "LS", "LBB", "LSS", "PB", "B", "LS" };
// Thirteen entries; barOf() cycles through them by bar index.
constexpr int kSignalCount = int(sizeof kSignals / sizeof kSignals[0]);

struct Note {
    const char16_t* traditional;
    const char16_t* simplified;
};
// Four pairs, matching the modulo 4 in barOf(); editionText() picks one text of a pair.
const Note kNotes[] = { { u"量增價漲", u"量增价涨" }, { u"接近壓力", u"接近压力" }, { u"支撐有守", u"支撑有守" },
    { u"留意突破", u"留意突破" } };

// Saturday (6) and Sunday (7) step back to Friday, so a Sunday time gives that Friday at 09:00
// UTC.
qint32 dayStart(qint64 time)
{
    // The last weekday up to the time, at 09:00.
    QDate d = QDateTime::fromSecsSinceEpoch(time, Qt::UTC).date();
    while (d.dayOfWeek() > 5)
        d = d.addDays(-1);
    return qint32(QDateTime(d, QTime(9, 0), Qt::UTC).toSecsSinceEpoch());
}

// Starts from the day before, so a Monday start gives the Friday before it; repeated calls walk
// back one weekday at a time.
qint32 previousWeekday(qint32 start)
{
    QDate d = QDateTime::fromSecsSinceEpoch(start, Qt::UTC).date().addDays(-1);
    while (d.dayOfWeek() > 5)
        d = d.addDays(-1);
    return qint32(QDateTime(d, QTime(9, 0), Qt::UTC).toSecsSinceEpoch());
}

} // namespace

// The state mixes seed and code, so two stocks with the same seed still get different paths.
SimIntraday::SimIntraday(const SimQuote& quote, quint32 seed, qint64 today, SimEdition edition)
    : m_code(quote.code)
    , m_edition(edition)
    , m_decimals(quote.decimals)
    , m_state(seed * 2654435761U ^ quint32(qHash(quote.code)) ^ 0x9e3779b9U)
    , m_tradeDay(quote, seed)
{
    m_sessionStart = dayStart(today);
    // The price is at least one unit, and the walk step is 1/400 of it, also at least one; a close
    // of 40000 units walks in steps of 100.
    const qint64 close = qMax<qint64>(1, quote.previousClose);
    const qint64 step = qMax<qint64>(1, close / 400);

    // Past sessions: a walk that ends at the previous close, made backwards.
    QList<qint32> starts;
    // Prepending keeps the starts oldest first, matching the path order below.
    for (qint32 s = previousWeekday(m_sessionStart); starts.size() < kPastSessions; s = previousWeekday(s))
        starts.prepend(s);
    QList<qint64> path(kPastSessions * kSessionMinutes);
    qint64 p = close;
    // Filling from the end pins the last past minute to the previous close; each earlier minute
    // moves −2..+2 steps and never falls below one step.
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        path[i] = p;
        p = qMax<qint64>(step, p + (qint64(next() % 5) - 2) * step);
    }
    // Past minutes are appended before today's, so m_minutes stays in time order.
    for (int s = 0; s < kPastSessions; ++s) {
        for (int m = 0; m < kSessionMinutes; ++m)
            addMinute(starts[s] + m * 60, path[s * kSessionMinutes + m]);
    }

    // Today: a walk from the open, fitted into the quote's low and high,
    // ending at the last price.
    QList<double> walk(kOpeningTicks);
    // The walk starts at 0 and moves −3..+3 per tick; only its shape matters, since fitted()
    // rescales it.
    double w = 0;
    for (double& v : walk) {
        v = w;
        w += double(int(next() % 7) - 3);
    }
    const auto range = std::minmax_element(walk.cbegin(), walk.cend());
    const double lowest = *range.first;
    // At least 1, so a flat walk does not divide by zero.
    const double span = qMax(1.0, *range.second - lowest);
    // A zero low or high falls back to the previous close, which gives a zero-width range.
    const qint64 low = quote.low > 0 ? quote.low : close;
    const qint64 high = quote.high > 0 ? quote.high : close;
    // The walk leans from the open at its start to the last price at its
    // end, so neither end jumps.
    const auto fitted = [&](int i) { return double(low) + (walk[i] - lowest) / span * double(high - low); };
    // The shifts are zero when the quote has no open or last price.
    const double startShift = quote.open > 0 ? double(quote.open) - fitted(0) : 0.0;
    const double endShift = quote.last > 0 ? double(quote.last) - fitted(kOpeningTicks - 1) : 0.0;
    for (int i = 0; i < kOpeningTicks; ++i) {
        // The lean runs from 0 at the first tick to 1 at the last; with 1080 ticks, tick 540 takes
        // about half of each shift.
        const double lean = double(i) / double(kOpeningTicks - 1);
        qint64 units = std::llround(fitted(i) + startShift * (1 - lean) + endShift * lean);
        // The shifts can push a price out of the range, so it is clamped back.
        units = std::clamp(units, low, high);
        SimTick t;
        t.time = m_sessionStart + i * kTickSeconds;
        // Mostly small trades, now and then a large one.
        const quint32 a = next() % 20, b = next() % 20;
        // a and b are 0..19, so volumes run from 1 to 1 + 361/4 = 91, most of them small.
        t.volume = 1 + a * b / 4;
        t.price = float(price(units));
        m_volume += t.volume;
        m_money += double(t.volume) * double(t.price);
        t.average = float(m_money / double(m_volume));
        m_ticks.append(t);
        m_tradeDay.addTick(t.time, units, low, high);
        // Tick 0 always opens a minute, so m_minutes.last() below is today's minute, not a past
        // one.
        if (i % kTicksPerMinute == 0)
            addMinute(t.time, units);
        Minute& now = m_minutes.last();
        now.high = qMax(now.high, units);
        now.low = qMin(now.low, units);
        now.close = units;
    }
}

// A linear congruential step; the low 8 bits are dropped, leaving 24 bits.
quint32 SimIntraday::next()
{
    m_state = m_state * 1664525U + 1013904223U;
    return m_state >> 8;
}

double SimIntraday::price(qint64 units) const
{
    // With 2 decimals, 12345 units give 123.45.
    return double(units) / double(SimMarket::scaleOf(m_decimals));
}

void SimIntraday::addMinute(qint32 time, qint64 units)
{
    Minute m;
    m.time = time;
    m.open = m.high = m.low = m.close = units;
    // Each energy falls in −100..100.
    for (qint32& e : m.energy)
        e = qint32(next() % 201) - 100;
    m_minutes.append(m);
}

bool SimIntraday::step(const SimQuote& quote)
{
    // Stops at 1620 ticks (a full session) or when the quote has no last price; no minute starts
    // then.
    if (m_ticks.size() >= kExpectedTicks || quote.last <= 0)
        return false;
    SimTick t;
    // The tick time follows from the tick count, not from the clock.
    t.time = m_ticks.isEmpty() ? m_sessionStart : m_ticks.last().time + kTickSeconds;
    t.price = float(price(quote.last));
    t.volume = quint32(qMax<qint64>(1, quote.lastVolume));
    m_volume += t.volume;
    m_money += double(t.volume) * double(t.price);
    t.average = float(m_money / double(m_volume));
    m_ticks.append(t);
    m_tradeDay.addTick(t.time, quote.last, quote.low, quote.high);
    // Ticks 0, 6, 12… open minutes, continuing the constructor's numbering because both share
    // m_ticks.
    const bool newMinute = (m_ticks.size() - 1) % kTicksPerMinute == 0;
    if (newMinute)
        addMinute(t.time, quote.last);
    Minute& now = m_minutes.last();
    now.high = qMax(now.high, quote.last);
    now.low = qMin(now.low, quote.last);
    now.close = quote.last;
    return newMinute;
}

// Runs start at their first minute and cover the 270-minute window after it, with the count
// rounded up per run. Example: a full past session with period 60 gives 5, and today's 180 minutes
// give 3.
int SimIntraday::minuteBarCount(int period) const
{
    // Bars never span two sessions: each session is cut on its own.
    period = qMax(1, period);
    int count = 0;
    qsizetype i = 0;
    while (i < m_minutes.size()) {
        const qint32 start = m_minutes[i].time;
        qsizetype j = i;
        while (j < m_minutes.size() && m_minutes[j].time < start + kSessionMinutes * 60)
            ++j;
        count += int((j - i + period - 1) / period);
        i = j;
    }
    return count;
}

QList<SimMinuteBar> SimIntraday::minuteBars(int period) const
{
    period = qMax(1, period);
    QList<SimMinuteBar> bars;
    qsizetype i = 0;
    int index = 0;
    while (i < m_minutes.size()) {
        const qint32 start = m_minutes[i].time;
        qsizetype end = i;
        while (end < m_minutes.size() && m_minutes[end].time < start + kSessionMinutes * 60)
            ++end;
        // A session's last bar may hold fewer than period minutes; the index runs on across
        // sessions.
        for (qsizetype b = i; b < end; b += period)
            bars.append(barOf(period, index++, m_minutes, int(b), int(qMin(end, b + period))));
        i = end;
    }
    // Decision and navigation prices follow the closes; storage sums the
    // classes' energies.
    qint32 storage[4] = {};
    // Decision is the mean of up to five closes and navigation the mean of up to ten, both rounded
    // to the stock's decimals; early bars average fewer.
    for (qsizetype b = 0; b < bars.size(); ++b) {
        SimMinuteBar& bar = bars[b];
        double sum5 = 0, sum10 = 0;
        for (qsizetype k = qMax<qsizetype>(0, b - 4); k <= b; ++k)
            sum5 += bars[k].close;
        for (qsizetype k = qMax<qsizetype>(0, b - 9); k <= b; ++k)
            sum10 += bars[k].close;
        const double scale = double(SimMarket::scaleOf(m_decimals));
        bar.decision = std::round(sum5 / double(qMin<qsizetype>(5, b + 1)) * scale) / scale;
        bar.navigation = std::round(sum10 / double(qMin<qsizetype>(10, b + 1)) * scale) / scale;
        const qint32 energy[4] = { bar.retail, bar.mid, bar.big, bar.mainForce };
        for (int c = 0; c < 4; ++c)
            storage[c] += energy[c];
        bar.retailStorage = storage[0];
        bar.midStorage = storage[1];
        bar.bigStorage = storage[2];
        bar.mainForceStorage = storage[3];
        bar.storageValue = double(storage[3]) / 10.0;
        bar.storageMove = double(bar.mainForce + bar.big) / 10.0;
        // Each bar weighs the previous trend four to one against its own storage value.
        bar.storageTrend = b == 0 ? bar.storageValue : (bars[b - 1].storageTrend * 4 + bar.storageValue) / 5;
    }
    // The cut comes after the averages, so the kept bars still count the closes before them.
    if (bars.size() > kMaxFullBars)
        bars = bars.mid(bars.size() - kMaxFullBars);
    // The forecast repeats half of the last bar's move: open 10, close 12 gives a forecast from 12
    // to 13.
    SimMinuteBar forecast = bars.isEmpty() ? SimMinuteBar() : bars.last();
    forecast.time = -1;
    forecast.signal.clear();
    forecast.note.clear();
    const double drift = forecast.close - forecast.open;
    forecast.open = forecast.close;
    forecast.close = forecast.close + drift / 2;
    forecast.high = qMax(forecast.open, forecast.close);
    forecast.low = qMin(forecast.open, forecast.close);
    forecast.price = forecast.close;
    bars.append(forecast);
    return bars;
}

// High and low span minutes [first, last), and the four energies are summed over the same span.
SimMinuteBar SimIntraday::barOf(int period, int index, const QList<Minute>& minutes, int first, int last) const
{
    Q_UNUSED(period)
    SimMinuteBar bar;
    const Minute& a = minutes[first];
    bar.time = a.time;
    qint64 high = a.high, low = a.low;
    qint32 energy[4] = {};
    for (int i = first; i < last; ++i) {
        high = qMax(high, minutes[i].high);
        low = qMin(low, minutes[i].low);
        for (int c = 0; c < 4; ++c)
            energy[c] += minutes[i].energy[c];
    }
    bar.open = price(a.open);
    bar.high = price(high);
    bar.low = price(low);
    bar.close = price(minutes[last - 1].close);
    bar.price = bar.close;
    bar.retail = energy[0];
    bar.mid = energy[1];
    bar.big = energy[2];
    bar.mainForce = energy[3];
    // With index 4, 4 % 3 == 1, the bar takes kSignals[1], "PS".
    if (index % 3 == 1)
        bar.signal = kSignals[(index / 3) % kSignalCount];
    if (index % 7 == 3)
        bar.note = editionText(m_edition, kNotes[(index / 7) % 4].traditional, kNotes[(index / 7) % 4].simplified);
    return bar;
}

// Level 0 sits at 9, 10, 12 and 21. Levels 1..4 put bids at 13..19 with volumes at 14..20, and
// asks at 22..28 with volumes at 23..29.
SimTickQuote SimIntraday::tickQuote(const SimQuote& q, qint32 sequence) const
{
    SimTickQuote t;
    t.sequence = sequence;
    t.decimals = m_decimals;
    auto& k = t.k;
    k[1] = price(q.last);
    k[3] = double(q.lastVolume);
    k[4] = double(q.volume);
    k[5] = price(q.high);
    k[6] = price(q.low);
    k[7] = price(q.open);
    k[8] = price(q.previousClose);
    k[9] = price(q.bids[0]);
    k[10] = price(q.asks[0]);
    // The turnover in the units the client multiplies back.
    const bool tenThousands = ((q.kind == 1 || q.kind == 2) && q.market == 0) || q.kind == 3;
    k[11] = std::floor(double(q.turnover) / (tenThousands ? 10000.0 : 100.0));
    k[12] = double(q.bidVolumes[0]);
    for (std::size_t level = 1; level < 5; ++level) {
        k[11 + 2 * level] = price(q.bids[level]);
        k[12 + 2 * level] = double(q.bidVolumes[level]);
        k[20 + 2 * level] = price(q.asks[level]);
        k[21 + 2 * level] = double(q.askVolumes[level]);
    }
    k[21] = double(q.askVolumes[0]);
    k[30] = double(q.openInterest);
    // The newest tick's running average, floored; 0 before any tick.
    k[31] = m_ticks.isEmpty() ? 0 : std::floor(double(m_ticks.last().average));
    qint64 bidTotal = 0, askTotal = 0;
    for (int level = 0; level < 5; ++level) {
        bidTotal += q.bidVolumes[std::size_t(level)];
        askTotal += q.askVolumes[std::size_t(level)];
    }
    k[32] = double(bidTotal);
    k[33] = double(askTotal);
    k[34] = price(q.limitUp);
    k[35] = price(q.limitDown);
    return t;
}

} // namespace vxap::sim
