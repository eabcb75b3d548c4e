// The tick chart's payload forms (full and live trend payloads, the small
// chart's halves), its quote values and change counters, and its cache file,
// fed with payloads from the simulated service's encoder.
#include "charts/C_TICK_CHART.h"
#include "feed/core/StockNameTable.h"
#include "sim/SimTicks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace vxap;
using namespace vxap::sim;

namespace {

STOCK_NAME makeStock(const char* code, const char* subCode, quint16 kind, quint8 market)
{
    // The code is written with kSubCodeOffset as its length, so it fills the code field up to
    // where the sub code begins. Every record gets two decimals and a scale of 100.
    STOCK_NAME r = emptyStockName();
    STOCK_NAME::setText(r.code, STOCK_NAME::kSubCodeOffset, code);
    STOCK_NAME::setText(r.subCode(), STOCK_NAME::kSubCodeSize, subCode);
    STOCK_NAME::setText(r.name, STOCK_NAME::kNameSize, "NAME");
    r.kind = kind;
    r.market = market;
    r.decimals = 2;
    r.scale = 100;
    return r;
}

// A quote whose every value is distinct, so a field read into the wrong
// slot shows.
SimTickQuote sampleQuote()
{
    SimTickQuote q;
    q.sequence = 77;
    // Each slot gets 100 + k, plus 0.25 for odd k: slot 8 is 108 and slot 15 is 115.25. The volume
    // and turnover slots are then overwritten with 1000 + k, so slot 11 holds 1011 and slot 33
    // holds 1033.
    for (int k = 1; k <= 35; ++k)
        q.k[std::size_t(k)] = 100 + k + (k % 2 ? 0.25 : 0.0);
    // Volumes and turnover are integers on the wire.
    for (int k : { 3, 4, 11, 12, 14, 16, 18, 20, 21, 23, 25, 27, 29, 31, 32, 33 })
        q.k[std::size_t(k)] = 1000 + k;
    return q;
}

QList<SimTick> sampleTicks(int n)
{
    QList<SimTick> ticks;
    for (int i = 0; i < n; ++i)
        ticks.append({ 32400 + 60 * i, 101.5f + float(i), 101.25f, quint32(10 + i) });
    return ticks;
}

} // namespace

class TestTickLoads : public QObject {
    Q_OBJECT

    StockNameTable table { true };
    // These records cover the kinds and markets the turnover test distinguishes. The sub code
    // "../x" gives the refused cache name.
    const STOCK_NAME listed = makeStock("2330", "2330", 1, 0);
    const STOCK_NAME future = makeStock("AFUT", "TXF", 5, 1);
    const STOCK_NAME kindThree = makeStock("3001", "3001", 3, 2);
    const STOCK_NAME otherMarket = makeStock("6001", "6001", 2, 1);
    const STOCK_NAME unsafe = makeStock("9999", "../x", 1, 0);

    // Every engine shares the member table, which is loaded once in initTestCase and lives as long
    // as the test object.
    std::unique_ptr<C_TICK_CHART> engine(C_TICK_CHART::Mode mode = C_TICK_CHART::Full)
    {
        auto e = std::make_unique<C_TICK_CHART>(mode, false);
        e->setStockTable(&table);
        return e;
    }
    static bool load(C_TICK_CHART& e, const QByteArray& p, QByteArrayView windowCode = {})
    {
        // An empty window code is the default; droppedPayloads shows that a non-empty code
        // different from the payload's makes the load fail.
        return e.LoadTicks(p.constData(), int(p.size()), windowCode);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QByteArray records;
        for (const STOCK_NAME& s : { listed, future, kindThree, otherMarket, unsafe }) {
            QByteArray r(STOCK_NAME::kRecordSize, '\0');
            s.toBytes(r.data());
            records += r;
        }
        // The five records are serialised the same way as in the drawing test, and the table must
        // report the load as Completed.
        QCOMPARE(table.loadRecordFile(records), StockNameTable::LoadOutcome::Completed);
    }

