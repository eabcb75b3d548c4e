/*
 * Builds a reproducible synthetic stock list from a seed and writes it out as text payloads in
 * several layouts. The constructor fills every record once, block by block in table order, from
 * one random engine, then fills the two group lists; every other method only reads that state.
 * code() gives the edition-dependent code used by the text records, state tokens and sample codes,
 * while the field records use the bare sub-code. The edition picks both the block table and which
 * spelling of each word goes into names and group texts.
 */
#include "sim/SimStockTable.h"
#include "foundation/FrameTypes.h"

#include <QString>

#include <algorithm>
#include <random>

namespace vxap::sim {

namespace {

// One block of the synthetic list: a kind and market whose codes are
// prefix + a zero-padded number.
struct KindBlock {
    quint16 kind;
    quint8 market;
    int weight; // share of the records
    quint8 decimals;
    const char* prefix;
    int digits; // at least; widened when the block needs more numbers
    int first; // the first number
    bool grouped; // ordinary stocks carry an industry group
};

// Blocks are built in this order and each block's records stay together; these weights sum to 100,
// so at count 100 each block gets exactly its weight and at 200 exactly twice it.
constexpr KindBlock kSimplifiedBlocks[] = {
    { 1, 0, 30, 2, "60", 4, 0, true }, // Shanghai
    { 2, 0, 30, 2, "00", 4, 1, true }, // Shenzhen
    { 3, 0, 6, 2, "0000", 2, 1, false }, // Shanghai indexes
    { 3, 1, 4, 2, "3990", 2, 1, false }, // Shenzhen indexes
    { 4, 0, 8, 1, "IF24", 2, 1, false }, // index futures
    { 4, 1, 4, 0, "CU24", 2, 1, false }, // commodity futures
    { 5, 0, 6, 2, "AU99", 2, 1, false }, // spot
    { 176, 0, 6, 4, "FX", 4, 1, false }, // foreign
    { 6, 0, 6, 3, "9009", 2, 1, false }, // B shares: not in the paged format
};

// These weights sum to 88, so the split is not even: at count 200 blockSizes gives 69, 46, 14, 9,
// 9, 18, 9, 13, 13. The first two blocks have no prefix and start at 1101 and 5101, so their codes
// are plain numbers.
constexpr KindBlock kTraditionalBlocks[] = {
    { 96, 0, 30, 2, "", 4, 1101, true }, // listed
    { 128, 0, 20, 2, "", 4, 5101, true }, // over the counter
    { 160, 0, 6, 2, "TWA", 2, 1, false }, // market indexes
    { 168, 0, 4, 2, "MSCI", 2, 1, false }, // MSCI
    { 3, 0, 4, 2, "IX", 4, 1, false }, // sector indexes
    { 4, 0, 8, 0, "TXF", 2, 1, false }, // futures
    { 5, 0, 4, 2, "GLD", 2, 1, false }, // spot
    { 176, 0, 6, 4, "FX", 4, 1, false }, // foreign
    { 7, 0, 6, 2, "03", 4, 1, false }, // warrants: not in the paged format
};

struct Words {
    const char16_t* traditional;
    const char16_t* simplified;
};

constexpr Words kFirstWords[] = {
    { u"台灣", u"台湾" },
    { u"中華", u"中华" },
    { u"長榮", u"长荣" },
    { u"華南", u"华南" },
    { u"國泰", u"国泰" },
    { u"統一", u"统一" },
    { u"東方", u"东方" },
    { u"興業", u"兴业" },
    { u"萬通", u"万通" },
    { u"聯合", u"联合" },
    { u"開發", u"开发" },
    { u"寶島", u"宝岛" },
};
constexpr Words kSecondWords[] = {
    { u"銀行", u"银行" },
    { u"電子", u"电子" },
    { u"鋼鐵", u"钢铁" },
    { u"航運", u"航运" },
    { u"科技", u"科技" },
    { u"證券", u"证券" },
    { u"能源", u"能源" },
    { u"實業", u"实业" },
    { u"電信", u"电信" },
    { u"食品", u"食品" },
};

struct GroupText {
    const char* code;
    Words name;
};
constexpr GroupText kFirstGroupTexts[] = {
    { "10", { u"金融", u"金融" } },
    { "20", { u"科技", u"科技" } },
    { "30", { u"傳產", u"传产" } },
};
// The last entry begins with no code of the first table: its records get no
// group index.
constexpr GroupText kSecondGroupTexts[] = {
    { "1001", { u"銀行", u"银行" } },
    { "1002", { u"證券", u"证券" } },
    { "2001", { u"電子", u"电子" } },
    { "2002", { u"半導體", u"半导体" } },
    { "3001", { u"鋼鐵", u"钢铁" } },
    { "3002", { u"航運", u"航运" } },
    { "9001", { u"其他", u"其他" } },
};

QByteArray wordText(SimEdition edition, const Words& words)
{
    return editionText(edition, QStringView(words.traditional), QStringView(words.simplified));
}

// Splits count over the blocks by weight; every block gets one record
// before any gets a second.
template <std::size_t N> QList<int> blockSizes(const KindBlock (&blocks)[N], int count)
{
    QList<int> sizes(static_cast<qsizetype>(N), 0);
    int weights = 0;
    for (const KindBlock& b : blocks)
        weights += b.weight;
    int given = 0;
    // With fewer records than blocks, only the first count blocks get one and the rest stay at
    // zero.
    for (std::size_t i = 0; i < N && given < count; ++i, ++given)
        sizes[qsizetype(i)] = 1;
    for (std::size_t i = 0; i < N && given < count; ++i) {
        // The minus one discounts the record already given. For the Simplified table at count 200,
        // block 0 adds 200 * 30 / 100 - 1 = 59, for 60 in all; the min keeps the total from
        // passing count.
        const int more = std::min(count - given, std::max(0, count * blocks[i].weight / weights - 1));
        sizes[qsizetype(i)] += more;
        given += more;
    }
    // Records lost to integer division are handed out one each from the first block on; in the
    // Traditional example three are left over and go to blocks 0, 1 and 2.
    for (std::size_t i = 0; given < count; i = (i + 1) % N, ++given)
        ++sizes[qsizetype(i)];
    return sizes;
}

} // namespace

SimStockTable::SimStockTable(SimEdition edition, int count, quint32 seed)
    : m_edition(edition)
{
    // Out-of-range counts are clamped, so zero or a negative count still gives one record.
    count = std::clamp(count, 1, kMaxCount);
    // Every draw below comes from this engine in a fixed order, so the same edition, count and
    // seed give the same table; adding or reordering a draw changes every later record.
    std::mt19937 random(seed);
    const bool traditional = edition == SimEdition::Traditional;
    const auto build = [&](const auto& blocks) {
        const QList<int> sizes = blockSizes(blocks, count);
        for (qsizetype b = 0; b < sizes.size(); ++b) {
            const KindBlock& block = blocks[std::size_t(b)];
            // For the Simplified Shanghai block at 60 records the width is max(4, 2) = 4, which
            // gives codes 600000 to 600059. Once first + size needs more digits, the whole block
            // is padded to that width.
            const int digits = std::max(block.digits, int(QByteArray::number(block.first + sizes[b]).size()));
            QList<SimStock> run;
            for (int i = 0; i < sizes[b]; ++i) {
                SimStock s;
                s.kind = block.kind;
                s.market = block.market;
                s.decimals = block.decimals;
                s.subCode = block.prefix + QByteArray::number(block.first + i).rightJustified(digits, '0');
                const Words& first = kFirstWords[random() % std::size(kFirstWords)];
                const Words& second = kSecondWords[random() % std::size(kSecondWords)];
                // Every fifth name is short, as some real ones are.
                s.name = wordText(edition, first) + (i % 5 == 4 ? QByteArray() : wordText(edition, second));
                // Takes a value from 0 to 7, the second table's size plus one, so 0 means no group
                // and 1 to 7 index that table from one.
                s.group = block.grouped ? quint8(random() % (std::size(kSecondGroupTexts) + 1)) : 0;
                s.state = quint8(random() % 10);
                run.append(s);
            }
            // The service does not send a kind in code order; the client
            // sorts what it needs.
            std::shuffle(run.begin(), run.end(), random);
            // Blocks are appended in table order, so the shuffle only mixes records within a
            // block.
            m_stocks += run;
        }
    };
    if (traditional)
        build(kTraditionalBlocks);
    else
        build(kSimplifiedBlocks);
    for (const GroupText& g : kFirstGroupTexts)
        m_firstGroups.append({ g.code, wordText(edition, g.name) });
    for (const GroupText& g : kSecondGroupTexts)
        m_secondGroups.append({ g.code, wordText(edition, g.name) });
}

// Among the kinds in the two block tables, only the last block of each, kinds 6 and 7, gives
// false.
bool SimStockTable::pagedKind(int kind)
{
    switch (kind) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 96:
    case 128:
    case 160:
    case 168:
    case 176:
        return true;
    default:
        return false;
    }
}

