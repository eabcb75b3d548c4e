// The minute chart's record, payload forms and cache file, fed with payloads
// from the simulated service's encoders.
#include "charts/C_K_CHART_MIN.h"
#include "feed/core/StockNameTable.h"
#include "foundation/EditionText.h"
#include "sim/SimMinuteBars.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace vxap;
using sim::SimMinuteBar;
using sim::SimMinuteBars;
using sim::SimMinuteHeader;

namespace {

// Code and sub-code are set separately so that bad sub-codes can be tested on their own, as
// cacheNamesCannotLeaveTheFolder does. Every record has decimals 2 and scale 100.
STOCK_NAME makeStock(const char* code, const char* subCode, quint16 kind, quint8 market)
{
    STOCK_NAME r = emptyStockName();
    STOCK_NAME::setText(r.code, STOCK_NAME::kSubCodeOffset, code);
    STOCK_NAME::setText(r.subCode(), STOCK_NAME::kSubCodeSize, subCode);
    STOCK_NAME::setText(r.name, STOCK_NAME::kNameSize, "n");
    r.kind = kind;
    r.market = market;
    r.decimals = 2;
    r.scale = 100;
    return r;
}

constexpr qint32 kNineAm = 1704186000; // 2024-01-02 09:00 UTC

// Bar i of a test series: prices and class values that tell the bars apart.
SimMinuteBar testBar(int i, qint32 time)
{
    SimMinuteBar b;
    b.time = time;
    b.open = 100 + i;
    b.high = 102 + i;
    b.low = 99 + i;
    b.close = 101 + i;
    b.retail = i;
    b.mid = 2 * i;
    b.big = 3 * i;
    b.mainForce = 4 * i;
    b.retailStorage = -i;
    b.midStorage = -2 * i;
    b.bigStorage = -3 * i;
    b.mainForceStorage = -4 * i;
    b.price = 100.5 + i;
    b.decision = 100 + i;
    b.navigation = 99.5 + i;
    b.storageValue = 1;
    b.storageTrend = 2;
    b.storageMove = 3;
    b.signal = i % 2 ? "LSS" : "B";
    b.note = "note " + QByteArray::number(i);
    return b;
}

// n bars a period apart, the last one the forecast bar.
QList<SimMinuteBar> series(int n, int period = 10)
{
    QList<SimMinuteBar> bars;
    for (int i = 0; i < n; ++i)
        bars.push_back(testBar(i, i == n - 1 ? -1 : kNineAm + i * period * 60));
    return bars;
}

// The serialised record, used to compare whole bars byte for byte.
QByteArray bytesOf(const MinuteBar& bar)
{
    QByteArray out(MinuteBar::kRecordSize, '\0');
    bar.toBytes(out.data());
    return out;
}

const MinuteBar& at(const C_K_CHART_MIN& e, int i)
{
    return e.bars()[std::size_t(i)];
}

} // namespace

// The table is built with flag true, and engine() passes true too. That is the simplified edition,
// whose forecast label fullLoadParsesEveryField checks.
class TestMinuteLoads : public QObject {
    Q_OBJECT

    StockNameTable table { true };
    const STOCK_NAME stock = makeStock("2330", "2330", 3, 1);
    const STOCK_NAME futures = makeStock("TX00", "TX00", 5, 2);

    // No image, period 10, and service version 1.19 unless a row asks for another.
    std::unique_ptr<C_K_CHART_MIN> engine(double version = 1.19)
    {
        auto e = std::make_unique<C_K_CHART_MIN>(nullptr, 10, true);
        e->setStockTable(&table);
        e->setServiceVersion(version);
        return e;
    }
    // The payload header carries the code and period 10, matching engine().
    static void load(C_K_CHART_MIN& e, const QByteArray& code, const QList<SimMinuteBar>& bars)
    {
        const QByteArray p = SimMinuteBars::fullPayload({ code, 10 }, 2, bars);
        e.LoadMinuteFull(p.constData(), int(p.size()), code);
    }
    static void live(C_K_CHART_MIN& e, const QByteArray& p, const QByteArray& code = "2330")
    {
        e.UpdateMinuteLive(p.constData(), int(p.size()), code);
    }

private Q_SLOTS:
    // Both records are written back to back into one buffer and must load completely.
    void initTestCase()
    {
        QByteArray records(2 * STOCK_NAME::kRecordSize, '\0');
        stock.toBytes(records.data());
        futures.toBytes(records.data() + STOCK_NAME::kRecordSize);
        QCOMPARE(table.loadRecordFile(records), StockNameTable::LoadOutcome::Completed);
    }

