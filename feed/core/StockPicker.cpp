/*
 * Lists the stocks that a typed text picks out by phonetic initials, code suffix, code prefix or
 * name. The text is first turned into the edition's code page, stripped of blanks and upper-cased.
 * Each stock is put in the first group it matches, and the groups are then joined in a fixed
 * output order. The Simplified edition adds category pseudo-entries at the front. m_simplified
 * selects the code page, the full-width blank's second byte and the phonetic tables used
 * throughout.
 */
#include "feed/core/StockPicker.h"

#include "feed/core/StockNameTable.h"
#include "foundation/EditionText.h"
#include "foundation/PhoneticInitials.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vxap {

namespace {

// Category titles of the Simplified edition, codes 20 upward: industry
// groups, the user's own lists, international markets, market lists and
// rankings by market and measure.
constexpr const char* kCategoryTitles[] = {
    "银行", "证券", "保险", "房地产", "钢铁", "有色金属", "煤炭", "石油化工", "电力", "汽车", //
    "家电", "医药", "食品饮料", "纺织服装", "建材", "机械", "电子", "通信", "计算机", "传媒", //
    "交通运输", "港口航运", "农林牧渔", "商业零售", "旅游酒店", "建筑工程", "化工", "军工", "环保", "公用事业", //
    "自选股1", "自选股2", "自选股3", "自选股4", "自选股5", "自选股6", "自选股7", "自选股8", "自选股9", "自选股10", //
    "国际指数", "国际汇率", "国际利率", "亚洲股市", "欧洲股市", "美洲股市", "商品期货", "贵金属", "外汇期货",
    "债券市场", //
    "上证A股", "上证B股", "深证A股", "深证B股", "中小板", "创业板", "上证指数", "深证指数", "基金", "债券", //
    "沪A涨幅排名", "沪A跌幅排名", "沪B涨幅排名", "沪B跌幅排名", "深A涨幅排名", "深A跌幅排名", "深B涨幅排名",
    "深B跌幅排名", "沪A成交额排名", "深A成交额排名", //
};
// The 70 titles give the codes 20 through 89, which is why search offers categories only for texts
// starting with a digit from '2' to '8'.
constexpr int kFirstCategory = 20;
constexpr int kCategoryCount = int(std::size(kCategoryTitles));

std::vector<STOCK_NAME> makeCategories()
{
    std::vector<STOCK_NAME> out;
    for (int i = 0; i < kCategoryCount; ++i) {
        STOCK_NAME r = emptyStockName();
        STOCK_NAME::setText(r.code, STOCK_NAME::kCodeSize, QByteArray::number(kFirstCategory + i));
        STOCK_NAME::setText(r.name, STOCK_NAME::kNameSize, toCodePage(QString::fromUtf8(kCategoryTitles[i]), true));
        out.push_back(r);
    }
    return out;
}

bool excludedFromSuffix(const STOCK_NAME& r)
{
    return r.kind == 6 || r.kind == 7;
}

bool typedAsIs(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '*';
}

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

} // namespace

std::span<const STOCK_NAME> StockPicker::categories()
{
    // Built once, on the first call, as a function-local static, so the returned span stays valid
    // for the rest of the program.
    static const std::vector<STOCK_NAME> all = makeCategories();
    return all;
}

// A blank or the code page's full-width blank at a character boundary.
bool StockPicker::isBlank(QByteArrayView text, qsizetype at) const
{
    if (text[at] == ' ')
        return true;
    // The full-width blank is 0xA1 0xA1 in GBK and 0xA1 0x40 in Big5.
    const char second = m_simplified ? '\xA1' : '\x40';
    return text[at] == '\xA1' && at + 1 < text.size() && text[at + 1] == second;
}

bool StockPicker::hasBlank(QByteArrayView text) const
{
    for (qsizetype i = 0; i < text.size(); i += static_cast<unsigned char>(text[i]) >= 0x81 ? 2 : 1) {
        if (isBlank(text, i))
            return true;
    }
    return false;
}

QByteArray StockPicker::withoutBlanks(QByteArrayView text) const
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        // A lead byte in the last position is copied alone, so the two-byte copy never reads past
        // the end.
        const qsizetype width = static_cast<unsigned char>(text[i]) >= 0x81 && i + 1 < text.size() ? 2 : 1;
        if (!isBlank(text, i))
            out.append(text.data() + i, width);
        i += width;
    }
    return out;
}

