// The simulated ranking service's answers: which requests it refuses, the
// records of a range (weekdays only, numbers fixed by what was asked), and
// the cutting of the longest answer into frames that each fit.

#include "feed/core/WireScramble.h"
#include "sim/SimRankingAnswer.h"
#include "support/ZlibBytes.h"

#include <QTest>

using namespace vxap::sim;

namespace {

// A query the parser accepts. The data rows below each break exactly one field of it. Fields must
// come in this order: swapping the first two is refused at field U. The s and e values bound a
// range that may not run backwards.
const QByteArray kGood = "Udemo,X1,G600036,S0,s10,e50,T0,B20260202,E20260227,P0,L0,R0";

// Parses text into a query and drops the error text. A refused text yields a default
// SimRankingQuery, so a test built on a bad text still runs, only on default values.
SimRankingQuery query(const QByteArray& text)
{
    QByteArray error;
    const auto parsed = SimRankingAnswer::parse(text, &error);
    return parsed ? *parsed : SimRankingQuery {};
}

} // namespace

class tst_SimRanking : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row copies kGood and changes one field. The error column holds the exact text parse
    // must write; an empty error means the text must be accepted.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("error");
        QTest::newRow("good") << kGood << QByteArray();
        QTest::newRow("too few fields") << QByteArray("Udemo,X1") << QByteArray("field count");
        QTest::newRow("fields out of order")
            << QByteArray("X1,Udemo,G600036,S0,s10,e50,T0,B20260202,E20260227,P0,L0,R0") << QByteArray("field U");
        QTest::newRow("kind not a number") << QByteArray(kGood).replace("X1", "Xa") << QByteArray("field X");
        QTest::newRow("no code") << QByteArray(kGood).replace("G600036", "G") << QByteArray("field G");
        QTest::newRow("swing level 10") << QByteArray(kGood).replace("S0", "S10") << QByteArray("field S");
        QTest::newRow("strategies backwards") << QByteArray(kGood).replace("s10", "s51") << QByteArray("field s");
        // 30 is not a day of that month, so the date field itself is refused before any range
        // check.
        QTest::newRow("no such date") << QByteArray(kGood).replace("B20260202", "B20260230") << QByteArray("field B");
        QTest::newRow("end before start")
            << QByteArray(kGood).replace("E20260227", "E20260201") << QByteArray("field E");
        // With this end the range spans 92 days from the start. It is refused on field E even
        // though both dates exist.
        QTest::newRow("92 days") << QByteArray(kGood).replace("E20260227", "E20260505") << QByteArray("field E");
        QTest::newRow("stop profit not a number") << QByteArray(kGood).replace("P0", "P1a") << QByteArray("field P");
    }
    // has_value must agree with an empty expected error. why is compared exactly, so on success
    // parse must leave it empty as well.
    void refusals()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, error);
        QByteArray why;
        const auto parsed = SimRankingAnswer::parse(text, &why);
        QCOMPARE(parsed.has_value(), error.isEmpty());
        QCOMPARE(why, error);
    }

    void recordsOfARange()
    {
        const QList<QByteArray> records = SimRankingAnswer::records(query(kGood));
        // The range B to E is four whole weeks, 20 weekdays. Each day gives one D record, then 41
        // records for the strategy numbers 10 to 50 inclusive, and a closing D0 ends the list: 20
        // * 42 + 1 = 841.
        QCOMPARE(records.size(), 20 * (1 + 41) + 1); // weekdays of February 2026
        QCOMPARE(records.first(), QByteArray("D20260202"));
        // The first record after a date carries swing level S0 and the first strategy number, M10,
        // from s10.
        QVERIFY(records[1].startsWith("S0,M10,P"));
        // Index 42 is the second day's date: 1 date record plus 41 strategy records come before
        // it.
        QCOMPARE(records[42], QByteArray("D20260203"));
        QCOMPARE(records.last(), QByteArray("D0"));

        // The same question, the same numbers, whoever asks; other stops,
        // other numbers.
        QCOMPARE(SimRankingAnswer::records(query(QByteArray(kGood).replace("Udemo", "Uother"))), records);
        QVERIFY(SimRankingAnswer::records(query(QByteArray(kGood).replace("L0", "L5"))) != records);
    }

    // A long range with the widest strategy span gives more records than fit one text. texts()
    // must therefore split them, and each piece must fit both its text and frame limits.
    void longestAnswerFitsItsFrames()
    {
        const QList<QByteArray> records
            = SimRankingAnswer::records(query("Udemo,X5,GTXF,S9,s5,e50,T0,B20260101,E20260401,P0,L0,R0"));
        // Records are joined with ';' into texts, each no longer than kMaxText.
        const QList<QByteArray> texts = SimRankingAnswer::texts(records);
        QVERIFY(texts.size() > 1);
        QList<QByteArray> rejoined;
        for (const QByteArray& text : texts) {
            QVERIFY(text.size() <= SimRankingAnswer::kMaxText);
            // Splitting every text at ';' and appending the pieces must rebuild the record list
            // exactly. This shows that no record is cut between two texts and that none is lost or
            // repeated.
            rejoined += text.split(';'); // whole records only
            QByteArray frame = SimRankingAnswer::frame(text);
            // frame() scrambles its bytes, so each byte is undone with descrambleReceived before
            // the header is read.
            for (char& c : frame)
                c = char(vxap::descrambleReceived(quint8(c)));
            // Bytes 2 and 3 hold the payload length, low byte first; for example 0x2C then 0x01
            // gives 300.
            const int length = quint8(frame[2]) | quint8(frame[3]) << 8;
            QVERIFY(length <= SimRankingAnswer::kMaxPayload);
            // A frame is the 4 header bytes followed by exactly length payload bytes.
            QCOMPARE(frame.size(), 4 + length);
            // All but the last two payload bytes are zlib data. Inflating them, with a cap of
            // 140000 bytes, must give the text back. A failed inflate compares as an empty array
            // and fails the check.
            QCOMPARE(vxap::test::zlibUncompress(frame.mid(4, length - 2), 140000).value_or(""), text);
        }
        QCOMPARE(rejoined, records);
    }
};

QTEST_GUILESS_MAIN(tst_SimRanking)
#include "tst_simranking.moc"
