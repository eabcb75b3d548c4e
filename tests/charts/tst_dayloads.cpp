// The day chart's payload forms, storing rules, labels and cache file, fed
// with payloads built byte by byte here.
#include "charts/C_K_CHART.h"
#include "feed/core/StockNameTable.h"
#include "foundation/EditionText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace vxap;

namespace {

// Builds a name-table record for the tests. The scale becomes ten to the power d, so d = 2 gives
// 100, which matches the checks below where N1000 with two decimals reads as 10.0.
STOCK_NAME makeStock(const char* code, const char* subCode, const char* name, quint16 kind, quint8 market, int d)
{
    STOCK_NAME r = emptyStockName();
    // The code text is written with kSubCodeOffset as its size, so it is bounded by where the
    // sub-code field begins.
    STOCK_NAME::setText(r.code, STOCK_NAME::kSubCodeOffset, code);
    STOCK_NAME::setText(r.subCode(), STOCK_NAME::kSubCodeSize, subCode);
    STOCK_NAME::setText(r.name, STOCK_NAME::kNameSize, name);
    r.kind = kind;
    r.market = market;
    r.decimals = quint8(d);
    r.scale = 1;
    for (int i = 0; i < d; ++i)
        r.scale *= 10;
    return r;
}

// Appends the bytes of v in little-endian order whatever the host order is, so every payload built
// here has one fixed layout. T must be a type that qToLittleEndian accepts.
template <typename T> void put(QByteArray& out, T v)
{
    char b[sizeof(T)];
    qToLittleEndian<T>(v, b);
    out.append(b, sizeof b);
}

// Payload code 0: one bar with its four text fields.
struct FullBar {
    // Written by fullPayload in this order: time, the four prices, then volume.
    qint32 time;
    double open, high, low, close;
    quint32 volume;
    // Appended raw after the volume with no length prefix, so its semicolons alone delimit the
    // four fields.
    QByteArray texts; // "ref;decision;navigation;signals;"
};
// The header is the code, ';', the decimals as text, ';', then a 16-bit little-endian count. n is
// written as given and need not match bars.size(), which lets tests announce counts that are zero,
// negative or larger than the bars carried.
QByteArray fullPayload(const QByteArray& code, int decimals, qint16 n, const std::vector<FullBar>& bars)
{
    QByteArray p = code + ';' + QByteArray::number(decimals) + ';';
    put<qint16>(p, n);
    for (const FullBar& b : bars) {
        put<qint32>(p, b.time);
        put<double>(p, b.open);
        put<double>(p, b.high);
        put<double>(p, b.low);
        put<double>(p, b.close);
        put<quint32>(p, b.volume);
        p += b.texts;
    }
    return p;
}

// One live block (108 bytes, 112 with the volume).
QByteArray liveBlock(qint32 time, double close, const char* signal, bool withVolume, quint32 volume = 0)
{
    // Layout: a 4-byte time, four 32-bit integers 10 to 13, ten doubles and an 8-byte signal
    // field, so 4 + 16 + 80 + 8 = 108, plus 4 for the optional volume.
    QByteArray p;
    put<qint32>(p, time);
    for (int i = 0; i < 4; ++i)
        put<qint32>(p, 10 + i);
    // The fourth value is the close itself. liveUpdate expects closeToDecision to come from the
    // fifth value (0.5) and mainForceEnergy from the last integer (13).
    const double values[10] = { close - 1, close + 1, close - 2, close, 0.5, close - 0.5, close - 0.25, 1, 2, 3 };
    for (double v : values)
        put<double>(p, v);
    // The signal is zero-padded to eight bytes so the block length stays fixed for the short
    // signals used here.
    QByteArray sig(8, '\0');
    sig.replace(0, qsizetype(strlen(signal)), signal);
    p += sig;
    if (withVolume)
        put<quint32>(p, volume);
    return p;
}

// A coded row is a 4-byte little-endian time, then the comma-separated letter fields, closed by
// ';'.
QByteArray timed(qint32 time, const QByteArray& text)
{
    QByteArray p;
    put<qint32>(p, time);
    return p + text + ';';
}

constexpr qint32 kDay = 86400;
constexpr qint32 kTue = 1704153600; // 2024-01-02, a Tuesday

} // namespace

