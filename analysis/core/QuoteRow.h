#pragma once
// QuoteRow: one row of the quote board, 824 bytes. It is also the record of
// the saved board file ("WIN%d" / "C_WIN%d"), so its layout is fixed byte for
// byte: the stock record, the values of items 1..35 as doubles, the number of
// decimals and a flash counter per item 0..36, with zeroed gaps between.
//
// The natural layout already has no padding (the doubles fall on 8-byte
// boundaries), which the static_asserts below prove. Files are read and
// written through toBytes()/fromBytes() as little-endian whatever the host.

#include "feed/core/STOCK_NAME.h"

#include <QtEndian>

#include <cstddef>
#include <cstring>

namespace vxap {

// The items of the board: the number is the item's index.
enum QuoteItem : int {
    QiName = 0,
    QiLast = 1,
    QiChange = 2,
    QiLastVolume = 3,
    QiVolume = 4,
    QiHigh = 5,
    QiLow = 6,
    QiOpen = 7,
    QiPrevClose = 8,
    QiBid1 = 9,
    QiAsk1 = 10,
    QiTurnover = 11,
    QiBidVolume1 = 12,
    QiBid2 = 13, // bid prices 2..5 at 13, 15, 17, 19; their volumes at 14, 16, 18, 20
    QiAskVolume1 = 21,
    QiAsk2 = 22, // ask prices 2..5 at 22, 24, 26, 28; their volumes at 23, 25, 27, 29
    QiOpenInterest = 30,
    QiAverage = 31,
    QiTotalBidVolume = 32,
    QiTotalAskVolume = 33,
    QiLimitUp = 34,
    QiLimitDown = 35,
    QiSubCode = 36,
    QiCount = 37,
};

struct QuoteRow {
    static constexpr int kRecordSize = 824;
    static constexpr int kValueCount = 35; // items 1..35
    static constexpr int kFlashCount = QiCount;

    STOCK_NAME stock;
    char zero1[12];
    double values[kValueCount]; // values[i - 1] is item i
    char zero2[8];
    qint32 decimals;
    qint32 flash[kFlashCount]; // per item 0..36
    char zero3[296];

    static QuoteRow forStock(const STOCK_NAME& stock)
    {
        QuoteRow r;
        std::memset(&r, 0, sizeof r);
        r.stock = stock;
        return r;
    }

    // Item 1..35; 0 for the text items and anything out of range.
    double value(int item) const { return item >= 1 && item <= kValueCount ? values[item - 1] : 0.0; }
    void setValue(int item, double v)
    {
        if (item >= 1 && item <= kValueCount)
            values[item - 1] = v;
    }
    int flashOf(int item) const { return item >= 0 && item < kFlashCount ? flash[item] : 0; }

    void toBytes(char* out) const
    {
        std::memset(out, 0, kRecordSize);
        stock.toBytes(out);
        for (int i = 0; i < kValueCount; ++i)
            qToLittleEndian<double>(values[i], out + offsetof(QuoteRow, values) + 8 * i);
        qToLittleEndian<qint32>(decimals, out + offsetof(QuoteRow, decimals));
        for (int i = 0; i < kFlashCount; ++i)
            qToLittleEndian<qint32>(flash[i], out + offsetof(QuoteRow, flash) + 4 * i);
    }
    // Reads kRecordSize bytes; the gaps come back zeroed whatever the file said.
    static QuoteRow fromBytes(const char* in)
    {
        QuoteRow r = forStock(STOCK_NAME::fromBytes(in));
        for (int i = 0; i < kValueCount; ++i)
            r.values[i] = qFromLittleEndian<double>(in + offsetof(QuoteRow, values) + 8 * i);
        r.decimals = qFromLittleEndian<qint32>(in + offsetof(QuoteRow, decimals));
        for (int i = 0; i < kFlashCount; ++i)
            r.flash[i] = qFromLittleEndian<qint32>(in + offsetof(QuoteRow, flash) + 4 * i);
        return r;
    }
};

static_assert(sizeof(QuoteRow) == QuoteRow::kRecordSize);
static_assert(offsetof(QuoteRow, stock) == 0);
static_assert(offsetof(QuoteRow, zero1) == 76);
static_assert(offsetof(QuoteRow, values) == 88); // item k - 10 at 88 + 8 * (k - 11)
static_assert(offsetof(QuoteRow, zero2) == 368);
static_assert(offsetof(QuoteRow, decimals) == 376);
static_assert(offsetof(QuoteRow, flash) == 380); // item k at 380 + 4 * k
static_assert(offsetof(QuoteRow, zero3) == 528);

} // namespace vxap
