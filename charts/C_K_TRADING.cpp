/*
 * Builds the performance grid texts from the day bars held in m_data. Each load passes its payload
 * to that store, then afterLoad lets the store derive its marks, rebuilds the rows and, while
 * saving is on, writes the day cache. Rebuild refreshes the market description first, fills the
 * per-bar columns 0 and 6 to 9, then replays the trading book into columns 1 to 5 and writes the
 * running total into row 1. The method comes from the registry at construction, and every method
 * change rebuilds the rows.
 */
#include "charts/C_K_TRADING.h"

#include "foundation/C_REGISTER.h"
#include "foundation/ChineseConvert.h"
#include "foundation/EditionText.h"

#include <algorithm>
#include <cstdio>

namespace vxap {

namespace {

// Registry value name shared by loadStoredMethod and storeMethod.
constexpr char kMethodValue[] = "GainCalcMode";

// A Traditional source text in the edition's characters and code page.
QByteArray edition(const char* traditional, bool simplified)
{
    const QString text = QString::fromUtf8(traditional);
    return toCodePage(simplified ? toSimplified(text) : text, simplified);
}

// fmt must take exactly one double; snprintf cuts longer output to 63 characters.
QByteArray format(const char* fmt, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, fmt, value);
    return QByteArray(text);
}

QByteArray quantityText(int q)
{
    char text[16];
    std::snprintf(text, sizeof text, "%4d", q);
    return QByteArray(text);
}

} // namespace

// Members are initialised in declaration order, so m_data exists before m_method reads the
// registry; with no bars yet, Rebuild leaves only the title row.
C_K_TRADING::C_K_TRADING(bool simplifiedEdition)
    : m_simplified(simplifiedEdition)
    , m_data(nullptr, simplifiedEdition)
    , m_method(loadStoredMethod())
{
    m_market.simplifiedEdition = simplifiedEdition;
    Rebuild();
}

// The text is trimmed before it is parsed: " 4 " gives 4, "6" is out of range and gives 2, and a
// non-number or a missing value also gives 2.
int C_K_TRADING::methodFromSetting(const std::optional<QString>& text)
{
    if (!text)
        return kDefaultMethod;
    bool ok = false;
    const int m = text->trimmed().toInt(&ok);
    return ok && m >= 0 && m < kMethodCount ? m : kDefaultMethod;
}

int C_K_TRADING::loadStoredMethod()
{
    // Reads from the machine root, while storeMethod writes through a default-constructed
    // C_REGISTER.
    const C_REGISTER reg(QString(), RegistryRoot::LocalMachine, true);
    return methodFromSetting(reg.readString(QString::fromLatin1(kMethodValue)));
}

void C_K_TRADING::storeMethod(int index)
{
    C_REGISTER reg;
    reg.writeString(QString::fromLatin1(kMethodValue), QString::number(index));
}

QString C_K_TRADING::methodText(int index, bool simplifiedEdition)
{
    static const char* const kTexts[kMethodCount] = {
        "1.以決策或開盤價買賣10張,買進量分別為7,2,1,賣出訊息時全數賣出",
        "2.以決策或開盤價買賣10張,買進量分別為8,2,賣出訊息時全數賣出",
        "3.以決策或開盤價買賣10張,買進訊息時全數買進,賣出訊息時全數賣出",
        "4.以中間價買賣10張,買進量分別為7,2,1,賣出訊息時全數賣出",
        "5.以中間價買賣10張,買進量分別為8,2,賣出訊息時全數賣出",
        "6.以中間價買賣10張,買進訊息時全數買進,賣出訊息時全數賣出",
    };
    // An out-of-range index gives an empty string.
    if (index < 0 || index >= kMethodCount)
        return {};
    const QString text = QString::fromUtf8(kTexts[index]);
    return simplifiedEdition ? toSimplified(text) : text;
}

void C_K_TRADING::setMethod(int index)
{
    // An out-of-range index is ignored and keeps both the method and the rows.
    if (index < 0 || index >= kMethodCount)
        return;
    m_method = index;
    Rebuild();
}

C_K_TRADING::Row C_K_TRADING::titles(bool simplifiedEdition)
{
    static const char* const kTitles[kColumns] = { "  日  期  ", "(總)獲利", "買 進 價", "買量", "賣 出 價", "賣量",
        "決 策 價", "導 航 價", " 狀  態 ", "多空值" };
    Row row;
    for (int c = 0; c < kColumns; ++c)
        row[std::size_t(c)] = edition(kTitles[c], simplifiedEdition);
    return row;
}

QByteArray C_K_TRADING::stateText(double close, double decision, double navigation, bool simplifiedEdition)
{
    // The first half of the label follows close against the decision price, and the second half
    // close against the navigation price; equality counts as the upper side.
    const char* text = close >= decision ? (close >= navigation ? "中多短多" : "中空短多")
                                         : (close >= navigation ? "中多短空" : "中空短空");
    return edition(text, simplifiedEdition);
}

QString C_K_TRADING::stockText() const
{
    return fromCodePage(m_data.displayCode(), m_simplified) + QLatin1Char(' ')
        + fromCodePage(m_data.displayName(), m_simplified).trimmed();
}

