// The trading book of the performance grid: contract sizes and fees of both
// editions, and the replay of the day marks with the six lot plans.
#include "charts/C_K_TRADING.h"

#include "charts/ChartScales.h"
#include "foundation/WireNumber.h"

#include <cmath>

namespace vxap {

namespace {

// The number after a futures code's letter ("A12" → 12); -1 without one.
int futuresNumber(QByteArrayView code)
{
    if (code.size() < 2)
        return -1;
    const QByteArrayView digits = code.sliced(1);
    for (char c : digits)
        if (c < '0' || c > '9')
            return -1;
    return digits.size() > 6 ? -1 : wireInteger<int>(digits);
}

double roundHalf(double x)
{
    return std::floor(x + 0.5);
}

} // namespace

int codeClassOf(QByteArrayView code)
{
    if (code.isEmpty())
        return 0;
    const int letter = quint8(code[0]);
    if ((letter >= 48 && letter <= 55) || (letter >= 80 && letter <= 87))
        return letter & 7;
    return 0;
}

double TradingMarket::contractSize() const
{
    if (simplifiedEdition) {
        if (futures)
            return kind == 176 ? (subKind == 0 ? 10 : subKind == 1 ? 10000 : subKind == 2 ? 1000 : 1) : 1;
        return (kind == 1 || kind == 2) && codeClass >= 1 && codeClass <= 7 ? 100 : 1;
    }
    if (!futures)
        return 1000;
    if (code.isEmpty() || code[0] != 'A')
        return 100;
    const int n = futuresNumber(code);
    if (n >= 0 && n <= 2)
        return 200;
    if (n >= 3 && n <= 5)
        return 4000;
    if (n >= 6 && n <= 8)
        return 1000;
    if (n >= 9 && n <= 11)
        return 50;
    if (n >= 12 && n <= 14)
        return 500;
    if (n == 100 || n == 101)
        return 50000;
    return 100;
}

double TradingMarket::lotCost() const
{
    if (simplifiedEdition || !futures || code.isEmpty())
        return 0;
    const int n = futuresNumber(code);
    if (code[0] == 'A') {
        if (n >= 0 && n <= 2)
            return 1600;
        if (n >= 3 && n <= 5)
            return 2800;
        if (n >= 6 && n <= 8)
            return 2500;
        if (n >= 9 && n <= 11)
            return 750;
        if (n >= 12 && n <= 14)
            return 1500;
        if (n == 100 || n == 101)
            return 2500;
        return 0;
    }
    if (code[0] == 'B')
        return n >= 0 && n <= 2 ? 40 : 0;
    return 50;
}

double TradingMarket::amount(double price, int quantity, bool sell) const
{
    const double a = price * contractSize() * quantity;
    if (futures)
        return a;
    if (!simplifiedEdition) {
        const double commission = roundHalf(a * 0.00142);
        return sell ? a - commission - roundHalf(a * 0.003) : a + commission;
    }
    if (codeClass == 0)
        return a;
    const double fee = std::trunc(a * 0.004);
    return sell ? a - fee : a + fee;
}

namespace {

struct Plan {
    int first;
    int method;

    // The quantity an add mark adds to held, given how many adds came since
    // the opening.
    int add(int held, int addsSinceOpening) const
    {
        if (held >= 10)
            return 0;
        switch (method % 3) {
        case 0:
            return std::min(addsSinceOpening == 0 ? 2 : 1, 10 - held);
        case 1:
            return std::min(2, 10 - held);
        default:
            return 0;
        }
    }
};

class BookRun {
public:
    BookRun(std::span<const DayBar> bars, int method, const TradingMarket& market)
        : m_bars(bars)
        , m_market(market)
        , m_plan { method % 3 == 0 ? 7
                : method % 3 == 1  ? 8
                                   : 10,
            method }
        , m_middleBasis(method / 3 == 1)
    {
    }

