// The settings dialog as the user drives it: colors with Apply, Default,
// the dark preset, OK and Cancel (each telling the owner with 1525); the
// quote columns; the switches; and the warning page with its picker, its
// questions and messages, and the compacted list sent with 1530.

#include "charts/ChartPalette.h"
#include "feed/core/QuoteItemSetting.h"
#include "feed/core/SetupSwitches.h"
#include "feed/ui/TDlgUserSelectStock.h"
#include "feed/ui/TUserSetup.h"
#include "foundation/C_REGISTER.h"
#include "foundation/Edition.h"
#include "platform/AppMessage.h"
#include "support/FakePrompter.h"
#include "support/NameListFixtures.h"
#include "support/SettingsFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <memory>

using namespace vxap;
using vxap::test::FakePrompter;

namespace {

// The main window's part: it keeps the messages the dialog posts.
class Owner : public QWidget {
public:
    // Holds every AppMessage number the owner receives, in arrival order, so tests can check both
    // which messages came and their sequence.
    QList<int> numbers;
    // Holds only the payloads of kPackedRequest messages. An empty list still arrives as one empty
    // QByteArray, so isEmpty() here means no request was sent at all.
    QList<QByteArray> packed;

protected:
    // Takes every AppMessage and returns true so it counts as handled. All other events go to
    // QWidget::event, so the widget still behaves as a normal window.
    bool event(QEvent* event) override
    {
        if (event->type() == AppMessage::eventType()) {
            const auto* m = static_cast<AppMessage*>(event);
            numbers << m->number();
            if (m->number() == msg::kPackedRequest)
                packed << m->payloadBytes();
            return true;
        }
        return QWidget::event(event);
    }
};

// Turns the UTF-8 literals of this file into QString so they can be compared with widget texts and
// prompter strings.
QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// init() gives each test a new settings folder, name table, owner, prompter and dialog, and
// cleanup() removes them. This way stored values and open windows from one test never reach the
// next.
class tst_UserSetupDialog : public QObject {
    Q_OBJECT
    std::unique_ptr<test::SettingsFolder> m_settings;
    // The dialog reads this through the lambda in create(), so it always sees whatever table
    // m_table holds when the lambda is called.
    std::unique_ptr<StockNameTable> m_table;
    std::unique_ptr<Owner> m_owner;
    // Records each question and notice the dialog raises and answers questions with its answer
    // field. It is reset in init() so recordings do not pile up.
    FakePrompter m_prompter;
    // A raw pointer that the tests delete themselves: in cleanup() before the owner is reset, and
    // whenever a test recreates the dialog to act as a new start.
    TUserSetup* m_dialog = nullptr;

