// The date and time prefix, number abbreviation with Chinese units and URL
// encoding.

#include "foundation/TextHelpers.h"

#include <QStringEncoder>
#include <QTest>
#include <QTimeZone>

#include <ctime>

using namespace vxap;
using namespace Qt::StringLiterals;

// Registers Edition with the meta-type system so that the data columns below can hold it and
// QFETCH can read it back.
Q_DECLARE_METATYPE(vxap::Edition)

namespace {

// Encodes the expected text in the code page that the helpers produce for the edition. Traditional
// uses Big5 and every other edition uses GBK, so a unit character such as 萬 or 万 becomes the same
// bytes that AbbreviateNumber returns.
QByteArray inEdition(Edition edition, const QString& text)
{
    QStringEncoder encoder(edition == Edition::Traditional ? "Big5" : "GBK");
    return encoder.encode(text);
}

} // namespace

// Each test slot follows its _data slot. The _data slot builds named rows, and the test fetches
// one row at a time and compares a single helper call with the expected bytes.
class TestTextHelpers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void dateTimePrefix_data();
    void dateTimePrefix();
    void abbreviateNumber_data();
    void abbreviateNumber();
    void abbreviateNumberPads_data();
    void abbreviateNumberPads();
    void abbreviateNumberIntoBuffer_data();
    void abbreviateNumberIntoBuffer();
    void urlEncode_data();
    void urlEncode();
    void urlEncodeLengthLimit_data();
    void urlEncodeLengthLimit();
};

void TestTextHelpers::initTestCase()
{
    // A fixed zone without daylight saving, so that UTC inputs have a known
    // local time.
    qputenv("TZ", "Asia/Taipei");
    // The C library reads TZ again only when tzset is called. It has to run here, before any row
    // converts a UTC time to local time.
    tzset();
}

void TestTextHelpers::dateTimePrefix_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("dateOnly");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");

    // This time has no zone, so it is taken as local time and printed unchanged.
    const QDateTime morning(QDate(2024, 3, 5), QTime(7, 8, 9));
    // The full form is month/day hour:minute:second, then a blank, then the text. The date-only
    // form is year/month/day with no blank before the text.
    QTest::newRow("date and time") << morning << false << QByteArray("Relink") << QByteArray("03/05 07:08:09 Relink");
    QTest::newRow("date only") << morning << true << QByteArray("Relink") << QByteArray("2024/03/05Relink");
    // An empty text still keeps the blank after the time.
    QTest::newRow("empty text") << morning << false << QByteArray() << QByteArray("03/05 07:08:09 ");
    // The explicit length keeps the zero byte. The text is copied as raw bytes, not cut at the
    // zero and not re-encoded: 15 prefix bytes plus 4 give 19.
    QTest::newRow("Big5 text kept as bytes")
        << morning << false << QByteArray("\xB8\x55\x00\xFF", 4) << QByteArray("03/05 07:08:09 \xB8\x55\x00\xFF", 19);
    // A three-digit year is zero-padded to four digits.
    QTest::newRow("early year padded") << QDateTime(QDate(987, 12, 31), QTime(23, 59, 58)) << true << QByteArray()
                                       << QByteArray("0987/12/31");
    // 23:30 UTC is 07:30 the next day in Taipei.
    QTest::newRow("UTC shown in local time") << QDateTime(QDate(2024, 3, 5), QTime(23, 30, 0), QTimeZone::utc())
                                             << false << QByteArray("x") << QByteArray("03/06 07:30:00 x");
}

void TestTextHelpers::dateTimePrefix()
{
    QFETCH(QDateTime, now);
    QFETCH(bool, dateOnly);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);

    // The current time is passed in rather than read from the clock, so every row has a fixed
    // expected result.
    QCOMPARE(DateTimePrefix(text, dateOnly, now), expected);
}

