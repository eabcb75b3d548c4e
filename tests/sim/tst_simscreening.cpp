// Screening on the simulated service: the user data block and reference
// conditions it sends after a login, read back with the client's parsers,
// and its answers to conditions: judged on the quotes, the same for the same
// condition, some stocks and not all, nothing for a malformed condition.

#include "feed/core/ScreeningConditions.h"
#include "foundation/EditionText.h"
#include "sim/SimMarket.h"
#include "sim/SimScreening.h"
#include "sim/SimStockTable.h"

#include <QTest>

using namespace vxap;
using sim::SimScreening;

namespace {

// Counts stocks of kind 1, 2, 96 or 128 that have a quote with a positive previous close and pass
// test. This is the expected count that answers() compares against the screening's answer for each
// condition.
int quoteCount(const sim::SimStockTable& table, sim::SimMarket& market, bool (*test)(const sim::SimQuote&))
{
    int n = 0;
    for (const sim::SimStock& s : table.stocks()) {
        if (s.kind != 1 && s.kind != 2 && s.kind != 96 && s.kind != 128)
            continue;
        const sim::SimQuote* q = market.quoteByKind(s.kind, s.subCode);
        if (q && q->previousClose > 0 && test(*q))
            ++n;
    }
    return n;
}

} // namespace

class tst_SimScreening : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void blockAndReferencesReadByTheClient()
    {
        // The block is read with the client's UserDataBlock parser. Slot 0 must hold the exact
        // condition, and slot 3 must be empty.
        const QByteArray block = SimScreening::userDataBlock();
        UserDataBlock slots;
        QVERIFY(slots.apply(block.constData(), int(block.size())));
        QCOMPARE(slots.slot(0), QByteArray("(C0>O1)&(B0)"));
        QVERIFY(slots.slot(2).endsWith(')'));
        QCOMPARE(slots.slot(3), QByteArray());

        for (const auto edition : { sim::SimEdition::Traditional, sim::SimEdition::Simplified }) {
            const QByteArray payload = SimScreening::referenceConditions(edition);
            // Each edition must give five reference conditions, each wrapped in parentheses and
            // each with a description.
            const auto refs = parseReferenceConditions(payload.constData(), int(payload.size()));
            QCOMPARE(refs.size(), std::size_t(5));
            for (const SERCH_CONDITION_CONTENT& r : refs) {
                QVERIFY(r.condition.startsWith('(') && r.condition.endsWith(')'));
                QVERIFY(!r.description.isEmpty());
            }
            const bool simplified = edition == sim::SimEdition::Simplified;
            // Descriptions are in the edition's code page, so the second one decodes to the
            // Traditional or Simplified form of the same words.
            QCOMPARE(
                fromCodePage(refs[1].description, simplified), QString::fromUtf8(simplified ? "价涨量增" : "價漲量增"));
        }
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("condition");
        QTest::newRow("close above previous close") << QByteArray("(C0>C1)");
        QTest::newRow("close below previous close") << QByteArray("(C0<C1)");
        QTest::newRow("high at least the close") << QByteArray("(C0>H0)|(C0=H0)");
    }
    void answers()
    {
        QFETCH(QByteArray, condition);
        // The table and the market are built with the same last argument.
        const sim::SimStockTable table(sim::SimEdition::Simplified, 300, 5);
        sim::SimMarket market(table, 5);
        const SimScreening screening(table, market);
        const QByteArray answer = screening.answer("0;" + condition + ';');
        // The screening must give the same answer each time for the same condition on the same
        // market.
        QCOMPARE(screening.answer("0;" + condition + ';'), answer); // the same condition, the same stocks
        // The answer closes each matched stock with ';', so counting ';' counts the matches.
        const int matched = int(answer.count(';'));
        // Judged on the quotes: the count agrees with a direct look at them.
        int expected = 0;
        if (condition == "(C0>C1)")
            expected = quoteCount(table, market, [](const sim::SimQuote& q) { return q.last > q.previousClose; });
        else if (condition == "(C0<C1)")
            expected = quoteCount(table, market, [](const sim::SimQuote& q) { return q.last < q.previousClose; });
        else
            expected = quoteCount(table, market, [](const sim::SimQuote& q) { return q.last >= q.high; });
        QCOMPARE(matched, expected);
        // The market must make at least one stock match, or the comparison proves nothing.
        QVERIFY(matched > 0);
    }

    void sampleConditionsPickSomeStocks()
    {
        const sim::SimStockTable table(sim::SimEdition::Traditional, 300, 9);
        sim::SimMarket market(table, 9);
        const SimScreening screening(table, market);
        const QByteArray block = SimScreening::userDataBlock();
        for (int slot = 0; slot < 3; ++slot) {
            // Each slot's condition is read as a zero-terminated string starting at slot *
            // kSlotSize in the block.
            const QByteArray condition(block.constData() + slot * SimScreening::kSlotSize);
            const int matched = int(screening.answer(QByteArray::number(slot) + ';' + condition + ';').count(';'));
            // Each sample condition must pick some stocks but not all 300.
            QVERIFY2(matched > 0 && matched < 300, condition.constData());
        }
    }

    void malformedConditionsMatchNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        // The answer must be empty whether the condition is unfinished, lacks a day number,
        // compares an event, ends on a joiner, has an overlong number, or is missing.
        QTest::newRow("unfinished") << QByteArray("0;(C0>;");
        QTest::newRow("no day") << QByteArray("0;(C>O1);");
        QTest::newRow("event compared") << QByteArray("0;(B0>O1);");
        QTest::newRow("dangling joiner") << QByteArray("0;(B0)&;");
        QTest::newRow("long number") << QByteArray("0;(C0>n12345678901);");
        QTest::newRow("no condition field") << QByteArray("0;");
        QTest::newRow("empty") << QByteArray();
    }
    void malformedConditionsMatchNothing()
    {
        QFETCH(QByteArray, body);
        const sim::SimStockTable table(sim::SimEdition::Simplified, 100, 2);
        sim::SimMarket market(table, 2);
        // Empty means no ';' at all, not even an empty list.
        QCOMPARE(SimScreening(table, market).answer(body), QByteArray());
    }
};

QTEST_GUILESS_MAIN(tst_SimScreening)
#include "tst_simscreening.moc"
