// The strategy ranking protocol without a connection: the request text, the
// date rule, the reply frames cut out of reads split anywhere (bad frames
// dropped, the next one still found), the history grid the reply texts fill
// and the ranking host named at login. Reply frames come from the simulated
// service's own encoder.

#include "analysis/core/RankingProtocol.h"
#include "feed/core/WireScramble.h"
#include "foundation/PayloadCodec.h"
#include "foundation/ServiceConstants.h"
#include "sim/SimEncoder.h"
#include "sim/SimRankingAnswer.h"

#include <QTest>

using namespace vxap;
using vxap::sim::SimEncoder;
using vxap::sim::SimRankingAnswer;

Q_DECLARE_METATYPE(vxap::RankingRequest)
Q_DECLARE_METATYPE(vxap::RankingRangeCheck)

namespace {

// Every text the parser hands out, feeding the reads in order as the session
// does: each call consumes up to the end of one frame.
QList<QByteArray> parseReads(RankingFrameParser& parser, const QList<QByteArray>& reads)
{
    QList<QByteArray> texts;
    for (const QByteArray& read : reads) {
        int at = 0;
        while (at < read.size()) {
            QByteArray text;
            // feed looks at the bytes from `at` to the end of this read and returns how many it
            // took; `text` is non-empty only when a whole valid frame finished inside them, so the
            // loop goes on until the read is used up.
            const int consumed = parser.feed(read.constData() + at, int(read.size()) - at, text);
            // A call that takes no bytes would spin this loop forever, so the helper gives up and
            // returns a list no test expects, which fails the comparison instead of hanging.
            if (consumed <= 0)
                return { "no progress" };
            at += consumed;
            // An empty text means the bytes taken were part of an unfinished frame or were
            // dropped, and nothing is added.
            if (!text.isEmpty())
                texts << text;
        }
    }
    return texts;
}

// A plain reply frame with its length field or payload changed afterwards.
QByteArray withLength(QByteArray plain, int length)
{
    // Bytes 2 and 3 hold the payload length low byte first, the layout requestText checks on the
    // request frame; 4097 is 0x1001 and becomes 0x01 then 0x10.
    plain[2] = char(length & 0xFF);
    plain[3] = char(length >> 8);
    return plain;
}

// Builds a plain reply frame whose CRC matches its payload although the payload is not zlib data,
// so only the unpacking step can refuse it. The CRC follows the 25 bytes of text low byte first,
// and the length byte counts text and CRC together, 27, with a zero high byte.
QByteArray brokenStream()
{
    QByteArray payload("this is not a zlib stream");
    const quint16 crc = Crc16(payload);
    payload.append(char(crc & 0xFF)).append(char(crc >> 8));
    return QByteArray("\x12\x11", 2) + char(payload.size()) + char(0) + payload;
}

} // namespace

