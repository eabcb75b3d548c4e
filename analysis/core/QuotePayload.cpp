#include "analysis/core/QuotePayload.h"

#include "foundation/WireNumber.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vxap {

namespace {

// The payload up to its length or its first zero byte.
QByteArrayView textOf(QByteArrayView payload)
{
    const qsizetype end = payload.indexOf('\0');
    return end < 0 ? payload : payload.first(end);
}

// Calls f for each separator-delimited piece of text (the last piece may
// lack its separator; an empty last piece is not a piece).
template <typename F> void forEachPiece(QByteArrayView text, char separator, F&& f)
{
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype end = text.indexOf(separator, from);
        if (end < 0)
            end = text.size();
        if (!f(text.sliced(from, end - from)))
            return;
        from = end + 1;
    }
}

double bounded(double v)
{
    return std::isfinite(v) && std::fabs(v) < kMaxQuoteMagnitude ? v : 0.0;
}

// A decimal number read from the start of a text; outside the quote range
// it reads as nothing.
double decimalNumber(QByteArrayView text)
{
    return bounded(wireDecimal(text));
}

// A whole number; digits after a point are dropped like the C library's
// integer readers do.
qint64 wholeNumber(QByteArrayView text)
{
    return qint64(std::trunc(decimalNumber(text)));
}

constexpr quint64 kAllItems = ~quint64(0);

quint64 itemBit(int item)
{
    return item >= 0 && item < 64 ? quint64(1) << item : 0;
}

// Stores v in item, starting its flash when it changed and flash is asked;
// true when it changed.
bool store(QuoteRow& row, int item, double v, bool flash)
{
    v = bounded(v);
    if (row.value(item) == v)
        return false;
    row.setValue(item, v);
    if (flash)
        row.flash[item] = kQuoteFlashStart;
    return true;
}

// Where the changes of one row are noted: a mask of its items, or nowhere.
struct Changes {
    quint64* mask = nullptr;

    void note(quint64 bits)
    {
        if (mask)
            *mask |= bits;
    }
    void store(QuoteRow& row, int item, double v, bool flash)
    {
        if (vxap::store(row, item, v, flash))
            note(itemBit(item));
    }
    void setDecimals(QuoteRow& row, qint32 decimals)
    {
        if (row.decimals != decimals)
            note(kAllItems);
        row.decimals = decimals;
    }
};

Changes changesOf(std::span<QuoteRow> visible, std::span<quint64> changed, const QuoteRow* row)
{
    if (!row || changed.empty())
        return {};
    const std::size_t index = std::size_t(row - visible.data());
    return { index < changed.size() ? &changed[index] : nullptr };
}

QuoteRow* findByCode(std::span<QuoteRow> visible, QByteArrayView code)
{
    for (QuoteRow& r : visible) {
        if (QByteArrayView(r.stock.code, qsizetype(strnlen(r.stock.code, STOCK_NAME::kCodeSize))) == code)
            return &r;
    }
    return nullptr;
}

QuoteRow* findByKind(std::span<QuoteRow> visible, int kind, QByteArrayView subCode)
{
    for (QuoteRow& r : visible) {
        const char* sub = r.stock.subCode();
        if (r.stock.kind == kind && QByteArrayView(sub, qsizetype(strnlen(sub, STOCK_NAME::kSubCodeSize))) == subCode)
            return &r;
    }
    return nullptr;
}

// Fields 2..32 of a page record (field 1 is the number of decimals).
struct PageField {
    int item;
    bool whole; // volumes are whole numbers, prices and amounts decimals
    bool flash;
};
constexpr std::array<PageField, 31> kPageFields = { {
    { QiOpen, false, true },
    { QiHigh, false, true },
    { QiLow, false, true },
    { QiLast, false, true },
    { QiVolume, true, true },
    { QiPrevClose, false, false },
    { QiLastVolume, true, false },
    { QiTurnover, false, true },
    { QiLimitUp, false, false },
    { QiLimitDown, false, false },
    { QiOpenInterest, true, false },
    { QiBid1, false, true },
    { QiBidVolume1, true, true },
    { 13, false, true },
    { 14, true, true },
    { 15, false, true },
    { 16, true, true },
    { 17, false, true },
    { 18, true, true },
    { 19, false, true },
    { 20, true, true },
    { QiAsk1, false, true },
    { QiAskVolume1, true, true },
    { 22, false, true },
    { 23, true, true },
    { 24, false, true },
    { 25, true, true },
    { 26, false, true },
    { 27, true, true },
    { 28, false, true },
    { 29, true, true },
} };
constexpr int kPageFieldCount = 2 + int(kPageFields.size()); // code, decimals, values

