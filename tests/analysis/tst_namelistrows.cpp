// The rows of the stock name list: row texts of both editions, movement,
// the visible rows' price request and the tagged price updates.

#include "analysis/core/NameListRows.h"
#include "foundation/EditionText.h"
#include "support/NameListFixtures.h"

#include <QTest>

using namespace vxap;
using vxap::test::pagedTable;
using vxap::test::stockRecord;

// Registers STOCK_NAME so it can serve as a QFETCH column in the data-driven row text test.
Q_DECLARE_METATYPE(vxap::STOCK_NAME)

namespace {
// true selects the simplified edition's code page, so the expected category prefix has the same
// bytes the rows produce.
QByteArray gbk(const char* utf8)
{
    return toCodePage(QString::fromUtf8(utf8), true);
}
QByteArray big5(const char* utf8)
{
    return toCodePage(QString::fromUtf8(utf8), false);
}

// Three Shanghai stocks and an index.
NameListRows threeRows()
{
    // Row 1 (600036, kind 1) is the row the price update cases aim at; row 2 is the index.
    NameListRows rows(true);
    rows.fill({ stockRecord(1, 0, "600000", "PUFA"), stockRecord(1, 0, "600036", "CMB"),
        stockRecord(3, 0, "000001", "SHINDEX") });
    return rows;
}
} // namespace