    void fullLoadReadsEveryQuoteFieldInItsSlot()
    {
        auto e = engine();
        const SimTickQuote q = sampleQuote();
        QVERIFY(load(*e, tickFullPayload("2330", q, 10, sampleTicks(3)), "2330"));
        const TickQuote& got = e->series().quote;
        QCOMPARE(got.sequence(), 77);
        for (int k = 1; k <= 35; ++k) {
            // Slots 2 and 11 are not copied: the change is derived and the turnover is scaled, and
            // both are checked after the loop.
            if (k == 2 || k == 11)
                continue;
            QVERIFY2(got.value(k) == q.k[std::size_t(k)], qPrintable(QString::number(k)));
            // A full load marks every value as changed, the first time as on a reload.
            QCOMPARE(got.changeCounter(k), TickQuote::kChanged);
        }
        // The change is derived, the turnover scaled to its unit.
        QCOMPARE(got.value(2), q.k[1] - q.k[8]);
        QCOMPARE(got.value(11), 1011.0 * 10000);
        QCOMPARE(QByteArray(got.stock().codeText()), QByteArray("2330"));
        // 2330 is all digits and flags the series as numeric; AFUT does not, as
        // anotherStockClearsTheQuote shows.
        QVERIFY(e->series().numericCode);
    }

    void fullLoadReadsTicksRoundedToFiveDecimals()
    {
        auto e = engine();
        QList<SimTick> ticks = sampleTicks(3);
        // 12.345671f is stored as a float; read back rounded to five decimals, it must equal the
        // double 12.34567.
        ticks[1].price = 12.345671f; // a float that is not 12.34567 exactly
        QVERIFY(load(*e, tickFullPayload("2330", sampleQuote(), 10, ticks)));
        const TickSeries& s = e->series();
        // The tick array is sized to the expected count of 10, while count holds the 3 ticks
        // actually read. A full load also sets the series to follow its latest tick.
        QCOMPARE(int(s.ticks.size()), 10);
        QCOMPARE(s.count, 3);
        QVERIFY(s.followLatest);
        QCOMPARE(s.ticks[0].time, 32400);
        QCOMPARE(s.ticks[0].price, 101.5);
        QCOMPARE(s.ticks[0].average, 101.25);
        QCOMPARE(s.ticks[2].volume, 12u);
        QCOMPARE(s.ticks[1].price, 12.34567);
    }

