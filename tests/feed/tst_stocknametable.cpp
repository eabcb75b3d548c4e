// The stock name table on its own: the three load formats, the record file,
// the lookups and their length and case rules, the state digits, the
// category names and what malformed input leaves behind.

#include "feed/core/LoginReply.h"
#include "feed/core/StockNameTable.h"

#include <QStringEncoder>
#include <QTest>

using namespace vxap;
using Outcome = StockNameTable::LoadOutcome;

namespace {
// Encodes a UTF-8 literal as Big5, the byte form the Traditional edition carries.
QByteArray big5(const char* utf8)
{
    return QStringEncoder("Big5").encode(QString::fromUtf8(utf8));
}
// Encodes a UTF-8 literal as GBK, the byte form the Simplified edition carries.
QByteArray gbk(const char* utf8)
{
    return QStringEncoder("GBK").encode(QString::fromUtf8(utf8));
}

// Payloads arrive zero-terminated; so do these.
Outcome load3(StockNameTable& t, const QByteArray& text)
{
    // The size excludes the terminator, but QByteArray keeps a zero byte after its data, so the
    // byte just past the payload is zero, as on the wire.
    return t.LoadStockNames(text.constData(), int(text.size()));
}
// The variant picks the text or the field layout; with no group tables every record's group index
// stays 0.
Outcome page(StockNameTable& t, const QByteArray& text, int variant, const GroupTables& groups = {})
{
    return t.LoadStockNamesPaged(text.constData(), int(text.size()), variant, groups);
}
bool states(StockNameTable& t, const QByteArray& text)
{
    // The result says whether the states were taken at all; it is false only for a table that is
    // not ready, as statesWaitForAReadyTable shows.
    return t.ApplyStockStates(text.constData(), int(text.size()));
}

QList<QByteArray> codesOf(std::span<const STOCK_NAME> records)
{
    QList<QByteArray> codes;
    for (const STOCK_NAME& r : records)
        codes << r.codeText();
    return codes;
}
// A missing record comes back as the text "(none)", so expected and actual compare and print as
// text.
QByteArray found(const STOCK_NAME* r)
{
    return r ? r->codeText() : QByteArray("(none)");
}

// Traditional table in server order (no sorting in this edition).
const QByteArray kLookupTable = "1101,A,96,0,2.2002,B,96,0,2.2001,C,96,0,2.2003,D,96,0,2.2001234567,E,96,0,2."
                                "TXF1234ab,F,4,0,0.9999,G,96,0,2.";
// Text layout: code, name, kind, market, decimals, each record ended by '.'.
constexpr int V0 = StockNameTable::kPagedVariantText;
// Field layout: kind, market, group, decimals, sub-code, name, records separated by 0x01.
constexpr int V1 = StockNameTable::kPagedVariantFields;
} // namespace

