// The transaction chart's records and payloads: the 360-byte record and the
// 72-byte decision setup byte for byte, the three load kinds with their
// lettered trade fields, headers that are ignored, the growing array and the
// requests for older trades.
#include "charts/C_TRANSACTION_LIST.h"
#include "support/TransactionFixtures.h"

#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>

using namespace vxap;
using namespace vxap::sim;
using namespace vxap::test;

// Checks the byte layouts of records and settings, how payloads are decoded and rejected, how the
// array grows, and how requests for older trades are made.
class TestTransactionLoads : public QObject {
    Q_OBJECT

    const STOCK_NAME stock = transactionStock();
    // 09:00 on the fixture's day, in the same time units as the trades.
    const qint64 morning = dayTime(9, 0);

private Q_SLOTS:
    // Offsets checked below: time as a 32-bit value at 0, then price, change, bid, ask, volume,
    // cumulative and entry as doubles from 8 to 56. The text fields sit 32 bytes apart from 64,
    // the date text at 320, and the side and position at 352 and 356. All are little-endian.
    void recordKeepsItsLayout()
    {
        TransactionRecord r = zeroTransactionRecord();
        r.time = 0x01020304;
        r.price = 101.5;
        r.change = -0.25;
        r.bid = 101.25;
        r.ask = 101.75;
        r.volume = 7;
        r.cumulative = 99;
        r.entry = 100.5;
        for (int c = 0; c < TransactionRecord::kColumns; ++c)
            r.setText(c, QByteArray::number(c) + "text");
        TransactionRecord::setField(r.dateText, " 12/14 09:00:00");
        r.side = TransactionRecord::BuyerSide;
        r.position = TransactionRecord::Short;

        // The buffer is prefilled with 0xEE rather than zero, so a zero read back from it was
        // written by toBytes.
        QByteArray bytes(TransactionRecord::kRecordSize, '\xEE');
        r.toBytes(bytes.data());
        QCOMPARE(qFromLittleEndian<qint32>(bytes.constData()), 0x01020304);
        QCOMPARE(qFromLittleEndian<double>(bytes.constData() + 8), 101.5);
        QCOMPARE(qFromLittleEndian<double>(bytes.constData() + 16), -0.25);
        QCOMPARE(qFromLittleEndian<double>(bytes.constData() + 24), 101.25);
        QCOMPARE(qFromLittleEndian<double>(bytes.constData() + 32), 101.75);
        QCOMPARE(qFromLittleEndian<double>(bytes.constData() + 40), 7.0);
        QCOMPARE(qFromLittleEndian<double>(bytes.constData() + 48), 99.0);
        QCOMPARE(qFromLittleEndian<double>(bytes.constData() + 56), 100.5);
        for (int c = 0; c < TransactionRecord::kColumns; ++c)
            QCOMPARE(QByteArray(bytes.constData() + 64 + 32 * c), QByteArray::number(c) + "text");
        QCOMPARE(QByteArray(bytes.constData() + 320), QByteArray(" 12/14 09:00:00"));
        QCOMPARE(qFromLittleEndian<qint32>(bytes.constData() + 352), 2);
        QCOMPARE(qFromLittleEndian<qint32>(bytes.constData() + 356), 2);

        // The round trip must give back the original record byte for byte.
        const TransactionRecord back = TransactionRecord::fromBytes(bytes.constData());
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(&back), TransactionRecord::kRecordSize),
            QByteArray(reinterpret_cast<const char*>(&r), TransactionRecord::kRecordSize));

        // Texts without a terminator end inside their field.
        const QByteArray filled(TransactionRecord::kRecordSize, 'A');
        // A record of all 'A' has no terminators; each text is still read as at most kTextSize - 1
        // characters, so reading never runs into the next field.
        const TransactionRecord cut = TransactionRecord::fromBytes(filled.constData());
        QCOMPARE(cut.text(TransactionRecord::CumulativeColumn).size(), TransactionRecord::kTextSize - 1);
        QCOMPARE(int(strnlen(cut.dateText, TransactionRecord::kTextSize)), TransactionRecord::kTextSize - 1);
    }

    void decisionSetupKeepsItsLayout()
    {
        // Defaults: strategy 20, swing ratio and stop-loss adjust 0.1, and a take-profit amount of
        // 0.
        DECITION_SETUP d = DECITION_SETUP::defaults();
        QCOMPARE(d.strategy, 20);
        // Packed fields are read into locals: a reference to one would be
        // misaligned.
        const double ratio = d.swing_ratio;
        // Like ratio above, this value is copied into a local before QCOMPARE reads it.
        const double adjust = d.stop_loss.adjust;
        QCOMPARE(ratio, 0.1);
        QCOMPARE(adjust, 0.1);
        QCOMPARE(d.stop_profit.amount(), 0.0);
        d.swing_on = 1;
        d.cue_trade = 1;
        d.strategy = 7;
        d.sample_seconds = 30;
        d.swing_ratio = 0.4;
        d.stop_loss.enabled = 1;
        d.stop_loss.reverse = 1;
        // Four bytes copy the text and its terminator.
        std::memcpy(d.stop_loss.value, "2.5", 4);
        d.stop_profit.cutdown = 1;
        d.stop_profit.adjust = 0.3;

        // Offsets checked below: two flags at 0 and 1, strategy and sample seconds as 32-bit
        // values at 2 and 6, and the swing ratio as a double at 10. The stop-loss block has its
        // flags at 18 and 20, a 16-byte amount text at 21 and its adjust at 37. The take-profit
        // flag is at 46 and its adjust at 64.
        QByteArray bytes(DECITION_SETUP::kRecordSize, '\0');
        d.toBytes(bytes.data());
        QCOMPARE(bytes[0], '\1');
        QCOMPARE(bytes[1], '\1');
        QCOMPARE(qFromLittleEndian<qint32>(bytes.constData() + 2), 7);
        QCOMPARE(qFromLittleEndian<qint32>(bytes.constData() + 6), 30);
        QCOMPARE(qFromLittleEndian<double>(bytes.constData() + 10), 0.4);
        QCOMPARE(bytes[18], '\1'); // stop-loss enabled
        QCOMPARE(bytes[20], '\1'); // stop-loss reverse
        QCOMPARE(QByteArray(bytes.constData() + 21), QByteArray("2.5"));
        QCOMPARE(qFromLittleEndian<double>(bytes.constData() + 37), 0.1);
        QCOMPARE(bytes[46], '\1'); // take-profit adaptive
        QCOMPARE(qFromLittleEndian<double>(bytes.constData() + 64), 0.3);

        const DECITION_SETUP back = DECITION_SETUP::fromBytes(bytes.constData());
        // The setup read back must write the same 72 bytes as the buffer.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(&back), DECITION_SETUP::kRecordSize), bytes);
        QCOMPARE(back.stop_loss.amount(), 2.5);

        // An amount text without a terminator stays inside its field.
        QByteArray unterminated = bytes;
        // Sixteen nines fill the amount field with no terminator; only fifteen are read, giving
        // 999999999999999.
        unterminated.replace(21, 16, QByteArray(16, '9'));
        QCOMPARE(DECITION_SETUP::fromBytes(unterminated.constData()).stop_loss.amount(), 999999999999999.0);
    }

    void fullLoadDecodesTheLetteredTrades()
    {
        // Limits of 11000 and 9000 units read as 110.00 and 90.00 at two decimals. The base
        // cumulative of 1000 is where the running volume starts.
        SimTransactionHeader h = transactionHeader(stock, morning - 60);
        h.baseCumulative = 1000;
        h.limitUp = 11000;
        h.limitDown = 9000;
        h.closeTime = 48600;
        // Each trade lists time, price, bid, ask, volume, and whether the trade carries a volume.
        QList<SimTrade> trades = {
            { morning, 10150, 10140, 10160, 5, true },
            { morning + 3, 10120, 10100, 10130, 2, true },
            { morning + 3, 10125, 10120, 10130, 0, false },
            { dayTime(13, 29, 59), 9900, 9890, 9910, 3000, true },
        };
        C_TRANSACTION_LIST chart(false);
        // A successful load clears the waiting flag.
        chart.setWaiting(true);
        QVERIFY(loadPayload(chart, transactionPayload(SimLatestTrades, h, trades), stock));
        QVERIFY(!chart.waiting());
        QCOMPARE(chart.capacity(), 4);
        QCOMPARE(chart.lastIndex(), 3);
        QCOMPARE(chart.decimals(), 2);
        QCOMPARE(chart.referencePrice(), 100.0);
        QCOMPARE(chart.limitUp(), 110.0);
        QCOMPARE(chart.limitDown(), 90.0);
        QCOMPARE(chart.closeTime(), 48600);
        QCOMPARE(chart.stock().subCodeText(), QByteArray("2330"));

        const auto r = chart.records();
        QCOMPARE(r[0].time, qint32(morning));
        QCOMPARE(r[0].price, 101.5);
        QCOMPARE(r[0].bid, 101.4);
        QCOMPARE(r[0].ask, 101.6);
        // Cumulative trace: 1000 + 5 = 1005, + 2 = 1007, unchanged by the trade without a volume,
        // then + 3000 = 4007.
        QCOMPARE(r[0].change, 1.5); // against the reference
        QCOMPARE(r[0].cumulative, 1005.0);
        QCOMPARE(r[1].price, 101.2);
        // From the second trade on, the change is against the trade before: 101.20 - 101.50 =
        // -0.30. Its text is printed without a sign, 0.30.
        QCOMPARE(r[1].change, -0.3);
        QCOMPARE(r[1].cumulative, 1007.0);
        // A trade without a volume keeps the cumulative volume.
        QCOMPARE(r[2].volume, 0.0);
        QCOMPARE(r[2].cumulative, 1007.0);
        QCOMPARE(r[2].time, qint32(morning + 3));
        QCOMPARE(r[3].price, 99.0);
        QCOMPARE(r[3].cumulative, 4007.0);

        QCOMPARE(r[0].text(TransactionRecord::TimeColumn), QByteArray("09:00:00"));
        // Prices are right-aligned in 9 characters; bid and ask texts are not padded at this
        // width.
        QCOMPARE(r[0].text(TransactionRecord::PriceColumn), QByteArray("   101.50"));
        QCOMPARE(r[1].text(TransactionRecord::ChangeColumn), QByteArray("0.30"));
        QCOMPARE(r[1].text(TransactionRecord::BidColumn), QByteArray("101.00"));
        QCOMPARE(r[1].text(TransactionRecord::AskColumn), QByteArray("101.30"));
        QCOMPARE(r[3].text(TransactionRecord::VolumeColumn), QByteArray("3000"));
        QCOMPARE(r[3].text(TransactionRecord::CumulativeColumn), QByteArray("4007"));
        QCOMPARE(r[3].text(TransactionRecord::TimeColumn), QByteArray("13:29:59"));
        QCOMPARE(QByteArray(r[3].dateText), QByteArray(" 12/14 13:29:59"));
    }

    void tradeTextsFollowTheDecimals_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<qint64>("price");
        QTest::addColumn<QByteArray>("priceText");
        QTest::addColumn<QByteArray>("bidText");
        QTest::addColumn<QByteArray>("changeText");
        // The bid is one unit below the price; the reference is 10000 units.
        QTest::newRow("no decimals") << 0 << qint64(10010) << QByteArray("    10010") << QByteArray(" 10009")
                                     << QByteArray("10");
        QTest::newRow("four decimals") << 4 << qint64(10010) << QByteArray("   1.0010") << QByteArray("1.0009")
                                       << QByteArray("0.0010");
        // The change is the distance from the reference: |-1.50 - 100.00| = 101.50.
        QTest::newRow("below zero") << 2 << qint64(-150) << QByteArray("    -1.50") << QByteArray(" -1.51")
                                    << QByteArray("101.50");
        // 12345678.90 - 100.00 = 12345578.90.
        QTest::newRow("wider than the title") << 2 << qint64(1234567890) << QByteArray("12345678.90")
                                              << QByteArray("12345678.89") << QByteArray("12345578.90");
    }
    void tradeTextsFollowTheDecimals()
    {
        QFETCH(int, decimals);
        QFETCH(qint64, price);
        QFETCH(QByteArray, priceText);
        QFETCH(QByteArray, bidText);
        QFETCH(QByteArray, changeText);
        SimTransactionHeader h = transactionHeader(stock, morning);
        h.decimals = decimals;
        C_TRANSACTION_LIST chart;
        QVERIFY(loadPayload(chart,
            transactionPayload(SimLatestTrades, h, { { morning + 3725, price, price - 1, price + 1, 7, true } }),
            stock));
        const TransactionRecord& r = chart.records()[0];
        QCOMPARE(r.text(TransactionRecord::PriceColumn), priceText);
        QCOMPARE(r.text(TransactionRecord::BidColumn), bidText);
        QCOMPARE(r.text(TransactionRecord::ChangeColumn), changeText);
        // 3725 seconds after 09:00 is 1 hour, 2 minutes and 5 seconds, which gives 10:02:05.
        QCOMPARE(r.text(TransactionRecord::TimeColumn), QByteArray("10:02:05"));
        QCOMPARE(QByteArray(r.dateText), QByteArray(" 12/14 10:02:05"));
        QCOMPARE(r.text(TransactionRecord::VolumeColumn), QByteArray("7"));
    }

    void sideComesFromTheMiddleOfBidAndAsk_data()
    {
        QTest::addColumn<qint64>("price");
        QTest::addColumn<qint64>("bid");
        QTest::addColumn<qint64>("ask");
        QTest::addColumn<int>("side");
        // With bid 10000 and ask 10010 the middle is 10005. A price above it gives side 2, below
        // it 1, and at it 0; the record test shows that 2 is the buyer side.
        QTest::newRow("above the middle") << qint64(10006) << qint64(10000) << qint64(10010) << 2;
        QTest::newRow("below the middle") << qint64(10004) << qint64(10000) << qint64(10010) << 1;
        QTest::newRow("at the middle") << qint64(10005) << qint64(10000) << qint64(10010) << 0;
        // The middle of 10000 and 10001 is 10000.5, so 10001 lies above it; the middle is not
        // rounded to a whole unit.
        QTest::newRow("half a unit middle") << qint64(10001) << qint64(10000) << qint64(10001) << 2;
        // With either quote missing there is no middle, and the side is 0.
        QTest::newRow("no bid") << qint64(10010) << qint64(0) << qint64(10010) << 0;
        QTest::newRow("no ask") << qint64(9990) << qint64(10000) << qint64(0) << 0;
    }
    void sideComesFromTheMiddleOfBidAndAsk()
    {
        QFETCH(qint64, price);
        QFETCH(qint64, bid);
        QFETCH(qint64, ask);
        QFETCH(int, side);
        C_TRANSACTION_LIST chart;
        const QList<SimTrade> trades { { morning, price, bid, ask, 1, true } };
        QVERIFY(
            loadPayload(chart, transactionPayload(SimLatestTrades, transactionHeader(stock, morning), trades), stock));
        QCOMPARE(chart.records()[0].side, side);
    }

    void damagedOrForeignPayloadsChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("payload");
        // Each row changes a single thing in a header the other rows share, or cuts the payload
        // short, as the row names say.
        const QByteArray trade = "T0,P5,B0,A10,V1;";
        QTest::newRow("another sub-code") << "\1"
                                             "3,2317,2,10000,0,1,1000,0,0;"
                + trade;
        QTest::newRow("another kind") << "\1"
                                         "4,2330,2,10000,0,1,1000,0,0;"
                + trade;
        QTest::newRow("a field missing") << "\1"
                                            "3,2330,2,10000,0,1,1000,0;"
                + trade;
        QTest::newRow("an empty field") << "\1"
                                           "3,2330,2,,0,1,1000,0,0;"
                + trade;
        QTest::newRow("no header end") << QByteArray("\1"
                                                     "3,2330,2,10000,0,1,1000,0,0");
        QTest::newRow("too many decimals") << "\1"
                                              "3,2330,99,10000,0,1,1000,0,0;"
                + trade;
        QTest::newRow("negative first index") << "\1"
                                                 "3,2330,2,10000,-1,1,1000,0,0;"
                + trade;
        QTest::newRow("negative count") << "\1"
                                           "3,2330,2,10000,0,-1,1000,0,0;"
                + trade;
        QTest::newRow("past the largest day") << "\1"
                                                 "3,2330,2,10000,249999,2,1000,0,0;"
                + trade;
        // The first index 2 plus a count of 2147483647, the largest 32-bit int, overflows.
        QTest::newRow("count overflows") << "\1"
                                            "3,2330,2,10000,2,2147483647,1000,0,0;"
                + trade;
        QTest::newRow("unknown load kind") << "\4"
                                              "3,2330,2,10000,0,1,1000,0,0;"
                + trade;
        QTest::newRow("empty") << QByteArray();
    }
    void damagedOrForeignPayloadsChangeNothing()
    {
        QFETCH(QByteArray, payload);
        C_TRANSACTION_LIST chart;
        // A valid load comes first, and then the waiting flag is raised. A rejected payload must
        // leave the records, the capacity, the reference and the flag as they were; a successful
        // load would have cleared the flag.
        QVERIFY(loadPayload(chart,
            transactionPayload(SimLatestTrades, transactionHeader(stock, morning), tradesAt({ 10100, 10200 }, morning)),
            stock));
        chart.setWaiting(true);
        QVERIFY(!loadPayload(chart, payload, stock));
        QCOMPARE(chart.capacity(), 2);
        QCOMPARE(chart.lastIndex(), 1);
        QCOMPARE(chart.records()[1].price, 102.0);
        QCOMPARE(chart.referencePrice(), 100.0);
        QVERIFY(chart.waiting());
    }

    void aShortPayloadKeepsWhatItCarried()
    {
        SimTransactionHeader h = transactionHeader(stock, morning);
        // The header promises five trades, but only three valid ones and a fourth of junk follow.
        // The array still gets all five slots, and the fifth stays unloaded.
        h.count = 5;
        QByteArray payload = transactionPayload(SimLatestTrades, h, tradesAt({ 10100, 10200, 10300 }, morning));
        payload += "Xjunk,,P,T;;"; // a fourth trade of unknown and empty fields
        C_TRANSACTION_LIST chart;
        QVERIFY(loadPayload(chart, payload, stock));
        QCOMPARE(chart.capacity(), 5);
        QCOMPARE(chart.lastIndex(), 3);
        QCOMPARE(chart.records()[3].price, 103.0); // no price difference: the previous price
        QVERIFY(!chart.records()[4].loaded());

        // Trades beyond the header's count are not read.
        h.count = 1;
        // A new full load with a count of 1 replaces the array of five, and it reads only one of
        // the two trades sent.
        QVERIFY(loadPayload(chart, transactionPayload(SimLatestTrades, h, tradesAt({ 10100, 10200 }, morning)), stock));
        QCOMPARE(chart.capacity(), 1);
        QCOMPARE(chart.lastIndex(), 0);
    }

    void liveTradesGrowTheArrayByAPage()
    {
        C_TRANSACTION_LIST chart;
        // Ten visible rows set the page by which live trades grow the array.
        chart.setVisibleRows(10);
        QVERIFY(loadPayload(chart,
            transactionPayload(SimLatestTrades, transactionHeader(stock, morning), tradesAt({ 10100, 10200 }, morning)),
            stock));
        QCOMPARE(chart.capacity(), 2);

        SimTransactionHeader live = transactionHeader(stock, morning + 10, 2);
        // The live header's reference is the last trade's price, 102.00; the record's change of
        // 1.0 is 103.00 - 102.00.
        live.reference = 10200; // coded against the last trade
        QVERIFY(loadPayload(chart, transactionPayload(SimLiveTrades, live, tradesAt({ 10300 }, morning + 20)), stock));
        // Three loaded trades plus a page of ten rows, less one, gives 12 slots.
        QCOMPARE(chart.capacity(), 3 + 10 - 1);
        QCOMPARE(chart.lastIndex(), 2);
        QCOMPARE(chart.records()[0].price, 101.0);
        QCOMPARE(chart.records()[2].price, 103.0);
        QCOMPARE(chart.records()[2].change, 1.0);
        QCOMPARE(chart.records()[2].time, qint32(morning + 20));

        // Within the margin the array stays as it is.
        live.first = 3;
        live.reference = 10300;
        QVERIFY(loadPayload(chart, transactionPayload(SimLiveTrades, live, tradesAt({ 10250 }, morning + 30)), stock));
        QCOMPARE(chart.capacity(), 12);
        QCOMPARE(chart.lastIndex(), 3);
        QCOMPARE(chart.records()[3].price, 102.5);
    }

    void olderTradesAreAskedForOnceUntilTheyCome_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QList<QByteArray>>("requests");
        QTest::newRow("far into the day") << 250 << QList<QByteArray> { "1;3;2330;250;100;", "1;3;2330;150;100;" };
        QTest::newRow("fewer than a hundred before")
            << 40 << QList<QByteArray> { "1;3;2330;40;100;", "1;3;2330;0;40;" };
        QTest::newRow("exactly a hundred before")
            << 100 << QList<QByteArray> { "1;3;2330;100;100;", "1;3;2330;0;100;" };
        QTest::newRow("the first trade") << 0 << QList<QByteArray> { "1;3;2330;0;100;" };
        QTest::newRow("a loaded trade") << 400 << QList<QByteArray> {};
        QTest::newRow("beyond the array") << 500 << QList<QByteArray> {};
        QTest::newRow("before the array") << -1 << QList<QByteArray> {};
    }
    // The full load's header starts at index 400, and its hundred trades give an array of 500
    // slots, of which trades 0 to 399 are still missing.
    void olderTradesAreAskedForOnceUntilTheyCome()
    {
        QFETCH(int, index);
        QFETCH(QList<QByteArray>, requests);
        // The latest hundred of 500 trades.
        QList<qint64> prices(100, 10100);
        C_TRANSACTION_LIST chart;
        QVERIFY(loadPayload(chart,
            transactionPayload(SimLatestTrades, transactionHeader(stock, morning, 400), tradesAt(prices, morning)),
            stock));
        QCOMPARE(chart.capacity(), 500);
        // The first request asks for 100 trades from the index. The second asks for the hundred
        // before it, cut at the start of the day: 250 asks for 150;100, 40 asks for 0;40, and 0
        // needs no second request. Loaded, out-of-range and negative indices ask for nothing.
        QCOMPARE(chart.olderTradeRequests(index), requests);
        QCOMPARE(chart.fillPending(), !requests.isEmpty());
        if (requests.isEmpty())
            return;
        // Nothing more while the answer is outstanding, anywhere.
        QVERIFY(chart.olderTradeRequests(index).isEmpty());
        // While an answer is outstanding, no request is made for any index, not even for 0.
        QVERIFY(chart.olderTradeRequests(0).isEmpty());
        // The answer frees the next request.
        const QList<SimTrade> older = tradesAt({ 10050 }, morning - 100);
        // One older trade at index 399 answers the request; it clears the pending flag and lets a
        // new pair of requests go out.
        QVERIFY(loadPayload(
            chart, transactionPayload(SimOlderTrades, transactionHeader(stock, morning - 100, 399), older), stock));
        QVERIFY(!chart.fillPending());
        QCOMPARE(chart.records()[399].price, 100.5);
        QCOMPARE(chart.olderTradeRequests(398).size(), 2);
    }

    void theFirstTradesOfTheDayRunTheDecisions_data()
    {
        QTest::addColumn<int>("latestFirst");
        QTest::addColumn<int>("signalsAfterLatest");
        QTest::addColumn<int>("signalsAfterFill");
        // A full load from the start decides at once; one that starts later
        // waits until the older trades reach the first of the day.
        QTest::newRow("full load from the start") << 0 << 1 << 1;
        QTest::newRow("latest trades only") << 3 << 0 << 1;
    }
    // The rule opens long after two rises, so 100.00, 101.00 and 102.00 give one signal at trade 2
    // at 102.00, and the later rises add none.
    void theFirstTradesOfTheDayRunTheDecisions()
    {
        QFETCH(int, latestFirst);
        QFETCH(int, signalsAfterLatest);
        QFETCH(int, signalsAfterFill);
        DECITION_SETUP setup = DECITION_SETUP::defaults();
        setup.strategy = 2;
        const QList<SimTrade> day = tradesAt({ 10000, 10100, 10200, 10300, 10400 }, morning);
        C_TRANSACTION_LIST chart(false);
        chart.setDecisionSetup(setup);
        SimTransactionHeader latest = transactionHeader(stock, day[latestFirst].time, latestFirst);
        // A load that starts later is coded against the price of the trade before its first.
        latest.reference = latestFirst == 0 ? 10000 : day[latestFirst - 1].price;
        QVERIFY(loadPayload(chart, transactionPayload(SimLatestTrades, latest, day.mid(latestFirst)), stock));
        QCOMPARE(chart.signalCount(), signalsAfterLatest);
        if (latestFirst > 0) {
            SimTransactionHeader fill = transactionHeader(stock, morning, 0);
            QVERIFY(loadPayload(chart, transactionPayload(SimOlderTrades, fill, day.mid(0, latestFirst)), stock));
        }
        QCOMPARE(chart.signalCount(), signalsAfterFill);
        QCOMPARE(decisionTexts(chart), QStringList { "2:多開102.00" });
    }

    void requestTextNamesTheStock()
    {
        // A request reads 1; then the stock's two fields, the first index and the count, each
        // followed by a semicolon; an empty stock gives no text at all.
        QCOMPARE(C_TRANSACTION_LIST::requestText(stock, -1, 500), QByteArray("1;3;2330;-1;500;"));
        QCOMPARE(
            C_TRANSACTION_LIST::requestText(transactionStock(5, 1, "TXF"), 20, 100), QByteArray("1;5;TXF;20;100;"));
        QVERIFY(C_TRANSACTION_LIST::requestText(emptyStockName(), -1, 500).isEmpty());
    }

    // The fixed seed of 16 makes the same day on every run. Times advance 0 to 3 each trade, so
    // times repeat. Prices jump up to 300 units either way but never fall below 1. Every 97th
    // trade, the first included, has no bid, and every 13th carries no volume.
    void aLongDayDecodesTradeByTrade()
    {
        // A random walk with jumps both ways, quotes on either side and
        // trades without a volume: every value comes back as it was sent.
        QRandomGenerator random(16);
        QList<SimTrade> day;
        qint64 time = morning;
        qint64 price = 10000;
        for (int i = 0; i < 5000; ++i) {
            time += random.bounded(4);
            price = qMax<qint64>(1, price + random.bounded(-300, 301));
            const qint64 bid = i % 97 == 0 ? 0 : price - random.bounded(0, 20);
            const qint64 ask = price + random.bounded(0, 20);
            day.append({ time, price, bid, ask, random.bounded(1, 50000), i % 13 != 0 });
        }
        SimTransactionHeader h = transactionHeader(stock, morning);
        h.baseCumulative = 123456;
        C_TRANSACTION_LIST chart;
        QVERIFY(loadPayload(chart, transactionPayload(SimLatestTrades, h, day), stock));
        QCOMPARE(chart.lastIndex(), int(day.size()) - 1);
        // The expected cumulative starts from the header's base and adds only the trades that
        // carry a volume, as the chart must.
        double cumulative = 123456;
        for (int i = 0; i < int(day.size()); ++i) {
            const SimTrade& t = day[i];
            const TransactionRecord& r = chart.records()[std::size_t(i)];
            cumulative += t.withVolume ? double(t.volume) : 0.0;
            QCOMPARE(r.time, qint32(t.time));
            // With the fixture's two decimals, units divide by 100.
            QCOMPARE(r.price, double(t.price) / 100);
            QCOMPARE(r.bid, double(t.bid) / 100);
            QCOMPARE(r.ask, double(t.ask) / 100);
            QCOMPARE(r.cumulative, cumulative);
        }
    }

    void resetForgetsTheStock()
    {
        C_TRANSACTION_LIST chart;
        QVERIFY(loadPayload(chart,
            transactionPayload(SimLatestTrades, transactionHeader(stock, morning, 5), tradesAt({ 10100 }, morning)),
            stock));
        // The reset empties the array and the decision rows, and forgets the stock.
        chart.reset();
        QCOMPARE(chart.capacity(), 0);
        QCOMPARE(chart.lastIndex(), -1);
        QVERIFY(chart.decisionRows().empty());
        // Without a stock there is nothing to ask for.
        QVERIFY(chart.olderTradeRequests(0).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTransactionLoads)
#include "tst_transactionloads.moc"
