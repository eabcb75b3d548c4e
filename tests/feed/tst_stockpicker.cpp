// The stock picker's search: groups and their order, initials in both code
// pages, code suffix and prefix, names, blanks and the category entries.

#include "feed/core/StockPicker.h"
#include "foundation/EditionText.h"
#include "support/NameListFixtures.h"

#include <QTest>

using namespace vxap;
using vxap::test::codesOf;
using vxap::test::stockRecord;

namespace {

// In the Simplified edition a code starts with its prefix letter.
STOCK_NAME stock(bool simplified, int kind, const QByteArray& code, const char* name)
{
    // Starts from emptyStockName(), so any field not set here keeps that record's defaults;
    // setText caps each text at kCodeSize or kNameSize.
    STOCK_NAME r = emptyStockName();
    STOCK_NAME::setText(r.code, STOCK_NAME::kCodeSize, code);
    // The UTF-8 name is converted to the edition's code page before it is stored, so the picker
    // matches the same bytes a feed record would hold.
    STOCK_NAME::setText(r.name, STOCK_NAME::kNameSize, toCodePage(QString::fromUtf8(name), simplified));
    r.kind = quint16(kind);
    return r;
}

std::vector<STOCK_NAME> market(bool simplified)
{
    if (!simplified) {
        // 9910's name contains "2330", so a code match and a name match can be ordered against
        // each other; 9999's name starts with a symbol for the star row, and 1101's name holds a
        // full-width blank.
        return { stock(false, 1, "2330", "台積電"), stock(false, 1, "2303", "聯電"), stock(false, 1, "2882", "國泰金"),
            stock(false, 1, "1101", "台　泥"), stock(false, 1, "2885", "元大金"), stock(false, 1, "0050", "台灣50"),
            stock(false, 1, "9910", "豐泰2330"), stock(false, 1, "9999", "※台積") };
    }
    // Kinds 1, 2, 3 and 6 are mixed here; G100001, kind 6, also ends in 0001 and lets the suffix
    // row check that such kinds are dropped.
    return { stock(true, 1, "S600000", "浦发银行"), stock(true, 3, "Z000001", "上证指数"),
        stock(true, 2, "P000001", "平安银行"), stock(true, 6, "G100001", "国债 一号"),
        stock(true, 1, "S600519", "贵州茅台") };
}

// A fresh market and picker are built on every call, so no row shares state with another; only
// codes come back, so rows compare membership and order, not row text.
QList<QByteArray> searched(bool simplified, const QString& typed)
{
    const std::vector<STOCK_NAME> stocks = market(simplified);
    return codesOf(StockPicker(simplified).search(typed, stocks));
}

} // namespace

class tst_StockPicker : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void search_data()
    {
        QTest::addColumn<bool>("simplified");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<QByteArray>>("codes");
        using L = QList<QByteArray>;
        // Each row holds the edition, the typed text and the expected codes in order; an empty
        // list means nothing may match.
        QTest::newRow("traditional initials TJD") << false << "TJD" << L { "2330" };
        QTest::newRow("traditional initials lower case") << false << "ld" << L { "2303" };
        QTest::newRow("traditional initials GT") << false << "GT" << L { "2882" };
        QTest::newRow("traditional full-width blank in the name") << false << "TN" << L { "1101" };
        QTest::newRow("I U V read as Y") << false << "UDJ" << L { "2885" };
        QTest::newRow("leading digits taken as they are")
            << false << "TW50" << L {}; // digits after a letter must be two-byte characters
        QTest::newRow("star matches a symbol") << false << "*TJ" << L { "9999" };
        // 2330 matches by code and 9910 only through its name, and the code match must come first.
        QTest::newRow("2330: code prefix before name") << false << "2330" << L { "2330", "9910" };
        QTest::newRow("initials in array order") << false << "T" << L { "2330", "1101", "0050" };
        // With the blanks dropped this is TJDX, four initials against a three-character name.
        QTest::newRow("blanks ignored, too long for the name") << false << " T J D X" << L {};
        QTest::newRow("sixteen characters list nothing") << false << "2330000000000000" << L {};
        QTest::newRow("simplified initials") << true << "GZMT" << L { "S600519" };
        QTest::newRow("simplified initials with a blank in the name") << true << "GZ Y" << L { "G100001" };
        QTest::newRow("simplified name") << true << "银行" << L { "S600000", "P000001" };
        QTest::newRow("simplified code prefix with its letter") << true << "S6005" << L { "S600519" };
        QTest::newRow("simplified suffix sorted by code, kinds 6 and 7 left out")
            << true << "0001" << L { "P000001", "Z000001" };
        // Codes 80 to 89 are not in market(true), so these entries must come from the picker
        // itself.
        QTest::newRow("simplified category entries first")
            << true << "8" << L { "80", "81", "82", "83", "84", "85", "86", "87", "88", "89" };
        QTest::newRow("simplified two-digit category") << true << "51" << L { "51" };
    }
    void search()
    {
        QFETCH(bool, simplified);
        QFETCH(QString, typed);
        QFETCH(QList<QByteArray>, codes);
        QCOMPARE(searched(simplified, typed), codes);
    }

    // A blank alone lists every stock, in array order.
    void blankListsEverything()
    {
        // Only the count is compared with the market size; the order is not checked here.
        QCOMPARE(searched(false, QStringLiteral(" ")).size(), qsizetype(market(false).size()));
    }

    // Row texts carry the kind name, code and name in the code page.
    void rowText()
    {
        const STOCK_NAME r = stock(false, 1, "2330", "台積電");
        // Only the ending is checked, so the kind name in front may change without failing the
        // test.
        QVERIFY(StockPicker(false).rowText(r).endsWith(" 2330 " + toCodePage(QStringLiteral("台積電"), false)));
    }
};

// The moc include is needed because a Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_StockPicker)
#include "tst_stockpicker.moc"
