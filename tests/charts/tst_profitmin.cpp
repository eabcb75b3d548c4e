// The minute performance panel: the code-16 load, the grid texts and the
// profit walk of the three order modes with its daily and weekly sums.
#include "charts/C_PROFIT_MIN.h"
#include "foundation/EditionText.h"

#include <QDateTime>
#include <QTest>

using namespace vxap;

namespace {

// The code is written both into code, bounded by kSubCodeOffset, and into subCode(). Two decimals
// with scale 100 match the two-place cells such as "  2.20" that the tests expect.
STOCK_NAME makeStock(const char* code, quint16 kind)
{
    STOCK_NAME r = emptyStockName();
    STOCK_NAME::setText(r.code, STOCK_NAME::kSubCodeOffset, code);
    STOCK_NAME::setText(r.subCode(), STOCK_NAME::kSubCodeSize, code);
    STOCK_NAME::setText(r.name, STOCK_NAME::kNameSize, "NAME");
    r.kind = kind;
    r.decimals = 2;
    r.scale = 100;
    return r;
}

// The time is built in UTC, so the seconds do not depend on the machine's time zone.
qint64 at(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC).toSecsSinceEpoch();
}

// Builds one record: comma-separated fields, each tagged by a leading letter, ended by ';'. The
// tags are t time, S state, O open (always 1), H high, L low, N close, T turning and A closing.
QByteArray record(qint64 time, const char* state, const char* high, const char* low, const char* close,
    const char* turning, const char* closing)
{
    return "t" + QByteArray::number(time) + ",S" + state + ",O1,H" + high + ",L" + low + ",N" + close + ",T" + turning
        + ",A" + closing + ';';
}

// The header is kind;code;5;count;start; and then the records. count announces the size of the
// whole set, and start is the index of the first record in this chunk. The 5 reappears as the
// decision period in startLine.
QByteArray payload(const char* kindAndCode, int count, int start, const QByteArray& records)
{
    return QByteArray(kindAndCode) + ";5;" + QByteArray::number(count) + ';' + QByteArray::number(start) + ';'
        + records;
}

// Monday 8 January 2024: a long and a short trade on two days, then a long
// opened the next Monday and still open (time -1) at the end.
QByteArray twoWeeks()
{
    // Turning mode trace: the first long enters at T 10 and exits at A 12.2, making 2.20. The
    // short enters at T 12.4 and exits at N 11, making 1.40. The last long enters at T 11 and is
    // valued at N 12, making 1.00. That gives totals of 2.20, 3.60 and 4.60.
    return record(at(2024, 1, 8, 9, 5), "B", "11", "9", "10.5", "10", "0")
        + record(at(2024, 1, 8, 9, 30), "BSX", "13", "11", "12.5", "0", "12.2")
        + record(at(2024, 1, 9, 9, 5), "S", "13", "11", "12", "12.4", "0")
        + record(at(2024, 1, 9, 10, 0), "SB", "12", "10", "11", "0", "10.5")
        + record(at(2024, 1, 15, 9, 5), "B", "12", "10", "11.5", "11", "0") + record(-1, "B", "0", "0", "12", "0", "0");
}

bool load(C_PROFIT_MIN& engine, const QByteArray& p, const STOCK_NAME& stock)
{
    return engine.Load(p.constData(), int(p.size()), stock);
}

} // namespace

class TestProfitMin : public QObject {
    Q_OBJECT

    const STOCK_NAME stock = makeStock("2330", 3);

