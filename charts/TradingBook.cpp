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

    void addProfit(TradingEntry& e, double profit)
    {
        e.profit = e.profit.value_or(0) + profit;
        m_book.total += profit;
    }

    void closeLong(int i, TradingEntry& e, bool atEnd)
    {
        const double p = price(i, atEnd);
        const double v = m_market.amount(p, m_long, true);
        e.sellPrice = p;
        e.sellQuantity = m_long;
        addProfit(e, v - m_entryLong - m_market.lotCost() * m_long);
        m_long = 0;
        m_entryLong = 0;
    }

    void closeShort(int i, TradingEntry& e, bool atEnd)
    {
        const double p = price(i, atEnd);
        const double v = m_market.amount(p, m_short, false);
        e.buyPrice = p;
        e.buyQuantity = m_short;
        addProfit(e, m_entryShort - v - m_market.lotCost() * m_short);
        m_short = 0;
        m_entryShort = 0;
    }

    void step(int i, TradingEntry& e, bool lastOfLoop)
    {
        const char mark = m_bars[std::size_t(i)].markCode;
        const double p = price(i, false);
        if (mark == 'B') {
            if (m_market.futures && m_short > 0)
                closeShort(i, e, false);
            m_long = m_plan.first;
            m_longAdds = 0;
            m_entryLong = m_market.amount(p, m_long, false);
            e.buyPrice = p;
            e.buyQuantity = m_long;
        } else if (mark == 'b') {
            const int q = m_plan.add(m_long, m_longAdds++);
            if (q > 0) {
                m_entryLong += m_market.amount(p, q, false);
                m_long += q;
                e.buyPrice = p;
                e.buyQuantity = q;
            }
        } else if (mark == 'S') {
            if (m_long > 0)
                closeLong(i, e, false);
            if (m_market.futures) {
                m_short = m_plan.first;
                m_shortAdds = 0;
                m_entryShort = m_market.amount(p, m_short, true);
                if (e.sellQuantity == 0) {
                    e.sellPrice = p;
                    e.sellQuantity = m_short;
                }
            }
        } else if (mark == 's' && m_market.futures) {
            const int q = m_plan.add(m_short, m_shortAdds++);
            if (q > 0) {
                m_entryShort += m_market.amount(p, q, true);
                m_short += q;
                e.sellPrice = p;
                e.sellQuantity = q;
            }
        }
        if (lastOfLoop && mark != 'B' && mark != 'S') {
            if (m_long > 0)
                closeLong(i, e, true);
            if (m_short > 0)
                closeShort(i, e, true);
        }
    }

    std::span<const DayBar> m_bars;
    const TradingMarket& m_market;
    Plan m_plan;
    bool m_middleBasis;
    TradingBook m_book;
    int m_long = 0;
    int m_short = 0;
    int m_longAdds = 0;
    int m_shortAdds = 0;
    double m_entryLong = 0;
    double m_entryShort = 0;
};

} // namespace

TradingBook runTradingBook(std::span<const DayBar> bars, int method, const TradingMarket& market)
{
    if (bars.size() < 2 || method < 0 || method >= C_K_TRADING::kMethodCount)
        return {};
    return BookRun(bars, method, market).run();
}

} // namespace vxap
