// Numbers in wire text: the reading rule checked against the C library's
// strtoll/strtod where both are defined, and the stated rule where they
// differ (overflow, blanks other than ' ' and '\t', inf, nan, hexadecimal).

#include "foundation/WireNumber.h"

#include <QTest>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

using namespace vxap;

namespace {

// These are the values a 64-bit read saturates to when the digits overflow.
constexpr qint64 kMax64 = std::numeric_limits<qint64>::max();
constexpr qint64 kMin64 = std::numeric_limits<qint64>::min();

// The C library's reading of the same bytes (up to a zero byte).
WireNumber<qint64> libcInteger(const QByteArray& text)
{
    // The copy into a std::string guarantees a terminating zero for strtoll. strtoll also stops at
    // an embedded zero byte, as the wire rule does.
    const std::string s(text.constData(), std::size_t(text.size()));
    char* end = nullptr;
    // Base 10 makes "0x1F" read as 0 after one character, which matches the wire rule's treatment
    // of hexadecimal.
    const long long v = std::strtoll(s.c_str(), &end, 10);
    // The length is the number of characters strtoll consumed. When nothing converts, end is left
    // at the start, so the length is 0 even if blanks or a sign were skipped.
    return { v, end - s.c_str() };
}

// strtod is the reference wherever the two agree. It also accepts inf, nan and hexadecimal floats,
// and it returns HUGE_VAL on overflow, which is why those rows are marked as outside its domain.
WireNumber<double> libcDecimal(const QByteArray& text)
{
    const std::string s(text.constData(), std::size_t(text.size()));
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    return { v, end - s.c_str() };
}

} // namespace

// The integer and decimal slots run each row through the wire reader and through the C library.
// They require agreement inside the library's domain and disagreement outside it.
class TestWireNumber : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void integer_data();
    void integer();
    void integerNarrowed_data();
    void integerNarrowed();
    void decimal_data();
    void decimal();
    void nothingPastTheView();
};

void TestWireNumber::integer_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<qsizetype>("length");
    // This column is true when the row must match strtoll exactly. When false, the row must differ
    // from strtoll in value or length.
    QTest::addColumn<bool>("likeLibc"); // within strtoll's domain

    QTest::newRow("digits") << QByteArray("2330") << qint64(2330) << qsizetype(4) << true;
    QTest::newRow("leading zeros") << QByteArray("007") << qint64(7) << qsizetype(3) << true;
    // Leading blanks and tabs are skipped but still counted in the length: two blanks and a tab
    // plus two digits make 5.
    QTest::newRow("blanks and a tab before") << QByteArray("  \t42") << qint64(42) << qsizetype(5) << true;
    // The length covers the sign and the digit but not the ';' that ends the number.
    QTest::newRow("plus sign") << QByteArray("+7;") << qint64(7) << qsizetype(2) << true;
    QTest::newRow("minus sign") << QByteArray("-15,3") << qint64(-15) << qsizetype(3) << true;
    QTest::newRow("a point ends it") << QByteArray("12.9") << qint64(12) << qsizetype(2) << true;
    QTest::newRow("a blank ends it") << QByteArray("1 2") << qint64(1) << qsizetype(1) << true;
    // The explicit size 4 keeps the zero byte in the array. Reading stops there, so the "3" after
    // it is ignored.
    QTest::newRow("a zero byte ends it") << QByteArray("12\0"
                                                       "3",
        4) << qint64(12) << qsizetype(2) << true;
    QTest::newRow("hexadecimal is its zero") << QByteArray("0x1F") << qint64(0) << qsizetype(1) << true;
    // Whenever no digit follows the optional blanks and sign, the result is value 0 with length 0.
    // Nothing counts as consumed, not even the skipped blanks.
    QTest::newRow("empty") << QByteArray() << qint64(0) << qsizetype(0) << true;
    QTest::newRow("blanks only") << QByteArray(" \t ") << qint64(0) << qsizetype(0) << true;
    QTest::newRow("sign only") << QByteArray("-") << qint64(0) << qsizetype(0) << true;
    QTest::newRow("two signs") << QByteArray("+-5") << qint64(0) << qsizetype(0) << true;
    QTest::newRow("blank after the sign") << QByteArray("- 5") << qint64(0) << qsizetype(0) << true;
    QTest::newRow("letter first") << QByteArray("N123") << qint64(0) << qsizetype(0) << true;
    QTest::newRow("largest") << QByteArray("9223372036854775807") << kMax64 << qsizetype(19) << true;
    QTest::newRow("lowest") << QByteArray("-9223372036854775808") << kMin64 << qsizetype(20) << true;
    // An overflowing value saturates at the type's limit but still consumes every digit, so the
    // caller skips the whole field.
    QTest::newRow("one past the largest saturates")
        << QByteArray("9223372036854775808") << kMax64 << qsizetype(19) << true;
    QTest::newRow("one past the lowest saturates")
        << QByteArray("-9223372036854775809") << kMin64 << qsizetype(20) << true;
    QTest::newRow("forty digits saturate and are all taken")
        << QByteArray("1234567890123456789012345678901234567890x") << kMax64 << qsizetype(40) << true;
    // Leading zeros do not count toward overflow. All 30 characters are consumed and the value is
    // -42.
    QTest::newRow("many leading zeros do not overflow")
        << QByteArray("-00000000000000000000000000042") << qint64(-42) << qsizetype(30) << true;
    // Outside strtoll's domain: only ' ' and '\t' are blanks.
    QTest::newRow("a newline is no blank") << QByteArray("\n5") << qint64(0) << qsizetype(0) << false;
    QTest::newRow("a carriage return is no blank") << QByteArray("\r5") << qint64(0) << qsizetype(0) << false;
}

