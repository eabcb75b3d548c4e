// Big5 <-> GBK conversion: real texts in both directions, the byte walk's
// edges, the table's contents and the Unicode helpers for program texts.

#include "foundation/ChineseConvert.h"

#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

using namespace vxap;
using namespace Qt::StringLiterals;

namespace {

// Gives the source code page when target is false and the target code page when it is true. For
// kBig5ToGbk that is "Big5" and then "GBK"; for kGbkToBig5 it is the other way round.
const char* codecFor(int direction, bool target)
{
    return (direction == kBig5ToGbk) != target ? "Big5" : "GBK";
}

// The text in a code page, as Qt's ICU codecs write it. A text the code page
// cannot hold comes back as a marker so that the comparison shows it.
QByteArray inCodePage(const char* codec, const QString& text)
{
    QStringEncoder encoder(codec);
    QByteArray bytes = encoder.encode(text);
    QStringDecoder decoder(codec);
    const QString back = decoder.decode(bytes);
    // The encoder may write a substitute without a mismatch being obvious, so the text is decoded
    // again and compared. Either sign of failure returns the marker.
    if (encoder.hasError() || back != text)
        return QByteArray("<not in ") + codec + ": " + text.toUtf8() + '>';
    return bytes;
}

QString decoded(const char* codec, std::uint16_t code)
{
    // The code is split high byte first. A stateless decoder reads each code alone, and a decoding
    // error yields an empty string.
    const char bytes[2] = { static_cast<char>(code >> 8), static_cast<char>(code & 0xFF) };
    QStringDecoder decoder(codec, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(QByteArrayView(bytes, 2));
    return decoder.hasError() ? QString() : text;
}

bool isSingleCharacter(const QString& text)
{
    if (text.size() != 1)
        return false;
    const char16_t c = text[0].unicode();
    // Counts only one UTF-16 unit that is not the replacement character, not in the private use
    // area and not below 0x80.
    return c != 0xFFFD && !(c >= 0xE000 && c <= 0xF8FF) && c >= 0x80;
}

bool isAsciiText(std::uint16_t code)
{
    const auto printable = [](int c) { return c >= 0x20 && c < 0x7F; };
    // True when both bytes are printable ASCII, as on the Big5 side of symbol pairs like "20".
    return printable(code >> 8) && printable(code & 0xFF);
}

// The table's meaning, written as plainly as possible: search the source
// column from the front.
std::optional<std::uint16_t> searchFromFront(std::uint16_t code, int direction)
{
    // The first matching pair wins, so where a source code appears more than once the earliest
    // pair decides.
    for (const ChinesePair& pair : chineseTable()) {
        if ((direction == kBig5ToGbk ? pair.big5 : pair.gbk) == code)
            return direction == kBig5ToGbk ? pair.gbk : pair.big5;
    }
    return std::nullopt;
}

} // namespace

class TestChineseConvert : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void convertsTexts_data();
    void convertsTexts();
    void roundTrips_data();
    void roundTrips();
    void asciiIsUnchanged_data();
    void asciiIsUnchanged();
    void walkEdges_data();
    void walkEdges();
    void rejectsInvalidArguments();
    void tableCodesDecode();
    void tableCoversBothCodePages();
    void tableRelatesCommonCharacters_data();
    void tableRelatesCommonCharacters();
    void lookupMatchesFrontToBackSearch_data();
    void lookupMatchesFrontToBackSearch();
    void unicodeHelpers_data();
    void unicodeHelpers();
};

