#include "sim/SimMarket.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vxap::sim {

namespace {

// The day series' generator: small, deterministic, no global state.
struct Lcg {
    quint32 state;
    quint32 next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    double unit() { return double(next() % 100000) / 100000.0; }
};

// The live moves' generator (xorshift32).
struct XorShift {
    quint32 state;
    quint32 next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

// FNV-1a over the seed, the kind number and the sub-code: a stock's own
// number, whatever else the table holds.
quint32 stockHash(quint32 seed, int kind, QByteArrayView subCode)
{
    quint32 h = 2166136261u;
    const auto mix = [&h](quint8 b) { h = (h ^ b) * 16777619u; };
    for (int i = 0; i < 4; ++i)
        mix(quint8(seed >> (8 * i)));
    for (int i = 0; i < 2; ++i)
        mix(quint8(quint32(kind) >> (8 * i)));
    for (char c : subCode)
        mix(quint8(c));
    return h ? h : 1;
}

double rounded(double v, int decimals)
{
    static constexpr double kScales[] = { 1, 10, 100, 1000, 10000 };
    const double scale = decimals >= 0 && decimals <= 4 ? kScales[decimals] : std::pow(10.0, decimals);
    return std::round(v * scale) / scale;
}

qint64 unitsOf(double v, int decimals)
{
    return std::llround(v * std::pow(10.0, decimals));
}

bool isIndexKind(int kind)
{
    return kind == 3 || kind == 160 || kind == 168;
}

// Where a stock's history begins: indexes in the thousands, whole-number
// prices (futures) in the thousands to tens of thousands, the rest between
// 5 and 200.
double startPrice(const SimStock& stock, quint32 h)
{
    if (isIndexKind(stock.kind))
        return 1000.0 + double(h % 400000) / 100.0;
    if (stock.decimals == 0)
        return double(1000 + h % 19000);
    return 5.0 + double(h % 19500) / 100.0;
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

// count real bars on weekdays up to today (the last weekday up to now),
// then the forecast bar: tomorrow's decision and lines, no trading yet.
QList<SimDayBar> daySeries(Lcg rng, double start, int decimals, int count, qint64 now)
{
    QList<SimDayBar> bars;
    double close = start;
    double decision = close;
    double direction = close;
    int position = (rng.next() & 1) ? 1 : -1; // -1 short, 1 long; seeded by the first letter
    int sinceTrade = 3;
    int crossings = 0; // every third weak crossing is still given a strong letter
    // Days since 1970-01-01 (a Thursday), UTC.
    const qint64 today = now >= 0 ? now / 86400 : (now - 86399) / 86400;
    const auto weekday = [](qint64 day) { return int(((day % 7) + 10) % 7) + 1; }; // 1 Monday .. 7 Sunday
    qint64 first = today;
    for (int weekdays = 0;; --first) {
        if (weekday(first) <= 5 && ++weekdays == count)
            break;
    }
    bars.reserve(count + 1);
    for (qint64 day = first; day <= today; ++day) {
        if (weekday(day) > 5)
            continue;
        SimDayBar bar;
        bar.time = qint32(day * 86400);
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
        bar.navigation = rounded(decision * (1 + (rng.unit() - 0.5) * 0.02), decimals);

        // Signals that follow the close crossing the decision price, strong
        // ones on a wide crossing (and now and then on a narrow one); a
        // repeated signal soon after a trade on a bar that closes at its
        // extreme (the client's add-on marks); heads and bottoms and add-on
        // letters now and then.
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

    SimDayBar forecast;
    forecast.open = forecast.high = forecast.low = forecast.close = rounded(close, decimals);
    forecast.decision = rounded(decision * 0.8 + close * 0.2, decimals);
    forecast.navigation = rounded(decision, decimals);
    forecast.direction = rounded(direction, decimals);
    forecast.storageEnergy = bars.isEmpty() ? 0 : bars.last().storageEnergy;
    bars.append(forecast);
    return bars;
}

} // namespace

struct SimMarket::State {
    SimQuote quote;
    QList<SimDayBar> days; // ..., yesterday, today, forecast
    XorShift random { 1 };
    qint64 steps = 0;
    bool moved = false;

    double price(qint64 units) const { return double(units) / double(scaleOf(quote.decimals)); }
    SimDayBar& today() { return days[days.size() - 2]; }

    // The five best bids and asks, one price tick apart around the last price.
    void fillBook()
    {
        const qint64 tick = std::max<qint64>(1, quote.last / 1000);
        for (std::size_t i = 0; i < 5; ++i) {
            quote.bids[i] = std::max<qint64>(1, quote.last - qint64(i + 1) * tick);
            quote.asks[i] = quote.last + qint64(i + 1) * tick;
            quote.bidVolumes[i] = 1 + random.next() % 200;
            quote.askVolumes[i] = 1 + random.next() % 200;
        }
    }

    // Today's bar and the forecast bar follow the quote.
    void followQuote()
    {
        const int d = quote.decimals;
        SimDayBar& bar = today();
        bar.open = price(quote.open);
        bar.high = price(quote.high);
        bar.low = price(quote.low);
        bar.close = price(quote.last);
        bar.volume = qint32(std::min<qint64>(quote.volume, std::numeric_limits<qint32>::max()));
        bar.reference = rounded((bar.high + bar.low) / 2, d);
        bar.storageMove = rounded((bar.close - bar.open) * 0.5, d);
        SimDayBar& forecast = days.last();
        forecast.open = forecast.high = forecast.low = forecast.close = bar.close;
        forecast.decision = rounded(bar.decision * 0.8 + bar.close * 0.2, d);
    }

    // One live step: about every other step the stock trades, a few ticks
    // either way inside its limits. Without follow, today's bar is left to
    // a followQuote() after a run of steps.
    void move(bool follow = true)
    {
        ++steps;
        moved = random.next() % 2 == 1;
        if (!moved)
            return;
        SimQuote& q = quote;
        const qint64 tick = std::max<qint64>(1, q.last / 1000);
        q.last = std::clamp(q.last + (qint64(random.next() % 7) - 3) * tick, q.limitDown, q.limitUp);
        q.high = std::max(q.high, q.last);
        q.low = std::min(q.low, q.last);
        q.lastVolume = 1 + random.next() % 50;
        q.volume += q.lastVolume;
        q.turnover += q.lastVolume * 100 * q.last / scaleOf(q.decimals);
        if (q.kind == 4)
            q.openInterest = std::max<qint64>(0, q.openInterest + qint64(random.next() % 5) - 2);
        fillBook();
        today().mainForce += qint32(random.next() % 21) - 10;
        if (follow)
            followQuote();
    }
};

SimMarket::SimMarket(const SimStockTable& table, quint32 seed, qint64 now)
    : m_seed(seed)
    , m_now(now)
{
    const QList<SimStock>& stocks = table.stocks();
    m_stocks.reserve(std::size_t(stocks.size()));
    for (const SimStock& stock : stocks) {
        const QPair<int, QByteArray> key(stock.kind, stock.subCode);
        if (m_byKind.contains(key))
            continue;
        Entry entry;
        entry.stock = stock;
        entry.stock.decimals = quint8(std::clamp(int(stock.decimals), 0, kMaxDecimals));
        entry.code = table.code(stock);
        const int index = int(m_stocks.size());
        m_byKind.insert(key, index);
        if (!m_byCode.contains(entry.code))
            m_byCode.insert(entry.code, index);
        m_stocks.push_back(std::move(entry));
    }
}

SimMarket::~SimMarket() = default;

qint64 SimMarket::currentTime()
{
    return QDateTime::currentSecsSinceEpoch();
}

qint64 SimMarket::scaleOf(int decimals)
{
    qint64 p = 1;
    for (int i = 0; i < decimals; ++i)
        p *= 10;
    return p;
}

void SimMarket::makeState(Entry& entry)
{
    const SimStock& s = entry.stock;
    const int d = s.decimals;
    const quint32 h = stockHash(m_seed, s.kind, s.subCode);
    auto state = std::make_unique<State>();
    state->random.state = (h ^ 0x9E3779B9u) ? (h ^ 0x9E3779B9u) : 1;
    state->days = daySeries(Lcg { h }, startPrice(s, h), d, kHistoryBars, m_now);

    // Today's quote is today's bar; the bar before it closed at the previous
    // close, and today trades inside the limits that close sets.
    SimQuote& q = state->quote;
    q.code = entry.code;
    q.subCode = s.subCode;
    q.kind = s.kind;
    q.market = s.market;
    q.decimals = d;
    const SimDayBar& yesterday = state->days.at(state->days.size() - 3);
    const SimDayBar& today = state->today();
    q.previousClose = std::max<qint64>(1, unitsOf(yesterday.close, d));
    const qint64 limit = std::max<qint64>(1, q.previousClose / 10);
    q.limitUp = q.previousClose + limit;
    q.limitDown = std::max<qint64>(1, q.previousClose - limit);
    const auto inLimits = [&q](qint64 v) { return std::clamp(v, q.limitDown, q.limitUp); };
    q.open = inLimits(unitsOf(today.open, d));
    q.last = inLimits(unitsOf(today.close, d));
    q.high = std::max({ inLimits(unitsOf(today.high, d)), q.open, q.last });
    q.low = std::min({ inLimits(unitsOf(today.low, d)), q.open, q.last });
    q.volume = today.volume;
    q.lastVolume = 1 + state->random.next() % 50;
    q.turnover = q.volume * 100 * q.last / scaleOf(d);
    q.openInterest = s.kind == 4 ? 1000 + (h >> 4) % 50000 : 0;
    state->fillBook();
    state->followQuote();

    // The steps taken before anybody asked.
    if (state->steps < m_steps) {
        while (state->steps < m_steps)
            state->move(false);
        state->followQuote();
    }
    entry.state = std::move(state);
}

SimMarket::State* SimMarket::stateOf(int index)
{
    if (index < 0 || index >= int(m_stocks.size()))
        return nullptr;
    Entry& entry = m_stocks[std::size_t(index)];
    if (!entry.state) {
        makeState(entry);
        m_made.push_back(index);
    }
    return entry.state.get();
}

int SimMarket::indexByKind(int kind, QByteArrayView subCode) const
{
    return m_byKind.value(QPair<int, QByteArray>(kind, subCode.toByteArray()), -1);
}

const SimQuote* SimMarket::quote(QByteArrayView code)
{
    const State* state = stateOf(m_byCode.value(code.toByteArray(), -1));
    return state ? &state->quote : nullptr;
}

const SimQuote* SimMarket::quoteByKind(int kind, QByteArrayView subCode)
{
    const State* state = stateOf(indexByKind(kind, subCode));
    return state ? &state->quote : nullptr;
}

const QList<SimDayBar>* SimMarket::dayBars(int kind, QByteArrayView subCode)
{
    const State* state = stateOf(indexByKind(kind, subCode));
    return state ? &state->days : nullptr;
}

bool SimMarket::movedInLastStep(int kind, QByteArrayView subCode)
{
    const State* state = stateOf(indexByKind(kind, subCode));
    return state && state->moved;
}

void SimMarket::step()
{
    ++m_steps;
    for (int index : m_made)
        m_stocks[std::size_t(index)].state->move();
}

} // namespace vxap::sim