// These rows show the rule. Below 10^6 the number is plain, in shortest form with up to fifteen
// significant digits. From 10^6 up to 10^8 it is divided by 10^4 and given 萬/万. From 10^8 up it is
// divided by 10^8 and given 億/亿. The decimals give five significant digits and are chosen from the
// number before rounding. Negatives are never abbreviated.
void TestTextHelpers::abbreviateNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<QString>("expected");

    const Edition tw = Edition::Traditional;
    const Edition cn = Edition::Simplified;
    QTest::newRow("zero") << 0.0 << tw << u"0"_s;
    QTest::newRow("negative zero") << -0.0 << tw << u"0"_s;
    QTest::newRow("whole") << 12345.0 << tw << u"12345"_s;
    QTest::newRow("fraction") << 1234.5 << tw << u"1234.5"_s;
    QTest::newRow("shortest round trip") << 0.1 << cn << u"0.1"_s;
    QTest::newRow("small") << 0.00012 << cn << u"0.00012"_s;
    QTest::newRow("999999") << 999999.0 << tw << u"999999"_s;
    QTest::newRow("just below a million") << 999999.75 << tw << u"999999.75"_s;
    // 10^6 / 10^4 = 100 has three whole digits, so it gets two decimals: 100.00.
    QTest::newRow("10^6") << 1e6 << tw << u"100.00萬"_s;
    // 9999999 / 10^4 = 999.9999 has three whole digits, so it gets two decimals. Rounding then
    // gives 1000.00, with six digits shown, because the decimals were fixed before rounding.
    QTest::newRow("10^7 - 1 rounds up") << 9999999.0 << tw << u"1000.00萬"_s;
    QTest::newRow("10^7") << 1e7 << tw << u"1000.0萬"_s;
    QTest::newRow("12,345,678 Traditional") << 12345678.0 << tw << u"1234.6萬"_s;
    QTest::newRow("12,345,678 Simplified") << 12345678.0 << cn << u"1234.6万"_s;
    // 99999999 / 10^4 = 9999.9999 has four whole digits, so it gets one decimal and rounds to
    // 10000.0. It stays in 萬 because the unit is chosen from the unrounded value, which is below
    // 10^8.
    QTest::newRow("10^8 - 1 rounds up") << 99999999.0 << tw << u"10000.0萬"_s;
    // At 10^8 the unit switches to 億. 1e8 / 1e8 = 1 has one whole digit, so it gets four decimals.
    QTest::newRow("10^8") << 1e8 << tw << u"1.0000億"_s;
    QTest::newRow("10^8 Simplified") << 1e8 << cn << u"1.0000亿"_s;
    QTest::newRow("123,456,789") << 123456789.0 << cn << u"1.2346亿"_s;
    QTest::newRow("10^9") << 1e9 << tw << u"10.000億"_s;
    QTest::newRow("10^10") << 1e10 << tw << u"100.00億"_s;
    QTest::newRow("10^11") << 1e11 << tw << u"1000.0億"_s;
    QTest::newRow("123,456,789,012") << 123456789012.0 << cn << u"1234.6亿"_s;
    // 10^12 / 10^8 = 10000 already has five digits, so it gets no decimals. Larger values only
    // grow the whole part, as 100000亿 shows.
    QTest::newRow("10^12") << 1e12 << tw << u"10000億"_s;
    QTest::newRow("10^13") << 1e13 << cn << u"100000亿"_s;
    // A negative value is never divided or given a unit, even past 10^6.
    QTest::newRow("negative stays plain") << -12345678.0 << tw << u"-12345678"_s;
    // Fifteen significant digits, as the default real-to-text conversion.
    QTest::newRow("computed 0.1 + 0.2") << (0.1 + 0.2) << tw << u"0.3"_s;
    QTest::newRow("a third") << (1.0 / 3.0) << cn << u"0.333333333333333"_s;
    // 999999.5 stays plain and is not rounded up to 10^6, because the threshold compares the exact
    // value.
    QTest::newRow("just below 10^6") << 999999.5 << tw << u"999999.5"_s;
}

void TestTextHelpers::abbreviateNumber()
{
    QFETCH(double, value);
    QFETCH(Edition, edition);
    QFETCH(QString, expected);

    QCOMPARE(AbbreviateNumber(value, edition), inEdition(edition, expected));
}

void TestTextHelpers::abbreviateNumberPads_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("padWidth");
    QTest::addColumn<QString>("expected");

    // Blanks are added on the left until the result is padWidth bytes long.
    QTest::newRow("plain padded") << 12345.0 << 8 << u"   12345"_s;
    // The width counts bytes: 萬 takes two.
    QTest::newRow("unit padded") << 12345678.0 << 10 << u"  1234.6萬"_s;
    // A width at or below the text length, including a negative one, adds nothing and never cuts
    // the text.
    QTest::newRow("width below length") << 12345.0 << 3 << u"12345"_s;
    QTest::newRow("negative width") << 12345.0 << -8 << u"12345"_s;
}

void TestTextHelpers::abbreviateNumberPads()
{
    QFETCH(double, value);
    QFETCH(int, padWidth);
    QFETCH(QString, expected);

    QCOMPARE(AbbreviateNumber(value, Edition::Traditional, padWidth), inEdition(Edition::Traditional, expected));
}