void TestChineseConvert::convertsTexts_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Big5 sentence") << kBig5ToGbk << u"臺灣證券交易所股票行情"_s << u"台湾证券交易所股票行情"_s;
    QTest::newRow("GBK sentence") << kGbkToBig5 << u"上海证券交易所成交量"_s << u"上海證券交易所成交量"_s;
    QTest::newRow("Big5 with ASCII") << kBig5ToGbk << u"漲幅 3.5% 買進 ABC"_s << u"涨幅 3.5% 买进 ABC"_s;
    QTest::newRow("GBK with ASCII") << kGbkToBig5 << u"涨幅 3.5% 买进 ABC"_s << u"漲幅 3.5% 買進 ABC"_s;
    // Several Traditional characters share one Simplified form; the other way
    // the usual one is chosen.
    QTest::newRow("Big5 many to one") << kBig5ToGbk << u"發髮乾幹臺颱"_s << u"发发干干台台"_s;
    QTest::newRow("GBK first candidate") << kGbkToBig5 << u"发干台后"_s << u"發幹臺後"_s;
    // The Traditional edition writes the Taiwan forms.
    QTest::newRow("GBK to Taiwan forms") << kGbkToBig5 << u"为里着"_s << u"為裡著"_s;
    QTest::newRow("Big5 variants") << kBig5ToGbk << u"為裡裏"_s << u"为里里"_s;
    // Variant forms only GBK holds take the standard Traditional form.
    QTest::newRow("GBK variant forms") << kGbkToBig5 << u"説鷄\uF92C"_s << u"說雞郎"_s;
    // Characters that are the same in both forms still change code.
    QTest::newRow("GBK Traditional characters") << kGbkToBig5 << u"萬臺股"_s << u"萬臺股"_s;
    QTest::newRow("Big5 Simplified-looking characters") << kBig5ToGbk << u"台万股"_s << u"台万股"_s;
    // 0xA140 and 0xA141: trail bytes below 0x80 belong to the pair.
    QTest::newRow("Big5 low trail bytes") << kBig5ToGbk << u"　，萬"_s << u"　，万"_s;
    QTest::newRow("GBK-only symbols") << kGbkToBig5 << u"⒇⒈⑴①ⅰ≤"_s << u"201.1)１Ⅰ≦"_s;
    QTest::newRow("Big5-only symbols") << kBig5ToGbk << u"‧¯"_s << u"·ˉ"_s;
}

void TestChineseConvert::convertsTexts()
{
    QFETCH(int, direction);
    QFETCH(QString, input);
    QFETCH(QString, expected);

    // Both sides are built with Qt's codecs. A text outside its code page therefore shows up as a
    // marker in the comparison instead of as wrong bytes.
    const QByteArray source = inCodePage(codecFor(direction, false), input);
    const QByteArray target = inCodePage(codecFor(direction, true), expected);
    QCOMPARE(ConvertChineseText(source, direction), target);

    QByteArray inPlace = source;
    // The in-place call returns the number of bytes it walked, which equals the input length.
    // Conversions never change length; for example, the two GBK bytes of ⒇ become the two ASCII
    // bytes "20".
    QCOMPARE(ConvertChinese(inPlace.data(), int(inPlace.size()), direction), int(source.size()));
    QCOMPARE(inPlace, target);
}

void TestChineseConvert::roundTrips_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("text");

    QTest::newRow("Big5 exchange") << kBig5ToGbk << u"臺灣證券交易所股票行情，成交量 12,345 張"_s;
    QTest::newRow("Big5 units") << kBig5ToGbk << u"萬億視連開啟離線"_s;
    QTest::newRow("GBK exchange") << kGbkToBig5 << u"上海证券交易所股票行情，成交量 12,345 手"_s;
    QTest::newRow("GBK units") << kGbkToBig5 << u"万亿视连开启离线"_s;
}

void TestChineseConvert::roundTrips()
{
    QFETCH(int, direction);
    QFETCH(QString, text);

    const QByteArray start = inCodePage(codecFor(direction, false), text);
    const QByteArray there = ConvertChineseText(start, direction);
    QVERIFY(there != start);
    // 1 - direction gives the opposite direction only because the two valid direction values are 0
    // and 1.
    QCOMPARE(ConvertChineseText(there, 1 - direction), start);
}