// Each test makes its own engine through engine(). All engines share one name table that
// initTestCase fills with the single record of stock, so loads naming 2330 find it and other codes
// are dropped.
class TestDayLoads : public QObject {
    Q_OBJECT

    StockNameTable table { true };
    STOCK_NAME stock = makeStock("2330", "2330", "TSMC", 3, 1, 2);

    // simplified goes straight to the constructor; classifyFlags relies on the difference. Every
    // engine gets the shared table before any load.
    std::unique_ptr<C_K_CHART> engine(bool simplified = true)
    {
        auto e = std::make_unique<C_K_CHART>(nullptr, simplified);
        e->setStockTable(&table);
        return e;
    }
    // A full load of bars on consecutive days plus the forecast bar.
    std::unique_ptr<C_K_CHART> loaded(int realBars)
    {
        // Each real bar has reference 10.5 and decision 10.0, so closeToDecision is 11 - 10.0 =
        // 1.0, and volumes run 100 + i.
        auto e = engine();
        std::vector<FullBar> bars;
        bars.reserve(static_cast<std::size_t>(realBars) + 1);
        for (int i = 0; i < realBars; ++i)
            bars.push_back({ kTue + i * kDay, 10, 12, 9, 11, quint32(100 + i), "10.5;10.0;9.5;B;" });
        // The forecast bar has time 0 and only its decision field, 12.0, filled.
        bars.push_back({ 0, 11, 11, 11, 11, 0, ";12.0;;;" });
        // The announced count is realBars + 1, so the header always matches the bars carried.
        const QByteArray p = fullPayload("2330", 2, qint16(bars.size()), bars);
        e->LoadDayFull(p.constData(), int(p.size()), "2330");
        return e;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // One record of kRecordSize bytes. Every lookup by code in later tests depends on this
        // load reporting Completed.
        QByteArray records(STOCK_NAME::kRecordSize, '\0');
        stock.toBytes(records.data());
        QCOMPARE(table.loadRecordFile(records), StockNameTable::LoadOutcome::Completed);
    }

    void fullLoadParsesBarsAndLabels()
    {
        // Two real bars plus the forecast bar give a count of 3.
        auto e = loaded(2);
        QCOMPARE(e->count(), 3);
        const DayBar& b = e->bars()[1];
        QCOMPARE(b.barTime, kTue + kDay);
        QCOMPARE(b.high, 12.0);
        QCOMPARE(b.volume, 101u);
        QCOMPARE(b.referencePrice, 10.5);
        QCOMPARE(b.closeToDecision, 1.0);
        QCOMPARE(b.signals[0], 'B');
        // A real bar's label is the date with the weekday in the code page appended, here the
        // Tuesday of kTue.
        QCOMPARE(QByteArray(e->bars()[0].dateText), "2024/01/02(" + toCodePage(u"二"_qs, true) + ")");
        // The forecast bar: empty fields stay zero, the label is never a date.
        QCOMPARE(QByteArray(e->bars()[2].dateText), toCodePage(u"今日/明日 "_qs, true));
        QCOMPARE(e->bars()[2].decisionPrice, 12.0);
        QCOMPARE(e->bars()[2].referencePrice, 0.0);
        // The decimals field 2 from the header yields the format "%.2f".
        QCOMPARE(e->priceFormat(), QByteArray("%.2f"));
        QCOMPARE(e->displayCode(), QByteArray("2330"));
        QCOMPARE(e->displayName(), QByteArray("TSMC"));
        QCOMPARE(e->stock().kind, quint16(3));
    }

