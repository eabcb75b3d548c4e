/*
 * Holds the rows and titles of one information list as code-page bytes, together with a stock
 * record for each row. reset sets a row capacity, and addEntry or addCell then fill rows by index
 * through rowAt, which grows the row vector with empty records. Titles decide the alignment width
 * of addCell, so they should be set before cells are added.
 */
#include "feed/core/StockInfoListModel.h"

#include "feed/core/StockNameTable.h"
#include "foundation/EditionText.h"
#include "foundation/WireNumber.h"

#include <algorithm>

namespace vxap {

namespace {
QByteArray rightAligned(const QByteArray& text, qsizetype width)
{
    // Text shorter than width is padded with leading spaces, and longer text is returned uncut.
    return text.size() < width ? QByteArray(width - text.size(), ' ') + text : text;
}

QList<QByteArray> defaultTitles(bool simplified)
{
    const char* const texts[2][6] = {
        { "  代號", "  名稱", "   開", "   高", "   低", "   收" },
        { "  代号", "  名称", "   开", "   高", "   低", "   收" },
    };
    QList<QByteArray> titles;
    // The UTF-8 titles are converted into the edition's code page so they match the cell bytes.
    for (const char* t : texts[simplified ? 1 : 0])
        titles << toCodePage(QString::fromUtf8(t), simplified);
    return titles;
}
} // namespace

StockInfoListModel::StockInfoListModel(bool simplifiedEdition)
    : m_titles(defaultTitles(simplifiedEdition))
    , m_simplified(simplifiedEdition)
{
    // Titles are padded to kMaxColumns so that setTitle and title can index columns 6 and 7.
    while (m_titles.size() < kMaxColumns)
        m_titles << QByteArray();
}

void StockInfoListModel::reset(int capacity)
{
    m_rows.clear();
    // m_selected is left untouched, so selectedRow survives the reset. A negative capacity becomes
    // 0, and then every add is refused.
    m_capacity = std::max(capacity, 0);
}

void StockInfoListModel::setTitle(int column, const QByteArray& text)
{
    if (column >= 0 && column < kMaxColumns)
        m_titles[column] = text.left(kMaxFieldLength);
}

QByteArray StockInfoListModel::title(int column) const
{
    return m_titles.value(column);
}

void StockInfoListModel::setColumnCount(int n)
{
    // For example 10 becomes 8 and 1 becomes 2.
    m_columnCount = std::clamp(n, 2, int(kMaxColumns));
}

StockInfoListModel::Row* StockInfoListModel::rowAt(int rowIndex)
{
    if (rowIndex < 0 || rowIndex >= m_capacity)
        return nullptr;
    // Rows may be filled out of order. Any gap rows get an empty record and no cells.
    while (int(m_rows.size()) <= rowIndex) {
        Row row;
        row.record = emptyStockName();
        m_rows.push_back(std::move(row));
    }
    return &m_rows[std::size_t(rowIndex)];
}

bool StockInfoListModel::addEntry(const QList<QByteArray>& fields, int rowIndex)
{
    Row* row = rowAt(rowIndex);
    if (!row)
        return false;
    const QByteArray code = fields.value(0).left(kMaxFieldLength);
    const QByteArray name = fields.value(1).left(kMaxFieldLength);
    STOCK_NAME::setText(row->record.code, STOCK_NAME::kCodeSize, code);
    STOCK_NAME::setText(row->record.name, STOCK_NAME::kNameSize, name);
    // Codes of the Simplified edition's B shares ('2') are priced in
    // thousandths.
    const bool thousandths = m_simplified && code.startsWith('2');
    row->cells = { rightAligned(codeCell(code), 9), rightAligned(name, 9) };
    // This covers fields 2..5, and a missing field reads as an empty QByteArray.
    for (int i = 2; i < kDefaultColumns; ++i) {
        // If wireDecimal gives 1234, a hundredths row shows "   12.34" and a thousandths row shows
        // "   1.234".
        const double value = wireDecimal(fields.value(i)) * (thousandths ? 0.001 : 0.01);
        row->cells << QString::asprintf(thousandths ? "%8.3f" : "%8.2f", value).toLatin1();
    }
    return true;
}

bool StockInfoListModel::addCell(const QByteArray& text, int column, int rowIndex)
{
    if (column < 0 || column >= kMaxColumns)
        return false;
    Row* row = rowAt(rowIndex);
    if (!row)
        return false;
    const QByteArray cut = text.left(kMaxFieldLength);
    // Earlier cells are padded with empty entries so the column index exists.
    while (row->cells.size() <= column)
        row->cells << QByteArray();
    // The width is the byte length of the title, so a column without a title gets no padding.
    row->cells[column] = rightAligned(cut, m_titles.value(column).size());
    if (column == 0)
        STOCK_NAME::setText(row->record.code, STOCK_NAME::kCodeSize, cut);
    else if (column == 1)
        STOCK_NAME::setText(row->record.name, STOCK_NAME::kNameSize, cut);
    return true;
}

void StockInfoListModel::setCaption(const QString& text, int count)
{
    m_caption = QStringLiteral("%1 [共有 %2 ]").arg(text).arg(count);
}

std::vector<STOCK_NAME> StockInfoListModel::records() const
{
    std::vector<STOCK_NAME> out;
    out.reserve(m_rows.size());
    for (const Row& r : m_rows)
        out.push_back(r.record);
    return out;
}

QByteArray StockInfoListModel::codeCell(const QByteArray& code) const
{
    if (!m_simplified || code.isEmpty())
        return code;
    // In the Simplified edition the first byte is replaced by its category name and a space, and
    // the rest of the code follows.
    return CategoryName(PrefixLetter(quint8(code.at(0))), true) + ' ' + code.mid(1);
}

} // namespace vxap