void TestWireNumber::integer()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, value);
    QFETCH(qsizetype, length);
    QFETCH(bool, likeLibc);

    // readWireInteger defaults to qint64. wireInteger returns only the value, and it has to agree
    // with the full read.
    const WireNumber<qint64> n = readWireInteger(text);
    QCOMPARE(n.value, value);
    QCOMPARE(n.length, length);
    QCOMPARE(wireInteger<qint64>(text), value);
    const WireNumber<qint64> libc = libcInteger(text);
    if (likeLibc) {
        QCOMPARE(n.value, libc.value);
        QCOMPARE(n.length, libc.length);
    } else {
        // An out-of-domain row must really differ from strtoll in value or length. That keeps the
        // row honest about the case it documents.
        QVERIFY(n.value != libc.value || n.length != libc.length);
    }
}

// The narrowed reads saturate to the range of the target type. For quint32 that means any negative
// input reads 0. The length is the same as for the 64-bit read, so overflow never changes how many
// characters are consumed.
void TestWireNumber::integerNarrowed_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("asInt");
    QTest::addColumn<qint64>("asUnsigned32");
    QTest::addColumn<qsizetype>("length");

    QTest::newRow("small") << QByteArray("1101") << qint64(1101) << qint64(1101) << qsizetype(4);
    QTest::newRow("int's largest") << QByteArray("2147483647") << qint64(INT_MAX) << qint64(INT_MAX) << qsizetype(10);
    QTest::newRow("past int, a volume that fits 32 unsigned bits")
        << QByteArray("3000000000") << qint64(INT_MAX) << qint64(3000000000) << qsizetype(10);
    QTest::newRow("past 32 unsigned bits")
        << QByteArray("4294967296") << qint64(INT_MAX) << qint64(4294967295) << qsizetype(10);
    QTest::newRow("int's lowest") << QByteArray("-2147483648") << qint64(INT_MIN) << qint64(0) << qsizetype(11);
    QTest::newRow("below int") << QByteArray("-2147483649") << qint64(INT_MIN) << qint64(0) << qsizetype(11);
    // Input past 64 bits saturates both narrow types at their maximum: INT_MAX and 4294967295.
    QTest::newRow("past 64 bits") << QByteArray("99999999999999999999999") << qint64(INT_MAX) << qint64(4294967295)
                                  << qsizetype(23);
    QTest::newRow("below 64 bits") << QByteArray("-99999999999999999999999") << qint64(INT_MIN) << qint64(0)
                                   << qsizetype(24);
    QTest::newRow("no number") << QByteArray("x") << qint64(0) << qint64(0) << qsizetype(0);
}

void TestWireNumber::integerNarrowed()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, asInt);
    QFETCH(qint64, asUnsigned32);
    QFETCH(qsizetype, length);

    // The template argument alone selects the target type and its limits.
    const WireNumber<int> i = readWireInteger<int>(text);
    QCOMPARE(qint64(i.value), asInt);
    QCOMPARE(i.length, length);
    const WireNumber<quint32> u = readWireInteger<quint32>(text);
    QCOMPARE(qint64(u.value), asUnsigned32);
    QCOMPARE(u.length, length);
}

