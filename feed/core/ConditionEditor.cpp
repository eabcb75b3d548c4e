/*
 * Builds a screening condition text one button press at a time, with a three-phase state machine
 * of operand, comparator and joiner. The press methods check each press against the phase and
 * route it through append. append refuses everything once the clause count reaches kMaxClauses;
 * otherwise it adds the step, moves to the next phase and counts a closing ')'. back reads the
 * last remaining character to restore the phase and side, so the text, phase, side and clause
 * count must stay consistent.
 */
#include "feed/core/ConditionEditor.h"

#include "feed/core/ScreeningConditions.h"

#include <algorithm>

namespace vxap {

namespace {

// Operand tags start at 0; the right side admits tags up to kLastRightOperandTag, the left side up
// to kLastLeftOperandTag.
constexpr int kLastRightOperandTag = itemtag::kLastValue;
constexpr int kLastLeftOperandTag = itemtag::kLastEvent;
constexpr int kFirstComparatorTag = itemtag::kGreater;
constexpr int kLastComparatorTag = itemtag::kLess;
constexpr int kFirstJoinerTag = itemtag::kAnd;
constexpr int kLastJoinerTag = itemtag::kOr;

// The comparator and joiner characters that back uses to find where a step begins.
bool isComparator(char c)
{
    return c == '>' || c == '=' || c == '<';
}
bool isJoiner(char c)
{
    return c == '&' || c == '|';
}

} // namespace

// The text is taken as it stands; with "(x1>y2)&(z3)" the count is 2 and a joiner is expected
// next.
void ConditionEditor::load(const QByteArray& text)
{
    m_text = text;
    m_clauses = int(text.count(')'));
    m_phase = m_clauses > 0 ? Phase::Joiner : Phase::Operand;
    m_rightSide = false;
}

bool ConditionEditor::enabled(int tag) const
{
    switch (m_phase) {
    case Phase::Operand:
        // Left and right operands share the range starting at 0 and differ only in its upper end.
        return tag >= 0 && tag <= (m_rightSide ? kLastRightOperandTag : kLastLeftOperandTag);
    case Phase::Comparator:
        return tag >= kFirstComparatorTag && tag <= kLastComparatorTag;
    case Phase::Joiner:
        return tag >= kFirstJoinerTag && tag <= kLastJoinerTag;
    }
    return false;
}

int ConditionEditor::firstEnabledTag() const
{
    switch (m_phase) {
    case Phase::Comparator:
        return kFirstComparatorTag;
    case Phase::Joiner:
        return kFirstJoinerTag;
    case Phase::Operand:
        break;
    }
    // In the operand phase the first enabled tag is 0 on either side.
    return 0;
}

bool ConditionEditor::wantsDay(int tag) const
{
    // enabled is checked first, so conditionItem is only asked about an enabled tag.
    if (!enabled(tag) || m_phase != Phase::Operand)
        return false;
    const auto kind = conditionItem(tag).kind;
    return kind == ConditionItem::Value || kind == ConditionItem::Event;
}

bool ConditionEditor::wantsNumber(int tag) const
{
    // The number item only stands on the right of a comparator, never as a left operand.
    return m_phase == Phase::Operand && m_rightSide && conditionItem(tag).kind == ConditionItem::Number;
}

ConditionEditor::Result ConditionEditor::append(const QByteArray& step, Phase next, bool rightSide, bool closesClause)
{
    // This runs before every append, comparators and joiners included, so at ten clauses nothing
    // more is added.
    if (m_clauses >= kMaxClauses)
        return Result::Full;
    m_text += step;
    m_phase = next;
    m_rightSide = rightSide;
    if (closesClause)
        ++m_clauses;
    return Result::Appended;
}

ConditionEditor::Result ConditionEditor::pressOperand(int tag, int day)
{
    if (!wantsDay(tag) || day < 0 || day > 9)
        return Result::Ignored;
    const ConditionItem& item = conditionItem(tag);
    // The operand text is the item's letter and one digit; letter L with day 3 gives "L3".
    const QByteArray operand = QByteArray(1, item.letter) + char('0' + day);
    // A right operand ends the clause: "(L3>" plus "M4)" closes it, and a joiner follows.
    if (m_rightSide)
        return append(operand + ')', Phase::Joiner, false, true);
    // An event needs no comparator, so it forms a whole clause such as "(L3)" at once.
    if (item.kind == ConditionItem::Event)
        return append('(' + operand + ')', Phase::Joiner, false, true);
    return append('(' + operand, Phase::Comparator, false, false);
}

ConditionEditor::Result ConditionEditor::pressNumber(const QByteArray& number)
{
    if (m_phase != Phase::Operand || !m_rightSide || !validNumber(number))
        return Result::Ignored;
    return append('n' + number + ')', Phase::Joiner, false, true);
}

ConditionEditor::Result ConditionEditor::pressSymbol(int tag)
{
    // Tags below kFirstComparatorTag are operand items, which go through pressOperand instead.
    if (!enabled(tag) || tag < kFirstComparatorTag)
        return Result::Ignored;
    const char symbol = conditionItem(tag).letter;
    // After a comparator the right operand follows; after a joiner a new clause starts with a left
    // operand.
    if (m_phase == Phase::Comparator)
        return append(QByteArray(1, symbol), Phase::Operand, true, false);
    return append(QByteArray(1, symbol), Phase::Operand, false, false);
}

void ConditionEditor::back()
{
    if (m_text.isEmpty())
        return;
    const char last = m_text.back();
    // A trailing comparator or joiner is a single step, and removing it restores the phase that
    // chose it.
    if (isComparator(last)) {
        m_text.chop(1);
        m_phase = Phase::Comparator;
        m_rightSide = false;
        return;
    }
    if (isJoiner(last)) {
        m_text.chop(1);
        m_phase = Phase::Joiner;
        m_rightSide = false;
        return;
    }
    // For "(L3>M4)" the ')' lowers the clause count and is removed, then the loop strips "M4",
    // leaving "(L3>" with a right operand expected.
    if (m_text.size() > 2) {
        if (last == ')')
            m_clauses = std::max(0, m_clauses - 1);
        m_text.chop(1);
    }
    // Then back to the previous comparator or joiner, or to the start.
    while (!m_text.isEmpty() && !isComparator(m_text.back()) && !isJoiner(m_text.back()))
        m_text.chop(1);
    m_phase = Phase::Operand;
    // The side follows from what is left: after a comparator a right operand is expected, after a
    // joiner or on empty text a left one.
    m_rightSide = !m_text.isEmpty() && isComparator(m_text.back());
}

bool ConditionEditor::validNumber(const QByteArray& number)
{
    if (number.isEmpty() || number.size() > kMaxNumberLength)
        return false;
    // "-1.5" passes, "1e3" fails on 'e', and an 11-character string fails on length.
    return std::all_of(
        number.begin(), number.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-'; });
}

} // namespace vxap
