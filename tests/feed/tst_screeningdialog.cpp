// The screening dialog as the user drives it: the item buttons with the day
// menu and the number box, Back, Clear, the clause limit, the slot box with
// its question, reference picks, Cancel restoring every slot, sending and
// the keyboard.

#include "feed/ui/TFormSerchStock.h"
#include "foundation/Edition.h"
#include "platform/AppMessage.h"
#include "support/FakePrompter.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace vxap;
using vxap::test::FakePrompter;

namespace {

using namespace itemtag;

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Each test builds its own dialog through open(). init() resets every scripted answer and record,
// and cleanup() destroys the dialog, so no day, number or prompter answer carries into the next
// test.
class tst_ScreeningDialog : public QObject {
    Q_OBJECT

    struct Sent {
        // The condition bytes the dialog handed to its send callback.
        QByteArray condition;
        // The slot index that went with it. An empty m_sent means nothing was sent.
        int slot;
    };

    // The block the dialog edits in place. Tests read slot contents straight from it to check each
    // edit.
    UserDataBlock m_block;
    // Setting answer decides how every question is answered. questions and notices record the
    // texts shown, in order.
    FakePrompter m_prompter;
    QList<Sent> m_sent;
    std::unique_ptr<TFormSerchStock> m_dialog;
    QList<int> m_days; // the day menu's answers, in order
    QStringList m_numbers; // the number box's answers; empty: cancelled
    // Counts every time the number box opens, including the times it is cancelled.
    int m_numberBoxes = 0;

