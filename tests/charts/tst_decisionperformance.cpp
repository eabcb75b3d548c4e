// The decision performance table as data: bars in, cells out, no drawing.

#include "charts/DecisionPerformance.h"

#include "foundation/EditionText.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <vector>

using namespace vxap;

namespace {

// Checks the decision performance table builder as plain data. makeBars turns each BarSpec into a
// zeroed DayBar carrying open, high, low, decision price and mark, with close equal to open and a
// distinct date per bar. The cells test feeds these to decisionPerformanceTable and compares every
// row after the header; the other two tests check that three bars are the least that give a table,
// and how decisionPerformanceLines pads the columns into comma-separated text.
struct BarSpec {
    double open, high, low, decision;
    char mark;
};

std::vector<DayBar> makeBars(const std::vector<BarSpec>& specs)
{
    std::vector<DayBar> bars;
    for (std::size_t i = 0; i < specs.size(); ++i) {
        DayBar b = zeroDayBar();
        b.open = specs[i].open;
        b.high = specs[i].high;
        b.low = specs[i].low;
        b.close = specs[i].open;
        b.decisionPrice = specs[i].decision;
        b.markCode = specs[i].mark;
        // Bar i gets day i + 1, so the date column shows which bar each row came from.
        qsnprintf(b.dateText, DayBar::kDateTextSize, "2024/02/%02d", int(i) + 1);
        bars.push_back(b);
    }
    return bars;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

} // namespace

// QTest columns and QFETCH need these vector types registered as metatypes.
Q_DECLARE_METATYPE(std::vector<BarSpec>)
Q_DECLARE_METATYPE(std::vector<QStringList>)

class TestDecisionPerformance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cells_data();
    void cells();
    void twoBarsOrFewerGiveNoTable();
    void linesPadTheColumnsAsTheListWindowCounts();
};

void TestDecisionPerformance::cells_data()
{
    // One row per bar but the last: middle price, its result, traded
    // decision price, its result. The last row holds the totals.
    QTest::addColumn<std::vector<BarSpec>>("bars");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<std::vector<QStringList>>("rows");
    // Expected rows read: number, date, state, middle price, its result, traded decision price,
    // its result.
    const QString buy = editionText("多", "多"), sell = editionText("空", "空");
    // Middle prices (12+8)/2 = 10 and (16+12)/2 = 14 give 14 - 10 = 4; decisions 9 and 13 give 4.
    QTest::newRow("a buy closed by a sell")
        << std::vector<BarSpec> { { 10, 12, 8, 9, 'B' }, { 14, 16, 12, 13, 'S' }, { 0, 0, 0, 0, ' ' } } << 2
        << std::vector<QStringList> { { "1", "2024/02/01", buy, "10.00", "", "9.00", "" },
               { "2", "2024/02/02", sell, "14.00", "4.00", "13.00", "4.00" },
               { "3", editionText("   總 績 效", "   总 绩 效"), "", "", "4.00", "", "4.00" } };
    // Decision 20 lies outside 8..12, so bar 1 trades at its open 11; decision 1 trades at open 9,
    // so 11 - 9 = 2. The totals row's state is the last bar's mark.
    QTest::newRow("a decision price outside the range trades at the open")
        << std::vector<BarSpec> { { 11, 12, 8, 20, 'S' }, { 9, 12, 8, 1, 'B' }, { 0, 0, 0, 0, 'B' } } << 1
        << std::vector<QStringList> { { "1", "2024/02/01", sell, "10.0", "", "11.0", "" },
               { "2", "2024/02/02", buy, "10.0", "0.0", "9.0", "2.0" },
               { "3", editionText("   總 績 效", "   总 绩 效"), buy, "", "0.0", "", "2.0" } };
    // A short at the high 12 covered at the low 8 makes a positive price move, yet the expected
    // result is -4.00.
    QTest::newRow("decision prices at the high and at the low are inside the range")
        << std::vector<BarSpec> { { 11, 12, 8, 12, 'B' }, { 9, 12, 8, 8, 'S' }, { 0, 0, 0, 0, ' ' } } << 2
        << std::vector<QStringList> { { "1", "2024/02/01", buy, "10.00", "", "12.00", "" },
               { "2", "2024/02/02", sell, "10.00", "0.00", "8.00", "-4.00" },
               { "3", editionText("   總 績 效", "   总 绩 效"), "", "", "0.00", "", "-4.00" } };
    // An 'H' mark shows no state and opens no trade, so both totals are 0.
    QTest::newRow("bars without a mark trade nothing")
        << std::vector<BarSpec> { { 10, 12, 8, 9, ' ' }, { 10, 12, 8, 9, 'H' }, { 0, 0, 0, 0, ' ' } } << 0
        << std::vector<QStringList> { { "1", "2024/02/01", "", "10", "", "9", "" },
               { "2", "2024/02/02", "", "10", "", "9", "" },
               { "3", editionText("   總 績 效", "   总 绩 效"), "", "", "0", "", "0" } };
    // NaN open and infinite high become 0: middle (0 + 8) / 2 = 4, so 10 - 4 = 6; decision NaN is
    // 0, so 10 - 0 = 10.
    QTest::newRow("values that are no numbers count as 0")
        << std::vector<BarSpec> { { kNaN, kInf, 8, kNaN, 'B' }, { 10, 12, 8, 10, 'S' }, { 0, 0, 0, 0, ' ' } } << 2
        << std::vector<QStringList> { { "1", "2024/02/01", buy, "4.00", "", "0.00", "" },
               { "2", "2024/02/02", sell, "10.00", "6.00", "10.00", "10.00" },
               { "3", editionText("   總 績 效", "   总 绩 效"), "", "", "6.00", "", "10.00" } };
    // Requested decimals of 99 print with 10 digits; middle (2 + 1) / 2 = 1.5.
    QTest::newRow("decimals beyond 10 are 10")
        << std::vector<BarSpec> { { 1, 2, 1, 1, ' ' }, { 1, 2, 1, 1, ' ' }, { 0, 0, 0, 0, ' ' } } << 99
        << std::vector<QStringList> { { "1", "2024/02/01", "", "1.5000000000", "", "1.0000000000", "" },
               { "2", "2024/02/02", "", "1.5000000000", "", "1.0000000000", "" },
               { "3", editionText("   總 績 效", "   总 绩 效"), "", "", "0.0000000000", "", "0.0000000000" } };
}