bool StockPicker::matchesInitials(QByteArrayView typed, QByteArrayView name) const
{
    // Leading typed bytes are compared with the name's bytes one for one, so a name starting with
    // ASCII text such as "ST" is matched by typing those letters. An empty typed text matches
    // every name.
    qsizetype k = 0;
    while (k < typed.size() && k < name.size() && typedAsIs(typed[k]) && typed[k] == upper(name[k]))
        ++k;
    qsizetype pos = k;
    // From here on, each typed letter uses up one two-byte character of the name. For example,
    // typed "ZG" checks the initials of the first two characters, and any further characters of
    // the name are ignored.
    for (qsizetype t = k; t < typed.size(); ++t, pos += 2) {
        if (pos + 1 >= name.size())
            return false;
        const auto lead = static_cast<unsigned char>(name[pos]);
        const auto trail = static_cast<unsigned char>(name[pos + 1]);
        if (lead < 0x81)
            return false;
        char c = typed[t];
        if (c == '*') {
            if (!phoneticSymbol(lead, trail, m_simplified))
                return false;
            continue;
        }
        if (c == 'I' || c == 'U' || c == 'V')
            c = 'Y';
        if (c < 'A' || c > 'Z' || phoneticInitial(lead, trail, m_simplified) != c)
            return false;
    }
    return true;
}

std::vector<STOCK_NAME> StockPicker::search(const QString& typed, std::span<const STOCK_NAME> stocks) const
{
    std::vector<STOCK_NAME> rows;
    if (typed.size() > kMaxTyped)
        return rows;
    QByteArray text = withoutBlanks(toCodePage(typed, m_simplified));
    for (char& c : text)
        c = upper(c);

    // For example, "3" lists codes 30 to 39 and "35" lists only code 35.
    if (m_simplified && (text.size() == 1 || text.size() == 2) && text[0] >= '2' && text[0] <= '8') {
        for (const STOCK_NAME& c : categories()) {
            if (c.codeText().startsWith(text))
                rows.push_back(c);
        }
    }
    std::vector<const STOCK_NAME*> suffix, prefix, initials, names;
    // Suffix matching needs at least two typed bytes. Kinds 6 and 7 never match by suffix,
    // although they can still match by prefix or name.
    const bool suffixSearch = m_simplified && text.size() >= 2;
    QByteArray stripped;
    for (const STOCK_NAME& s : stocks) {
        // The fields are read in place; only a name with blanks is copied.
        const QByteArrayView code(s.code, qsizetype(strnlen(s.code, STOCK_NAME::kCodeSize)));
        QByteArrayView name(s.name, qsizetype(strnlen(s.name, STOCK_NAME::kNameSize)));
        if (hasBlank(name)) {
            stripped = withoutBlanks(name);
            name = stripped;
        }
        if (matchesInitials(text, name))
            initials.push_back(&s);
        else if (suffixSearch && !excludedFromSuffix(s) && code.endsWith(text))
            suffix.push_back(&s);
        else if (code.startsWith(text))
            prefix.push_back(&s);
        else if (name.indexOf(text) >= 0)
            names.push_back(&s);
    }
    // Only the suffix group is reordered by code. The other groups keep the order of the stocks
    // array.
    std::stable_sort(suffix.begin(), suffix.end(), [](const STOCK_NAME* a, const STOCK_NAME* b) {
        return std::strncmp(a->code, b->code, STOCK_NAME::kCodeSize) < 0;
    });
    rows.reserve(rows.size() + suffix.size() + prefix.size() + initials.size() + names.size());
    // The output order is not the order of the tests above: suffix matches come before prefix and
    // initials matches even though initials are tested first.
    for (const auto* group : { &suffix, &prefix, &initials, &names }) {
        for (const STOCK_NAME* s : *group)
            rows.push_back(*s);
    }
    return rows;
}

QByteArray StockPicker::rowText(const STOCK_NAME& record) const
{
    // Kinds with no category give two blanks at the start of the row.
    return CategoryName(StockKind(record.kind), m_simplified) + ' ' + record.codeText() + ' ' + record.nameText();
}

} // namespace vxap
