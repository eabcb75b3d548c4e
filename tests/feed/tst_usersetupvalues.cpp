// What the settings dialog stores, without the dialog: the chart colors and
// their defaults, the quote columns ("QuoteItem"), the alert switches and the
// decision warning list with its price check, compaction and upload text.

#include "charts/ChartPalette.h"
#include "feed/core/QuoteItemSetting.h"
#include "feed/core/SetupSwitches.h"
#include "feed/core/WarningList.h"
#include "foundation/C_REGISTER.h"
#include "support/SettingsFolder.h"

#include <QTest>

#include <memory>

using namespace vxap;

// Each test gets a new settings folder, so every read starts with nothing stored.
class tst_UserSetupValues : public QObject {
    Q_OBJECT
    std::unique_ptr<test::SettingsFolder> m_settings;

    // Returns the default order with positions 0, 1, 2 and so on replaced by head. For example,
    // order({ 3, 1, 2 }) is the defaults with the first three positions set to 3, 1 and 2.
    static QList<int> order(std::initializer_list<int> head)
    {
        QList<int> o = QuoteItemSetting::defaultOrder();
        int i = 0;
        for (int item : head)
            o[i++] = item;
        return o;
    }

private Q_SLOTS:
    void init() { m_settings = std::make_unique<test::SettingsFolder>(); }
    void cleanup() { m_settings.reset(); }

    // With no stored keys, every color comes from the defaults.
    void paletteDefaultsWithoutStoredValues()
    {
        const ChartPalette palette = readChartPalette();
        QCOMPARE(palette.back, qRgb(255, 255, 255));
        QCOMPARE(palette.up, qRgb(255, 0, 0));
        QCOMPARE(palette.down, qRgb(0, 128, 0));
        QCOMPARE(palette.trendUp, qRgb(255, 255, 0)); // $FFFF: red and green
        QCOMPARE(palette.trendDown, qRgb(0, 255, 255)); // 0xFFFF00: green and blue
    }

    void paletteStoredAndReadBack()
    {
        ChartPalette palette = darkChartPalette();
        setChartPaletteColor(palette, 2, qRgb(128, 0, 128)); // the falling bar
        writeChartPalette(palette);
        // Stored as TColor decimals: blue in the high byte.
        QCOMPARE(ReadSetting("Setup", "K_DownColor").value_or(QString()), QString::number(0x800080));
        // The dark preset's black background is stored as "0".
        QCOMPARE(ReadSetting("Setup", "K_BackColor").value_or(QString()), QStringLiteral("0"));
        QCOMPARE(readChartPalette(), palette);
        QVERIFY(palette.back != ChartPalette {}.back);
    }