bool applyPageRecord(std::span<QuoteRow> visible, QByteArrayView record, std::span<quint64> changed)
{
    QuoteRow* row = nullptr;
    Changes changes {};
    int field = 0;
    forEachPiece(record, ',', [&](QByteArrayView value) {
        if (field == 0) {
            row = findByCode(visible, value);
            changes = changesOf(visible, changed, row);
        } else if (field == 1) {
            changes.setDecimals(*row, qint32(std::clamp<qint64>(wholeNumber(value), 0, kMaxQuoteDecimals)));
        } else if (field < kPageFieldCount) {
            const PageField& f = kPageFields[std::size_t(field - 2)];
            changes.store(*row, f.item, f.whole ? double(wholeNumber(value)) : decimalNumber(value), f.flash);
        }
        ++field;
        return row != nullptr && field < kPageFieldCount;
    });
    if (row && field >= kPageFieldCount && recomputeQuoteChange(*row))
        changes.note(itemBit(QiChange));
    return row != nullptr;
}

// The five "'"-separated values of an "a" .. "d" field; missing ones are
// left as they are (has[i] false).
struct Five {
    std::array<qint64, 5> v {};
    std::array<bool, 5> has {};
};
Five fiveValues(QByteArrayView text)
{
    Five five;
    int i = 0;
    forEachPiece(text, '\'', [&](QByteArrayView piece) {
        five.v[std::size_t(i)] = wholeNumber(piece);
        five.has[std::size_t(i)] = true;
        return ++i < 5;
    });
    return five;
}

constexpr std::array<int, 5> kBidPrices = { QiBid1, 13, 15, 17, 19 };
constexpr std::array<int, 5> kBidVolumes = { QiBidVolume1, 14, 16, 18, 20 };
constexpr std::array<int, 5> kAskPrices = { QiAsk1, 22, 24, 26, 28 };
constexpr std::array<int, 5> kAskVolumes = { QiAskVolume1, 23, 25, 27, 29 };

// Turnover travels in hundreds; index kinds and the first market of the
// two stock kinds count in units of ten thousand.
double turnoverMultiplier(const STOCK_NAME& stock)
{
    if (stock.kind == 3 || ((stock.kind == 1 || stock.kind == 2) && stock.market == 0))
        return 10000;
    return 100;
}

struct UpdateRecord {
    std::span<QuoteRow> visible;
    std::span<quint64> changed;
    QuoteRow* row = nullptr;
    Changes changes {};
    int kind = 0;
    double divisor = 1;
    qint64 base = 0;
    bool haveLast = false;
    int decimals = -1; // from "B", stored with the row at the end