class tst_StockNameTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // From these rows: under 3 characters nothing; 3 to 7 characters a case-sensitive prefix; 8 or
    // 9 characters must match the whole code, the first seven exactly and the rest without case;
    // 10 or more nothing.
    void findStock_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("expected");
        // "200" is a prefix of both 2002 and 2001; 2002 comes first in the table, so it is found.
        QTest::newRow("three characters: first record beginning with them") << QByteArray("200") << QByteArray("2002");
        QTest::newRow("exact short code") << QByteArray("2001") << QByteArray("2001");
        QTest::newRow("two characters are too short") << QByteArray("20") << QByteArray("(none)");
        QTest::newRow("ten characters are too long, even when equal")
            << QByteArray("2001234567") << QByteArray("(none)");
        QTest::newRow("seven characters: a prefix") << QByteArray("TXF1234") << QByteArray("TXF1234ab");
        QTest::newRow("seven characters: case-sensitive") << QByteArray("txf1234") << QByteArray("(none)");
        QTest::newRow("nine characters: rest case-insensitive") << QByteArray("TXF1234AB") << QByteArray("TXF1234ab");
        QTest::newRow("nine characters: first seven exact") << QByteArray("TXf1234ab") << QByteArray("(none)");
        QTest::newRow("eight characters must reach the end") << QByteArray("TXF1234A") << QByteArray("(none)");
        QTest::newRow("eight characters of a longer code") << QByteArray("20012345") << QByteArray("(none)");
        // The explicit size 5 keeps the zero byte inside the query; the lookup stops there and
        // searches for "999", which begins 9999.
        QTest::newRow("query ends at a zero byte") << QByteArray("999\0"
                                                                 "9",
            5) << QByteArray("9999");
        QTest::newRow("unknown") << QByteArray("3008") << QByteArray("(none)");
    }
    void findStock()
    {
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, expected);
        // A Traditional table, so the records keep the order of kLookupTable.
        StockNameTable t(false);
        QCOMPARE(load3(t, kLookupTable), Outcome::Completed);
        QCOMPARE(found(t.FindStock(query)), expected);
    }

    void findStockOnEmptyTable() { QVERIFY(!StockNameTable(false).FindStock("2330")); }

    // For sub-codes, by these rows: 1 character is too short; 2 to 6 a case-sensitive prefix; 7 or
    // 8 must match the whole sub-code, the first six exactly and the rest without case; 9 is too
    // long.
    void findStockByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("subCode");
        QTest::addColumn<QByteArray>("expected"); // the record's code, with its letter
        QTest::newRow("the kind decides between equal sub-codes") << 2 << QByteArray("000001") << QByteArray("P000001");
        QTest::newRow("same sub-code of the index kind") << 3 << QByteArray("000001") << QByteArray("p000001");
        QTest::newRow("two characters: a prefix") << 3 << QByteArray("00") << QByteArray("p000001");
        QTest::newRow("one character is too short") << 3 << QByteArray("0") << QByteArray("(none)");
        QTest::newRow("six characters: a prefix") << 4 << QByteArray("IF2406") << QByteArray("\x90IF2406ab");
        QTest::newRow("six characters: case-sensitive") << 4 << QByteArray("if2406") << QByteArray("(none)");
        QTest::newRow("eight characters: rest case-insensitive")
            << 4 << QByteArray("IF2406AB") << QByteArray("\x90IF2406ab");
        QTest::newRow("seven characters must reach the end") << 4 << QByteArray("IF2406A") << QByteArray("(none)");
        QTest::newRow("nine characters are too long") << 4 << QByteArray("IF2406ab9") << QByteArray("(none)");
        QTest::newRow("no record of the kind") << 5 << QByteArray("000001") << QByteArray("(none)");
    }
    void findStockByKind()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, subCode);
        QFETCH(QByteArray, expected);
        StockNameTable t(true);
        // A Simplified field-layout table of four records over one page: two share the sub-code
        // 000001 but differ in kind, so their codes differ in the leading letter the kind gives
        // them.
        const QByteArray p = "4,1,0,3,0,0,2,000001,X\x01"
                             "2,0,0,2,000001,Y\x01"
                             "4,0,0,1,IF2406ab,Z\x01"
                             "1,0,0,2,600000,W";
        QCOMPARE(page(t, p, V1), Outcome::Completed);
        QCOMPARE(found(t.FindStockByKind(kind, subCode)), expected);
    }

    // Exact and case-sensitive: no prefix rule, no length rule beyond a match of the whole code.
    void lookupStockNameIsExact()
    {
        StockNameTable t(false);
        load3(t, kLookupTable);
        QCOMPARE(t.LookupStockName("2001"), QByteArray("C"));
        QCOMPARE(t.LookupStockName("TXF1234ab"), QByteArray("F"));
        QVERIFY(!t.LookupStockName("TXF1234AB")); // case-sensitive
        QVERIFY(!t.LookupStockName("200")); // no prefix match
        QVERIFY(!t.LookupStockName(""));
        // A 40-byte code can match no record, so the lookup returns nothing.
        QVERIFY(!t.LookupStockName(QByteArray(40, '1')));
    }

    // Type 3: fields, scale, incomplete records, what is left after the last '.'.
    void singleFormatRecords()
    {
        StockNameTable t(false);
        // Four records: the second lacks fields, the last lacks its '.', and both are dropped;
        // 1101 has kind 70000, market 3 and 4 decimals.
        const QByteArray text = "2330," + big5("台積電") + ",96,0,2.short,x,96.1101,abc,70000,3,4.tail,y,96,0,2";
        QCOMPARE(load3(t, text), Outcome::Completed);
        QVERIFY(t.ready());
        QCOMPARE(codesOf(t.records()), (QList<QByteArray> { "2330", "1101" }));
        const STOCK_NAME& a = t.records()[0];
        QCOMPARE(a.nameText(), big5("台積電")); // kept as sent: no padding in this format
        QCOMPARE(int(a.kind), 96);
        QCOMPARE(int(a.decimals), 2);
        // The scale is 10 to the power of the decimals: 2 gives 100, 4 gives 10000.
        QCOMPARE(a.scale, 100u);
        const STOCK_NAME& b = t.records()[1];
        // 70000 does not fit in 16 bits, so only 70000 & 0xFFFF = 4464 is kept.
        QCOMPARE(int(b.kind), 70000 & 0xFFFF); // a 16-bit kind
        QCOMPARE(int(b.market), 3);
        QCOMPARE(b.scale, 10000u);
    }

    void singleFormatWithoutRecordEndClearsTheTable()
    {
        StockNameTable t(false);
        load3(t, kLookupTable);
        // A type 3 payload with no '.' at all is ignored, and the table loaded before it is
        // cleared and no longer ready.
        QCOMPARE(load3(t, "2330,A,96,0,2"), Outcome::Ignored);
        QCOMPARE(t.count(), 0);
        QVERIFY(!t.ready());
    }

    // Simplified edition: each run of codes with the same first byte is
    // sorted, the runs keep their order; the Traditional edition keeps the
    // server's order.
    void simplifiedSortsRuns_data()
    {
        QTest::addColumn<bool>("simplified");
        QTest::addColumn<QList<QByteArray>>("expected");
        // Input runs by first byte: 0600519, 0600000 | P000002, P300750, P000001 | 0600001 | two
        // 0x90 codes; each run is sorted on its own, and the lone 0600001 stays apart from the
        // first '0' run.
        QTest::newRow("Simplified") << true
                                    << QList<QByteArray> { "0600000", "0600519", "P000001", "P000002", "P300750",
                                           "0600001", "\x90IF01", "\x90IF02" };
        QTest::newRow("Traditional") << false
                                     << QList<QByteArray> { "0600519", "0600000", "P000002", "P300750", "P000001",
                                            "0600001", "\x90IF02", "\x90IF01" };
    }
    void simplifiedSortsRuns()
    {
        QFETCH(bool, simplified);
        QFETCH(QList<QByteArray>, expected);
        StockNameTable t(simplified);
        const QByteArray text = "0600519,a,1,0,2.0600000,b,1,0,2.P000002,c,2,0,2.P300750,d,2,0,2.P000001,e,2,0,2."
                                "0600001,f,1,0,2.\x90IF02,g,4,0,1.\x90IF01,h,4,0,1.";
        load3(t, text);
        QCOMPARE(codesOf(t.records()), expected);
    }

    void pagedTableCompletesAfterItsLastPage()
    {
        StockNameTable t(false);
        // Header "3,2,0": three records in two pages, this being page 0; its two records are
        // stored but the table is not ready.
        QCOMPARE(page(t, "3,2,0,2330,A,96,0,2.2317,B,96,0,2.", V0), Outcome::PageStored);
        QVERIFY(!t.ready());
        QCOMPARE(t.count(), 2);
        QCOMPARE(page(t, "3,2,1,1101,C,96,0,2.", V0), Outcome::Completed);
        QVERIFY(t.ready());
        QCOMPARE(codesOf(t.records()), (QList<QByteArray> { "2330", "2317", "1101" }));

        // A new page 0 starts over; a later page of no table in progress and
        // a page of another total are ignored.
        QCOMPARE(page(t, "2,2,0,9999,Z,96,0,2.", V0), Outcome::PageStored);
        QVERIFY(!t.ready());
        // Total 5 does not match the table in progress, so the page is refused.
        QCOMPARE(page(t, "5,2,1,8888,Y,96,0,2.", V0), Outcome::Ignored);
        // The same page given with the other variant is refused, leaving the table in progress to
        // the matching variant.
        QCOMPARE(page(t, "2,2,1,8888,Y,96,0,2.", V1), Outcome::Ignored);
        QCOMPARE(page(t, "2,2,1,8888,Y,96,0,2.", V0), Outcome::Completed);
        QCOMPARE(codesOf(t.records()), (QList<QByteArray> { "9999", "8888" }));
        // Once the table is complete nothing is in progress, so a stray page 1 is refused and the
        // table stays as it is.
        QCOMPARE(page(t, "2,2,1,7777,X,96,0,2.", V0), Outcome::Ignored);
        QCOMPARE(t.count(), 2);
    }

    void pagedTableStopsAtItsTotal()
    {
        StockNameTable t(false);
        // The total is 2, so the third record is not stored even though the page carries it; a
        // one-page table is complete at once.
        QCOMPARE(page(t, "2,1,0,1,a,96,0,2.2,b,96,0,2.3,c,96,0,2.", V0), Outcome::Completed);
        QCOMPARE(codesOf(t.records()), (QList<QByteArray> { "1", "2" }));
        // A missing field does not use up a slot.
        QCOMPARE(page(t, "2,1,0,1,a,96.2,b,96,0,2.3,c,96,0,2.", V0), Outcome::Completed);
        QCOMPARE(codesOf(t.records()), (QList<QByteArray> { "2", "3" }));
    }

    // Variant 1: the kinds it carries, the code built from the sub-code (with
    // the kind's letter plus the market in the Simplified edition), the
    // sub-code kept in the second half of the code field.
    void pagedFieldsKindsAndCodes_data()
    {
        // In the Simplified edition the code is a letter byte then the sub-code; the rows show the
        // letter as a base byte per kind plus the market, e.g. kind 4 with market 2 gives 0x92.
        QTest::addColumn<bool>("simplified");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("market");
        QTest::addColumn<QByteArray>("code"); // empty: the record is skipped
        QTest::newRow("kind 1, Shanghai") << true << 1 << 0 << QByteArray("0600000");
        QTest::newRow("kind 1, market 1") << true << 1 << 1 << QByteArray("1600000");
        QTest::newRow("kind 2") << true << 2 << 0 << QByteArray("P600000");
        QTest::newRow("kind 3") << true << 3 << 0
                                << QByteArray("\x70"
                                              "600000");
        QTest::newRow("kind 4, market 2") << true << 4 << 2
                                          << QByteArray("\x92"
                                                        "600000");
        QTest::newRow("kind 5") << true << 5 << 0
                                << QByteArray("\x94"
                                              "600000");
        QTest::newRow("kind 176") << true << 176 << 0
                                  << QByteArray("\xB0"
                                                "600000");
        QTest::newRow("kind 96 is its own letter") << true << 96 << 0
                                                   << QByteArray("\x60"
                                                                 "600000");
        QTest::newRow("kind 128, market 1") << true << 128 << 1
                                            << QByteArray("\x81"
                                                          "600000");
        QTest::newRow("kind 160") << true << 160 << 0
                                  << QByteArray("\xA0"
                                                "600000");
        QTest::newRow("kind 168") << true << 168 << 0
                                  << QByteArray("\xA8"
                                                "600000");
        // The Traditional edition uses the sub-code alone as the code, whatever the kind or
        // market.
        QTest::newRow("Traditional: the sub-code alone") << false << 96 << 0 << QByteArray("600000");
        QTest::newRow("Traditional kind 4") << false << 4 << 3 << QByteArray("600000");
        QTest::newRow("kind 6 is skipped") << true << 6 << 0 << QByteArray();
        QTest::newRow("kind 7 is skipped") << false << 7 << 0 << QByteArray();
        QTest::newRow("kind 0 is skipped") << false << 0 << 0 << QByteArray();
        QTest::newRow("Traditional: a market past the letters") << false << 176 << 80 << QByteArray("600000");
        // Kind 176 has base byte 0xB0 = 176; adding market 80 gives 256, which wraps to 0, and a
        // letter of 0 drops the record.
        QTest::newRow("a letter wrapping to zero is skipped") << true << 176 << 80 << QByteArray();
    }
    void pagedFieldsKindsAndCodes()
    {
        QFETCH(bool, simplified);
        QFETCH(int, kind);
        QFETCH(int, market);
        QFETCH(QByteArray, code);
        StockNameTable t(simplified);
        const QByteArray record = QByteArray::number(kind) + ',' + QByteArray::number(market) + ",0,2,600000,Name";
        // Header "3,1,0" announces three records, but the single page carries two and so completes
        // the table.
        QCOMPARE(page(t,
                     "3,1,0," + record
                         + "\x01"
                           "1,0,0,2,600001,Next",
                     V1),
            Outcome::Completed);
        if (code.isEmpty()) {
            QCOMPARE(t.count(), 1); // the slot went to the next record
            QVERIFY(t.records()[0].subCodeText() == "600001");
            return;
        }
        QCOMPARE(t.count(), 2);
        const STOCK_NAME& r = t.records()[0];
        QCOMPARE(r.codeText(), code);
        QCOMPARE(r.subCodeText(), QByteArray("600000"));
        QCOMPARE(int(r.kind), kind);
        QCOMPARE(int(r.market), market);
        // A lookup by the record's own kind and sub-code finds the code built above.
        QCOMPARE(found(t.FindStockByKind(kind, "600000")), code);
    }

    // Names of both layouts are padded with spaces to 8 bytes, and cut to the name field, leaving
    // one byte for the terminator.
    void pagedNamesArePaddedToEight_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("expected");
        // Two Big5 characters are 4 bytes, so 4 spaces follow; four characters fill the 8 bytes
        // with no padding.
        QTest::newRow("fields, short") << V1 << big5("台泥") << big5("台泥") + "    ";
        QTest::newRow("fields, eight bytes") << V1 << big5("台灣水泥") << big5("台灣水泥");
        QTest::newRow("fields, empty") << V1 << QByteArray() << QByteArray(8, ' ');
        QTest::newRow("text, short") << V0 << QByteArray("AB") << QByteArray("AB      ");
        QTest::newRow("long names are cut to the field")
            << V0 << QByteArray(40, 'n') << QByteArray(STOCK_NAME::kNameSize - 1, 'n');
    }
    void pagedNamesArePaddedToEight()
    {
        QFETCH(int, variant);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, expected);
        StockNameTable t(false);
        // In the field layout the name is the last field of the page, ended by the payload; in the
        // text layout it is followed by the numbers and '.'.
        const QByteArray p = variant == V1 ? "1,1,0,96,0,0,2,2330," + name : "1,1,0,2330," + name + ",96,0,2.";
        QCOMPARE(page(t, p, variant), Outcome::Completed);
        QCOMPARE(t.records()[0].nameText(), expected);
    }

    // The group index: 1 + the first entry of the first table whose code
    // begins the record's entry (group, 1-based) of the second table.
    void groupIndex_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("groupIndex");
        QTest::newRow("no group") << 0 << 0;
        QTest::newRow("first matching entry wins") << 2 << 2; // "2001": "2" comes before "20"
        QTest::newRow("longer prefix") << 1 << 1; // "1001" begins with "10"
        QTest::newRow("no entry matches") << 3 << 0; // "9901"
        QTest::newRow("group past the second table") << 4 << 0;
        QTest::newRow("group 255") << 255 << 0;
    }
    // First table "10", "2", "20"; second table "1001", "2001", "9901"; the record's group selects
    // an entry of the second table.
    void groupIndex()
    {
        QFETCH(int, group);
        QFETCH(int, groupIndex);
        GroupTables groups;
        groups.first = { { "10", "Fin" }, { "2", "Two" }, { "20", "Tech" } };
        groups.second = { { "1001", "Bank" }, { "2001", "Soft" }, { "9901", "Other" } };
        StockNameTable t(false);
        QCOMPARE(page(t, "1,1,0,96,0," + QByteArray::number(group) + ",2,2330,A", V1, groups), Outcome::Completed);
        // The group is stored as sent, even 255 or one past the second table; only the derived
        // index falls back to 0.
        QCOMPARE(int(t.records()[0].group), group);
        QCOMPARE(int(t.records()[0].groupIndex), groupIndex);
    }

    // The three kind lists: copies of the kind 3, 4, 5 records of a variant 1
    // table, in table order; a variant 0 table leaves them empty; type 3
    // leaves them as they were.
    void kindLists()
    {
        StockNameTable t(false);
        // Kinds in order: 3, 96, 4, 3, 5, 176; a Traditional table, so each code is the sub-code
        // alone.
        const QByteArray p = "6,1,0,3,0,0,2,I1,a\x01"
                             "96,0,0,2,2330,b\x01"
                             "4,0,0,0,F1,c\x01"
                             "3,0,0,2,I2,d\x01"
                             "5,0,0,2,S1,e\x01"
                             "176,0,0,2,X1,f";
        QCOMPARE(page(t, p, V1), Outcome::Completed);
        QCOMPARE(codesOf(t.kindList(3)), (QList<QByteArray> { "I1", "I2" }));
        QCOMPARE(codesOf(t.kindList(4)), QList<QByteArray> { "F1" });
        QCOMPARE(codesOf(t.kindList(5)), QList<QByteArray> { "S1" });
        // Only kinds 3, 4 and 5 have lists; a kind 176 record appears in none.
        QVERIFY(t.kindList(176).empty());

        // The type 3 load replaces the records but keeps the kind 3 list of the previous load,
        // even though its own record has kind 3.
        QCOMPARE(load3(t, "I9,x,3,0,2."), Outcome::Completed);
        QCOMPARE(codesOf(t.kindList(3)), (QList<QByteArray> { "I1", "I2" }));

        // A text-layout paged load empties the lists, although its record has kind 3.
        QCOMPARE(page(t, "1,1,0,I3,x,3,0,2.", V0), Outcome::Completed);
        QVERIFY(t.kindList(3).empty());
        QVERIFY(t.kindList(4).empty());
    }

    // A token is a state digit followed by a code, ended by ';' or the payload; the code is looked
    // up by FindStock's rules.
    void stateTokens_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QList<int>>("expected"); // states of 2330, 2317, 1101
        QTest::newRow("digit then code") << QByteArray("32330;") << QList<int> { 3, 0, 0 };
        QTest::newRow("several, last without ';'") << QByteArray("92330;12317;41101") << QList<int> { 9, 1, 4 };
        QTest::newRow("a later token wins") << QByteArray("12330;22330;") << QList<int> { 2, 0, 0 };
        // "231" is three characters, a prefix lookup; 2330 does not begin with it, 2317 does.
        QTest::newRow("prefix of a code, as FindStock") << QByteArray("5231;") << QList<int> { 0, 5, 0 };
        // Tokens starting with 'x', empty and starting with '-' are skipped, and the ones after
        // them still apply.
        QTest::newRow("not a digit") << QByteArray("x2330;;-2317;") << QList<int> { 0, 0, 0 };
        // "9999" is unknown, "23" is shorter than three characters, and "7;" has no code at all.
        QTest::newRow("unknown and too short codes") << QByteArray("79999;723;7;") << QList<int> { 0, 0, 0 };
        QTest::newRow("stops at a zero byte") << QByteArray("12330;\0"
                                                            "22317;",
            13) << QList<int> { 1, 0, 0 };
    }
    void stateTokens()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QList<int>, expected);
        StockNameTable t(false);
        load3(t, "2330,A,96,0,2.2317,B,96,0,2.1101,C,96,0,2.");
        // True whenever the table is ready, even when no token matched.
        QVERIFY(states(t, payload));
        QList<int> got;
        for (const STOCK_NAME& r : t.records())
            got << r.state;
        QCOMPARE(got, expected);
    }

    // After page 0 of two the table holds a record but is not ready, so states are refused and its
    // state stays 0.
    void statesWaitForAReadyTable()
    {
        StockNameTable t(false);
        QCOMPARE(page(t, "2,2,0,2330,A,96,0,2.", V0), Outcome::PageStored);
        QVERIFY(!states(t, "32330;"));
        QCOMPARE(int(t.records()[0].state), 0);
    }

    void categoryNames_data()
    {
        QTest::addColumn<bool>("byKind");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("traditional");
        QTest::addColumn<QString>("simplified");
        // Rows keyed by prefix letter or by kind, with the Traditional and Simplified text for
        // each; keys with no category give two spaces.
        const struct {
            bool byKind;
            int key;
            const char* t;
            const char* s;
        } rows[] = {
            { false, 48, "滬", "沪" },
            { false, 80, "深", "深" },
            { false, 96, "市", "市" },
            { false, 112, "指", "指" },
            { false, 128, "櫃", "柜" },
            { false, 144, "期", "期" },
            { false, 148, "貨", "货" },
            { false, 160, "指", "指" },
            { false, 168, "摩", "摩" },
            { false, 176, "外", "外" },
            { false, 49, "  ", "  " },
            { false, 0, "  ", "  " },
            { true, 1, "滬", "沪" },
            { true, 2, "深", "深" },
            { true, 3, "指", "指" },
            { true, 4, "期", "期" },
            { true, 5, "貨", "货" },
            { true, 176, "外", "外" },
            { true, 96, "  ", "  " },
            { true, 6, "  ", "  " },
            { true, 65535, "  ", "  " },
        };
        for (const auto& r : rows) {
            QTest::addRow("%s %d", r.byKind ? "kind" : "letter", r.key)
                << r.byKind << r.key << QString::fromUtf8(r.t) << QString::fromUtf8(r.s);
        }
    }
    void categoryNames()
    {
        QFETCH(bool, byKind);
        QFETCH(int, key);
        QFETCH(QString, traditional);
        QFETCH(QString, simplified);
        // The overload chosen by StockKind or PrefixLetter decides whether the key is a kind or a
        // letter; the bool selects the Simplified text.
        const auto name
            = [&](bool s) { return byKind ? CategoryName(StockKind(key), s) : CategoryName(PrefixLetter(key), s); };
        // The Traditional text comes back in Big5, the Simplified text in GBK.
        QCOMPARE(name(false), QStringEncoder("Big5").encode(traditional));
        QCOMPARE(name(true), QStringEncoder("GBK").encode(simplified));
    }

    // The record file: the records themselves, read back into the same
    // table with its kind lists; other sizes are not a table.
    void recordFileRoundTrip()
    {
        // Three Simplified records; the first has group 1, whose second-table code "1001" begins
        // with "10", so its group index is 1.
        StockNameTable t(true);
        GroupTables groups { { { "10", "F" } }, { { "1001", "B" } } };
        page(t,
            "3,1,0,1,0,1,2,600000," + gbk("浦发银行")
                + "\x01"
                  "4,1,0,1,IF01,x\x01"
                  "3,0,0,2,000001,y",
            V1, groups);
        // Nine bytes: the digit 7, the seven-byte code of the kind 3 record, and ';'.
        t.ApplyStockStates("7\x70"
                           "000001;",
            9);
        const QByteArray bytes = t.recordBytes();
        // One 76-byte record per table record, nothing else: 3 records give 228 bytes.
        QCOMPARE(bytes.size(), 3 * 76);
        // By this and damagedRecordFiles: code at 0 and name at 32, 32 bytes each, scale at 64,
        // kind at 68, decimals at 70, state at 71.
        QCOMPARE(bytes.mid(64, 4), QByteArray("\x64\0\0\0", 4)); // scale 100, little-endian
        QCOMPARE(bytes.mid(68, 2), QByteArray("\x01\0", 2)); // kind 1

        StockNameTable back(true);
        // Reading the file rebuilds the kind lists from the records' kinds.
        QCOMPARE(back.loadRecordFile(bytes), Outcome::Completed);
        QVERIFY(back.ready());
        QCOMPARE(back.recordBytes(), bytes);
        QCOMPARE(codesOf(back.kindList(3)), codesOf(t.kindList(3)));
        QCOMPARE(codesOf(back.kindList(4)), codesOf(t.kindList(4)));
        const STOCK_NAME* index = back.FindStock("\x70"
                                                 "000001");
        const STOCK_NAME* stock = back.FindStock("0600000");
        QVERIFY(index && stock);
        QCOMPARE(int(index->state), 7);
        QCOMPARE(int(stock->groupIndex), 1);

        // An empty file, one cut short by a byte and one a byte too long are all refused, since
        // none is a whole number of 76-byte records.
        for (const QByteArray& bad : { QByteArray(), bytes.left(75), bytes + 'x' }) {
            StockNameTable other(true);
            QCOMPARE(other.loadRecordFile(bad), Outcome::Ignored);
            QVERIFY(!other.ready());
        }
    }

    // A record no load could have made marks the whole file as damaged; texts
    // without terminators are cut at the end of their fields.
    void damagedRecordFiles_data()
    {
        // Offsets are within the second record, which starts at byte 76.
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("byte");
        QTest::addColumn<bool>("usable");
        QTest::newRow("intact") << 0 << int('2') << true;
        QTest::newRow("code without terminator") << 0 << -1 << true;
        QTest::newRow("decimals 10") << 70 << 10 << false;
        QTest::newRow("state 10") << 71 << 10 << false;
        // The record has 2 decimals, so its scale must be 100; 99 in the low byte of the scale
        // breaks that.
        QTest::newRow("scale not 10^decimals") << 64 << 99 << false;
    }
    void damagedRecordFiles()
    {
        QFETCH(int, offset);
        QFETCH(int, byte);
        QFETCH(bool, usable);
        StockNameTable t(false);
        load3(t, "2330,A,96,0,2.2317,B,96,0,2.");
        QByteArray bytes = t.recordBytes();
        if (byte < 0) {
            // Fills the code and name fields of the second record with no zero byte at all.
            bytes.replace(76, 32, QByteArray(32, 'C')); // code of the second record
            bytes.replace(108, 32, QByteArray(32, 'N')); // and its name
        } else {
            bytes[76 + offset] = char(byte);
        }
        StockNameTable back(false);
        QCOMPARE(back.loadRecordFile(bytes) == Outcome::Completed, usable);
        // One bad record makes the whole file unusable: no record is kept, not even the intact
        // first one.
        QCOMPARE(back.count(), usable ? 2 : 0);
        if (byte < 0) {
            // A field with no terminator is read as its first 31 bytes.
            QCOMPARE(back.records()[1].codeText(), QByteArray(31, 'C'));
            QCOMPARE(back.records()[1].nameText(), QByteArray(31, 'N'));
            // Nine characters must match the whole 31-byte code, so this fails, while a
            // seven-character prefix finds it.
            QVERIFY(!back.FindStock("CCCCCCCCC")); // longer codes must match to the end
            QCOMPARE(found(back.FindStock("CCCCCCC")), QByteArray(31, 'C'));
        }
    }

    // User stock entries carry only their codes until the table is loaded;
    // then each known code gets the whole record.
    void reapplyFillsUserStocks()
    {
        UserStockTable user;
        // Page 0 gets the codes 2330, 9999 and 200, page 9 the code 1101; entries hold codes only,
        // so their kind is 0.
        applyUserSection("2.0;0,P,2330,9999,200;9,Q,1101;", 2.2196, user);
        QCOMPARE(int(user.page(0).entries[0].kind), 0);

        StockNameTable t(false);
        load3(t, "1101," + big5("台泥") + ",96,0,2.2002,B,128,1,2.2330," + big5("台積電") + ",96,0,2.");
        t.reapply(user);
        const STOCK_NAME& e = user.page(0).entries[0];
        QCOMPARE(e.nameText(), big5("台積電"));
        QCOMPARE(int(e.kind), 96);
        QCOMPARE(e.scale, 100u);
        QCOMPARE(user.page(0).entries[1].codeText(), QByteArray("9999")); // unknown: untouched
        QCOMPARE(user.page(0).entries[1].nameText(), QByteArray());
        // "200" is a three-character query, so the first record beginning with it, 2002, is copied
        // in, code included.
        QCOMPARE(user.page(0).entries[2].codeText(), QByteArray("2002")); // by FindStock's prefix rule
        QCOMPARE(user.page(9).entries[0].nameText(), big5("台泥"));
        // Page 9 was given one code, so its second entry stays empty.
        QCOMPARE(user.page(9).entries[1].code[0], '\0');
    }

    // Bad input is dropped: the table stays within its limits and nothing
    // reads or writes outside the payload.
    void malformedPaged_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QList<QByteArray>>("codes");
        // The outcome goes in an int column; malformedPaged compares it as an int.
        const auto ignored = int(Outcome::Ignored);
        const auto done = int(Outcome::Completed);
        QTest::newRow("empty") << V0 << QByteArray() << ignored << QList<QByteArray> {};
        QTest::newRow("no header") << V0 << QByteArray("2330,A,96,0,2.") << ignored << QList<QByteArray> {};
        QTest::newRow("two numbers only") << V0 << QByteArray("3,1") << ignored << QList<QByteArray> {};
        // A total of 0 means no table, so the page is ignored.
        QTest::newRow("total 0") << V0 << QByteArray("0,1,0,2330,A,96,0,2.") << ignored << QList<QByteArray> {};
        QTest::newRow("negative total") << V1 << QByteArray("-5,1,0,96,0,0,2,2330,A") << ignored
                                        << QList<QByteArray> {};
        QTest::newRow("negative page index")
            << V0 << QByteArray("1,1,-1,2330,A,96,0,2.") << ignored << QList<QByteArray> {};
        QTest::newRow("unknown variant") << 2 << QByteArray("1,1,0,2330,A,96,0,2.") << ignored << QList<QByteArray> {};
        // The page index may end with the record separator instead of a comma.
        QTest::newRow("index ended by the record separator") << V1
                                                             << QByteArray("1,1,0\x01"
                                                                           "96,0,0,2,2330,A")
                                                             << done << QList<QByteArray> { "2330" };
        // The total is capped at kMaxRecords instead of reserving room for two billion records;
        // the one record is kept.
        QTest::newRow("huge total is capped, not allocated")
            << V0 << QByteArray("2147483647,1,0,2330,A,96,0,2.") << done << QList<QByteArray> { "2330" };
        // A header with no records still completes a one-page table, leaving it empty.
        QTest::newRow("header only") << V0 << QByteArray("5,1,0") << done << QList<QByteArray> {};
        // Decimals outside 0 to 9 drop the record, which also leaves its place to the next one.
        QTest::newRow("decimals beyond nine")
            << V0 << QByteArray("2,1,0,2330,A,96,0,10.2317,B,96,0,9.") << done << QList<QByteArray> { "2317" };
        QTest::newRow("negative decimals") << V1
                                           << QByteArray("2,1,0,96,0,0,-1,2330,A\x01"
                                                         "96,0,0,0,2317,B")
                                           << done << QList<QByteArray> { "2317" };
        QTest::newRow("empty code") << V0 << QByteArray("2,1,0,,A,96,0,2.2317,B,96,0,2.") << done
                                    << QList<QByteArray> { "2317" };
        // A 32-byte code leaves no room for the terminator in the 32-byte field, so the record is
        // dropped; the same holds for a 16-byte sub-code.
        QTest::newRow("code of 32 bytes")
            << V0 << QByteArray("2,1,0," + QByteArray(32, 'c') + ",A,96,0,2.2317,B,96,0,2.") << done
            << QList<QByteArray> { "2317" };
        QTest::newRow("sub-code of 16 bytes") << V1
                                              << QByteArray("2,1,0,96,0,0,2," + QByteArray(16, 's')
                                                     + ",A\x01"
                                                       "96,0,0,2,2317,B")
                                              << done << QList<QByteArray> { "2317" };
        // In the Traditional edition the code is the sub-code, so the kept 15-byte sub-code is
        // also the code.
        QTest::newRow("sub-code of 15 bytes fits") << V1 << QByteArray("1,1,0,96,0,0,2," + QByteArray(15, 's') + ",A")
                                                   << done << QList<QByteArray> { QByteArray(15, 's') };
        QTest::newRow("missing fields") << V1
                                        << QByteArray("2,1,0,96,0,0,2,2330\x01"
                                                      "96,0,0,2,2317,B")
                                        << done << QList<QByteArray> { "2317" };
        // Empty records between separators and a trailing separator are skipped.
        QTest::newRow("empty records") << V1
                                       << QByteArray("2,1,0,\x01\x01"
                                                     "96,0,0,2,2317,B\x01")
                                       << done << QList<QByteArray> { "2317" };
        // The zero byte ends the payload even inside the given length; the record after it is
        // never read.
        QTest::newRow("zero byte ends the payload")
            << V0 << QByteArray("2,1,0,2330,A,96,0,2.") + '\0' + "2317,B,96,0,2." << done
            << QList<QByteArray> { "2330" };
    }
    void malformedPaged()
    {
        QFETCH(int, variant);
        QFETCH(QByteArray, payload);
        QFETCH(int, outcome);
        QFETCH(QList<QByteArray>, codes);
        StockNameTable t(false);
        QCOMPARE(int(page(t, payload, variant)), outcome);
        QCOMPARE(codesOf(t.records()), codes);
        // Whatever the header says, the table never exceeds kMaxRecords.
        QVERIFY(t.count() <= StockNameTable::kMaxRecords);
    }

    void malformedSingle_data()
    {
        QTest::addColumn<QByteArray>("payload");
        // A length of -1 is how the caller passes a failed decompression; nothing is loaded then.
        QTest::addColumn<int>("length"); // -2: the payload's own
        QTest::addColumn<QList<QByteArray>>("codes");
        QTest::newRow("decompression failed") << QByteArray("2330,A,96,0,2.") << -1 << QList<QByteArray> {};
        // The first record is 14 bytes; 20 leaves "2317,B" of the second, which has no '.' and is
        // dropped.
        QTest::newRow("length cuts a record")
            << QByteArray("2330,A,96,0,2.2317,B,96,0,2.") << 20 << QList<QByteArray> { "2330" };
        // Empty records between separators add nothing.
        QTest::newRow("only separators") << QByteArray("....") << -2 << QList<QByteArray> {};
        // A record whose fields are all empty is dropped.
        QTest::newRow("commas only") << QByteArray(",,,,.") << -2 << QList<QByteArray> {};
        // Fields after the fifth are skipped and the record is kept.
        QTest::newRow("extra fields ignored") << QByteArray("2330,A,96,0,2,x,y.") << -2 << QList<QByteArray> { "2330" };
        // Fields that do not read as numbers do not drop the record.
        QTest::newRow("numbers that are not") << QByteArray("2330,A,x,y,z.") << -2 << QList<QByteArray> { "2330" };
    }
    void malformedSingle()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, length);
        QFETCH(QList<QByteArray>, codes);
        StockNameTable t(false);
        t.LoadStockNames(payload.constData(), length == -2 ? int(payload.size()) : length);
        QCOMPARE(codesOf(t.records()), codes);
    }

    void nullPayloads()
    {
        StockNameTable t(false);
        // Null payloads load nothing and are ignored in both formats.
        QCOMPARE(t.LoadStockNames(nullptr, 10), Outcome::Ignored);
        QCOMPARE(t.LoadStockNamesPaged(nullptr, 10, V1, {}), Outcome::Ignored);
        load3(t, "2330,A,96,0,2.");
        // With a ready table a null states payload still reports true, and the table keeps its one
        // record.
        QVERIFY(t.ApplyStockStates(nullptr, 5));
        QCOMPARE(t.count(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_StockNameTable)
#include "tst_stocknametable.moc"
