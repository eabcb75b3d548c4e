// The market lists of the main window: every list payload (types 4, 7, 8,
// 10, 11, 15, 22, 26, 27, 30) into the list models, with their captions,
// labels and section rules, the saved file names and the offline replay;
// and the simulated service's lists read back whole.

#include "feed/core/DataFiles.h"
#include "feed/core/MarketListRoutes.h"
#include "feed/core/MarketLists.h"
#include "feed/core/MessageDispatcher.h"
#include "foundation/Edition.h"
#include "foundation/EditionText.h"
#include "foundation/FrameTypes.h"
#include "foundation/ServiceConstants.h"
#include "sim/SimMarket.h"
#include "sim/SimMarketLists.h"
#include "support/NameListFixtures.h"
#include "support/WireBytes.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vxap;
using vxap::test::codesOf;
using vxap::test::pagedTable;
using Grid = MarketListModel::Grid;

namespace {
// Simplified edition: codes are the kind's letter and the sub-code.
std::unique_ptr<StockNameTable> market()
{
    return pagedTable({ "1,0,0,2,600000,PUFA", "1,0,0,2,600036,CMB", "2,0,0,2,000001,PINGAN", "2,0,0,2,000002,WANKE",
        "3,0,0,2,000001,SHIDX", "1,0,0,2,600519,MOUTAI" });
}

int len(const QByteArray& payload)
{
    return int(payload.size());
}

QList<QByteArray> gridCodes(const MarketListModel& list, Grid grid)
{
    return codesOf(list.records(grid));
}

QList<QByteArray> column(const MarketListModel& list, Grid grid, int c)
{
    QList<QByteArray> cells;
    for (const MarketListRow& r : list.rows(grid))
        cells << r.cells.value(c);
    return cells;
}

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// The client's stock table from the simulated service's pages.
std::unique_ptr<StockNameTable> tableOf(const sim::SimStockTable& simTable)
{
    auto table = std::make_unique<StockNameTable>(simTable.edition() == sim::SimEdition::Simplified);
    for (const QByteArray& page : simTable.pagedPayloads(sim::SimStockFormat::Paged237, 500))
        table->LoadStockNamesPaged(page.constData(), len(page), StockNameTable::kPagedVariantFields, {});
    return table;
}
} // namespace