    // Slots 0 and 1 filled; the dialog shown.
    void open(const QByteArray& slot0 = "(B0)", const QByteArray& slot1 = "(C0>n5)")
    {
        // A zero-filled block of full size. Slot 0 starts at offset 0 and slot 1 at kSlotSize, so
        // passing "" writes nothing and leaves slot 0 empty.
        QByteArray payload(UserDataBlock::kSize, '\0');
        payload.replace(0, slot0.size(), slot0);
        payload.replace(UserDataBlock::kSlotSize, slot1.size(), slot1);
        QVERIFY(m_block.apply(payload.constData(), int(payload.size())));
        // The send callback only records the condition and slot.
        m_dialog = std::make_unique<TFormSerchStock>(m_block, &m_prompter, [this](const QByteArray& c, int slot) {
            m_sent.append({ c, slot });
        });
        // Each time the day menu opens, it takes the next scripted day. An empty list returns
        // nullopt, which acts as a dismissed menu.
        m_dialog->setDayChooser([this](QToolButton*) -> std::optional<int> {
            if (m_days.isEmpty())
                return std::nullopt;
            return m_days.takeFirst();
        });
        // The call is counted before the list is checked, so a cancelled box still adds one to
        // m_numberBoxes.
        m_dialog->setNumberInput([this](const QString&) -> std::optional<QString> {
            ++m_numberBoxes;
            if (m_numbers.isEmpty())
                return std::nullopt;
            return m_numbers.takeFirst();
        });
        // The dialog reads the block through blockChanged. The callbacks are installed first, so
        // they are in place before any button is used.
        m_dialog->blockChanged();
        m_dialog->show();
        // Waits until the window is exposed, so later mouse and key events reach it.
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    }
    void click(int tag)
    {
        QToolButton* button = m_dialog->itemButton(tag);
        // Checks that the button is enabled and names it on failure, because a click on a disabled
        // button would pass silently.
        QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QString memo() const { return m_dialog->findChild<QPlainTextEdit*>("MemoFuncContent")->toPlainText(); }
    QComboBox* slots() const { return m_dialog->findChild<QComboBox*>("ComboBoxFuncName"); }
    void chooseSlot(int index)
    {
        slots()->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated. Emitting it makes the dialog react as it
        // would to a user's pick, question included.
        Q_EMIT slots()->activated(index); // as a user's choice
    }
    void clickButton(const char* name) { QTest::mouseClick(m_dialog->findChild<QPushButton*>(name), Qt::LeftButton); }

private Q_SLOTS:
    // The expected texts below are the Taiwan, zh_TW edition's texts, so the edition is set once
    // for all tests.
    void initTestCase() { setEditions(parseEditionSwitches({ "vxap", "TAIWAN" }, "zh_TW")); }
    void init()
    {
        m_block = UserDataBlock();
        m_prompter = FakePrompter();
        m_sent.clear();
        m_days.clear();
        m_numbers.clear();
        m_numberBoxes = 0;
    }
    // Destroying the dialog here lets the next open() build a fresh one over the reset block.
    void cleanup() { m_dialog.reset(); }

    void conditionBuiltWithTheButtons()
    {
        open("");
        QCOMPARE(m_dialog->currentSlot(), 0);
        // Every QToolButton in the dialog is an item button, one per condition item.
        QCOMPARE(m_dialog->findChildren<QToolButton*>().size(), kConditionItemCount);
        QCOMPARE(m_dialog->itemButton(kBuyMark)->text(), utf8("有買進"));
        // Three days are taken in click order: Close gets 0, Open gets 1 and the buy mark gets 0,
        // which gives "(C0>O1)&(B0)".
        m_days = { 0, 1, 0 };
        click(kClose);
        // After a value item, the same item is disabled and the highlight moves to the comparator
        // expected next.
        QVERIFY(!m_dialog->itemButton(kClose)->isEnabled());
        QCOMPARE(m_dialog->highlightedTag(), kGreater);
        click(kGreater);
        QVERIFY(!m_dialog->itemButton(kBuyMark)->isEnabled()); // events only on the left
        click(kOpen);
        QCOMPARE(m_dialog->highlightedTag(), kAnd);
        click(kAnd);
        click(kBuyMark);
        QCOMPARE(m_block.slot(0), QByteArray("(C0>O1)&(B0)"));
        QCOMPARE(memo(), utf8("（今日收＞前１日開）且（今日有買進）"));
        QCOMPARE(slots()->itemText(0), utf8("條件 1 （今日收＞前１日開）且（今日有買進）"));
        // The memo's cursor is left at the end of the rendered text.
        QCOMPARE(m_dialog->findChild<QPlainTextEdit*>("MemoFuncContent")->textCursor().position(), memo().size());
    }

    void dismissedDayMenuAppendsNothing()
    {
        open("");
        click(kClose); // no day chosen
        QCOMPARE(m_block.slot(0), QByteArray());
        QCOMPARE(m_dialog->highlightedTag(), 0);
    }

    void numberBoxAsksAgainOnAWrongEntry()
    {
        // The slot ends in a comparator, so Backspace removes ">" and leaves "(B0)&(C0".
        open("(B0)&(C0>");
        // Back removes the comparator and expects it again.
        QTest::keyClick(m_dialog.get(), Qt::Key_Backspace);
        QCOMPARE(m_block.slot(0), QByteArray("(B0)&(C0"));
        click(kGreater);
        // The first two entries are refused with a notice each, and the box reopens. The third is
        // stored with an "n" prefix and closes the clause, giving "(C0>n-2.5)".
        m_numbers = { "12a", "12345678901", "-2.5" };
        click(kNumber);
        QCOMPARE(m_numberBoxes, 3);
        QCOMPARE(m_prompter.notices.size(), 2);
        QVERIFY(m_prompter.notices.first().endsWith(utf8("您輸入的值有誤，請重新輸入")));
        QCOMPARE(m_block.slot(0), QByteArray("(B0)&(C0>n-2.5)"));
        QCOMPARE(memo(), utf8("（今日有買進）且（今日收＞－２．５）"));
    }

    void cancelledNumberBoxAppendsNothing()
    {
        open("(C0>n1)");
        // Back removes the number item "n1)" and leaves "(C0>", which expects a number again.
        m_dialog->backOneItem();
        click(kNumber);
        QCOMPARE(m_numberBoxes, 1);
        QCOMPARE(m_block.slot(0), QByteArray("(C0>"));
    }

    void theEleventhClauseIsRefused()
    {
        const QByteArray ten = "(B0)&(B1)&(B2)&(B3)&(B4)&(B5)&(B6)&(B7)&(B8)&(B9)";
        open(ten);
        // The ten clauses joined by "&" are the limit, so adding another joiner is refused.
        QCOMPARE(m_dialog->editor().clauseCount(), 10);
        click(kAnd);
        QCOMPARE(m_prompter.notices,
            QStringList { utf8("--- 訊息 ---|目前設定的搜尋項目已滿，如果要修改，請按退回(BS)功能") });
        QCOMPARE(m_block.slot(0), ten);
    }

    void clearAsksFirst()
    {
        open("(B0)");
        // With the answer no, Clear leaves the slot untouched.
        m_prompter.answer = false;
        clickButton("SpeedButtonSerchStockClearAll");
        QCOMPARE(m_block.slot(0), QByteArray("(B0)"));
        m_prompter.answer = true;
        clickButton("SpeedButtonSerchStockClearAll");
        QCOMPARE(m_prompter.questions.last(), utf8("--- 詢問 ---|是否要將目前編輯中的條件內容清除？"));
        QCOMPARE(m_block.slot(0), QByteArray());
        // The cleared slot's combo entry keeps its label with nothing after it.
        QCOMPARE(slots()->itemText(0), utf8("條件 1 "));
        // An emptied slot starts a new clause, so event items such as the buy mark are enabled
        // again.
        QVERIFY(m_dialog->itemButton(kBuyMark)->isEnabled());
    }

    void slotChangeAsks()
    {
        open("(B0)", "(C0>n5)");
        m_days = { 2 };
        // The joiner first, then the buy mark with day 2, gives "(B0)&(B2)".
        click(kAnd);
        click(kBuyMark);
        QCOMPARE(m_block.slot(0), QByteArray("(B0)&(B2)"));
        m_prompter.answer = false;
        chooseSlot(1);
        QCOMPARE(m_prompter.questions.last(), utf8("詢問|是否將條件 2 的內容取代目前的條件內容？"));
        QCOMPARE(m_dialog->currentSlot(), 0);
        // Answering no also puts the combo box back on the slot being edited.
        QCOMPARE(slots()->currentIndex(), 0);
        QCOMPARE(m_block.slot(0), QByteArray("(B0)&(B2)")); // the edit stays
        m_prompter.answer = true;
        chooseSlot(1);
        QCOMPARE(m_dialog->currentSlot(), 1);
        QCOMPARE(memo(), utf8("（今日收＞５）"));
        // Slot 1 holds a finished clause, so the highlight goes to the joiner.
        QCOMPARE(m_dialog->highlightedTag(), kAnd);
    }

    void cancelRestoresEverySlot()
    {
        open("(B0)", "(C0>n5)");
        m_dialog->setReferenceConditions({ { "(S0)", "sell" }, { "(h1)", "head" } });
        m_dialog->backOneItem(); // slot 0 emptied
        chooseSlot(1);
        // No answer is set, so the prompter's default answer lets the second reference, "(h1)",
        // replace slot 1.
        m_dialog->pickReference(1);
        QCOMPARE(m_prompter.questions.last(), utf8("--- 詢問 ---|是否要將選定的項目 2 參考條件，取代目前的條件內容？"));
        QCOMPARE(m_block.slot(1), QByteArray("(h1)"));
        // A finished clause leaves the editor expecting a joiner.
        QCOMPARE(m_dialog->editor().phase(), ConditionEditor::Phase::Joiner);
        clickButton("BitBtnCancel");
        QVERIFY(!m_dialog->isVisible());
        // Cancel restores both slots to their contents when the dialog opened, including slot 0,
        // which was emptied before the slot change.
        QCOMPARE(m_block.slot(0), QByteArray("(B0)"));
        QCOMPARE(m_block.slot(1), QByteArray("(C0>n5)"));
        QCOMPARE(slots()->itemText(1), utf8("條件 2 （今日收＞５）"));
        QVERIFY(m_sent.isEmpty());
    }

    void referencePickAnsweredNoKeepsTheSlot()
    {
        open("(B0)");
        m_dialog->setReferenceConditions({ { "(S0)", "sell" } });
        m_prompter.answer = false;
        // Selects the first reference row, the one the select button acts on.
        m_dialog->findChild<QTableWidget*>("StringGridStorageList")->setCurrentCell(0, 1);
        clickButton("BitBtnSelSerchItem");
        // The pick asks exactly once, and the answer no keeps slot 0 as it was.
        QCOMPARE(m_prompter.questions.size(), 1);
        QCOMPARE(m_block.slot(0), QByteArray("(B0)"));
    }

    void referenceGridRows()
    {
        open();
        const std::vector<SERCH_CONDITION_CONTENT> refs(5, { "(C0>O1)&(B0)&(C0>O1)&(B0)&(C0>O1)", "x" });
        m_dialog->setReferenceConditions(refs);
        const auto* grid = m_dialog->findChild<QTableWidget*>("StringGridStorageList");
        QCOMPARE(grid->rowCount(), 5);
        // The rows are numbered from 1. Row 3 is marked with "* " and bold, and row 4 has two
        // spaces and a normal font.
        QCOMPARE(grid->item(3, 0)->text(), QStringLiteral("* 4"));
        QVERIFY(grid->item(3, 0)->font().bold());
        QCOMPARE(grid->item(4, 0)->text(), QStringLiteral("  5"));
        QVERIFY(!grid->item(4, 0)->font().bold());
        // A long rendered condition wraps onto more lines and a taller row.
        QVERIFY(grid->item(0, 1)->text().contains(QLatin1Char('\n')));
        // The row must be taller than one line of the grid's font plus 3 pixels, which shows the
        // wrapped text got extra height.
        QVERIFY(grid->rowHeight(0) > QFontMetrics(grid->font()).height() + 3);
        // An empty reference list removes every row.
        m_dialog->setReferenceConditions({});
        QCOMPARE(grid->rowCount(), 0);
    }

    void sendNeedsAFinishedCondition()
    {
        open("(C0>");
        // Back takes the comparator off "(C0>", which leaves an unfinished clause.
        m_dialog->backOneItem(); // "(C0": unfinished
        clickButton("BitBtnOK");
        QCOMPARE(m_prompter.notices, QStringList { utf8("*** 注意 ***|您設定的條件尚未完成，請檢查修改...") });
        // The refused send keeps the dialog open and sends nothing.
        QVERIFY(m_dialog->isVisible());
        QVERIFY(m_sent.isEmpty());
        // Switching to slot 1, whose "(C0>n5)" is finished, lets OK send it after a notice.
        chooseSlot(1);
        clickButton("BitBtnOK");
        QCOMPARE(
            m_prompter.notices.last(), utf8("注意|請按確定後，您所設計的條件將會送到遠端計算，稍後才會取得結果。"));
        QCOMPARE(m_sent.size(), 1);
        QCOMPARE(m_sent.first().condition, QByteArray("(C0>n5)"));
        QCOMPARE(m_sent.first().slot, 1);
        QVERIFY(!m_dialog->isVisible());
        // A successful send closes the dialog as accepted.
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    }

    // A block arriving while the dialog is open is shown at once and is
    // what Cancel goes back to.
    void blockArrivingWhileOpen()
    {
        open("");
        QVERIFY(m_dialog->itemButton(kClose)->isEnabled());
        QByteArray payload(UserDataBlock::kSize, '\0');
        // Four bytes at offset 0 put "(B0)" into slot 0, and the rest of the block stays zero.
        payload.replace(0, 4, "(B0)");
        QVERIFY(m_block.apply(payload.constData(), int(payload.size())));
        m_dialog->blockChanged();
        QCOMPARE(memo(), utf8("（今日有買進）"));
        // The new finished clause disables the value items and enables the joiner, just as open()
        // does for a loaded clause.
        QVERIFY(!m_dialog->itemButton(kClose)->isEnabled());
        QVERIFY(m_dialog->itemButton(kAnd)->isEnabled());
        QCOMPARE(m_dialog->highlightedTag(), kAnd);
        m_dialog->backOneItem();
        clickButton("BitBtnCancel");
        // Cancel goes back to the block that arrived, not to the empty slot the dialog opened
        // with.
        QCOMPARE(m_block.slot(0), QByteArray("(B0)"));
    }

    void selectConditionMessage()
    {
        open("(B0)", "(C0>n5)");
        // Slot 0 is edited first, so the missing question is not just because nothing changed.
        m_dialog->backOneItem();
        sendAppMessage(m_dialog.get(), msg::kSelectCondition, 1);
        QCOMPARE(m_dialog->currentSlot(), 1);
        QVERIFY(m_prompter.questions.isEmpty()); // no question
        sendAppMessage(m_dialog.get(), msg::kSelectCondition, 10); // not a slot
        // Index 10 is not a slot, so the message is ignored and slot 1 stays current.
        QCOMPARE(m_dialog->currentSlot(), 1);
    }

    void keyboard()
    {
        open("");
        QCOMPARE(m_dialog->highlightedTag(), 0);
        QTest::keyClick(m_dialog.get(), Qt::Key_Right);
        QTest::keyClick(m_dialog.get(), Qt::Key_Down);
        // Right moves from no highlight to tag 1, and Down adds 5, giving 6.
        QCOMPARE(m_dialog->highlightedTag(), 6);
        QTest::keyClick(m_dialog.get(), Qt::Key_Up);
        QTest::keyClick(m_dialog.get(), Qt::Key_Up); // above the first row: stays
        QCOMPARE(m_dialog->highlightedTag(), 1);
        for (int i = 0; i < 7; ++i)
            QTest::keyClick(m_dialog.get(), Qt::Key_Down); // tags 30 and beyond are disabled now
        // From tag 1, the Down presses reach 6, 11, 16, 21 and 26. Tag 31 is disabled, so the last
        // two presses leave 26.
        QCOMPARE(m_dialog->highlightedTag(), 26);
        // Only the highlighted button is drawn raised. The others keep autoRaise.
        QVERIFY(!m_dialog->itemButton(26)->autoRaise()); // raised
        QVERIFY(m_dialog->itemButton(1)->autoRaise());
        m_days = { 3 };
        // Return acts like a click on the highlighted tag 26, which takes day 3 and stores "(c3)".
        QTest::keyClick(m_dialog.get(), Qt::Key_Return);
        QCOMPARE(m_block.slot(0), QByteArray("(c3)"));
        // Backspace removes the whole single-item clause, so the slot ends empty.
        QTest::keyClick(m_dialog.get(), Qt::Key_Backspace);
        QCOMPARE(m_block.slot(0), QByteArray());
    }

    void markerFollowsTheStep()
    {
        open("");
        const auto marker
            = [this](int i) { return m_dialog->findChild<QLabel*>(QStringLiteral("ImageSerchStock%1").arg(i)); };
        QTRY_VERIFY(marker(1)->isVisible());
        QVERIFY(!marker(3)->isVisible());
        const QMargins before = marker(1)->contentsMargins();
        // The marker is animated by changing its contents margins over time.
        QTRY_VERIFY(marker(1)->contentsMargins() != before); // it moves
        m_days = { 0 };
        click(kClose);
        // Once a value item is chosen, the marker for the next step shows and marker 1 hides.
        QTRY_VERIFY(marker(3)->isVisible());
        QVERIFY(!marker(1)->isVisible());
        m_dialog->hide();
        const QMargins stopped = marker(3)->contentsMargins();
        QTest::qWait(100);
        // While the dialog is hidden, the animation stands still for at least 100 ms.
        QCOMPARE(marker(3)->contentsMargins(), stopped);
    }
};

QTEST_MAIN(tst_ScreeningDialog)
#include "tst_screeningdialog.moc"