void TestChineseConvert::asciiIsUnchanged_data()
{
    QTest::addColumn<int>("direction");
    QTest::newRow("Big5 to GBK") << kBig5ToGbk;
    QTest::newRow("GBK to Big5") << kGbkToBig5;
}

void TestChineseConvert::asciiIsUnchanged()
{
    QFETCH(int, direction);

    QByteArray ascii;
    // The text starts with a zero byte. Because an explicit length is passed, the walk does not
    // stop there and covers all bytes.
    for (int c = 0; c < 0x80; ++c)
        ascii += char(c);
    // "20" and "1." are the Big5 side of symbol pairs; they must not be looked up.
    ascii += "201.No";
    QByteArray text = ascii;
    QCOMPARE(ConvertChinese(text.data(), int(text.size()), direction), int(ascii.size()));
    QCOMPARE(text, ascii);
}

void TestChineseConvert::walkEdges_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("walked");

    const QByteArray wanBig5 = inCodePage("Big5", u"萬"_s);
    const QByteArray wanGbk = inCodePage("GBK", u"万"_s);

    // A lead byte with no byte after it inside the length is left as it is but still counted as
    // walked.
    QTest::newRow("lead byte last") << kBig5ToGbk << wanBig5 + '\xB8' << 3 << wanGbk + '\xB8' << 3;
    QTest::newRow("lone lead byte") << kGbkToBig5 << QByteArray("\xCD") << 1 << QByteArray("\xCD") << 1;
    QTest::newRow("ASCII then lead byte last") << kBig5ToGbk << QByteArray("ab\xB8") << 3 << QByteArray("ab\xB8") << 3;
    // 0xFFB8 is no Big5 code; the walk still moves on by two, so the 0x55 that
    // follows is read as ASCII, not as the trail byte of 萬.
    QTest::newRow("unknown pair consumes two bytes")
        << kBig5ToGbk << QByteArray("\xFF\xB8\x55\x41") << 4 << QByteArray("\xFF\xB8\x55\x41") << 4;
    QTest::newRow("unknown GBK pair") << kGbkToBig5 << QByteArray("\x81\x30") << 2 << QByteArray("\x81\x30") << 2;
    // With length 0 the walk stops at the zero byte: it converts the first character, returns 2
    // and leaves the copy after the zero byte in Big5.
    QTest::newRow("length 0 stops at the zero byte")
        << kBig5ToGbk << wanBig5 + '\0' + wanBig5 << 0 << wanGbk + '\0' + wanBig5 << 2;
    QTest::newRow("length shorter than the text") << kBig5ToGbk << wanBig5 + wanBig5 << 2 << wanGbk + wanBig5 << 2;
    // A length of 3 on two characters converts the first one. The third byte is then a lead byte
    // with nothing after it, so it is left alone.
    QTest::newRow("length splits a pair") << kBig5ToGbk << wanBig5 + wanBig5 << 3 << wanGbk + wanBig5 << 3;
    QTest::newRow("empty zero-terminated") << kGbkToBig5 << QByteArray() << 0 << QByteArray() << 0;
}

void TestChineseConvert::walkEdges()
{
    QFETCH(int, direction);
    QFETCH(QByteArray, input);
    QFETCH(int, length);
    QFETCH(QByteArray, expected);
    QFETCH(int, walked);

    QByteArray text = input; // QByteArray keeps a zero byte after its end
    QCOMPARE(ConvertChinese(text.data(), length, direction), walked);
    QCOMPARE(text, expected);
}

void TestChineseConvert::rejectsInvalidArguments()
{
    const QByteArray wanBig5 = inCodePage("Big5", u"萬"_s);
    QByteArray text = wanBig5;

    // A null text, a negative length or a direction other than the two valid values all return -1
    // and leave the text unchanged.
    QCOMPARE(ConvertChinese(nullptr, 4, kBig5ToGbk), -1);
    QCOMPARE(ConvertChinese(nullptr, 0, kGbkToBig5), -1);
    QCOMPARE(ConvertChinese(text.data(), -1, kBig5ToGbk), -1);
    QCOMPARE(ConvertChinese(text.data(), 2, 2), -1);
    QCOMPARE(ConvertChinese(text.data(), 2, -1), -1);
    QCOMPARE(text, wanBig5);
    // The text helper returns its input unchanged when the direction is invalid.
    QCOMPARE(ConvertChineseText(wanBig5, 7), wanBig5);
}

