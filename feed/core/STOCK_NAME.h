#pragma once
// STOCK_NAME: the 76-byte stock record. It is the unit of the stock name
// table, of the user stock pages and of several lists, and the record of the
// saved table file ("SNameNew.dat"), so its layout is fixed byte for byte.
//
// The paged table format keeps the server's code within its kind (the
// sub-code) in the second half of the code's 32 bytes; a code of up to 15
// bytes and its terminator end before it.

#include <QByteArray>
#include <QByteArrayView>
#include <QtEndian>

#include <cstddef>
#include <cstring>

namespace vxap {

struct STOCK_NAME {
    static constexpr int kRecordSize = 76;
    static constexpr int kCodeSize = 32;
    static constexpr int kSubCodeOffset = 16;
    static constexpr int kSubCodeSize = kCodeSize - kSubCodeOffset;
    static constexpr int kNameSize = 32;

    char code[kCodeSize]; // zero-terminated; bytes 16..31 double as the sub-code
    char name[kNameSize]; // zero-terminated, in the edition's code page
    quint32 scale; // 10 to the power of decimals
    quint16 kind;
    quint8 decimals;
    quint8 state; // state digit of the per-stock states, 0..9
    quint8 market; // market number within the kind
    quint8 group; // 1-based entry of the second group table, 0 = none
    quint8 groupIndex; // 1-based entry of the first group table, 0 = none
    quint8 reserved;

    char* subCode() { return code + kSubCodeOffset; }
    const char* subCode() const { return code + kSubCodeOffset; }

    // The texts up to their terminator, never past their field.
    QByteArray codeText() const { return QByteArray(code, qsizetype(strnlen(code, kCodeSize))); }
    QByteArray subCodeText() const { return QByteArray(subCode(), qsizetype(strnlen(subCode(), kSubCodeSize))); }
    QByteArray nameText() const { return QByteArray(name, qsizetype(strnlen(name, kNameSize))); }

    // Copies text into the field, cut to leave room for the terminator; the
    // rest of the field is zeroed.
    static void setText(char* field, int fieldSize, QByteArrayView text)
    {
        const qsizetype n = qMin<qsizetype>(text.size(), fieldSize - 1);
        std::memset(field, 0, std::size_t(fieldSize));
        if (n > 0)
            std::memcpy(field, text.data(), std::size_t(n));
    }

    // The file and wire layout: little-endian numbers whatever the host.
    void toBytes(char* out) const
    {
        std::memcpy(out, code, kCodeSize);
        std::memcpy(out + offsetof(STOCK_NAME, name), name, kNameSize);
        qToLittleEndian<quint32>(scale, out + offsetof(STOCK_NAME, scale));
        qToLittleEndian<quint16>(kind, out + offsetof(STOCK_NAME, kind));
        out[offsetof(STOCK_NAME, decimals)] = char(decimals);
        out[offsetof(STOCK_NAME, state)] = char(state);
        out[offsetof(STOCK_NAME, market)] = char(market);
        out[offsetof(STOCK_NAME, group)] = char(group);
        out[offsetof(STOCK_NAME, groupIndex)] = char(groupIndex);
        out[offsetof(STOCK_NAME, reserved)] = char(reserved);
    }
    // Reads kRecordSize bytes; the texts are terminated at the end of their
    // fields whatever the bytes say, so later scans stay inside the record.
    static STOCK_NAME fromBytes(const char* in)
    {
        STOCK_NAME r;
        std::memcpy(r.code, in, kCodeSize);
        std::memcpy(r.name, in + offsetof(STOCK_NAME, name), kNameSize);
        r.code[kCodeSize - 1] = 0;
        r.name[kNameSize - 1] = 0;
        r.scale = qFromLittleEndian<quint32>(in + offsetof(STOCK_NAME, scale));
        r.kind = qFromLittleEndian<quint16>(in + offsetof(STOCK_NAME, kind));
        r.decimals = quint8(in[offsetof(STOCK_NAME, decimals)]);
        r.state = quint8(in[offsetof(STOCK_NAME, state)]);
        r.market = quint8(in[offsetof(STOCK_NAME, market)]);
        r.group = quint8(in[offsetof(STOCK_NAME, group)]);
        r.groupIndex = quint8(in[offsetof(STOCK_NAME, groupIndex)]);
        r.reserved = quint8(in[offsetof(STOCK_NAME, reserved)]);
        return r;
    }
};

static_assert(sizeof(STOCK_NAME) == STOCK_NAME::kRecordSize);
static_assert(offsetof(STOCK_NAME, code) == 0);
static_assert(offsetof(STOCK_NAME, name) == 32);
static_assert(offsetof(STOCK_NAME, scale) == 64);
static_assert(offsetof(STOCK_NAME, kind) == 68);
static_assert(offsetof(STOCK_NAME, decimals) == 70);
static_assert(offsetof(STOCK_NAME, state) == 71);
static_assert(offsetof(STOCK_NAME, market) == 72);
static_assert(offsetof(STOCK_NAME, group) == 73);
static_assert(offsetof(STOCK_NAME, groupIndex) == 74);
static_assert(offsetof(STOCK_NAME, reserved) == 75);
static_assert(
    offsetof(STOCK_NAME, code) + STOCK_NAME::kSubCodeOffset + STOCK_NAME::kSubCodeSize == offsetof(STOCK_NAME, name));

// A zeroed record: the empty entry of the user stock pages.
inline STOCK_NAME emptyStockName()
{
    STOCK_NAME r;
    std::memset(&r, 0, sizeof r);
    return r;
}

} // namespace vxap