QByteArray SimStockTable::code(const SimStock& stock) const
{
    if (m_edition == SimEdition::Traditional || !pagedKind(stock.kind))
        return stock.subCode;
    // The Simplified edition's codes begin with a letter of the kind and
    // market: '0', 'P', 0x70, 0x90, 0x94 for kinds 1 to 5; the other kinds
    // are their own letters.
    int letter = stock.kind;
    switch (stock.kind) {
    case 1:
        letter = '0';
        break;
    case 2:
        letter = 'P';
        break;
    case 3:
        letter = 0x70;
        break;
    case 4:
        letter = 0x90;
        break;
    case 5:
        letter = 0x94;
        break;
    default:
        break;
    }
    // The letter plus the market is cut to one byte and goes before the sub-code: kind 1, market 0
    // and sub-code 600000 give 0600000, and kind 3 with market 1 puts the byte 0x71 in front.
    return char((letter + stock.market) & 0xFF) + stock.subCode;
}

QByteArray SimStockTable::textRecord(const SimStock& s) const
{
    return code(s) + ',' + s.name + ',' + QByteArray::number(s.kind) + ',' + QByteArray::number(s.market) + ','
        + QByteArray::number(s.decimals) + '.';
}

QByteArray SimStockTable::fieldRecord(const SimStock& s) const
{
    // Unlike the text record, this uses the bare sub-code, adds the group and has no terminator;
    // pagedPayloads puts a 0x01 byte between these records.
    return QByteArray::number(s.kind) + ',' + QByteArray::number(s.market) + ',' + QByteArray::number(s.group) + ','
        + QByteArray::number(s.decimals) + ',' + s.subCode + ',' + s.name;
}