    TradingBook run()
    {
        const int last = int(m_bars.size()) - 2;
        for (int i = 0; i <= last; ++i) {
            TradingEntry e;
            e.bar = i;
            step(i, e, i == last);
            if (e.profit || e.buyQuantity > 0 || e.sellQuantity > 0)
                m_book.entries.push_back(e);
        }
        return std::move(m_book);
    }

private:
    // The price of a trade on bar i; at the end of the period its close.
    double price(int i, bool atEnd) const
    {
        const DayBar& b = m_bars[std::size_t(i)];
        double p = b.close;
        if (!atEnd) {
            if (m_middleBasis)
                p = (b.high + b.low) / 2;
            else
                p = b.low <= b.decisionPrice && b.decisionPrice <= b.high ? b.decisionPrice : b.open;
        }
        if (!m_market.simplifiedEdition && !m_market.futures)
            p = RoundToTick(p, m_market.warrantLike, false);
        return p;
    }

    // One side of the book: a long bought and sold, or a short sold and
    // bought back.
    struct Position {
        bool isLong;
        int quantity = 0;
        int adds = 0; // add marks since the opening
        double entry = 0; // what the entries cost (long) or brought (short)
    };

    // The entry columns of a long are the buy columns, of a short the sell
    // columns; the exit columns the other pair.
    static void showTrade(TradingEntry& e, bool buyColumns, double price, int quantity)
    {
        (buyColumns ? e.buyPrice : e.sellPrice) = price;
        (buyColumns ? e.buyQuantity : e.sellQuantity) = quantity;
    }

    void close(Position& pos, int i, TradingEntry& e, bool atEnd)
    {
        const double p = price(i, atEnd);
        const double v = m_market.amount(p, pos.quantity, pos.isLong);
        showTrade(e, !pos.isLong, p, pos.quantity);
        const double profit = (pos.isLong ? v - pos.entry : pos.entry - v) - m_market.lotCost() * pos.quantity;
        e.profit = e.profit.value_or(0) + profit;
        m_book.total += profit;
        pos.quantity = 0;
        pos.entry = 0;
    }

    // A short opened on the bar a long closed keeps the closing columns.
    void open(Position& pos, double p, TradingEntry& e)
    {
        pos.quantity = m_plan.first;
        pos.adds = 0;
        pos.entry = m_market.amount(p, pos.quantity, !pos.isLong);
        if (pos.isLong || e.sellQuantity == 0)
            showTrade(e, pos.isLong, p, pos.quantity);
    }

    void add(Position& pos, double p, TradingEntry& e)
    {
        const int q = m_plan.add(pos.quantity, pos.adds++);
        if (q <= 0)
            return;
        pos.entry += m_market.amount(p, q, !pos.isLong);
        pos.quantity += q;
        showTrade(e, pos.isLong, p, q);
    }

    void step(int i, TradingEntry& e, bool lastOfLoop)
    {
        const char mark = m_bars[std::size_t(i)].markCode;
        const double p = price(i, false);
        if (mark == 'B') {
            if (m_market.futures && m_short.quantity > 0)
                close(m_short, i, e, false);
            open(m_long, p, e);
        } else if (mark == 'b') {
            add(m_long, p, e);
        } else if (mark == 'S') {
            if (m_long.quantity > 0)
                close(m_long, i, e, false);
            if (m_market.futures)
                open(m_short, p, e);
        } else if (mark == 's' && m_market.futures) {
            add(m_short, p, e);
        }
        if (lastOfLoop && mark != 'B' && mark != 'S') {
            for (Position* pos : { &m_long, &m_short }) {
                if (pos->quantity > 0)
                    close(*pos, i, e, true);
            }
        }
    }

    std::span<const DayBar> m_bars;
    const TradingMarket& m_market;
    Plan m_plan;
    bool m_middleBasis;
    TradingBook m_book;
    Position m_long { true };
    Position m_short { false };
};

} // namespace

TradingBook runTradingBook(std::span<const DayBar> bars, int method, const TradingMarket& market)
{
    if (bars.size() < 2 || method < 0 || method >= C_K_TRADING::kMethodCount)
        return {};
    return BookRun(bars, method, market).run();
}

} // namespace vxap