    // The cells of one column, oldest record first.
    static QList<QByteArray> column(const C_PROFIT_MIN& e, int c)
    {
        QList<QByteArray> out;
        for (std::size_t r = e.rows().size() - 1; r >= 1; --r)
            out << e.rows()[r][std::size_t(c)];
        return out;
    }

private Q_SLOTS:
    void profits_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<QByteArray>>("total");
        QTest::addColumn<QList<QByteArray>>("week");
        QTest::addColumn<QList<QByteArray>>("day");
        QTest::addColumn<QList<QByteArray>>("trade");
        // Turning price: entries at T, exits at A (three-letter state), N
        // (two letters, no time).
        QTest::newRow("turning price") << 0
                                       << QList<QByteArray> { "  0.00", "  2.20", "  2.20", "  3.60", "  3.60",
                                              "  4.60" }
                                       << QList<QByteArray> { "", "  2.20", "", "  3.60", "", "  1.00" }
                                       << QList<QByteArray> { "", "  2.20", "", "  1.40", "", "  1.00" }
                                       << QList<QByteArray> { "", "  2.20", "", "  1.40", "", "  1.00" };
        QTest::newRow("center price") << 1
                                      << QList<QByteArray> { "  0.00", "  2.00", "  2.00", "  3.00", "  3.00",
                                             "  4.00" }
                                      << QList<QByteArray> { "", "  2.00", "", "  3.00", "", "  1.00" }
                                      << QList<QByteArray> { "", "  2.00", "", "  1.00", "", "  1.00" }
                                      << QList<QByteArray> { "", "  2.00", "", "  1.00", "", "  1.00" };
        // Close mode trace: entries and exits both use N. The trades are 10.5 to 12.5 (2.00), 12
        // down to 11 (1.00) and 11.5 to 12 (0.50).
        QTest::newRow("close price") << 2
                                     << QList<QByteArray> { "  0.00", "  2.00", "  2.00", "  3.00", "  3.00", "  3.50" }
                                     << QList<QByteArray> { "", "  2.00", "", "  3.00", "", "  0.50" }
                                     << QList<QByteArray> { "", "  2.00", "", "  1.00", "", "  0.50" }
                                     << QList<QByteArray> { "", "  2.00", "", "  1.00", "", "  0.50" };
    }

    void profits()
    {
        QFETCH(int, mode);
        QFETCH(QList<QByteArray>, total);
        QFETCH(QList<QByteArray>, week);
        QFETCH(QList<QByteArray>, day);
        QFETCH(QList<QByteArray>, trade);
        C_PROFIT_MIN e(false);
        QVERIFY(load(e, payload("3;2330", 6, 0, twoWeeks()), stock));
        // The mode is set after the load, so the columns checked below must be recomputed for
        // records already held.
        e.setOrderMode(mode);
        QCOMPARE(column(e, 2), total);
        QCOMPARE(column(e, 3), week);
        QCOMPARE(column(e, 4), day);
        QCOMPARE(column(e, 5), trade);
        // The last running total, parsed as a number, must equal the last value of totals().
        QCOMPARE(e.totals().back(), total.back().trimmed().toDouble());
    }

    void gridTexts()
    {
        C_PROFIT_MIN e(false);
        // Three records on the 8th, one on the 9th, one without a time.
        const QByteArray records = record(at(2024, 1, 8, 9, 5), "B", "11", "9", "10.5", "10", "0")
            + record(at(2024, 1, 8, 9, 30), "BSX", "13", "11", "12.5", "0", "12.2")
            + record(at(2024, 1, 8, 13, 0), "", "13", "11", "12.5", "0", "0")
            + record(at(2024, 1, 9, 9, 5), "S", "13", "11", "12", "12.4", "0")
            + record(-1, "SB", "12", "10", "11", "0", "10.5");
        // Five records plus the header row make six rows.
        QVERIFY(load(e, payload("3;2330", 5, 0, records), stock));
        QCOMPARE(e.rows().size(), std::size_t(6));
        QCOMPARE(fromCodePage(e.rows()[0][7], false), QStringLiteral("轉折價"));
        const auto texts = [&](int c) {
            QStringList out;
            for (std::size_t r = 1; r < e.rows().size(); ++r)
                out << fromCodePage(e.rows()[r][std::size_t(c)], false);
            return out;
        };
        // Newest on top; within the 8th only its first and last rows show it.
        QCOMPARE(texts(0), (QStringList { "--/--", "24/01/09週2", "24/01/08週1", " ", "24/01/08週1" }));
        QCOMPARE(texts(1), (QStringList { "--:--", " 9:05", "13:00", " 9:30", " 9:05" }));
        // A record with an empty state shows a blank side.
        QCOMPARE(texts(6), (QStringList { "空平", "空", " ", "多平", "多" }));
        // Column 7 shows T, or A when T is "0". The timed record with both at 0 shows "0".
        QCOMPARE(texts(7), (QStringList { "10.5", "12.4", "0", "12.2", "10" }));
        // Each cell here equals (H + L) / 2 with two decimals, for example (11 + 9) / 2 = 10.00.
        // Column 9 repeats N as it was sent.
        QCOMPARE(texts(8), (QStringList { "  11.00", "  12.00", "  12.00", "  12.00", "  10.00" }));
        QCOMPARE(texts(9), (QStringList { "11", "12", "12.5", "12.5", "10.5" }));
        QCOMPARE(e.startLine(), QStringLiteral("起始:24/01/08週1  分決策:5"));
        // +3.60 equals the turning-price sum 2.20 + 1.40, reached with no mode set.
        QCOMPARE(e.resultLine(), QStringLiteral("績效:+3.60  交易次數:5"));

        C_PROFIT_MIN simplified(true);
        QVERIFY(load(simplified, payload("3;2330", 5, 0, records), stock));
        QCOMPARE(fromCodePage(simplified.rows()[2][0], true), QStringLiteral("24/01/09周2"));
    }

    // Rejected loads: the code or kind does not match the stock, the header announces one record
    // but sends none, the count is negative or above kMaxRecords, or start lies beyond count.
    void loadsThatAreNotTaken_data()
    {
        QTest::addColumn<QByteArray>("payload");
        const QByteArray one = record(at(2024, 1, 8, 9, 5), "B", "11", "9", "10.5", "10", "0");
        QTest::newRow("other code") << payload("3;1101", 1, 0, one);
        QTest::newRow("other kind") << payload("4;2330", 1, 0, one);
        QTest::newRow("header cut short") << QByteArray("3;2330;5;1;");
        QTest::newRow("negative count") << payload("3;2330", -1, 0, one);
        QTest::newRow("count past the limit") << payload("3;2330", C_PROFIT_MIN::kMaxRecords + 1, 0, one);
        QTest::newRow("start past the count") << payload("3;2330", 1, 2, one);
    }

    void loadsThatAreNotTaken()
    {
        QFETCH(QByteArray, payload);
        C_PROFIT_MIN e(false);
        // A good six-record set is loaded first. A rejected payload must leave both the rows and
        // the record count as they were.
        QVERIFY(load(e, ::payload("3;2330", 6, 0, twoWeeks()), stock));
        const auto before = e.rows();
        QVERIFY(!load(e, payload, stock));
        QCOMPARE(e.rows(), before);
        QCOMPARE(e.records().size(), std::size_t(6));
    }

    void continuedLoads()
    {
        C_PROFIT_MIN e(false);
        const QByteArray all = twoWeeks();
        // Splitting on ';' yields the six records plus a trailing empty piece. join adds the ';'
        // back to each record it takes.
        const QList<QByteArray> parts = all.split(';');
        const auto join = [&](int from, int to) {
            QByteArray out;
            for (int i = from; i < to; ++i)
                out += parts[i] + ';';
            return out;
        };
        // The first chunk already sizes the record list to the announced count of 6. The chunk
        // starting at 2 fills the rest, and the rows must then match a single load of the whole
        // set.
        QVERIFY(load(e, payload("3;2330", 6, 0, join(0, 2)), stock));
        QCOMPARE(e.records().size(), std::size_t(6));
        QVERIFY(load(e, payload("3;2330", 6, 2, join(2, 6)), stock));
        C_PROFIT_MIN whole(false);
        QVERIFY(load(whole, payload("3;2330", 6, 0, all), stock));
        QCOMPARE(e.rows(), whole.rows());
        // A start of 0 begins a new set.
        QVERIFY(load(e, payload("3;2330", 1, 0, join(0, 1)), stock));
        QCOMPARE(e.records().size(), std::size_t(1));
        QCOMPARE(e.rows().size(), std::size_t(2));
    }

    void longFieldsAreIgnored()
    {
        C_PROFIT_MIN e(false);
        // A close of 16 characters is dropped to empty, while a turning value of 15 characters is
        // kept whole.
        const QByteArray p = payload("3;2330", 1, 0, "t100,SB,N1234567890123456,T123456789.12345;");
        QVERIFY(load(e, p, stock));
        QCOMPARE(e.records()[0].close, QByteArray());
        QCOMPARE(e.records()[0].turning, QByteArray("123456789.12345"));
    }

    void chartShowsTheSeries()
    {
        C_PROFIT_MIN e(false);
        QVERIFY(load(e, payload("3;2330", 6, 0, twoWeeks()), stock));
        // The chart is drawn into a 120 by 80 image.
        QImage image(120, 80, QImage::Format_RGB32);
        e.DrawProfitChart(image);
        // The total line is red where it is above zero.
        bool red = false;
        // Scans for an exact pure red pixel and stops at the first one. The total line ends above
        // zero, so some red pixel must be present.
        for (int y = 0; y < image.height() && !red; ++y)
            for (int x = 0; x < image.width() && !red; ++x)
                red = image.pixel(x, y) == qRgb(255, 0, 0);
        QVERIFY(red);
    }
};

QTEST_GUILESS_MAIN(TestProfitMin)
#include "tst_profitmin.moc"
