#pragma once
// DayBar: one daily bar of the day K decision chart, 280 bytes. The same
// layout is kept in memory and in the day cache file, so it is fixed byte for
// byte; the cache reader and writer go through fromBytes()/toBytes(), which
// read and write every field little-endian whatever the host.
//
// The last bar of an array is the forecast bar: its barTime is below 86400
// and it holds the service's values for the next trading day.

#include <QtGlobal>

#include <cstddef>
#include <cstring>

namespace vxap {

#pragma pack(push, 1)
struct DayBar {
    static constexpr int kRecordSize = 280;
    static constexpr int kDateTextSize = 32;
    static constexpr int kSignalsSize = 8;
    static constexpr qint32 kForecastTimeLimit = 86400; // barTime below it: the forecast bar

    qint32 barTime; // seconds since 1970-01-01 UTC, read as a UTC calendar date
    char pad4[4];
    double open;
    double high;
    double low;
    double close;
    double decisionPrice; // 0 = none
    double navigationPrice; // navigation line
    char pad56[8];
    double directionPrice; // direction line
    double storageEnergy;
    double storageAverage;
    double storageMove;
    double closeToDecision; // close - decisionPrice
    double breakLevel; // the level a U or D mark broke (ComputeMarks)
    double energyPercent;
    char dateText[kDateTextSize]; // zero-terminated, edition code page
    double referencePrice;
    char signals[kSignalsSize]; // [0] short-line letter, [1] long-line letter
    quint32 volume;
    qint32 retailEnergy;
    qint32 midEnergy;
    qint32 bigEnergy;
    qint32 mainForceEnergy;
    // Drawing scratch, written by every drawing pass and kept in the cache
    // file unchanged.
    double scratchLeftX;
    double scratchRightX;
    double scratchLeftX2;
    double scratchBodyWidth;
    double scratchCentreX;
    double scratchHighY;
    double scratchLowY;
    double scratchOpenY;
    double scratchCloseY;
    double scratchBarStep;
    char pad268[4];
    char markCode; // derived mark letter, ' ' when none
    quint16 markFlags; // bits 0-3 animation counter, 4-11 strong code, 12-15 shared column
    char pad275[5];

    bool isForecast() const { return barTime < kForecastTimeLimit; }
    char signal() const { return signals[0]; }

    int animationCounter() const { return markFlags & 0x000F; }
    void setAnimationCounter(int n) { markFlags = quint16((markFlags & ~0x000F) | (n & 0x0F)); }
    char strongCode() const { return char((markFlags >> 4) & 0xFF); }
    void setStrongCode(char c) { markFlags = quint16((markFlags & ~0x0FF0) | ((quint8(c) & 0xFF) << 4)); }
    int sharedColumnFlag() const { return (markFlags >> 12) & 0x0F; }
    void setSharedColumnFlag(int f) { markFlags = quint16((markFlags & ~0xF000) | ((f & 0x0F) << 12)); }

    // Reads / writes kRecordSize bytes; the caller has checked the length.
    // The date text is terminated inside its field whatever the bytes say.
    static DayBar fromBytes(const char* in);
    void toBytes(char* out) const;
};
#pragma pack(pop)

static_assert(sizeof(DayBar) == DayBar::kRecordSize);
static_assert(offsetof(DayBar, barTime) == 0);
static_assert(offsetof(DayBar, open) == 8);
static_assert(offsetof(DayBar, high) == 16);
static_assert(offsetof(DayBar, low) == 24);
static_assert(offsetof(DayBar, close) == 32);
static_assert(offsetof(DayBar, decisionPrice) == 40);
static_assert(offsetof(DayBar, navigationPrice) == 48);
static_assert(offsetof(DayBar, directionPrice) == 64);
static_assert(offsetof(DayBar, storageEnergy) == 72);
static_assert(offsetof(DayBar, storageAverage) == 80);
static_assert(offsetof(DayBar, storageMove) == 88);
static_assert(offsetof(DayBar, closeToDecision) == 96);
static_assert(offsetof(DayBar, breakLevel) == 104);
static_assert(offsetof(DayBar, energyPercent) == 112);
static_assert(offsetof(DayBar, dateText) == 120);
static_assert(offsetof(DayBar, referencePrice) == 152);
static_assert(offsetof(DayBar, signals) == 160);
static_assert(offsetof(DayBar, volume) == 168);
static_assert(offsetof(DayBar, retailEnergy) == 172);
static_assert(offsetof(DayBar, midEnergy) == 176);
static_assert(offsetof(DayBar, bigEnergy) == 180);
static_assert(offsetof(DayBar, mainForceEnergy) == 184);
static_assert(offsetof(DayBar, scratchLeftX) == 188);
static_assert(offsetof(DayBar, scratchBarStep) == 260);
static_assert(offsetof(DayBar, markCode) == 272);
static_assert(offsetof(DayBar, markFlags) == 273);

// An all-zero bar: what a parsed bar starts from.
inline DayBar zeroDayBar()
{
    DayBar b;
    std::memset(static_cast<void*>(&b), 0, sizeof b);
    return b;
}

} // namespace vxap
