// Where the name list's records come from: user lists, the whole table,
// categories and the industry group menus, and lists handed over.

#include "analysis/core/ListSources.h"
#include "feed/core/LoginReply.h"
#include "feed/core/MarketLists.h"
#include "foundation/EditionText.h"
#include "foundation/FrameTypes.h"
#include "support/NameListFixtures.h"

#include <QTest>

using namespace vxap;
using vxap::test::codesOf;
using vxap::test::pagedTable;
using vxap::test::stockRecord;

// Registering these types lets the data columns and QFETCH below carry a STOCK_NAME, a
// CategorySelector or a ListSource by value. Without it, category_data and marketListSources_data
// would not compile.
Q_DECLARE_METATYPE(vxap::STOCK_NAME)
Q_DECLARE_METATYPE(vxap::CategorySelector)
Q_DECLARE_METATYPE(vxap::ListSource)

namespace {
// Each test builds its own five-record table, so nothing one test changes is seen by another. The
// three kind-1 rows come back from the sources as "1600000", "1600036" and "2900901", and the
// kind-2 row as "Q000001". The tests rely on this table order throughout.
std::unique_ptr<StockNameTable> market()
{
    return pagedTable({ "1,1,0,2,600000,PUFA", "1,1,0,2,600036,CMB", "2,1,0,2,000001,PINGAN", "3,0,0,2,000001,SHIDX",
        "1,2,0,3,900901,BSHARE" });
}

// Every record made here has the code "600000". Only the kind, market, group byte and group index
// vary, which lets the category rows test group tags against exactly those four fields.
STOCK_NAME grouped(int kind, int market, quint8 group, quint8 groupIndex)
{
    STOCK_NAME r = stockRecord(kind, market, "600000", "G");
    r.group = group;
    r.groupIndex = groupIndex;
    return r;
}
} // namespace