    // Tests that store values and then want the dialog to show them delete the dialog and call
    // this again.
    void create()
    {
        m_owner = std::make_unique<Owner>();
        m_dialog = new TUserSetup(m_owner.get(), &m_prompter, [this]() -> const StockNameTable& { return *m_table; });
    }
    // Waiting for exposure lets the mouse and key clicks that follow reach real widgets. If the
    // wait fails, QVERIFY records the failure and returns from this helper only.
    void open(TUserSetup::Page page, const STOCK_NAME* stock = nullptr)
    {
        m_dialog->openOn(page, stock);
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    }
    // Looks the widget up by object name. A missing name ends the whole run with qFatal instead of
    // failing later on a null pointer.
    template <class T> T* child(const char* name) const
    {
        T* w = m_dialog->findChild<T*>(QLatin1String(name));
        if (!w)
            qFatal("no %s", name);
        return w;
    }
    void click(const char* name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }
    // The messages the owner took so far (the queue is run first).
    QList<int> ownerMessages()
    {
        // Sends queued events first, because the dialog posts its messages; without this a test
        // would read the list before they arrive.
        QCoreApplication::sendPostedEvents();
        return m_owner->numbers;
    }
    QTableWidget* grid() const { return child<QTableWidget>("StringGridStockList"); }
    // Column 1 holds the stock text; column 0 holds the row number, shown as "  1" for the first
    // row.
    void selectRow(int row) { grid()->setCurrentCell(row, 1); }
    // Dereferences the lookup result without checking, so code must be one of the nine codes
    // loaded in init().
    STOCK_NAME stock(const char* code) const { return *m_table->FindStock(code); }
    // Acts like the picker: it writes the record into a zero-filled buffer of kRecordSize bytes
    // and posts it as WM_PICK_STOCK. It then runs the dialog's queue, so the row is filled by the
    // time pick returns.
    void pick(const char* code)
    {
        QByteArray record(STOCK_NAME::kRecordSize, '\0');
        stock(code).toBytes(record.data());
        postAppMessage(m_dialog, TDlgUserSelectStock::WM_PICK_STOCK, QVariant(record));
        QCoreApplication::sendPostedEvents(m_dialog);
    }
    // For example, after picking 2330 this reads "滬 2330 S2330", where the name S2330 comes from
    // the fixture in init().
    QString rowText(int row) const { return grid()->item(row, 1)->text(); }
    QCheckBox* box(const char* name) const { return child<QCheckBox>(name); }

private Q_SLOTS:
    // Sets the editions once for the whole run. The dialog's texts and item counts depend on them,
    // such as the 33 quote items offered below.
    void initTestCase() { setEditions(parseEditionSwitches({ "vxap", "TAIWAN" }, "zh_TW")); }
    void init()
    {
        m_settings = std::make_unique<test::SettingsFolder>();
        m_table = std::make_unique<StockNameTable>(false);
        QList<STOCK_NAME> records;
        // All nine records share the same first fields and differ only in code and name, which is
        // "S" followed by the code.
        for (const char* code : { "1101", "1301", "2002", "2317", "2330", "2412", "2882", "3008", "6505" })
            records << test::stockRecord(1, 0, code, QByteArray("S") + code, 0, false);
        QVERIFY(test::loadRecords(*m_table, records));
        m_prompter = FakePrompter();
        create();
    }
    void cleanup()
    {
        delete m_dialog;
        m_dialog = nullptr;
        m_owner.reset();
        m_settings.reset();
    }

    // Apply stores the palette and tells the owner. A later Cancel writes back the palette stored
    // at opening and tells the owner again, so two kSettingsChanged messages arrive.
    void colorsApplyThenCancelRestores()
    {
        open(TUserSetup::kColorPage);
        QCOMPARE(m_dialog->pages()->currentIndex(), int(TUserSetup::kColorPage));
        auto* items = child<QListWidget>("ListBoxColorItem");
        QCOMPARE(items->count(), 9);
        QCOMPARE(items->item(0)->text(), utf8("K線圖形背景"));
        QVERIFY(child<QPushButton>("ColorCell15")->isChecked()); // white background
        items->setCurrentRow(0);
        click("ColorCell0"); // black
        QCOMPARE(m_dialog->editedPalette().back, qRgb(0, 0, 0));
        // Choosing a color only changes the edited palette; nothing reaches the settings until
        // Apply or OK.
        QVERIFY(!ReadSetting("Setup", "K_BackColor")); // nothing stored yet
        click("ButtonColorApply");
        QCOMPARE(readChartPalette().back, qRgb(0, 0, 0));
        QCOMPARE(ownerMessages(), QList<int> { msg::kSettingsChanged });
        click("ButtonSetupCancel");
        QVERIFY(!m_dialog->isVisible());
        // Cancel writes back the white background that was stored when the dialog opened,
        // replacing the black one Apply stored.
        QCOMPARE(readChartPalette().back, qRgb(255, 255, 255));
        QCOMPARE(ownerMessages(), (QList<int> { msg::kSettingsChanged, msg::kSettingsChanged }));
        QVERIFY(m_owner->packed.isEmpty()); // Cancel sends no list
    }

    // The checked color cell always shows the color of the selected item. Dark and Default replace
    // the whole edited palette, and the cell then follows the new color.
    void colorChoiceFollowsTheItem()
    {
        open(TUserSetup::kColorPage);
        auto* items = child<QListWidget>("ListBoxColorItem");
        items->setCurrentRow(2); // falling bar: green
        QVERIFY(child<QPushButton>("ColorCell2")->isChecked());
        click("ButtonColorDark");
        QCOMPARE(m_dialog->editedPalette(), darkChartPalette());
        items->setCurrentRow(0);
        QVERIFY(child<QPushButton>("ColorCell0")->isChecked());
        click("ButtonColorDefault");
        QCOMPARE(m_dialog->editedPalette(), ChartPalette {});
        QVERIFY(child<QPushButton>("ColorCell15")->isChecked());
    }