// Each private slot is one test, run in declaration order; a slot ending in _data fills the rows
// that its namesake then runs once per row.
class tst_RankingProtocol : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void requestText_data()
    {
        // The expected texts give the field order: U user, X kind, G code, S swing, s first, e
        // last, T sample seconds, B and E the dates as yyyyMMdd, P and L the stops as given, R
        // reverse as 0 or 1; what `all` leaves unset comes out as 0.
        QTest::addColumn<RankingRequest>("request");
        QTest::addColumn<QByteArray>("text");

        RankingRequest all;
        all.user = "demo";
        all.kind = 1;
        all.code = "600036";
        all.first = 10;
        all.last = 50;
        all.start = QDate(2026, 2, 2);
        all.end = QDate(2026, 3, 2);
        QTest::newRow("all strategies, no swing, no stops")
            << all << QByteArray("Udemo,X1,G600036,S0,s10,e50,T0,B20260202,E20260302,P0,L0,R0");

        // Copying `all` keeps user and dates, so the second expected text differs only in the
        // fields changed below.
        RankingRequest one = all;
        one.kind = 5;
        one.code = "TXF";
        one.swing = 7;
        // With first and last both 23 the request covers a single strategy.
        one.first = one.last = 23;
        one.sampleSeconds = 15;
        one.stopProfit = "12.5";
        one.stopLoss = "8";
        one.reverse = true;
        QTest::newRow("one policy, swing, stops and reverse")
            << one << QByteArray("Udemo,X5,GTXF,S7,s23,e23,T15,B20260202,E20260302,P12.5,L8,R1");
    }
    void requestText()
    {
        QFETCH(RankingRequest, request);
        QFETCH(QByteArray, text);
        const QByteArray frame = rankingRequestFrame(request);
        QCOMPARE(frame.left(2), QByteArray("\x05\x01", 2));
        // The header is two fixed bytes and then the text length low byte first; the first row's
        // 59-byte text gives 59 and 0.
        QCOMPARE(int(quint8(frame[2]) | quint8(frame[3]) << 8), int(text.size()));
        QCOMPARE(frame.mid(4), text);
        // The simulated service reads it back field for field.
        QByteArray error;
        // parse yields a false result and fills `error` when the service would refuse the text, so
        // QVERIFY2 prints the reason.
        const auto query = SimRankingAnswer::parse(text, &error);
        QVERIFY2(query, error.constData());
        QCOMPARE(query->code, request.code);
        QCOMPARE(query->reverse, request.reverse);
    }

    void keepAliveAndScrambling()
    {
        QByteArray frame = rankingKeepAliveFrame();
        // A keep-alive is the text Live behind the same two fixed bytes and a length of 4.
        QCOMPARE(frame, QByteArray("\x05\x01\x04\x00Live", 8));
        const QByteArray plain = frame;
        // scrambleRankingFrame works in place; the simulated service's descrambler must give back
        // the exact plain bytes.
        scrambleRankingFrame(frame);
        QCOMPARE(SimRankingAnswer::descrambleRequest(frame), plain);
        // Not the main connection's pair.
        QByteArray mainScrambled = plain;
        scrambleInPlace(mainScrambled.data(), std::size_t(mainScrambled.size()));
        QVERIFY(mainScrambled != frame);
    }

    void rangeCheck_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<RankingRangeCheck>("check");
        QTest::addColumn<QDate>("clampedStart");
        QTest::addColumn<QDate>("clampedEnd");
        // A fixed today keeps the rows independent of the clock; rangeCheck passes the same date.
        // Up to 30 days is Ok, 31 to 91 asks, 92 or more is refused. An end after today becomes
        // today before the span is measured, so -31 to +20 still asks, and a start after today
        // becomes today even when the check then fails as StartAfterEnd.
        const QDate today(2026, 6, 15);
        QTest::newRow("a week") << today.addDays(-7) << today << RankingRangeCheck::Ok << today.addDays(-7) << today;
        QTest::newRow("30 days") << today.addDays(-30) << today << RankingRangeCheck::Ok << today.addDays(-30) << today;
        QTest::newRow("31 days asks") << today.addDays(-31) << today << RankingRangeCheck::AskLong << today.addDays(-31)
                                      << today;
        QTest::newRow("91 days asks") << today.addDays(-91) << today << RankingRangeCheck::AskLong << today.addDays(-91)
                                      << today;
        QTest::newRow("92 days refused") << today.addDays(-92) << today << RankingRangeCheck::TooLong
                                         << today.addDays(-92) << today;
        QTest::newRow("one day") << today << today << RankingRangeCheck::Ok << today << today;
        QTest::newRow("start after end") << today.addDays(-3) << today.addDays(-4) << RankingRangeCheck::StartAfterEnd
                                         << today.addDays(-3) << today.addDays(-4);
        QTest::newRow("future end becomes today")
            << today.addDays(-10) << today.addDays(5) << RankingRangeCheck::Ok << today.addDays(-10) << today;
        QTest::newRow("both in the future")
            << today.addDays(3) << today.addDays(9) << RankingRangeCheck::Ok << today << today;
        QTest::newRow("future start after a past end")
            << today.addDays(4) << today.addDays(-1) << RankingRangeCheck::StartAfterEnd << today << today.addDays(-1);
        QTest::newRow("31 days once the end is clamped")
            << today.addDays(-31) << today.addDays(20) << RankingRangeCheck::AskLong << today.addDays(-31) << today;
    }
    void rangeCheck()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(RankingRangeCheck, check);
        // checkRankingRange has to take start and end by reference and clamp them in place, which
        // is why the fetched variables themselves are compared with the clamped columns
        // afterwards.
        QCOMPARE(checkRankingRange(start, end, QDate(2026, 6, 15)), check);
        QTEST(start, "clampedStart");
        QTEST(end, "clampedEnd");
    }

    void progressMaximum_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("maximum");
        // The maxima are the inclusive day count less two for each whole week in it, so a partial
        // week keeps every day: 0 days gives 1, 5 days gives 6.
        QTest::newRow("one day") << 0 << 1;
        QTest::newRow("six days") << 5 << 6;
        QTest::newRow("a week and a day") << 7 << 6; // 8 - 2
        QTest::newRow("a month") << 30 << 23; // 31 - 4 * 2
        QTest::newRow("91 days") << 91 << 66; // 92 - 13 * 2
    }
    void progressMaximum()
    {
        QFETCH(int, days);
        const QDate start(2026, 1, 5);
        QTEST(rankingProgressMaximum(start, start.addDays(days)), "maximum");
    }

    // Two frames after some noise, cut at every point into two reads.
    void framesOverEverySplit()
    {
        const QByteArray first = SimRankingAnswer::frame("D20260302;S0,M10,P1.50,C2");
        const QByteArray second = SimRankingAnswer::frame("D0");
        // The noise is scrambled like a real reply but is not a valid frame, so the parser has to
        // skip it and still find the first frame.
        const QByteArray noise = SimEncoder::scramble(QByteArray("\x12\x05\x11\x00junk", 8));
        const QByteArray stream = noise + first + second;
        // cut runs from 0 to the full size, so an empty first read and an empty second read are
        // both tried; a fresh parser per cut keeps state from carrying between splits.
        for (int cut = 0; cut <= stream.size(); ++cut) {
            RankingFrameParser parser;
            const QList<QByteArray> texts = parseReads(parser, { stream.left(cut), stream.mid(cut) });
            QCOMPARE(texts, (QList<QByteArray> { "D20260302;S0,M10,P1.50,C2", "D0" }));
        }
        // And one byte per read.
        RankingFrameParser parser;
        QList<QByteArray> bytes;
        for (char c : stream)
            bytes << QByteArray(1, c);
        // With one byte per read the parser must hold header, payload and CRC across many calls;
        // only the number of texts is checked here.
        QCOMPARE(parseReads(parser, bytes).size(), 2);
    }

    void twoFramesInOneReadStopAfterEach()
    {
        const QByteArray first = SimRankingAnswer::frame("M10,P1,C1");
        const QByteArray both = first + SimRankingAnswer::frame("D0");
        RankingFrameParser parser;
        QByteArray text;
        // feed stops at the end of the first frame although the second one is in the same buffer,
        // and returns exactly the first frame's size; the caller feeds the rest itself.
        QCOMPARE(parser.feed(both.constData(), int(both.size()), text), int(first.size()));
        QCOMPARE(text, QByteArray("M10,P1,C1"));
        // `text` is reused and ends up holding only the second frame's text.
        QCOMPARE(parser.feed(both.constData() + first.size(), int(both.size() - first.size()), text),
            int(both.size() - first.size()));
        QCOMPARE(text, QByteArray("D0"));
    }

    void badFramesDropped_data()
    {
        QTest::addColumn<QByteArray>("plainBad");
        const QByteArray good = SimRankingAnswer::plainFrame("M10,P1,C1");
        QByteArray badCrc = good;
        // Byte 6 lies past the four header bytes, so flipping one of its bits keeps the length
        // valid and only the CRC check fails.
        badCrc[6] = char(badCrc[6] ^ 0x40);
        QTest::newRow("bad CRC") << badCrc;
        // The 100 filler bytes follow the header; the parser must refuse the 4097 length instead
        // of waiting for that many bytes, and still find the D0 frame behind.
        QTest::newRow("length over 4096") << withLength(good, 4097) + QByteArray(100, 'x');
        QTest::newRow("broken zlib, good CRC") << brokenStream();
        // No room for a CRC: a CRC over nothing (or over one zero byte) is 0,
        // yet there is no stream before it.
        QTest::newRow("length zero") << withLength(good, 0).left(4);
        QTest::newRow("length one, a zero byte") << withLength(good, 1).left(4) + '\0';
        QTest::newRow("marker without its second byte") << QByteArray("\x12\x12\x10", 3);
    }
    void badFramesDropped()
    {
        QFETCH(QByteArray, plainBad);
        // The bad frame is scrambled as the service would send it and a good D0 frame follows in
        // the same read, so dropping it must not swallow the frame behind.
        const QByteArray stream = SimEncoder::scramble(plainBad) + SimRankingAnswer::frame("D0");
        RankingFrameParser parser;
        const QList<QByteArray> texts = parseReads(parser, { stream });
        QCOMPARE(texts, QList<QByteArray> { "D0" });
    }

    void textSizeLimit_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("kept");
        // The repeated letter packs into a frame well under the 4096 length limit, so only the
        // limit on the unpacked text decides: 140000 bytes come out, one more and the frame yields
        // no text.
        QTest::newRow("140000 bytes") << 140000 << true;
        QTest::newRow("140001 bytes") << 140001 << false;
    }
    void textSizeLimit()
    {
        QFETCH(int, size);
        QFETCH(bool, kept);
        RankingFrameParser parser;
        const QList<QByteArray> texts = parseReads(parser, { SimRankingAnswer::frame(QByteArray(size, 'M')) });
        QCOMPARE(texts.size(), kept ? 1 : 0);
    }

    void replyFillsDatesAndStrategies()
    {
        RankingHistoryTable table;
        // The second argument of begin gives the decimal places and the third the date separator:
        // 2 and '/' show 12.50 and 26/03/02 here, while 1 and '-' show 9.0 and 26-03-02 in
        // finishSumsSortsAndRanks.
        table.begin(0, 2, u'/');
        // D opens a date column, S sets the swing level shown in the title, M starts a strategy
        // row with P its profit and C its trade count, and ';' separates records; each cell shows
        // profit and count right-aligned.
        const auto outcome = table.take("D20260302;S3,M10,P12.5,C4;M11,P-3,C2;D20260303;M10,P1.25,C1;M12");
        QCOMPARE(outcome.dates, 2);
        // Without a D0 the reply is not finished, and the rank and sum columns stay empty.
        QVERIFY(!outcome.finished);
        const QList<QStringList> expected {
            { "排名", "策略", "獲利(手數)擺蕩 3", " 26/03/02", " 26/03/03" },
            { "", "  10", "", " 12.50(4)", "  1.25(1)" },
            { "", "  11", "", " -3.00(2)", "" },
            // P and C of the record before: values missing keep theirs.
            { "", "  12", "", "", "  1.25(1)" },
        };
        QCOMPARE(table.cells(), expected);
        QCOMPARE(table.swingLevel(), 3);
        // strategyAt reads a row's strategy number, row 2 being strategy 11, and gives 0 for a row
        // past the last.
        QCOMPARE(table.strategyAt(2), 11);
        QCOMPARE(table.strategyAt(9), 0);

        // A new text starts from zero values; a known date finds its column.
        table.take("D20260302;M13");
        // Without an S the swing level is 0, and the title switches to the no-swing wording.
        QCOMPARE(table.cells()[0][2], QStringLiteral("獲利(手數)不擺蕩"));
        // M13 becomes a new fifth row whose cell falls in the existing 26/03/02 column, which is
        // why the header stays at five entries.
        QCOMPARE(table.cells()[4], (QStringList { "", "  13", "", "  0.00(0)", "" }));
        QCOMPARE(table.cells()[0].size(), 5);
    }

    void finishSumsSortsAndRanks()
    {
        RankingHistoryTable table;
        table.begin(0, 1, u'-');
        table.take("D20260302;S0,M10,P2,C1;M11,P-4,C2;M12,P9,C3;D20260303;M10,P0.5,C1;M11,P1,C1");
        // D0 ends the reply without opening a date column, so dates stays 0.
        const auto outcome = table.take("D0");
        QVERIFY(outcome.finished);
        QCOMPARE(outcome.dates, 0);
        const auto sum = [&](const char* text) { return QString::fromLatin1(text).rightJustified(16); };
        // The sums run over all dates: 10 has 2 + 0.5 = 2.5 over 2 trades, 11 has -4 + 1 = -3 over
        // 3, 12 has 9 over 3; rows are sorted by sum from the highest and numbered in the first
        // column, each sum right-aligned to 16 characters.
        const QList<QStringList> expected {
            { "排名", "策略", "獲利(手數)不擺蕩", " 26-03-02", " 26-03-03" },
            { "  1", "  12", sum("9.0(3)"), "   9.0(3)", "" },
            { "  2", "  10", sum("2.5(2)"), "   2.0(1)", "   0.5(1)" },
            { "  3", "  11", sum("-3.0(3)"), "  -4.0(2)", "   1.0(1)" },
        };
        QCOMPARE(table.cells(), expected);
        // 12 and 10 end above zero and 11 below, so 2 of 3 gives 66.7, shown as 67.
        QCOMPARE(table.winRate(), 67); // 2 of 3, rounded
        // The sums are made once: a second D0 finds the same totals.
        table.take("D0");
        QCOMPARE(table.cells(), expected);
    }

    void serverRefusals()
    {
        RankingHistoryTable table;
        table.begin(2, 2, u'/');
        const QList<QStringList> empty = table.cells();
        // D99999999 marks an unknown code: it sets unknownStock and leaves the grid exactly as
        // begin made it.
        auto outcome = table.take("D99999999");
        QVERIFY(outcome.unknownStock);
        QCOMPARE(outcome.dates, 0);
        QCOMPARE(table.cells(), empty);

        // An error is shown as sent; the rest of its record is ignored, the
        // next record is not.
        outcome = table.take("eNo data for 600036,M7;S1,M10,P1,C1");
        // The error text runs up to the comma; M7 after it never makes a row, while S1,M10 after
        // the ';' does, leaving the header and one strategy row.
        QCOMPARE(outcome.errors, QList<QByteArray> { "No data for 600036" });
        QCOMPARE(table.strategyAt(1), 10);
        QCOMPARE(table.cells().size(), 2);
    }

    // A service gone wrong cannot grow the grid without end: 200 dates of
    // 150 strategies each stop at the most a real ranking has.
    void gridStaysBounded()
    {
        QByteArray text;
        const QDate first(2020, 1, 1);
        for (int day = 0; day < 200; ++day) {
            text += "D" + first.addDays(day).toString(QStringLiteral("yyyyMMdd")).toLatin1() + ';';
            for (int strategy = 1; strategy <= 150; ++strategy)
                text += "M" + QByteArray::number(strategy) + ",P1,C1;";
        }
        RankingHistoryTable table;
        table.begin(0, 2, u'/');
        // dates counts every D record read, 200 here, even though the grid keeps fewer columns.
        QCOMPARE(table.take(text).dates, 200);
        QCOMPARE(table.cells()[0].size(), 3 + RankingHistoryTable::kMaxDates);
        QCOMPARE(table.cells().size(), 1 + RankingHistoryTable::kMaxStrategies);
        QVERIFY(table.take("D0").finished);
        // A sum of 92.00(92) in the first row shows that 92 of the 200 dates added their one point
        // and one trade to it.
        QCOMPARE(table.cells()[1][2].trimmed(), QStringLiteral("92.00(92)"));
    }

    void extremeValues_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("sum");
        QTest::newRow("trade counts past 32 bits")
            << QByteArray("D20260302;M10,P1,C2147483647;D20260303;M10,P1,C2147483647;D0") << "2.00(4294967294)";
        // A profit that is not a number, or infinite in the next row, counts as zero, so strategy
        // 10 sums to 0.00 and sorts above 11's -1.00 into the first row; its trade still counts.
        QTest::newRow("profit not a number") << QByteArray("D20260302;M10,Pnan,C1;M11,P-1,C1;D0") << "0.00(1)";
        QTest::newRow("infinite profit") << QByteArray("D20260302;M10,Pinf,C1;M11,P-1,C1;D0") << "0.00(1)";
    }
    void extremeValues()
    {
        QFETCH(QByteArray, reply);
        RankingHistoryTable table;
        table.begin(0, 2, u'/');
        QVERIFY(table.take(reply).finished);
        QTEST(table.cells()[1][2].trimmed(), "sum");
    }

    void simplifiedTitles()
    {
        RankingHistoryTable table;
        table.setSimplified(true);
        table.begin(0, 2, u'/');
        // Set before begin, the simplified flag switches the header to simplified characters; an S
        // record with no date still sets the title's swing level.
        table.take("S4,M10,P1,C1");
        QCOMPARE(table.cells()[0][2], QStringLiteral("获利(手数)摆荡 4"));
        QCOMPARE(table.cells()[1][1], QStringLiteral("  10"));
    }

    void failureTexts()
    {
        // The second argument picks simplified over traditional characters; each failure kind
        // keeps its own tag in front.
        QCOMPARE(rankingFailureText(RankingFailure::Connect, false),
            QStringLiteral("(Fail connect)策略排名，連線異常，請稍後再試。"));
        QCOMPARE(rankingFailureText(RankingFailure::Connect, true),
            QStringLiteral("(Fail connect)策略排名，连线异常，请稍后再试。"));
        QCOMPARE(rankingFailureText(RankingFailure::Lookup, false),
            QStringLiteral("(Lookup)策略排名，解析異常，請稍後再試。"));
        QCOMPARE(rankingFailureText(RankingFailure::Receive, false),
            QStringLiteral("(Fail receive)策略排名，計算不完整，請再試一次。"));
    }

    void endpoint_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        const QString fixed = QString::fromLatin1(kRankingDefaultHost);
        // An empty value falls back to kRankingDefaultHost, and a host without a port gets port
        // 32111.
        QTest::newRow("none yet") << QByteArray() << fixed << 32111;
        QTest::newRow("host") << QByteArray("rank.example.net") << "rank.example.net" << 32111;
        QTest::newRow("host:port") << QByteArray("127.0.0.1:40123") << "127.0.0.1" << 40123;
        QTest::newRow("blanks around") << QByteArray(" 10.1.2.3:5000 ") << "10.1.2.3" << 5000;
        // Brackets are stripped from an IPv6 address given with a port, while a bare IPv6 address
        // is kept whole because its colons are not read as a port separator.
        QTest::newRow("bracketed IPv6 with port") << QByteArray("[::1]:7000") << "::1" << 7000;
        QTest::newRow("bare IPv6") << QByteArray("fe80::1") << "fe80::1" << 32111;
        // A port that is not a number or lies over 65535 keeps the host and falls back to 32111.
        QTest::newRow("port not a number") << QByteArray("rank.example.net:abc") << "rank.example.net" << 32111;
        QTest::newRow("port out of range") << QByteArray("rank.example.net:70000") << "rank.example.net" << 32111;
    }
    void endpoint()
    {
        QFETCH(QByteArray, value);
        const RankingEndpoint endpoint = rankingEndpoint(value);
        QTEST(endpoint.host, "host");
        QTEST(int(endpoint.port), "port");
    }
};

QTEST_GUILESS_MAIN(tst_RankingProtocol)
#include "tst_rankingprotocol.moc"