class tst_NameListRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A row is the category (two bytes, or two blanks), the code, a space, the name as stored, and
    // the state letter. Simplified codes are right-aligned in six and traditional codes in four;
    // longer codes are kept whole. Example: state 7 gives 'B', so "PUFA    " ends in "B".
    void rowText_data()
    {
        QTest::addColumn<bool>("simplified");
        QTest::addColumn<STOCK_NAME>("record");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("Simplified: prefix category, code without its letter")
            << true << stockRecord(1, 0, "600000", "PUFA    ", 7) << gbk("沪") + "600000 PUFA    B";
        QTest::newRow("Simplified: short code right-aligned in six")
            << true << stockRecord(2, 0, "001", "SZ", 4) << gbk("深") + "   001 SZF";
        QTest::newRow("Simplified: state without letter is a blank")
            << true << stockRecord(3, 0, "000001", "IDX", 0) << gbk("指") + "000001 IDX ";
        QTest::newRow("Traditional: category of the kind, code in four")
            << false << stockRecord(3, 0, "50", "TW50", 10, false) << big5("指") + "  50 TW50p";
        QTest::newRow("Traditional: listed kind 96 has no kind category")
            << false << stockRecord(96, 1, "2330", "TSMC", 3, false) << QByteArray("  2330 TSMCH");
        QTest::newRow("Traditional: long code is not cut")
            << false << stockRecord(5, 0, "GC0612", "GOLD", 13, false) << big5("貨") + "GC0612 GOLDP";
        QTest::newRow("empty record") << true << emptyStockName() << QByteArray("        ") + "  ";
    }
    void rowText()
    {
        QFETCH(bool, simplified);
        QFETCH(STOCK_NAME, record);
        QFETCH(QByteArray, expected);
        QCOMPARE(nameListRowText(record, simplified), expected);
    }

    void stateLetters()
    {
        // Index i holds the letter for state i; states 0 and 11 are blanks.
        const QByteArray expected = " bsHFUDBScp CP";
        for (int state = 0; state < expected.size(); ++state)
            QCOMPARE(nameListStateLetter(quint8(state)), expected.at(state));
        // Any state past 13 also maps to a blank.
        QCOMPARE(nameListStateLetter(14), ' ');
        QCOMPARE(nameListStateLetter(255), ' ');
    }

    void fillWritesOnlyChangedCells()
    {
        NameListRows rows(true);
        // fill returns the indices of rows whose text changed; the single empty row counts as row
        // 0.
        QCOMPARE(rows.fill({}), QList<int>({ 0 }));
        QCOMPARE(rows.rowCount(), 1); // an empty list keeps one empty row
        QVERIFY(rows.rowText(0).isEmpty());
        QVERIFY(!rows.record(0));

        std::vector<STOCK_NAME> list { stockRecord(1, 0, "600000", "A"), stockRecord(1, 0, "600036", "B") };
        QCOMPARE(rows.fill(list), QList<int>({ 0, 1 }));
        // With the flag set, only rows that differ are reported. An identical list reports none;
        // changing row 1's state reports just 1.
        QCOMPARE(rows.fill(list, true), QList<int>());
        list[1].state = 5;
        QCOMPARE(rows.fill(list, true), QList<int>({ 1 }));
    }

    void pageMovementStopsAtTheEnds()
    {
        NameListRows rows = threeRows();
        QCOMPARE(rows.currentRow(), 0);
        // step returns the new row, or -1 when the move would leave the list; the current row then
        // stays put.
        QCOMPARE(rows.step(-1), -1);
        QCOMPARE(rows.currentRow(), 0);
        QCOMPARE(rows.step(+1), 1);
        QCOMPARE(rows.step(+1), 2);
        QCOMPARE(rows.step(+1), -1); // Page Down on the last row
        QCOMPARE(rows.currentRow(), 2);
        QCOMPARE(rows.step(-1), 1);

        NameListRows empty;
        // An empty fill still leaves one empty row, so step has nowhere to go in either direction.
        empty.fill({});
        QCOMPARE(empty.step(+1), -1);
        QCOMPARE(empty.step(-1), -1);
    }

    void visibleRows()
    {
        // Rounds up: 101 / 20 is 5.05, so 6 rows. A zero height or a zero row height gives 0.
        QCOMPARE(NameListRows::visibleRowsFor(100, 20), 5);
        QCOMPARE(NameListRows::visibleRowsFor(101, 20), 6); // a partial row counts
        QCOMPARE(NameListRows::visibleRowsFor(0, 20), 0);
        QCOMPARE(NameListRows::visibleRowsFor(100, 0), 0);

        NameListRows rows = threeRows();
        // setVisibleRows returns true only when the set of records in view changed, which is when
        // a new price request is due.
        QVERIFY(rows.setVisibleRows(0, 2));
        QVERIFY(!rows.setVisibleRows(0, 2)); // the same records: no new request
        QVERIFY(rows.setVisibleRows(1, 2));
        // Clamped to the list's end, (1, 10) covers the same rows 1 and 2 as (1, 2), so nothing
        // changed.
        QVERIFY(!rows.setVisibleRows(1, 10)); // past the end: still rows 1..2
        QCOMPARE(rows.visibleCount(), 2);
        rows.fill({ stockRecord(1, 0, "600000", "PUFA"), stockRecord(1, 0, "600519", "MOUTAI"),
            stockRecord(3, 0, "000001", "SHINDEX") });
        QVERIFY(rows.setVisibleRows(1, 2)); // another record in view
    }

    void priceRequestText()
    {
        NameListRows rows(true);
        STOCK_NAME noKind = stockRecord(1, 0, "600111", "NK");
        noKind.kind = 0;
        rows.fill({ stockRecord(1, 0, "600000", "A"), stockRecord(2, 1, "12", "SHORT"), noKind,
            stockRecord(3, 0, "000001", "IDX"), stockRecord(1, 0, "600036", "OUT") });
        rows.setVisibleRows(0, 4);
        // Of the four visible rows, the short code "12" and the kindless record get no entry, and
        // "OUT" is past the view. Each entry is "kind,code;".
        QCOMPARE(rows.priceRequestText(), QByteArray("1,600000;3,000001;"));
    }

    void priceRequestTextStaysWithinItsLimit()
    {
        std::vector<STOCK_NAME> many;
        many.reserve(6000);
        for (int i = 0; i < 6000; ++i)
            many.push_back(stockRecord(176, 1, "FX" + QByteArray::number(100000 + i), "X")); // "176,FXnnnnnn;" 13 bytes
        // The text is cut at whole entries, so it holds kNamePriceRequestMax / 13 entries and
        // still ends in ';'.
        const QByteArray text = namePriceRequestText(many);
        QVERIFY(text.size() <= kNamePriceRequestMax);
        QVERIFY(text.size() > kNamePriceRequestMax - 13); // no room for one more entry
        QVERIFY(text.endsWith(';'));
        QCOMPARE(text.count(';'), kNamePriceRequestMax / 13);
    }

    // Records end in ';' and fields are a letter plus a value. E is the kind and A the code; both
    // must match a row. B gives the decimals and N the last price. Every other price is last minus
    // its difference: with N1234 and B2, O-16 gives 1250, which is 12.5. Without B the values stay
    // unscaled, so H-30 after N1234 stores 1264.
    void priceUpdate_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QList<int>>("changedRows");
        QTest::addColumn<QList<double>>("row1"); // open, high, low, last, previous close, limit-up, limit-down
        const QList<double> untouched { 0, 0, 0, 0, 0, 0, 0 };
        QTest::newRow("full record") << QByteArray("E1,A600036,B2,N1234,O-16,H-30,L14,R4,U-100,D120;")
                                     << QList<int> { 1 }
                                     << QList<double> { 12.5, 12.64, 12.2, 12.34, 12.3, 13.34, 11.14 };
        QTest::newRow("code not in the list") << QByteArray("E1,A601988,B2,N1234,O-16;") << QList<int> {} << untouched;
        QTest::newRow("kind differs") << QByteArray("E2,A600036,N1234;") << QList<int> {} << untouched;
        QTest::newRow("differences before the last price are ignored") << QByteArray(
            "E1,A600036,O-16,N1234,H-30;") << QList<int> { 1 } << QList<double> { 0, 1264, 0, 1234, 0, 0, 0 };
        QTest::newRow("fields before the code have no row")
            << QByteArray("N99,E1,A600036,N50;") << QList<int> { 1 } << QList<double> { 0, 0, 0, 50, 0, 0, 0 };
        // Open is 50 - 50 = 0, which is not stored; high is 50 - 40 = 10.
        QTest::newRow("a zero difference is not stored")
            << QByteArray("E1,A600036,N50,O50,H40;") << QList<int> { 1 } << QList<double> { 0, 10, 0, 50, 0, 0, 0 };
        QTest::newRow("bad numbers and unknown letters are skipped") << QByteArray(
            "E1,A600036,Nx,N70,Zq,Oabc,,H60;") << QList<int> { 1 } << QList<double> { 0, 10, 0, 70, 0, 0, 0 };
        QTest::newRow("two records, the list's rows each once")
            << QByteArray("E3,A000001,N3000;E1,A600036,N70;E3,A000001,N3001") << QList<int> { 2, 1 }
            << QList<double> { 0, 0, 0, 70, 0, 0, 0 };
        QTest::newRow("record over 511 characters is skipped")
            << QByteArray("E1,A600036,N70," + QByteArray(500, ',') + ";") << QList<int> {} << untouched;
        // "E1,A600036,N70" is 14 characters, plus 497 commas makes 511 before the ';'.
        QTest::newRow("record of exactly 511 characters counts")
            << QByteArray("E1,A600036,N70" + QByteArray(511 - 14, ',') + ";") << QList<int> { 1 }
            << QList<double> { 0, 0, 0, 70, 0, 0, 0 };
    }
    void priceUpdate()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QList<int>, changedRows);
        QFETCH(QList<double>, row1);
        NameListRows rows = threeRows();
        rows.setVisibleRows(0, 1); // the row is searched in the whole list, not only on screen
        // applyPriceUpdate returns the changed rows; the checks below inspect row 1 and require
        // every unreported row to keep last 0.
        QCOMPARE(rows.applyPriceUpdate(payload.constData(), int(payload.size())), changedRows);
        const NamePriceRow p = rows.priceRow(1);
        const QList<double> got { p.open, p.high, p.low, p.last, p.previousClose, p.limitUp, p.limitDown };
        QCOMPARE(got, row1);
        QCOMPARE(p.decimals, changedRows.contains(1) ? 2 : 0);
        for (int row = 0; row < rows.rowCount(); ++row) {
            if (!changedRows.contains(row))
                QCOMPARE(rows.priceRow(row).last, 0.0);
        }
    }

    void priceUpdateKeptOrDroppedByFill()
    {
        NameListRows rows = threeRows();
        const QByteArray update = "E1,A600036,N70;";
        rows.applyPriceUpdate(update.constData(), int(update.size()));
        // A fill with the flag set keeps the prices already applied; a plain fill drops them.
        rows.fill(rows.records(), true);
        QCOMPARE(rows.priceRow(1).last, 70.0);
        rows.fill(rows.records(), false);
        QCOMPARE(rows.priceRow(1).last, 0.0);
        // A null payload yields no changed rows, even with a nonzero length.
        QCOMPARE(rows.applyPriceUpdate(nullptr, 10), QList<int>());
    }

    void refreshFromTableKeepsShortNames()
    {
        // The table's own names differ from the list's, so the refresh can be seen to keep the
        // list's names.
        auto table = pagedTable({ "1,0,0,2,600000,TableName", "1,0,0,3,600036,CMBTable" });
        const QByteArray states = "70600000;30600036;";
        QVERIFY(table->ApplyStockStates(states.constData(), int(states.size())));
        NameListRows rows(true);
        STOCK_NAME longName = stockRecord(1, 0, "600036", "A name of sixteen", 0);
        rows.fill({ stockRecord(1, 0, "600000", "Mine", 0), longName, stockRecord(1, 0, "688888", "Unknown", 0) });
        // Only row 0 changes: it takes its state from the table but keeps its name. 688888 is not
        // in the table, so row 2 stays as it was.
        QCOMPARE(rows.refreshFromTable(*table), QList<int>({ 0 }));
        QCOMPARE(rows.record(0)->nameText(), QByteArray("Mine"));
        QCOMPARE(rows.record(0)->state, quint8(7));
        QCOMPARE(rows.record(1)->state, quint8(0)); // its name came from its source: left alone
        QCOMPARE(rows.record(1)->decimals, quint8(2));
        QCOMPARE(rows.record(2)->nameText(), QByteArray("Unknown"));
    }
};

// No widgets here, so no GUI application is needed.
QTEST_GUILESS_MAIN(tst_NameListRows)
#include "tst_namelistrows.moc"