    // OK writes the palette, the quote columns and the work folder, creating the folder. It then
    // tells the owner: first the packed warning list, then kSettingsChanged.
    void okStoresEverythingAndTellsTheOwner()
    {
        open(TUserSetup::kColorPage);
        click("ButtonColorDark");
        m_dialog->pages()->setCurrentIndex(TUserSetup::kQuotePage);
        auto* quoteGrid = child<QTableWidget>("StringGridQuoteItem");
        // 35 cells, the same count as QuoteItemSetting::kPositions.
        QCOMPARE(quoteGrid->rowCount() * quoteGrid->columnCount(), 35);
        QCOMPARE(quoteGrid->item(0, 0)->text(), utf8("  現價"));
        auto* combo = child<QComboBox>("ComboBoxQuoteItem");
        QCOMPARE(combo->count(), 33); // no average price and totals in this edition
        quoteGrid->setCurrentCell(0, 0);
        // findData looks the entry up by its item number. setCurrentIndex does not emit activated,
        // so the test emits it itself, as a user's choice would.
        const int sub = combo->findData(36);
        combo->setCurrentIndex(sub);
        Q_EMIT combo->activated(sub);
        QCOMPARE(quoteGrid->item(0, 0)->text(), utf8("  代號"));
        const QString folder = m_settings->path() + QStringLiteral("/newdata");
        child<QLineEdit>("EditSaveDir")->setText(folder);
        click("ButtonSetupOK");
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(readChartPalette(), darkChartPalette());
        QCOMPARE(QuoteItemSetting::load().first(), 36);
        QVERIFY(QDir(folder).exists());
        QCOMPARE(ReadSetting(QString(), "NewWorkDir").value_or(QString()), folder);
        QCOMPARE(ownerMessages(), (QList<int> { msg::kPackedRequest, msg::kSettingsChanged }));
        // No warning rows were filled, so the list is sent as one empty payload.
        QCOMPARE(m_owner->packed, QList<QByteArray> { QByteArray() }); // an empty list
        // A new dialog (the next start) shows what was stored.
        delete m_dialog;
        create();
        open(TUserSetup::kQuotePage);
        QCOMPARE(child<QTableWidget>("StringGridQuoteItem")->item(0, 0)->text(), utf8("  代號"));
        QCOMPARE(m_dialog->palette(), darkChartPalette());
    }

    // A switch is stored the moment its box is clicked. Cancel does not undo it, and the next
    // opening shows it ticked.
    void switchesTakeEffectAtOnce()
    {
        open(TUserSetup::kOtherPage);
        box("CheckBoxWarningShow")->click();
        QVERIFY(SetupSwitches::isOn("WarningShow"));
        click("ButtonSetupCancel");
        QVERIFY(SetupSwitches::isOn("WarningShow"));
        open(TUserSetup::kOtherPage);
        QVERIFY(box("CheckBoxWarningShow")->isChecked());
        QVERIFY(!box("CheckBoxSpeechShow")->isChecked());
    }

    // Rows 2 and 6 are deleted after a Yes answer, leaving empty rows in the grid. The list sent
    // on OK skips them and keeps the other rows in order: 1101 carries flag 1 with high 60.5, and
    // 2412 in row 5 carries flag 4 for the buy arrow.
    void deletedRowsLeaveNoGaps()
    {
        open(TUserSetup::kWarningPage);
        QCOMPARE(grid()->rowCount(), 50);
        QCOMPARE(grid()->item(0, 0)->text(), QStringLiteral("  1"));
        const char* codes[] = { "1101", "1301", "2002", "2317", "2330", "2412", "2882", "3008" };
        for (int row = 0; row < 8; ++row) {
            selectRow(row);
            pick(codes[row]);
        }
        QCOMPARE(rowText(4), utf8("滬 2330 S2330"));
        selectRow(0);
        box("CheckBoxMaxHigh")->setChecked(true);
        // Ticking the condition is what enables its price field.
        QVERIFY(child<QLineEdit>("EditMaxHigh")->isEnabled());
        QTest::keyClicks(child<QLineEdit>("EditMaxHigh"), "60.5");
        selectRow(5);
        box("CheckBoxBuyArrow")->setChecked(true);
        m_prompter.answer = true;
        for (int row : { 2, 6 }) { // rows 3 and 7 of the grid
            selectRow(row);
            QTest::keyClick(grid(), Qt::Key_Delete);
        }
        // One removal question is asked for each Delete.
        QCOMPARE(m_prompter.questions.size(), 2);
        QVERIFY(m_prompter.questions.first().endsWith(utf8("是否要將目前位置股票，從警示股表列內移除？")));
        // The deleted row stays empty in the grid; only the text sent upstream closes the gap.
        QVERIFY(rowText(2).isEmpty());
        click("ButtonSetupOK");
        QCOMPARE(ownerMessages(), (QList<int> { msg::kPackedRequest, msg::kSettingsChanged }));
        QCOMPARE(m_owner->packed,
            QList<QByteArray> { "1101,1,60.5,0;1301,0,0,0;2317,0,0,0;2330,0,0,0;2412,4,0,0;3008,0,0,0;" });
    }