// Plain data tests of the list sources, with no window. Every slot starts from a fresh table built
// by market() or pagedTable().
class tst_ListSources : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The expected codes come back in page order, and duplicates are kept ("1600000" appears twice
    // in the first row). The list stops at the first entry that starts with '-' or is empty. A
    // list that yields nothing sets fallBackToAllStocks instead of a message.
    void userList_data()
    {
        QTest::addColumn<QList<QByteArray>>("entries"); // sub-codes; "-" and "" as written
        QTest::addColumn<QList<QByteArray>>("expected");
        QTest::addColumn<bool>("fallBack");
        QTest::newRow("fifth entry starts with '-'")
            << QList<QByteArray> { "600000", "600036", "000001", "600000", "------", "600036" }
            << QList<QByteArray> { "1600000", "1600036", "Q000001", "1600000" } << false;
        QTest::newRow("ends at the first empty entry")
            << QList<QByteArray> { "600000", "", "600036" } << QList<QByteArray> { "1600000" } << false;
        QTest::newRow("empty list falls back to the whole table")
            << QList<QByteArray> {} << QList<QByteArray> {} << true;
        QTest::newRow("first entry '-' is an empty list")
            << QList<QByteArray> { "-", "600000" } << QList<QByteArray> {} << true;
    }
    void userList()
    {
        QFETCH(QList<QByteArray>, entries);
        QFETCH(QList<QByteArray>, expected);
        QFETCH(bool, fallBack);
        auto table = market();
        UserStockPage page;
        for (int i = 0; i < entries.size(); ++i) {
            const QByteArray& e = entries.at(i);
            // Only "000001" is given kind 2, so it is looked up as the table's "Q000001" record.
            // Every other code is looked up as kind 1.
            const int kind = e == "000001" ? 2 : 1;
            page.entries[std::size_t(i)] = e.isEmpty() ? emptyStockName() : stockRecord(kind, 1, e, "Mine", 0, true, 0);
            // Overwriting the code with the raw text makes the page hold the marker exactly as
            // written, for example "------" or "-".
            if (e.startsWith('-'))
                STOCK_NAME::setText(page.entries[std::size_t(i)].code, STOCK_NAME::kCodeSize, e);
        }
        const ListSourceResult result = userListSource(page, *table, true);
        QCOMPARE(codesOf(result.records), expected);
        QCOMPARE(result.fallBackToAllStocks, fallBack);
        // The fall-back is reported only through the flag. No message accompanies it, even in the
        // rows where nothing is returned.
        QVERIFY(result.emptyMessage.isEmpty());
        for (const STOCK_NAME& r : result.records) {
            QCOMPARE(r.nameText(), QByteArray("Mine")); // own name kept...
            QCOMPARE(r.decimals, quint8(2)); // ...the rest from the table
        }
        // The fall-back list is the whole table, so its size must equal table->count(), which is 5
        // here.
        if (fallBack) // what the fall-back shows
            QCOMPARE(allStocksSource(*table, true).records.size(), std::size_t(table->count()));
    }

    // Every entry is the same stock. A result of exactly kEntries records shows that duplicates
    // are not dropped and that the whole page is read.
    void userListTakesAtMostTwentyEntries()
    {
        auto table = market();
        UserStockPage page;
        for (STOCK_NAME& e : page.entries)
            e = stockRecord(1, 1, "600000", "X");
        QCOMPARE(userListSource(page, *table, true).records.size(), std::size_t(UserStockPage::kEntries));
    }

    void allStocksStopsWhenNotReady()
    {
        auto table = market();
        int asked = 0;
        // The readiness check answers true three times and then false. The scan stops at the first
        // false answer, so only the first three table records come back: "1600000", "1600036" and
        // "Q000001".
        const ListSourceResult result = allStocksSource(*table, true, [&asked] { return ++asked <= 3; });
        QCOMPARE(codesOf(result.records), QList<QByteArray>({ "1600000", "1600036", "Q000001" }));
        // Never ready, with false as the second argument: no records, and the
        // Traditional-character message. The same flag selects the simplified text in
        // sourceMessages and fixedTexts.
        const ListSourceResult none = allStocksSource(*table, false, [] { return false; });
        QVERIFY(none.records.empty());
        QCOMPARE(none.emptyMessage, QString::fromUtf8("抱歉，目前無此類股資料參考"));
    }

    // Three sources share one general message. Futures has its own text, and the two sources that
    // need another list filled first each name that list in their text.
    void sourceMessages_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("traditional");
        QTest::addColumn<QString>("simplified");
        const QString common = QString::fromUtf8("抱歉，目前無此類股資料參考");
        const QString commonS = QString::fromUtf8("抱歉，目前无此类股资料参考");
        QTest::newRow("pick list") << int(ListSource::SelRealPlus) << common << commonS;
        QTest::newRow("ranking") << int(ListSource::MarketRanking) << common << commonS;
        QTest::newRow("screening") << int(ListSource::Screening) << common << commonS;
        QTest::newRow("futures") << int(ListSource::Futures) << QString::fromUtf8("抱歉，目前無此類資料。")
                                 << QString::fromUtf8("抱歉，目前无此类资料。");
        QTest::newRow("reference buy") << int(ListSource::ReferenceBuy)
                                       << QString::fromUtf8(
                                              "抱歉,請先行點選 [參考買賣列表] 內的 [參考買進] ,完成後才能使用此功能")
                                       << QString::fromUtf8(
                                              "抱歉,请先行点选 [参考买卖列表] 内的 [参考买进] ,完成后才能使用此功能");
        QTest::newRow("gain percent") << int(ListSource::GainPercent)
                                      << QString::fromUtf8(
                                             "抱歉,請先行點選 [獲利排名] 內的 [獲利比率] ,完成後才能使用此功能")
                                      << QString::fromUtf8(
                                             "抱歉,请先行点选 [获利排名] 内的 [获利比率] ,完成后才能使用此功能");
    }
    void sourceMessages()
    {
        QFETCH(int, source);
        QFETCH(QString, traditional);
        QFETCH(QString, simplified);
        auto table = market();
        // An empty span of records with false gives the Traditional text inside the result.
        // listEmptyMessage with true returns the Simplified text directly, without building a
        // result.
        const ListSourceResult empty = recordsSource(ListSource(source), {}, *table, false);
        QVERIFY(empty.records.empty());
        QCOMPARE(empty.emptyMessage, traditional);
        QCOMPARE(listEmptyMessage(ListSource(source), true), simplified);
    }

    // Unlike the two messages above, emptyCategoryAlert returns text already passed through
    // toCodePage for the chosen edition, framed by spaces and CRLF.
    void fixedTexts()
    {
        QCOMPARE(listNotReadyMessage(false), QString::fromUtf8("抱歉,部份資料尚未載入,請稍後再試一次."));
        QCOMPARE(listNotReadyMessage(true), QString::fromUtf8("抱歉,部份资料尚未载入,请稍後再试一次."));
        QCOMPARE(emptyCategoryAlert(true), toCodePage(QString::fromUtf8(" \r\n*** 无此类股可供查询 ***\r\n "), true));
        QCOMPARE(emptyCategoryAlert(false), toCodePage(QString::fromUtf8(" \r\n*** 無此類股可供查詢 ***\r\n "), false));
    }

    void recordsSourceRefreshesKeepingNames()
    {
        auto table = market();
        STOCK_NAME ranked = stockRecord(1, 1, "600036", "Ranked");
        ranked.decimals = 0;
        // Each handed record is looked up again in the table. The handed name "Ranked" survives,
        // while its decimals of 0 are replaced by the table's 2.
        const ListSourceResult result = recordsSource(ListSource::EnergyPlus30, { &ranked, 1 }, *table, true);
        QCOMPARE(result.records.size(), std::size_t(1));
        QCOMPARE(result.records[0].nameText(), QByteArray("Ranked"));
        QCOMPARE(result.records[0].decimals, quint8(2));
    }

    // The sources that read the main window's market lists: each list
    // payload on its own, and the two sides a source and its twin read.
    void marketListSources_data()
    {
        // The type column picks which MarketLists apply method the switch below calls. Each row
        // then reads both a source and its twin, so a payload that fills one side must leave the
        // other side as listed.
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<ListSource>("plus");
        QTest::addColumn<QList<QByteArray>>("plusCodes");
        QTest::addColumn<ListSource>("minus");
        QTest::addColumn<QList<QByteArray>>("minusCodes");
        using L = QList<QByteArray>;
        using S = ListSource;
        // In the comma lists, the sign of one field decides the side. In this row 1 goes to
        // ReferenceBuy and -1 to ReferenceSell; in the energy and pick rows, 5 goes to plus and -3
        // goes to minus.
        QTest::newRow("reference buy and sell")
            << 8 << QByteArray("1,1600000,A,1,2,3,4;-1,1600036,B,1,2,3,4;") << S::ReferenceBuy << L { "1600000" }
            << S::ReferenceSell << L { "1600036" };
        // Types 10 and 11 fill only their own list. The GainMoney payload leaves GainPercent
        // empty, and the next row shows the reverse.
        QTest::newRow("gain by amount") << 10 << QByteArray("1600036,B,100,5;Q000001,P,50,2;") << S::GainMoney
                                        << L { "1600036", "Q000001" } << S::GainPercent << L {};
        QTest::newRow("gain by rate") << 11 << QByteArray("Q000001,P,50,2;") << S::GainPercent << L { "Q000001" }
                                      << S::GainMoney << L {};
        QTest::newRow("real-time energy") << 7 << QByteArray("h;1600000,A,1,5;Q000001,P,1,-3;") << S::EnergyRealPlus30
                                          << L { "1600000" } << S::EnergyRealMinus30 << L { "Q000001" };
        QTest::newRow("recent energy") << 4 << QByteArray("h;1600036,B,1,5;1600000,A,1,-2;") << S::EnergyPlus30
                                       << L { "1600036" } << S::EnergyMinus30 << L { "1600000" };
        QTest::newRow("after-close picks") << 15 << QByteArray("END;1600000,1;Q000001,-2;") << S::SelEndPlus
                                           << L { "1600000" } << S::SelEndMinus << L { "Q000001" };
        QTest::newRow("real-time picks") << 15 << QByteArray("REAL 10:00;1600036,1;1600000,-2;") << S::SelRealPlus
                                         << L { "1600036" } << S::SelRealMinus << L { "1600000" };
        // For type 22, the payload is split by colons. The first section is signed like the rows
        // above. Each later pair of sections feeds a source and its twin, and the number of
        // leading colons selects the pair: for example, "::::" before the codes reaches
        // OverDownList and OverUpList.
        QTest::newRow("strong and weak") << 22 << QByteArray(":1600000,1,1;Q000001,-1,2") << S::SelRealBSPlus
                                         << L { "1600000" } << S::SelRealBSMinus << L { "Q000001" };
        QTest::newRow("bottoms and tops") << 22 << QByteArray("::1600036:1600000") << S::FundusList << L { "1600036" }
                                          << S::HeadList << L { "1600000" };
        QTest::newRow("oversold and overbought") << 22 << QByteArray("::::Q000001:1600036") << S::OverDownList
                                                 << L { "Q000001" } << S::OverUpList << L { "1600036" };
        QTest::newRow("3-day ratio") << 22 << QByteArray("::::::1600000,1,2:1600036,3,4") << S::Energy3DaysPlus
                                     << L { "1600000" } << S::Energy3DaysMinus << L { "1600036" };
        QTest::newRow("6-day ratio") << 22 << QByteArray("::::::::Q000001,1,2:1600000,3,4") << S::Energy6DaysPlus
                                     << L { "Q000001" } << S::Energy6DaysMinus << L { "1600000" };
        QTest::newRow("lasting long and short") << 22 << QByteArray("::::::::::1600036:Q000001") << S::LastedBuyList
                                                << L { "1600036" } << S::LastedSellList << L { "Q000001" };
        // After the "0,TITLE,V;" header, every entry lands in MainEnergyPercent whatever its
        // number, so the twin row checks an unrelated source that stays empty.
        QTest::newRow("titled by the service")
            << 26 << QByteArray("0,TITLE,V;1600000,7;1600036,8;") << S::MainEnergyPercent << L { "1600000", "1600036" }
            << S::Futures << L {};
        // "NOSUCH" is not in the table and is dropped. The other codes keep their payload order.
        QTest::newRow("screening") << 27 << QByteArray("Q000001;NOSUCH;1600000;") << S::Screening
                                   << L { "Q000001", "1600000" } << S::UserList << L {};
    }
    void marketListSources()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, payload);
        QFETCH(ListSource, plus);
        QFETCH(QList<QByteArray>, plusCodes);
        QFETCH(ListSource, minus);
        QFETCH(QList<QByteArray>, minusCodes);
        auto table = market();
        MarketLists lists(true, true);
        const char* p = payload.constData();
        const int n = int(payload.size());
        // Types 4 and 7 share applyEnergyRanking, and 10 and 11 share applyGainRanking, so the
        // type is passed on to tell them apart. Every other type, including 27, falls to
        // applyScreeningResults.
        switch (type) {
        case 4:
        case 7:
            lists.applyEnergyRanking(quint8(type), p, n);
            break;
        case 8:
            lists.applyBuySellLists(p, n, *table);
            break;
        case 10:
        case 11:
            lists.applyGainRanking(quint8(type), p, n, *table);
            break;
        case 15:
            lists.applyPickList(p, n, *table);
            break;
        case 22:
            lists.applyStrongWeakLists(p, n, *table);
            break;
        case 26:
            lists.applyUserConditionList(p, n, *table);
            break;
        default:
            lists.applyScreeningResults(p, n, *table);
        }
        // marketListRecords reads back only what the apply call stored for that source. Both sides
        // are checked after a single payload.
        QCOMPARE(codesOf(marketListRecords(plus, lists)), plusCodes);
        QCOMPARE(codesOf(marketListRecords(minus, lists)), minusCodes);
    }

    void rankingListSources()
    {
        auto table = market();
        MarketLists lists(true, true);
        // The payload is written with raw \x01 and \x02 bytes before the two codes.
        const QByteArray payload = QByteArray("4,103,-,\x01") + "600036,\x02" + "000001";
        // The value applyCategorisedList returns, 19, is the only argument under which
        // MarketRanking yields these records. The neighbours 18 and 20, and -1, all come back
        // empty.
        QCOMPARE(lists.applyCategorisedList(payload.constData(), int(payload.size()), *table), 19);
        QCOMPARE(codesOf(marketListRecords(ListSource::MarketRanking, lists, 19)),
            (QList<QByteArray> { "1600036", "Q000001" }));
        QVERIFY(marketListRecords(ListSource::MarketRanking, lists, 18).empty());
        QVERIFY(marketListRecords(ListSource::MarketRanking, lists, 20).empty());
        QVERIFY(marketListRecords(ListSource::MarketRanking, lists, -1).empty());
    }

    void category_data()
    {
        QTest::addColumn<CategorySelector>("selector");
        QTest::addColumn<STOCK_NAME>("record");
        QTest::addColumn<bool>("matches");
        // Exchange items of the Simplified edition: the code's first character.
        QTest::newRow("SH A '1'") << CategorySelector::codeFirstChar('1') << stockRecord(1, 1, "600000", "A") << true;
        QTest::newRow("SH B '2' vs A") << CategorySelector::codeFirstChar('2') << stockRecord(1, 1, "600000", "A")
                                       << false;
        QTest::newRow("SZ A 'Q'") << CategorySelector::codeFirstChar('Q') << stockRecord(2, 1, "000001", "A") << true;
        QTest::newRow("listed, market of the Tag")
            << CategorySelector::kindMarket(96, 3) << stockRecord(96, 3, "2330", "T", 0, false) << true;
        QTest::newRow("listed, other market")
            << CategorySelector::kindMarket(96, 3) << stockRecord(96, 4, "2330", "T", 0, false) << false;
        QTest::newRow("OTC") << CategorySelector::kindMarket(128, 1) << stockRecord(128, 1, "5483", "O", 0, false)
                             << true;
        QTest::newRow("foreign index CHINA: first byte 176")
            << CategorySelector::foreignChina(0) << stockRecord(176, 0, "DJI", "D") << true;
        QTest::newRow("precious metal CHINA: 178 vs market 1")
            << CategorySelector::foreignChina(2) << stockRecord(176, 1, "USD", "U") << false;
        QTest::newRow("futures TW kind 160")
            << CategorySelector::kind(160) << stockRecord(160, 0, "TX", "F", 0, false) << true;
        // Industry groups: high 16 bits pick kind and market; group byte 0 never matches.
        QTest::newRow("tag 1: SH A group 3") << CategorySelector::groupTag(0x10203) << grouped(1, 1, 3, 2) << true;
        QTest::newRow("tag 1 wants market 1") << CategorySelector::groupTag(0x10203) << grouped(1, 2, 3, 2) << false;
        QTest::newRow("tag 2: SH B") << CategorySelector::groupTag(0x20203) << grouped(1, 2, 3, 2) << true;
        QTest::newRow("tag 3: SZ A") << CategorySelector::groupTag(0x30203) << grouped(2, 1, 3, 2) << true;
        QTest::newRow("tag 4: SZ B vs SZ A") << CategorySelector::groupTag(0x40203) << grouped(2, 1, 3, 2) << false;
        QTest::newRow("tag 5: any record") << CategorySelector::groupTag(0x50203) << grouped(176, 0, 3, 2) << true;
        QTest::newRow("tag 6: nothing") << CategorySelector::groupTag(0x60203) << grouped(1, 1, 3, 2) << false;
        QTest::newRow("low byte names the group")
            << CategorySelector::groupTag(0x50203) << grouped(1, 1, 4, 2) << false;
        // With a low byte of 0, only the middle byte is compared with groupIndex. The record still
        // needs a non-zero group byte, which the row two below checks.
        QTest::newRow("first level: group index is the middle byte")
            << CategorySelector::groupTag(0x50200) << grouped(1, 1, 9, 2) << true;
        QTest::newRow("first level: other group index")
            << CategorySelector::groupTag(0x50200) << grouped(1, 1, 9, 3) << false;
        QTest::newRow("first level needs a group byte")
            << CategorySelector::groupTag(0x50200) << grouped(1, 1, 0, 2) << false;
        QTest::newRow("middle 0: the low byte decides")
            << CategorySelector::groupTag(0x50007) << grouped(1, 1, 7, 0) << true;
    }
    void category()
    {
        QFETCH(CategorySelector, selector);
        QFETCH(STOCK_NAME, record);
        QFETCH(bool, matches);
        QCOMPARE(categoryMatches(selector, record), matches);
    }

    // selectCategory keeps table order. A kind that no record has gives an empty list rather than
    // a failure.
    void selectCategoryInTableOrder()
    {
        auto table = market();
        QCOMPARE(codesOf(selectCategory(*table, CategorySelector::kind(1))),
            QList<QByteArray>({ "1600000", "1600036", "2900901" }));
        QVERIFY(selectCategory(*table, CategorySelector::kind(168)).empty());
        // The counting scan stops when the main window stops being ready.
        int asked = 0;
        // Two true answers and then false leave exactly two records, as with allStocksSource
        // above.
        QCOMPARE(selectCategory(*table, CategorySelector::kind(1), [&asked] { return ++asked <= 2; }).size(),
            std::size_t(2));
    }

    void groupMenus()
    {
        const QList<GroupEntry> first { { "BK", "Banks" }, { "IT", "Tech" }, { "ZZ", "Empty" } };
        const QList<GroupEntry> second { { "bk01", "Big banks" }, { "IT01", "Software" }, { "BK02", "City banks" },
            { "B", "Too short" } };
        // Top items take their tag from the class and their 1-based position in first: Banks is
        // 0x40100, and Empty, the third, is 0x40300. A child's low byte is its 1-based position in
        // second, not among its siblings. So "BK02", third in second, becomes 0x40103.
        const QList<GroupMenuItem> menu = buildGroupMenu(grouptag::kClassB_SZ, first, second);
        QCOMPARE(menu.size(), 3);
        QCOMPARE(menu[0].caption, QByteArray("Banks"));
        QCOMPARE(menu[0].tag, 0x40100u);
        QCOMPARE(menu[1].tag, 0x40200u);
        QCOMPARE(menu[2].tag, 0x40300u);
        // Top items with no children, such as Empty, are still kept.
        QCOMPARE(menu[0].children.size(), 2); // case ignored; "B" is shorter than "BK"
        QCOMPARE(menu[0].children[0].caption, QByteArray("Big banks"));
        QCOMPARE(menu[0].children[0].tag, 0x40101u);
        QCOMPARE(menu[0].children[1].tag, 0x40103u);
        QCOMPARE(menu[1].children.size(), 1);
        QCOMPARE(menu[1].children[0].tag, 0x40202u);
        QVERIFY(menu[2].children.isEmpty());

        // Under kClassAll, a missing first or second list yields no menu at all.
        QVERIFY(buildGroupMenu(grouptag::kClassAll, first, {}).isEmpty());
        QVERIFY(buildGroupMenu(grouptag::kClassAll, {}, second).isEmpty());

        // A Tag of a menu item selects exactly the records the paged table
        // tied to that menu entry.
        const GroupTables groups { first, second };
        // The table is built with the same group tables, so its records can be compared with tags
        // from the menu built for kClassA_SH. The market-2 "900901" row never appears in these
        // kind-1, market-1 selections.
        auto table = pagedTable({ "1,1,1,2,600000,BANK1", "1,1,3,2,600036,BANK3", "1,1,2,2,600100,SOFT",
                                    "1,2,1,2,900901,BBANK", "1,1,0,2,600200,NOGROUP" },
            true, groups);
        const QList<GroupMenuItem> sh = buildGroupMenu(grouptag::kClassA_SH, first, second);
        QCOMPARE(codesOf(selectCategory(*table, CategorySelector::groupTag(sh[0].tag))),
            QList<QByteArray>({ "1600036" })); // "bk01" does not start with "BK" as the table compares
        QCOMPARE(codesOf(selectCategory(*table, CategorySelector::groupTag(sh[0].children[1].tag))),
            QList<QByteArray>({ "1600036" }));
        QCOMPARE(codesOf(selectCategory(*table, CategorySelector::groupTag(sh[0].children[0].tag))),
            QList<QByteArray>({ "1600000" }));
        QCOMPARE(
            codesOf(selectCategory(*table, CategorySelector::groupTag(sh[1].tag))), QList<QByteArray>({ "1600100" }));
    }

    void groupMenusStopAt255Entries()
    {
        // Three hundred top entries, each with children whose codes extend the parent's, force the
        // menu past the one-byte position limit.
        QList<GroupEntry> first, second;
        for (int i = 0; i < 300; ++i) {
            first.append({ "G" + QByteArray::number(i), "n" });
            second.append({ "G" + QByteArray::number(i) + "x", "m" });
        }
        const QList<GroupMenuItem> menu = buildGroupMenu(grouptag::kClassAll, first, second);
        // The middle byte can hold at most 255, so the menu stops there. The last item's tag is
        // class 5 with position 0xFF, which is 0x5FF00.
        QCOMPARE(menu.size(), 255);
        QCOMPARE(menu.last().tag, 0x5FF00u);
        for (const GroupMenuItem& item : menu) {
            QCOMPARE(item.tag >> 16, 5u);
            for (const GroupMenuItem& child : item.children)
                QVERIFY((child.tag & 0xFF) != 0);
        }
    }

    void categoryTagsByMessage()
    {
        const QList<GroupEntry> first { { "BK", "Banks" }, { "IT", "Tech" } };
        const QList<GroupEntry> second { { "BK01", "a" }, { "IT01", "b" }, { "BK01", "c" } };
        const QList<GroupMenuItem> all = buildGroupMenu(grouptag::kClassAll, first, second);
        // 0x50202 is IT01, second in second and a child of IT. 0x50200 is the IT item itself. The
        // third entry "BK01" belongs under BK as 0x50103, so 0x50203 names nothing.
        QCOMPARE(resolveCategoryTag(0x50202, all), std::optional<quint32>(0x50202));
        QCOMPARE(resolveCategoryTag(0x50200, all), std::optional<quint32>(0x50200)); // opened as a list
        QCOMPARE(resolveCategoryTag(0x50203, all), std::nullopt); // no such item
        QCOMPARE(resolveCategoryTag(0x10101, all), std::nullopt); // only kClassAll Tags count
        QCOMPARE(resolveCategoryTag(0x50900, all), std::nullopt);
        // Codes are compared whole here: "BK01" finds both second-list positions, 1 and 3, while
        // "BK0" finds nothing.
        QCOMPARE(tagsForGroupCode(all, second, "BK01"), QList<quint32>({ 0x50101, 0x50103 }));
        QVERIFY(tagsForGroupCode(all, second, "BK0").isEmpty());
    }

    void handedLists()
    {
        const GroupTables groups { { { "BK", "Banks" } }, { { "BK01", "a" }, { "BK02", "b" } } };
        auto table = pagedTable(
            { "1,1,1,2,600000,A", "1,1,2,2,600036,B", "2,1,1,2,000001,C", "1,1,0,2,600100,D" }, true, groups);
        const STOCK_NAME& first = table->records()[0];
        QCOMPARE(first.groupIndex, quint8(1));
        // 1056: same kind and group index; same group too when the record has one.
        QCOMPARE(codesOf(sameGroupRecords(first, *table)), QList<QByteArray>({ "1600000" }));
        STOCK_NAME anyGroup = first;
        anyGroup.group = 0;
        // Clearing the group byte widens the match to every kind-1 record with the same group
        // index.
        QCOMPARE(codesOf(sameGroupRecords(anyGroup, *table)), QList<QByteArray>({ "1600000", "1600036" }));
        // The ungrouped "600100" row gets an empty list, which does not even include itself.
        QVERIFY(sameGroupRecords(table->records()[3], *table).empty());

        // 1057: records without a code are dropped.
        const STOCK_NAME handed[] = { first, emptyStockName(), table->records()[2] };
        // Records are kept in the order handed over. Only the empty record is removed.
        QCOMPARE(codesOf(handedRecords(handed)), QList<QByteArray>({ "1600000", "Q000001" }));

        // 1063: unknown entries stay empty records.
        const CodeEntry entries[] = { { "600036", 1 }, { "999999", 1 }, { "000001", 2 }, { "600036", 2 } };
        // The result has one record per entry, in entry order. The number must match as well as
        // the code, so "600036" with 2 and the unknown "999999" both become empty records.
        QCOMPARE(codesOf(codeEntryRecords(entries, *table)), QList<QByteArray>({ "1600036", "", "Q000001", "" }));
    }
};

// No widgets are created, so a GUI-less application is enough to run these tests.
QTEST_GUILESS_MAIN(tst_ListSources)
#include "tst_listsources.moc"