    // Pins the record layout: alertFlag at byte 1, open at 8, breakLevel at 88, mainForceStorage
    // at 172, the scratch area from 176, the note at 228 and markCode at 276. Reading the bytes
    // back and writing them again must give the same bytes.
    void recordBytesAreFixedAndLittleEndian()
    {
        MinuteBar b = zeroMinuteBar();
        b.alertFlag = 7;
        b.open = 1.5;
        b.breakLevel = -2.25;
        b.mainForceStorage = -3;
        b.markCode = 'U';
        STOCK_NAME::setText(b.note, MinuteBar::kNoteSize, "hello");
        b.scratch[224 - 176] = 9; // the trend colour byte is kept
        char bytes[MinuteBar::kRecordSize];
        b.toBytes(bytes);
        QCOMPARE(bytes[1], char(7));
        QCOMPARE(qFromLittleEndian<double>(bytes + 8), 1.5);
        QCOMPARE(qFromLittleEndian<double>(bytes + 88), -2.25);
        QCOMPARE(qFromLittleEndian<qint32>(bytes + 172), -3);
        QCOMPARE(QByteArray(bytes + 228), QByteArray("hello"));
        QCOMPARE(bytes[224], char(9));
        QCOMPARE(bytes[276], 'U');
        const MinuteBar r = MinuteBar::fromBytes(bytes);
        QCOMPARE(bytesOf(r), QByteArray(bytes, MinuteBar::kRecordSize));

        // Texts that fill their fields are cut inside them when read back.
        std::memset(bytes + 96, 'x', 24 + 16 + 8);
        std::memset(bytes + 228, 'y', 48);
        const MinuteBar cut = MinuteBar::fromBytes(bytes);
        QCOMPARE(qstrlen(cut.timeText), uint(MinuteBar::kTimeTextSize - 1));
        QCOMPARE(qstrlen(cut.priceText), uint(MinuteBar::kPriceTextSize - 1));
        QCOMPARE(qstrlen(cut.signalText), uint(MinuteBar::kSignalSize - 1));
        QCOMPARE(qstrlen(cut.note), uint(MinuteBar::kNoteSize - 1));
    }

    // Bar 1 of series(3): closeToDecision is close 102 − decision 101. The price 101.5 is shown
    // with the "%.2f" format. Bar 2, the forecast bar, gets the label in place of a time.
    void fullLoadParsesEveryField()
    {
        auto e = engine();
        load(*e, "2330", series(3));
        QCOMPARE(e->count(), 3);
        const MinuteBar& b = at(*e, 1);
        QCOMPARE(QByteArray(b.timeText), QByteArray("2024/01/02 09:10"));
        QCOMPARE(b.open, 101.0);
        QCOMPARE(b.high, 103.0);
        QCOMPARE(b.low, 100.0);
        QCOMPARE(b.close, 102.0);
        QCOMPARE(b.retailEnergy, 1);
        QCOMPARE(b.midEnergy, 2);
        QCOMPARE(b.bigEnergy, 3);
        QCOMPARE(b.mainForceEnergy, 4);
        QCOMPARE(b.retailStorage, -1);
        QCOMPARE(b.midStorage, -2);
        QCOMPARE(b.bigStorage, -3);
        QCOMPARE(b.mainForceStorage, -4);
        QCOMPARE(QByteArray(b.priceText), QByteArray("101.50"));
        QCOMPARE(b.decisionPrice, 101.0);
        QCOMPARE(b.closeToDecision, 1.0);
        QCOMPARE(b.navigationPrice, 100.5);
        QCOMPARE(QByteArray(b.signalText), QByteArray("LSS"));
        QCOMPARE(QByteArray(at(*e, 2).timeText), toCodePage(u"  ----预测----  "_qs, true));
        QCOMPARE(e->priceFormat(), QByteArray("%.2f"));
        QCOMPARE(e->displayCode(), QByteArray("2330"));
    }

