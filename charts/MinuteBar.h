#pragma once
// MinuteBar: one bar of a minute K decision chart, 280 bytes. The same
// layout is kept in memory and in the minute cache file, so it is fixed byte
// for byte; the cache reader and writer go through fromBytes()/toBytes(),
// which read and write every field little-endian whatever the host.

#include <QtGlobal>

#include <cstddef>
#include <cstring>

namespace vxap {

#pragma pack(push, 1)
struct MinuteBar {
    static constexpr int kRecordSize = 280;
    static constexpr int kTimeTextSize = 24;
    static constexpr int kPriceTextSize = 16;
    static constexpr int kSignalSize = 8;
    static constexpr int kScratchSize = 52;
    static constexpr int kNoteSize = 48;
    static constexpr qint32 kForecastTime = -1; // the time of the forecast bar

    char alertShown; // drawing scratch: a buy or sell glyph was drawn on the bar
    char alertFlag; // kept as read
    char pad2[6];
    double open;
    double high;
    double low;
    double close;
    double decisionPrice;
    double navigationPrice;
    double storageValue;
    double storageTrend;
    double storageMove;
    double closeToDecision; // close - decisionPrice
    double breakLevel; // the level a U or D mark broke
    char timeText[kTimeTextSize]; // zero-terminated
    char priceText[kPriceTextSize]; // zero-terminated
    char signalText[kSignalSize]; // zero-terminated
    qint32 retailEnergy;
    qint32 midEnergy;
    qint32 bigEnergy;
    qint32 mainForceEnergy;
    qint32 retailStorage;
    qint32 midStorage;
    qint32 bigStorage;
    qint32 mainForceStorage;
    char scratch[kScratchSize]; // drawing scratch, kept in the cache file as it is
    char note[kNoteSize]; // zero-terminated
    char markCode; // 'U', 'D' or ' '
    char pad277[3];

    // Reads / writes kRecordSize bytes; the caller has checked the length.
    // The texts are terminated inside their fields whatever the bytes say.
    static MinuteBar fromBytes(const char* in);
    void toBytes(char* out) const;
};
#pragma pack(pop)

static_assert(sizeof(MinuteBar) == MinuteBar::kRecordSize);
static_assert(offsetof(MinuteBar, alertShown) == 0);
static_assert(offsetof(MinuteBar, alertFlag) == 1);
static_assert(offsetof(MinuteBar, open) == 8);
static_assert(offsetof(MinuteBar, high) == 16);
static_assert(offsetof(MinuteBar, low) == 24);
static_assert(offsetof(MinuteBar, close) == 32);
static_assert(offsetof(MinuteBar, decisionPrice) == 40);
static_assert(offsetof(MinuteBar, navigationPrice) == 48);
static_assert(offsetof(MinuteBar, storageValue) == 56);
static_assert(offsetof(MinuteBar, storageTrend) == 64);
static_assert(offsetof(MinuteBar, storageMove) == 72);
static_assert(offsetof(MinuteBar, closeToDecision) == 80);
static_assert(offsetof(MinuteBar, breakLevel) == 88);
static_assert(offsetof(MinuteBar, timeText) == 96);
static_assert(offsetof(MinuteBar, priceText) == 120);
static_assert(offsetof(MinuteBar, signalText) == 136);
static_assert(offsetof(MinuteBar, retailEnergy) == 144);
static_assert(offsetof(MinuteBar, mainForceEnergy) == 156);
static_assert(offsetof(MinuteBar, retailStorage) == 160);
static_assert(offsetof(MinuteBar, mainForceStorage) == 172);
static_assert(offsetof(MinuteBar, scratch) == 176);
static_assert(offsetof(MinuteBar, note) == 228);
static_assert(offsetof(MinuteBar, markCode) == 276);

// An all-zero bar: what a parsed bar starts from.
inline MinuteBar zeroMinuteBar()
{
    MinuteBar b;
    std::memset(static_cast<void*>(&b), 0, sizeof b);
    return b;
}

} // namespace vxap
