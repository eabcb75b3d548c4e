#pragma once
// DECITION_SETUP: the 72-byte decision setup of an analysis window and stock
// (strategy number, sampling interval, swing filter, stop-loss and
// take-profit rules). The transaction chart's decision rule reads it; the
// window keeps it per stock as a binary setting, so its layout is fixed
// byte for byte.

#include <QtGlobal>

#include <cstddef>

namespace vxap {

#pragma pack(push, 1)
// One stop rule: the stop-loss or the take-profit.
struct STOP_SETUP {
    static constexpr int kRecordSize = 27;
    static constexpr int kValueSize = 16;

    quint8 enabled;
    quint8 cutdown; // adaptive: after a hit the counts restart from `adjust`
    quint8 reverse; // stop-loss only: open the opposite position after a hit
    char value[kValueSize]; // the amount as a zero-terminated decimal text
    double adjust;

    // The amount the text gives, 0 when none.
    double amount() const;
};

struct DECITION_SETUP {
    static constexpr int kRecordSize = 72;

    quint8 swing_on;
    quint8 cue_trade;
    qint32 strategy; // the decision threshold N
    qint32 sample_seconds; // check interval; 0 = every trade
    double swing_ratio; // k
    STOP_SETUP stop_loss;
    STOP_SETUP stop_profit;

    static DECITION_SETUP defaults();
    // Reads / writes kRecordSize bytes; the caller has checked the length.
    static DECITION_SETUP fromBytes(const char* in);
    void toBytes(char* out) const;
};
#pragma pack(pop)

static_assert(sizeof(STOP_SETUP) == STOP_SETUP::kRecordSize);
static_assert(offsetof(STOP_SETUP, value) == 3);
static_assert(offsetof(STOP_SETUP, adjust) == 19);
static_assert(sizeof(DECITION_SETUP) == DECITION_SETUP::kRecordSize);
static_assert(offsetof(DECITION_SETUP, strategy) == 2);
static_assert(offsetof(DECITION_SETUP, sample_seconds) == 6);
static_assert(offsetof(DECITION_SETUP, swing_ratio) == 10);
static_assert(offsetof(DECITION_SETUP, stop_loss) == 18);
static_assert(offsetof(DECITION_SETUP, stop_profit) == 45);

} // namespace vxap
