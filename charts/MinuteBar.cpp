/*
 * Converts a MinuteBar to and from its 280-byte little-endian record by expanding two X-macro
 * field lists. Numeric fields go through the record helpers' number macros, and byte fields are
 * copied unchanged in both directions. The field order and the size check below tie the lists to
 * the record layout, so any new struct field needs an entry in exactly one list.
 */
#include "charts/MinuteBar.h"

#include "charts/PackedRecord.h"

namespace vxap {

namespace {

// Every numeric field, in record order; the byte fields are copied as
// they are.
// clang-format off
#define VXAP_MINUTEBAR_NUMBERS(X)                                                     \
    X(open) X(high) X(low) X(close) X(decisionPrice) X(navigationPrice)             \
    X(storageValue) X(storageTrend) X(storageMove) X(closeToDecision) X(breakLevel) \
    X(retailEnergy) X(midEnergy) X(bigEnergy) X(mainForceEnergy)                     \
    X(retailStorage) X(midStorage) X(bigStorage) X(mainForceStorage)
// clang-format on

#define VXAP_MINUTEBAR_BYTES(X)                                                                                        \
    X(alertShown) X(alertFlag) X(pad2) X(timeText) X(priceText) X(signalText) X(scratch) X(note) X(markCode) X(pad277)

#define FIELD_SIZE(f) sizeof(MinuteBar::f),
constexpr std::size_t kFieldSizes[] = { VXAP_MINUTEBAR_NUMBERS(FIELD_SIZE) VXAP_MINUTEBAR_BYTES(FIELD_SIZE) };
#undef FIELD_SIZE
// Every byte of the record belongs to exactly one of the two lists.
static_assert(record::totalSize(kFieldSizes) == MinuteBar::kRecordSize);

} // namespace

MinuteBar MinuteBar::fromBytes(const char* in)
{
    MinuteBar b = zeroMinuteBar();
#define READ_NUMBER(f) VXAP_RECORD_READ_NUMBER(MinuteBar, b, in, f)
#define READ_BYTES(f) VXAP_RECORD_READ_BYTES(MinuteBar, b, in, f)
    VXAP_MINUTEBAR_NUMBERS(READ_NUMBER)
    VXAP_MINUTEBAR_BYTES(READ_BYTES)
#undef READ_NUMBER
#undef READ_BYTES
    b.timeText[kTimeTextSize - 1] = 0;
    // As with timeText, the last byte of each zero-terminated text is cleared, so code reading a
    // damaged record stops inside the field. The other bytes of these fields, and all of scratch
    // and markCode, are kept as read.
    b.priceText[kPriceTextSize - 1] = 0;
    b.signalText[kSignalSize - 1] = 0;
    b.note[kNoteSize - 1] = 0;
    return b;
}

// Writes the same fields in the same order as fromBytes. A bar written and read back therefore
// compares equal, except for the text bytes that fromBytes forces to zero.
void MinuteBar::toBytes(char* out) const
{
#define WRITE_NUMBER(f) VXAP_RECORD_WRITE_NUMBER(MinuteBar, out, f)
#define WRITE_BYTES(f) VXAP_RECORD_WRITE_BYTES(MinuteBar, out, f)
    VXAP_MINUTEBAR_NUMBERS(WRITE_NUMBER)
    VXAP_MINUTEBAR_BYTES(WRITE_BYTES)
#undef WRITE_NUMBER
#undef WRITE_BYTES
}

} // namespace vxap