    // The engine uses flag false, the traditional edition. The numeric code 2330 is not futures,
    // and the lettered TX00 is not numeric. No work folder is set, yet the cache load still sets
    // the class.
    void loadsClassifyTheStockAsTheDayChartDoes()
    {
        // Traditional edition: a numeric code, and a lettered one.
        auto e = std::make_unique<C_K_CHART_MIN>(nullptr, 10, false);
        e->setStockTable(&table);
        load(*e, "2330", series(3));
        QVERIFY(e->stockClass().numericCode);
        QVERIFY(!e->stockClass().futures);
        load(*e, "TX00", series(3));
        QVERIFY(!e->stockClass().numericCode);
        // The cache load classifies its stock, whether a file is there or not.
        e->LoadMinuteCache(stock);
        QVERIFY(e->stockClass().numericCode);
    }

    // The first visible bar is count − 61, never below 0: 100 → 39 and 62 → 1.
    void fullLoadView_data()
    {
        QTest::addColumn<int>("bars");
        QTest::addColumn<int>("firstVisible");
        QTest::newRow("100 bars: 61 in view") << 100 << 39;
        QTest::newRow("62 bars: 61 in view") << 62 << 1;
        QTest::newRow("61 bars: all in view") << 61 << 0;
        QTest::newRow("no bars") << 0 << 0;
    }
    void fullLoadView()
    {
        QFETCH(int, bars);
        QFETCH(int, firstVisible);
        auto e = engine();
        load(*e, "2330", series(bars));
        QCOMPARE(e->count(), bars);
        QCOMPARE(e->firstVisible(), firstVisible);
    }

