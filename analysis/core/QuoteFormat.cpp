/*
 * Turns a quote row's items into fixed-width cell texts in the edition's code page.
 * quoteItemFormat sorts each item number into a kind; formatQuoteCell picks the text for that kind
 * and right-aligns it, and quoteCellShowsText reads a formatted text back to decide whether it is
 * worth drawing. Titles and the up and down marks are converted from UTF-8 once per edition and
 * kept in function statics.
 */
#include "analysis/core/QuoteFormat.h"

#include "analysis/core/QuotePayload.h"

#include "foundation/EditionText.h"
#include "foundation/TextHelpers.h"

#include <QList>

#include <array>
#include <cmath>
#include <cstdio>

namespace vxap {

namespace {

// One title in the two editions' scripts, as UTF-8 text converted to the code page when first
// needed.
struct TitlePair {
    const char* traditional;
    const char* simplified;
};

// The blanks are part of the titles: they set each column's width.
constexpr std::array<TitlePair, QiCount> kTitles = { {
    { " 股票名稱", " 股票名称" },
    { "   現價  ", "   现价  " },
    { "  漲跌  ", "  涨跌  " },
    { " 現量 ", " 现量 " },
    { "  成交量 ", "  成交量 " },
    { "   最高  ", "   最高  " },
    { "   最低  ", "   最低  " },
    { "   開盤  ", "   开盘  " },
    { "   昨收  ", "   昨收  " },
    { " 買一價 ", " 买一价 " },
    { " 賣一價 ", " 卖一价 " },
    { "  總金額 ", "  总金额 " },
    { "買一量", "买一量" },
    { " 買二價 ", " 买二价 " },
    { "買二量", "买二量" },
    { " 買三價 ", " 买三价 " },
    { "買三量", "买三量" },
    { " 買四價 ", " 买四价 " },
    { "買四量", "买四量" },
    { " 買五價 ", " 买五价 " },
    { "買五量", "买五量" },
    { "賣一量", "卖一量" },
    { " 賣二價 ", " 卖二价 " },
    { "賣二量", "卖二量" },
    { " 賣三價 ", " 卖三价 " },
    { "賣三量", "卖三量" },
    { " 賣四價 ", " 卖四价 " },
    { "賣四量", "卖四量" },
    { " 賣五價 ", " 卖五价 " },
    { "賣五量", "卖五量" },
    { "未平倉", "未平仓" },
    { "  均價", "  均价" },
    { "總買量", "总买量" },
    { "總賣量", "总卖量" },
    { "  漲停價 ", "  涨停价 " },
    { "  跌停價 ", "  跌停价 " },
    { "代  號", "代  号" },
} };

constexpr const char* kBlankTitle = "    ";

const QList<QByteArray>& titles(bool simplified)
{
    // Entries are taken in kTitles order, so the title of item n is entry n; that order must
    // follow the item numbers.
    static const auto make = [](bool s) {
        QList<QByteArray> list;
        for (const TitlePair& t : kTitles)
            list.append(toCodePage(QString::fromUtf8(s ? t.simplified : t.traditional), s));
        return list;
    };
    static const QList<QByteArray> traditionalTitles = make(false);
    static const QList<QByteArray> simplifiedTitles = make(true);
    return simplified ? simplifiedTitles : traditionalTitles;
}

// "▲", "▼" in the code page: two bytes in both Big5 and GBK.
const QByteArray& mark(bool up, bool simplified)
{
    static const QByteArray upT = toCodePage(QStringLiteral("▲"), false);
    static const QByteArray downT = toCodePage(QStringLiteral("▼"), false);
    static const QByteArray upS = toCodePage(QStringLiteral("▲"), true);
    static const QByteArray downS = toCodePage(QStringLiteral("▼"), true);
    if (simplified)
        return up ? upS : downS;
    return up ? upT : downT;
}

QByteArray rightAligned(const QByteArray& text, int width)
{
    if (text.size() >= width)
        return text;
    return QByteArray(width - text.size(), ' ') + text;
}

QByteArray printed(const char* format, int decimals, double value)
{
    char buffer[64];
    // snprintf returns the length it wanted, or a negative number on error; the bound keeps the
    // copy inside the buffer and turns an error into an empty text.
    const int n = std::snprintf(buffer, sizeof buffer, format, decimals, value);
    return QByteArray(buffer, qBound(0, n, int(sizeof buffer) - 1));
}

// Whole numbers and fixed-point texts of the values a board can hold; the
// parsers keep every value below 1e15, so these never grow long.
QByteArray fixed(double value, int decimals)
{
    return printed("%.*f", decimals, value);
}

QByteArray changeText(const QuoteRow& row, bool percentChange, bool simplified)
{
    const double change = row.value(QiChange);
    const double previous = row.value(QiPrevClose);
    // No change gives two blanks, the same byte width as a mark, so the numbers line up.
    QByteArray text = change > 0 ? mark(true, simplified) : change < 0 ? mark(false, simplified) : QByteArray("  ");
    const int decimals = quoteDecimals(row);
    // Example with 2 decimals: change -0.5 prints as the down mark followed by "  0.50".
    if (!percentChange)
        return text + printed("%6.*f", decimals, std::fabs(change));
    // A zero previous close would divide by zero, so it prints 0% like no change.
    if (change == 0 || previous == 0)
        return text + "    0%";
    // Example: change 1.5 on previous close 30 gives 5.00%; rows with more than 2 decimals get 3
    // in the percent.
    return text + printed("%5.*f", decimals > 2 ? 3 : 2, change * 100.0 / previous) + '%';
}

} // namespace

QuoteFormatKind quoteItemFormat(int item)
{
    // Name, sub-code and change are decided first; any other number outside 0..QiCount-1 is blank,
    // and the rest are price or volume.
    switch (item) {
    case QiName:
    case QiSubCode:
        return QuoteFormatKind::Text;
    case QiChange:
        return QuoteFormatKind::Change;
    default:
        break;
    }
    if (item < 0 || item >= QiCount)
        return QuoteFormatKind::Blank;
    return isQuotePriceItem(item) ? QuoteFormatKind::Price : QuoteFormatKind::Volume;
}

bool isQuotePriceItem(int item)
{
    switch (item) {
    case QiLast:
    case QiHigh:
    case QiLow:
    case QiOpen:
    case QiPrevClose:
    case QiBid1:
    case QiAsk1:
    // The second to fifth bid prices (13..19) and ask prices (22..28), the same item numbers the
    // payload parser stores them in.
    case 13:
    case 15:
    case 17:
    case 19:
    case 22:
    case 24:
    case 26:
    case 28:
    case QiLimitUp:
    case QiLimitDown:
        return true;
    default:
        return false;
    }
}

bool isQuoteVolumeColorItem(int item)
{
    // Turnover (11) and the average price (31) are shown as whole numbers
    // but in white.
    return quoteItemFormat(item) == QuoteFormatKind::Volume && item != QiTurnover && item != QiAverage;
}

QByteArray quoteTitle(int item, bool simplifiedEdition)
{
    if (item < 0 || item >= QiCount)
        return kBlankTitle;
    return titles(simplifiedEdition).at(item);
}

int quoteDecimals(const QuoteRow& row)
{
    return qBound(0, int(row.decimals), 9);
}

QByteArray formatQuoteCell(const QuoteRow& row, int item, int width, bool percentChange, bool simplifiedEdition)
{
    QByteArray text;
    switch (quoteItemFormat(item)) {
    case QuoteFormatKind::Blank:
        // Blank items get an empty text, not blanks of the width.
        return QByteArray();
    case QuoteFormatKind::Text:
        text = item == QiName ? row.stock.nameText() : row.stock.subCodeText();
        break;
    case QuoteFormatKind::Price:
        text = fixed(row.value(item), quoteDecimals(row));
        break;
    case QuoteFormatKind::Change:
        text = changeText(row, percentChange, simplifiedEdition);
        break;
    case QuoteFormatKind::Volume:
        // Only volume and turnover switch to the abbreviated form with the percent toggle; other
        // volume items stay whole numbers.
        if (percentChange && (item == QiVolume || item == QiTurnover))
            text = AbbreviateNumber(row.value(item), simplifiedEdition ? Edition::Simplified : Edition::Traditional);
        else
            text = fixed(row.value(item), 0);
        break;
    }
    // No truncation: a text wider than the cell widens it.
    return rightAligned(text, width);
}

bool quoteCellShowsText(int item, const QByteArray& text)
{
    // Trimming first means an empty or all-blank cell never shows.
    if (text.trimmed().isEmpty())
        return false;
    switch (quoteItemFormat(item)) {
    case QuoteFormatKind::Blank:
        return false;
    case QuoteFormatKind::Text:
    case QuoteFormatKind::Volume:
        return true;
    case QuoteFormatKind::Change: {
        // The mark is a two-byte character (or two blanks) before the number.
        const QByteArray t = text.trimmed();
        // After trimming, a leading byte of 0x80 or more can only be the first byte of a two-byte
        // mark; the two blanks of an unchanged row are already gone.
        const bool marked = !t.isEmpty() && quint8(t[0]) >= 0x80;
        // Example: an unchanged percent cell trims to "0%", has no mark and reads as 0, so it
        // stays hidden.
        return quoteDecimalNumber(QByteArrayView(t).sliced(marked ? qMin<qsizetype>(2, t.size()) : 0)) != 0;
    }
    case QuoteFormatKind::Price:
        // A price cell whose number reads as 0 is not drawn, whatever its decimals.
        return quoteDecimalNumber(text) != 0;
    }
    return false;
}

} // namespace vxap
