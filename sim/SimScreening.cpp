/*
 * Judges stock-screening conditions against the simulated market. A condition is parenthesised
 * clauses joined by & and |. Reader parses it in one pass and judges each clause either by
 * comparing value letters or by testing an event letter. Values for day 0 come from the live quote
 * and others from MD5-based hashes around the previous close. answer runs one condition over every
 * ordinary stock and returns the codes that pass.
 */
#include "sim/SimScreening.h"

#include "sim/SimMarket.h"

#include <QCryptographicHash>

#include <cctype>
#include <cstring>
#include <optional>

namespace vxap::sim {

namespace {

// Sample conditions, one written into each slot of the user data block.
constexpr const char* kSamples[] = { "(C0>O1)&(B0)", "(C0>n10)|(V0>V1)", "(Y0>n3)&(E0>E1)" };

struct Reference {
    const char* condition;
    const char16_t* traditional;
    const char16_t* simplified;
};
constexpr Reference kReferences[] = {
    { "(C0>O1)&(B0)", u"今日收盤高於前一日開盤且今日有買進訊號", u"今日收盘高于前一日开盘且今日有买进讯号" },
    { "(C0>C1)&(V0>V1)", u"價漲量增", u"价涨量增" },
    { "(f0)|(f1)", u"近兩日出現底部", u"近两日出现底部" },
    { "(d0<C0)&(c0)", u"收盤站上決策價且持續多", u"收盘站上决策价且持续多" },
    { "(Y0>n5)&(E0>n100)&(G0>M0)", u"漲幅超過５％且量能比大於１００且大戶量大於主力量",
        u"涨幅超过５％且量能比大于１００且大户量大于主力量" },
};

constexpr const char kValueLetters[] = "OHLCVdrGMEWXYZFIPQR";
constexpr const char kEventLetters[] = "BShfUDcpbs";

bool isValueLetter(char c)
{
    // strchr also matches the terminating zero, so the '\0' that peek returns at the end of the
    // text is refused first.
    return c != 0 && std::strchr(kValueLetters, c) != nullptr;
}
bool isEventLetter(char c)
{
    return c != 0 && std::strchr(kEventLetters, c) != nullptr;
}

quint32 hashOf(char letter, int day, const QByteArray& code)
{
    QByteArray key = code;
    key += letter;
    key += char('0' + day);
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Md5);
    // The first three digest bytes are read little-endian, giving a value of 0..16777215.
    return quint32(quint8(digest[0])) | quint32(quint8(digest[1])) << 8 | quint32(quint8(digest[2])) << 16;
}

// Reads one condition text; each clause is judged by `value` and `event`.
class Reader {
public:
    Reader(const QByteArray& text, const SimQuote& quote, const QByteArray& code)
        : m_text(text)
        , m_quote(quote)
        , m_code(code)
    {
    }

    std::optional<bool> run()
    {
        std::optional<bool> result = clause();
        // Joiners apply strictly left to right with no precedence, so (a)|(b)&(c) means
        // ((a)|(b))&(c); any other character between clauses makes the whole text malformed.
        while (result && m_pos < m_text.size()) {
            const char joiner = m_text[m_pos++];
            if (joiner != '&' && joiner != '|')
                return std::nullopt;
            const std::optional<bool> next = clause();
            if (!next)
                return std::nullopt;
            result = joiner == '&' ? (*result && *next) : (*result || *next);
        }
        return result;
    }

private:
    char peek() const { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }

    std::optional<bool> clause()
    {
        if (peek() != '(')
            return std::nullopt;
        ++m_pos;
        const char letter = peek();
        std::optional<bool> result;
        if (isEventLetter(letter)) {
            const std::optional<int> day = dayAfterLetter();
            if (!day)
                return std::nullopt;
            // The event holds when the hash of code, letter and day is divisible by 3, so a stock
            // gets the same answer every time.
            result = hashOf(letter, *day, m_code) % 3 == 0;
        } else {
            const std::optional<double> left = operand();
            const char comparator = peek();
            if (!left || (comparator != '>' && comparator != '=' && comparator != '<'))
                return std::nullopt;
            ++m_pos;
            // Only the right side may be a literal after 'n', as in n10.
            const std::optional<double> right = peek() == 'n' ? number() : operand();
            if (!right)
                return std::nullopt;
            // '=' compares the two doubles exactly.
            result = comparator == '>' ? *left > *right : comparator == '<' ? *left < *right : *left == *right;
        }
        if (peek() != ')')
            return std::nullopt;
        ++m_pos;
        return result;
    }

