// Editing the user's stock lists: adding with the duplicate and full checks,
// deleting, moving, renaming, and what is stored and uploaded after OK.

#include "feed/core/UserStockLists.h"
#include "foundation/EditionText.h"
#include "support/NameListFixtures.h"

#include <QTest>

using namespace vxap;
using vxap::test::loadRecords;
using vxap::test::stockRecord;

namespace {

// A record with the given code and the name "N" followed by the code.
STOCK_NAME stock(const QByteArray& code)
{
    return stockRecord(1, 0, code, "N" + code, 0, false);
}

// Page 0 is "Mine" with the given codes; page 1 is "Other" and empty.
UserStockTable lists(const QList<QByteArray>& firstPage)
{
    UserStockTable table;
    table.setPage(0, UserStockPage("Mine", firstPage));
    table.setPage(1, UserStockPage("Other", {}));
    return table;
}

} // namespace

class tst_UserStockLists : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The same stock may go into a list twice once the user says Yes to
    // the duplicate question: the check names the list, the add stores it.
    void duplicateCheckThenStoredTwice()
    {
        UserListsEditor editor;
        editor.load(lists({ "2330", "2317" }));
        int holding = -1;
        // Checking page 1 also finds 2330 in page 0 and reports that page through holding.
        QCOMPARE(editor.checkAdd(1, stock("2330"), &holding), UserListsEditor::AddCheck::Duplicate);
        QCOMPARE(holding, 0);
        QCOMPARE(editor.checkAdd(0, stock("1101"), &holding), UserListsEditor::AddCheck::Free);
        // add does not check again; it appends the stock and returns its place, here 2.
        QCOMPARE(editor.add(0, stock("2330")), 2);
        QCOMPARE(editor.page(0).codes(), (QList<QByteArray> { "2330", "2317", "2330" }));
    }

    // Empty codes and the "------" marker of an empty place are ignored. A page with 20 entries is
    // full, and one with 19 still has room.
    void addChecks_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<int>("filled");
        QTest::addColumn<UserListsEditor::AddCheck>("check");
        QTest::newRow("empty code ignored") << QByteArray() << 0 << UserListsEditor::AddCheck::Ignored;
        QTest::newRow("dash code ignored") << QByteArray("------") << 0 << UserListsEditor::AddCheck::Ignored;
        QTest::newRow("full list") << QByteArray("9999") << 20 << UserListsEditor::AddCheck::Full;
        QTest::newRow("nineteen leave room") << QByteArray("9999") << 19 << UserListsEditor::AddCheck::Free;
    }
    void addChecks()
    {
        QFETCH(QByteArray, code);
        QFETCH(int, filled);
        QFETCH(UserListsEditor::AddCheck, check);
        QList<QByteArray> codes;
        for (int i = 0; i < filled; ++i)
            codes << QByteArray::number(1000 + i);
        UserListsEditor editor;
        editor.load(lists(codes));
        STOCK_NAME r = emptyStockName();
        // Writes the code into a blank record's fixed-size code field.
        STOCK_NAME::setText(r.code, STOCK_NAME::kCodeSize, code);
        // A null holding pointer is accepted when the caller does not need the page.
        QCOMPARE(editor.checkAdd(0, r, nullptr), check);
    }

    // A deleted entry leaves a gap in the dialog; the stored list closes it
    // and the upload lists the remaining codes in order.
    void gapsCompactedOnStore()
    {
        StockNameTable table(false);
        QVERIFY(loadRecords(table, { stock("2330"), stock("2317"), stock("1101") }));
        const UserStockTable original = lists({ "2330", "2317", "1101" });
        UserListsEditor editor;
        editor.load(original);
        QVERIFY(editor.remove(0, 1));
        // Removing an empty place returns false and changes nothing.
        QVERIFY(!editor.remove(0, 1)); // already empty
        QCOMPARE(editor.changedPages(original), QList<int> { 0 });

        // compactedPage moves the remaining entries to the front and fills every place after them
        // with "------" as both code and name.
        const UserStockPage stored = compactedPage(editor.page(0));
        QCOMPARE(stored.entries[0].codeText(), QByteArray("2330"));
        QCOMPARE(stored.entries[1].codeText(), QByteArray("1101"));
        for (std::size_t i = 2; i < stored.entries.size(); ++i) {
            QCOMPARE(stored.entries[i].codeText(), QByteArray("------"));
            QCOMPARE(stored.entries[i].nameText(), QByteArray("------"));
        }
        // The body is page number, name and the codes joined by commas, each part ending in ';'.
        QCOMPARE(userPageUploadBody(0, stored, table), QByteArray("0;Mine;2330,1101;"));
        // Compacting the stored list again changes nothing more.
        QVERIFY(!userPageChanged(stored, compactedPage(stored)));
    }

    // Codes missing from the name table and "------" places are left out. A page with nothing left
    // still yields the empty code part "3;Mine;;".
    void uploadBody_data()
    {
        QTest::addColumn<QList<QByteArray>>("codes");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no codes") << QList<QByteArray> {} << QByteArray("3;Mine;;");
        QTest::newRow("unknown code left out") << QList<QByteArray> { "2330", "0000" } << QByteArray("3;Mine;2330;");
        QTest::newRow("only unknown codes") << QList<QByteArray> { "0000" } << QByteArray("3;Mine;;");
        QTest::newRow("empty places skipped") << QList<QByteArray> { "------", "2317" } << QByteArray("3;Mine;2317;");
    }
    void uploadBody()
    {
        QFETCH(QList<QByteArray>, codes);
        QFETCH(QByteArray, body);
        StockNameTable table(false);
        QVERIFY(loadRecords(table, { stock("2330"), stock("2317") }));
        QCOMPARE(userPageUploadBody(3, UserStockPage("Mine", codes), table), body);
    }

    // Only a name change or a code change marks a list changed.
    void changeDetection()
    {
        const UserStockTable original = lists({ "2330", "2317" });
        UserListsEditor editor;
        editor.load(original);
        // Moving the first entry up returns its unchanged place, 0, so nothing counts as changed.
        // Moving it down swaps it with the second entry and returns 1.
        QCOMPARE(editor.move(0, 0, true), 0); // the first entry stays first
        QCOMPARE(editor.changedPages(original), QList<int> {});
        QCOMPARE(editor.move(0, 0, false), 1);
        QCOMPARE(editor.page(0).codes(), (QList<QByteArray> { "2317", "2330" }));
        QVERIFY(editor.rename(1, QStringLiteral("New"), false));
        QCOMPARE(editor.changedPages(original), (QList<int> { 0, 1 }));
    }

    // ASCII commas and semicolons become their full-width forms in the page's code page, GBK when
    // simplified is set and Big5 otherwise. The name is cut to twenty characters, and an empty
    // answer keeps the old name.
    void rename_data()
    {
        QTest::addColumn<bool>("simplified");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("big5 full-width comma and semicolon")
            << false << QStringLiteral("電子,金融;") << toCodePage(QStringLiteral("電子，金融；"), false);
        QTest::newRow("gbk full-width comma and semicolon")
            << true << QStringLiteral("a,b;c") << toCodePage(QStringLiteral("a，b；c"), true);
        QTest::newRow("cut to twenty characters")
            << false << QStringLiteral("一二三四五六七八九十一二三四五六七八九十多")
            << toCodePage(QStringLiteral("一二三四五六七八九十一二三四五六七八九十"), false);
        QTest::newRow("empty answer keeps the name") << false << QString() << QByteArray("Mine");
    }
    void rename()
    {
        QFETCH(bool, simplified);
        QFETCH(QString, answer);
        QFETCH(QByteArray, name);
        UserListsEditor editor;
        editor.load(lists({}));
        editor.rename(0, answer, simplified);
        QCOMPARE(editor.page(0).name, name);
        // The upload body separates its parts with ',' and ';', so a name must never contain them.
        QVERIFY(!name.contains(',') && !name.contains(';'));
    }
};

QTEST_GUILESS_MAIN(tst_UserStockLists)
#include "tst_userstocklists.moc"