    // Valid numbers fill the positions from the front and the rest keep their defaults. Values of
    // 37 or more, negative numbers and non-numbers are skipped. Text of 512 characters or more is
    // ignored completely: 256 times "9," is 512 characters, while 255 times "9," plus "9" is 511
    // and fills all 35 positions with 9.
    void quoteItemsParsed_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("stored order") << QByteArray("3,1,2,") << order({ 3, 1, 2 });
        QTest::newRow("37 and more skipped") << QByteArray("37,5,120,36,") << order({ 5, 36 });
        QTest::newRow("not numbers skipped") << QByteArray("x,-1,,4") << order({ 4 });
        QTest::newRow("empty keeps the defaults") << QByteArray() << QuoteItemSetting::defaultOrder();
        QTest::newRow("511 characters read") << QByteArray("9,").repeated(255) + "9" << QList<int>(35, 9);
        QTest::newRow("512 characters ignored") << QByteArray("9,").repeated(256) << QuoteItemSetting::defaultOrder();
    }
    void quoteItemsParsed()
    {
        QFETCH(QByteArray, text);
        QFETCH(QList<int>, expected);
        const QList<int> parsed = QuoteItemSetting::parse(text);
        // Whatever the text, parse always returns exactly kPositions entries.
        QCOMPARE(parsed.size(), QuoteItemSetting::kPositions);
        QCOMPARE(parsed, expected);
    }

    void quoteItemsStoredAndReadBack()
    {
        QCOMPARE(QuoteItemSetting::load(), QuoteItemSetting::defaultOrder());
        const QList<int> stored = order({ 36, 2, 1 });
        QuoteItemSetting::store(stored);
        // Each value is followed by a comma. With the three leading positions replaced, the fourth
        // default is 4 and the last default is 35.
        QVERIFY(ReadSetting("Setup", "QuoteItem").value_or(QString()).startsWith(QStringLiteral("36,2,1,4,")));
        QVERIFY(ReadSetting("Setup", "QuoteItem").value_or(QString()).endsWith(QStringLiteral("35,")));
        QCOMPARE(QuoteItemSetting::load(), stored);
    }

    // The switches are stored under "Setup" as "1" or "0". Only the two switches that were set
    // come back on after loading.
    void switchesStoredUnderSetup()
    {
        QVERIFY(!SetupSwitches::isOn("WarningShow"));
        SetupSwitches s;
        s.noWarningWindow = true;
        s.noMinuteHint = true;
        s.store();
        QCOMPARE(ReadSetting("Setup", "WarningShow").value_or(QString()), QStringLiteral("1"));
        QCOMPARE(ReadSetting("Setup", "SoundShow").value_or(QString()), QStringLiteral("0"));
        const SetupSwitches back = SetupSwitches::load();
        QVERIFY(back.noWarningWindow && back.noMinuteHint && !back.noSound && !back.noSpeech);
    }

    // Digits, one point and a minus sign are accepted, up to nine characters. Empty text, letters,
    // commas and blanks are refused.
    void priceText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("digits") << QByteArray("600") << true;
        QTest::newRow("decimals") << QByteArray("12.35") << true;
        QTest::newRow("minus") << QByteArray("-1.5") << true;
        QTest::newRow("nine characters") << QByteArray("123456.78") << true;
        QTest::newRow("ten characters") << QByteArray("1234567.89") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("letter") << QByteArray("12a") << false;
        QTest::newRow("comma") << QByteArray("1,5") << false;
        QTest::newRow("blank") << QByteArray("1 5") << false;
    }
    void priceText()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QCOMPARE(WarningList::isValidPriceText(text), valid);
        WarningList list;
        QVERIFY(list.setStock(0, "2330"));
        // setHigh also accepts empty text, which clears the price. A refused text leaves the price
        // empty, as the next check shows.
        QCOMPARE(list.setHigh(0, text), valid || text.isEmpty());
        QCOMPARE(list.at(0).high, valid ? text : QByteArray());
    }

    // Rows 2 and 6 are cleared. count() then gives 6 and firstFree() returns the cleared row 2.
    // The upload text lists each record as code, flags, high, low in row order, writing 0 for an
    // empty price. find() still answers with the uncompacted row, so 1007 is at 7.
    void compactedWithoutGapsInOrder()
    {
        WarningList list;
        for (int row = 0; row < 8; ++row)
            QVERIFY(list.setStock(row, QByteArray::number(1000 + row)));
        list.setFlag(0, WarningList::kMaxHigh, true);
        QVERIFY(list.setHigh(0, "600"));
        list.setFlag(4, WarningList::kBuyArrow, true);
        list.setFlag(4, WarningList::kOverUp, true);
        QVERIFY(list.setLow(4, "5.5"));
        list.clear(2); // rows 3 and 7 of the grid
        list.clear(6);
        QCOMPARE(list.count(), 6);
        QCOMPARE(list.firstFree(), 2);
        QCOMPARE(
            list.uploadText(), QByteArray("1000,1,600,0;1001,0,0,0;1003,0,0,0;1004,132,0,5.5;1005,0,0,0;1007,0,0,0;"));
        QCOMPARE(list.find("1007"), 7);
        QCOMPARE(list.find("1002"), -1);
    }

    void setStockClearsTheRow()
    {
        WarningList list;
        QVERIFY(list.setStock(3, "2330"));
        list.setFlag(3, WarningList::kMinLow, true);
        QVERIFY(list.setLow(3, "500"));
        // Setting a new code on a filled row resets its flags and prices.
        QVERIFY(list.setStock(3, "2317"));
        QCOMPARE(list.at(3), (WarningEntry { "2317", {}, {}, 0 }));
        // Codes that would break the text, or do not fit, are refused.
        QVERIFY(!list.setStock(4, "23,30"));
        QVERIFY(!list.setStock(4, "1234567890123456"));
        // Row 50 is past the last of the kCapacity rows, so it is refused.
        QVERIFY(!list.setStock(50, "2330"));
        list.setFlag(5, WarningList::kHead, true); // a free row takes no flag
        QCOMPARE(list.at(5).flags, 0u);
    }

    void fullListHasNoFreeRow()
    {
        WarningList list;
        for (int row = 0; row < WarningList::kCapacity; ++row)
            QVERIFY(list.setStock(row, QByteArray::number(row)));
        QCOMPARE(list.firstFree(), -1);
        QCOMPARE(list.count(), 50);
    }

    // Rows 1 and 9 come back as rows 0 and 1, because the list is compacted when stored.
    void storedListReadBack()
    {
        WarningList list;
        QVERIFY(list.setStock(1, "2330"));
        list.setFlag(1, WarningList::kMaxHigh, true);
        QVERIFY(list.setHigh(1, "610.5"));
        QVERIFY(list.setStock(9, "1101"));
        list.setFlag(9, WarningList::kSellArrow, true);
        list.store();
        const WarningList back = WarningList::load();
        QCOMPARE(back.uploadText(), list.uploadText());
        QCOMPARE(back.at(0).code, QByteArray("2330")); // compacted
        QCOMPARE(back.at(1).flags, quint32(WarningList::kSellArrow));
    }

    // Records are dropped when they are empty, lack four fields (as in "bad"), have five fields,
    // carry 999 as flags or have an eleven-character price. The remaining records keep their
    // order.
    void damagedStoredTextDropsBadRecords()
    {
        const WarningList list = WarningList::fromUploadText(
            "2330,1,600,0;bad;1101,999,0,0;2317,2,0,12345678901;;2002,4,0,0;1301,1,1,2,3;");
        QCOMPARE(list.uploadText(), QByteArray("2330,1,600,0;2002,4,0,0;"));
    }
};

QTEST_GUILESS_MAIN(tst_UserSetupValues)
#include "tst_usersetupvalues.moc"