    std::optional<int> dayAfterLetter()
    {
        ++m_pos; // the letter
        const char digit = peek();
        if (digit < '0' || digit > '9')
            return std::nullopt;
        ++m_pos;
        return digit - '0';
    }

    std::optional<double> operand()
    {
        const char letter = peek();
        if (!isValueLetter(letter))
            return std::nullopt;
        const std::optional<int> day = dayAfterLetter();
        if (!day)
            return std::nullopt;
        const double scale = double(SimMarket::scaleOf(m_quote.decimals));
        // O, H, L, C and V of day 0 read the live quote, and C of day 1 reads the previous close.
        if (*day == 0) {
            switch (letter) {
            case 'O':
                return double(m_quote.open) / scale;
            case 'H':
                return double(m_quote.high) / scale;
            case 'L':
                return double(m_quote.low) / scale;
            case 'C':
                return double(m_quote.last) / scale;
            case 'V':
                return double(m_quote.volume);
            default:
                break;
            }
        }
        if (letter == 'C' && *day == 1)
            return double(m_quote.previousClose) / scale;
        // Other items move around the previous close.
        const double base = double(m_quote.previousClose) / scale;
        // Every other letter and day gives the previous close times 0.9..1.1: a previous close of
        // 50.00 with hash remainder 1500 gives 50 × 1.05 = 52.5.
        return base * (0.9 + double(hashOf(letter, *day, m_code) % 2001) / 10000.0);
    }

    std::optional<double> number()
    {
        ++m_pos; // 'n'
        const qsizetype start = m_pos;
        while (m_pos < m_text.size()
            && (std::isdigit(static_cast<unsigned char>(m_text[m_pos])) || m_text[m_pos] == '.'
                || m_text[m_pos] == '-'))
            ++m_pos;
        bool ok = false;
        const double value = m_text.mid(start, m_pos - start).toDouble(&ok);
        // A literal longer than 10 characters is refused even when it parses.
        if (!ok || m_pos - start > 10)
            return std::nullopt;
        return value;
    }

    const QByteArray& m_text;
    const SimQuote& m_quote;
    const QByteArray& m_code;
    qsizetype m_pos = 0;
};

bool ordinary(const SimStock& s)
{
    return s.kind == 1 || s.kind == 2 || s.kind == 96 || s.kind == 128;
}

} // namespace

QByteArray SimScreening::userDataBlock()
{
    QByteArray block(kBlockSize, '\0');
    int slot = 0;
    for (const char* sample : kSamples) {
        // Each sample is copied without its terminating zero into a zero-filled slot kSlotSize
        // bytes apart.
        std::memcpy(block.data() + qsizetype(slot) * kSlotSize, sample, std::strlen(sample));
        ++slot;
    }
    return block;
}

QByteArray SimScreening::referenceConditions(SimEdition edition)
{
    QByteArray out;
    for (const Reference& r : kReferences)
        out += QByteArray(r.condition) + ' ' + editionText(edition, r.traditional, r.simplified) + ';';
    return out;
}

SimScreening::SimScreening(const SimStockTable& table, SimMarket& market)
    : m_table(table)
    , m_market(market)
{
}

bool SimScreening::passes(const SimStock& stock, const QByteArray& condition, bool* wellFormed) const
{
    const SimQuote* quote = m_market.quoteByKind(stock.kind, stock.subCode);
    // A stock without a quote or without a positive previous close fails without marking the
    // condition malformed.
    if (!quote || quote->previousClose <= 0) {
        if (wellFormed)
            *wellFormed = true;
        return false;
    }
    const std::optional<bool> result = Reader(condition, *quote, m_table.code(stock)).run();
    if (wellFormed)
        *wellFormed = result.has_value();
    // A malformed condition lets no stock pass.
    return result.value_or(false);
}

QByteArray SimScreening::answer(const QByteArray& body) const
{
    // "slot;condition;"
    const QList<QByteArray> fields = body.split(';');
    // The body must split into at least three fields: the slot, the condition and whatever follows
    // the last ';'.
    if (fields.size() < 3)
        return {};
    const QByteArray& condition = fields.at(1);
    QByteArray out;
    for (const SimStock& s : m_table.stocks()) {
        if (!ordinary(s))
            continue;
        bool wellFormed = true;
        if (passes(s, condition, &wellFormed))
            out += m_table.code(s) + ';';
        // Once a judged stock shows the condition is malformed, the whole answer is empty and
        // codes already found are discarded.
        if (!wellFormed)
            return {};
    }
    return out;
}

} // namespace vxap::sim