    void turnoverUnitFollowsKindAndMarket_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<double>("turnover");
        // The unit is 10000 for kind 1 on market 0 and for kind 3 on any market, and 100 for kind
        // 2 on market 1 and for kind 5.
        QTest::newRow("kind 1 market 0") << QByteArray("2330") << 1011.0 * 10000;
        QTest::newRow("kind 3 any market") << QByteArray("3001") << 1011.0 * 10000;
        QTest::newRow("kind 2 market 1") << QByteArray("6001") << 1011.0 * 100;
        QTest::newRow("kind 5") << QByteArray("AFUT") << 1011.0 * 100;
    }
    void turnoverUnitFollowsKindAndMarket()
    {
        QFETCH(QByteArray, code);
        QFETCH(double, turnover);
        auto e = engine();
        QVERIFY(load(*e, tickFullPayload(code, sampleQuote(), 4, sampleTicks(1))));
        QCOMPARE(e->series().quote.value(11), turnover);
    }

    void changeCountersMarkOnlyChangedValues()
    {
        auto e = engine();
        SimTickQuote q = sampleQuote();
        QVERIFY(load(*e, tickFullPayload("2330", q, 4, sampleTicks(1))));
        TickQuote& quote = e->series().quote;
        for (int k = 1; k <= 35; ++k)
            quote.setChangeCounter(k, 0);
        q.k[9] += 0.5; // best bid moves, and with it nothing else
        QVERIFY(load(*e, tickFullPayload("2330", q, 4, sampleTicks(1))));
        for (int k = 1; k <= 35; ++k)
            QCOMPARE(quote.changeCounter(k), k == 9 ? TickQuote::kChanged : 0);
    }

    void changeIsZeroWithoutBothPrices()
    {
        auto e = engine();
        SimTickQuote q = sampleQuote();
        // A close of 0 makes the change 0, rather than the last price itself.
        q.k[8] = 0;
        QVERIFY(load(*e, tickFullPayload("2330", q, 4, {})));
        QCOMPARE(e->series().quote.value(2), 0.0);
    }

    void droppedPayloads_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("windowCode");
        const QByteArray good = tickFullPayload("2330", sampleQuote(), 4, sampleTicks(2));
        QTest::newRow("other window code") << good << QByteArray("2317");
        // 1111 is not in the table. The next two rows have no ';' after the code and after the
        // quote text respectively.
        QTest::newRow("unknown stock") << tickFullPayload("1111", sampleQuote(), 4, sampleTicks(2)) << QByteArray();
        QTest::newRow("no code terminator") << QByteArray("2330") << QByteArray();
        QTest::newRow("quote without terminator") << QByteArray("2330;77,1,2,3") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void droppedPayloads()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, windowCode);
        auto e = engine();
        QVERIFY(!load(*e, payload, windowCode));
        // No ticks survive a refused payload.
        QCOMPARE(e->series().count, 0);
    }

    void missingQuoteFieldsBeforeAndFromK15_data()
    {
        QTest::addColumn<int>("optional");
        QTest::addColumn<int>("dropRequired"); // required fields cut from the end
        QTest::addColumn<int>("ticks");
        QTest::addColumn<double>("k15");
        QTest::newRow("all fields") << 22 << 0 << 2 << 115.25;
        QTest::newRow("stops at k15, ticks still read") << 0 << 0 << 2 << 0.0;
        QTest::newRow("k14 missing drops the ticks") << 0 << 1 << 0 << 0.0;
    }
    void missingQuoteFieldsBeforeAndFromK15()
    {
        QFETCH(int, optional);
        QFETCH(int, dropRequired);
        QFETCH(int, ticks);
        QFETCH(double, k15);
        SimTickQuote q = sampleQuote();
        // With optionalFields at 0 the quote text stops before slot 15. Each dropRequired then
        // cuts one more field from the end, starting with slot 14.
        q.optionalFields = optional;
        QByteArray quoteText = tickQuoteText(q);
        for (int i = 0; i < dropRequired; ++i)
            quoteText.truncate(quoteText.lastIndexOf(','));
        // The hand-built payload is code;quote;…,expected;tick count;records, with 4 slots
        // expected and 2 ticks.
        const QByteArray p = "2330;" + quoteText + ";2,4;2;" + tickRecords(sampleTicks(2));
        auto e = engine();
        // The result is ignored because the rows differ in whether the load succeeds; the tick
        // count and slot values are checked instead.
        load(*e, p);
        QCOMPARE(e->series().count, ticks);
        QCOMPARE(e->series().quote.value(15), k15);
        QCOMPARE(e->series().quote.value(8), q.k[8]); // read before the gap
    }

    void liveUpdateWritesSlotAndGrowsKeepingTicks()
    {
        auto e = engine();
        QVERIFY(load(*e, tickFullPayload("2330", sampleQuote(), 4, sampleTicks(3))));
        const SimTick fresh { 40000, 99.5f, 100.0f, 7 };
        // The live payload writes its tick at index n − 1 and sets the count to n: n = 4 puts the
        // tick at index 3.
        QVERIFY(load(*e, tickLivePayload("2330", sampleQuote(), 4, 4, fresh)));
        QCOMPARE(e->series().count, 4);
        QCOMPARE(e->series().ticks[3].price, 99.5);
        // A larger expected count grows the array and keeps what it holds.
        QVERIFY(load(*e, tickLivePayload("2330", sampleQuote(), 8, 6, fresh)));
        QCOMPARE(int(e->series().ticks.size()), 8);
        QCOMPARE(e->series().count, 6);
        QCOMPARE(e->series().ticks[0].price, 101.5);
        QCOMPARE(e->series().ticks[5].time, 40000);
    }

    void liveUpdateBeyondTheArrayReadsNothing()
    {
        auto e = engine();
        QVERIFY(load(*e, tickFullPayload("2330", sampleQuote(), 4, sampleTicks(3))));
        // n = 5 would write index 4 of a 4-slot array, so nothing is written and the count stays
        // 3. The load still reports success.
        QVERIFY(load(*e, tickLivePayload("2330", sampleQuote(), 4, 5, { 40000, 1.0f, 1.0f, 1 })));
        QCOMPARE(e->series().count, 3);
        QCOMPARE(int(e->series().ticks.size()), 4);
        QCOMPARE(e->series().ticks[3].time, 0);
    }

    void fullLoadLargerThanTheArrayReadsNothing()
    {
        auto e = engine();
        // Three ticks do not fit an expected count of 2, so none are read, though the payload is
        // accepted.
        QVERIFY(load(*e, tickFullPayload("2330", sampleQuote(), 2, sampleTicks(3))));
        QCOMPARE(e->series().count, 0);
    }

    void truncatedTicksAndHugeCountsAreSafe_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("count");
        const QByteArray full = tickFullPayload("2330", sampleQuote(), 4, sampleTicks(3));
        // Cutting the final byte leaves the last tick record incomplete, so only the first two are
        // kept.
        QTest::newRow("last tick cut") << full.left(full.size() - 1) << 2;
        const QByteArray head = "2330;" + tickQuoteText(sampleQuote());
        // The array must not grow to the claimed count; size stays at most 4 for every row.
        QTest::newRow("expected count past the limit") << head + ";2,2000000000;1;" + tickRecords(sampleTicks(1)) << 0;
        QTest::newRow("negative expected count") << head + ";2,-5;1;" + tickRecords(sampleTicks(1)) << 0;
        QTest::newRow("negative tick count") << head + ";2,4;-1;" << 0;
    }
    void truncatedTicksAndHugeCountsAreSafe()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, count);
        auto e = engine();
        load(*e, payload);
        QCOMPARE(e->series().count, count);
        QVERIFY(e->series().ticks.size() <= 4);
    }

    void anotherStockClearsTheQuote()
    {
        auto e = engine();
        QVERIFY(load(*e, tickFullPayload("2330", sampleQuote(), 4, {})));
        SimTickQuote q;
        q.optionalFields = 0;
        // Slot 33 held 1033 from sampleQuote. The AFUT quote sends no optional fields, so the slot
        // reads 0 instead of keeping the previous stock's value.
        q.k[8] = 50;
        QVERIFY(load(*e, tickFullPayload("AFUT", q, 4, {})));
        QCOMPARE(e->series().quote.value(33), 0.0); // not sent, the old value gone
        QVERIFY(!e->series().numericCode);
    }

    void smallTicksLoadTheirHalf_data()
    {
        QTest::addColumn<int>("half");
        QTest::addColumn<int>("loaded");
        QTest::newRow("half 0: upper") << 0 << int(C_TICK_CHART::Upper);
        QTest::newRow("half 1: lower") << 1 << int(C_TICK_CHART::Lower);
        // Half 7, like half 1, goes to the lower series.
        QTest::newRow("half 7: lower") << 7 << int(C_TICK_CHART::Lower);
    }
    void smallTicksLoadTheirHalf()
    {
        QFETCH(int, half);
        QFETCH(int, loaded);
        auto e = engine(C_TICK_CHART::Small);
        const SimTickQuote q = sampleQuote();
        const QByteArray p = smallTickPayload(3, half, "2330", q, 5, sampleTicks(2));
        QVERIFY(e->LoadSmallTicks(p.constData(), int(p.size())));
        const TickSeries& s = e->series(C_TICK_CHART::Half(loaded));
        const TickSeries& other = e->series(C_TICK_CHART::Half(1 - loaded));
        QCOMPARE(s.count, 2);
        QCOMPARE(other.count, 0);
        for (int k : { 8, 7, 5, 6, 1, 4, 3, 34, 35, 30 })
            QCOMPARE(s.quote.value(k), q.k[std::size_t(k)]);
        QCOMPARE(s.quote.value(11), 1011.0 * 10000);
        // The small quote carries only some slots; slot 9 is not among them and reads 0.
        QCOMPARE(s.quote.value(9), 0.0); // not in the small quote
        QCOMPARE(s.ticks[1].price, 102.5);
    }

    void cacheRoundTrip_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("half");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("header");
        // The full chart and the upper half share a file layout and header size; the lower half
        // adds a ".dn" suffix and a header 16 bytes longer.
        QTest::newRow("full chart") << int(C_TICK_CHART::Full) << 0 << QStringLiteral("TICK/102330") << 832;
        QTest::newRow("small upper") << int(C_TICK_CHART::Small) << 0 << QStringLiteral("TICK/102330.up") << 832;
        QTest::newRow("small lower") << int(C_TICK_CHART::Small) << 1 << QStringLiteral("TICK/102330.dn") << 848;
    }
    void cacheRoundTrip()
    {
        QFETCH(int, mode);
        QFETCH(int, half);
        QFETCH(QString, name);
        QFETCH(int, header);
        QTemporaryDir dir;
        auto e = engine(C_TICK_CHART::Mode(mode));
        e->setWorkFolder(dir.path());
        const SimTickQuote q = sampleQuote();
        const QByteArray p = mode == C_TICK_CHART::Full ? tickFullPayload("2330", q, 9, sampleTicks(3))
                                                        : smallTickPayload(1, half, "2330", q, 9, sampleTicks(3));
        QVERIFY(mode == C_TICK_CHART::Full ? load(*e, p) : e->LoadSmallTicks(p.constData(), int(p.size())));
        const auto h = C_TICK_CHART::Half(half);
        QVERIFY(e->SaveTickCache(h));
        QFile file(dir.filePath(name));
        // Each tick takes 40 bytes after the header: 832 + 3 × 40 = 952 bytes for the full chart.
        QCOMPARE(file.size(), qint64(header + 3 * 40));

        auto back = engine(C_TICK_CHART::Mode(mode));
        back->setWorkFolder(dir.path());
        // A second engine reads the file from the same folder, so every value checked comes from
        // the file and not from the first engine's memory.
        QVERIFY(back->LoadTickCache(listed, h));
        const TickSeries& s = back->series(h);
        QCOMPARE(s.count, 3);
        QCOMPARE(s.ticks[2].price, 103.5);
        QCOMPARE(s.ticks[2].volume, 12u);
        QCOMPARE(s.quote.value(8), q.k[8]);
        QCOMPARE(s.quote.value(35), q.k[35]);
        QCOMPARE(s.quote.sequence(), 77);
        QCOMPARE(QByteArray(s.stock().codeText()), QByteArray("2330"));
    }

    void damagedCacheFilesAreRefused_data()
    {
        QTest::addColumn<int>("cut");
        QTest::addColumn<double>("tag");
        QTest::addColumn<bool>("taken");
        // Each row removes cut bytes from the end and writes tag as a little-endian double over
        // the first 8 bytes. Writing 1.04 keeps a file the loader takes, while 1.08 is refused.
        // Cutting 120 bytes removes exactly the three 40-byte records; cutting 121 also eats into
        // the header.
        QTest::newRow("intact") << 0 << 1.04 << true;
        QTest::newRow("one byte short") << 1 << 1.04 << false;
        QTest::newRow("half a record") << 20 << 1.04 << false;
        QTest::newRow("only the header") << 120 << 1.04 << true;
        QTest::newRow("shorter than the header") << 121 << 1.04 << false;
        QTest::newRow("day cache tag") << 0 << 1.08 << false;
    }
    void damagedCacheFilesAreRefused()
    {
        QFETCH(int, cut);
        QFETCH(double, tag);
        QFETCH(bool, taken);
        QTemporaryDir dir;
        auto e = engine();
        e->setWorkFolder(dir.path());
        QVERIFY(load(*e, tickFullPayload("2330", sampleQuote(), 9, sampleTicks(3))));
        QVERIFY(e->SaveTickCache());
        QFile file(dir.filePath(QStringLiteral("TICK/102330")));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        bytes.chop(cut);
        qToLittleEndian<double>(tag, bytes.data());
        // The file is truncated to zero and rewritten in place with the altered bytes, so no stale
        // tail survives.
        QVERIFY(file.resize(0) && file.seek(0) && file.write(bytes) == bytes.size());
        file.close();
        auto back = engine();
        back->setWorkFolder(dir.path());
        QCOMPARE(back->LoadTickCache(listed), taken);
        // An accepted file keeps 3 − cut / 40 ticks: 3 when intact and 0 with only the header.
        QCOMPARE(back->series().count, taken ? (3 - cut / 40) : 0);
    }

    void cacheNameThatCouldLeaveTheFolderIsRefused()
    {
        QTemporaryDir dir;
        auto e = engine();
        e->setWorkFolder(dir.path());
        // The stock whose sub code holds "../x" gets an empty cache path, so saving and loading
        // both fail without touching the disk.
        QVERIFY(load(*e, tickFullPayload("9999", sampleQuote(), 4, sampleTicks(1))));
        QVERIFY(e->TickCacheFile().isEmpty());
        QVERIFY(!e->SaveTickCache());
        QVERIFY(!e->LoadTickCache(unsafe));
    }
};

// No drawing happens here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestTickLoads)
#include "tst_tickloads.moc"
