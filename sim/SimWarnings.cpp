/*
 * Parses a warning list into entries and checks each entry against the simulated market's current
 * quote and day-bar signal. setList replaces all the entries, which clears their fired bits. Each
 * call to evaluate builds one alert for every condition that is requested, holds now and has not
 * fired yet, and then sets its bit. After that the same condition stays silent until the next
 * setList. Entry prices are converted into the quote's integer units using the quote's decimals.
 */
#include "sim/SimWarnings.h"

#include "sim/SimDayBars.h"
#include "sim/SimMarket.h"

#include <cmath>

namespace vxap::sim {

namespace {

// One bit per condition in an entry's flags and fired masks; each bit pairs with one row of the
// checks table in evaluate.
constexpr quint32 kMaxHigh = 1;
constexpr quint32 kMinLow = 2;
constexpr quint32 kBuy = 4;
constexpr quint32 kSell = 8;
constexpr quint32 kFundus = 16;
constexpr quint32 kHead = 32;
constexpr quint32 kOverDown = 64;
constexpr quint32 kOverUp = 128;
// With a previous close of 10000 units, over-down holds at a last price of 9500 or less and
// over-up at 10500 or more.
constexpr double kOverMove = 0.05; // a move of 5 % from the previous close

// A price text in units of 10^-decimals; false when it is no number.
bool scaledPrice(const QByteArray& text, int decimals, qint64& out)
{
    // Example: "12.5" with decimals 2 gives 1250. Non-numbers, infinities, NaN and magnitudes over
    // 1e12 are refused and leave out unchanged.
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > 1e12)
        return false;
    out = qint64(std::llround(value * std::pow(10.0, decimals)));
    return true;
}

QByteArray priceText(qint64 price, int decimals)
{
    // The reverse of scaledPrice, for display: 1250 with decimals 2 gives "12.50".
    return QByteArray::number(double(price) / std::pow(10.0, decimals), 'f', decimals);
}

} // namespace

void SimWarnings::setList(QByteArrayView body)
{
    m_entries.clear();
    // The text after a final ';' is an empty record; it fails the field count below and is
    // skipped.
    for (const QByteArray& record : body.toByteArray().split(';')) {
        if (m_entries.size() >= kCapacity)
            break;
        const QList<QByteArray> fields = record.split(',');
        bool ok = false;
        const uint flags = fields.value(1).toUInt(&ok);
        // A record is dropped when it does not have exactly four fields, when its flags are not an
        // unsigned number, or when its code is empty or 16 bytes or longer.
        if (fields.size() != 4 || !ok || fields.at(0).isEmpty() || fields.at(0).size() >= 16)
            continue;
        // "0" marks an empty high or low; an empty text fails scaledPrice, so that price check can
        // never hold.
        const auto value = [](const QByteArray& text) { return text == "0" ? QByteArray() : text; };
        m_entries.append({ fields.at(0), flags, value(fields.at(2)), value(fields.at(3)), 0 });
    }
}

QList<QByteArray> SimWarnings::evaluate(SimMarket& market, SimEdition edition)
{
    QList<QByteArray> alerts;
    for (Entry& entry : m_entries) {
        const SimQuote* quote = market.quote(entry.code);
        // A stock the market does not know, or one without a positive last price, raises nothing
        // and keeps its fired bits.
        if (!quote || quote->last <= 0)
            continue;
        const SimQuote q = *quote; // the day bars below may step the market's tables
        char signal = 0;
        // The signal is the first letter of the second-to-last day bar; with fewer than two bars,
        // or no letters, all four signal checks fail.
        if (const QList<SimDayBar>* bars = market.dayBars(q.kind, q.subCode); bars && bars->size() >= 2) {
            const QByteArray& letters = bars->at(bars->size() - 2).signals;
            signal = letters.isEmpty() ? 0 : letters.front();
        }
        const auto text = [edition](const char16_t* traditional, const char16_t* simplified) {
            return editionText(edition, QStringView(traditional), QStringView(simplified));
        };
        qint64 high = 0;
        qint64 low = 0;
        const QByteArray last = priceText(q.last, q.decimals);
        struct Check {
            quint32 flag;
            bool holds;
            QByteArray what;
        };
        const Check checks[] = {
            { kMaxHigh, scaledPrice(entry.high, q.decimals, high) && q.last >= high,
                text(u"現價 ", u"现价 ") + last + text(u" 高於或等於 ", u" 高于或等于 ") + entry.high },
            { kMinLow, scaledPrice(entry.low, q.decimals, low) && q.last <= low,
                text(u"現價 ", u"现价 ") + last + text(u" 低於或等於 ", u" 低于或等于 ") + entry.low },
            { kBuy, signal == 'B' || signal == 'A', text(u"出現參考買進訊號", u"出现参考买进讯号") },
            { kSell, signal == 'S' || signal == 'P', text(u"出現參考賣出訊號", u"出现参考卖出讯号") },
            { kFundus, signal == 'F', text(u"可能底部", u"可能底部") },
            { kHead, signal == 'H', text(u"可能頭部", u"可能头部") },
            { kOverDown, q.previousClose > 0 && double(q.last) <= double(q.previousClose) * (1 - kOverMove),
                text(u"可能超跌", u"可能超跌") },
            { kOverUp, q.previousClose > 0 && double(q.last) >= double(q.previousClose) * (1 + kOverMove),
                text(u"可能超漲", u"可能超涨") },
        };
        for (const Check& check : checks) {
            // A condition that stops holding and then holds again does not alert a second time,
            // because fired is cleared only when setList builds new entries.
            if (!(entry.flags & check.flag) || (entry.fired & check.flag) || !check.holds)
                continue;
            entry.fired |= check.flag;
            alerts.append(QByteArray(1, char(27)) + entry.code + ' ' + text(u"警示：", u"警示：") + check.what);
        }
    }
    return alerts;
}

} // namespace vxap::sim
