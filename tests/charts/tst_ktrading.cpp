// The day performance grid: the trading book over marked bars, the prices,
// contract sizes and fees of both editions, the grid texts and the method
// setting; and the engine fed with a day payload.
#include "charts/C_K_TRADING.h"
#include "feed/core/StockNameTable.h"
#include "foundation/C_REGISTER.h"
#include "foundation/EditionText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace vxap;

namespace {

// One bar of a book case: its four prices, the decision price and the mark character copied into
// DayBar::markCode. In the expected trades, 'B' opens, 'b' may add to the position, 'S' sells and
// ' ' does nothing.
struct BarSpec {
    double open, high, low, close, decision;
    char mark;
};

// Each bar starts from zeroDayBar(), so every field the spec does not set is zero. A forecast bar
// is appended after the specs. Trade::bar therefore indexes spec positions, and the forecast bar
// is the extra last element the book must skip.
std::vector<DayBar> makeBars(const std::vector<BarSpec>& specs)
{
    std::vector<DayBar> bars;
    for (const BarSpec& s : specs) {
        DayBar b = zeroDayBar();
        b.open = s.open;
        b.high = s.high;
        b.low = s.low;
        b.close = s.close;
        b.decisionPrice = s.decision;
        b.markCode = s.mark;
        bars.push_back(b);
    }
    // The forecast bar: never traded.
    DayBar forecast = zeroDayBar();
    // The forecast bar carries a nonzero close and a buy mark. A book that traded it would show an
    // extra entry, and every expected list in book_data would then fail on its size.
    forecast.close = 1;
    forecast.markCode = 'B';
    bars.push_back(forecast);
    return bars;
}

// Per the contract-size rows, this market has size 1 and lot cost 0, and the amount rows charge it
// no fee. A profit is then just the price difference times the quantity: 10 bought at 10 and sold
// at 12 gives 20.
TradingMarket plainMarket()
{
    TradingMarket m; // Simplified edition, size 1, no fees
    m.kind = 1;
    m.code = "X1";
    return m;
}
// Contract size 1000 and lot cost 0 per contractSizesAndCosts_data. Its fees come from amount(): a
// commission on each side and a tax on the sell side.
TradingMarket traditionalStock()
{
    TradingMarket m;
    m.simplifiedEdition = false;
    m.code = "2330";
    return m;
}
// The code alone picks the point size and the per-lot cost. For example, A1 gives 200 and 1600,
// and C3 gives 100 and 50, per contractSizesAndCosts_data.
TradingMarket traditionalFutures(const char* code)
{
    TradingMarket m;
    m.simplifiedEdition = false;
    m.futures = true;
    m.code = code;
    return m;
}

// One expected trade: bar, buy quantity, sell quantity, profit (NaN: none).
struct Trade {
    // Index into makeBars' output, where the entry is expected.
    int bar;
    int buyQuantity;
    int sellQuantity;
    double profit;
    double buyPrice = 0; // 0: not checked
};

// A one-record stock entry for the day-load test, with the given code as both code and sub-code,
// the given kind and decimals, and scale 100.
STOCK_NAME makeStock(const char* code, quint16 kind, int d)
{
    STOCK_NAME r = emptyStockName();
    STOCK_NAME::setText(r.code, STOCK_NAME::kSubCodeOffset, code);
    STOCK_NAME::setText(r.subCode(), STOCK_NAME::kSubCodeSize, code);
    STOCK_NAME::setText(r.name, STOCK_NAME::kNameSize, "NAME");
    r.kind = kind;
    r.decimals = quint8(d);
    r.scale = 100;
    return r;
}

// Writes the value in little-endian byte order whatever the host's order is. The day payload's
// binary fields are built this way.
template <typename T> void put(QByteArray& out, T v)
{
    char b[sizeof(T)];
    qToLittleEndian<T>(v, b);
    out.append(b, sizeof b);
}

// Seconds per day: the step between consecutive bars' timestamps in the day payload.
constexpr qint32 kDay = 86400;
constexpr qint32 kTue = 1704153600; // 2024-01-02

// NaN stands for "no profit" in a Trade. book() tests it with std::isnan, since a NaN never
// compares equal to itself.
const double kNone = std::numeric_limits<double>::quiet_NaN();

} // namespace