    // Returns false when the rest of the record is to be skipped.
    bool field(QByteArrayView f)
    {
        if (f.isEmpty())
            return true;
        const char tag = f[0];
        const QByteArrayView value = f.sliced(1);
        switch (tag) {
        case 'E':
            kind = int(std::clamp<qint64>(wholeNumber(value), 0, 0xFFFF));
            return true;
        case 'A':
            row = findByKind(visible, kind, value);
            changes = changesOf(visible, changed, row);
            return row != nullptr;
        case 'B': {
            const qint64 d = wholeNumber(value);
            decimals = int(std::clamp<qint64>(d, 0, kMaxQuoteDecimals));
            divisor = d > 0 ? std::pow(10.0, decimals) : 1.0;
            return true;
        }
        default:
            break;
        }
        if (!row)
            return true; // values before the row is known have nowhere to go
        switch (tag) {
        case 'N':
            base = wholeNumber(value);
            haveLast = true;
            changes.store(*row, QiLast, double(base) / divisor, true);
            break;
        case 'R':
            fromBase(QiPrevClose, value, false);
            break;
        case 'O':
            fromBase(QiOpen, value, true);
            break;
        case 'H':
            fromBase(QiHigh, value, true);
            break;
        case 'L':
            fromBase(QiLow, value, true);
            break;
        case 'U':
            fromBase(QiLimitUp, value, false);
            break;
        case 'D':
            fromBase(QiLimitDown, value, false);
            break;
        case 'W':
            changes.store(*row, QiLastVolume, double(wholeNumber(value)), false);
            break;
        case 'V':
            changes.store(*row, QiVolume, double(wholeNumber(value)), true);
            break;
        case 'M':
            changes.store(*row, QiTurnover, decimalNumber(value) * turnoverMultiplier(row->stock), true);
            break;
        case 'I':
            changes.store(*row, QiOpenInterest, double(wholeNumber(value)), true);
            break;
        case 'a':
            prices(kBidPrices, value);
            break;
        case 'c':
            prices(kAskPrices, value);
            break;
        case 'b':
            volumes(kBidVolumes, value);
            break;
        case 'd':
            volumes(kAskVolumes, value);
            break;
        default:
            break; // unknown letters are ignored
        }
        return true;
    }

    // A price sent as its distance below the last price; only after "N".
    void fromBase(int item, QByteArrayView value, bool flash)
    {
        if (!haveLast)
            return;
        const double v = double(base - wholeNumber(value)) / divisor;
        if (v != 0)
            changes.store(*row, item, v, flash);
    }

    void prices(const std::array<int, 5>& items, QByteArrayView value)
    {
        const Five five = fiveValues(value);
        // A zero first price means the side is empty in this update: keep
        // the book as it was.
        if (base < 1 || !five.has[0] || base - five.v[0] == 0)
            return;
        for (std::size_t i = 0; i < 5; ++i) {
            if (five.has[i])
                changes.store(*row, items[i], double(base - five.v[i]) / divisor, true);
        }
    }

    void volumes(const std::array<int, 5>& items, QByteArrayView value)
    {
        const Five five = fiveValues(value);
        for (std::size_t i = 0; i < 5; ++i) {
            if (five.has[i])
                changes.store(*row, items[i], double(five.v[i]), true);
        }
    }
};

} // namespace

double quoteDecimalNumber(QByteArrayView text)
{
    return decimalNumber(text);
}

bool recomputeQuoteChange(QuoteRow& row)
{
    const double last = row.value(QiLast);
    const double previous = row.value(QiPrevClose);
    return store(row, QiChange, last > 0 && previous > 0 ? last - previous : 0.0, true);
}

int applyQuotePage(std::span<QuoteRow> visible, QByteArrayView payload, std::span<quint64> changed)
{
    if (visible.empty())
        return 0;
    int applied = 0;
    forEachPiece(textOf(payload), ';', [&](QByteArrayView record) {
        applied += applyPageRecord(visible, record, changed) ? 1 : 0;
        return true;
    });
    return applied;
}

int applyQuoteUpdate(std::span<QuoteRow> visible, QByteArrayView payload, std::span<quint64> changed)
{
    if (visible.empty())
        return 0;
    int applied = 0;
    forEachPiece(textOf(payload), ';', [&](QByteArrayView record) {
        if (record.size() > kMaxUpdateRecord)
            return true;
        UpdateRecord r { visible, changed };
        forEachPiece(record, ',', [&](QByteArrayView f) { return r.field(f); });
        if (r.row) {
            if (r.decimals >= 0)
                r.changes.setDecimals(*r.row, r.decimals);
            if (recomputeQuoteChange(*r.row))
                r.changes.note(itemBit(QiChange));
            ++applied;
        }
        return true;
    });
    return applied;
}

} // namespace vxap