void TestDecisionPerformance::cells()
{
    QFETCH(std::vector<BarSpec>, bars);
    QFETCH(int, decimals);
    QFETCH(std::vector<QStringList>, rows);
    const std::vector<DayBar> data = makeBars(bars);
    const std::vector<QStringList> table = decisionPerformanceTable(data, decimals);
    // The table holds one header row of seven cells ahead of the rows the data lists.
    QCOMPARE(table.size(), rows.size() + 1);
    QCOMPARE(table[0].size(), 7);
    for (std::size_t r = 0; r < rows.size(); ++r)
        QCOMPARE(table[r + 1], rows[r]);
}

void TestDecisionPerformance::twoBarsOrFewerGiveNoTable()
{
    for (int n : { 0, 1, 2 }) {
        // Even with a buy mark on every bar, 0, 1 or 2 bars give an empty table.
        const std::vector<DayBar> data = makeBars(std::vector<BarSpec>(std::size_t(n), BarSpec { 1, 2, 1, 1, 'B' }));
        QVERIFY(decisionPerformanceTable(data, 2).empty());
    }
}

void TestDecisionPerformance::linesPadTheColumnsAsTheListWindowCounts()
{
    const std::vector<QStringList> table { { QStringLiteral("編號"), QStringLiteral("日期"), QStringLiteral("狀態"),
                                               QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                               QStringLiteral("d") },
        { QStringLiteral("7"), QStringLiteral("2024/02/01"), QStringLiteral("多"), QStringLiteral("1.00"), QString(),
            QStringLiteral("123456789"), QStringLiteral("-2.00") } };
    // A CJK character takes two columns; a text wider than its column is kept whole.
    const QStringList expected { QStringLiteral("編號,     日期,狀態,       a,       b,       c,       d"),
        QStringLiteral("   7,2024/02/01, 多,    1.00,        ,123456789,   -2.00") };
    QCOMPARE(decisionPerformanceLines(table), expected);
}

QTEST_APPLESS_MAIN(TestDecisionPerformance)
#include "tst_decisionperformance.moc"
