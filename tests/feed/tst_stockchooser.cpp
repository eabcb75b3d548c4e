// The user-list position chooser: the texts of its places and caption, the
// question when a list already holds the stock, confirming with and without
// a place, and, against the simulated service, a list dialog's row put into
// a user list and uploaded.

#include "feed/core/FeedSession.h"
#include "feed/core/MarketListModel.h"
#include "feed/core/StockNameTable.h"
#include "feed/core/UserListChoice.h"
#include "feed/ui/MainMarketLists.h"
#include "feed/ui/MainUserLists.h"
#include "feed/ui/TFormMainAP.h"
#include "feed/ui/TOKBottomDlgBSInfo.h"
#include "feed/ui/TOKBottomDlgChoiceStock.h"
#include "feed/ui/TOKBottomDlgEnergy.h"
#include "foundation/Edition.h"
#include "foundation/EditionText.h"
#include "platform/Fonts.h"
#include "platform/widgets/CredentialStore.h"
#include "sim/SimServer.h"
#include "support/FakePrompter.h"
#include "support/NameListFixtures.h"
#include "support/SettingsFolder.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <memory>

using namespace vxap;
using vxap::test::loadRecords;
using vxap::test::stockRecord;

namespace {

// Stocks 2330, 2317, 1101 and 2002; list 3 ("Watch") holds 2317 in its
// second place, list 0 ("Mine") 2330 first.
struct ChooserFixture {
    // Builds four stock records named "N" plus their code. Lists 0 and 3 are filled as described
    // above, and every other list gets the name "L<n>" and no codes.
    explicit ChooserFixture(bool simplified)
        : table(simplified)
    {
        for (const char* sub : { "2330", "2317", "1101", "2002" })
            records << stockRecord(1, 0, sub, QByteArray("N") + sub, 0, simplified);
        loadRecords(table, records);
        lists.setPage(0, UserStockPage("Mine", { records.at(0).codeText() }));
        lists.setPage(3, UserStockPage("Watch", { "------", records.at(1).codeText() }));
        for (int p = 0; p < UserStockTable::kPages; ++p) {
            if (p != 0 && p != 3)
                lists.setPage(p, UserStockPage("L" + QByteArray::number(p), {}));
        }
        table.reapply(lists);
    }
    // Index 0 is 2330, 1 is 2317, 2 is 1101 and 3 is 2002.
    QByteArray code(int i) const { return records.at(i).codeText(); }

    StockNameTable table;
    QList<STOCK_NAME> records;
    UserStockTable lists;
};

// Records the list index and page that each store callback receives.
struct StoredList {
    int index = -1;
    UserStockPage list;
};

} // namespace

class tst_StockChooser : public QObject {
    Q_OBJECT

    test::FakePrompter m_prompter;

    // Traditional adds the TAIWAN switch to "vxap". Both use the zh_TW locale.
    void setEdition(bool simplified)
    {
        setEditions(
            parseEditionSwitches(simplified ? QStringList { "vxap" } : QStringList { "vxap", "TAIWAN" }, "zh_TW"));
    }

private Q_SLOTS:
    void initTestCase() { installFontSubstitutions(); }
    // A new prompter for each test, so earlier answers and recorded texts do not carry over.
    void init() { m_prompter = test::FakePrompter(); }

    void placeTextsAndCaption_data()
    {
        QTest::addColumn<bool>("simplified");
        QTest::newRow("Traditional") << false;
        QTest::newRow("Simplified (codes shown without their prefix letter)") << true;
    }
    void placeTextsAndCaption()
    {
        QFETCH(bool, simplified);
        ChooserFixture f(simplified);
        UserListChoice choice(simplified);
        choice.load(f.lists);
        choice.setCurrentList(3);
        const QString category = fromCodePage(CategoryName(StockKind(1), simplified), simplified);
        // Place 1 holds "------": a free place, as is every empty one.
        QCOMPARE(choice.placeText(0), QStringLiteral("--- 1---"));
        // An occupied place shows the category, the code padded to width and the name.
        QCOMPARE(choice.placeText(1), category + QStringLiteral(" 2317    N2317"));
        QCOMPARE(choice.placeText(3), QStringLiteral("--- 4---"));
        // Free places show their 1-based number in two characters: " 4" and "20". Place index 20
        // is past the last and yields an empty text.
        QCOMPARE(choice.placeText(19), QStringLiteral("---20---"));
        QCOMPARE(choice.placeText(20), QString());
        QCOMPARE(choice.listName(3), QStringLiteral("Watch"));

        // An unknown code is refused, and with no stock set putInto fails.
        QVERIFY(!choice.setStock("nope", f.table));
        QVERIFY(!choice.putInto(0));
        QVERIFY(choice.setStock(f.code(2), f.table));
        QCOMPARE(choice.caption(),
            (simplified ? QStringLiteral("自选股快速管理，加入商品代号为 (")
                        : QStringLiteral("自選股快速管理，加入商品代號為 ("))
                + category + QStringLiteral(")1101 N1101"));
        // Out-of-range lists keep the current one.
        choice.setCurrentList(10);
        QCOMPARE(choice.currentList(), 3);
        // List 3 was "------", 2317. Putting 1101 into place index 1 replaces 2317, and the free
        // marker does not count as a code, which leaves only 1101.
        QVERIFY(choice.putInto(1));
        QCOMPARE(choice.list(3).codes(), QList<QByteArray> { f.code(2) });
        // Place index 20 is past the 20 places.
        QVERIFY(!choice.putInto(20));
    }