    // OK stores 2330 in row 0. In the next session a pick and a right-click removal are both
    // undone by Cancel, which goes back to the list stored by OK.
    void cancelRestoresTheList()
    {
        open(TUserSetup::kWarningPage);
        selectRow(0);
        pick("2330");
        click("ButtonSetupOK");
        open(TUserSetup::kWarningPage);
        selectRow(1);
        pick("1101");
        selectRow(0);
        // A right-click on the stock cell of row 0 empties the row.
        QTest::mouseClick(grid()->viewport(), Qt::RightButton, {}, grid()->visualItemRect(grid()->item(0, 1)).center());
        QVERIFY(rowText(0).isEmpty());
        click("ButtonSetupCancel");
        QCOMPARE(m_dialog->warnings().uploadText(), QByteArray("2330,0,0,0;"));
        open(TUserSetup::kWarningPage);
        QCOMPARE(rowText(0), utf8("滬 2330 S2330"));
        QVERIFY(rowText(1).isEmpty());
    }

    // Nine characters are the most a price may have. A tenth character, or a letter, brings a
    // notice and the field goes back to its last valid text, so the edited entry keeps
    // "123456.78".
    void tenCharacterPriceRefused()
    {
        open(TUserSetup::kWarningPage);
        selectRow(0);
        pick("2330");
        box("CheckBoxMinLow")->setChecked(true);
        auto* low = child<QLineEdit>("EditMinLow");
        QTest::keyClicks(low, "123456.78");
        QVERIFY(m_prompter.notices.isEmpty());
        QTest::keyClicks(low, "9");
        QCOMPARE(m_prompter.notices, QStringList { utf8("訊息|數據超出限定長度，或數值內容有誤！") });
        QCOMPARE(low->text(), QStringLiteral("123456.78"));
        QTest::keyClicks(low, "x");
        QCOMPARE(m_prompter.notices.size(), 2);
        QCOMPARE(m_dialog->editedWarnings().at(0).low, QByteArray("123456.78"));
    }