class tst_MarketLists : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a payload, then the codes expected in the Top grid and in the Minus grid, in
    // order. A record goes to Minus only when its fourth field (index 3) starts with '-': in the
    // first row "-45" moves P000001 below, while "0" keeps 0600036 on top. The first record is
    // always the header and is never a stock.
    void energyRanking_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QList<QByteArray>>("top");
        QTest::addColumn<QList<QByteArray>>("minus");
        QTest::newRow("minus sign in column 3 goes below")
            << QByteArray("code,name,price,energy;0600000,PUFA,10.5,123;P000001,PINGAN,8.2,-45;0600036,CMB,30,0;")
            << QList<QByteArray> { "0600000", "0600036" } << QList<QByteArray> { "P000001" };
        QTest::newRow("a minus elsewhere does not count")
            << QByteArray("h;0600000,-PUFA,-1,12;P000001,PINGAN,8.2, -45;")
            << QList<QByteArray> { "0600000", "P000001" } << QList<QByteArray> {};
        QTest::newRow("record without a sign column stays on top")
            << QByteArray("h;0600000,PUFA,1;P000001,PINGAN,2,-3") << QList<QByteArray> { "0600000" }
            << QList<QByteArray> { "P000001" };
        QTest::newRow("empty records are skipped")
            << QByteArray("h;;;0600000,A,1,-2;;") << QList<QByteArray> {} << QList<QByteArray> { "0600000" };
        QTest::newRow("header only") << QByteArray("c,n,p,e") << QList<QByteArray> {} << QList<QByteArray> {};
        QTest::newRow("empty payload") << QByteArray() << QList<QByteArray> {} << QList<QByteArray> {};
    }
    void energyRanking()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QList<QByteArray>, top);
        QFETCH(QList<QByteArray>, minus);
        // Both energy frame types go through the same parser. Each type gets a fresh MarketLists
        // and must return its own dialog index.
        for (const quint8 type : { frametype::kEnergyDay, frametype::kEnergyReal }) {
            MarketLists lists(true, true);
            // A list from before is replaced.
            lists.applyEnergyRanking(type, "h;0600519,OLD,1,1;", 18);
            const int index = lists.applyEnergyRanking(type, payload.constData(), len(payload));
            QCOMPARE(index, type == frametype::kEnergyDay ? MarketLists::kEnergyDay : MarketLists::kEnergyReal);
            QCOMPARE(gridCodes(lists.listDialog(index), Grid::Top), top);
            QCOMPARE(gridCodes(lists.listDialog(index), Grid::Minus), minus);
        }
    }

    // The header fields set the column titles and the widths that the cells are padded to.
    void energyRankingCells()
    {
        MarketLists lists(true, true);
        const QByteArray payload = "CODE,NAME,PRICE,  ENERGY,X;0600000,PUFA,10.5,-123,1,2,3,4,5,6;";
        lists.applyEnergyRanking(frametype::kEnergyReal, payload.constData(), len(payload));
        const MarketListModel& list = lists.listDialog(MarketLists::kEnergyReal);
        // Header text is kept byte for byte, leading blanks included, so this title is 8 bytes
        // wide.
        QCOMPARE(list.headerText(3), QByteArray("  ENERGY"));
        QCOMPARE(list.rowCount(Grid::Minus), 1);
        // The code without its letter, the name as is, the rest right-aligned
        // to their headers; at most eight fields.
        QCOMPARE(list.rows(Grid::Minus).front().cells,
            (QList<QByteArray> { "600000", "PUFA", " 10.5", "    -123", "1", "2", "3", "4" }));
        // No stock table is passed, yet the row's record still carries the name from the payload.
        QCOMPARE(list.rows(Grid::Minus).front().record.nameText(), QByteArray("PUFA"));

        // A field past 100 bytes is cut; the Traditional edition keeps the code.
        MarketLists traditional(false, false);
        // The name field is 150 bytes. The code "1101" has no leading letter to drop in this
        // edition.
        const QByteArray longName = "h;1101," + QByteArray(150, 'n') + ",1,2;";
        traditional.applyEnergyRanking(frametype::kEnergyDay, longName.constData(), len(longName));
        const MarketListRow& row = traditional.listDialog(MarketLists::kEnergyDay).rows(Grid::Top).front();
        QCOMPARE(row.cells.at(0), QByteArray("1101"));
        QCOMPARE(row.cells.at(1).size(), MarketListModel::kMaxFieldLength);
    }

    // Captions are listed in dialog-index order, from kEnergyDay through kLastingLongShort. The
    // second argument of MarketLists is the locale flag under test.
    void captions_data()
    {
        QTest::addColumn<bool>("nonTraditionalLocale");
        QTest::addColumn<QStringList>("captions");
        // Energy day and real-time; pick lists after-close and real-time;
        // dialogs 4 to 9.
        QTest::newRow("Traditional locale")
            << false
            << QStringList { utf8("近日-力道能量前(後)30名排行"), utf8("即時-力道能量前(後)30名排行"),
                   utf8("日線盤後參考選股"), utf8("日線即時參考選股"), utf8("即時參考買賣選股"),
                   utf8("即時參考可能底部,頭部表列"), utf8("即時參考超跌,超漲表列"),
                   utf8("參考主力，大戶能量比(近3日排名)"), utf8("參考主力，大戶能量比(近6日排名)"),
                   utf8("參考可能持續多方(空方)表列") };
        QTest::newRow("other locale") << true
                                      << QStringList { utf8("近日-力道能量前(後)30名排行"),
                                             utf8("即时-力道能量前(後)30名排行"), utf8("日线盘後参考选股"),
                                             utf8("日线即时参考选股"), utf8("即时参考买卖选股"),
                                             utf8("即时参考关注底部,头部表列"), utf8("即时参考超跌,超涨表列"),
                                             utf8("参考主力，大户能量比(近3日排名)"),
                                             utf8("参考主力，大户能量比(近6日排名)"),
                                             utf8("参考可能继续持仓(空仓)表列") };
    }
    void captions()
    {
        QFETCH(bool, nonTraditionalLocale);
        QFETCH(QStringList, captions);
        auto table = market();
        MarketLists lists(true, nonTraditionalLocale);
        // Each list type is applied once, with an empty or header-only payload, before the
        // captions are read. "END;" is 4 bytes and goes to kPickEnd. "REAL;" is 5 bytes and goes
        // to kPickReal.
        lists.applyEnergyRanking(frametype::kEnergyDay, "", 0);
        lists.applyEnergyRanking(frametype::kEnergyReal, "", 0);
        lists.applyPickList("END;", 4, *table);
        lists.applyPickList("REAL;", 5, *table);
        lists.applyStrongWeakLists("", 0, *table);
        QStringList got;
        for (int i = MarketLists::kEnergyDay; i <= MarketLists::kLastingLongShort; ++i)
            got << lists.listDialog(i).caption();
        QCOMPARE(got, captions);
        QCOMPARE(lists.listDialog(MarketLists::kEnergyDay).fixedRows(), 2);
        QCOMPARE(lists.listDialog(MarketLists::kEnergyDay).minimumRows(), 3);
    }

    void buySellLists()
    {
        auto table = market();
        MarketLists lists(true, false);
        // The first field of each record picks the side. 1 and 2 go to buy; -1 and 0 go to sell.
        // The single-field record "5" has no code and appears in neither.
        const QByteArray payload = "1,0600000,PUFA,1050,1100,1000,1080;-1,P000001,PINGAN,820,830,790,800;"
                                   "0,0600036,CMB,3000,3010,2990,3005;2,0699999,GONE,1,2,3,4;5;";
        lists.applyBuySellLists(payload.constData(), len(payload), *table);
        const StockInfoListModel& buy = lists.infoDialog(MarketLists::kBuyList);
        const StockInfoListModel& sell = lists.infoDialog(MarketLists::kSellList);
        // 0699999 is not in market(), yet it is still shown in the buy dialog. The caption counts
        // shown rows.
        QCOMPARE(codesOf(buy.records()), (QList<QByteArray> { "0600000", "0699999" }));
        QCOMPARE(codesOf(sell.records()), (QList<QByteArray> { "P000001", "0600036" }));
        QCOMPARE(buy.caption(), utf8("參考買進各股 [共有 2 ]"));
        QCOMPARE(sell.caption(), utf8("參考賣出各股 [共有 2 ]"));
        // Code in the Simplified edition: category, blank, code without its
        // letter; then the prices in hundredths.
        const QByteArray shanghai = CategoryName(PrefixLetter('0'), true);
        QCOMPARE(buy.cells(0),
            (QList<QByteArray> {
                QByteArray(QByteArray(9, ' ') + shanghai + " 600000").right(qMax(9, shanghai.size() + 7)), "     PUFA",
                "   10.50", "   11.00", "   10.00", "   10.80" }));
        // The buy and sell records are the stock table's; unknown codes left out.
        QCOMPARE(codesOf(lists.buyRecords()), QList<QByteArray> { "0600000" });
        QCOMPARE(lists.buyRecords().front().kind, quint16(1));
        QCOMPARE(codesOf(lists.sellRecords()), (QList<QByteArray> { "P000001", "0600036" }));

        // The same payload under the other locale gives the same counts; only the caption script
        // changes.
        MarketLists other(true, true);
        other.applyBuySellLists(payload.constData(), len(payload), *table);
        QCOMPARE(other.infoDialog(MarketLists::kBuyList).caption(), utf8("参考买进各股 [共有 2 ]"));
        QCOMPARE(other.infoDialog(MarketLists::kSellList).caption(), utf8("参考卖出各股 [共有 2 ]"));
    }

    void buySellPrices_data()
    {
        QTest::addColumn<bool>("simplified");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("price");
        // All rows send 1235 in every price field. Most codes give two decimals, but the row coded
        // 2900901 gives three.
        QTest::newRow("hundredths") << true << QByteArray("0600000") << QByteArray("   12.35");
        QTest::newRow("B share code: thousandths") << true << QByteArray("2900901") << QByteArray("   1.235");
        // Neither 2900901 nor 2330 is in market(), so price formatting does not depend on a table
        // lookup.
        QTest::newRow("Traditional edition: hundredths") << false << QByteArray("2330") << QByteArray("   12.35");
    }
    void buySellPrices()
    {
        QFETCH(bool, simplified);
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, price);
        auto table = market();
        MarketLists lists(simplified, true);
        const QByteArray payload = "1," + code + ",N,1235,1235,1235,1235;";
        lists.applyBuySellLists(payload.constData(), len(payload), *table);
        // Cell 5 is the last of the six: code, name, then four prices.
        QCOMPARE(lists.infoDialog(MarketLists::kBuyList).cells(0).at(5), price);
    }

    void gainRankings()
    {
        auto table = market();
        for (const bool byRate : { false, true }) {
            MarketLists lists(false, false);
            // The second argument false empties any earlier rows (see gainListKeptOffline). The
            // third argument is the table's record count, which caps the rows (see
            // infoListCapacity).
            lists.prepareGainList(byRate, false, table->count());
            const int index = byRate ? MarketLists::kGainPercent : MarketLists::kGainMoney;
            const StockInfoListModel& list = lists.infoDialog(index);
            QCOMPARE(list.columnCount(), 4);
            // Column titles are stored in the edition's code page and are 12 bytes wide. The same
            // width drives the right-alignment checked below.
            QCOMPARE(list.title(2), toCodePage(utf8("  獲利金額  "), false));
            QCOMPARE(list.caption(),
                byRate ? utf8("獲利(比率)排名列表(100名) [共有 0 ]") : utf8("獲利(金額)排名列表(100名) [共有 0 ]"));
            // The second record has a fifth field, "extra"; only four columns are kept. 1101 is
            // not in market(), yet it is listed: gain rows are not filtered by the table.
            const QByteArray payload = "1101,TAINI,12000,3.5%;2330,TSMC,9000,1.25%,extra;";
            QCOMPARE(lists.applyGainRanking(byRate ? frametype::kGainPercent : frametype::kGainMoney,
                         payload.constData(), len(payload), *table),
                index);
            QCOMPARE(list.count(), 2);
            // Right-aligned to the column titles (12 bytes each); four columns.
            QCOMPARE(
                list.cells(1), (QList<QByteArray> { "        2330", "        TSMC", "        9000", "       1.25%" }));
            QCOMPARE(codesOf(list.records()), (QList<QByteArray> { "1101", "2330" }));
        }
        MarketLists simplified(true, true);
        simplified.prepareGainList(true, false, 10);
        // A Simplified edition gives the titles in its own code page and the caption in the other
        // script.
        QCOMPARE(simplified.infoDialog(MarketLists::kGainPercent).title(0), toCodePage(utf8("    代号    "), true));
        QCOMPARE(
            simplified.infoDialog(MarketLists::kGainPercent).caption(), utf8("获利(比率)排名列表(100名) [共有 0 ]"));
    }

    void gainListKeptOffline()
    {
        auto table = market();
        MarketLists lists(true, true);
        const QByteArray payload = "0600000,PUFA,1,2;";
        lists.applyGainRanking(frametype::kGainMoney, payload.constData(), len(payload), *table);
        // With the second argument true, prepare keeps the rows already received, so the list
        // still holds one row. With false it empties the list.
        lists.prepareGainList(false, true, table->count());
        QCOMPARE(lists.infoDialog(MarketLists::kGainMoney).count(), 1);
        lists.prepareGainList(false, false, table->count());
        QCOMPARE(lists.infoDialog(MarketLists::kGainMoney).count(), 0);
    }

    void infoListCapacity()
    {
        // No more rows than the stock table has records.
        auto table = pagedTable({ "1,0,0,2,600000,PUFA" });
        MarketLists lists(true, true);
        // Both records are buys. 0600001 is unknown, but unknown codes still appear in the buy
        // dialog (see buySellLists). So only the one-row capacity stops the second row here.
        const QByteArray payload = "1,0600000,A,1,1,1,1;1,0600001,B,1,1,1,1;";
        lists.applyBuySellLists(payload.constData(), len(payload), *table);
        QCOMPARE(lists.infoDialog(MarketLists::kBuyList).count(), 1);
    }

    void infoListSelectionSurvivesReset()
    {
        StockInfoListModel list(true);
        list.reset(10);
        for (int row = 0; row < 3; ++row)
            list.addCell("0600000", 0, row);
        list.setSelectedRow(2);
        // Reset clears the rows. The selected row index is remembered and comes back once a cell
        // is added at row 2 again.
        list.reset(10);
        QCOMPARE(list.selectedRow(), -1); // not there yet
        list.addCell("0600000", 0, 0);
        list.addCell("0600036", 0, 1);
        QCOMPARE(list.selectedRow(), -1);
        // The restored selection follows the row index, not the code. Row 2 now holds P000001
        // rather than 0600000, and it is still selected.
        list.addCell("P000001", 0, 2);
        QCOMPARE(list.selectedRow(), 2);
        QCOMPARE(list.records().back().codeText(), QByteArray("P000001"));
    }

    void pickLists_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("dialog");
        QTest::addColumn<QList<QByteArray>>("top");
        QTest::addColumn<QList<QByteArray>>("minus");
        // Rows are not kept in payload order: 0600036, labelled +1, comes before 0600000, labelled
        // +2. A label starting with '-' sends a record to Minus.
        QTest::newRow("after-close") << QByteArray("END,20240105;0600000,+2;P000001,-1;0600036,+1;")
                                     << int(MarketLists::kPickEnd) << QList<QByteArray> { "0600036", "0600000" }
                                     << QList<QByteArray> { "P000001" };
        QTest::newRow("REAL in the header") << QByteArray("REAL,0930;0600000,+1;") << int(MarketLists::kPickReal)
                                            << QList<QByteArray> { "0600000" } << QList<QByteArray> {};
        // Any "REAL" anywhere in the payload selects the real-time dialog. The record
        // "P000001,REAL" is still a stock row, on top.
        QTest::newRow("REAL anywhere") << QByteArray("x;0600000,+1;P000001,REAL") << int(MarketLists::kPickReal)
                                       << QList<QByteArray> { "0600000", "P000001" } << QList<QByteArray> {};
        // The check for REAL is case-sensitive.
        QTest::newRow("lower case real is not REAL") << QByteArray("real;0600000,+1;") << int(MarketLists::kPickEnd)
                                                     << QList<QByteArray> { "0600000" } << QList<QByteArray> {};
        // Without any header line, the first record is taken as the header and 0600000 is lost.
        QTest::newRow("the header is never a stock")
            << QByteArray("0600000,+1;P000001,+1;") << int(MarketLists::kPickEnd) << QList<QByteArray> { "P000001" }
            << QList<QByteArray> {};
        // Three records are skipped: 0699999 is unknown, "060000" lacks a digit, and the bare
        // "0600036" has no label. The later "0600036,+3" is kept.
        QTest::newRow("unknown, prefix-only and label-less codes skipped")
            << QByteArray("h;0699999,+1;060000,+1;0600036;0600036,+3;") << int(MarketLists::kPickEnd)
            << QList<QByteArray> { "0600036" } << QList<QByteArray> {};
        QTest::newRow("REAL after a zero byte is not read")
            << QByteArray("h;0600000,+1;\0REAL", 18) << int(MarketLists::kPickEnd) << QList<QByteArray> { "0600000" }
            << QList<QByteArray> {};
    }
    void pickLists()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, dialog);
        QFETCH(QList<QByteArray>, top);
        QFETCH(QList<QByteArray>, minus);
        auto table = market();
        MarketLists lists(true, true);
        QCOMPARE(lists.applyPickList(payload.constData(), len(payload), *table), dialog);
        QCOMPARE(gridCodes(lists.listDialog(dialog), Grid::Top), top);
        QCOMPARE(gridCodes(lists.listDialog(dialog), Grid::Minus), minus);
        const int other = dialog == MarketLists::kPickEnd ? MarketLists::kPickReal : MarketLists::kPickEnd;
        // Only the chosen pick dialog receives rows; the other one keeps both grids empty.
        QCOMPARE(lists.listDialog(other).rowCount(Grid::Top) + lists.listDialog(other).rowCount(Grid::Minus), 0);
    }

    void pickRowCells()
    {
        auto table = market();
        MarketLists lists(true, true);
        // The 13 bytes are the whole string literal.
        lists.applyPickList("h;0600000,+2;", 13, *table);
        const MarketListRow& row = lists.listDialog(MarketLists::kPickEnd).rows(Grid::Top).front();
        // A pick row has three cells: the label, the code without its letter, and the table's name
        // for the code.
        QCOMPARE(row.cells, (QList<QByteArray> { "+2", "600000", *table->LookupStockName("0600000") }));
        QCOMPARE(row.record.kind, quint16(1)); // the table's record
    }

    // Pieces between ':' are sections, numbered from the start. A leading ':' leaves piece 0
    // empty, so the next piece is section 1. Each list dialog takes two sections, one for Top and
    // one for Minus. Column 0 holds a fixed label for each section.
    void strongWeakSections_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("dialog");
        QTest::addColumn<QList<QByteArray>>("top");
        QTest::addColumn<QList<QByteArray>>("minus");
        QTest::addColumn<QList<QByteArray>>("labels"); // top rows, then minus rows

        // Section 1 records carry two values. In this data: both positive gives label 4; first
        // positive and second not gives 3; first not and second positive gives 1; neither gives 2.
        // Labels 3 and 4 go to Top, 1 and 2 to Minus.
        QTest::newRow("section 1 labels by a and b")
            << QByteArray(":0600000,1,1;0600036,2.5,0;P000001,0,3;P000002,-1,-1;") << int(MarketLists::kPickBuySell)
            << QList<QByteArray> { "0600036", "0600000" } << QList<QByteArray> { "P000001", "P000002" }
            << QList<QByteArray> { "3", "4", "1", "2" };
        QTest::newRow("section 1 without its values skipped")
            << QByteArray(":0600000,1;0600036,1,1") << int(MarketLists::kPickBuySell) << QList<QByteArray> { "0600036" }
            << QList<QByteArray> {} << QList<QByteArray> { "4" };
        QTest::newRow("sections 2 and 3: bottom and top")
            << QByteArray(":h:0600000;0600036:P000001") << int(MarketLists::kBottomTop)
            << QList<QByteArray> { "0600000", "0600036" } << QList<QByteArray> { "P000001" }
            << QList<QByteArray> { "1", "1", "3" };
        QTest::newRow("sections 4 and 5: oversold and overbought")
            << QByteArray("::::0600000:P000001;P000002;") << int(MarketLists::kOversoldOverbought)
            << QList<QByteArray> { "0600000" } << QList<QByteArray> { "P000001", "P000002" }
            << QList<QByteArray> { "2", "4", "4" };
        QTest::newRow("sections 10 and 11: lasting long and short")
            << QByteArray("::::::::::0600036:0600000;") << int(MarketLists::kLastingLongShort)
            << QList<QByteArray> { "0600036" } << QList<QByteArray> { "0600000" } << QList<QByteArray> { "5", "6" };
        QTest::newRow("without a leading ':' the first piece is section 1")
            << QByteArray("0600000,1,1;0600036,-1,-1") << int(MarketLists::kPickBuySell)
            << QList<QByteArray> { "0600000" } << QList<QByteArray> { "0600036" } << QList<QByteArray> { "4", "2" };
        QTest::newRow("sections after 11 end the parse")
            << QByteArray(":::::::::::0600000:0600036;") << int(MarketLists::kLastingLongShort) << QList<QByteArray> {}
            << QList<QByteArray> { "0600000" } << QList<QByteArray> { "6" };
        QTest::newRow("unknown codes skipped")
            << QByteArray("::0699999;0600000;SHIDX;") << int(MarketLists::kBottomTop) << QList<QByteArray> { "0600000" }
            << QList<QByteArray> {} << QList<QByteArray> { "1" };
    }
    void strongWeakSections()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, dialog);
        QFETCH(QList<QByteArray>, top);
        QFETCH(QList<QByteArray>, minus);
        QFETCH(QList<QByteArray>, labels);
        auto table = market();
        MarketLists lists(true, true);
        lists.applyStrongWeakLists(payload.constData(), len(payload), *table);
        const MarketListModel& list = lists.listDialog(dialog);
        QCOMPARE(gridCodes(list, Grid::Top), top);
        QCOMPARE(gridCodes(list, Grid::Minus), minus);
        // Labels are checked in one list: all Top rows first, then all Minus rows.
        QCOMPARE(column(list, Grid::Top, 0) + column(list, Grid::Minus, 0), labels);
        // The other dialogs of the message stay empty.
        for (int i = MarketLists::kPickBuySell; i <= MarketLists::kLastingLongShort; ++i) {
            if (i != dialog)
                QCOMPARE(lists.listDialog(i).rowCount(Grid::Top) + lists.listDialog(i).rowCount(Grid::Minus), 0);
        }
    }

    void strongWeakRatioSections()
    {
        auto table = market();
        MarketLists lists(true, true);
        // Sections 6 and 7 fill the 3-day dialog; 8 and 9 fill the 6-day dialog. In section 7,
        // "0600036,1" has one value and is skipped, while P000001 is kept.
        const QByteArray payload = "::::::0600000,3.5,12:P000001,0.4,2;0600036,1:0600036,9,9:P000002,0.1,0.2";
        lists.applyStrongWeakLists(payload.constData(), len(payload), *table);
        const MarketListModel& three = lists.listDialog(MarketLists::kEnergyRatio3Days);
        const MarketListModel& six = lists.listDialog(MarketLists::kEnergyRatio6Days);
        QCOMPARE(gridCodes(three, Grid::Top), QList<QByteArray> { "0600000" });
        QCOMPARE(gridCodes(three, Grid::Minus), QList<QByteArray> { "P000001" }); // 0600036 lacks a value
        // Ratio rows hold four cells: code without its letter, the table's name, then both values
        // exactly as sent, with no padding.
        QCOMPARE(three.rows(Grid::Top).front().cells,
            (QList<QByteArray> { "600000", *table->LookupStockName("0600000"), "3.5", "12" }));
        QCOMPARE(gridCodes(six, Grid::Top), QList<QByteArray> { "0600036" });
        QCOMPARE(gridCodes(six, Grid::Minus), QList<QByteArray> { "P000002" });
    }

    void strongWeakReplacesTheLists()
    {
        // Every message is the whole state of the six lists: the same
        // message twice shows each stock once, and a later message without
        // a section empties that list.
        auto table = market();
        MarketLists lists(true, true);
        const QByteArray payload = ":0600000,1,1:0600036:P000001";
        lists.applyStrongWeakLists(payload.constData(), len(payload), *table);
        // Applying the same message twice must not double any row. Each apply replaces all six
        // dialogs.
        lists.applyStrongWeakLists(payload.constData(), len(payload), *table);
        QCOMPARE(gridCodes(lists.listDialog(MarketLists::kPickBuySell), Grid::Top), QList<QByteArray> { "0600000" });
        QCOMPARE(gridCodes(lists.listDialog(MarketLists::kBottomTop), Grid::Top), QList<QByteArray> { "0600036" });
        // These 12 bytes hold only section 1, so sections 2 and 3 are absent and the bottom/top
        // dialog must empty.
        lists.applyStrongWeakLists(":0600000,1,1", 12, *table);
        QCOMPARE(lists.listDialog(MarketLists::kBottomTop).rowCount(Grid::Top), 0);
        QCOMPARE(lists.listDialog(MarketLists::kBottomTop).rowCount(Grid::Minus), 0);
    }

    void userConditionList()
    {
        auto table = market();
        MarketLists lists(true, true);
        // The header holds the list number (7, which is returned), then the caption, then one
        // title per value column. The record for 0699999 is unknown and dropped; P000001 with a
        // single value is kept. The trailing empty records are ignored.
        const QByteArray payload = "7,MAIN RATIO,  RATIO, CHANGE;0600000,3.25,-1.5;0699999,1,1;P000001,0.5;;";
        QCOMPARE(lists.applyUserConditionList(payload.constData(), len(payload), *table), 7);
        const MarketListModel& list = lists.listDialog(MarketLists::kServerTitled);
        QCOMPARE(list.caption(), QStringLiteral("MAIN RATIO"));
        QCOMPARE(list.columnCount(), 5);
        QCOMPARE(list.headerText(2), QByteArray("  RATIO"));
        QCOMPARE(list.headerText(3), QByteArray(" CHANGE"));
        QCOMPARE(gridCodes(list, Grid::Top), (QList<QByteArray> { "0600000", "P000001" }));
        // The values are right-aligned to their 7-byte titles: "3.25" becomes "   3.25" and "-1.5"
        // becomes "   -1.5".
        QCOMPARE(list.rows(Grid::Top).front().cells,
            (QList<QByteArray> { "600000", *table->LookupStockName("0600000"), "   3.25", "   -1.5" }));
        // In server order: a ranking is not re-sorted.
        const QByteArray second = "8,T,V;P000002,1;0600036,9;0600000,5;";
        // The second message replaces both the rows and the caption of the same dialog.
        QCOMPARE(lists.applyUserConditionList(second.constData(), len(second), *table), 8);
        QCOMPARE(gridCodes(list, Grid::Top), (QList<QByteArray> { "P000002", "0600036", "0600000" }));
        QCOMPARE(list.caption(), QStringLiteral("T"));
        // No header, no change.
        QCOMPARE(lists.applyUserConditionList(";0600000,1", 10, *table), -1);
        QCOMPARE(lists.applyUserConditionList("", 0, *table), -1);
        QCOMPARE(list.rowCount(Grid::Top), 3);
    }

    void userConditionTitle_data()
    {
        QTest::addColumn<bool>("simplified");
        QTest::addColumn<bool>("nonTraditionalLocale");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("caption");
        // Only a Simplified edition under a Traditional locale converts the sent title. Every
        // other combination shows it unchanged.
        QTest::newRow("Simplified edition, Traditional locale: converted")
            << true << false << utf8("主力能量比排行(參考)") << utf8("主力能量比排行(参考)");
        QTest::newRow("Simplified edition, other locale: as sent")
            << true << true << utf8("主力能量比排行(參考)") << utf8("主力能量比排行(參考)");
        QTest::newRow("Traditional edition: as sent")
            << false << false << utf8("主力能量比排行(參考)") << utf8("主力能量比排行(參考)");
    }
    void userConditionTitle()
    {
        QFETCH(bool, simplified);
        QFETCH(bool, nonTraditionalLocale);
        QFETCH(QString, title);
        QFETCH(QString, caption);
        auto table = market();
        MarketLists lists(simplified, nonTraditionalLocale);
        // The title is sent in the edition's code page as the only header field after the number.
        // The list has no records.
        const QByteArray payload = "0," + toCodePage(title, simplified) + ";";
        lists.applyUserConditionList(payload.constData(), len(payload), *table);
        QCOMPARE(lists.listDialog(MarketLists::kServerTitled).caption(), caption);
    }

    void userConditionColumnsCapped()
    {
        auto table = market();
        MarketLists lists(true, true);
        // Eight value titles a to h push past the column limit.
        const QByteArray payload = "1,T,a,b,c,d,e,f,g,h;0600000,1,2,3,4,5,6,7,8;";
        lists.applyUserConditionList(payload.constData(), len(payload), *table);
        const MarketListModel& list = lists.listDialog(MarketLists::kServerTitled);
        QCOMPARE(list.columnCount(), MarketListModel::kMaxColumns);
        // Index 7 is "f": indices 0 and 1 are code and name, and "a" starts at 2, so "g" and "h"
        // fall beyond the cap. Row cells are capped the same way.
        QCOMPARE(list.headerText(7), QByteArray("f"));
        QCOMPARE(list.rows(Grid::Top).front().cells.size(), MarketListModel::kMaxColumns);
    }

    void screeningStates_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("traditional");
        QTest::addColumn<QString>("simplified");
        // Index = screening state; each pair holds the Traditional and the Simplified text. States
        // 0, 11 and 14 have no text.
        const char* const texts[][2] = { { "", "" }, { "參考買進", "参考买进" }, { "參考賣出", "参考卖出" },
            { "可能頭部", "可能头部" }, { "可能底部", "可能底部" }, { "可能超漲", "可能超涨" },
            { "可能超跌", "可能超跌" }, { "可能有效買", "可能有效买" }, { "可能有效賣", "可能有效卖" },
            { "可能(中空)短多", "可能(中空)短多" }, { "可能(中多)短空", "可能(中多)短空" }, { "", "" },
            { "可能(中多)短多", "可能(中多)短多" }, { "可能(中空)短空", "可能(中空)短空" }, { "", "" } };
        // std::size gives the 15 rows of the array, so states 0 to 14 each get a row.
        for (int state = 0; state < int(std::size(texts)); ++state)
            QTest::addRow("state %d", state) << state << utf8(texts[state][0]) << utf8(texts[state][1]);
        // A state outside the array also yields empty text.
        QTest::newRow("state 255") << 255 << QString() << QString();
    }
    void screeningStates()
    {
        QFETCH(int, state);
        QFETCH(QString, traditional);
        QFETCH(QString, simplified);
        // The edition alone picks the text and its code page; the locale flag is false in both
        // calls.
        QCOMPARE(MarketLists(false, false).screeningStateText(state), toCodePage(traditional, false));
        QCOMPARE(MarketLists(true, false).screeningStateText(state), toCodePage(simplified, true));
    }

    void screeningResults()
    {
        // b is built with 6 as its last argument, and the expected third cell below is state 6's
        // text.
        STOCK_NAME a = vxap::test::stockRecord(1, 0, "600000", "PUFA", 1);
        STOCK_NAME b = vxap::test::stockRecord(2, 0, "000001", "PINGAN", 6);
        StockNameTable table(true);
        QVERIFY(vxap::test::loadRecords(table, { a, b }));
        MarketLists lists(true, true);
        // 0699999 is unknown, and the two empty records add nothing. The return value is the count
        // of rows shown.
        const QByteArray payload = "0600000;0699999;P000001;;";
        QCOMPARE(lists.applyScreeningResults(payload.constData(), len(payload), table), 2);
        const StockInfoListModel& list = lists.infoDialog(MarketLists::kScreening);
        QCOMPARE(codesOf(list.records()), (QList<QByteArray> { "0600000", "P000001" }));
        QCOMPARE(list.cells(1).at(1).trimmed(), QByteArray("PINGAN"));
        QCOMPARE(list.cells(1).at(2).trimmed(), toCodePage(utf8("可能超跌"), true));
        QCOMPARE(list.caption(), utf8("智能選股 [共有 2 ]"));
        // A message with no known code still replaces the list. The return value and the caption
        // count both drop to 0.
        QCOMPARE(lists.applyScreeningResults("0699999;", 8, table), 0);
        QCOMPARE(list.caption(), utf8("智能選股 [共有 0 ]"));
        // The question and the nothing-found text come from different locale settings, yet each
        // test expects a fixed script.
        QCOMPARE(lists.screeningQuestion(), utf8("已接收到智能选股，是否要立即查看？"));
        QCOMPARE(MarketLists(true, false).screeningNothingFound(), utf8("抱歉，沒有任何股符合您設定的智能選股。"));
    }

    void categorisedIndex_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("mark");
        QTest::addColumn<bool>("plus");
        QTest::addColumn<int>("index");
        // Rows are the first field, 1 to 4. Columns are the mark and sign. Mark 39 ignores the
        // sign, while 38 and 103 split by it. Example: first field 3, mark 103, plus gives 16.
        const int table[4][5] = {
            // m = 39, 38 plus, 38 other, 103 plus, 103 other
            { 0, 1, 2, 6, 7 },
            { 3, 4, 5, 8, 9 },
            { 10, 11, 12, 16, 17 },
            { 13, 14, 15, 18, 19 },
        };
        for (int a = 1; a <= 4; ++a) {
            const int* row = table[a - 1];
            QTest::addRow("a=%d m=39 +", a) << a << 39 << true << row[0];
            QTest::addRow("a=%d m=39 -", a) << a << 39 << false << row[0];
            QTest::addRow("a=%d m=38 +", a) << a << 38 << true << row[1];
            QTest::addRow("a=%d m=38 -", a) << a << 38 << false << row[2];
            QTest::addRow("a=%d m=103 +", a) << a << 103 << true << row[3];
            QTest::addRow("a=%d m=103 -", a) << a << 103 << false << row[4];
        }
        // A first field outside 1..4, or any other mark, gives -1.
        QTest::newRow("a=0") << 0 << 39 << true << -1;
        QTest::newRow("a=5") << 5 << 38 << true << -1;
        QTest::newRow("m=40") << 1 << 40 << true << -1;
    }
    void categorisedIndex()
    {
        QFETCH(int, number);
        QFETCH(int, mark);
        QFETCH(bool, plus);
        QFETCH(int, index);
        QCOMPARE(CategorisedStockLists::listIndex(number, mark, plus), index);
        // And through a payload.
        auto table = market();
        CategorisedStockLists lists;
        // The payload holds the first field, the mark, a third field whose first byte is the sign,
        // and then one record: kind byte 1 followed by the sub-code. That record reads back as
        // code 0600000.
        const QByteArray payload = QByteArray::number(number) + ',' + QByteArray::number(mark) + ','
            + (plus ? "+x" : "-x") + ",\x01" + "600000";
        QCOMPARE(lists.apply(payload.constData(), len(payload), *table), index);
        // For -1 there is no list to inspect. For the others, the list keeps the sign, first field
        // and mark it was filled from.
        if (index >= 0) {
            QCOMPARE(lists.list(index).plus, plus);
            QCOMPARE(lists.list(index).number, number);
            QCOMPARE(lists.list(index).mark, mark);
            QCOMPARE(codesOf(lists.list(index).records), QList<QByteArray> { "0600000" });
        }
    }

    void categorisedRecords()
    {
        auto table = market();
        CategorisedStockLists lists;
        // Records are a kind byte and a sub-code; the first unknown ends them.
        const QByteArray payload = QByteArray("2,38,+,\x01") + "600036,\x02" + "000001,\x01" + "999999,\x01" + "600000";
        QCOMPARE(lists.apply(payload.constData(), len(payload), *table), 4);
        QCOMPARE(codesOf(lists.list(4).records), (QList<QByteArray> { "0600036", "P000001" }));
        // Kind matters: kind 3 "000001" is the index.
        const QByteArray index = QByteArray("2,38,+,\x03") + "000001";
        // The same sub-code with kind 3 resolves to the table's other record; the list now holds
        // only that one record.
        QCOMPARE(lists.apply(index.constData(), len(index), *table), 4);
        QCOMPARE(lists.list(4).records.front().kind, quint16(3));
        // Nothing found: the list stays.
        const QByteArray none = QByteArray("2,38,+,\x01") + "999999,\x01" + "600000";
        // None of these payloads adds a record. Each returns -1 and leaves list 4 with its single
        // kind-3 record, which the size check below confirms.
        QCOMPARE(lists.apply(none.constData(), len(none), *table), -1);
        QCOMPARE(lists.apply("2,38,+", 6, *table), -1);
        QCOMPARE(lists.apply("2,38,+,,\x01"
                             "600000",
                     14, *table),
            -1);
        QCOMPARE(lists.list(4).records.size(), std::size_t(1));
        QCOMPARE(lists.apply("2,38", 4, *table), -1);
        // A null pointer with a nonzero length also returns -1.
        QCOMPARE(lists.apply(nullptr, 4, *table), -1);
    }

    void categorisedAtMost100()
    {
        auto table = market();
        CategorisedStockLists lists;
        // The 150 records alternate between two known codes, so only the record cap limits the
        // list.
        QByteArray payload = "1,39,+";
        for (int i = 0; i < 150; ++i)
            payload += (i % 2 ? QByteArray(",\x01") + "600000" : QByteArray(",\x02") + "000002");
        QCOMPARE(lists.apply(payload.constData(), len(payload), *table), 0);
        QCOMPARE(int(lists.list(0).records.size()), CategorisedStockLists::kMaxRecords);
    }

    void savedFileNames_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("name");
        // Types 4 to 11 and 27 save under a fixed name whatever the payload says.
        QTest::newRow("4") << 4 << QByteArray("x") << "EnergyDay.dat";
        QTest::newRow("7") << 7 << QByteArray("x") << "EnergyReal.dat";
        QTest::newRow("8") << 8 << QByteArray("x") << "BuySellStock.dat";
        QTest::newRow("10") << 10 << QByteArray("x") << "GainMoney.dat";
        QTest::newRow("11") << 11 << QByteArray("x") << "GainPercent.dat";
        // Type 15 chooses between two names with the same REAL check that picks the pick-list
        // dialog.
        QTest::newRow("15 after-close") << 15 << QByteArray("END;0600000,+1") << "SelectStockEnd.dat";
        QTest::newRow("15 real-time") << 15 << QByteArray("h;0600000,REAL") << "SelectStockReal.dat";
        QTest::newRow("22") << 22 << QByteArray(":x") << "PickStockFromBS.dat";
        // Type 26 takes its number from the header's first field. A field that is not a number,
        // such as "../x", gives 0, so no payload text reaches the file name.
        QTest::newRow("26") << 26 << QByteArray("13,T;") << "PickStockFromUser13.dat";
        QTest::newRow("26 without a number") << 26 << QByteArray("../x,T;") << "PickStockFromUser0.dat";
        QTest::newRow("27") << 27 << QByteArray("x") << "SerchStock.dat";
        QTest::newRow("30 is not saved") << 30 << QByteArray("x") << QString();
    }
    void savedFileNames()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, payload);
        QFETCH(QString, name);
        for (const bool simplified : { true, false }) {
            // The edition is global state set from switches. A Simplified edition adds the "C_"
            // prefix to every saved name.
            setEditions(parseEditionSwitches({ "vxap", simplified ? "CHINA" : "TAIWAN" }, "en_US"));
            const QString expected = name.isEmpty() || !simplified ? name : "C_" + name;
            QCOMPARE(MarketLists::savedFileName(quint8(type), payload), expected);
            // Each name that is saved must pass the data files' name check.
            QVERIFY(name.isEmpty() || DataFiles::isSafeName(expected));
        }
        // The default switches are restored so the global edition does not leak into later tests.
        setEditions(parseEditionSwitches({ "vxap" }, "en_US"));
    }

    // The simulated service's lists, saved as they arrive and replayed
    // offline, give the same lists; without files nothing changes.
    void simulatedListsSavedAndReplayed()
    {
        // The same table and market arguments and 20 steps are used in the dispatch test as well.
        const sim::SimStockTable simTable(sim::SimEdition::Simplified, 300, 7);
        sim::SimMarket simMarket(simTable, 7);
        for (int i = 0; i < 20; ++i)
            simMarket.step();
        const sim::SimMarketLists source(simTable, simMarket);
        auto table = tableOf(simTable);
        QVERIFY(table->ready());

        // The two pick lists share type 15, but their payloads pick different file names, so both
        // are saved and both are replayed.
        const QList<QPair<quint8, QByteArray>> payloads = {
            { frametype::kEnergyDay, source.energyRanking(false) },
            { frametype::kEnergyReal, source.energyRanking(true) },
            { frametype::kBuySellLists, source.buySellLists() },
            { frametype::kGainMoney, source.gainRanking(false) },
            { frametype::kGainPercent, source.gainRanking(true) },
            { frametype::kPickLists, source.pickList(false) },
            { frametype::kPickLists, source.pickList(true) },
            { frametype::kStrongWeakLists, source.strongWeakLists() },
            { frametype::kUserConditionList, source.userConditionList(3) },
            { frametype::kScreeningResults, source.screeningResults() },
        };
        QTemporaryDir dir;
        const DataFiles files(dir.path());
        MarketLists online(true, true);
        for (const auto& [type, payload] : payloads) {
            // Each payload is saved under the name its type and content choose, before it is
            // applied.
            QVERIFY(files.SaveDataFile(MarketLists::savedFileName(type, payload), payload));
            const char* p = payload.constData();
            const int n = len(payload);
            switch (type) {
            case frametype::kEnergyDay:
            case frametype::kEnergyReal:
                online.applyEnergyRanking(type, p, n);
                break;
            case frametype::kBuySellLists:
                online.applyBuySellLists(p, n, *table);
                break;
            case frametype::kGainMoney:
            case frametype::kGainPercent:
                online.applyGainRanking(type, p, n, *table);
                break;
            case frametype::kPickLists:
                online.applyPickList(p, n, *table);
                break;
            case frametype::kStrongWeakLists:
                online.applyStrongWeakLists(p, n, *table);
                break;
            case frametype::kUserConditionList:
                online.applyUserConditionList(p, n, *table);
                break;
            // Only the screening results reach the default branch.
            default:
                online.applyScreeningResults(p, n, *table);
            }
        }

        // Realistic lists: every list has rows, and every stock is the table's.
        for (int i = 0; i < MarketLists::kListDialogCount; ++i) {
            const MarketListModel& list = online.listDialog(i);
            QVERIFY2(list.rowCount(Grid::Top) > 0, qPrintable(QString::number(i)));
            for (const Grid grid : { Grid::Top, Grid::Minus }) {
                for (const STOCK_NAME& r : list.records(grid))
                    QCOMPARE(table->LookupStockName(r.codeText()).value_or("?").trimmed(), r.nameText().trimmed());
            }
        }
        // These list dialogs must also have Minus rows; the others are only required to have Top
        // rows.
        for (int i : { 0, 2, 4, 5, 6, 7, 8 })
            QVERIFY2(online.listDialog(i).rowCount(Grid::Minus) > 0, qPrintable(QString::number(i)));
        for (const MarketListRow& row : online.listDialog(MarketLists::kEnergyReal).rows(Grid::Minus))
            QVERIFY(row.cells.at(3).trimmed().startsWith('-'));
        for (int i = 0; i < MarketLists::kInfoDialogCount; ++i)
            QVERIFY2(online.infoDialog(i).count() > 0, qPrintable(QString::number(i)));
        // Every simulated code is in the table, so buyRecords keeps every shown buy row.
        QCOMPARE(online.buyRecords().size(), std::size_t(online.infoDialog(MarketLists::kBuyList).count()));

        MarketLists offline(true, true);
        // Replay must rebuild from the saved files the same lists the online applies produced.
        offline.replay(files, *table);
        // The comparison covers label columns, codes and captions of every list dialog; codes and
        // captions of every info dialog; and the buy and sell record counts.
        auto same = [](const MarketLists& a, const MarketLists& b) {
            for (int i = 0; i < MarketLists::kListDialogCount; ++i) {
                for (const Grid grid : { Grid::Top, Grid::Minus }) {
                    if (column(a.listDialog(i), grid, 0) != column(b.listDialog(i), grid, 0)
                        || codesOf(a.listDialog(i).records(grid)) != codesOf(b.listDialog(i).records(grid))
                        || a.listDialog(i).caption() != b.listDialog(i).caption())
                        return false;
                }
            }
            for (int i = 0; i < MarketLists::kInfoDialogCount; ++i) {
                if (codesOf(a.infoDialog(i).records()) != codesOf(b.infoDialog(i).records())
                    || a.infoDialog(i).caption() != b.infoDialog(i).caption())
                    return false;
            }
            return a.buyRecords().size() == b.buyRecords().size() && a.sellRecords().size() == b.sellRecords().size();
        };
        QVERIFY(same(online, offline));

        QTemporaryDir empty;
        // Replaying from an empty directory must leave a copy of the online lists unchanged.
        MarketLists kept = online;
        kept.replay(DataFiles(empty.path()), *table);
        QVERIFY(same(online, kept));
    }

    // Received frames: each list type is decompressed, saved under its name,
    // parsed, and the dialogs it changed are named; type 30 is not saved.
    void dispatchedListsReachTheirDialogs_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("realTime");
        QTest::addColumn<QList<int>>("lists");
        QTest::addColumn<QList<int>>("infos");
        QTest::addColumn<QString>("saved");
        using L = QList<int>;
        QTest::newRow("4") << 4 << false << L { 0 } << L {} << "EnergyDay.dat";
        QTest::newRow("7") << 7 << true << L { 1 } << L {} << "EnergyReal.dat";
        QTest::newRow("8") << 8 << false << L {} << L { 0, 1 } << "BuySellStock.dat";
        QTest::newRow("10") << 10 << false << L {} << L { 2 } << "GainMoney.dat";
        QTest::newRow("11") << 11 << true << L {} << L { 3 } << "GainPercent.dat";
        QTest::newRow("15 after close") << 15 << false << L { 2 } << L {} << "SelectStockEnd.dat";
        QTest::newRow("15 real-time") << 15 << true << L { 3 } << L {} << "SelectStockReal.dat";
        QTest::newRow("22") << 22 << false << L { 4, 5, 6, 7, 8, 9 } << L {} << "PickStockFromBS.dat";
        // The simulated user list is built with 3, which becomes the number in the file name.
        QTest::newRow("26") << 26 << false << L { 10 } << L {} << "PickStockFromUser3.dat";
        QTest::newRow("27") << 27 << false << L {} << L { 4 } << "SerchStock.dat";
        QTest::newRow("30") << 30 << false << L {} << L {} << QString();
    }
    void dispatchedListsReachTheirDialogs()
    {
        QFETCH(int, type);
        QFETCH(bool, realTime);
        QFETCH(QList<int>, lists);
        QFETCH(QList<int>, infos);
        QFETCH(QString, saved);
        const sim::SimStockTable simTable(sim::SimEdition::Simplified, 300, 7);
        sim::SimMarket simMarket(simTable, 7);
        for (int i = 0; i < 20; ++i)
            simMarket.step();
        const sim::SimMarketLists source(simTable, simMarket);
        auto table = tableOf(simTable);
        QByteArray payload;
        switch (type) {
        case 4:
        case 7:
            payload = source.energyRanking(realTime);
            break;
        case 8:
            payload = source.buySellLists();
            break;
        case 10:
        case 11:
            payload = source.gainRanking(realTime);
            break;
        case 15:
            payload = source.pickList(realTime);
            break;
        case 22:
            payload = source.strongWeakLists();
            break;
        case 26:
            payload = source.userConditionList(3);
            break;
        case 27:
            payload = source.screeningResults();
            break;
        default:
            // Type 30 gets a categorised list for first field 2, mark 38, plus.
            payload = source.categorisedList(2, 38, true);
        }

        MessageDispatcher dispatcher(nullptr);
        QList<QPair<QString, QByteArray>> files;
        // The saver records each name and byte range instead of writing to disk.
        dispatcher.setSaver([&files](const QString& name, const char* bytes, int length) {
            files.append({ name, QByteArray(bytes, length) });
        });
        // Saving is switched on; the file checks below rely on it.
        dispatcher.setSaveInfo(true);
        MarketLists received(true, true);
        QList<int> listEvents, infoEvents, screening;
        // The three callbacks collect the changed list dialogs, the changed info dialogs and the
        // screening count.
        routeMarketLists(dispatcher, received, *table,
            { [&](int d) { listEvents << d; }, [&](int d) { infoEvents << d; }, [&](int n) { screening << n; } });
        // The payload is zlib-compressed and placed in a buffer of kPayloadCapacity bytes. The
        // frame length passed is that of the compressed bytes, not of the buffer.
        QByteArray buffer = test::dispatchBuffer(test::zlibPayload(payload), kPayloadCapacity);
        dispatcher.dispatchFrame(quint8(type), buffer.data(), len(test::zlibPayload(payload)));

        QCOMPARE(listEvents, lists);
        QCOMPARE(infoEvents, infos);
        if (saved.isEmpty()) {
            QVERIFY(files.isEmpty());
        } else {
            QCOMPARE(files.size(), 1);
            QCOMPARE(files.at(0).first, DataFiles::editionName(saved));
            // The saved bytes equal the uncompressed payload, so the dispatcher saves after
            // decompressing.
            QCOMPARE(files.at(0).second, payload);
        }
        for (int d : lists)
            QVERIFY(received.listDialog(d).rowCount(Grid::Top) > 0);
        for (int d : infos)
            QVERIFY(received.infoDialog(d).count() > 0);
        if (type == 27)
            QCOMPARE(screening, QList<int> { received.infoDialog(MarketLists::kScreening).count() });
        else
            QVERIFY(screening.isEmpty());
        if (type == 30)
            QCOMPARE(int(received.categorised().list(4).records.size()), sim::SimMarketLists::kCategoryRows);
    }

    void simulatedCategorisedLists()
    {
        // This time the table is Traditional and the market is not stepped.
        const sim::SimStockTable simTable(sim::SimEdition::Traditional, 300, 3);
        sim::SimMarket simMarket(simTable, 3);
        const sim::SimMarketLists source(simTable, simMarket);
        auto table = tableOf(simTable);
        CategorisedStockLists lists;
        for (const bool plus : { true, false }) {
            const QByteArray payload = source.categorisedList(3, 103, plus);
            const int index = lists.apply(payload.constData(), len(payload), *table);
            // By the index table, first field 3 with mark 103 maps to 16 for plus and 17
            // otherwise.
            QCOMPARE(index, plus ? 16 : 17);
            QCOMPARE(int(lists.list(index).records.size()), sim::SimMarketLists::kCategoryRows);
        }
    }
};

// The tests need no GUI, so the runner needs no widget application. The moc include is required
// because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(tst_MarketLists)
#include "tst_marketlists.moc"
