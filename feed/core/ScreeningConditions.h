#pragma once
// The user's ten screening conditions and the server's reference conditions.
// A condition is a short ASCII formula built from clauses such as "(C0>O1)"
// or "(B0)" joined by '&' or '|'; the server evaluates it, the client only
// builds, shows and sends it.
//
// UserDataBlock holds the 4560 bytes of message type 28; the ten conditions
// are its first ten 256-byte, zero-terminated records.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <vector>

namespace vxap {

class UserDataBlock {
public:
    static constexpr int kSize = 4560;
    static constexpr int kSlotCount = 10;
    static constexpr int kSlotSize = 256;

    UserDataBlock();

    // Type 28: a payload of at least kSize bytes replaces the block with its
    // first kSize bytes; a shorter one is ignored. Returns whether it was taken.
    bool apply(const char* payload, int length);

    // The condition of a slot up to its first zero byte (empty outside 0..9).
    QByteArray slot(int index) const;
    // Stores text (cut to 255 bytes) zero-terminated into a slot.
    void setSlot(int index, const QByteArray& text);

    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// One reference condition offered by the server.
struct SERCH_CONDITION_CONTENT {
    QByteArray condition;
    QByteArray description;
};

// Type 252: records ending in ';', each a condition up to its first blank
// and a description up to the next blank or the record's end. Read up to the
// length or the first zero byte; empty records are skipped.
std::vector<SERCH_CONDITION_CONTENT> parseReferenceConditions(const char* payload, int length);

// The display text of a condition in the edition's code page: full-width
// parentheses, comparators and joiners as their captions, each operand as
// day text plus item caption ("C0" gives 今日收), "n" and its number in
// full-width characters. Unknown bytes are skipped.
QByteArray RenderCondition(QByteArrayView condition, bool simplifiedEdition);

// The item buttons by tag (0..34).
struct ConditionItem {
    char letter;
    const char* traditional; // UTF-8 source texts
    const char* simplified;
    enum Kind { Value, Number, Event, Comparator, Joiner } kind;
};
inline constexpr int kConditionItemCount = 35;
// Tags of single items and where the groups end.
namespace itemtag {
inline constexpr int kOpen = 0;
inline constexpr int kClose = 3;
inline constexpr int kVolume = 4;
inline constexpr int kNumber = 14;
inline constexpr int kLastValue = 19; // the last one a right side may take
inline constexpr int kBuyMark = 20;
inline constexpr int kLastEvent = 29;
inline constexpr int kGreater = 30; // the first comparator
inline constexpr int kLess = 32;
inline constexpr int kAnd = 33; // the first joiner
inline constexpr int kOr = 34;
} // namespace itemtag
const ConditionItem& conditionItem(int tag);
// The tag of an item letter, or -1.
int conditionItemTag(char letter);

// The day texts ("今日", "前１日" …) and the day menu entries for digits 0..9.
QByteArray conditionDayText(int day, bool simplifiedEdition);

} // namespace vxap

namespace vxap {

// Splits text in the edition's code page into lines of at most perLine
// bytes; a line never ends inside a double-byte character (it ends one byte
// earlier and the character starts the next line). perLine < 2 gives 2.
QList<QByteArray> wrapDoubleByteLines(QByteArrayView text, int perLine);

} // namespace vxap