QByteArray SimStockTable::singlePayload() const
{
    QByteArray payload;
    for (const SimStock& s : m_stocks)
        payload += textRecord(s);
    return payload;
}

QList<QByteArray> SimStockTable::pagedPayloads(SimStockFormat format, int pageSize) const
{
    // Only the two paged formats give pages; None and Single return an empty list.
    if (format != SimStockFormat::Paged237 && format != SimStockFormat::Paged238)
        return {};
    pageSize = std::max(1, pageSize);
    const qsizetype total = m_stocks.size();
    // Rounds up, with pageSize at least one: 200 stocks at 64 per page make 4 pages, and the last
    // begins "200,4,3," and holds stocks 192 to 199.
    const qsizetype pages = (total + pageSize - 1) / pageSize;
    QList<QByteArray> result;
    for (qsizetype p = 0; p < pages; ++p) {
        QByteArray payload
            = QByteArray::number(total) + ',' + QByteArray::number(pages) + ',' + QByteArray::number(p) + ',';
        const qsizetype end = std::min(total, (p + 1) * pageSize);
        for (qsizetype i = p * pageSize; i < end; ++i) {
            if (format == SimStockFormat::Paged238) {
                payload += textRecord(m_stocks[i]);
            } else {
                if (i > p * pageSize)
                    payload += '\x01';
                payload += fieldRecord(m_stocks[i]);
            }
        }
        result.append(payload);
    }
    return result;
}

quint8 SimStockTable::messageType(SimStockFormat format)
{
    switch (format) {
    case SimStockFormat::Single:
        return frametype::kStockNames;
    case SimStockFormat::Paged237:
        return frametype::kStockPagesFields;
    case SimStockFormat::Paged238:
        return frametype::kStockPagesText;
    case SimStockFormat::None:
        break;
    }
    return 0;
}

QList<QByteArray> SimStockTable::statesPayloads(int maxBytes) const
{
    QList<QByteArray> payloads { QByteArray() };
    for (const SimStock& s : m_stocks) {
        const QByteArray token = char('0' + s.state) + code(s) + ';';
        // A new payload starts only when the current one is not empty and the token would go past
        // maxBytes, so a token longer than maxBytes still goes out alone. State 3 with code
        // 0600000 gives the 9-byte token "30600000;"; at maxBytes 20 two such tokens share a
        // payload and the third starts the next.
        if (!payloads.last().isEmpty() && payloads.last().size() + token.size() > maxBytes)
            payloads.append(QByteArray());
        payloads.last() += token;
    }
    return payloads;
}

QByteArray SimStockTable::groupConfiguration() const
{
    const auto list = [](const QList<SimGroup>& groups) {
        QByteArrayList items;
        for (const SimGroup& g : groups)
            items.append(g.code + ' ' + g.name);
        return items.join(';');
    };
    // The result is "4;", then the first list as "code name" items joined by ';', then ':', then
    // the second list the same way, and a final ';'.
    return "4;" + list(m_firstGroups) + ':' + list(m_secondGroups) + ';';
}

QList<QByteArray> SimStockTable::sampleCodes(int count) const
{
    QList<QByteArray> codes;
    for (const SimStock& s : m_stocks) {
        if (codes.size() >= count)
            break;
        // Only the ordinary-stock kinds count, and their blocks come first in each table, so the
        // codes come from those blocks in their shuffled order.
        if (s.kind == 1 || s.kind == 2 || s.kind == 96 || s.kind == 128)
            codes.append(code(s));
    }
    return codes;
}

} // namespace vxap::sim
