// Screening conditions without widgets: the editor's steps, Back and the
// clause limit, the display text in both editions, the user data block
// (type 28), the reference conditions (type 252) and the grid's line wrap.

#include "feed/core/ConditionEditor.h"
#include "feed/core/ScreeningConditions.h"
#include "foundation/EditionText.h"

#include <QTest>

using namespace vxap;
using Phase = ConditionEditor::Phase;
using Result = ConditionEditor::Result;

namespace {

using namespace itemtag;

// Renders a condition with the edition's captions and decodes the result from that edition's code
// page, so it can be compared as a QString.
QString shown(const QByteArray& condition, bool simplified)
{
    return fromCodePage(RenderCondition(condition, simplified), simplified);
}

} // namespace

class tst_ScreeningConditions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void closeAboveOpenAndBuyMarkFromTheButtons()
    {
        ConditionEditor editor;
        QCOMPARE(editor.firstEnabledTag(), 0);
        QVERIFY(editor.enabled(kBuyMark)); // a left operand may be an event
        QVERIFY(!editor.enabled(kGreater));
        // The left operand brings the opening parenthesis, giving "(C0". The digit after an
        // operand letter is a day offset, rendered as today for 0 and the day before for 1.
        QCOMPARE(editor.pressOperand(kClose, 0), Result::Appended);
        QCOMPARE(editor.phase(), Phase::Comparator);
        QCOMPARE(editor.firstEnabledTag(), kGreater);
        QCOMPARE(editor.pressSymbol(kGreater), Result::Appended);
        QVERIFY(editor.rightSide());
        QVERIFY(!editor.enabled(kBuyMark)); // no event on the right side
        QVERIFY(editor.enabled(kNumber));
        // A right operand closes the clause and moves the editor to the joiner phase.
        QCOMPARE(editor.pressOperand(kOpen, 1), Result::Appended);
        QCOMPARE(editor.phase(), Phase::Joiner);
        QCOMPARE(editor.firstEnabledTag(), kAnd);
        QCOMPARE(editor.pressSymbol(kAnd), Result::Appended);
        // An event operand forms a whole clause on its own and is closed at once, with no
        // comparator.
        QCOMPARE(editor.pressOperand(kBuyMark, 0), Result::Appended);
        QCOMPARE(editor.text(), QByteArray("(C0>O1)&(B0)"));
        QCOMPARE(editor.clauseCount(), 2);
        QCOMPARE(shown(editor.text(), false), QString::fromUtf8("（今日收＞前１日開）且（今日有買進）"));
        QCOMPARE(shown(editor.text(), true), QString::fromUtf8("（今日收＞前１日开）且（今日有买进）"));
    }

    void itemsOutOfPhaseAreIgnored()
    {
        ConditionEditor editor;
        QCOMPARE(editor.pressSymbol(kGreater), Result::Ignored);
        QCOMPARE(editor.pressNumber("100"), Result::Ignored); // the number is never a left operand
        // Even in the operand phase, a day offset of 10 is refused.
        QCOMPARE(editor.pressOperand(kClose, 10), Result::Ignored);
        QVERIFY(editor.text().isEmpty());
        QCOMPARE(editor.pressOperand(kClose, 0), Result::Appended);
        // A second operand where a comparator is due is ignored.
        QCOMPARE(editor.pressOperand(kOpen, 0), Result::Ignored);
        QCOMPARE(editor.text(), QByteArray("(C0"));
    }

    void numbers_data()
    {
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<bool>("valid");
        QTest::newRow("digits") << QByteArray("100") << true;
        QTest::newRow("sign and point") << QByteArray("-1.5") << true;
        // Ten characters is the longest number accepted; the eleven-character row is refused.
        QTest::newRow("ten characters") << QByteArray("1234567.89") << true;
        QTest::newRow("eleven characters") << QByteArray("12345678.90") << false;
        QTest::newRow("empty") << QByteArray() << false;
        // Letters and blanks make a number invalid, even between digits.
        QTest::newRow("letter") << QByteArray("1e5") << false;
        QTest::newRow("blank") << QByteArray("1 0") << false;
    }
    void numbers()
    {
        QFETCH(QByteArray, number);
        QFETCH(bool, valid);
        QCOMPARE(ConditionEditor::validNumber(number), valid);
        ConditionEditor editor;
        editor.pressOperand(kClose, 0);
        editor.pressSymbol(kGreater);
        QCOMPARE(editor.pressNumber(number), valid ? Result::Appended : Result::Ignored);
        // A valid number is written as n followed by its text and a closing parenthesis, which
        // ends the clause.
        QCOMPARE(editor.text(), valid ? "(C0>n" + number + ')' : QByteArray("(C0>"));
    }

    void back_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<int>("phase");
        QTest::addColumn<bool>("rightSide");
        QTest::addColumn<int>("clauses");
        // Back on a finished number clause removes the whole number and its parenthesis, returning
        // to the right-operand state.
        QTest::newRow("number clause") << QByteArray("(C0>n100)") << QByteArray("(C0>") << int(Phase::Operand) << true
                                       << 0;
        QTest::newRow("trailing comparator")
            << QByteArray("(C0>") << QByteArray("(C0") << int(Phase::Comparator) << false << 0;
        // Back on an event clause removes it entirely, leaving an empty editor.
        QTest::newRow("event clause") << QByteArray("(B0)") << QByteArray() << int(Phase::Operand) << false << 0;
        QTest::newRow("trailing joiner") << QByteArray("(B0)&") << QByteArray("(B0)") << int(Phase::Joiner) << false
                                         << 1;
        QTest::newRow("second clause") << QByteArray("(B0)|(C0>O1)") << QByteArray("(B0)|(C0>") << int(Phase::Operand)
                                       << true << 1;
        QTest::newRow("left operand") << QByteArray("(B0)&(C0") << QByteArray("(B0)&") << int(Phase::Operand) << false
                                      << 1;
        QTest::newRow("empty") << QByteArray() << QByteArray() << int(Phase::Operand) << false << 0;
    }
    // Each row's text is replayed through the buttons; then one Back is checked against the
    // expected text, phase, side and clause count.
    void back()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, after);
        QFETCH(int, phase);
        QFETCH(bool, rightSide);
        QFETCH(int, clauses);
        // Build the text from the buttons so the editor's own state is used.
        ConditionEditor editor;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '(' || c == ')')
                continue;
            // 'n' starts a number that runs to the next ')', and that parenthesis is skipped along
            // with it.
            if (c == 'n') {
                const qsizetype end = text.indexOf(')', i);
                QCOMPARE(editor.pressNumber(text.mid(i + 1, end - i - 1)), Result::Appended);
                i = end;
            } else if (const int tag = conditionItemTag(c); tag >= 30) {
                QCOMPARE(editor.pressSymbol(tag), Result::Appended);
            } else {
                // The next character is the day digit, consumed together with the operand.
                QCOMPARE(editor.pressOperand(tag, text[i + 1] - '0'), Result::Appended);
                ++i;
            }
        }
        QCOMPARE(editor.text(), text);
        editor.back();
        QCOMPARE(editor.text(), after);
        QCOMPARE(int(editor.phase()), phase);
        QCOMPARE(editor.rightSide(), rightSide);
        QCOMPARE(editor.clauseCount(), clauses);
    }

    void backTwiceOnANumberClause()
    {
        ConditionEditor editor;
        editor.pressOperand(kClose, 0);
        editor.pressSymbol(kGreater);
        editor.pressNumber("100");
        QCOMPARE(editor.text(), QByteArray("(C0>n100)"));
        editor.back();
        // The second Back drops the comparator and keeps the left operand, so a different right
        // side can follow.
        editor.back();
        QCOMPARE(editor.text(), QByteArray("(C0"));
        QCOMPARE(editor.phase(), Phase::Comparator);
        QCOMPARE(editor.pressSymbol(kGreater), Result::Appended);
        QCOMPARE(editor.pressOperand(kVolume, 2), Result::Appended);
        QCOMPARE(editor.text(), QByteArray("(C0>V2)"));
    }

    void theEleventhClauseIsRefused()
    {
        ConditionEditor editor;
        // Fills the editor up to its clause limit, joining clauses with And; the day offset cycles
        // through 0 to 9.
        for (int i = 0; i < ConditionEditor::kMaxClauses; ++i) {
            if (i > 0)
                QCOMPARE(editor.pressSymbol(kAnd), Result::Appended);
            QCOMPARE(editor.pressOperand(kBuyMark, i % 10), Result::Appended);
        }
        QCOMPARE(editor.clauseCount(), 10);
        const QByteArray full = editor.text();
        // At the limit, a joiner is answered with Full and the text stays as it was.
        QCOMPARE(editor.pressSymbol(kAnd), Result::Full);
        QCOMPARE(editor.text(), full);
        editor.back(); // one clause fewer makes room again: back to the last joiner
        QCOMPARE(editor.clauseCount(), 9);
        QVERIFY(editor.text().endsWith('&'));
        QCOMPARE(editor.pressOperand(kBuyMark, 0), Result::Appended);
        QCOMPARE(editor.clauseCount(), 10);
    }

    void rendering_data()
    {
        QTest::addColumn<QByteArray>("condition");
        QTest::addColumn<bool>("simplified");
        QTest::addColumn<QString>("expected");
        QTest::newRow("number") << QByteArray("(C0>n100)") << false << QString::fromUtf8("（今日收＞１００）");
        QTest::newRow("signed decimal") << QByteArray("(Y3<n-1.5)") << false
                                        << QString::fromUtf8("（前３日漲跌幅％＜－１．５）");
        QTest::newRow("or, equal, nine days") << QByteArray("(d9=r0)|(s1)") << false
                                              << QString::fromUtf8("（前９日決策價＝今日導航價）或（前１日有加賣）");
        QTest::newRow("simplified captions") << QByteArray("(R2>Q2)|(h0)") << true
                                             << QString::fromUtf8("（前２日库存动向＞前２日库存平均）或（今日有头部）");
        QTest::newRow("unfinished") << QByteArray("(C0>") << false << QString::fromUtf8("（今日收＞");
        // Bytes with no caption produce nothing, while the parentheses still render.
        QTest::newRow("unknown bytes skipped") << QByteArray("(\xff\x01K0)") << false << QString::fromUtf8("（）");
        // A letter missing its day digit still shows its caption.
        QTest::newRow("letter at the end") << QByteArray("(C") << false << QString::fromUtf8("（今日收");
    }
    void rendering()
    {
        QFETCH(QByteArray, condition);
        QFETCH(bool, simplified);
        QFETCH(QString, expected);
        QCOMPARE(shown(condition, simplified), expected);
    }

    void userDataBlock()
    {
        UserDataBlock block;
        // The payload is ten bytes longer than the block; the extra bytes are dropped, and bytes()
        // stays kSize long.
        QByteArray payload(UserDataBlock::kSize + 10, '\0');
        qstrcpy(payload.data(), "(B0)");
        // Slot 9 starts nine slot sizes into the block.
        qstrcpy(payload.data() + 9 * UserDataBlock::kSlotSize, "(C0>O1)");
        QVERIFY(block.apply(payload.constData(), int(payload.size())));
        QCOMPARE(block.slot(0), QByteArray("(B0)"));
        QCOMPARE(block.slot(9), QByteArray("(C0>O1)"));
        QCOMPARE(block.slot(10), QByteArray());
        QCOMPARE(block.bytes().size(), UserDataBlock::kSize);

        // One byte short: ignored, the slots stay.
        QByteArray shorter(UserDataBlock::kSize - 1, 'x');
        QVERIFY(!block.apply(shorter.constData(), int(shorter.size())));
        QCOMPARE(block.slot(0), QByteArray("(B0)"));

        // A slot without its zero byte reads as its 256 bytes, never beyond.
        QByteArray unterminated(UserDataBlock::kSize, 'y');
        QVERIFY(block.apply(unterminated.constData(), int(unterminated.size())));
        QCOMPARE(block.slot(9).size(), UserDataBlock::kSlotSize);

        // A longer value is cut to 255 bytes, one under the slot size, and does not spill into
        // slot 4.
        block.setSlot(3, QByteArray(300, 'z'));
        QCOMPARE(block.slot(3), QByteArray(255, 'z'));
        QCOMPARE(block.slot(4).size(), UserDataBlock::kSlotSize); // the neighbour untouched
    }

    void referenceConditions_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QList<QByteArray>>("expected"); // condition|description
        // Each record ends at ';' and splits at its first blank into condition and description;
        // only the word before the next blank is kept, so "rise more" gives "rise".
        QTest::newRow("two records") << QByteArray("(B0) buy;(C0>O1) rise more;")
                                     << QList<QByteArray> { "(B0)|buy", "(C0>O1)|rise" };
        QTest::newRow("no description") << QByteArray("(B0);") << QList<QByteArray> { "(B0)|" };
        // Empty records between semicolons are skipped.
        QTest::newRow("empty records") << QByteArray(";;(B0) x;") << QList<QByteArray> { "(B0)|x" };
        // A final record with no closing ';' is dropped.
        QTest::newRow("incomplete last record") << QByteArray("(B0) x;(C0") << QList<QByteArray> { "(B0)|x" };
        // The explicit length keeps the zero byte in the data, and parsing stops at it.
        QTest::newRow("zero ends the payload") << QByteArray("(B0) x;\0(S0) y;", 16) << QList<QByteArray> { "(B0)|x" };
        QTest::newRow("empty") << QByteArray() << QList<QByteArray> {};
    }
    void referenceConditions()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QList<QByteArray>, expected);
        QList<QByteArray> got;
        // Each parsed entry is flattened to condition|description so the whole list compares in
        // one step.
        for (const SERCH_CONDITION_CONTENT& entry : parseReferenceConditions(payload.constData(), int(payload.size())))
            got << entry.condition + '|' + entry.description;
        QCOMPARE(got, expected);
    }

    void wrapping_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("perLine");
        QTest::addColumn<QList<QByteArray>>("lines");
        // Three double-byte characters in the traditional edition's code page give six bytes.
        const QByteArray big5 = toCodePage(QString::fromUtf8("今日收"), false); // six bytes
        QTest::newRow("ascii") << QByteArray("abcdefg") << 3 << QList<QByteArray> { "abc", "def", "g" };
        // With four bytes per line, "a" plus one 2-byte character fills 3. The next character
        // would bring the line to 5, so it starts the second line, which holds the remaining 4
        // bytes.
        QTest::newRow("double bytes kept whole")
            << QByteArray("a") + big5 << 4 << QList<QByteArray> { "a" + big5.left(2), big5.mid(2, 4) };
        // A lead byte with no partner at the end is kept on a line of its own.
        QTest::newRow("lone lead byte at the end") << QByteArray("ab\xa4") << 2 << QList<QByteArray> { "ab", "\xa4" };
        QTest::newRow("empty") << QByteArray() << 4 << QList<QByteArray> {};
    }
    void wrapping()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, perLine);
        QFETCH(QList<QByteArray>, lines);
        QCOMPARE(wrapDoubleByteLines(text, perLine), lines);
    }
};

QTEST_GUILESS_MAIN(tst_ScreeningConditions)
#include "tst_screeningconditions.moc"
