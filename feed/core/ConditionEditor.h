#pragma once
// Builds one screening condition step by step, as the item buttons do: an
// operand (letter and day digit), a comparator, a right operand or a number,
// a joiner, and so on, at most kMaxClauses clauses. Back removes the last
// step; the enabled buttons follow the phase.

#include <QByteArray>

namespace vxap {

class ConditionEditor {
public:
    static constexpr int kMaxClauses = 10;
    static constexpr int kMaxNumberLength = 10;

    enum class Phase { Operand, Comparator, Joiner };
    enum class Result {
        Appended,
        Full, // ten clauses already: nothing appended
        Ignored // the item does not fit the phase
    };

    // Starts on a stored condition: the clause count is the number of ')'
    // in it; a joiner is expected after a clause, else a left operand.
    void load(const QByteArray& text);
    void clear() { load({}); }

    const QByteArray& text() const { return m_text; }
    Phase phase() const { return m_phase; }
    bool rightSide() const { return m_rightSide; }
    int clauseCount() const { return m_clauses; }

    // Whether the button with this tag (0..34) is enabled in this phase, and
    // the first enabled tag.
    bool enabled(int tag) const;
    int firstEnabledTag() const;
    // Whether the item needs the day menu (an operand item other than the number).
    bool wantsDay(int tag) const;
    bool wantsNumber(int tag) const;

    // An operand item with the chosen day digit (0..9).
    Result pressOperand(int tag, int day);
    // The number item with the text entered (validNumber must hold).
    Result pressNumber(const QByteArray& number);
    // A comparator or joiner item.
    Result pressSymbol(int tag);
    // Removes the last step.
    void back();

    // 1 to 10 characters of digits, '.' and '-'.
    static bool validNumber(const QByteArray& number);

private:
    Result append(const QByteArray& step, Phase next, bool rightSide, bool closesClause);

    QByteArray m_text;
    Phase m_phase = Phase::Operand;
    bool m_rightSide = false;
    int m_clauses = 0;
};

} // namespace vxap