// These rows cover the form that writes into a caller's char buffer of a given capacity and
// returns the number of bytes written, not counting the terminator. It returns -1 when the text
// does not fit.
void TestTextHelpers::abbreviateNumberIntoBuffer_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("padWidth");
    QTest::addColumn<QString>("expected"); // empty: the buffer is left empty

    // Five digits plus the terminator need exactly 6 bytes.
    QTest::newRow("fits") << 12345.0 << 6 << 0 << u"12345"_s;
    QTest::newRow("no room for the terminator") << 12345.0 << 5 << 0 << QString();
    // 5 text bytes plus width 8 make 13, which is below 14, so the call succeeds and writes three
    // blanks and the digits.
    QTest::newRow("fits with padding") << 12345.0 << 14 << 8 << u"   12345"_s;
    // Text plus width must be shorter than the capacity even when the width
    // adds no blanks.
    QTest::newRow("width counted in full") << 12345.0 << 9 << 3 << u"12345"_s;
    // 5 + 3 = 8 is not below the capacity of 8, so the call fails even though the text alone would
    // fit.
    QTest::newRow("width counted in full, too small") << 12345.0 << 8 << 3 << QString();
    // "1234.6萬" is 8 bytes in Big5, because 萬 takes two. A capacity of 9 holds it with its
    // terminator, and 8 does not.
    QTest::newRow("unit") << 12345678.0 << 9 << 0 << u"1234.6萬"_s;
    QTest::newRow("unit too small") << 12345678.0 << 8 << 0 << QString();
    // With capacity 0 not even a terminator may be written.
    QTest::newRow("zero capacity") << 1.0 << 0 << 0 << QString();
}

void TestTextHelpers::abbreviateNumberIntoBuffer()
{
    QFETCH(double, value);
    QFETCH(int, capacity);
    QFETCH(int, padWidth);
    QFETCH(QString, expected);

    // The 'x' fill shows which bytes the call touched. The buffer is larger than any capacity used
    // here.
    QByteArray buffer(32, 'x');
    const int written = AbbreviateNumber(value, Edition::Traditional, buffer.data(), capacity, padWidth);
    if (expected.isEmpty()) {
        QCOMPARE(written, -1);
        // A failed call with room writes only a terminator at the start. With zero capacity it
        // leaves the first byte untouched.
        QCOMPARE(buffer.at(0), capacity > 0 ? '\0' : 'x');
        QCOMPARE(buffer.at(1), 'x');
    } else {
        const QByteArray text = inEdition(Edition::Traditional, expected);
        QCOMPARE(written, int(text.size()));
        QCOMPARE(QByteArray(buffer.constData()), text);
        // The byte just after the terminator must still be 'x', so nothing is written past the
        // text and its terminator.
        QCOMPARE(buffer.at(text.size() + 1), 'x');
    }
    // A null buffer fails with -1 for every row, whatever the capacity.
    QCOMPARE(AbbreviateNumber(value, Edition::Traditional, nullptr, capacity, padWidth), -1);
}

// Only ASCII letters, digits and '-', '_', '.' stay as they are. Every other byte, '~' included,
// becomes '%' and two uppercase hex digits. A blank becomes %20, never '+'.
void TestTextHelpers::urlEncode_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("blank") << QByteArray("a b") << QByteArray("a%20b");
    QTest::newRow("kept characters") << QByteArray("AZaz09-_.") << QByteArray("AZaz09-_.");
    QTest::newRow("punctuation") << QByteArray("~!*'()/?=&+%") << QByteArray("%7E%21%2A%27%28%29%2F%3F%3D%26%2B%25");
    // Each byte on its own: Big5 萬 is 0xB8 'U'.
    QTest::newRow("Big5 bytes") << QByteArray("\xB8\x55") << QByteArray("%B8U");
    QTest::newRow("GBK bytes") << QByteArray("\xCD\xF2\xFF\x80") << QByteArray("%CD%F2%FF%80");
    // The input is taken by its size, so a zero byte is encoded as %00 and does not end the text.
    QTest::newRow("zero byte") << QByteArray("a\0b", 3) << QByteArray("a%00b");
    QTest::newRow("empty") << QByteArray("") << QByteArray("");
}

void TestTextHelpers::urlEncode()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);

    // The result is an optional. An empty optional means the input was refused, as the
    // length-limit rows show.
    const std::optional<QByteArray> encoded = UrlEncode(text);
    QVERIFY(encoded.has_value());
    QCOMPARE(*encoded, expected);
}

// These rows mark the limit on input length: 2047 bytes are encoded and 2048 or more are refused.
void TestTextHelpers::urlEncodeLengthLimit_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("encoded");

    QTest::newRow("2047") << 2047 << true;
    QTest::newRow("2048") << 2048 << false;
    QTest::newRow("4096") << 4096 << false;
}

void TestTextHelpers::urlEncodeLengthLimit()
{
    QFETCH(int, length);
    QFETCH(bool, encoded);

    // Blanks are used because each one triples in size. An accepted input of 2047 bytes comes back
    // as 6141 bytes.
    const std::optional<QByteArray> result = UrlEncode(QByteArray(length, ' '));
    QCOMPARE(result.has_value(), encoded);
    if (encoded)
        QCOMPARE(*result, QByteArray("%20").repeated(length));
}

// No application object is created, because these helpers need neither an event loop nor a
// QCoreApplication.
QTEST_APPLESS_MAIN(TestTextHelpers)
#include "tst_texthelpers.moc"