    // At 1.19 the payload's period must equal the engine's 10, and 0 is rejected. At 1.18 the
    // period is not checked. The code must match the window code and be in the table, and a count
    // must be present and not negative: 0xFFFF is −1. A rejected load leaves kInitialBars bars.
    void payloadsForAnotherPeriodOrStock_data()
    {
        QTest::addColumn<double>("version");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("windowCode");
        QTest::addColumn<bool>("taken");
        const auto bars = series(3);
        QTest::newRow("1.19, same period")
            << 1.19 << SimMinuteBars::fullPayload({ "2330", 10 }, 2, bars) << QByteArray("2330") << true;
        QTest::newRow("1.19, other period")
            << 1.19 << SimMinuteBars::fullPayload({ "2330", 20 }, 2, bars) << QByteArray("2330") << false;
        QTest::newRow("1.19, no period field")
            << 1.19 << SimMinuteBars::fullPayload({ "2330", 0 }, 2, bars) << QByteArray("2330") << false;
        QTest::newRow("1.18 sends no period")
            << 1.18 << SimMinuteBars::fullPayload({ "2330", 0 }, 2, bars) << QByteArray("2330") << true;
        QTest::newRow("other window code")
            << 1.19 << SimMinuteBars::fullPayload({ "2330", 10 }, 2, bars) << QByteArray("1101") << false;
        QTest::newRow("code not in the table")
            << 1.19 << SimMinuteBars::fullPayload({ "9999", 10 }, 2, bars) << QByteArray("9999") << false;
        QTest::newRow("no count") << 1.19 << QByteArray("2330;10;2;") << QByteArray("2330") << false;
        QTest::newRow("negative count") << 1.19 << QByteArray("2330;10;2;\xff\xff", 12) << QByteArray("2330") << false;
    }
    void payloadsForAnotherPeriodOrStock()
    {
        QFETCH(double, version);
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, windowCode);
        QFETCH(bool, taken);
        auto e = engine(version);
        e->LoadMinuteFull(payload.constData(), int(payload.size()), windowCode);
        QCOMPARE(e->count(), taken ? 3 : C_K_CHART_MIN::kInitialBars);
    }

    // The cut ends 20 bytes into the binary part after bar 1's "LSS;" signal. All five announced
    // bars exist, bars 0 and 1 are filled, and the rest stay zero.
    void shortFullLoadKeepsWhatWasParsed()
    {
        auto e = engine();
        const QByteArray whole = SimMinuteBars::fullPayload({ "2330", 10 }, 2, series(5));
        // Cut inside the third bar's binary part: two bars are read, the
        // rest of the announced bars stay zero.
        const int cut = int(whole.indexOf("LSS;")) + 4 + 20;
        e->LoadMinuteFull(whole.constData(), cut, "2330");
        QCOMPARE(e->count(), 5);
        QCOMPARE(at(*e, 1).close, 102.0);
        QCOMPARE(at(*e, 2).close, 0.0);
        QCOMPARE(at(*e, 2).timeText[0], '\0');
    }

    // For kind 5, bar 1's big values are added to the main force: 4 + 3 energy, and −4 + −3
    // storage. The big fields are left 0. The live blocks for bars 5 and 6 land at index 2 (9:20)
    // and index 3, the forecast bar, and are folded the same way.
    void kindFiveFoldsBigInvestorsIntoTheMainForce()
    {
        auto e = engine();
        load(*e, "TX00", series(4));
        QVERIFY(e->foldsBigInvestors());
        const MinuteBar& b = at(*e, 1);
        QCOMPARE(b.bigEnergy, 0);
        QCOMPARE(b.mainForceEnergy, 4 + 3);
        QCOMPARE(b.bigStorage, 0);
        QCOMPARE(b.mainForceStorage, -4 - 3);
        // The live update folds too.
        QList<SimMinuteBar> blocks { testBar(5, kNineAm + 1200), testBar(6, -1) };
        live(*e, SimMinuteBars::livePayload({ "TX00", 10 }, blocks), "TX00");
        QCOMPARE(at(*e, 2).bigEnergy, 0);
        QCOMPARE(at(*e, 2).mainForceEnergy, 20 + 15);
        QCOMPARE(at(*e, 3).mainForceStorage, -24 - 18);

        auto plain = engine();
        load(*plain, "2330", series(4));
        QVERIFY(!plain->foldsBigInvestors());
        QCOMPARE(at(*plain, 1).bigEnergy, 3);
        QCOMPARE(at(*plain, 1).mainForceEnergy, 4);
    }

    // Bars 0..3 at 9:00, 9:10, 9:20 and the forecast bar. The first block
    // carries bar 1's time (older than the last real bar): the two-block
    // form writes it to the last real bar, the three-block form to the bar
    // before it.
    void liveFormFollowsTheLength_data()
    {
        // Payloads of up to 500 bytes are read as two blocks, and longer ones as three.
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("firstIndex");
        QTest::newRow("500 bytes: two blocks") << 500 << 2;
        QTest::newRow("501 bytes: three blocks") << 501 << 1;
    }
    void liveFormFollowsTheLength()
    {
        QFETCH(int, length);
        QFETCH(int, firstIndex);
        auto e = engine();
        load(*e, "2330", series(4));
        // The blocks are bar 50 at 9:10, bar 51 at 9:20 and the forecast bar 52. Their closes 151
        // and 152 show where the first two land.
        QByteArray p = SimMinuteBars::livePayload(
            { "2330", 10 }, { testBar(50, kNineAm + 600), testBar(51, kNineAm + 1200), testBar(52, -1) });
        p.resize(length); // the third block is cut: it is not read
        live(*e, p);
        QCOMPARE(e->count(), 4);
        QCOMPARE(at(*e, firstIndex).close, 151.0);
        QCOMPARE(at(*e, firstIndex + 1).close, 152.0);
        QCOMPARE(QByteArray(at(*e, firstIndex).priceText), QByteArray("150.50"));
        QCOMPARE(QByteArray(at(*e, firstIndex).note), QByteArray("note 50"));
        QCOMPARE(at(*e, firstIndex).storageMove, 3.0);
        QCOMPARE(at(*e, firstIndex).closeToDecision, 1.0);
        QCOMPARE(QByteArray(at(*e, firstIndex).signalText), QByteArray("B"));
        // The bar before the first block's is untouched.
        QCOMPARE(at(*e, firstIndex - 1).close, 101.0 + firstIndex - 1);
    }

    // The block's 9:30 is newer than the last real bar, 9:20. The bars move down by one, 9:00
    // drops out and the count stays 4. The new bar and the forecast bar take closes 161 and 162.
    void liveNewBarShiftsTheArray()
    {
        auto e = engine();
        load(*e, "2330", series(4)); // 9:00, 9:10, 9:20, forecast
        live(*e, SimMinuteBars::livePayload({ "2330", 10 }, { testBar(60, kNineAm + 1800), testBar(61, -1) }));
        QCOMPARE(e->count(), 4);
        QCOMPARE(QByteArray(at(*e, 0).timeText), QByteArray("2024/01/02 09:10")); // 9:00 dropped out
        QCOMPARE(QByteArray(at(*e, 1).timeText), QByteArray("2024/01/02 09:20"));
        QCOMPARE(QByteArray(at(*e, 2).timeText), QByteArray("2024/01/02 09:30"));
        QCOMPARE(at(*e, 2).close, 161.0);
        QCOMPARE(at(*e, 3).close, 162.0);
    }

    // A bar closes: the three blocks are its final values, the new bar and
    // the forecast bar. The closed bar is updated in place, the new one
    // moves the bars on by one.
    void liveThreeBlocksCloseABarAndStartTheNext()
    {
        auto e = engine();
        load(*e, "2330", series(4)); // 9:00, 9:10, 9:20, forecast
        const QByteArray p = SimMinuteBars::livePayload(
            { "2330", 10 }, { testBar(90, kNineAm + 1200), testBar(91, kNineAm + 1800), testBar(92, -1) });
        QVERIFY(p.size() > C_K_CHART_MIN::kTwoBlockLimit);
        live(*e, p);
        QCOMPARE(e->count(), 4);
        // The 9:20 bar moves to index 1 carrying the closed values (191). The new 9:30 bar takes
        // index 2 and the forecast bar index 3.
        QCOMPARE(QByteArray(at(*e, 0).timeText), QByteArray("2024/01/02 09:10"));
        QCOMPARE(QByteArray(at(*e, 1).timeText), QByteArray("2024/01/02 09:20"));
        QCOMPARE(at(*e, 1).close, 191.0);
        QCOMPARE(QByteArray(at(*e, 2).timeText), QByteArray("2024/01/02 09:30"));
        QCOMPARE(at(*e, 2).close, 192.0);
        QCOMPARE(at(*e, 3).close, 193.0);
    }

    void liveBlocksPastTheArrayAreNotRead()
    {
        // Three whole blocks whose first is the last real bar: it and the
        // forecast bar are updated, the third would land past the array.
        auto e = engine();
        load(*e, "2330", series(4));
        const QByteArray p = SimMinuteBars::livePayload(
            { "2330", 10 }, { testBar(70, kNineAm + 1200), testBar(71, -1), testBar(72, -1) });
        QVERIFY(p.size() > C_K_CHART_MIN::kTwoBlockLimit);
        live(*e, p);
        QCOMPARE(e->count(), 4);
        // Bar 1 keeps its loaded close, 102.
        QCOMPARE(at(*e, 1).close, 102.0);
        QCOMPARE(at(*e, 2).close, 171.0);
        QCOMPARE(at(*e, 3).close, 172.0);
    }

    // Each row's payload must leave every loaded close at 101 + i: only two bars loaded, another
    // code, another period, or a block too short to hold a time.
    void liveUpdateIgnored_data()
    {
        QTest::addColumn<int>("bars");
        QTest::addColumn<QByteArray>("payload");
        const QByteArray blocks = SimMinuteBars::liveBlock(testBar(80, kNineAm + 1200));
        QTest::newRow("two bars only") << 2 << "2330;10;" + blocks + blocks;
        QTest::newRow("other stock") << 4 << "1101;10;" + blocks + blocks;
        QTest::newRow("other period") << 4 << "2330;20;" + blocks + blocks;
        QTest::newRow("no time") << 4 << QByteArray("2330;10;\1\2");
    }
    void liveUpdateIgnored()
    {
        QFETCH(int, bars);
        QFETCH(QByteArray, payload);
        auto e = engine();
        load(*e, "2330", series(bars));
        live(*e, payload);
        QCOMPARE(e->count(), bars);
        for (int i = 0; i < bars; ++i)
            QCOMPARE(at(*e, i).close, 101.0 + i);
    }

    // The count is two little-endian bytes, then one "note,value,trend,move;" entry per bar from
    // bar 0 on. A single redraw follows the load.
    void storageFillsBarsInOrder()
    {
        auto e = engine();
        load(*e, "2330", series(3));
        int redraws = 0;
        e->setDrawPass([&] { ++redraws; });
        const QByteArray p = "2330;10;" + QByteArray("\3\0", 2) + "first,1.5,-2,0.25;only note,7;third,1,2,3;";
        e->LoadMinuteStorage(p.constData(), int(p.size()));
        QCOMPARE(redraws, 1);
        QCOMPARE(QByteArray(at(*e, 0).note), QByteArray("first"));
        QCOMPARE(at(*e, 0).storageValue, 1.5);
        QCOMPARE(at(*e, 0).storageTrend, -2.0);
        QCOMPARE(at(*e, 0).storageMove, 0.25);
        // Fewer than three numbers: only the note.
        QCOMPARE(QByteArray(at(*e, 1).note), QByteArray("only note"));
        QCOMPARE(at(*e, 1).storageValue, 0.0);
        QCOMPARE(at(*e, 2).storageMove, 3.0);
    }

    // Any of these drops the whole payload, so every note stays empty. A count of 4 is more than
    // the 3 loaded bars.
    void storageDropped_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("more bars than the engine holds") << "2330;10;" + QByteArray("\4\0", 2) + "a,1,2,3;";
        QTest::newRow("other code") << "1101;10;" + QByteArray("\1\0", 2) + "a,1,2,3;";
        QTest::newRow("other period") << "2330;20;" + QByteArray("\1\0", 2) + "a,1,2,3;";
        QTest::newRow("no count") << QByteArray("2330;10;");
    }
    void storageDropped()
    {
        QFETCH(QByteArray, payload);
        auto e = engine();
        load(*e, "2330", series(3));
        e->LoadMinuteStorage(payload.constData(), int(payload.size()));
        for (const MinuteBar& b : e->bars())
            QCOMPARE(b.note[0], '\0');
    }

    // "tx00" matches the loaded TX00, so code matching ignores case.
    void storageCodeIgnoresCase()
    {
        auto e = engine();
        load(*e, "TX00", series(3));
        const QByteArray p = "tx00;10;" + QByteArray("\1\0", 2) + "a,1,2,3;";
        e->LoadMinuteStorage(p.constData(), int(p.size()));
        QCOMPARE(QByteArray(at(*e, 0).note), QByteArray("a"));
    }

    // The storage load with saving on writes the cache into the period's folder, MIN10, as one
    // file of a 12-byte header plus 70 × 280-byte records. A fresh engine reads it back with the
    // first visible bar at 70 − 61 = 9, decimals 2 and identical bytes. An engine of period 20
    // looks in its own folder and finds nothing.
    void cacheRoundTripsThroughThePeriodFolder()
    {
        QTemporaryDir dir;
        auto e = engine();
        e->setWorkFolder(dir.path());
        e->setSaveInfo(true);
        load(*e, "2330", series(70));
        // Storage values while saving is on write the file.
        const QByteArray p = "2330;10;" + QByteArray("\1\0", 2) + "saved,1,2,3;";
        e->LoadMinuteStorage(p.constData(), int(p.size()));
        const QString path = dir.filePath(u"MIN10/312330"_qs);
        QCOMPARE(e->MinuteCacheFile(), path);
        QVERIFY(QFile::exists(path));
        QCOMPARE(QFileInfo(path).size(), qint64(12 + 70 * 280));
        QCOMPARE(QDir(dir.filePath(u"MIN10"_qs)).entryList(QDir::Files), QStringList { u"312330"_qs });

        auto r = engine();
        r->setWorkFolder(dir.path());
        r->clear();
        int redraws = 0;
        r->setDrawPass([&] { ++redraws; });
        QVERIFY(r->LoadMinuteCache(stock));
        QCOMPARE(redraws, 1);
        QCOMPARE(r->count(), 70);
        QCOMPARE(r->firstVisible(), 9);
        QCOMPARE(r->decimals(), 2);
        for (int i = 0; i < 70; ++i)
            QCOMPARE(bytesOf(at(*r, i)), bytesOf(at(*e, i)));
        QCOMPARE(QByteArray(at(*r, 0).note), QByteArray("saved"));

        // Another period reads its own folder.
        auto other = std::make_unique<C_K_CHART_MIN>(nullptr, 20, true);
        other->setStockTable(&table);
        other->setWorkFolder(dir.path());
        QVERIFY(!other->LoadMinuteCache(stock));
    }

    void badCacheFilesAreIgnored_data()
    {
        QTest::addColumn<QByteArray>("file");
        // A well-formed two-bar file: it opens with the tag 1.03 as a little-endian double and is
        // exactly 12 + 2 × 280 bytes. Each row breaks the size or the tag.
        QByteArray good(12 + 2 * 280, '\0');
        qToLittleEndian<double>(1.03, good.data());
        QByteArray wrongTag = good;
        qToLittleEndian<double>(1.08, wrongTag.data());
        QTest::newRow("one byte over") << good + 'x';
        QTest::newRow("one byte short") << good.chopped(1);
        QTest::newRow("header only, short") << good.left(11);
        QTest::newRow("other tag") << wrongTag;
        QTest::newRow("empty") << QByteArray();
    }
    void badCacheFilesAreIgnored()
    {
        QFETCH(QByteArray, file);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(u"MIN10"_qs));
        QFile f(dir.filePath(u"MIN10/312330"_qs));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
        f.close();
        auto e = engine();
        e->setWorkFolder(dir.path());
        int redraws = 0;
        e->setDrawPass([&] { ++redraws; });
        QVERIFY(!e->LoadMinuteCache(stock));
        // A rejected file leaves the engine's initial bars in place.
        QCOMPARE(e->count(), C_K_CHART_MIN::kInitialBars);
        QCOMPARE(redraws, 1); // the file opened: the chart is redrawn either way
    }

    // Sub-codes containing "..", a slash or a backslash give no file name. Load and save both
    // fail, and the folder stays empty.
    void cacheNamesCannotLeaveTheFolder()
    {
        QTemporaryDir dir;
        for (const char* sub : { "../x", "a/b", "..", "a\\b" }) {
            auto e = engine();
            e->setWorkFolder(dir.path());
            const STOCK_NAME bad = makeStock("ZZZ", sub, 3, 1);
            QVERIFY(!e->LoadMinuteCache(bad));
            QVERIFY2(e->MinuteCacheFile().isEmpty(), sub);
            QVERIFY(!e->SaveMinuteCache());
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }
};

// No GUI application object is needed for these loads.
QTEST_GUILESS_MAIN(TestMinuteLoads)
#include "tst_minuteloads.moc"
