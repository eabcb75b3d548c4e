#pragma once
// The decision warning list: up to 50 stocks, each with the conditions the
// service alerts the user of. The list is edited by the settings dialog,
// sent to the service as "%s,%d,%s,%s;" per stock (code, flags, high text,
// low text, "0" for an empty value) and kept under "Setup" in the same
// form, so that it is shown again at the next start.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <array>

namespace vxap {

struct WarningEntry {
    QByteArray code; // empty: a free row
    QByteArray high;
    QByteArray low;
    quint32 flags = 0;

    bool isFree() const { return code.isEmpty(); }
    bool operator==(const WarningEntry&) const = default;
};

class WarningList {
public:
    static constexpr int kCapacity = 50;
    static constexpr int kCodeBytes = 16; // with the terminator
    static constexpr int kPriceBytes = 10; // with the terminator

    enum Flag : quint32 {
        kMaxHigh = 1, // price at or above the high value
        kMinLow = 2, // price at or below the low value
        kBuyArrow = 4,
        kSellArrow = 8,
        kFundus = 16, // possible bottom
        kHead = 32, // possible top
        kOverDown = 64, // possibly oversold
        kOverUp = 128, // possibly overbought
    };
    static constexpr quint32 kAllFlags = 255;

    // 1 to 9 characters, each a digit, "." or "-".
    static bool isValidPriceText(QByteArrayView text);

    const WarningEntry& at(int row) const { return m_rows.at(std::size_t(row)); }
    bool operator==(const WarningList&) const = default;

    // The row of the code, or -1.
    int find(QByteArrayView code) const;
    // The first free row, or -1 when the list is full.
    int firstFree() const;
    int count() const;

    // The row takes the stock; its flags and values are cleared. False for
    // a row out of range or a code that does not fit.
    bool setStock(int row, QByteArrayView code);
    void clear(int row);
    void setFlag(int row, Flag flag, bool on);
    // False (and nothing stored) for text that is not a valid price; an
    // empty text clears the value.
    bool setHigh(int row, QByteArrayView text);
    bool setLow(int row, QByteArrayView text);

    // The stocks in row order, free rows left out.
    QList<WarningEntry> compacted() const;
    // What the service is sent (and what is stored).
    QByteArray uploadText() const;
    // The list a stored text describes: records that are not whole (a code
    // that does not fit, a bad value) are dropped; at most 50 are kept.
    static WarningList fromUploadText(QByteArrayView text);

    static WarningList load();
    void store() const;

private:
    bool valid(int row) const { return row >= 0 && row < kCapacity; }
    bool setPrice(int row, QByteArrayView text, QByteArray WarningEntry::*field);

    std::array<WarningEntry, kCapacity> m_rows {};
};

} // namespace vxap
