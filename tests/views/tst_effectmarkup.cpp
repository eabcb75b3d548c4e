// The color markup of the scrolling texts and the lines of the column
// layout: well-formed texts, broken tags and the places where lines end.

#include "views/EffectMarkup.h"

#include <QTest>

using namespace vxap;

using Segments = QList<EffectSegment>;

namespace QTest {
// Lets QCOMPARE print a segment when a row fails, as its color in unpadded hex and its text, so
// {0x0000FF, "Up"} prints as {ff, "Up"}; QTest frees the qstrdup copy after printing it.
template <> char* toString(const EffectSegment& segment)
{
    return qstrdup(QByteArray("{" + QByteArray::number(segment.color, 16) + ", \"" + segment.text + "\"}").constData());
}
} // namespace QTest

class tst_EffectMarkup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A tag is "</C", hex digits and "/>", and its color is the number the digits spell as
    // written. Text before any tag, or after a tag with no digits, gets color 0. Anything that
    // breaks the tag's form leaves its bytes in the surrounding text.
    void parsing_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<Segments>("expected");

        QTest::newRow("plain text is one black segment") << QByteArray("plain") << Segments { { 0, "plain" } };
        QTest::newRow("red word then green word")
            << QByteArray("</C0000FF/>Up</C008000/>Down") << Segments { { 0x0000FF, "Up" }, { 0x008000, "Down" } };
        QTest::newRow("text before the first tag is black")
            << QByteArray("Hi </CFF0000/>blue") << Segments { { 0, "Hi " }, { 0xFF0000, "blue" } };
        QTest::newRow("tag without digits is black")
            << QByteArray("</C0000FF/>a</C/>b") << Segments { { 0x0000FF, "a" }, { 0, "b" } };
        QTest::newRow("lower-case digits") << QByteArray("</C00ff80/>g") << Segments { { 0x00FF80, "g" } };
        // Only the last six digits count, so "123456789ABCDEF0000FF" gives 0x0000FF.
        QTest::newRow("huge color keeps its last six digits")
            << QByteArray("</C123456789ABCDEF0000FF/>x") << Segments { { 0x0000FF, "x" } };
        QTest::newRow("tag at the end gives an empty segment")
            << QByteArray("</C0000FF/>a</C008000/>") << Segments { { 0x0000FF, "a" }, { 0x008000, "" } };
        QTest::newRow("adjacent tags") << QByteArray("</C0000FF/></C008000/>g")
                                       << Segments { { 0x0000FF, "" }, { 0x008000, "g" } };
        // With no closing "/>" the whole tag, and the text after it, stay in the black segment.
        QTest::newRow("unterminated tag is text") << QByteArray("a</C0000FFb") << Segments { { 0, "a</C0000FFb" } };
        QTest::newRow("tag cut after its opening") << QByteArray("ab</C") << Segments { { 0, "ab</C" } };
        QTest::newRow("junk inside a tag makes it text")
            << QByteArray("</C00 FF/>x") << Segments { { 0, "</C00 FF/>x" } };
        QTest::newRow("lower-case c is no tag") << QByteArray("</c0000FF/>x") << Segments { { 0, "</c0000FF/>x" } };
        // The broken "</C12" stays literal in the black segment, and the next "</C" still starts a
        // real tag.
        QTest::newRow("broken tag before a real one")
            << QByteArray("</C12</C0000FF/>r") << Segments { { 0, "</C12" }, { 0x0000FF, "r" } };
        // The explicit length of 14 keeps the embedded zero in the array; parsing stops there, so
        // the tag after it is never seen.
        QTest::newRow("text ends at a zero byte") << QByteArray("a\0</C0000FF/>b", 14) << Segments { { 0, "a" } };
        QTest::newRow("zero byte inside a tag") << QByteArray("</C00\0FF/>b", 11) << Segments { { 0, "</C00" } };
        // Empty text gives no segments at all, while a lone tag (next row) gives one empty
        // segment.
        QTest::newRow("empty text") << QByteArray() << Segments {};
        QTest::newRow("only a tag") << QByteArray("</C0000FF/>") << Segments { { 0x0000FF, "" } };
        // "漲停" in Big5: code page bytes pass through untouched.
        QTest::newRow("code page bytes") << QByteArray("</C0000FF/>\xba\xa6\xb0\xb1")
                                         << Segments { { 0x0000FF, "\xba\xa6\xb0\xb1" } };
    }
    void parsing()
    {
        QFETCH(QByteArray, text);
        QFETCH(Segments, expected);
        QCOMPARE(parseEffectMarkup(text), expected);
    }

    // A line ends after a segment whose text ends in two blanks, or at an empty segment, which is
    // dropped. Only the requested number of lines is kept.
    void columnLines_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QList<Segments>>("expected");

        // The tag "0000FF" is the number 0xFF, and the trailing blanks stay in the line's text.
        QTest::newRow("two blanks end a line") << QByteArray("</C0000FF/>one  </C008000/>two") << 2
                                               << QList<Segments> { { { 0xFF, "one  " } }, { { 0x8000, "two" } } };
        QTest::newRow("a line runs over several segments")
            << QByteArray("</C0000FF/>a </C008000/>b  </CFF0000/>c") << 2
            << QList<Segments> { { { 0xFF, "a " }, { 0x8000, "b  " } }, { { 0xFF0000, "c" } } };
        // Double blanks inside a segment do not split it, so the whole text is one line.
        QTest::newRow("blanks end a line only at the segment's end")
            << QByteArray("a  b  c") << 2 << QList<Segments> { { { 0, "a  b  c" } } };
        QTest::newRow("empty segment ends a line and is skipped") << QByteArray(
            "</C0000FF/>a</C008000/></CFF0000/>c") << 2 << QList<Segments> { { { 0xFF, "a" } }, { { 0xFF0000, "c" } } };
        // The empty first segment closes the first line before anything is added, leaving that
        // line empty.
        QTest::newRow("empty segment first gives an empty line")
            << QByteArray("</C0000FF/></C008000/>b") << 2 << QList<Segments> { {}, { { 0x8000, "b" } } };
        // The third line "c" is cut because only two lines were asked for.
        QTest::newRow("more text than lines")
            << QByteArray("</C1/>a  </C2/>b  </C3/>c") << 2 << QList<Segments> { { { 1, "a  " } }, { { 2, "b  " } } };
        // The result is not padded with empty lines up to the requested count.
        QTest::newRow("fewer lines in the text") << QByteArray("one  ") << 3 << QList<Segments> { { { 0, "one  " } } };
        QTest::newRow("no lines") << QByteArray("one  two") << 0 << QList<Segments> {};
        QTest::newRow("negative lines") << QByteArray("one  two") << -3 << QList<Segments> {};
    }
    void columnLines()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, lines);
        QFETCH(QList<Segments>, expected);
        // The segments come from parseEffectMarkup, so these rows exercise both functions
        // together.
        QCOMPARE(vxap::columnLines(parseEffectMarkup(text), lines), expected);
    }
};

QTEST_GUILESS_MAIN(tst_EffectMarkup)
#include "tst_effectmarkup.moc"
