// The quote board engine: the full page and the tagged update applied to the
// rows on screen, the cell texts of both change displays, flashing on a fake
// clock, the colors on rendered pixels, the rows asked for, the board file
// and the stock handed over for the selected row.

#include "analysis/core/C_QUOTE.h"
#include "analysis/core/CellTextPainter.h"
#include "analysis/core/QuoteBoardFile.h"
#include "analysis/core/QuoteFormat.h"
#include "feed/core/StockNameTable.h"
#include "foundation/Edition.h"
#include "foundation/EditionText.h"
#include "platform/Fonts.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace vxap;

namespace {

// Drives the quote board through its public calls and checks what it produces: row values, flash
// levels, cell texts, pixels of the rendered image, the codes it asks for, its saved board file
// and the stock it reports for the selected row. The free helpers build stock entries and page
// records and measure rendered images by ink box, one-pixel closeness and contrast ratio. Each
// test builds a fresh board with makeBoard, feeds it LoadPage or ApplyUpdate text, and calls tick
// so a frame is drawn before anything is read. Grid row 0 is the title row, so data row i is read
// with row(i) and drawn at grid row i + 1. The display settings are static on C_QUOTE and shared
// between tests, so init puts them back to their defaults before each test and cleanup does it
// again after.
STOCK_NAME stock(const QByteArray& code, const QByteArray& sub, int kind, int market = 1, int decimals = 2)
{
    STOCK_NAME s = emptyStockName();
    STOCK_NAME::setText(s.code, 16, code);
    STOCK_NAME::setText(s.subCode(), STOCK_NAME::kSubCodeSize, sub);
    // The name is "N" followed by the sub-code, which is why the name cell of stock 600000 reads
    // "N600000" in cellTexts.
    STOCK_NAME::setText(s.name, STOCK_NAME::kNameSize, "N" + sub);
    s.kind = quint16(kind);
    s.market = quint8(market);
    s.decimals = quint8(decimals);
    return s;
}

// n stocks of kind 1, market 1: codes "1" + sub, sub-codes 600000 + i.
std::vector<STOCK_NAME> stocks(int n)
{
    std::vector<STOCK_NAME> out;
    for (int i = 0; i < n; ++i) {
        const QByteArray sub = QByteArray::number(600000 + i);
        out.push_back(stock('1' + sub, sub, 1));
    }
    return out;
}

// A complete page record: decimals 2, open 10.10, high 10.80, low 9.90, last
// 10.50, volume 5000, prev 10.00, last volume 7, turnover 52500.5, limits
// 11.00 / 9.00, open interest 0, bids 10.49 .. 10.45 with volumes 1..5, asks
// 10.51 .. 10.55 with volumes 6..10.
QByteArray fullRecord(const QByteArray& code, const QByteArray& last = "10.50")
{
    // The fields after the code follow the page's field order; the trailing ';' closes the record.
    // A record cut short or missing its ';' is still read, as shortPageRecordKeepsTheRest shows.
    return code + ",2,10.10,10.80,9.90," + last
        + ",5000,10.00,7,52500.5,11.00,9.00,0,10.49,1,10.48,2,10.47,3,10.46,4,10.45,5,"
          "10.51,6,10.52,7,10.53,8,10.54,9,10.55,10;";
}

// The board keeps its color constants as Windows BGR values; converting them through the board's
// own helper makes expected and drawn colors compare exactly.
QColor color(quint32 bgr)
{
    return C_QUOTE::fromWindowsColor(bgr);
}

// The contrast ratio of two colors as the web's accessibility guidelines
// define it: (L1 + 0.05) / (L2 + 0.05) of their relative luminances.
double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto linear = [](int v) {
            const double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The box of the dark pixels of an image drawn black on white.
QRect inkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

// True when every edge of the two boxes is within one pixel, which absorbs rounding between the
// glyph-table drawing and shaped text.
bool near(const QRect& a, const QRect& b)
{
    return qAbs(a.left() - b.left()) <= 1 && qAbs(a.right() - b.right()) <= 1 && qAbs(a.top() - b.top()) <= 1
        && qAbs(a.bottom() - b.bottom()) <= 1;
}

} // namespace

// Holds the board under test, the stock list handed to it and the clock value its flash timing
// reads.
class tst_QuoteBoard : public QObject {
    Q_OBJECT

    std::unique_ptr<C_QUOTE> m_board;
    // Refilled by each makeBoard call and passed to SetList.
    std::vector<STOCK_NAME> m_stocks;
    // Milliseconds for the fake clock; tests advance it by hand, typically in 60 ms steps, since
    // that is the step at which flashes fade.
    qint64 m_clock = 1000;

    // A board of n stocks with room for rows data rows.
    void makeBoard(int n, int rows = 10, int width = 3200)
    {
        m_board = std::make_unique<C_QUOTE>();
        m_board->setClock([this] { return m_clock; });
        m_stocks = stocks(n);
        const int pitch = m_board->rowPitch();
        // One pitch is taken by the title row, so rows = 10 gives a height of 11 pitches and ten
        // whole data rows.
        m_board->setClientSize(QSize(width, pitch * (rows + 1)));
        m_board->SetList(m_stocks.data(), int(m_stocks.size()));
    }
    // A payload, then the frame that draws it.
    void page(const QByteArray& text)
    {
        // Every payload is followed by a tick so the frame is drawn before the test reads pixels
        // or cell texts.
        m_board->LoadPage(text.constData(), int(text.size()));
        m_board->tick();
    }
    void update(const QByteArray& text)
    {
        m_board->ApplyUpdate(text.constData(), int(text.size()));
        m_board->tick();
    }
    // A zero-based data row; its cells are drawn at grid row i + 1.
    const QuoteRow& row(int i) { return *m_board->row(i); }
    // The column that shows an item (default order: column = item).
    static int col(int item) { return item; }
    QRect cell(int item, int gridRow) { return m_board->cellRect(col(item), gridRow); }
    // A pixel of the cell's background, clear of the text and the focus frame.
    QColor background(int item, int gridRow)
    {
        const QRect r = cell(item, gridRow);
        return m_board->image().pixelColor(r.left() + 1, r.top() + 1);
    }
    // Counts exact color matches over every pixel of the cell, edges included.
    int pixelsOf(int item, int gridRow, const QColor& c)
    {
        const QRect r = cell(item, gridRow);
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += m_board->image().pixelColor(x, y) == c ? 1 : 0;
        return n;
    }
    // Converts UTF-8 text to the code-page bytes that cellText returns, so expected texts with
    // marks or CJK characters compare byte for byte.
    QByteArray wire(const char* utf8) { return toWire(QString::fromUtf8(utf8)); }

private Q_SLOTS:
    // The fonts as the client sets them up (the marks come from a fallback).
    void initTestCase() { installFontSubstitutions(); }
    // Because these settings are static, a test that changes the percent display, item order or
    // item count would otherwise leak into the next one.
    void init()
    {
        setEditions(parseEditionSwitches({ "vxap" }, "zh_CN"));
        C_QUOTE::setPercentChangeDisplay(false);
        C_QUOTE::setQuoteItemOrder(C_QUOTE::defaultQuoteItemOrder());
        C_QUOTE::setQuoteItemCount(C_QUOTE::kDefaultItemCount);
    }
    void cleanup()
    {
        // The board is dropped first, then the shared settings return to their defaults.
        m_board.reset();
        init();
    }