// Registers these types so they can be QTest data columns.
Q_DECLARE_METATYPE(std::vector<BarSpec>)
Q_DECLARE_METATYPE(std::vector<Trade>)
Q_DECLARE_METATYPE(TradingMarket)

class TestKTrading : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

private Q_SLOTS:
    // QtTest runs this before every test function and every data row. Each run gets a fresh
    // temporary directory as the settings location, so a GainCalcMode value written by one row is
    // gone in the next. The "missing" row of storedMethod relies on this.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        setSettingsLocation(settingsLocationInDir(m_dir->path()));
    }

    // One row per case: the bars, the method number, the market, the expected entries in order,
    // and the book's total.
    void book_data()
    {
        QTest::addColumn<std::vector<BarSpec>>("bars");
        QTest::addColumn<int>("method");
        QTest::addColumn<TradingMarket>("market");
        QTest::addColumn<std::vector<Trade>>("trades");
        QTest::addColumn<double>("total");

        // Method 0: the 'B' buys 7, then the first two 'b' marks add 2 and 1. The third 'b' adds
        // nothing, since the plan is spent at 10. The sell of 10 at 12 against a cost of 10 gives
        // 10 × 2 = 20.
        QTest::newRow("plan 7,2,1 adds 7, 2, 1 and no more")
            << std::vector<BarSpec> { { 10, 11, 9, 10, 10, 'B' }, { 10, 11, 9, 10, 10, 'b' },
                   { 10, 11, 9, 10, 10, 'b' }, { 10, 11, 9, 10, 10, 'b' }, { 12, 13, 11, 12, 12, 'S' } }
            << 0 << plainMarket()
            << std::vector<Trade> { { 0, 7, 0, kNone }, { 1, 2, 0, kNone }, { 2, 1, 0, kNone }, { 4, 0, 10, 20 } }
            << 20.0;
        // Method 1: 8 at the buy mark, then 2 at the first add. The second 'b' finds the plan of
        // 10 full and makes no entry.
        QTest::newRow("plan 8,2 adds 2 once")
            << std::vector<BarSpec> { { 10, 11, 9, 10, 10, 'B' }, { 10, 11, 9, 10, 10, 'b' },
                   { 10, 11, 9, 10, 10, 'b' }, { 12, 13, 11, 12, 12, 'S' } }
            << 1 << plainMarket() << std::vector<Trade> { { 0, 8, 0, kNone }, { 1, 2, 0, kNone }, { 3, 0, 10, 20 } }
            << 20.0;
        // Method 2 buys the full 10 at the 'B', so the 'b' mark makes no entry.
        QTest::newRow("plan of 10 at once never adds")
            << std::vector<BarSpec> { { 10, 11, 9, 10, 10, 'B' }, { 10, 11, 9, 10, 10, 'b' },
                   { 12, 13, 11, 12, 12, 'S' } }
            << 2 << plainMarket() << std::vector<Trade> { { 0, 10, 0, kNone }, { 2, 0, 10, 20 } } << 20.0;
        // The decision price 12 lies above the high 11, so the buy falls back to the open, 10. The
        // sell decision 15 lies inside 14..16 and is used: 10 × (15 − 10) = 50.
        QTest::newRow("decision price outside the range buys at the open")
            << std::vector<BarSpec> { { 10, 11, 9, 10.5, 12, 'B' }, { 14, 16, 14, 15, 15, 'S' } } << 2 << plainMarket()
            << std::vector<Trade> { { 0, 10, 0, kNone, 10 }, { 1, 0, 10, 50 } } << 50.0;
        // Method 5 ignores the decision prices and trades at the middle of high and low. It buys
        // at (12 + 8) / 2 = 10 and sells at (16 + 14) / 2 = 15, again 50.
        QTest::newRow("middle price basis")
            << std::vector<BarSpec> { { 9, 12, 8, 11, 11, 'B' }, { 14, 16, 14, 15, 14.5, 'S' } } << 5 << plainMarket()
            << std::vector<Trade> { { 0, 10, 0, kNone, 10 }, { 1, 0, 10, 50 } } << 50.0;
        // No sell mark follows the buy, so the position is sold at bar 1, the last real bar, at
        // its close 13: 10 × 3 = 30. The forecast bar's close of 1 is not used.
        QTest::newRow("open position closed at the last bar's close")
            << std::vector<BarSpec> { { 10, 11, 9, 10, 10, 'B' }, { 12, 14, 11, 13, 12, ' ' } } << 2 << plainMarket()
            << std::vector<Trade> { { 0, 10, 0, kNone }, { 1, 0, 10, 30 } } << 30.0;
        // A buy on the last real bar yields an entry with no profit, and it adds nothing to the
        // total.
        QTest::newRow("a buy mark on the last bar stays open")
            << std::vector<BarSpec> { { 10, 11, 9, 10, 10, ' ' }, { 12, 14, 11, 13, 12, 'B' } } << 2 << plainMarket()
            << std::vector<Trade> { { 1, 10, 0, kNone } } << 0.0;
        // 100.3 rounds down to the 0.5 tick; 7 lots cost 700,000 + 994.
        QTest::newRow("Traditional stock: tick, contract size and fees")
            << std::vector<BarSpec> { { 100, 101, 99, 100, 100.3, 'B' }, { 100, 101, 99, 100, 100, 'S' } } << 0
            << traditionalStock()
            << std::vector<Trade> { { 0, 7, 0, kNone, 100 }, { 1, 0, 7, 700000 - 994 - 2100 - 700994 } }
            << double(700000 - 994 - 2100 - 700994);
        // Long 10 from 100 to 110 (+20,000 - 16,000), then short 10 from 110
        // closed at the last close 105 (+10,000 - 16,000).
        QTest::newRow("futures A1: 200 per point, 1600 per lot, short after a sell")
            << std::vector<BarSpec> { { 100, 101, 99, 100, 100, 'B' }, { 110, 111, 109, 110, 110, 'S' },
                   { 105, 106, 104, 105, 200, ' ' } }
            << 2 << traditionalFutures("A1")
            << std::vector<Trade> { { 0, 10, 0, kNone }, { 1, 0, 10, 4000 }, { 2, 10, 0, -6000 } } << -2000.0;
        // C3 trades 100 per point and charges 50 per lot. Long 10 from 10 to 12 gives 2000 − 500.
        // The buy at bar 2 closes the short from 12 at 11, giving 1000 − 500. The long from 11
        // closes at 13 on bar 3, giving 2000 − 500. Total: 3500.
        QTest::newRow("futures: a buy mark closes the short first")
            << std::vector<BarSpec> { { 10, 11, 9, 10, 10, 'B' }, { 12, 13, 11, 12, 12, 'S' },
                   { 11, 12, 10, 11, 11, 'B' }, { 13, 14, 12, 13, 13, 'S' } }
            << 2 << traditionalFutures("C3")
            << std::vector<Trade> { { 0, 10, 0, kNone }, { 1, 0, 10, 2000 - 500 }, { 2, 10, 0, 1000 - 500 },
                   { 3, 0, 10, 2000 - 500 } }
            << 3500.0;
    }

    // Runs the book over the bars, including the forecast bar, and compares entry by entry. A
    // profit must be present exactly when the expected one is not NaN. The buy price is checked
    // only where a row gives a nonzero one.
    void book()
    {
        QFETCH(std::vector<BarSpec>, bars);
        QFETCH(int, method);
        QFETCH(TradingMarket, market);
        QFETCH(std::vector<Trade>, trades);
        QFETCH(double, total);
        const std::vector<DayBar> b = makeBars(bars);
        const TradingBook book = runTradingBook(b, method, market);
        // Checked before the loop so that entries[i] stays in range.
        QCOMPARE(book.entries.size(), trades.size());
        for (std::size_t i = 0; i < trades.size(); ++i) {
            const TradingEntry& e = book.entries[i];
            const Trade& t = trades[i];
            QCOMPARE(e.bar, t.bar);
            QCOMPARE(e.buyQuantity, t.buyQuantity);
            QCOMPARE(e.sellQuantity, t.sellQuantity);
            QCOMPARE(e.profit.has_value(), !std::isnan(t.profit));
            if (e.profit)
                QCOMPARE(*e.profit, t.profit);
            if (t.buyPrice != 0)
                QCOMPARE(e.buyPrice, t.buyPrice);
        }
        QCOMPARE(book.total, total);
    }

    // The expected contract size and per-lot cost for each market form. Only futures rows have a
    // nonzero cost, and A50 and B5 are futures with a cost of 0.
    void contractSizesAndCosts_data()
    {
        QTest::addColumn<TradingMarket>("market");
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("cost");
        QTest::newRow("Traditional stock") << traditionalStock() << 1000.0 << 0.0;
        const struct {
            const char* code;
            double size, cost;
        } futures[] = { { "A1", 200, 1600 }, { "A4", 4000, 2800 }, { "A7", 1000, 2500 }, { "A10", 50, 750 },
            { "A13", 500, 1500 }, { "A100", 50000, 2500 }, { "A50", 100, 0 }, { "B2", 100, 40 }, { "B5", 100, 0 },
            { "C3", 100, 50 } };
        for (const auto& f : futures)
            QTest::newRow(f.code) << traditionalFutures(f.code) << f.size << f.cost;
        // The same simplified kind-1 market with codeClass 1 gets a size of 100 instead of 1.
        TradingMarket shanghai = plainMarket();
        shanghai.codeClass = 1;
        QTest::newRow("Simplified kind 1, class 1") << shanghai << 100.0 << 0.0;
        QTest::newRow("Simplified kind 1, class 0") << plainMarket() << 1.0 << 0.0;
        // Kind 176 with the futures flag set: here the sub-kind alone picks the size, 10, 10000 or
        // 1000 for sub-kinds 0, 1 and 2.
        TradingMarket foreign = plainMarket();
        foreign.futures = true;
        foreign.kind = 176;
        for (int sub : { 0, 1, 2 }) {
            foreign.subKind = sub;
            QTest::addRow("Simplified kind 176 sub-kind %d", sub) << foreign
                                                                  << (sub == 0          ? 10.0
                                                                             : sub == 1 ? 10000.0
                                                                                        : 1000.0)
                                                                  << 0.0;
        }
    }

    // Both values are read from the market alone, with no bars involved.
    void contractSizesAndCosts()
    {
        QFETCH(TradingMarket, market);
        QFETCH(double, size);
        QFETCH(double, cost);
        QCOMPARE(market.contractSize(), size);
        QCOMPARE(market.lotCost(), cost);
    }

    // Expected amounts for each side. A buy adds fees to the gross amount, and a sell subtracts
    // them.
    void amounts_data()
    {
        QTest::addColumn<TradingMarket>("market");
        QTest::addColumn<double>("price");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<bool>("sell");
        QTest::addColumn<double>("amount");
        // Gross amount: 7 lots × 1000 × 100 = 700,000. Commission: 0.142 % of that is 994, so the
        // buy amount is 700,994.
        QTest::newRow("Traditional buy 7 lots at 100: 0.142 % commission")
            << traditionalStock() << 100.0 << 7 << false << 700994.0;
        // 700,000 − 994 commission − 2,100 tax (0.3 % of 700,000) = 696,906. Together with the buy
        // amount, this is the −4,088 of the Traditional stock book row.
        QTest::newRow("Traditional sell: commission and 0.3 % tax")
            << traditionalStock() << 100.0 << 7 << true << 696906.0;
        TradingMarket shanghai = plainMarket();
        shanghai.codeClass = 1;
        // Gross amount: 3 × 100 × 10.01 = 3003. A 0.4 % cut is 12.012, counted as 12, so the buy
        // amount is 3015 and the sell amount is 3003 − 12 = 2991.
        QTest::newRow("Simplified class 1 buy: + 0.4 % cut") << shanghai << 10.01 << 3 << false << 3015.0;
        QTest::newRow("Simplified class 1 sell") << shanghai << 10.01 << 3 << true << 2991.0;
        // 2 lots × 200 × 100 = 40,000, with no fee taken. For futures, the per-lot cost comes from
        // lotCost(), not from this amount.
        QTest::newRow("futures pay per lot, not per amount")
            << traditionalFutures("A1") << 100.0 << 2 << true << 40000.0;
    }

    // The sell flag selects the side, and with it the sign of the fees.
    void amounts()
    {
        QFETCH(TradingMarket, market);
        QFETCH(double, price);
        QFETCH(int, quantity);
        QFETCH(bool, sell);
        QFETCH(double, amount);
        QCOMPARE(market.amount(price, quantity, sell), amount);
    }

    // The text has two halves. 中 follows close against the third column, and 短 follows close
    // against the decision price; 多 means at or above, 空 means below. Equal prices count as above,
    // as the first row shows with all three at 10.
    void stateTexts_data()
    {
        QTest::addColumn<double>("close");
        QTest::addColumn<double>("decision");
        QTest::addColumn<double>("navigation");
        QTest::addColumn<QString>("text");
        QTest::newRow("above both") << 10.0 << 10.0 << 10.0 << QStringLiteral("中多短多");
        QTest::newRow("above decision, below navigation") << 10.0 << 9.0 << 11.0 << QStringLiteral("中空短多");
        QTest::newRow("below decision, above navigation") << 10.0 << 11.0 << 9.0 << QStringLiteral("中多短空");
        QTest::newRow("below both") << 10.0 << 11.0 << 11.0 << QStringLiteral("中空短空");
    }

    // stateText yields code-page bytes. The test decodes them before comparing with the Unicode
    // text, and both calls pass false.
    void stateTexts()
    {
        QFETCH(double, close);
        QFETCH(double, decision);
        QFETCH(double, navigation);
        QFETCH(QString, text);
        QCOMPARE(fromCodePage(C_K_TRADING::stateText(close, decision, navigation, false), false), text);
    }

    // Only 0 and 5 are kept among these rows. 7, −1, a non-number and a missing value all read
    // back as method 2.
    void storedMethod_data()
    {
        QTest::addColumn<QString>("stored"); // null: missing
        QTest::addColumn<int>("method");
        QTest::newRow("missing") << QString() << 2;
        QTest::newRow("7") << QStringLiteral("7") << 2;
        QTest::newRow("-1") << QStringLiteral("-1") << 2;
        QTest::newRow("not a number") << QStringLiteral("x") << 2;
        QTest::newRow("0") << QStringLiteral("0") << 0;
        QTest::newRow("5") << QStringLiteral("5") << 5;
    }

    // The value goes into the per-test settings location set in init(), and a newly built engine
    // reads it back through method().
    void storedMethod()
    {
        QFETCH(QString, stored);
        QFETCH(int, method);
        if (!stored.isNull())
            QVERIFY(C_REGISTER().writeString(QStringLiteral("GainCalcMode"), stored));
        QCOMPARE(C_K_TRADING().method(), method);
    }

    // The method is stored as the decimal text "4", and a new engine reads it back as 4.
    void methodChangeIsStoredAsDecimalText()
    {
        C_K_TRADING::storeMethod(4);
        QCOMPARE(C_REGISTER().readString(QStringLiteral("GainCalcMode")), std::optional<QString>(QStringLiteral("4")));
        QCOMPARE(C_K_TRADING().method(), 4);
    }

    // Builds a one-record stock table, an engine that saves into the temporary folder, and a day
    // payload of five real bars and a forecast bar. It then checks the grid's newest-first rows,
    // the cache file's size, that a load for another code is ignored, and that a method change
    // rebuilds the grid.
    void dayLoadFillsTheGridAndTheCache()
    {
        StockNameTable table { true };
        const STOCK_NAME stock = makeStock("2330", 3, 2);
        QByteArray records(STOCK_NAME::kRecordSize, '\0');
        stock.toBytes(records.data());
        QCOMPARE(table.loadRecordFile(records), StockNameTable::LoadOutcome::Completed);

        C_K_TRADING engine(true);
        engine.setStockTable(&table);
        engine.setWorkFolder(m_dir->path());
        engine.setSaveInfo(true);

        // Signals S (sets the side), B, b, S, none, then the forecast bar.
        struct {
            double open, high, low, close;
            const char* texts;
        } const specs[] = { { 10, 11, 9, 10, "10;10;10;S;" }, { 10, 12, 9, 11, "10;10;10.5;B;" },
            { 11, 12, 10, 11, "11;11;11;b;" }, { 11, 12, 10, 11, "11;11;11;S;" }, { 11, 12, 10, 10.5, "11;11;11;;" } };
        QByteArray p = "2330;2;";
        // Six bars are announced: the five specs plus the forecast bar. bars() reports 6 after the
        // load.
        put<qint16>(p, 6);
        int day = 0;
        for (const auto& s : specs) {
            // Each bar's time is one day after the previous one, starting at kTue, so bar 0 is the
            // 2024/01/02 row.
            put<qint32>(p, kTue + kDay * day++);
            for (double v : { s.open, s.high, s.low, s.close })
                put<double>(p, v);
            // Every real bar sends the same 100 in this field, so no check depends on it.
            put<quint32>(p, 100);
            p += s.texts;
        }
        // The forecast bar has time 0, all prices 11 and 0 in the fixed field. It ends the payload
        // and gets no grid row.
        put<qint32>(p, 0);
        for (double v : { 11.0, 11.0, 11.0, 11.0 })
            put<double>(p, v);
        put<quint32>(p, 0);
        p += "11;11.5;11;;";

        // The payload's code matches the window code and the table, so the load is taken.
        engine.LoadDayData(p.constData(), int(p.size()), "2330");
        QCOMPARE(engine.bars().size(), std::size_t(6));
        QVERIFY(engine.isFutures()); // Simplified edition: kind 3 is neither 1 nor 2

        const auto& rows = engine.rows();
        // Seven rows: the caption row, the total row, and the five real bars, newest first. Row 2
        // is bar 4 and row 6 is bar 0.
        QCOMPARE(rows.size(), std::size_t(7));
        QCOMPARE(fromCodePage(rows[0][1], true), QStringLiteral("(总)获利"));
        // Long 10 at 10 → 11 (+10), short 10 at 11 closed at the last close 10.5 (+5).
        QCOMPARE(rows[1][1], QByteArray("      15"));
        // Bar 4 closes the short opened at bar 3's sell price, 11, at its close 10.5: 10 × 0.5 =
        // 5.0.
        QCOMPARE(rows[2][1], QByteArray("     5.0")); // the last real bar, newest first
        QCOMPARE(rows[2][3], QByteArray("  10"));
        // Row 3 is bar 3, the 'S' bar: 10 sold at its decision price 11.
        QCOMPARE(rows[3][4], QByteArray("   11.00"));
        QCOMPARE(rows[3][5], QByteArray("  10"));
        // Row 5 is bar 1, the 'B' bar: bought at 10.00, with its texts' second and third prices
        // 10.00 and 10.50 and close 11 above both.
        QCOMPARE(rows[5][2], QByteArray("   10.00"));
        QCOMPARE(rows[5][6], QByteArray("   10.00"));
        QCOMPARE(rows[5][7], QByteArray("   10.50"));
        QCOMPARE(fromCodePage(rows[5][8], true), QStringLiteral("中多短多"));
        // 0 - 0 + 0 + (11 - 10) / 11 × 100
        QCOMPARE(rows[5][9], QByteArray("  9.09"));
        QCOMPARE(QByteArray(rows[6][0]).left(10), QByteArray("2024/01/02"));

        // The cache holds the header plus six records, so the forecast bar is saved too.
        QFile cache(engine.DayCacheFile());
        QVERIFY(cache.exists());
        QCOMPARE(cache.size(), qint64(C_K_CHART::kCacheHeaderSize + 6 * DayBar::kRecordSize));

        // A load for another stock leaves the grid as it was.
        const auto before = engine.rows();
        // Only the leading code changes to 1101. It no longer matches the window code 2330, so the
        // load is dropped and the rows stay as they were.
        QByteArray other = p;
        other.replace(0, 4, "1101");
        engine.LoadDayData(other.constData(), int(other.size()), "2330");
        QCOMPARE(engine.rows(), before);

        // The grid is rebuilt at once: row 5, bar 1, now shows a buy of 7.
        engine.setMethod(0); // 7 lots at the buy mark
        QCOMPARE(engine.rows()[5][3], QByteArray("   7"));
    }
};

// No GUI application object is needed. The moc include is required because the Q_OBJECT class
// lives in this source file.
QTEST_GUILESS_MAIN(TestKTrading)
#include "tst_ktrading.moc"
