#include "feed/core/StockNameTable.h"

#include "feed/core/LoginReply.h"
#include "foundation/EditionText.h"
#include "foundation/WireNumber.h"

#include <QString>

#include <algorithm>
#include <cstring>

namespace vxap {

namespace {

constexpr char kTextRecordEnd = '.';
constexpr char kFieldRecordEnd = '\x01';
constexpr char kFieldSeparator = ',';
constexpr char kStateSeparator = ';';
constexpr int kMaxDecimals = 9; // 10^9 is the largest scale a 32-bit field holds

// The text of a payload: its length, cut at the first zero byte.
QByteArrayView payloadText(const char* payload, int length)
{
    if (!payload || length <= 0)
        return {};
    return QByteArrayView(payload, qsizetype(strnlen(payload, std::size_t(length))));
}

// A query text: up to its first zero byte.
QByteArrayView queryText(QByteArrayView text)
{
    const qsizetype zero = text.indexOf('\0');
    return zero >= 0 ? text.first(zero) : text;
}

// Up to `count` comma-separated fields; fewer when the record has fewer.
QList<QByteArrayView> splitFields(QByteArrayView record, int count)
{
    QList<QByteArrayView> fields;
    qsizetype from = 0;
    while (fields.size() < count) {
        const qsizetype comma = record.indexOf(kFieldSeparator, from);
        if (comma < 0) {
            fields.append(record.sliced(from));
            break;
        }
        fields.append(record.sliced(from, comma - from));
        from = comma + 1;
    }
    return fields;
}

bool lowerEqual(char a, char b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
}

// The lookup rule shared by codes and sub-codes: up to `exact` query bytes
// must begin the field; a longer query must equal its first `exact` bytes
// and the rest case-insensitively, to the end of both texts.
bool codeMatches(const char* field, int fieldSize, QByteArrayView query, int exact)
{
    // The query holds no zero byte and is shorter than the field, so a field
    // text shorter than the query differs within the compared bytes: no
    // length is needed before the comparison.
    // Most records differ in their first byte; test it before calling memcmp.
    const auto head = std::size_t(std::min<qsizetype>(query.size(), exact));
    if (head == 0 || field[0] != query[0] || std::memcmp(field, query.data(), head) != 0)
        return false;
    if (query.size() <= exact)
        return true;
    if (qsizetype(strnlen(field, std::size_t(fieldSize))) != query.size())
        return false;
    for (qsizetype i = exact; i < query.size(); ++i) {
        if (!lowerEqual(field[i], query[i]))
            return false;
    }
    return true;
}

quint32 scaleOf(int decimals)
{
    quint32 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    return scale;
}

// Decimals as the record keeps them, or -1 when the scale would not fit.
int parseDecimals(QByteArrayView field)
{
    const int d = wireInteger<int>(field);
    return d >= 0 && d <= kMaxDecimals ? d : -1;
}

void setName(STOCK_NAME& r, QByteArrayView name, bool pad)
{
    STOCK_NAME::setText(r.name, STOCK_NAME::kNameSize, name);
    if (!pad)
        return;
    for (auto i = std::size_t(strnlen(r.name, STOCK_NAME::kNameSize)); i < StockNameTable::kNamePadding; ++i)
        r.name[i] = ' ';
}

struct CategoryText {
    int key;
    const char* traditional;
    const char* simplified;
};
constexpr CategoryText kByLetter[] = {
    { 48, "滬", "沪" },
    { 80, "深", "深" },
    { 96, "市", "市" },
    { 112, "指", "指" },
    { 128, "櫃", "柜" },
    { 144, "期", "期" },
    { 148, "貨", "货" },
    { 160, "指", "指" },
    { 168, "摩", "摩" },
    { 176, "外", "外" },
};
constexpr CategoryText kByKind[] = {
    { 1, "滬", "沪" },
    { 2, "深", "深" },
    { 3, "指", "指" },
    { 4, "期", "期" },
    { 5, "貨", "货" },
    { 176, "外", "外" },
};

template <std::size_t N> QByteArray categoryLookup(const CategoryText (&table)[N], int key, bool simplified)
{
    for (const CategoryText& c : table) {
        if (c.key == key)
            return toCodePage(QString::fromUtf8(simplified ? c.simplified : c.traditional), simplified);
    }
    return QByteArrayLiteral("  ");
}

} // namespace

QByteArray CategoryName(PrefixLetter letter, bool simplifiedEdition)
{
    return categoryLookup(kByLetter, int(letter), simplifiedEdition);
}

QByteArray CategoryName(StockKind kind, bool simplifiedEdition)
{
    return categoryLookup(kByKind, int(kind), simplifiedEdition);
}

StockNameTable::StockNameTable(bool simplifiedEdition)
    : m_simplified(simplifiedEdition)
{
}

void StockNameTable::clear()
{
    m_records.clear();
    for (auto& list : m_kindLists)
        list.clear();
    m_paged = {};
    m_ready = false;
}

quint8 StockNameTable::prefixLetter(int kind, int market)
{
    int base = 0;
    switch (kind) {
    case 1:
        base = '0';
        break;
    case 2:
        base = 'P';
        break;
    case 3:
        base = 0x70;
        break;
    case 4:
        base = 0x90;
        break;
    case 5:
        base = 0x94;
        break;
    case 96:
    case 128:
    case 160:
    case 168:
    case 176:
        // The kinds of the Traditional edition's markets are their own
        // letters, as the category names by letter show.
        base = kind;
        break;
    default:
        return 0;
    }
    return quint8((base + market) & 0xFF);
}

bool StockNameTable::pagedKindAccepted(int kind)
{
    return prefixLetter(kind, 0) != 0;
}

StockNameTable::LoadOutcome StockNameTable::LoadStockNames(const char* payload, int length)
{
    m_ready = false;
    m_records.clear();
    m_paged = {};
    const QByteArrayView text = payloadText(payload, length);
    const qsizetype lastEnd = text.lastIndexOf(kTextRecordEnd);
    if (lastEnd < 0)
        return LoadOutcome::Ignored;
    const auto capacity = std::size_t(std::min<qsizetype>(text.count(kTextRecordEnd), kMaxRecords));
    m_records.reserve(capacity);
    qsizetype from = 0;
    while (from <= lastEnd && m_records.size() < capacity) {
        const qsizetype end = text.indexOf(kTextRecordEnd, from);
        storeTextRecord(text.sliced(from, end - from), false); // names kept as sent
        from = end + 1;
    }
    if (m_simplified)
        sortRuns();
    markReady();
    return LoadOutcome::Completed;
}

bool StockNameTable::storeTextRecord(QByteArrayView record, bool padName)
{
    // code, name, kind, market, decimals; a missing field drops the record.
    const QList<QByteArrayView> f = splitFields(record, 5);
    if (f.size() < 5 || f[0].isEmpty() || f[0].size() >= STOCK_NAME::kCodeSize)
        return false;
    const int decimals = parseDecimals(f[4]);
    if (decimals < 0)
        return false;
    STOCK_NAME r = emptyStockName();
    STOCK_NAME::setText(r.code, STOCK_NAME::kCodeSize, f[0]);
    setName(r, f[1], padName);
    r.kind = quint16(wireInteger<int>(f[2]));
    r.market = quint8(wireInteger<int>(f[3]));
    r.decimals = quint8(decimals);
    r.scale = scaleOf(decimals);
    m_records.push_back(r);
    return true;
}

bool StockNameTable::storeFieldRecord(QByteArrayView record, const GroupTables& groups)
{
    // kind, market, group, decimals, sub-code, name.
    const QList<QByteArrayView> f = splitFields(record, 6);
    if (f.size() < 6)
        return false;
    const int kind = quint16(wireInteger<int>(f[0]));
    const int market = quint8(wireInteger<int>(f[1]));
    if (!pagedKindAccepted(kind))
        return false;
    const quint8 letter = prefixLetter(kind, market);
    if (m_simplified && letter == 0)
        return false; // a letter that wraps to zero would end the code at once
    // The code (with its letter in the Simplified edition) must end before
    // the sub-code's half of the field.
    const qsizetype maxSubCode = STOCK_NAME::kSubCodeSize - 1 - (m_simplified ? 1 : 0);
    const QByteArrayView subCode = f[4];
    if (subCode.isEmpty() || subCode.size() > maxSubCode)
        return false;
    const int decimals = parseDecimals(f[3]);
    if (decimals < 0)
        return false;

    STOCK_NAME r = emptyStockName();
    STOCK_NAME::setText(r.subCode(), STOCK_NAME::kSubCodeSize, subCode);
    if (m_simplified) {
        r.code[0] = char(letter);
        std::memcpy(r.code + 1, subCode.data(), std::size_t(subCode.size()));
    } else {
        std::memcpy(r.code, subCode.data(), std::size_t(subCode.size()));
    }
    setName(r, f[5], true);
    r.kind = quint16(kind);
    r.market = quint8(market);
    r.group = quint8(wireInteger<int>(f[2]));
    r.decimals = quint8(decimals);
    r.scale = scaleOf(decimals);
    // The first group table's entry whose code begins the record's entry of
    // the second table. Positions past 255 do not fit the byte.
    if (r.group != 0 && r.group <= groups.second.size()) {
        const QByteArray& target = groups.second.at(r.group - 1).code;
        for (qsizetype i = 0; i < groups.first.size() && i < 255; ++i) {
            const QByteArray& head = groups.first.at(i).code;
            if (!head.isEmpty() && target.startsWith(head)) {
                r.groupIndex = quint8(i + 1);
                break;
            }
        }
    }
    if (kind >= 3 && kind <= 5)
        ++m_paged.kindCounts[std::size_t(kind - 3)];
    m_records.push_back(r);
    return true;
}

StockNameTable::LoadOutcome StockNameTable::LoadStockNamesPaged(
    const char* payload, int length, int variant, const GroupTables& groups)
{
    if (variant != kPagedVariantText && variant != kPagedVariantFields)
        return LoadOutcome::Ignored;
    const QByteArrayView text = payloadText(payload, length);
    const char recordEnd = variant == kPagedVariantFields ? kFieldRecordEnd : kTextRecordEnd;

    // "total,pages,index," then the records; the index may also end at the
    // first record separator or the end of the text.
    int header[3] = {};
    qsizetype at = 0;
    for (int i = 0; i < 3; ++i) {
        qsizetype end = at;
        while (end < text.size() && text[end] != kFieldSeparator && (i < 2 || text[end] != recordEnd))
            ++end;
        const WireNumber<int> number = readWireInteger<int>(text.sliced(at, end - at));
        header[i] = number.value;
        if (number.length == 0 || (end == text.size() && i < 2))
            return LoadOutcome::Ignored;
        at = std::min(end + 1, text.size());
    }
    const int total = std::min(header[0], kMaxRecords);
    const int pages = header[1];
    const int index = header[2];
    if (total <= 0 || index < 0)
        return LoadOutcome::Ignored;

    if (index == 0) {
        m_ready = false; // a table being rebuilt is not ready
        m_records.clear();
        for (auto& list : m_kindLists)
            list.clear();
        m_paged = { true, total, variant, {} };
        m_records.reserve(std::size_t(std::min(total, 4096)));
    } else if (!m_paged.active || m_paged.total != total || m_paged.variant != variant) {
        return LoadOutcome::Ignored; // a page of no table being built
    }

    while (at < text.size() && count() < m_paged.total) {
        qsizetype end = text.indexOf(recordEnd, at);
        if (end < 0)
            end = text.size();
        const QByteArrayView record = text.sliced(at, end - at);
        if (variant == kPagedVariantFields)
            storeFieldRecord(record, groups);
        else
            storeTextRecord(record, true);
        at = end + 1;
    }
    if (index + 1 < pages)
        return LoadOutcome::PageStored;
    finishPagedLoad();
    return LoadOutcome::Completed;
}

void StockNameTable::finishPagedLoad()
{
    // The lists follow the sorted table, so a table read back from its file
    // gives the same lists in the same order.
    if (m_simplified)
        sortRuns();
    for (int k = 0; k < 3; ++k) {
        std::vector<STOCK_NAME>& list = m_kindLists[std::size_t(k)];
        list.clear();
        const int wanted = m_paged.kindCounts[std::size_t(k)];
        for (const STOCK_NAME& r : m_records) {
            if (int(list.size()) >= wanted)
                break;
            if (r.kind == k + 3)
                list.push_back(r);
        }
    }
    m_paged = {};
    markReady();
}

StockNameTable::LoadOutcome StockNameTable::loadRecordFile(QByteArrayView bytes)
{
    const qsizetype n = bytes.size() / STOCK_NAME::kRecordSize;
    if (bytes.isEmpty() || bytes.size() % STOCK_NAME::kRecordSize != 0 || n > kMaxRecords)
        return LoadOutcome::Ignored;
    std::vector<STOCK_NAME> records;
    records.reserve(std::size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        const STOCK_NAME r = STOCK_NAME::fromBytes(bytes.data() + i * STOCK_NAME::kRecordSize);
        // A record no load of ours could have made: the file is damaged.
        if (r.decimals > kMaxDecimals || r.state > 9 || r.scale != scaleOf(r.decimals))
            return LoadOutcome::Ignored;
        records.push_back(r);
    }
    m_records = std::move(records);
    m_paged = {};
    // The file is a finished table: its kind lists come back from its records.
    for (const STOCK_NAME& r : m_records) {
        if (r.kind >= 3 && r.kind <= 5)
            ++m_paged.kindCounts[std::size_t(r.kind - 3)];
    }
    finishPagedLoad();
    return LoadOutcome::Completed;
}

void StockNameTable::sortRuns()
{
    // Runs of codes with the same first byte are sorted byte-wise; the runs
    // keep their order. Stable, so equal codes keep the server's order.
    const auto less = [](const STOCK_NAME& a, const STOCK_NAME& b) {
        return std::strncmp(a.code, b.code, STOCK_NAME::kCodeSize) < 0;
    };
    auto begin = m_records.begin();
    while (begin != m_records.end()) {
        const char first = begin->code[0];
        auto end = std::find_if(begin, m_records.end(), [first](const STOCK_NAME& r) { return r.code[0] != first; });
        std::stable_sort(begin, end, less);
        begin = end;
    }
}

QByteArray StockNameTable::recordBytes() const
{
    QByteArray bytes(qsizetype(m_records.size()) * STOCK_NAME::kRecordSize, Qt::Uninitialized);
    for (std::size_t i = 0; i < m_records.size(); ++i)
        m_records[i].toBytes(bytes.data() + qsizetype(i) * STOCK_NAME::kRecordSize);
    return bytes;
}

std::span<const STOCK_NAME> StockNameTable::kindList(int kind) const
{
    if (kind < 3 || kind > 5)
        return {};
    return m_kindLists[std::size_t(kind - 3)];
}

const STOCK_NAME* StockNameTable::FindStock(QByteArrayView code) const
{
    const QByteArrayView query = queryText(code);
    if (m_records.empty() || query.size() < 3 || query.size() > 9)
        return nullptr;
    for (const STOCK_NAME& r : m_records) {
        if (codeMatches(r.code, STOCK_NAME::kCodeSize, query, 7))
            return &r;
    }
    return nullptr;
}

STOCK_NAME* StockNameTable::find(QByteArrayView code)
{
    return const_cast<STOCK_NAME*>(std::as_const(*this).FindStock(code));
}

bool StockNameTable::refreshKeepingName(STOCK_NAME& record) const
{
    const STOCK_NAME* found = FindStock(record.codeText());
    if (!found)
        return false;
    char name[STOCK_NAME::kNameSize];
    std::memcpy(name, record.name, sizeof name);
    record = *found;
    std::memcpy(record.name, name, sizeof name);
    return true;
}

const STOCK_NAME* StockNameTable::FindStockByKind(int kind, QByteArrayView subCode) const
{
    const QByteArrayView query = queryText(subCode);
    if (m_records.empty() || query.size() < 2 || query.size() > 8)
        return nullptr;
    for (const STOCK_NAME& r : m_records) {
        if (r.kind == kind && codeMatches(r.subCode(), STOCK_NAME::kSubCodeSize, query, 6))
            return &r;
    }
    return nullptr;
}

const STOCK_NAME* StockNameTable::LookupStockRecord(QByteArrayView code) const
{
    const QByteArrayView query = queryText(code);
    if (query.isEmpty() || query.size() >= STOCK_NAME::kCodeSize)
        return nullptr;
    for (const STOCK_NAME& r : m_records) {
        if (r.code[query.size()] == 0 && std::memcmp(r.code, query.data(), std::size_t(query.size())) == 0)
            return &r;
    }
    return nullptr;
}

std::optional<QByteArray> StockNameTable::LookupStockName(QByteArrayView code) const
{
    if (const STOCK_NAME* r = LookupStockRecord(code))
        return r->nameText();
    return std::nullopt;
}

bool StockNameTable::ApplyStockStates(const char* payload, int length)
{
    if (!m_ready)
        return false;
    const QByteArrayView text = payloadText(payload, length);
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype end = text.indexOf(kStateSeparator, from);
        if (end < 0)
            end = text.size();
        const QByteArrayView token = text.sliced(from, end - from);
        if (!token.isEmpty() && token[0] >= '0' && token[0] <= '9') {
            if (STOCK_NAME* r = find(token.sliced(1)))
                r->state = quint8(token[0] - '0');
        }
        from = end + 1;
    }
    return true;
}

void StockNameTable::reapply(UserStockTable& userStocks) const
{
    for (int p = 0; p < UserStockTable::kPages; ++p) {
        for (STOCK_NAME& entry : userStocks.page(p).entries) {
            if (entry.code[0] == 0)
                continue;
            if (const STOCK_NAME* r = FindStock(entry.codeText()))
                entry = *r;
        }
    }
}

} // namespace vxap
