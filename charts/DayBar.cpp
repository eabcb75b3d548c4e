/*
 * Reads and writes a DayBar field by field with X-macro lists: every number goes through the
 * record helpers, and every byte field is copied as it is. The size table below sums both lists.
 * The static_assert ties that sum to the 280-byte record, so adding a struct member without
 * listing it breaks the build.
 */
#include "charts/DayBar.h"

#include "charts/PackedRecord.h"

namespace vxap {

namespace {

// Every numeric field, in record order; the byte fields are copied as
// they are.
// clang-format off
#define VXAP_DAYBAR_NUMBERS(X)                                                        \
    X(barTime) X(open) X(high) X(low) X(close) X(decisionPrice) X(navigationPrice)  \
    X(directionPrice) X(storageEnergy) X(storageAverage) X(storageMove)              \
    X(closeToDecision) X(breakLevel) X(energyPercent) X(referencePrice) X(volume)    \
    X(retailEnergy) X(midEnergy) X(bigEnergy) X(mainForceEnergy) X(scratchLeftX)     \
    X(scratchRightX) X(scratchLeftX2) X(scratchBodyWidth) X(scratchCentreX)          \
    X(scratchHighY) X(scratchLowY) X(scratchOpenY) X(scratchCloseY)                  \
    X(scratchBarStep) X(markFlags)
// clang-format on

#define VXAP_DAYBAR_BYTES(X) X(pad4) X(pad56) X(dateText) X(signals) X(pad268) X(markCode) X(pad275)

#define FIELD_SIZE(f) sizeof(DayBar::f),
constexpr std::size_t kFieldSizes[] = { VXAP_DAYBAR_NUMBERS(FIELD_SIZE) VXAP_DAYBAR_BYTES(FIELD_SIZE) };
#undef FIELD_SIZE
// Every byte of the record belongs to exactly one of the two lists.
static_assert(record::totalSize(kFieldSizes) == DayBar::kRecordSize);

} // namespace

DayBar DayBar::fromBytes(const char* in)
{
    DayBar b = zeroDayBar();
#define READ_NUMBER(f) VXAP_RECORD_READ_NUMBER(DayBar, b, in, f)
#define READ_BYTES(f) VXAP_RECORD_READ_BYTES(DayBar, b, in, f)
    VXAP_DAYBAR_NUMBERS(READ_NUMBER)
    VXAP_DAYBAR_BYTES(READ_BYTES)
#undef READ_NUMBER
#undef READ_BYTES
    b.dateText[kDateTextSize - 1] = 0;
    return b;
}

void DayBar::toBytes(char* out) const
{
#define WRITE_NUMBER(f) VXAP_RECORD_WRITE_NUMBER(DayBar, out, f)
#define WRITE_BYTES(f) VXAP_RECORD_WRITE_BYTES(DayBar, out, f)
    // Same field order as fromBytes, so a bar written and read back is unchanged, apart from a
    // date text with no terminator.
    VXAP_DAYBAR_NUMBERS(WRITE_NUMBER)
    VXAP_DAYBAR_BYTES(WRITE_BYTES)
#undef WRITE_NUMBER
#undef WRITE_BYTES
}

} // namespace vxap