    // A stock already in list 3 asks with that list's name; No shows
    // nothing. A stock the table lacks shows nothing without asking.
    void prepareAsksWhenAListHoldsTheStock()
    {
        setEdition(false);
        ChooserFixture f(false);
        TOKBottomDlgChoiceStock dialog(nullptr, &m_prompter, {});
        // Answering No makes prepare return false after one question that names the list 'Watch'.
        m_prompter.answer = false;
        QVERIFY(!dialog.prepare(f.code(1), f.lists, f.table));
        QCOMPARE(m_prompter.questions,
            QStringList { QStringLiteral("Question|您所選的商品已在 'Watch' 項目內,是否還是要增加?") });
        m_prompter.answer = true;
        QVERIFY(dialog.prepare(f.code(1), f.lists, f.table));
        QCOMPARE(dialog.choice().stock()->codeText(), f.code(1));

        m_prompter.questions.clear();
        // 9999 is not in the table, so it fails without a question. 2002 is in no list, so it
        // succeeds without one.
        QVERIFY(!dialog.prepare("9999", f.lists, f.table));
        QVERIFY(m_prompter.questions.isEmpty());
        QVERIFY(dialog.prepare(f.code(3), f.lists, f.table));
        QVERIFY(m_prompter.questions.isEmpty());
    }

    void confirmWritesThePlaceOfTheChosenList()
    {
        setEdition(false);
        ChooserFixture f(false);
        QList<StoredList> stored;
        // The store callback gets the chosen list's index and the whole updated page.
        TOKBottomDlgChoiceStock dialog(nullptr, &m_prompter, [&](int index, const UserStockPage& list) {
            stored.append({ index, list });
        });
        dialog.setList(3);
        QVERIFY(dialog.prepare(f.code(2), f.lists, f.table));
        dialog.showChooser();
        // The list box holds one entry per page, and setList(3) selected 'Watch'.
        QCOMPARE(dialog.listBox()->count(), UserStockTable::kPages);
        QCOMPARE(dialog.listBox()->currentText(), QStringLiteral("Watch"));
        QCOMPARE(dialog.placeButton(1)->text().right(5), QStringLiteral("N2317"));

        // Switching lists redraws the places and forgets the chosen one.
        dialog.placeButton(4)->click();
        // setCurrentIndex does not emit activated, so the test emits it as a user's choice would.
        dialog.listBox()->setCurrentIndex(0);
        Q_EMIT dialog.listBox()->activated(0);
        QCOMPARE(dialog.placeButton(0)->text().right(5), QStringLiteral("N2330"));
        QVERIFY(!dialog.placeButton(4)->isChecked());

        // Replacing 2330 in list 0's first place.
        dialog.placeButton(0)->click();
        QTest::mouseClick(dialog.findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().index, 0);
        QCOMPARE(stored.first().list.name, QByteArray("Mine"));
        // 2330 in list 0's first place is replaced, so list 0 now holds only 1101.
        QCOMPARE(stored.first().list.codes(), QList<QByteArray> { f.code(2) });
        QVERIFY(m_prompter.notices.isEmpty());
    }

