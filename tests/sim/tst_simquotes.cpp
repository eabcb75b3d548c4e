// The simulated service's quote payloads on their own: the same seed gives
// the same payloads, the page holds one complete record per known code in
// the order asked, and the update records carry the market's state as
// prices below the last price, read back here with the test's own small
// reader.

#include "sim/SimQuotes.h"

#include <QtTest>

using namespace vxap::sim;

namespace {

// Field letter -> value of one update record.
QMap<char, QByteArray> fields(const QByteArray& record)
{
    // Splits the record on commas, keys each field by its first byte and skips empty fields; a
    // later field with the same letter overwrites an earlier one. "A2330,B2,N1234" gives A to
    // "2330", B to "2" and N to "1234".
    QMap<char, QByteArray> out;
    for (const QByteArray& f : record.split(','))
        if (!f.isEmpty())
            out.insert(f[0], f.mid(1));
    return out;
}

} // namespace

// Checks quote payloads against the market they come from: seed determinism, page record layout
// and order, price text formatting, update records as differences from the last price, and
// turnover multipliers.
class tst_SimQuotes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameSeedSameMarket()
    {
        const SimStockTable table(SimEdition::Simplified, 60, 3);
        // Two markets with the same table and seed must give equal payloads, while seed 4 must
        // differ.
        SimMarket a(table, 3);
        SimMarket b(table, 3);
        SimMarket other(table, 4);
        const QList<QByteArray> codes = table.sampleCodes(5);
        QCOMPARE(SimQuotes::pagePayload(a, codes), SimQuotes::pagePayload(b, codes));
        QVERIFY(SimQuotes::pagePayload(a, codes) != SimQuotes::pagePayload(other, codes));
        a.step();
        b.step();
        // After one step each, the equal seeds must still give equal update payloads.
        QCOMPARE(SimQuotes::updatePayload(a, codes), SimQuotes::updatePayload(b, codes));
    }

    void pageRecords()
    {
        const SimStockTable table(SimEdition::Traditional, 40, 1);
        SimMarket market(table, 1);
        const QList<QByteArray> codes = table.sampleCodes(3);
        // The unknown code in the middle is dropped, and the other two keep the order asked:
        // codes[1] first, then codes[0].
        const QByteArray page = SimQuotes::pagePayload(market, { codes[1], "NOSUCH", codes[0] });
        QList<QByteArray> records = page.split(';');
        // A trailing ';' makes split yield an empty last element.
        QCOMPARE(records.takeLast(), QByteArray()); // every record closed by ';'
        QCOMPARE(records.size(), 2);
        const QList<QByteArray> f = records[0].split(',');
        // Each page record has 33 comma-separated fields: the code first, the decimals second, the
        // last price sixth.
        QCOMPARE(f.size(), 33);
        QCOMPARE(f[0], codes[1]);
        const SimQuote* q = market.quote(codes[1]);
        QCOMPARE(f[1].toInt(), q->decimals);
        QCOMPARE(f[5], SimQuotes::priceText(q->last, q->decimals));
        // A plausible book: low <= last <= high inside the limits, bids below asks.
        QVERIFY(q->low <= q->last && q->last <= q->high);
        QVERIFY(q->limitDown <= q->low && q->high <= q->limitUp);
        QVERIFY(q->bids[0] < q->last && q->last < q->asks[0]);
        QCOMPARE(records[1].split(',').first(), codes[0]);
    }

    void priceTexts_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QByteArray>("text");
        // The units are integers scaled by the decimals, so 1234 with 2 decimals is 12.34.
        QTest::newRow("two decimals") << qint64(1234) << 2 << QByteArray("12.34");
        // Zeros after the point are kept: 1205 with 3 decimals gives "1.205".
        QTest::newRow("leading zero decimals") << qint64(1205) << 3 << QByteArray("1.205");
        QTest::newRow("below one") << qint64(5) << 2 << QByteArray("0.05");
        QTest::newRow("no decimals") << qint64(2330) << 0 << QByteArray("2330");
        // The sign comes before a padded fraction: -50 with 2 decimals gives "-0.50".
        QTest::newRow("negative") << qint64(-50) << 2 << QByteArray("-0.50");
    }
    void priceTexts()
    {
        QFETCH(qint64, units);
        QFETCH(int, decimals);
        QFETCH(QByteArray, text);
        QCOMPARE(SimQuotes::priceText(units, decimals), text);
    }

    void updateRecordsCarryTheState()
    {
        const SimStockTable table(SimEdition::Simplified, 80, 2);
        SimMarket market(table, 2);
        const QList<QByteArray> codes = table.sampleCodes(8);
        // An unstepped market has no moves, so the update payload is empty.
        QVERIFY(SimQuotes::updatePayload(market, codes).isEmpty()); // nothing moved yet
        QByteArray payload;
        // Steps up to ten times and stops at the first step that yields a non-empty payload.
        for (int i = 0; i < 10 && payload.isEmpty(); ++i) {
            market.step();
            payload = SimQuotes::updatePayload(market, codes);
        }
        QVERIFY(!payload.isEmpty());
        QCOMPARE(payload[0], char(1)); // the quote board's sub-kind
        // mid(1) drops the leading sub-kind byte before splitting the records.
        QList<QByteArray> records = payload.mid(1).split(';');
        QCOMPARE(records.takeLast(), QByteArray());
        // One record for each code that changed in the step, and only those.
        const auto moved = std::count_if(codes.cbegin(), codes.cend(), [&market](const QByteArray& code) {
            const SimQuote* q = market.quote(code);
            return market.movedInLastStep(q->kind, q->subCode);
        });
        QCOMPARE(records.size(), moved);
        // Not every sampled code moved, so the test also covers the case where codes are left out.
        QVERIFY(moved < codes.size());
        for (const QByteArray& record : records) {
            QVERIFY(record.size() <= 1023);
            const QMap<char, QByteArray> f = fields(record);
            const SimQuote* q = nullptr;
            // Finds the record's quote by matching field A to the sub-code and field E to the
            // kind.
            for (const QByteArray& code : codes) {
                const SimQuote* c = market.quote(code);
                if (c->subCode == f.value('A') && QByteArray::number(c->kind) == f.value('E'))
                    q = c;
            }
            QVERIFY(q);
            QCOMPARE(f.value('B').toInt(), q->decimals);
            // N holds the last price as is, while R, H, U and the book entries hold the last price
            // minus the value. With last 1234 and previous close 1200, R is "34".
            const qint64 last = f.value('N').toLongLong();
            QCOMPARE(last, q->last);
            QCOMPARE(last - f.value('R').toLongLong(), q->previousClose);
            QCOMPARE(last - f.value('H').toLongLong(), q->high);
            QCOMPARE(last - f.value('U').toLongLong(), q->limitUp);
            // The book fields a and c are lists split by apostrophes; entry 4 of a gives bids[4]
            // and entry 0 of c gives asks[0].
            QCOMPARE(last - f.value('a').split('\'').at(4).toLongLong(), q->bids[4]);
            QCOMPARE(last - f.value('c').split('\'').at(0).toLongLong(), q->asks[0]);
            QCOMPARE(f.value('d').split('\'').size(), 5);
            // Turnover is sent in units of the multiplier, using integer division, so any
            // remainder is dropped.
            QCOMPARE(f.value('M').toLongLong(), q->turnover / SimQuotes::turnoverMultiplier(q->kind, q->market));
        }
    }

    // The multiplier depends on the kind and the market: 10000 for the index row and the first
    // market of kind 1, 100 for the other two rows.
    void turnoverUnits_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("market");
        QTest::addColumn<qint64>("multiplier");
        QTest::newRow("index") << 3 << 2 << qint64(10000);
        QTest::newRow("first market of kind 1") << 1 << 0 << qint64(10000);
        QTest::newRow("second market of kind 2") << 2 << 1 << qint64(100);
        QTest::newRow("futures") << 4 << 0 << qint64(100);
    }
    void turnoverUnits()
    {
        QFETCH(int, kind);
        QFETCH(int, market);
        QFETCH(qint64, multiplier);
        QCOMPARE(SimQuotes::turnoverMultiplier(kind, market), multiplier);
    }
};

QTEST_GUILESS_MAIN(tst_SimQuotes)
#include "tst_simquotes.moc"