void TestChineseConvert::tableCodesDecode()
{
    int asciiSide = 0;
    // Every GBK code in the table decodes to one character. Each Big5 code either does too or is
    // two printable ASCII bytes, and at least one pair has such an ASCII side.
    for (const ChinesePair& pair : chineseTable()) {
        const QString gbk = decoded("GBK", pair.gbk);
        QVERIFY2(isSingleCharacter(gbk), qPrintable(QString::number(pair.gbk, 16)));
        if (isAsciiText(pair.big5)) {
            ++asciiSide;
            continue;
        }
        const QString big5 = decoded("Big5", pair.big5);
        QVERIFY2(isSingleCharacter(big5), qPrintable(QString::number(pair.big5, 16) + u' ' + gbk));
    }
    QVERIFY(asciiSide > 0);
}

// Every character both code pages can hold converts; a table built from the
// wrong Big5 variant or with pairs missing fails here.
void TestChineseConvert::tableCoversBothCodePages()
{
    QSet<std::uint16_t> gbkCodes;
    QSet<std::uint16_t> big5Codes;
    for (const ChinesePair& pair : chineseTable()) {
        gbkCodes.insert(pair.gbk);
        big5Codes.insert(pair.big5);
    }
    int gbkMissing = 0;
    int big5Missing = 0;
    for (int code = 0x8140; code <= 0xFEFE; ++code) {
        const QString big5 = decoded("Big5", std::uint16_t(code));
        // Every Big5 code that decodes to one character must appear in the table, except the euro
        // sign.
        if (isSingleCharacter(big5) && big5 != u"€"_s && !big5Codes.contains(std::uint16_t(code))) {
            qWarning("Big5 %04X (%s) has no pair", code, qPrintable(big5));
            ++big5Missing;
        }
        const QString gbk = decoded("GBK", std::uint16_t(code));
        // inCodePage returns a longer marker for text Big5 cannot hold, so a size of 2 means Big5
        // holds the character in two bytes; only such GBK characters must have a pair.
        if (isSingleCharacter(gbk) && !gbkCodes.contains(std::uint16_t(code)) && inCodePage("Big5", gbk).size() == 2) {
            qWarning("GBK %04X (%s) is in Big5 but has no pair", code, qPrintable(gbk));
            ++gbkMissing;
        }
    }
    QCOMPARE(big5Missing, 0);
    QCOMPARE(gbkMissing, 0);
}

void TestChineseConvert::tableRelatesCommonCharacters_data()
{
    QTest::addColumn<QString>("traditional");
    QTest::addColumn<QString>("simplified");

    // The last two pairs have the same character on both sides, which still has to map between its
    // Big5 and GBK codes.
    const char16_t* pairs[][2] = {
        { u"萬", u"万" },
        { u"億", u"亿" },
        { u"臺", u"台" },
        { u"視", u"视" },
        { u"連", u"连" },
        { u"證", u"证" },
        { u"灣", u"湾" },
        { u"買", u"买" },
        { u"賣", u"卖" },
        { u"漲", u"涨" },
        { u"價", u"价" },
        { u"開", u"开" },
        { u"線", u"线" },
        { u"會", u"会" },
        { u"電", u"电" },
        { u"時", u"时" },
        { u"場", u"场" },
        { u"貨", u"货" },
        { u"當", u"当" },
        { u"號", u"号" },
        { u"圖", u"图" },
        { u"錢", u"钱" },
        { u"股", u"股" },
        { u"票", u"票" },
    };
    for (const auto& [traditional, simplified] : pairs) {
        QTest::newRow(QString::fromUtf16(traditional).toUtf8().constData())
            << QString::fromUtf16(traditional) << QString::fromUtf16(simplified);
    }
}