    void confirmWithoutAPlaceSaysSoAndCancels()
    {
        setEdition(false);
        ChooserFixture f(false);
        int stores = 0;
        TOKBottomDlgChoiceStock dialog(nullptr, &m_prompter, [&](int, const UserStockPage&) { ++stores; });
        QVERIFY(dialog.prepare(f.code(2), f.lists, f.table));
        dialog.showChooser();
        // OK with no place chosen rejects the dialog, stores nothing and shows one notice.
        QTest::mouseClick(dialog.findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(stores, 0);
        QCOMPARE(m_prompter.notices, QStringList { QStringLiteral("訊息|您未選擇取代位置, !!! 請重新選擇一遍 !!!") });
    }

    // The main window against the simulated service: Enter or a double
    // click on a row of the buy list opens the chooser with that stock; OK
    // stores the list, uploads it (the service has it at once) and hides the
    // list dialog. The analysis windows' host call opens it on their list.
    void listRowIntoUserListOverLoopback_data()
    {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("double click") << false;
        QTest::newRow("Enter") << true;
    }
    void listRowIntoUserListOverLoopback()
    {
        QFETCH(bool, byEnter);
        setEdition(false);
        test::SettingsFolder dir;
        sim::SimServer server;
        // A Traditional service with 100 paged stocks, no live updates, market lists on, and an
        // empty user list 2 named "Two".
        server.setEdition(sim::SimEdition::Traditional);
        sim::SimStockTableSettings stocks;
        stocks.format = sim::SimStockFormat::Paged237;
        stocks.count = 100;
        server.setStockTable(stocks);
        server.setLiveRate(0);
        server.setMarketLists(true);
        server.setUserStockPages({ { 2, QStringLiteral("Two"), {} } });
        QVERIFY(server.listen());

        MemoryCredentialStore credentials;
        MainWindowOptions options;
        options.prompter = &m_prompter;
        options.credentials = &credentials;
        AutoLogin login;
        login.account = QStringLiteral("demo");
        login.password = QStringLiteral("demo1234");
        // The auto-login with the demo account to the fixed local target means no login dialog is
        // needed.
        options.autoLogin = login;
        options.fixedTarget = ServerTarget { "127.0.0.1", server.port() };
        TFormMainAP window(options);
        window.showAsStored();
        QTRY_VERIFY_WITH_TIMEOUT(window.stockTableReady(), 15000);
        TOKBottomDlgBSInfo* buy = window.marketListDialogs()->infoDialog(MarketLists::kBuyList);
        // The test needs at least two buy records, because it uses row 1.
        QTRY_VERIFY(window.marketLists().buyRecords().size() > 1);
        window.marketListDialogs()->showBuySellList(false);
        QVERIFY(buy->isVisible());
        const QByteArray code = window.marketLists().buyRecords().at(1).codeText();

        TOKBottomDlgChoiceStock* chooser = window.userListDialogs()->chooser();
        QTableWidget* grid = buy->grid();
        if (byEnter) {
            // The row is selected and the grid focused, so Return acts on that row.
            grid->selectRow(1);
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Return);
        } else {
            const QRect cell = grid->visualRect(grid->model()->index(1, 1));
            // A double click comes after the first click's press.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        }
        QTRY_VERIFY(chooser->isVisible());
        QCOMPARE(chooser->choice().stock()->codeText(), code);
        // The chooser's title ends with the chosen stock's name. The buy list stays open while the
        // chooser is up.
        QVERIFY(chooser->windowTitle().endsWith(fromWire(window.stockTable().FindStock(code)->nameText())));
        QVERIFY(buy->isVisible());

        // Place 6 (index 5) of the empty list 2 is chosen.
        chooser->listBox()->setCurrentIndex(2);
        Q_EMIT chooser->listBox()->activated(2);
        chooser->placeButton(5)->click();
        QTest::mouseClick(chooser->findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
        QVERIFY(!buy->isVisible());
        QVERIFY(!chooser->isVisible());
        // Stored compacted, as every user list is.
        QCOMPARE(window.userStocks().page(2).codes(), QList<QByteArray> { code });
        QTRY_VERIFY(!server.userStockPages().isEmpty());
        // Returns the codes the service holds for list 2, or an empty list while none has arrived.
        const auto uploaded = [&server] {
            for (const sim::SimUserStockPage& p : server.userStockPages()) {
                if (p.page == 2)
                    return p.codes;
            }
            return QList<QByteArray>();
        };
        QTRY_COMPARE(uploaded(), QList<QByteArray> { code });

        // The analysis windows' call: the chooser on their open list,
        // after the question since list 2 now holds the stock.
        m_prompter.questions.clear();
        // 7 stands for the list the analysis windows have open. The chooser must open on it after
        // one question naming 'Two'.
        window.addToUserList(*window.stockTable().FindStock(code), 7);
        QCOMPARE(m_prompter.questions.size(), 1);
        QVERIFY(m_prompter.questions.first().contains(QStringLiteral("'Two'")));
        QVERIFY(chooser->isVisible());
        QCOMPARE(chooser->listBox()->currentIndex(), 7);
        chooser->reject();

        // A ranking list's row the same way; Cancel keeps the list shown.
        window.marketListDialogs()->showListDialog(MarketLists::kEnergyDay);
        TOKBottomDlgEnergy* energy = window.marketListDialogs()->listDialog(MarketLists::kEnergyDay);
        // The test waits until the ranking grid has its first cell before reading the top record.
        QTRY_VERIFY(energy->topGrid()->item(0, 0));
        const QByteArray ranked
            = window.marketLists().listDialog(MarketLists::kEnergyDay).records(MarketListModel::Top).at(0).codeText();
        energy->topGrid()->selectRow(0);
        energy->topGrid()->setFocus();
        // The keypad Enter key opens the chooser on the selected row too.
        QTest::keyClick(energy->topGrid(), Qt::Key_Enter);
        QVERIFY(chooser->isVisible());
        QCOMPARE(chooser->choice().stock()->codeText(), ranked);
        QTest::mouseClick(chooser->findChild<QPushButton*>("CancelBtn"), Qt::LeftButton);
        QVERIFY(!chooser->isVisible());
        QVERIFY(energy->isVisible());
        window.close();
    }
};

// QTEST_MAIN creates a QApplication, which the dialogs and the main window need.
QTEST_MAIN(tst_StockChooser)
#include "tst_stockchooser.moc"
