/*
 * Keeps a window's stock list as parallel arrays indexed by row: the records, their display texts
 * and one 80-byte price row each, plus the current row, the first visible row and a copy of the
 * visible records. fill replaces all of them and reports which texts changed, and refreshFromTable
 * goes back through fill. Price updates are split into ';' records of ','-separated fields, each a
 * tag letter followed by its value. A record's values land in the row its 'A' field names, and
 * records for stocks not in the list are dropped.
 */
#include "analysis/core/NameListRows.h"

#include "feed/core/StockNameTable.h"

#include <algorithm>
#include <cstring>

namespace vxap {

namespace {
constexpr int kKeptNameLimit = 16; // longer names were set by the list's source, not the table
// Caps the 'B' field, so the divisor stays between 1 and 1e15.
constexpr int kMaxDecimals = 15;

// sprintf's "%*s": right-aligned in width, never cut.
QByteArray rightAligned(const QByteArray& text, int width)
{
    // Example: code "1234" at width 6 becomes two blanks then "1234"; a code longer than the width
    // is kept whole and widens the row.
    return text.size() >= width ? text : QByteArray(width - text.size(), ' ') + text;
}

bool parseNumber(QByteArrayView text, qint64& out)
{
    bool ok = false;
    // Base-10 parse of the whole field: empty text or text that is not entirely a number fails,
    // and the caller then ignores that field.
    out = text.toLongLong(&ok);
    return ok;
}

bool sameRecords(std::span<const STOCK_NAME> a, std::span<const STOCK_NAME> b)
{
    // Compares the records byte for byte, so two lists match only when every record is identical
    // in all its bytes and in the same order.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size_bytes()) == 0);
}
} // namespace

char nameListStateLetter(quint8 state)
{
    static constexpr char kLetters[] = { ' ', 'b', 's', 'H', 'F', 'U', 'D', 'B', 'S', 'c', 'p', ' ', 'C', 'P' };
    // A state past the end of the table shows a blank, as do the table's own blank entries.
    return state < sizeof kLetters ? kLetters[state] : ' ';
}

QByteArray nameListRowText(const STOCK_NAME& record, bool simplifiedEdition)
{
    const QByteArray code = record.codeText();
    QByteArray text;
    if (simplifiedEdition) {
        // An empty code gives prefix 0 rather than reading a first character it does not have.
        text = CategoryName(PrefixLetter(quint8(code.isEmpty() ? 0 : code.at(0))), true);
        text += rightAligned(code.mid(1), 6);
    } else {
        text = CategoryName(StockKind(record.kind), false);
        text += rightAligned(code, 4);
    }
    text += ' ';
    text += record.nameText();
    text += nameListStateLetter(record.state);
    return text;
}

QByteArray namePriceRequestText(std::span<const STOCK_NAME> records)
{
    QByteArray text;
    for (const STOCK_NAME& r : records) {
        const QByteArray sub = r.subCodeText();
        if (r.kind == 0 || sub.size() <= 2)
            continue;
        // Example: kind 3 and sub-code "ABC" give "3,ABC;".
        const QByteArray entry = QByteArray::number(r.kind) + ',' + sub + ';';
        // Stops at the first entry that would not fit rather than skipping it, so the request
        // always covers a leading run of the records.
        if (text.size() + entry.size() > kNamePriceRequestMax)
            break;
        text += entry;
    }
    return text;
}

QList<int> NameListRows::fill(std::vector<STOCK_NAME> records, bool keep)
{
    m_records = std::move(records);
    QList<QByteArray> texts;
    if (m_records.empty()) {
        // An empty list still gets one empty text so the view keeps a single blank row; rowCount
        // is then 1 while recordCount is 0.
        texts.append(QByteArray());
    } else {
        texts.reserve(qsizetype(m_records.size()));
        for (const STOCK_NAME& r : m_records)
            texts.append(nameListRowText(r, m_simplified));
    }
    QList<int> changed;
    // Only indices of the new list are compared: old texts {a,b,c} and new {a,x} report {1}.
    for (int i = 0; i < texts.size(); ++i) {
        if (i >= m_texts.size() || m_texts.at(i) != texts.at(i))
            changed.append(i);
    }
    m_texts = std::move(texts);
    if (!keep) {
        // Without keep every price row is zeroed and the list returns to its top.
        m_prices.assign(m_records.size(), NamePriceRow {});
        m_current = 0;
        m_top = 0;
    } else {
        // With keep, price rows stay with their index, not their stock, and a longer list gets
        // zeroed rows at the end; the current row is clamped into the list (0 when it is empty)
        // and m_top is left for setVisibleRows.
        m_prices.resize(m_records.size());
        m_current = std::clamp(m_current, 0, std::max(0, recordCount() - 1));
    }
    return changed;
}

QList<int> NameListRows::refreshFromTable(const StockNameTable& table)
{
    // Copies the records because fill takes its list by value and replaces m_records; keep
    // preserves the current row and the price rows.
    std::vector<STOCK_NAME> records = m_records;
    for (STOCK_NAME& r : records) {
        if (strnlen(r.name, STOCK_NAME::kNameSize) < kKeptNameLimit)
            table.refreshKeepingName(r);
    }
    return fill(std::move(records), true);
}

QByteArray NameListRows::rowText(int row) const
{
    return m_texts.value(row);
}

const STOCK_NAME* NameListRows::record(int row) const
{
    // Null for any row outside the records, including the single blank row of an empty list.
    return row >= 0 && row < recordCount() ? &m_records[std::size_t(row)] : nullptr;
}

NamePriceRow NameListRows::priceRow(int row) const
{
    return row >= 0 && row < int(m_prices.size()) ? m_prices[std::size_t(row)] : NamePriceRow {};
}

bool NameListRows::setCurrentRow(int row)
{
    if (!record(row))
        return false;
    m_current = row;
    return true;
}

int NameListRows::step(int delta)
{
    // Example: current row 0 and delta -1 give row -1, which has no record, so -1 comes back and
    // the current row stays 0.
    const int row = m_current + delta;
    return setCurrentRow(row) ? row : -1;
}

bool NameListRows::setVisibleRows(int topRow, int count)
{
    // Example: 10 records, topRow 8 and count 5 give top 8 and end 10, so two records are visible;
    // a negative count gives none.
    const int top = std::clamp(topRow, 0, recordCount());
    const int end = std::clamp(top + std::max(0, count), top, recordCount());
    const std::span<const STOCK_NAME> now(m_records.data() + top, std::size_t(end - top));
    // m_top follows the request even when the visible records are unchanged.
    m_top = top;
    if (sameRecords(now, m_visible))
        return false;
    m_visible.assign(now.begin(), now.end());
    return true;
}

int NameListRows::visibleRowsFor(int clientHeight, int rowPitch)
{
    if (clientHeight <= 0 || rowPitch <= 0)
        return 0;
    // Rounds up so a partly shown last row counts: height 100 with pitch 18 gives 6.
    return (clientHeight + rowPitch - 1) / rowPitch;
}

int NameListRows::findRow(int kind, QByteArrayView subCode) const
{
    // First match wins; the sub-code is compared up to its terminator or kSubCodeSize bytes,
    // whichever comes first.
    for (int i = 0; i < recordCount(); ++i) {
        const STOCK_NAME& r = m_records[std::size_t(i)];
        if (r.kind == kind
            && QByteArrayView(r.subCode(), qsizetype(strnlen(r.subCode(), STOCK_NAME::kSubCodeSize))) == subCode)
            return i;
    }
    return -1;
}

QList<int> NameListRows::applyPriceUpdate(const char* data, int length)
{
    QList<int> changed;
    if (!data || length <= 0)
        return changed;
    const QByteArrayView all(data, length);
    qsizetype start = 0;
    // Each ';'-delimited piece is one record; a final piece without ';' still counts, and empty
    // pieces change nothing.
    while (start < all.size()) {
        qsizetype end = all.indexOf(';', start);
        if (end < 0)
            end = all.size();
        // Records longer than kNamePriceRecordMax bytes are dropped whole.
        if (end - start <= kNamePriceRecordMax)
            applyPriceRecord(all.sliced(start, end - start), changed);
        start = end + 1;
    }
    return changed;
}

void NameListRows::applyPriceRecord(QByteArrayView record, QList<int>& changed)
{
    // Per-record state, starting fresh each record: 'E' sets the kind that 'A' looks up with, 'B'
    // the divisor for later values, 'N' the base the other prices are measured from, so each must
    // come before the fields that use it.
    int kind = 0;
    int row = -1;
    double divisor = 1;
    qint64 base = 0;
    bool haveBase = false;
    bool rowChanged = false;
    // Marks the row changed only when a value really differs, so repeated values are not reported.
    auto store = [&rowChanged](double& field, double value) {
        if (field != value) {
            field = value;
            rowChanged = true;
        }
    };
    qsizetype start = 0;
    while (start < record.size()) {
        qsizetype end = record.indexOf(',', start);
        if (end < 0)
            end = record.size();
        const QByteArrayView field = record.sliced(start, end - start);
        start = end + 1;
        if (field.isEmpty())
            continue;
        const char tag = field.front();
        const QByteArrayView value = field.sliced(1);
        qint64 number = 0;
        // 'A' is handled before number parsing because its value is a sub-code, not a number.
        if (tag == 'A') {
            row = findRow(kind, value);
            if (row < 0)
                return; // not in this list: the rest belongs to another window
            // The row's decimals come from the stock record, not from the 'B' field.
            m_prices[std::size_t(row)].decimals = m_records[std::size_t(row)].decimals;
            continue;
        }
        if (!parseNumber(value, number))
            continue;
        if (tag == 'E') {
            kind = int(std::clamp<qint64>(number, 0, 0xFFFF));
            continue;
        }
        if (tag == 'B') {
            // Example: B2 gives divisor 100, so N12345 stores last 123.45.
            const int decimals = int(std::clamp<qint64>(number, 0, kMaxDecimals));
            divisor = 1;
            for (int i = 0; i < decimals; ++i)
                divisor *= 10;
            continue;
        }
        // Price fields before 'A' has found a row are ignored.
        if (row < 0)
            continue;
        NamePriceRow& prices = m_prices[std::size_t(row)];
        if (tag == 'N') {
            base = number;
            haveBase = true;
            store(prices.last, double(number) / divisor);
            continue;
        }
        // Example with B2 and N12345: H12000 stores (12345 - 12000) / 100 = 3.45 in high; such a
        // field arriving before 'N' is skipped.
        double* target = nullptr;
        switch (tag) {
        case 'O':
            target = &prices.open;
            break;
        case 'H':
            target = &prices.high;
            break;
        case 'L':
            target = &prices.low;
            break;
        case 'R':
            target = &prices.previousClose;
            break;
        case 'U':
            target = &prices.limitUp;
            break;
        case 'D':
            target = &prices.limitDown;
            break;
        default:
            break;
        }
        // Differences from the last price; a zero result is not stored, as
        // the quote board does with the same records.
        if (target && haveBase && number != base)
            store(*target, (double(base) - double(number)) / divisor);
    }
    // A row is reported once per update even when several records touch it.
    if (rowChanged && !changed.contains(row))
        changed.append(row);
}

} // namespace vxap