    // Cell texts are not shaped on every drawing: digits come from a glyph
    // table, other pieces are shaped once. They still land where a shaped
    // text drawn on the same baseline does, marks and numbers on one line.
    void cellTextsLandWhereShapedTextDoes_data()
    {
        // The rows cover padded digits, a percent sign, both change marks next to numbers, a CJK
        // name and a name followed by digits.
        QTest::addColumn<QString>("text");
        QTest::newRow("price") << QStringLiteral("   10.50");
        QTest::newRow("volume") << QStringLiteral("  1234567");
        QTest::newRow("percent") << QStringLiteral("-0.25%");
        QTest::newRow("mark and number") << QString::fromUtf8("▲  0.50");
        QTest::newRow("falling mark") << QString::fromUtf8("▼ 12.34");
        QTest::newRow("name") << QString::fromUtf8("联合证券");
        QTest::newRow("name and code") << QString::fromUtf8("宝岛600014");
    }
    void cellTextsLandWhereShapedTextDoes()
    {
        QFETCH(QString, text);
        // The board's own face and the windows' faces of both editions.
        for (const QFont& font : { C_QUOTE().font(), editionMainFont(true), editionMainFont(false) })
            for (bool bytes : { false, true }) {
                CellTextPainter texts(font);
                QImage drawn(220, 40, QImage::Format_RGB32);
                drawn.fill(Qt::white);
                // The shaped image starts as a copy of the same white canvas.
                QImage shaped = drawn;
                {
                    QPainter p(&drawn);
                    p.setPen(Qt::black);
                    if (bytes) {
                        // In byte mode the painter gets code-page bytes and a decoder back to
                        // text, as the board hands it cell texts.
                        texts.draw(p, 5, 6, toWire(text), [](QByteArrayView b) { return fromWire(b.toByteArray()); });
                    } else {
                        texts.draw(p, 5, 6, text);
                    }
                }
                {
                    QPainter p(&shaped);
                    p.setFont(font);
                    p.setPen(Qt::black);
                    // drawText takes a baseline, so adding the ascent to 6 puts the shaped text's
                    // top at the same y as draw's top-left origin.
                    p.drawText(QPointF(5, 6 + QFontMetricsF(font).ascent()), text);
                }
                // An empty box here would make the closeness check meaningless, so the shaped text
                // must leave ink first.
                QVERIFY(!inkBox(shaped).isEmpty());
                QVERIFY2(near(inkBox(drawn), inkBox(shaped)),
                    qPrintable(QStringLiteral("%1: drawn %2,%3 %4x%5, shaped %6,%7 %8x%9")
                                   .arg(bytes ? "bytes" : "text")
                                   .arg(inkBox(drawn).x())
                                   .arg(inkBox(drawn).y())
                                   .arg(inkBox(drawn).width())
                                   .arg(inkBox(drawn).height())
                                   .arg(inkBox(shaped).x())
                                   .arg(inkBox(shaped).y())
                                   .arg(inkBox(shaped).width())
                                   .arg(inkBox(shaped).height())
                                   .arg(font.family())));
                // The measured width must match the font's horizontal advance within one pixel in
                // both modes.
                const qreal width = bytes
                    ? texts.width(toWire(text), [](QByteArrayView b) { return fromWire(b.toByteArray()); })
                    : texts.width(text);
                QVERIFY(qAbs(width - QFontMetricsF(font).horizontalAdvance(text)) <= 1.0);
            }
    }

    void recordLayout()
    {
        // A row built from a stock, then serialized to check where fields land in the fixed
        // record.
        QuoteRow r = QuoteRow::forStock(stock("1600000", "600000", 1));
        r.setValue(QiLast, 12.5);
        r.setValue(QiLimitDown, 9.0);
        r.decimals = 2;
        // Sets the flash of the sub-code item so its slot in the flash array can be found at 380 +
        // 4 × 36.
        r.flash[QiSubCode] = 100;
        // The buffer is exactly one record; toBytes fills it.
        char bytes[QuoteRow::kRecordSize];
        r.toBytes(bytes);
        QCOMPARE(qFromLittleEndian<double>(bytes + 88), 12.5); // item 1 at 88 + 8 * (11 - 11)
        QCOMPARE(qFromLittleEndian<double>(bytes + 88 + 8 * 34), 9.0); // item 35 (k = 45)
        // The row's decimals are written as a 32-bit integer at offset 376.
        QCOMPARE(qFromLittleEndian<qint32>(bytes + 376), 2);
        QCOMPARE(qFromLittleEndian<qint32>(bytes + 380 + 4 * 36), 100);
        // The sub-code text starts at offset 16; six bytes cover "600000".
        QCOMPARE(QByteArray(bytes + 16, 6), QByteArray("600000"));
        // The stock kind sits at offset 68 as a 16-bit value.
        QCOMPARE(qFromLittleEndian<quint16>(bytes + 68), quint16(1));
    }

    // Each update goes to a board whose first row holds fullRecord().
    void taggedUpdate_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("item");
        QTest::addColumn<double>("expected");
        QTest::addColumn<bool>("flashes");