void TestChineseConvert::tableRelatesCommonCharacters()
{
    QFETCH(QString, traditional);
    QFETCH(QString, simplified);

    const QByteArray big5 = inCodePage("Big5", traditional);
    const QByteArray gbk = inCodePage("GBK", simplified);
    QCOMPARE(big5.size(), 2);
    QCOMPARE(gbk.size(), 2);
    // Joins the two bytes high first, the same order ConvertChinese reads them in.
    const auto big5Code = std::uint16_t(uchar(big5[0]) << 8 | uchar(big5[1]));
    const auto gbkCode = std::uint16_t(uchar(gbk[0]) << 8 | uchar(gbk[1]));
    QCOMPARE(searchFromFront(big5Code, kBig5ToGbk), std::optional<std::uint16_t>(gbkCode));
    QCOMPARE(searchFromFront(gbkCode, kGbkToBig5), std::optional<std::uint16_t>(big5Code));
}

void TestChineseConvert::lookupMatchesFrontToBackSearch_data()
{
    // Uses the same two direction rows as the ASCII test.
    asciiIsUnchanged_data();
}

// Every two-byte code with a lead byte of 0x80 or more converts exactly as a
// front-to-back search of the table says.
void TestChineseConvert::lookupMatchesFrontToBackSearch()
{
    QFETCH(int, direction);

    int mismatches = 0;
    for (int code = 0x8000; code <= 0xFFFF; ++code) {
        char text[2] = { char(code >> 8), char(code & 0xFF) };
        ConvertChinese(text, 2, direction);
        const auto got = std::uint16_t(uchar(text[0]) << 8 | uchar(text[1]));
        // A code with no pair in the table must stay unchanged. Only the first ten mismatches are
        // printed, but all of them are counted.
        const std::uint16_t want = searchFromFront(std::uint16_t(code), direction).value_or(std::uint16_t(code));
        if (got != want && ++mismatches <= 10)
            qWarning("code %04X: got %04X, want %04X", code, got, want);
    }
    QCOMPARE(mismatches, 0);
}

// Characters outside the source code page, or without a pair, stay as they are. The GBK-only
// letter Ж becomes "Zh" and ⒇ becomes "20" on the way to the Traditional form.
void TestChineseConvert::unicodeHelpers_data()
{
    QTest::addColumn<bool>("toSimplifiedForm");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    // Menu captions of the Simplified edition are derived from the Traditional ones.
    QTest::newRow("new window") << true << u"新建功能視窗 &New"_s << u"新建功能视窗 &New"_s;
    QTest::newRow("relink") << true << u"重新連線 &Relink"_s << u"重新连线 &Relink"_s;
    QTest::newRow("save info") << true << u"開啟離線查看功能 &SaveInfo"_s << u"开启离线查看功能 &SaveInfo"_s;
    QTest::newRow("to Traditional") << false << u"开启离线查看功能 &SaveInfo"_s << u"開啟離線查看功能 &SaveInfo"_s;
    // Characters outside the source code page, or without a pair, stay.
    QTest::newRow("foreign characters kept") << true << u"Ж漲€😀"_s << u"Ж涨€😀"_s;
    QTest::newRow("GBK-only letters and symbols to ASCII") << false << u"Ж涨⒇"_s << u"Zh漲20"_s;
    QTest::newRow("empty") << true << QString() << QString();
}

void TestChineseConvert::unicodeHelpers()
{
    QFETCH(bool, toSimplifiedForm);
    QFETCH(QString, input);
    QFETCH(QString, expected);

    QCOMPARE(toSimplifiedForm ? toSimplified(input) : toTraditional(input), expected);
}

// The tests use only codecs and the table, so no application object is created.
QTEST_APPLESS_MAIN(TestChineseConvert)
#include "tst_chineseconvert.moc"
