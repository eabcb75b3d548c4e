/*
 * Turns the letter codes of screening conditions into captions in the edition's code page, and
 * holds the user data block as fixed-size text slots. The item table maps each letter to a
 * traditional caption, a simplified caption and a kind, and its index is the tag. RenderCondition
 * walks a condition string and writes parentheses, numbers and day prefixes as full-width text.
 * parseReferenceConditions splits a list of ';'-closed records, and wrapDoubleByteLines cuts
 * code-page text into lines without splitting a two-byte character.
 */
#include "feed/core/ScreeningConditions.h"

#include "foundation/EditionText.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstring>

namespace vxap {

namespace {

using K = ConditionItem::Kind;
// Each entry's position is its tag, so moving an entry changes the tags that conditionItem and
// conditionItemTag give.
constexpr std::array<ConditionItem, kConditionItemCount> kItems { {
    { 'O', "開", "开", K::Value },
    { 'H', "高", "高", K::Value },
    { 'L', "低", "低", K::Value },
    { 'C', "收", "收", K::Value },
    { 'V', "量", "量", K::Value },
    { 'd', "決策價", "决策价", K::Value },
    { 'r', "導航價", "导航价", K::Value },
    { 'G', "大戶量", "大户量", K::Value },
    { 'M', "主力量", "主力量", K::Value },
    { 'E', "量能比％", "量能比％", K::Value },
    { 'W', "決策比％", "决策比％", K::Value },
    { 'X', "導航比％", "导航比％", K::Value },
    { 'Y', "漲跌幅％", "涨跌幅％", K::Value },
    { 'Z', "漲跌", "涨跌", K::Value },
    { 'n', "數值", "数值", K::Number },
    { 'F', "導向比％", "导向比％", K::Value },
    { 'I', "多空趨勢", "多空趋势", K::Value },
    { 'P', "庫存能量", "库存能量", K::Value },
    { 'Q', "庫存平均", "库存平均", K::Value },
    { 'R', "庫存動向", "库存动向", K::Value },
    { 'B', "有買進", "有买进", K::Event },
    { 'S', "有賣出", "有卖出", K::Event },
    { 'h', "有頭部", "有头部", K::Event },
    { 'f', "有底部", "有底部", K::Event },
    { 'U', "有超漲", "有超涨", K::Event },
    { 'D', "有超跌", "有超跌", K::Event },
    { 'c', "持續多", "持续多", K::Event },
    { 'p', "持續空", "持续空", K::Event },
    { 'b', "有加買", "有加买", K::Event },
    { 's', "有加賣", "有加卖", K::Event },
    { '>', "＞", "＞", K::Comparator },
    { '=', "＝", "＝", K::Comparator },
    { '<', "＜", "＜", K::Comparator },
    { '&', "且", "且", K::Joiner },
    { '|', "或", "或", K::Joiner },
} };

const char* captionOf(const ConditionItem& item, bool simplified)
{
    return simplified ? item.simplified : item.traditional;
}

QString fullWidth(QByteArrayView ascii)
{
    QString out;
    out.reserve(ascii.size());
    for (const char c : ascii) {
        const auto u = static_cast<char16_t>(static_cast<unsigned char>(c));
        // Printable ASCII 0x21..0x7E moves to the full-width block by adding 0xFEE0, e.g. '5'
        // (0x35) becomes U+FF15. Space and other bytes stay as they are.
        out += (u > 0x20 && u < 0x7f) ? QChar(char16_t(u + 0xfee0)) : QChar(u);
    }
    return out;
}

bool isNumberChar(char c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == '-';
}

} // namespace

UserDataBlock::UserDataBlock()
    : m_bytes(kSize, '\0')
{
}

bool UserDataBlock::apply(const char* payload, int length)
{
    // A short payload is refused and the previous content stays; bytes past kSize are ignored.
    if (!payload || length < kSize)
        return false;
    m_bytes = QByteArray(payload, kSize);
    return true;
}

QByteArray UserDataBlock::slot(int index) const
{
    if (index < 0 || index >= kSlotCount)
        return {};
    const char* start = m_bytes.constData() + qsizetype(index) * kSlotSize;
    const void* end = std::memchr(start, 0, kSlotSize);
    // The text runs to the first zero, or fills the whole slot when it holds none.
    const qsizetype length = end ? static_cast<const char*>(end) - start : kSlotSize;
    return QByteArray(start, length);
}

void UserDataBlock::setSlot(int index, const QByteArray& text)
{
    if (index < 0 || index >= kSlotCount)
        return;
    char* start = m_bytes.data() + qsizetype(index) * kSlotSize;
    std::memset(start, 0, kSlotSize);
    // The text is cut to kSlotSize - 1 bytes so a zero always ends the slot.
    const qsizetype length = std::min<qsizetype>(text.size(), kSlotSize - 1);
    if (length > 0)
        std::memcpy(start, text.constData(), size_t(length));
}

std::vector<SERCH_CONDITION_CONTENT> parseReferenceConditions(const char* payload, int length)
{
    std::vector<SERCH_CONDITION_CONTENT> out;
    if (!payload || length <= 0)
        return out;
    QByteArrayView text(payload, length);
    // Example: "C0>n10 up;V1;tail" gives ("C0>n10", "up") and ("V1", empty). The unclosed "tail"
    // is dropped, and words after the second are ignored.
    if (const qsizetype zero = text.indexOf('\0'); zero >= 0)
        text = text.first(zero);
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype end = text.indexOf(';', pos);
        if (end < 0)
            break; // a record without its ';' is incomplete
        const QByteArrayView record = text.sliced(pos, end - pos);
        pos = end + 1;
        if (record.isEmpty())
            continue;
        const qsizetype blank = record.indexOf(' ');
        SERCH_CONDITION_CONTENT entry;
        entry.condition = (blank < 0 ? record : record.first(blank)).toByteArray();
        if (blank >= 0) {
            const QByteArrayView rest = record.sliced(blank + 1);
            const qsizetype next = rest.indexOf(' ');
            entry.description = (next < 0 ? rest : rest.first(next)).toByteArray();
        }
        out.push_back(std::move(entry));
    }
    return out;
}