        // E gives the kind, A the sub-code that picks the row, N the last price; with no B the
        // divisor is 1, so N1234 stores 1234.
        QTest::newRow("N without B: divisor 1") << QByteArray("E1,A600000,N1234") << int(QiLast) << 1234.0 << true;
        // B2 divides by 100, so N1234 becomes 12.34.
        QTest::newRow("B2 divides N") << QByteArray("E1,A600000,B2,N1234") << int(QiLast) << 12.34 << true;
        QTest::newRow("B0 keeps divisor 1") << QByteArray("E1,A600000,B0,N12") << int(QiLast) << 12.0 << true;
        // N1050 sets the base 10.50, and R-50 gives 10.50 − (−0.50) = 11.00 for the previous
        // close. With R before N there is no base yet, so the page's 10.00 stays.
        QTest::newRow("R after N: base minus value")
            << QByteArray("E1,A600000,B2,N1050,R-50") << int(QiPrevClose) << 11.00 << false;
        QTest::newRow("R before N is ignored")
            << QByteArray("E1,A600000,B2,R-50,N1050") << int(QiPrevClose) << 10.00 << false;
        // H1050 works out to 10.50 − 10.50 = 0, which is not stored, so the page's high 10.80
        // stays and nothing flashes.
        QTest::newRow("a resulting 0 is not stored")
            << QByteArray("E1,A600000,B2,N1050,H1050") << int(QiHigh) << 10.80 << false;
        // O30 gives 10.50 − 0.30 = 10.20 for the open, and it flashes; U-60 gives 10.50 + 0.60 =
        // 11.10 for the limit-up, which does not flash.
        QTest::newRow("O is base minus value") << QByteArray("E1,A600000,B2,N1050,O30") << int(QiOpen) << 10.20 << true;
        QTest::newRow("U does not flash") << QByteArray("E1,A600000,B2,N1050,U-60") << int(QiLimitUp) << 11.10 << false;
        QTest::newRow("W does not flash") << QByteArray("E1,A600000,W9") << int(QiLastVolume) << 9.0 << false;
        QTest::newRow("V total volume") << QByteArray("E1,A600000,V6000") << int(QiVolume) << 6000.0 << true;
        QTest::newRow("I open interest flashes") << QByteArray("E1,A600000,I44") << int(QiOpenInterest) << 44.0 << true;
        // For kind 1 on market 1, M7 is scaled by 100 to 700; turnoverMultiplier checks the other
        // scales.
        QTest::newRow("M kind 1 market 1: hundreds") << QByteArray("E1,A600000,M7") << int(QiTurnover) << 700.0 << true;
        // Five bids below the base 10.50 become 10.48 down to 10.44; item 19 holds the fifth bid
        // price.
        QTest::newRow("a: five bids below the base")
            << QByteArray("E1,A600000,B2,N1050,a2'3'4'5'6") << 19 << 10.44 << true;
        // The first bid works out to 10.50 − 10.50 = 0, and then none of the five is stored, so
        // the fifth stays 10.45 and does not flash.
        QTest::newRow("a: first bid price 0 leaves all five")
            << QByteArray("E1,A600000,B2,N1050,a1050'3'4'5'6") << 19 << 10.45 << false;
        QTest::newRow("a: no base, no bids") << QByteArray("E1,A600000,B2,a2'3'4'5'6") << int(QiBid1) << 10.49 << false;
        // Only two values arrive, so item 15, the third bid price, keeps the page's 10.47.
        QTest::newRow("a: missing values keep theirs")
            << QByteArray("E1,A600000,B2,N1050,a2'3") << 15 << 10.47 << false;
        // The asks sit above the base: −5 gives 10.55 for item 28, the fifth ask price, equal to
        // the page's value, so nothing flashes; −7 gives 10.57, which does flash.
        QTest::newRow("c: asks") << QByteArray("E1,A600000,B2,N1050,c-9'-8'-7'-6'-5") << 28 << 10.55 << false;
        QTest::newRow("c: asks moved") << QByteArray("E1,A600000,B2,N1050,c-9'-8'-7'-6'-7") << 28 << 10.57 << true;
        // Bid volumes are stored as given; item 20, the fifth bid volume, goes from 5 to 99.
        QTest::newRow("b: bid volumes") << QByteArray("E1,A600000,b1'2'3'4'99") << 20 << 99.0 << true;
        QTest::newRow("d: ask volumes") << QByteArray("E1,A600000,d60") << int(QiAskVolume1) << 60.0 << true;
        QTest::newRow("unknown letters are ignored")
            << QByteArray("E1,A600000,Z9,x,B2,N1111") << int(QiLast) << 11.11 << true;
        // E2 does not match the row's kind 1, so the record finds no row and the last price stays
        // 10.50.
        QTest::newRow("wrong kind: no row") << QByteArray("E2,A600000,B2,N1111") << int(QiLast) << 10.50 << false;
        QTest::newRow("values before A go nowhere") << QByteArray("E1,N1111,A600000") << int(QiLast) << 10.50 << false;
        // The prefix "E1,A600000,B2,N1111,Z" is 21 bytes, so the padding makes the record exactly
        // 1024 bytes, which is skipped, while 1023 bytes is applied.
        QTest::newRow("record of 1024 bytes is skipped")
            << QByteArray("E1,A600000,B2,N1111,Z" + QByteArray(1024 - 21, '0')) << int(QiLast) << 10.50 << false;
        QTest::newRow("record of 1023 bytes is applied")
            << QByteArray("E1,A600000,B2,N1111,Z" + QByteArray(1023 - 21, '0')) << int(QiLast) << 11.11 << true;
        // The first record names a sub-code that is not on the board; the one after the ';' still
        // lands on row 0.
        QTest::newRow("second record still applies after a skipped one")
            << QByteArray("E1,A699999,N1;E1,A600000,B2,N1111") << int(QiLast) << 11.11 << true;
        // The explicit length of 25 keeps the zero byte in the payload; N2222 after it is not
        // read.
        QTest::newRow("text ends at a zero byte")
            << QByteArray("E1,A600000,B2,N1111\0N2222", 25) << int(QiLast) << 11.11 << true;
    }
    void taggedUpdate()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, item);
        QFETCH(double, expected);
        QFETCH(bool, flashes);
        makeBoard(3);
        page(fullRecord("1600000"));
        // Let the page's flashes run out first.
        for (int i = 0; i < 60; ++i) {
            m_clock += 60;
            m_board->tick();
        }
        QCOMPARE(row(0).flash[item], 0);
        update(payload);
        QCOMPARE(row(0).value(item), expected);
        // A fresh flash starts full; only its clock lowers it.
        QCOMPARE(row(0).flash[item], flashes ? 100 : 0);
    }

    void turnoverMultiplier_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("market");
        QTest::addColumn<double>("expected");
        // Kind 3, or kind 1 or 2 on market 0, scales M7 by 10000 to 70000; kind 2 on market 1 and
        // kind 4 on market 0 scale it by 100.
        QTest::newRow("index kind 3") << 3 << 1 << 70000.0;
        QTest::newRow("kind 1 market 0") << 1 << 0 << 70000.0;
        QTest::newRow("kind 2 market 0") << 2 << 0 << 70000.0;
        QTest::newRow("kind 2 market 1") << 2 << 1 << 700.0;
        QTest::newRow("futures kind 4 market 0") << 4 << 0 << 700.0;
    }
    void turnoverMultiplier()
    {
        QFETCH(int, kind);
        QFETCH(int, market);
        QFETCH(double, expected);
        m_board = std::make_unique<C_QUOTE>();
        m_board->setClientSize(QSize(800, 200));
        const STOCK_NAME s = stock("X1", "IF01", kind, market);
        m_board->SetList(&s, 1);
        // The E tag carries the stock's own kind so that the record matches the single row.
        update("E" + QByteArray::number(kind) + ",AIF01,M7");
        QCOMPARE(row(0).value(QiTurnover), expected);
    }

    void changeFollowsEveryRecord()
    {
        makeBoard(2);
        page(fullRecord("1600000"));
        // From the page: 10.50 − 10.00 = 0.50.
        QCOMPARE(row(0).value(QiChange), 0.50);
        update("E1,A600000,B2,N990");
        // The update alone recomputes the change: 9.90 − 10.00 = −0.10.
        QCOMPARE(row(0).value(QiChange), -0.10);
        // Without a previous close there is no change.
        update("E1,A600001,B2,N990");
        QCOMPARE(row(1).value(QiChange), 0.0);
    }

    void fullPage()
    {
        makeBoard(3);
        // Row 1 (1600001) is left out of the page, and 1699999 is not on the list, so its record
        // finds no row.
        page(fullRecord("1600000") + fullRecord("1600002", "9.50") + fullRecord("1699999"));
        const QuoteRow& r = row(0);
        QCOMPARE(r.decimals, 2);
        QCOMPARE(r.value(QiOpen), 10.10);
        QCOMPARE(r.value(QiHigh), 10.80);
        QCOMPARE(r.value(QiLow), 9.90);
        QCOMPARE(r.value(QiLast), 10.50);
        QCOMPARE(r.value(QiVolume), 5000.0);
        QCOMPARE(r.value(QiPrevClose), 10.00);
        QCOMPARE(r.value(QiLastVolume), 7.0);
        QCOMPARE(r.value(QiTurnover), 52500.5);
        QCOMPARE(r.value(QiLimitUp), 11.00);
        QCOMPARE(r.value(QiLimitDown), 9.00);
        QCOMPARE(r.value(QiBid1), 10.49);
        QCOMPARE(r.value(QiBidVolume1), 1.0);
        QCOMPARE(r.value(19), 10.45);
        QCOMPARE(r.value(20), 5.0);
        QCOMPARE(r.value(QiAsk1), 10.51);
        QCOMPARE(r.value(QiAskVolume1), 6.0);
        QCOMPARE(r.value(28), 10.55);
        QCOMPARE(r.value(29), 10.0);
        QCOMPARE(r.value(QiChange), 0.50);
        // Row 2 holds 1600002 at 9.50: 9.50 − 10.00 = −0.50.
        QCOMPARE(row(2).value(QiChange), -0.50);
        QCOMPARE(row(1).value(QiLast), 0.0); // not in the page
        // Changed values flash, except the previous close, the last volume,
        // the limits and the open interest.
        QCOMPARE(r.flash[QiLast], 100);
        QCOMPARE(r.flash[QiChange], 100);
        QCOMPARE(r.flash[QiPrevClose], 0);
        QCOMPARE(r.flash[QiLastVolume], 0);
        QCOMPARE(r.flash[QiLimitUp], 0);
        QCOMPARE(r.flash[QiLimitDown], 0);
    }

    void shortPageRecordKeepsTheRest_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<double>("last");
        QTest::addColumn<double>("volume");
        QTest::newRow("ends after the last price") << QByteArray("1600000,2,10.1,10.9,9.9,10.7;") << 10.7 << 5000.0;
        QTest::newRow("ends after the code") << QByteArray("1600000;") << 10.5 << 5000.0;
        QTest::newRow("no closing separator") << QByteArray("1600000,2,1,2,3,10.6,77") << 10.6 << 77.0;
        // "abc" reads as 0 for the last price, while the volume, never reached, keeps 5000.
        QTest::newRow("garbage numbers read as 0") << QByteArray("1600000,x,y,z,w,abc") << 0.0 << 5000.0;
    }
    void shortPageRecordKeepsTheRest()
    {
        QFETCH(QByteArray, record);
        QFETCH(double, last);
        QFETCH(double, volume);
        makeBoard(1);
        page(fullRecord("1600000"));
        page(record);
        QCOMPARE(row(0).value(QiLast), last);
        QCOMPARE(row(0).value(QiVolume), volume);
        // The asks lie past the end of every short record, so the first ask keeps its 10.51.
        QCOMPARE(row(0).value(QiAsk1), 10.51);
        // The change is recomputed only after a complete record.
        QCOMPARE(row(0).value(QiChange), 0.50);
    }

    void payloadsBeforeAListAreIgnored()
    {
        m_board = std::make_unique<C_QUOTE>();
        m_board->setClientSize(QSize(400, 200));
        // Columns are laid out but no list is ever set, so the board has no rows to take the
        // payloads.
        m_board->SetupColumns();
        QSignalSpy painted(m_board.get(), &C_QUOTE::painted);
        page(fullRecord("1600000"));
        update("E1,A600000,N1");
        QCOMPARE(painted.size(), 0);
        QCOMPARE(m_board->listCount(), 0);
        // The row count stays at the 2 that the board has before any list.
        QCOMPARE(m_board->rowCount(), 2);
    }

    void atMost31RowsWithRoomFor40()
    {
        // Fifty stocks with room for 40 data rows; the board still limits itself to 31.
        makeBoard(50, 40);
        QCOMPARE(m_board->visibleRowCapacity(), 31);
        const QList<QByteArray> codes = m_board->VisibleCodes().split(';');
        QCOMPARE(codes.size(), 32); // 31 codes and the empty piece after the last ';'
        // The 31st code is stock index 30.
        QCOMPARE(codes.at(30), QByteArray("1600030"));
        page(fullRecord("1600030") + fullRecord("1600031"));
        QCOMPARE(row(30).value(QiLast), 10.50);
        QCOMPARE(row(31).value(QiLast), 0.0); // room on screen, but not asked for
        // Grid row 31 is data row 30, the last row asked for; grid row 32 would be data row 31 and
        // stays empty.
        QVERIFY(!m_board->cellText(col(QiLast), 31).isEmpty());
        QVERIFY(m_board->cellText(col(QiLast), 32).isEmpty());
        // Below row 31 the image stays white.
        const int y = 32 * m_board->rowPitch() + 2;
        QCOMPARE(m_board->image().pixelColor(5, y), QColor(Qt::white));
    }

    void visibleCodesFollowTheTopRow()
    {
        makeBoard(30, 5);
        // Thirty stocks and five rows: the codes of the five rows on screen, each followed by ';'.
        QCOMPARE(m_board->VisibleCodes(), QByteArray("1600000;1600001;1600002;1600003;1600004;"));
        // Top row 11 shows stock index 10 first; SetTopRow returns true when the top row changes
        // and false when it is already there.
        QVERIFY(m_board->SetTopRow(11));
        QCOMPARE(m_board->VisibleCodes(), QByteArray("1600010;1600011;1600012;1600013;1600014;"));
        QVERIFY(!m_board->SetTopRow(11));
        // Updates go to the rows on screen only.
        update("E1,A600000,N5;E1,A600010,N6");
        // Stock 600000 is off screen now, so its update is dropped while row 10's is applied.
        QCOMPARE(row(0).value(QiLast), 0.0);
        QCOMPARE(row(10).value(QiLast), 6.0);
        // Near the end fewer rows are shown.
        QVERIFY(m_board->SetTopRow(29));
        QCOMPARE(m_board->VisibleCodes(), QByteArray("1600028;1600029;"));
    }

    void visibleCodesStayWithin256Bytes()
    {
        m_board = std::make_unique<C_QUOTE>();
        m_board->setClientSize(QSize(800, 40 * m_board->rowPitch()));
        std::vector<STOCK_NAME> list;
        list.reserve(31);
        for (int i = 0; i < 31; ++i)
            list.push_back(stock("ABCDEFGHIJKL" + QByteArray::number(i + 10), "X", 1)); // 14 + ';'
        m_board->SetList(list.data(), int(list.size()));
        const QByteArray codes = m_board->VisibleCodes();
        QVERIFY(codes.size() < C_QUOTE::kVisibleCodesCapacity);
        // 17 × 15 = 255 fits under the 256-byte capacity, and an 18th code would need 270, so the
        // list stops after whole codes.
        QCOMPARE(codes.size(), 17 * 15); // 17 whole codes fit in 255 bytes
        QVERIFY(codes.endsWith(';'));
    }

    void requestFlagWhenMoreRowsFit()
    {
        makeBoard(40, 5);
        // A fresh list with rows on screen raises the flag.
        QVERIFY(m_board->requestFlag());
        m_board->clearRequestFlag();
        // Four pitches leave the title row and three data rows, fewer than the five already asked
        // for.
        m_board->setClientSize(QSize(1400, m_board->rowPitch() * 4));
        m_board->SetupColumns();
        QVERIFY(!m_board->requestFlag()); // fewer rows: nothing new to ask for
        m_board->setClientSize(QSize(1400, m_board->rowPitch() * 9 + 3)); // a partly visible ninth row counts
        m_board->SetupColumns();
        QVERIFY(m_board->requestFlag());
        // The title row and eight whole data rows take nine pitches, the three extra pixels add a
        // partial ninth data row, and that partial row counts too.
        QCOMPARE(m_board->visibleRowCapacity(), 9);
    }

    void cellTexts_data()
    {
        QTest::addColumn<bool>("percent");
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<int>("item");
        QTest::addColumn<QByteArray>("expected"); // UTF-8, compared in the code page
        QTest::newRow("price with the row's decimals")
            << false << fullRecord("1600000") << int(QiLast) << QByteArray("    10.50");
        QTest::newRow("rise") << false << fullRecord("1600000") << int(QiChange) << QByteArray("▲  0.50");
        QTest::newRow("fall") << false << fullRecord("1600000", "9.75") << int(QiChange) << QByteArray("▼  0.25");
        QTest::newRow("no change: two blanks")
            << false << fullRecord("1600000", "10.00") << int(QiChange) << QByteArray("    0.00");
        // 0.50 over the previous close 10.00 is 5.00%, and the fall of 0.25 is −2.50%.
        QTest::newRow("rise in percent") << true << fullRecord("1600000") << int(QiChange) << QByteArray("▲ 5.00%");
        QTest::newRow("fall in percent") << true << fullRecord("1600000", "9.75") << int(QiChange)
                                         << QByteArray("▼-2.50%");
        QTest::newRow("no change in percent")
            << true << fullRecord("1600000", "10.00") << int(QiChange) << QByteArray("      0%");
        // With decimals 3, a last price of 10.5 against 10 shows the percent with three decimals:
        // 5.000%.
        QTest::newRow("three decimals, percent with 3")
            << true << QByteArray("1600000,3,1,1,1,10.5,1,10,1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0;")
            << int(QiChange) << QByteArray("▲5.000%");
        QTest::newRow("volume") << false << fullRecord("1600000") << int(QiVolume) << QByteArray("     5000");
        // The volume 12345678 shows in compact form as 1234.6 followed by the unit mark when the
        // percent switch is on.
        QTest::newRow("volume compact") << true
                                        << QByteArray("1600000,2,1,1,1,1,12345678,1,1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"
                                                      "0,0,0,0,0,0,0,0,0;")
                                        << int(QiVolume) << QByteArray(" 1234.6万");
        QTest::newRow("turnover plain") << false << fullRecord("1600000") << int(QiTurnover)
                                        << QByteArray("    52500"); // printf rounds halves to even
        // The name is padded on the left to the cell width.
        QTest::newRow("name") << false << fullRecord("1600000") << int(QiName) << QByteArray("  N600000");
        QTest::newRow("sub-code") << false << fullRecord("1600000") << int(QiSubCode) << QByteArray("600000");
    }
    void cellTexts()
    {
        QFETCH(bool, percent);
        QFETCH(QByteArray, page);
        QFETCH(int, item);
        QFETCH(QByteArray, expected);
        C_QUOTE::setQuoteItemCount(37); // with the sub-code column
        makeBoard(1);
        // The switch is set after the board is built and before the page is drawn.
        C_QUOTE::setPercentChangeDisplay(percent);
        this->page(page);
        // Grid row 1 is data row 0.
        QCOMPARE(m_board->cellText(col(item), 1), wire(expected.constData()));
    }

    void spaceReformatsTheChange()
    {
        makeBoard(1);
        page(fullRecord("1600000"));
        QCOMPARE(m_board->cellText(col(QiChange), 1), wire("▲  0.50"));
        C_QUOTE::setPercentChangeDisplay(true);
        // Space is handled and reformats the change with the percent setting now in force; Left is
        // not handled and returns false.
        QVERIFY(m_board->HandleKey(Qt::Key_Space));
        QCOMPARE(m_board->cellText(col(QiChange), 1), wire("▲ 5.00%"));
        QVERIFY(!m_board->HandleKey(Qt::Key_Left));
    }

    void unchangedPriceLeavesTheChangeCellEmpty()
    {
        makeBoard(2);
        page(fullRecord("1600000", "10.00") + fullRecord("1600001"));
        m_board->setCurrentColumn(col(QiLast)); // keep the focus frame out of the way
        // Row 1: nothing but the background; row 2 draws its mark and number.
        const QColor bg = color(C_QUOTE::kGridColor);
        // Row 1 trades at 10.00, equal to its previous close, so its change cell is nothing but
        // background, while row 2 draws its mark and number over the even-row shade.
        const QRect r = cell(QiChange, 1);
        QCOMPARE(pixelsOf(QiChange, 1, bg), r.width() * r.height() - 0);
        QVERIFY(pixelsOf(QiChange, 2, color(C_QUOTE::kEvenRowColor)) < r.width() * r.height());
    }

    void colorsOnPixels()
    {
        makeBoard(3);
        page(fullRecord("1600000") + fullRecord("1600001", "9.50"));
        // The flashes run out first so that every cell shows its resting background.
        for (int i = 0; i < 60; ++i) {
            m_clock += 60;
            m_board->tick();
        }
        // Putting the focus on the name column keeps the focus frame out of the cells being
        // checked.
        m_board->setCurrentColumn(col(QiName));
        const QColor red = color(C_QUOTE::kRisingColor);
        // Rows alternate their background.
        QCOMPARE(background(QiVolume, 1), color(C_QUOTE::kGridColor));
        QCOMPARE(background(QiVolume, 2), color(C_QUOTE::kEvenRowColor));
        QVERIFY(pixelsOf(QiLast, 1, red) > 0); // above the previous close
        QCOMPARE(pixelsOf(QiLast, 1, QColor(0, 255, 0)), 0);
        // Row 2 holds 1600001 at 9.50, below its previous close of 10.00.
        QVERIFY(pixelsOf(QiLast, 2, QColor(0, 255, 0)) > 0); // below
        QVERIFY(pixelsOf(QiPrevClose, 1, Qt::white) > 0); // equal
        QVERIFY(pixelsOf(QiVolume, 1, QColor(255, 255, 0)) > 0); // volumes yellow
        // A row without quotes draws no zero prices, but its volumes.
        QCOMPARE(pixelsOf(QiLast, 3, Qt::white), 0);
        QVERIFY(pixelsOf(QiVolume, 3, QColor(255, 255, 0)) > 0);
        // With VXAP_PICTURES set, the first rows are saved at double size for inspection.
        if (qEnvironmentVariableIsSet("VXAP_PICTURES"))
            m_board->image()
                .copy(0, 0, 720, 4 * m_board->rowPitch())
                .scaled(1440, 8 * m_board->rowPitch())
                .save(qEnvironmentVariable("VXAP_PICTURES") + "/quoteboard.png");
    }

    void limitMarks_data()
    {
        QTest::addColumn<QByteArray>("update");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        // The limit-up is 11.00, so N1100 reaches it and N1120 passes it; the cell gets a dark red
        // background and yellow text.
        QTest::newRow("at limit-up") << QByteArray("E1,A600000,B2,N1100") << QColor(128, 0, 0) << QColor(255, 255, 0);
        QTest::newRow("above limit-up") << QByteArray("E1,A600000,B2,N1120") << QColor(128, 0, 0)
                                        << QColor(255, 255, 0);
        // The limit-down from the full record is 9.00; N900 reaches it and gets a teal background
        // and lime text.
        QTest::newRow("at limit-down") << QByteArray("E1,A600000,B2,N900") << QColor(0, 128, 128) << QColor(0, 255, 0);
        // 10.99 is just under the limit-up, so the cell keeps the grid background and the rising
        // color.
        QTest::newRow("between: no mark")
            << QByteArray("E1,A600000,B2,N1099") << color(C_QUOTE::kGridColor) << color(C_QUOTE::kRisingColor);
        // The page leaves the limit-down at 0. D1100 would give 11.00 − 11.00 = 0, which is not
        // stored, and R50 makes the previous close 10.50. The last price sits at limit-up, but
        // with no limit-down known no mark is drawn.
        QTest::newRow("limit-down unknown: no mark") << QByteArray("E1,A600000,B2,N1100,D1100,R50")
                                                     << color(C_QUOTE::kGridColor) << color(C_QUOTE::kRisingColor);
    }
    void limitMarks()
    {
        QFETCH(QByteArray, update);
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        makeBoard(1);
        // Only the fields up to the limit-down are given: limit-up 11.00 and limit-down 0.
        page("1600000,2,10.10,10.80,9.90,10.50,5000,10.00,7,52500.5,11.00,0,0;");
        // The full record then sets the limit-down to 9.00 in all the cases that need it.
        if (!update.contains("D1100"))
            page(fullRecord("1600000"));
        m_board->setCurrentColumn(col(QiName));
        this->update(update);
        // The limit mark wins over the flash.
        QCOMPARE(this->background(QiLast, 1),
            background == color(C_QUOTE::kGridColor) ? this->background(QiLast, 1) : background);
        for (int i = 0; i < 60; ++i) {
            m_clock += 60;
            m_board->tick();
        }
        // After the flash has run out, the resting background is the mark or the grid color.
        QCOMPARE(this->background(QiLast, 1), background);
        QVERIFY(pixelsOf(QiLast, 1, text) > 0);
    }

    // A changed cell flashes, and its text stays readable all through the
    // flash: every text color keeps a contrast of at least 4.5:1 to the
    // flashing background, on both row shades, from the first drawing to
    // the last.
    void flashingCellsStayReadable_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("gridRow");
        QTest::addColumn<QColor>("text");
        const QColor red = color(C_QUOTE::kRisingColor);
        const QColor lime(0, 255, 0);
        QTest::newRow("rising price, odd row") << int(QiLast) << 1 << red;
        QTest::newRow("rising price, even row") << int(QiLast) << 2 << red;
        QTest::newRow("falling price, odd row") << int(QiLast) << 3 << lime;
        QTest::newRow("falling price, even row") << int(QiLast) << 4 << lime;
        QTest::newRow("rising change, even row") << int(QiChange) << 2 << red;
        QTest::newRow("falling change, even row") << int(QiChange) << 4 << lime;
        QTest::newRow("volume, even row") << int(QiVolume) << 2 << QColor(255, 255, 0);
        QTest::newRow("turnover, even row") << int(QiTurnover) << 2 << QColor(Qt::white);
    }
    void flashingCellsStayReadable()
    {
        QFETCH(int, item);
        QFETCH(int, gridRow);
        QFETCH(QColor, text);
        makeBoard(4);
        page(fullRecord("1600000") + fullRecord("1600001") + fullRecord("1600002", "9.50")
            + fullRecord("1600003", "9.50"));
        for (int i = 0; i < 60; ++i) {
            m_clock += 60;
            m_board->tick();
        }
        m_board->setCurrentColumn(col(QiName));
        // The resting background is sampled after the page's flashes have ended, so the flash can
        // be measured against it.
        const QColor rest = background(item, gridRow);
        // Each row moves a tick its way and trades.
        update("E1,A600000,B2,N1051,R51,V6000,M600;E1,A600001,B2,N1051,R51,V6000,M600;"
               "E1,A600002,B2,N949,R-51,V6000,M600;E1,A600003,B2,N949,R-51,V6000,M600;");
        QVERIFY(row(gridRow - 1).flash[item] > 0);
        QVERIFY(background(item, gridRow) != rest); // it does flash
        if (qEnvironmentVariableIsSet("VXAP_PICTURES")
            && QTest::currentDataTag() == QByteArray("rising price, odd row"))
            m_board->image()
                .copy(0, 0, 720, 5 * m_board->rowPitch())
                .scaled(1440, 10 * m_board->rowPitch())
                .save(qEnvironmentVariable("VXAP_PICTURES") + "/quoteflash.png");
        // Starts above the highest possible ratio of 21, so the first sample always lowers it.
        double lowest = 100;
        // Each 60 ms step must still draw text in its color, and the lowest contrast seen over the
        // whole flash is kept.
        while (row(gridRow - 1).flash[item] > 0) {
            QVERIFY(pixelsOf(item, gridRow, text) > 0);
            lowest = std::min(lowest, contrast(background(item, gridRow), text));
            m_clock += 60;
            QVERIFY(m_board->tick());
        }
        // Once the flash has ended the cell returns to its resting background.
        QCOMPARE(background(item, gridRow), rest);
        QVERIFY2(lowest >= 4.5, qPrintable(QStringLiteral("contrast %1:1").arg(lowest, 0, 'f', 2)));
        if (qEnvironmentVariableIsSet("VXAP_CONTRAST"))
            qInfo("lowest contrast while flashing: %.2f:1", lowest);
    }

    void flashFadesOnTheClock()
    {
        makeBoard(1);
        page(fullRecord("1600000"));
        for (int i = 0; i < 60; ++i) {
            m_clock += 60;
            m_board->tick();
        }
        m_board->setCurrentColumn(col(QiName));
        const QColor base = color(C_QUOTE::kGridColor);
        // After the page's flash has ended, the volume cell shows the plain grid color.
        QCOMPARE(background(QiVolume, 1), base);
        // 6000 differs from the page's 5000, so the volume flashes at full strength.
        update("E1,A600000,V6000");
        QCOMPARE(row(0).flash[QiVolume], 100);
        // The background turns blue by two thirds of the flash.
        QCOMPARE(background(QiVolume, 1), QColor(base.red(), base.green(), base.blue() + 66));
        // Frames in between draw it again but do not lower it ...
        for (int i = 0; i < 5; ++i) {
            m_clock += 11;
            QVERIFY(!m_board->tick());
        }
        // ... nor does anything before 60 ms.
        m_clock += 4;
        QVERIFY(!m_board->tick());
        QCOMPARE(row(0).flash[QiVolume], 100);
        // The 60th millisecond takes one step: the flash falls from 100 to 98 and the blue offset
        // from 66 to 65.
        m_clock += 1;
        QVERIFY(m_board->tick());
        QCOMPARE(row(0).flash[QiVolume], 98);
        QCOMPARE(background(QiVolume, 1), QColor(base.red(), base.green(), base.blue() + 65));
        // 49 more steps bring it to 0 and the plain background back.
        for (int i = 0; i < 49; ++i) {
            m_clock += 60;
            QVERIFY(m_board->tick());
        }
        QCOMPARE(row(0).flash[QiVolume], 0);
        QCOMPARE(background(QiVolume, 1), base);
        // A repaint of an unchanged board touches no pixel.
        QSignalSpy painted(m_board.get(), &C_QUOTE::painted);
        m_clock += 60;
        QVERIFY(m_board->tick());
        QCOMPARE(painted.size(), 0);
    }

    void blankColumnsForUnknownItems()
    {
        // Items 37 and 120 have no display, so their columns stay blank; items 1 and 2 show the
        // last price and the change.
        C_QUOTE::setQuoteItemOrder({ 1, 37, 2, 120 });
        C_QUOTE::setQuoteItemCount(5);
        makeBoard(1);
        page(fullRecord("1600000"));
        // Column 0 plus the four listed items.
        QCOMPARE(m_board->columnCount(), 5);
        // Unknown items get a four-blank title and an empty data cell.
        QCOMPARE(m_board->cellText(2, 0), QByteArray("    "));
        QCOMPARE(m_board->cellText(4, 0), QByteArray("    "));
        QCOMPARE(m_board->cellText(2, 1), QByteArray());
        QCOMPARE(m_board->cellText(3, 1), wire("▲  0.50"));
        QCOMPARE(m_board->cellText(1, 0), wire("   现价  "));
    }

    void selectionHintAndTitleCell()
    {
        makeBoard(3);
        // Selection is counted from 1; the title cell of column 0 shows the selected sub-code
        // after a blank.
        QCOMPARE(m_board->selectedRow(), 1);
        QCOMPARE(m_board->cellText(0, 0), QByteArray(" 600000"));
        m_board->selectRow(3);
        QCOMPARE(m_board->cellText(0, 0), QByteArray(" 600002"));
        QCOMPARE(m_board->selectionHint(), wire("目前选取商品代号为 600002"));
        m_board->selectRow(99);
        // A row number past the list leaves the selection at 3.
        QCOMPARE(m_board->selectedRow(), 3);
    }

    void selectedStockComesFromTheTable()
    {
        // A paged table (kind, market, group, decimals, sub-code, name).
        StockNameTable table(true);
        const QByteArray pageText = "2,1,0,1\x01"
                                    "1,1,0,2,600000,AAAA\x01"
                                    "1,1,0,2,600001,BBBB\x01";
        // The sub-codes 600000 and 600001 are in the table; 600002 is not.
        QCOMPARE(table.LoadStockNamesPaged(pageText.constData(), int(pageText.size()), 1, {}),
            StockNameTable::LoadOutcome::Completed);
        makeBoard(3); // the third row's stock is not in the table
        m_board->setStockTable(&table);
        // Row 2 is stock 600001, which the table knows by the name BBBB.
        m_board->selectRow(2);
        const std::optional<STOCK_NAME> found = m_board->SelectedStock();
        QVERIFY(found.has_value());
        QCOMPARE(found->subCodeText(), QByteArray("600001"));
        QCOMPARE(found->nameText().left(4), QByteArray("BBBB"));
        m_board->selectRow(3);
        QVERIFY(!m_board->SelectedStock().has_value());
        // Without a table no stock is reported, even for a row whose stock was found before.
        m_board->setStockTable(nullptr);
        m_board->selectRow(1);
        QVERIFY(!m_board->SelectedStock().has_value());
    }

    void boardFileRoundTrip()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("work");
        makeBoard(3);
        m_board->setDataFolder(folder);
        // Window number 3 makes the board write C_WIN3 in the data folder.
        m_board->SetWindowNumber(3);
        m_board->setSaveInfo(true);
        page(fullRecord("1600000") + fullRecord("1600002", "9.50"));
        m_board.reset(); // saves
        QFile file(folder + "/C_WIN3");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // A 12-byte header, an 8-byte stamp and a 4-byte row count, followed by one 824-byte
        // record for each of the three listed rows, the unquoted row 1 included.
        QCOMPARE(bytes.size(), 12 + 3 * 824);
        QCOMPARE(qFromLittleEndian<double>(bytes.constData()), 1.04);
        QCOMPARE(qFromLittleEndian<qint32>(bytes.constData() + 8), 3);
        // Row 0's last price lies at offset 88 of its record, as in recordLayout.
        QCOMPARE(qFromLittleEndian<double>(bytes.constData() + 12 + 88), 10.50);

        auto restored = std::make_unique<C_QUOTE>();
        restored->setClientSize(QSize(1400, 200));
        restored->setDataFolder(folder);
        // In offline mode, setting the window number loads the saved file, and the restored board
        // takes its list of three from it.
        restored->setOfflineMode(true);
        restored->SetWindowNumber(3);
        QCOMPARE(restored->listCount(), 3);
        // Row 2 keeps the 9.50 it was saved with.
        QCOMPARE(restored->row(2)->value(QiLast), 9.50);
        QCOMPARE(restored->row(0)->stock.subCodeText(), QByteArray("600000"));
        QCOMPARE(restored->row(0)->flash[QiLast], 0); // nothing just changed in a replay
        QCOMPARE(restored->cellText(col(QiLast), 1), QByteArray("    10.50"));
    }

    void boardFilesThatAreNotTaken_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // A valid image of two rows that each case then breaks in one place.
        QByteArray good = quoteBoardBytes(std::vector<QuoteRow>(2, QuoteRow::forStock(stock("1", "1", 1))));
        QByteArray stamp = good;
        // Stamp 1.03 instead of 1.04.
        qToLittleEndian<double>(1.03, stamp.data());
        QByteArray count = good;
        // The header claims 3 rows while only 2 follow.
        qToLittleEndian<qint32>(3, count.data() + 8);
        QByteArray negative = good;
        qToLittleEndian<qint32>(-1, negative.data() + 8);
        QTest::newRow("other stamp") << stamp;
        QTest::newRow("count beyond the rows") << count;
        QTest::newRow("negative count") << negative;
        QTest::newRow("one byte short") << good.chopped(1);
        QTest::newRow("one byte over") << good + 'x';
        // Eleven bytes cannot even hold the 12-byte header.
        QTest::newRow("header only, short") << good.left(11);
    }
    void boardFilesThatAreNotTaken()
    {
        QFETCH(QByteArray, bytes);
        // The parser rejects each broken image on its own before the board sees it.
        QVERIFY(!parseQuoteBoard(bytes).has_value());
        QTemporaryDir dir;
        QFile file(dir.filePath("WIN1"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // This test runs under the second edition set and writes the broken bytes as WIN1.
        setEditions(parseEditionSwitches({ "vxap", "TAIWAN" }, "zh_TW"));
        makeBoard(2);
        m_board->setDataFolder(dir.path());
        m_board->setOfflineMode(true);
        m_board->SetWindowNumber(1);
        QCOMPARE(m_board->listCount(), 2); // the list it had
        QCOMPARE(m_board->row(0)->stock.subCodeText(), QByteArray("600000"));
    }

    void noSaveWithoutTheSwitch()
    {
        // setSaveInfo is never called, so destroying the board must leave no C_WIN2 file.
        QTemporaryDir dir;
        makeBoard(1);
        m_board->setDataFolder(dir.path());
        m_board->SetWindowNumber(2);
        m_board.reset();
        QVERIFY(!QFile::exists(dir.filePath("C_WIN2")));
    }
};

// Builds the application's main function to run every private slot as a test.
QTEST_MAIN(tst_QuoteBoard)
#include "tst_quoteboard.moc"