    void fullLoadDropsAndShortCounts_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("windowCode");
        QTest::addColumn<int>("count"); // -1: dropped, the 30 bars of a new engine stay
        QTest::newRow("count 0 leaves one zero bar") << fullPayload("2330", 2, 0, {}) << QByteArray("2330") << 1;
        QTest::newRow("negative count") << fullPayload("2330", 2, -5, {}) << QByteArray() << 1;
        QTest::newRow("other window stock") << fullPayload("2330", 2, 1, {}) << QByteArray("1101") << -1;
        QTest::newRow("code not in the table") << fullPayload("9999", 2, 1, {}) << QByteArray() << -1;
        QTest::newRow("no count") << QByteArray("2330;2;") << QByteArray() << -1;
        QTest::newRow("no decimals terminator") << QByteArray("2330;2") << QByteArray() << -1;
        // Count 4 is announced but only 10 bytes follow, fewer than the 40 fixed bytes of one bar
        // (4 + 32 + 4), so no bar is stored and one zero bar remains.
        QTest::newRow("ends inside the first bar: one zero bar")
            << fullPayload("2330", 2, 4, {}) + QByteArray(10, '\1') << QByteArray() << 1;
    }
    void fullLoadDropsAndShortCounts()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, windowCode);
        QFETCH(int, count);
        auto e = engine();
        e->LoadDayFull(payload.constData(), int(payload.size()), windowCode);
        // -1 maps to kInitialBars. Every bar must still have time 0, so a dropped load changes
        // nothing and a short one leaves no partial bar.
        QCOMPARE(e->count(), count < 0 ? C_K_CHART::kInitialBars : count);
        for (const DayBar& b : e->bars())
            QCOMPARE(b.barTime, 0);
    }

    void liveUpdate_data()
    {
        QTest::addColumn<qint32>("time");
        QTest::addColumn<bool>("withVolume");
        QTest::addColumn<bool>("shifted");
        QTest::newRow("same day, 108-byte blocks keep volumes") << qint32(kTue + 2 * kDay) << false << false;
        QTest::newRow("same day, 112-byte blocks set volumes") << qint32(kTue + 2 * kDay) << true << false;
        QTest::newRow("next day shifts the bars") << qint32(kTue + 3 * kDay) << true << true;
    }
    void liveUpdate()
    {
        QFETCH(qint32, time);
        QFETCH(bool, withVolume);
        QFETCH(bool, shifted);
        auto e = loaded(3); // bars: Tue, Wed, Thu, forecast
        // Two blocks: the first rewrites the last real bar, the second rewrites the forecast bar.
        const QByteArray p
            = "2330;" + liveBlock(time, 20, "S", withVolume, 777) + liveBlock(0, 21, "b", withVolume, 888);
        e->UpdateDayLive(p.constData(), int(p.size()), "2330");
        QCOMPARE(e->count(), 4);
        // A Thursday block matches the last real bar and rewrites it in place. A Friday block
        // shifts the oldest bar out, so bars[0] becomes Wednesday while the count stays 4.
        QCOMPARE(e->bars()[0].barTime, shifted ? kTue + kDay : kTue);
        const DayBar& last = e->bars()[2];
        QCOMPARE(last.close, 20.0);
        QCOMPARE(last.mainForceEnergy, 13);
        QCOMPARE(last.signals[0], 'S');
        QCOMPARE(last.closeToDecision, 0.5);
        // 108-byte blocks carry no volume, so the loaded 100 + 2 = 102 remains.
        QCOMPARE(last.volume, withVolume ? 777u : 102u);
        QCOMPARE(e->bars()[3].volume, withVolume ? 888u : 0u);
        QCOMPARE(QByteArray(last.dateText).left(10), QByteArray(shifted ? "2024/01/05" : "2024/01/04"));
    }

    void liveUpdateNeedsTwoBarsAndShiftsOnlyAboveTwo()
    {
        const QByteArray p = "2330;" + liveBlock(kTue + 9 * kDay, 20, "S", false) + liveBlock(0, 21, "", false);
        // With only the forecast bar the update is ignored, and its close of 11 stays.
        auto one = loaded(0); // only the forecast bar
        one->UpdateDayLive(p.constData(), int(p.size()), "2330");
        QCOMPARE(one->bars()[0].close, 11.0);

        auto two = loaded(1);
        two->UpdateDayLive(p.constData(), int(p.size()), "2330");
        QCOMPARE(two->count(), 2);
        QCOMPARE(two->bars()[0].close, 20.0); // rewritten in place, no shift
        QCOMPARE(two->bars()[1].close, 21.0);

        auto other = loaded(3);
        // mid(5) drops the "2330;" prefix and keeps the blocks under another code, which the
        // engine must ignore.
        const QByteArray foreign = "1101;" + p.mid(5);
        other->UpdateDayLive(foreign.constData(), int(foreign.size()), "2330");
        QCOMPARE(other->bars()[2].close, 11.0);
    }

    void codedFullLoadAndDaggerLetters()
    {
        auto e = engine();
        // The test expects N1000 to give close 10.0 and the other letters to be offsets below it
        // in hundredths: O50 gives 9.5, H-20 gives 10.2, D30 gives 9.7, A10 gives 9.9, B5 gives
        // 9.95 and T1 gives 9.99.
        const QByteArray p = "3,2330,2,3;"
            + timed(kTue, "N1000,O50,H-20,L70,D30,A10,B5,T1,P12.5,SA,V99,W1,X2,Y3,Z-4,Q7")
            + timed(kTue + kDay, "O50,Z9,N1000,H-20") + timed(kTue + 2 * kDay, "N0,O50,SH");
        e->LoadDayCoded(p.constData(), int(p.size()), 10, stock);
        QCOMPARE(e->count(), 3);
        const DayBar& a = e->bars()[0];
        QCOMPARE(a.close, 10.0);
        QCOMPARE(a.open, 9.5);
        QCOMPARE(a.high, 10.2);
        QCOMPARE(a.decisionPrice, 9.7);
        // 10.0 - 9.7 = 0.3.
        QCOMPARE(a.closeToDecision, 0.3);
        QCOMPARE(a.navigationPrice, 9.9);
        QCOMPARE(a.directionPrice, 9.95);
        QCOMPARE(a.referencePrice, 9.99);
        QCOMPARE(a.energyPercent, 12.5);
        QCOMPARE(a.volume, 99u);
        QCOMPARE(a.mainForceEnergy, -4);
        QCOMPARE(a.signals[0], 'A');
        QCOMPARE(QByteArray(a.dateText).left(10), QByteArray("2024/01/02"));
        // A dagger letter before N is ignored, an undaggered one is taken.
        QCOMPARE(e->bars()[1].open, 0.0);
        // In the second row O50 precedes N1000 and is ignored, while Z9 and H-20 are still taken.
        QCOMPARE(e->bars()[1].mainForceEnergy, 9);
        QCOMPARE(e->bars()[1].high, 10.2);
        // N0: no close, so no dagger letter counts.
        QCOMPARE(e->bars()[2].open, 0.0);
        QCOMPARE(e->bars()[2].signals[0], 'H');

        // Kind 4 differs from the table's kind 3 for the same code.
        const STOCK_NAME other = makeStock("2330", "2330", "TSMC", 4, 1, 2);
        const QByteArray again = "3,2330,2,1;" + timed(kTue, "N5");
        e->LoadDayCoded(again.constData(), int(again.size()), 10, other);
        QCOMPARE(e->count(), 3); // kind mismatch: dropped
    }

    void olderPagesGrowTheFront()
    {
        auto e = engine();
        // A form-10 load of two dated bars plus the forecast bar.
        const QByteArray full
            = "3,2330,2,3;" + timed(kTue + 10 * kDay, "N100") + timed(kTue + 11 * kDay, "N100") + timed(0, "N100");
        e->LoadDayCoded(full.constData(), int(full.size()), 10, stock);
        // barsFromEnd sets where the selection lands once the front grows: 5 - 2 = 3 after the
        // page below.
        e->viewState().barsFromEnd = 2;

        // A form-11 page whose only bar is not older than the front adds nothing, so the count
        // stays 3.
        const QByteArray newer = "3,2330,2,1;" + timed(kTue + 10 * kDay, "N100");
        e->LoadDayCoded(newer.constData(), int(newer.size()), 11, stock);
        QCOMPARE(e->count(), 3);

        // Two older bars are prepended, 3 + 2 = 5, and the front bar's N200 reads as 2.0.
        const QByteArray page = "3,2330,2,2;" + timed(kTue, "N200") + timed(kTue + kDay, "N300");
        e->LoadDayCoded(page.constData(), int(page.size()), 11, stock);
        QCOMPARE(e->count(), 5);
        QCOMPARE(e->bars()[0].close, 2.0);
        QCOMPARE(e->bars()[2].barTime, kTue + 10 * kDay);
        QCOMPARE(e->selectedBar(), 3);
        QCOMPARE(e->firstVisible(), 0); // was at the first bar: n - 5, at least 0

        // A text page uses plain comma fields. The first row carries 17 fields after the time and
        // the second only 16.
        const QByteArray text = "3,2330,2;" + timed(kTue - 2 * kDay, "1,2,0.5,1.5,10,1.4,1.2,1.1,b,1,2,3,4,5,6,7,8")
            + timed(kTue - kDay, "1,2,0.5,1.5,10,1.4,1.2,1.1,b,1,2,3,4,5,6,7");
        e->LoadDayTextPage(text.constData(), int(text.size()), stock);
        // The count still grows by two although the short row's slot keeps time 0.
        QCOMPARE(e->count(), 7);
        QCOMPARE(e->bars()[0].close, 1.5);
        // 1.5 - 1.2 = 0.3, and energyPercent takes the last field, 8.
        QCOMPARE(e->bars()[0].closeToDecision, 0.3);
        QCOMPARE(e->bars()[0].energyPercent, 8.0);
        QCOMPARE(e->bars()[1].barTime, 0); // 16 fields: not stored
    }

    void codedUpdateAppendsBeforeForecast()
    {
        auto e = engine();
        const QByteArray full = "3,2330,2,2;" + timed(kTue, "N100") + timed(0, "N100");
        e->LoadDayCoded(full.constData(), int(full.size()), 10, stock);
        // Form 12 puts the newer dated bar before the forecast bar and replaces the forecast,
        // giving closes 1, 3 and 4.
        const QByteArray update = "3,2330,2,2;" + timed(kTue + kDay, "N300") + timed(0, "N400");
        e->LoadDayCoded(update.constData(), int(update.size()), 12, stock);
        QCOMPARE(e->count(), 3);
        QCOMPARE(e->bars()[0].close, 1.0);
        QCOMPARE(e->bars()[1].close, 3.0);
        QCOMPARE(e->bars()[2].close, 4.0);
        QVERIFY(e->bars()[2].isForecast());
    }

    // The view shows the last 80 bars: 200 - 80 = 120 and 81 - 80 = 1, while 80 bars or fewer
    // start at 0.
    void compactLoadView_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("firstVisible");
        QTest::newRow("200 bars") << 200 << 120;
        QTest::newRow("50 bars") << 50 << 0;
        QTest::newRow("exactly 80 bars") << 80 << 0;
        QTest::newRow("81 bars") << 81 << 1;
    }
    void compactLoadView()
    {
        QFETCH(int, total);
        QFETCH(int, firstVisible);
        auto e = engine();
        // After the decimals come the total, the start index 0 and this part's count.
        QByteArray p = "3,2330,2," + QByteArray::number(total) + ",0," + QByteArray::number(total) + ';'
            + timed(kTue, "O10,N1000,O-10,Q5,SB,UA,V7") + timed(kTue + kDay, "N500,H-5");
        for (int i = 2; i < total; ++i)
            p += timed(kTue + i * kDay, "N500");
        e->LoadDayCompact(p.constData(), int(p.size()), 100, stock);
        QCOMPARE(e->count(), total);
        QCOMPARE(e->firstVisible(), firstVisible);
        QCOMPARE(e->bars()[0].open, 10.1);
        QCOMPARE(e->bars()[0].decisionPrice, 9.95);
        QCOMPARE(e->bars()[0].closeToDecision, 0.0);
        QCOMPARE(e->bars()[0].signals[0], 'B');
        QCOMPARE(e->bars()[0].signals[1], 'A');
        QCOMPARE(e->bars()[1].high, 5.05);
        // The selection lands on the last real bar, total - 2.
        QCOMPARE(e->selectedBar(), total - 2);
    }

    // A count only caps the bars a load takes: the array grows as they
    // arrive, so a short payload cannot make it large.
    void announcedCountsOnlyCap_data()
    {
        QTest::addColumn<int>("form"); // 0 full, 10 and 11 coded, 1 text page, 100 compact
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("count"); // after a coded load of 3 bars
        const QByteArray bar = timed(kTue - 9 * kDay, "N100");
        const QByteArray textBar = timed(kTue - 9 * kDay, "1,2,0.5,1.5,10,1.4,1.2,1.1,b,1,2,3,4,5,6,7,8");
        // A full load replaces the bars, so 32767 announced with one bar carried leaves a count of
        // 1.
        QTest::newRow("full load of 32767 with one bar")
            << 0 << fullPayload("2330", 2, 32767, { { kTue, 1, 2, 0.5, 1, 5, "1;1;1;B;" } }) << 1;
        QTest::newRow("coded load of 100000 with one bar") << 10 << "3,2330,2,100000;" + bar << 1;
        // Even with no bar at all a fresh load leaves one zero bar.
        QTest::newRow("coded load of 100000 with no bar") << 10 << QByteArray("3,2330,2,100000;") << 1;
        QTest::newRow("compact load of 100000 with one bar") << 100 << "3,2330,2,100000,0,100000;" + bar << 1;
        // Older pages add to the three bars: 3 + 2 = 5 here and 3 + 1 = 4 for the text page.
        QTest::newRow("older coded page of 99000 with two bars")
            << 11 << "3,2330,2,99000;" + bar + timed(kTue - 8 * kDay, "N100") << 5;
        QTest::newRow("older text page of 99000 with one bar") << 1 << "3,2330,99000;" + textBar << 4;
        // The announced 2 caps the load even though three rows follow.
        QTest::newRow("coded load of 2 carrying 3 bars") << 10 << "3,2330,2,2;" + bar + bar + bar << 2;
    }
    void announcedCountsOnlyCap()
    {
        QFETCH(int, form);
        QFETCH(QByteArray, payload);
        QFETCH(int, count);
        auto e = engine();
        const QByteArray three = "3,2330,2,3;" + timed(kTue, "N100") + timed(kTue + kDay, "N100") + timed(0, "N100");
        e->LoadDayCoded(three.constData(), int(three.size()), 10, stock);
        QCOMPARE(e->count(), 3);
        // 0 means a full load, 1 a text page and 100 a compact load; any other form is passed to
        // LoadDayCoded as it stands.
        if (form == 0)
            e->LoadDayFull(payload.constData(), int(payload.size()), "2330");
        else if (form == 1)
            e->LoadDayTextPage(payload.constData(), int(payload.size()), stock);
        else if (form == 100)
            e->LoadDayCompact(payload.constData(), int(payload.size()), 100, stock);
        else
            e->LoadDayCoded(payload.constData(), int(payload.size()), form, stock);
        QCOMPARE(e->count(), count);
    }

    // A compact load may come in parts: the parts after the first carry no
    // total and continue the array up to the total of the first.
    void compactLoadInParts()
    {
        auto e = engine();
        // The total is 4, starting at index 0, with two bars in this part.
        const QByteArray first = "3,2330,2,4,0,2;" + timed(kTue, "N100") + timed(kTue + kDay, "N200");
        e->LoadDayCompact(first.constData(), int(first.size()), 100, stock);
        QCOMPARE(e->count(), 2);
        // A continuation has total 0 and starts at index 2. Its bars at indexes 2 and 3 fit; the
        // one at index 4 lies past the total of 4.
        const QByteArray rest
            = "3,2330,2,0,2,3;" + timed(kTue + 2 * kDay, "N300") + timed(0, "N400") + timed(kTue + 4 * kDay, "N500");
        e->LoadDayCompact(rest.constData(), int(rest.size()), 100, stock);
        QCOMPARE(e->count(), 4); // the fifth bar is past the total
        QCOMPARE(e->bars()[3].close, 4.0);
        // Start index 6 lies beyond the four stored bars, so nothing is stored.
        const QByteArray gap = "3,2330,2,0,6,1;" + timed(kTue + 6 * kDay, "N600");
        e->LoadDayCompact(gap.constData(), int(gap.size()), 100, stock);
        QCOMPARE(e->count(), 4);
    }

    // The forecast bar is any bar of the first day after 1970, not only
    // time 0; one second later is a date.
    void forecastLabelBelowOneDay_data()
    {
        QTest::addColumn<qint32>("time");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("textLabel"); // date separator '-'
        QTest::newRow("1 second") << 1 << u"今日/明日 "_qs << u"今日-明日 "_qs;
        QTest::newRow("86399 seconds") << 86399 << u"今日/明日 "_qs << u"今日-明日 "_qs;
        QTest::newRow("86400 seconds is a Friday") << 86400 << u"1970/01/02(五)"_qs << u"1970-01-02(五)"_qs;
    }
    void forecastLabelBelowOneDay()
    {
        QFETCH(qint32, time);
        QFETCH(QString, label);
        QFETCH(QString, textLabel);
        // Through a full load, as the service sends it.
        auto e = engine();
        // The second bar takes the row's time and goes through the same label path as a real
        // forecast bar.
        const QByteArray p
            = fullPayload("2330", 2, 2, { { kTue, 1, 1, 1, 1, 0, ";;;;" }, { time, 1, 1, 1, 1, 0, ";;;;" } });
        e->LoadDayFull(p.constData(), int(p.size()), "2330");
        QCOMPARE(e->count(), 2);
        QCOMPARE(QByteArray(e->bars()[1].dateText), toCodePage(label, true));
        // The separator affects only textDateLabel; bar labels keep '/'.
        e->setDateSeparator('-');
        QCOMPARE(e->textDateLabel(time), toCodePage(textLabel, true));
    }

    void profitAndEnergyValues()
    {
        auto e = loaded(2);
        int draws = 0;
        // Counts draw passes so the test can check that a rejected update still redraws.
        e->setDrawPass([&] { ++draws; });
        // Values for another stock are dropped, yet the chart still redraws once.
        e->SetProfitValues("1101,5,6;", 9);
        QCOMPARE(e->profitAmount(), 0);
        QCOMPARE(draws, 1); // redrawn even for another stock
        e->SetProfitValues("2330,-1500,23;", 14);
        QCOMPARE(e->profitAmount(), -1500);
        QCOMPARE(e->profitRate(), 23);
        QCOMPARE(e->selectedBar(), 1);
        // In the coded form, A sets the amount and B sets the rate.
        const QByteArray coded = "3,2330,A42,C1,B-7";
        e->SetProfitValuesCoded(coded.constData(), int(coded.size()));
        QCOMPARE(e->profitAmount(), 42);
        QCOMPARE(e->profitRate(), -7);

        // After the code, each ';'-closed group is one bar in order: bar 0 gets eight fields, bar
        // 1 only two.
        const QByteArray energy = "2330;1,2,3,4,5.5,6.5,7.5,8.5;9,10;";
        e->LoadEnergyValues(energy.constData(), int(energy.size()));
        QCOMPARE(e->bars()[0].mainForceEnergy, 4);
        QCOMPARE(e->bars()[0].energyPercent, 8.5);
        QCOMPARE(e->bars()[1].midEnergy, 10);
        // Bar 1's third field is absent, so the zero it had after loading stays.
        QCOMPARE(e->bars()[1].bigEnergy, 0); // missing field: unchanged
        const QByteArray foreign = "1101;9,9,9,9,9,9,9,9;";
        e->LoadEnergyValues(foreign.constData(), int(foreign.size()));
        QCOMPARE(e->bars()[0].retailEnergy, 1);
    }

    void storingRules()
    {
        auto e = engine();
        // clear leaves the single zero bar, so the append below makes the count 2.
        e->clear();
        DayBar b = zeroDayBar();
        b.barTime = kTue;
        // InPlace refuses index 1, which lies beyond the one bar, and refuses -1.
        QVERIFY(!e->storeBar(b, 1, C_K_CHART::StoreMode::InPlace, false));
        QVERIFY(!e->storeBar(b, -1, C_K_CHART::StoreMode::InPlace, false));
        // kTue is newer than the zero bar's time 0, so the bar is appended.
        QVERIFY(e->storeBar(b, 0, C_K_CHART::StoreMode::AppendAtEnd, true)); // newer than the zero bar
        QCOMPARE(e->count(), 2);
        QCOMPARE(e->bars()[1].barTime, kTue);
        b.close = 5;
        // A bar with the same time as the last bar replaces it in place.
        QVERIFY(e->storeBar(b, 1, C_K_CHART::StoreMode::AppendAtEnd, true)); // same time: in place
        QCOMPARE(e->count(), 2);
        QCOMPARE(e->bars()[1].close, 5.0);
    }

    void classifyAndSettlementLabels_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint32>("time");
        QTest::addColumn<bool>("settlement");
        QTest::newRow("index future on the third Wednesday") << QByteArray("ATX1") << u"台指"_qs << 1705449600 << true;
        QTest::newRow("index future on the second Wednesday")
            << QByteArray("ATX1") << u"台指"_qs << 1704844800 << false;
        QTest::newRow("stock on the third Wednesday") << QByteArray("2330") << u"台積"_qs << 1705449600 << false;
        QTest::newRow("bond future, March second Wednesday") << QByteArray("AGB1") << u"公債"_qs << 1710288000 << true;
        QTest::newRow("bond future, March third Wednesday") << QByteArray("AGB1") << u"公債"_qs << 1710892800 << false;
    }
    void classifyAndSettlementLabels()
    {
        QFETCH(QByteArray, code);
        QFETCH(QString, name);
        QFETCH(qint32, time);
        QFETCH(bool, settlement);
        // A non-simplified engine, so classifying the stock affects the date labels.
        auto e = engine(false);
        e->ClassifyStock(code, toCodePage(name, false));
        // The rows expect the settlement suffix for the index future on the third Wednesday and
        // for the bond future on March's second Wednesday, and for no other row.
        QCOMPARE(e->dateLabel(time).endsWith(toCodePage(u"結算"_qs, false)), settlement);
        QVERIFY(e->dateLabel(time).contains(toCodePage(u"(三)"_qs, false)));
        e->setDateSeparator('-');
        // The text label starts with the UTC year followed by the separator.
        QCOMPARE(e->textDateLabel(time).left(5),
            QByteArray::number(QDateTime::fromSecsSinceEpoch(time, Qt::UTC).date().year()) + '-');
        // A time of 5 seconds is below one day, so it gives the forecast label.
        QCOMPARE(e->textDateLabel(5), toCodePage(u"今日-明日 "_qs, false));
    }

    void classifyFlags()
    {
        auto e = engine(false);
        e->ClassifyStock("0050", "ETF");
        // A code of digits counts as numeric and not as warrant-like.
        QVERIFY(e->isNumericCode());
        QVERIFY(!e->isWarrantLike());
        e->ClassifyStock("0312AB", "W");
        QVERIFY(e->isWarrantLike());
        e->ClassifyStock("ABCDEFGHIJKLMNOP", "name");
        QCOMPARE(e->displayCode(), QByteArray()); // 16 characters: empty
        QCOMPARE(e->displayName(), QByteArray("name"));
        auto s = engine(true);
        s->ClassifyStock("ATX1", "x");
        QVERIFY(!s->isFutures()); // the Simplified edition only copies the texts
    }

    void cacheRoundTripAndDamagedFiles()
    {
        // The directory and the cache file inside it are removed when dir goes out of scope.
        QTemporaryDir dir;
        auto e = loaded(2);
        e->setWorkFolder(dir.path());
        e->SetProfitValues("2330,11,22;", 11);
        QVERIFY(e->SaveDayCache());
        // SaveDayCache writes the file under the DAY folder of the work folder.
        const QString path = dir.filePath("DAY/312330");
        QVERIFY(QFile::exists(path));

        auto r = engine();
        r->setWorkFolder(dir.path());
        r->clear();
        // The reload restores the count, the profit rate, the decimals, the labels and the closes
        // written by SaveDayCache.
        QVERIFY(r->LoadDayCache(stock));
        QCOMPARE(r->count(), 3);
        QCOMPARE(r->profitRate(), 22);
        QCOMPARE(r->decimals(), 2);
        QCOMPARE(QByteArray(r->bars()[1].dateText), QByteArray(e->bars()[1].dateText));
        QCOMPARE(r->bars()[1].close, 11.0);

        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // Writes content over the file, then expects a new engine to refuse it, keep its single
        // zero bar and still draw once.
        auto reject = [&](const QByteArray& content) {
            QVERIFY(f.resize(0));
            f.seek(0);
            f.write(content);
            f.flush();
            auto x = engine();
            x->setWorkFolder(dir.path());
            x->clear();
            int draws = 0;
            x->setDrawPass([&] { ++draws; });
            QVERIFY(!x->LoadDayCache(stock));
            QCOMPARE(x->count(), 1);
            QCOMPARE(draws, 1);
        };
        // The cases are a 19-byte file, a file one byte short, and one whose first eight bytes are
        // replaced by the double 1.07.
        reject(bytes.left(19));
        reject(bytes.left(bytes.size() - 1));
        QByteArray oldTag = bytes;
        qToLittleEndian<double>(1.07, oldTag.data());
        reject(oldTag);

        // A request code that would leave the folder gives no file name.
        QVERIFY(C_K_CHART::DayCacheFileName(makeStock("2330", "../x", "n", 3, 1, 2)).isEmpty());
        QVERIFY(C_K_CHART::DayCacheFileName(makeStock("2330", "a/b", "n", 3, 1, 2)).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDayLoads)
#include "tst_dayloads.moc"