const ConditionItem& conditionItem(int tag)
{
    // Out-of-range tags are clamped: -1 gives the first entry ('O') and 99 the last ('|').
    return kItems[size_t(std::clamp(tag, 0, kConditionItemCount - 1))];
}

int conditionItemTag(char letter)
{
    for (int tag = 0; tag < kConditionItemCount; ++tag) {
        if (kItems[size_t(tag)].letter == letter)
            return tag;
    }
    return -1;
}

QByteArray conditionDayText(int day, bool simplifiedEdition)
{
    // Zero or less reads as today; larger days show as at most 9, so 3 gives 前３日 and 12 gives 前９日.
    if (day <= 0)
        return toCodePage(QStringLiteral("今日"), simplifiedEdition);
    return toCodePage(QStringLiteral("前") + fullWidth(QByteArray::number(std::min(day, 9))) + QStringLiteral("日"),
        simplifiedEdition);
}

QByteArray RenderCondition(QByteArrayView condition, bool simplifiedEdition)
{
    QString out;
    const qsizetype size = condition.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = condition[i];
        if (c == '(' || c == ')') {
            out += QChar(c == '(' ? u'（' : u'）');
            continue;
        }
        // 'n' is handled before the table lookup: its number characters are copied full-width with
        // no caption.
        if (c == 'n') {
            qsizetype end = i + 1;
            while (end < size && isNumberChar(condition[end]))
                ++end;
            out += fullWidth(condition.sliced(i + 1, end - i - 1));
            i = end - 1;
            continue;
        }
        const int tag = conditionItemTag(c);
        // Letters not in the table are dropped, and so are spaces and any digit that does not
        // follow an operand.
        if (tag < 0)
            continue;
        const ConditionItem& item = kItems[size_t(tag)];
        if (item.kind == K::Comparator || item.kind == K::Joiner) {
            out += QString::fromUtf8(captionOf(item, simplifiedEdition));
            continue;
        }
        // An operand: the day digit follows the letter (a missing one reads as today).
        int day = 0;
        if (i + 1 < size && condition[i + 1] >= '0' && condition[i + 1] <= '9')
            day = condition[++i] - '0';
        // conditionDayText returns code-page bytes, so they are decoded back to join the QString;
        // "C1>n10" renders as 前１日收＞１０ in the traditional edition.
        out += fromCodePage(conditionDayText(day, simplifiedEdition), simplifiedEdition);
        out += QString::fromUtf8(captionOf(item, simplifiedEdition));
    }
    return toCodePage(out, simplifiedEdition);
}

} // namespace vxap

namespace vxap {

QList<QByteArray> wrapDoubleByteLines(QByteArrayView text, int perLine)
{
    // With at least 2, a two-byte character always fits, so each pass moves start forward.
    perLine = std::max(perLine, 2);
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype pos = start;
        qsizetype end = start;
        while (pos < text.size()) {
            // A byte of 0x81 or more is taken as the lead byte of a two-byte character and kept
            // whole. With perLine 3, "A" and two such characters give lines of 3 and 2 bytes.
            const qsizetype width = static_cast<unsigned char>(text[pos]) >= 0x81 ? 2 : 1;
            if (pos + width - start > perLine)
                break;
            pos += width;
            end = pos;
        }
        // A lead byte as the very last byte pushes end one past the text; clamping keeps it as a
        // one-byte tail.
        end = std::min(end, text.size()); // a lead byte at the very end
        lines << text.sliced(start, end - start).toByteArray();
        start = end;
    }
    return lines;
}

} // namespace vxap