void C_K_TRADING::updateMarket()
{
    const STOCK_NAME& stock = m_data.stock();
    QByteArray code = m_data.displayCode();
    // Falls back to the record's own code when the store has no display code.
    if (code.isEmpty())
        code = stock.codeText();
    m_market.simplifiedEdition = m_simplified;
    m_market.code = code;
    m_market.kind = stock.kind;
    m_market.subKind = stock.market;
    m_market.warrantLike = m_data.isWarrantLike();
    m_market.codeClass = m_simplified ? codeClassOf(stock.codeText()) : 0;
    // Simplified: every kind other than 1 and 2 counts as futures; Traditional: only a code that
    // starts with an ASCII letter does.
    if (m_simplified)
        m_market.futures = stock.kind != 1 && stock.kind != 2;
    else
        m_market.futures
            = !code.isEmpty() && ((code[0] >= 'A' && code[0] <= 'Z') || (code[0] >= 'a' && code[0] <= 'z'));
}

void C_K_TRADING::Rebuild()
{
    updateMarket();
    const std::span<const DayBar> bars = m_data.bars();
    const int n = int(bars.size());
    // There are n+1 rows and bar i goes to row n-i, so the newest bar lands in row 1: with n=3,
    // bar 2 goes to row 1 and bar 0 to row 3.
    m_rows.assign(std::size_t(n) + 1, Row {});
    m_rows[0] = titles(m_simplified);
    // For example, 2 decimals give "%8.2f".
    const QByteArray priceFormat = "%8." + QByteArray::number(m_data.decimals()) + 'f';
    const auto price = [&](double p) { return format(priceFormat.constData(), p); };
    const auto rowOf = [n](int bar) { return std::size_t(n - bar); };

    for (int i = 0; i < n; ++i) {
        const DayBar& b = bars[std::size_t(i)];
        // Copies, not references: the record is packed.
        const double close = b.close;
        // The negated test also catches NaN; such bars keep columns 0 and 6 to 9 empty, but the
        // book may still fill their other cells.
        if (!(close > 0))
            continue;
        Row& row = m_rows[rowOf(i)];
        // The date field may lack a terminator, so strnlen stops at the field size.
        row[0] = QByteArray(b.dateText, qsizetype(strnlen(b.dateText, DayBar::kDateTextSize)));
        row[6] = price(b.decisionPrice);
        row[7] = price(b.navigationPrice);
        row[8] = stateText(close, b.decisionPrice, b.navigationPrice, m_simplified);
        // With energy 5, average 3, move 1, closeToDecision 2 and close 50, the result is 5-3+1+4
        // = 7, shown as "  7.00".
        const double longShort = b.storageEnergy - b.storageAverage + b.storageMove + b.closeToDecision / close * 100;
        row[9] = format("%6.2f", longShort);
    }

    // The book lists only bars with a trade, and its entries fill cells of rows already laid out.
    const TradingBook book = runTradingBook(bars, m_method, m_market);
    for (const TradingEntry& e : book.entries) {
        Row& row = m_rows[rowOf(e.bar)];
        if (e.profit)
            row[1] = format("%8.1f", *e.profit);
        if (e.buyQuantity > 0) {
            row[2] = price(e.buyPrice);
            row[3] = quantityText(e.buyQuantity);
        }
        if (e.sellQuantity > 0) {
            row[4] = price(e.sellPrice);
            row[5] = quantityText(e.sellQuantity);
        }
    }
    m_total = book.total;
    // Overwrites the newest bar's own profit cell with the whole total, with no decimals.
    if (n >= 1)
        m_rows[1][1] = format("%8.0f", m_total);
}

void C_K_TRADING::afterLoad()
{
    // The marks come from the bars: the store derives them without drawing.
    m_data.RedrawChart();
    Rebuild();
    // Runs after Rebuild, so the cache is written even when the grid is empty.
    if (m_saveInfo)
        m_data.SaveDayCache();
}

void C_K_TRADING::LoadDayData(const char* payload, int length, QByteArrayView windowCode)
{
    m_data.LoadDayFull(payload, length, windowCode);
    afterLoad();
}

void C_K_TRADING::LoadExtraData(const char* payload, int length, QByteArrayView windowCode)
{
    m_data.UpdateDayLive(payload, length, windowCode);
    afterLoad();
}

void C_K_TRADING::LoadDecisionData(const char* payload, int length, int lead, const STOCK_NAME& stock)
{
    // Any lead other than 20 or 10 returns without a rebuild or a cache write.
    if (lead == 20)
        m_data.SetProfitValuesCoded(payload, length);
    else if (lead == 10)
        m_data.LoadDayCoded(payload, length, lead, stock);
    else
        return;
    afterLoad();
}

void C_K_TRADING::SetProfitValues(const char* payload, int length)
{
    m_data.SetProfitValues(payload, length);
    afterLoad();
}

void C_K_TRADING::LoadEnergyValues(const char* payload, int length)
{
    m_data.LoadEnergyValues(payload, length);
    afterLoad();
}

} // namespace vxap