// As with integers, this column is true when the row must match strtod bit for bit and in length.
void TestWireNumber::decimal_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<bool>("likeLibc"); // within strtod's domain

    QTest::newRow("price") << QByteArray("12.34") << 12.34 << qsizetype(5) << true;
    QTest::newRow("whole") << QByteArray("600") << 600.0 << qsizetype(3) << true;
    QTest::newRow("blanks, a tab and a sign") << QByteArray(" \t-0.5") << -0.5 << qsizetype(6) << true;
    QTest::newRow("plus sign") << QByteArray("+3.25;") << 3.25 << qsizetype(5) << true;
    // A point with no digits after it is still consumed, giving length 2 for "5." before the
    // comma.
    QTest::newRow("no fraction digits") << QByteArray("5.,") << 5.0 << qsizetype(2) << true;
    // A number may start at the point, as long as digits follow it.
    QTest::newRow("no whole digits") << QByteArray(".25") << 0.25 << qsizetype(3) << true;
    QTest::newRow("a second point ends it") << QByteArray("1.2.3") << 1.2 << qsizetype(3) << true;
    QTest::newRow("a comma ends it") << QByteArray("3,4") << 3.0 << qsizetype(1) << true;
    QTest::newRow("exponent") << QByteArray("1.5e3") << 1500.0 << qsizetype(5) << true;
    QTest::newRow("exponent with a sign") << QByteArray("2E-2x") << 0.02 << qsizetype(4) << true;
    // An exponent marker with no digits after it is backed off. Only the mantissa's characters
    // count.
    QTest::newRow("'e' without digits is not taken") << QByteArray("7e") << 7.0 << qsizetype(1) << true;
    QTest::newRow("'e' and sign without digits") << QByteArray("7e+;") << 7.0 << qsizetype(1) << true;
    // 0.3 has to come out as exactly the double closest to 0.3. Building it digit by digit, such
    // as 3 * 0.1, would not produce that value.
    QTest::newRow("rounded as a whole, not digit by digit") << QByteArray("0.3") << 0.3 << qsizetype(3) << true;
    // Thirty digits are more than a double holds. The result must still be the correctly rounded
    // value.
    QTest::newRow("thirty digits") << QByteArray("123456789012345678901234567890") << 1.2345678901234568e29
                                   << qsizetype(30) << true;
    // Underflow reads 0 and consumes all six characters, the same as strtod's result and end
    // position.
    QTest::newRow("too small reads 0") << QByteArray("1e-400") << 0.0 << qsizetype(6) << true;
    QTest::newRow("empty") << QByteArray() << 0.0 << qsizetype(0) << true;
    // A point alone, or a sign and a point, is no number: the result is value 0 with length 0.
    QTest::newRow("point only") << QByteArray(".") << 0.0 << qsizetype(0) << true;
    QTest::newRow("sign and point") << QByteArray("-.x") << 0.0 << qsizetype(0) << true;
    // With no digits before it, the exponent cannot rescue the text.
    QTest::newRow("point then exponent") << QByteArray(".e5") << 0.0 << qsizetype(0) << true;
    QTest::newRow("a zero byte ends it") << QByteArray("1.5\0"
                                                       "7",
        4) << 1.5 << qsizetype(3) << true;
    // Outside strtod's domain: the stated rule.
    QTest::newRow("too large reads 0") << QByteArray("1e400") << 0.0 << qsizetype(5) << false;
    QTest::newRow("too large negative reads 0") << QByteArray("-2e308") << 0.0 << qsizetype(6) << false;
    // The words inf and nan are not numbers here, while strtod accepts them.
    QTest::newRow("inf is no number") << QByteArray("inf") << 0.0 << qsizetype(0) << false;
    QTest::newRow("nan is no number") << QByteArray("-nan") << 0.0 << qsizetype(0) << false;
    // A hexadecimal float reads as its leading "0", with length 1.
    QTest::newRow("hexadecimal is its zero") << QByteArray("0x1p3") << 0.0 << qsizetype(1) << false;
    QTest::newRow("a newline is no blank") << QByteArray("\n2.5") << 0.0 << qsizetype(0) << false;
}

void TestWireNumber::decimal()
{
    QFETCH(QByteArray, text);
    QFETCH(double, value);
    QFETCH(qsizetype, length);
    QFETCH(bool, likeLibc);

    // The comparison uses ==, not QCOMPARE's fuzzy double compare. The failure message prints 17
    // significant digits so that near misses can be seen.
    const WireNumber<double> n = readWireDecimal(text);
    // Exact comparison: the reading must be the correctly rounded double.
    QVERIFY2(n.value == value, qPrintable(QString::number(n.value, 'g', 17)));
    QCOMPARE(n.length, length);
    // wireDecimal returns only the value, and it must give exactly the same double.
    QVERIFY(wireDecimal(text) == value);
    errno = 0;
    const WireNumber<double> libc = libcDecimal(text);
    if (likeLibc) {
        QVERIFY2(n.value == libc.value, qPrintable(QString::number(libc.value, 'g', 17)));
        QCOMPARE(n.length, libc.length);
    } else {
        // An out-of-domain row must differ from strtod in value or length.
        QVERIFY(!(n.value == libc.value && n.length == libc.length));
    }
}

// Each view ends inside the buffer, and the readers must stop at the view's end rather than look
// for a zero byte.
void TestWireNumber::nothingPastTheView()
{
    // The digits after the view's end belong to the next field.
    const QByteArray buffer("12345.678e9");
    QCOMPARE(readWireInteger(QByteArrayView(buffer).first(3)).value, qint64(123));
    // The first 7 bytes are "12345.6", so the 8 after them is not read.
    const WireNumber<double> d = readWireDecimal(QByteArrayView(buffer).first(7));
    QVERIFY(d.value == 12345.6);
    QCOMPARE(d.length, qsizetype(7));
    // The first 10 bytes end with "e", which has no exponent digits. That 'e' is dropped, giving
    // 12345.678 and not 12345.678e9.
    QVERIFY(readWireDecimal(QByteArrayView(buffer).first(10)).value == 12345.678);
}

QTEST_APPLESS_MAIN(TestWireNumber)
#include "tst_wirenumber.moc"
