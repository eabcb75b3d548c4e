#pragma once
// TransactionRecord: one trade of the transaction chart, 360 bytes. The
// record keeps the trade's values, the eight texts of its trade-list row
// (formatted once when the trade is loaded), its date and time text, its
// side and the decision position after it. fromBytes()/toBytes() read and
// write every field little-endian whatever the host.

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <cstddef>
#include <cstring>

namespace vxap {

#pragma pack(push, 1)
struct TransactionRecord {
    static constexpr int kRecordSize = 360;
    static constexpr int kTextSize = 32;
    static constexpr int kColumns = 8;

    // The trade list's columns, in order.
    enum Column {
        TimeColumn = 0,
        SignalColumn,
        PriceColumn,
        ChangeColumn,
        BidColumn,
        AskColumn,
        VolumeColumn,
        CumulativeColumn,
    };
    enum Side : qint32 { NoSide = 0, SellerSide = 1, BuyerSide = 2 };
    enum Position : qint32 { Flat = 0, Long = 1, Short = 2 };

    qint32 time; // seconds; 0 = not loaded
    char pad4[4];
    double price;
    double change; // against the previous trade, rounded to the decimals
    double bid;
    double ask;
    double volume;
    double cumulative;
    double entry; // entry price of the open decision position; 0 = none
    char texts[kColumns][kTextSize]; // zero-terminated
    char dateText[kTextSize]; // zero-terminated
    qint32 side;
    qint32 position; // after this trade

    bool loaded() const { return time != 0; }
    QByteArray text(int column) const
    {
        if (column < 0 || column >= kColumns)
            return {};
        return QByteArray(texts[column], qsizetype(strnlen(texts[column], kTextSize)));
    }
    // Cut to leave room for the terminator.
    void setText(int column, QByteArrayView text)
    {
        if (column >= 0 && column < kColumns)
            setField(texts[column], text);
    }
    static void setField(char* field, QByteArrayView text)
    {
        const qsizetype n = qMin<qsizetype>(text.size(), kTextSize - 1);
        std::memset(field, 0, kTextSize);
        if (n > 0)
            std::memcpy(field, text.data(), std::size_t(n));
    }

    // Reads / writes kRecordSize bytes; the caller has checked the length.
    // The texts are terminated inside their fields whatever the bytes say.
    static TransactionRecord fromBytes(const char* in);
    void toBytes(char* out) const;
};
#pragma pack(pop)

static_assert(sizeof(TransactionRecord) == TransactionRecord::kRecordSize);
static_assert(offsetof(TransactionRecord, time) == 0);
static_assert(offsetof(TransactionRecord, price) == 8);
static_assert(offsetof(TransactionRecord, change) == 16);
static_assert(offsetof(TransactionRecord, bid) == 24);
static_assert(offsetof(TransactionRecord, ask) == 32);
static_assert(offsetof(TransactionRecord, volume) == 40);
static_assert(offsetof(TransactionRecord, cumulative) == 48);
static_assert(offsetof(TransactionRecord, entry) == 56);
static_assert(offsetof(TransactionRecord, texts) == 64);
static_assert(offsetof(TransactionRecord, dateText) == 320);
static_assert(offsetof(TransactionRecord, side) == 352);
static_assert(offsetof(TransactionRecord, position) == 356);

// An all-zero record: a trade not loaded.
inline TransactionRecord zeroTransactionRecord()
{
    TransactionRecord r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    return r;
}

} // namespace vxap