    // A ticked price condition with an empty field is reported when focus leaves it. OK reports it
    // again, keeps the dialog open and sends no list.
    void emptyCheckedPriceIsReported()
    {
        open(TUserSetup::kWarningPage);
        // Focus-out events are only delivered in an active window, so the test waits for
        // activation before moving focus.
        m_dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_dialog));
        selectRow(0);
        pick("2330");
        QCheckBox* high = box("CheckBoxMaxHigh");
        high->setFocus();
        high->setChecked(true);
        grid()->setFocus(); // leaving the box and its field
        QCOMPARE(m_prompter.notices.join(QLatin1Char('/')), utf8("訊息|請檢查，有項目數值未填寫？"));
        // OK keeps the dialog open too: an empty price would alert at any price.
        m_prompter.notices.clear();
        click("ButtonSetupOK");
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(m_prompter.notices, QStringList { utf8("訊息|請檢查，有項目數值未填寫？") });
        QVERIFY(m_owner->packed.isEmpty());
    }

    // Ticking a condition on a row without a stock raises a notice, unticks the box, moves focus
    // back to the grid and leaves the row's flags at 0.
    void conditionWithoutStockIsReported()
    {
        open(TUserSetup::kWarningPage);
        m_dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_dialog));
        selectRow(3);
        QTest::mouseClick(box("CheckBoxHead"), Qt::LeftButton);
        QCOMPARE(m_prompter.notices.value(0), utf8("*** 注意 ***|請先在警示股表列，設定股票"));
        QVERIFY(!box("CheckBoxHead")->isChecked());
        QVERIFY(grid()->hasFocus());
        QCOMPARE(m_dialog->editedWarnings().at(3).flags, 0u);
    }

    // Picking a code that is already in the list asks first, naming the earlier row counted from
    // 1. Picking into a filled row asks before replacing, and a replacement clears the row's flags
    // and prices.
    void duplicateAndReplaceAreAsked()
    {
        open(TUserSetup::kWarningPage);
        selectRow(0);
        pick("2330");
        box("CheckBoxSellArrow")->setChecked(true);
        selectRow(4);
        m_prompter.answer = false;
        pick("2330");
        QCOMPARE(m_prompter.questions, QStringList { utf8("訊息|在編號 1 內發現股票重複，是否需要再次加入！") });
        QVERIFY(rowText(4).isEmpty());
        m_prompter.answer = true;
        pick("2330"); // added again
        QCOMPARE(rowText(4), rowText(0));
        m_prompter.questions.clear();
        selectRow(0);
        m_prompter.answer = false;
        pick("1101");
        QCOMPARE(m_prompter.questions, QStringList { utf8("訊息|是否要更換目前位置股票？") });
        QCOMPARE(m_dialog->editedWarnings().at(0).code, QByteArray("2330"));
        m_prompter.answer = true;
        pick("1101");
        QCOMPARE(m_dialog->editedWarnings().at(0), (WarningEntry { "1101", {}, {}, 0 })); // flags cleared
        QVERIFY(!box("CheckBoxSellArrow")->isChecked());
    }

    // Typing on the grid opens the picker with the typed character in its field. The list is
    // filtered after further typing, so QTRY_COMPARE waits; Return then sends the pick back to the
    // dialog.
    void typingOpensThePicker()
    {
        open(TUserSetup::kWarningPage);
        selectRow(2);
        QTest::keyClicks(grid(), "2");
        auto* picker = m_dialog->findChild<TDlgUserSelectStock*>();
        QVERIFY(picker && picker->isVisible());
        QCOMPARE(picker->edit()->text(), QStringLiteral("2"));
        QTest::keyClicks(picker->edit(), "330");
        QTRY_COMPARE(picker->list()->count(), 1);
        picker->list()->setCurrentRow(0);
        QTest::keyClick(picker->list(), Qt::Key_Return);
        QTRY_COMPARE(rowText(2), utf8("滬 2330 S2330"));
    }

    // Row 0 holds the stored 1101, so a stock passed to openOn goes to row 1, the first free row,
    // and no notice is shown.
    void openedWithAStockTakesTheFirstFreeRow()
    {
        WarningList stored;
        QVERIFY(stored.setStock(0, "1101"));
        stored.store();
        delete m_dialog;
        create();
        const STOCK_NAME s = stock("2330");
        open(TUserSetup::kWarningPage, &s);
        QCOMPARE(m_dialog->selectedWarningRow(), 1);
        QCOMPARE(rowText(1), utf8("滬 2330 S2330"));
        QVERIFY(m_prompter.notices.isEmpty());
    }

    // All kCapacity rows are stored, so a stock passed to openOn cannot be placed. The dialog
    // reports that the list is full and does not add the stock anywhere.
    void fullListIsReported()
    {
        WarningList full;
        for (int row = 0; row < WarningList::kCapacity; ++row)
            QVERIFY(full.setStock(row, QByteArray::number(9000 + row)));
        full.store();
        delete m_dialog;
        create();
        const STOCK_NAME s = stock("2330");
        open(TUserSetup::kWarningPage, &s);
        QCOMPARE(m_prompter.notices, QStringList { utf8("訊息|警示股已滿，請先行刪除無須警示股，然後再操作一次") });
        QCOMPARE(m_dialog->editedWarnings().find("2330"), -1);
    }
};

QTEST_MAIN(tst_UserSetupDialog)
#include "tst_usersetupdialog.moc"
