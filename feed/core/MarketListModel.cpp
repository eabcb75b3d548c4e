/*
 * Builds the two grids of a market list from server field rows or from stock records. addRow
 * treats row 0 as the header row and stores its fields as column headers; every other row goes to
 * the top or the minus grid by the sign of one field. Each row keeps at most eight cells of at
 * most 100 bytes. Columns from 2 on are padded to their header's width, so headers must be set
 * before rows for the padding to apply, and in the Simplified edition the code cell drops its
 * first byte.
 */
#include "feed/core/MarketListModel.h"

#include <algorithm>

namespace vxap {

namespace {
STOCK_NAME recordOf(const QByteArray& code, const QByteArray& name)
{
    // Starts from the empty record, so every other field keeps its empty value.
    STOCK_NAME r = emptyStockName();
    STOCK_NAME::setText(r.code, STOCK_NAME::kCodeSize, code);
    STOCK_NAME::setText(r.name, STOCK_NAME::kNameSize, name);
    return r;
}
} // namespace

MarketListModel::MarketListModel(bool simplifiedEdition)
    : m_simplified(simplifiedEdition)
{
}

void MarketListModel::clear()
{
    for (auto& grid : m_rows)
        grid.clear();
}

MarketListModel::Grid MarketListModel::addRow(const QList<QByteArray>& fields, int rowIndex, int signColumn)
{
    const qsizetype n = std::min<qsizetype>(fields.size(), kMaxColumns);
    QList<QByteArray> cells;
    for (qsizetype i = 0; i < n; ++i)
        cells << fields.at(i).left(kMaxFieldLength);
    if (rowIndex == 0) {
        for (qsizetype i = 0; i < n; ++i)
            m_headers[std::size_t(i)] = cells.at(i);
        return Top;
    }
    // E.g. with signColumn 3 and field "-1.20" the row goes to Minus; a sign column outside the
    // row's fields always gives Top.
    const Grid grid = signColumn >= 0 && signColumn < n && cells.at(signColumn).startsWith('-') ? Minus : Top;
    MarketListRow row;
    // value() yields an empty code or name when the row has fewer than two fields.
    row.record = recordOf(cells.value(0), cells.value(1));
    for (qsizetype i = 0; i < n; ++i) {
        if (i == 0)
            row.cells << codeCell(cells.at(0));
        else
            row.cells << alignedCell(int(i), cells.at(i));
    }
    m_rows[grid].push_back(std::move(row));
    return grid;
}

void MarketListModel::addLabelledRow(const STOCK_NAME& record, const QByteArray& label, Grid grid)
{
    MarketListRow row;
    row.record = record;
    row.labelled = true;
    row.cells << label.left(kMaxFieldLength) << codeCell(record.codeText()) << record.nameText();
    m_rows[grid].push_back(std::move(row));
}

void MarketListModel::addValueRow(const STOCK_NAME& record, const QList<QByteArray>& values, Grid grid)
{
    MarketListRow row;
    row.record = record;
    row.cells << codeCell(record.codeText()) << record.nameText();
    for (const QByteArray& v : values) {
        // Code and name take two of the eight cells, so at most six values follow.
        if (row.cells.size() >= kMaxColumns)
            break;
        row.cells << alignedCell(int(row.cells.size()), v.left(kMaxFieldLength));
    }
    m_rows[grid].push_back(std::move(row));
}

void MarketListModel::sortRows()
{
    for (auto& grid : m_rows) {
        // One unlabelled row leaves its whole grid in arrival order; stable_sort keeps equal
        // labels in arrival order, and labels compare by bytes.
        const bool allLabelled
            = std::all_of(grid.begin(), grid.end(), [](const MarketListRow& r) { return r.labelled; });
        if (!allLabelled)
            continue;
        std::stable_sort(grid.begin(), grid.end(),
            [](const MarketListRow& a, const MarketListRow& b) { return a.cells.value(0) < b.cells.value(0); });
    }
}

void MarketListModel::setColumnCount(int n)
{
    m_columnCount = std::clamp(n, 1, int(kMaxColumns));
}

void MarketListModel::setHeaderText(int column, const QByteArray& text)
{
    if (column >= 0 && column < kMaxColumns)
        m_headers[std::size_t(column)] = text.left(kMaxFieldLength);
}

QByteArray MarketListModel::headerText(int column) const
{
    return column >= 0 && column < kMaxColumns ? m_headers[std::size_t(column)] : QByteArray();
}

void MarketListModel::setGridShape(int fixedRows, int minimumRows)
{
    // E.g. (0, 0) becomes 1 fixed and 2 minimum rows, and (3, 2) becomes 3 and 4: at least one row
    // always stays below the fixed ones.
    m_fixedRows = std::max(fixedRows, 1);
    m_minimumRows = std::max(minimumRows, m_fixedRows + 1);
}

std::vector<STOCK_NAME> MarketListModel::records(Grid grid) const
{
    std::vector<STOCK_NAME> out;
    out.reserve(m_rows[grid].size());
    for (const MarketListRow& r : m_rows[grid])
        out.push_back(r.record);
    return out;
}

QByteArray MarketListModel::codeCell(const QByteArray& code) const
{
    // The Simplified edition's codes begin with the kind's letter, which the
    // list does not show.
    return m_simplified && !code.isEmpty() ? code.mid(1) : code;
}

QByteArray MarketListModel::alignedCell(int column, const QByteArray& text) const
{
    // Code and name are never padded.
    if (column < 2)
        return text;
    const qsizetype width = headerText(column).size();
    // E.g. header "Volume" (6 bytes) and text "12" give "    12"; a text as long as its header or
    // longer stays unchanged.
    return text.size() < width ? QByteArray(width - text.size(), ' ') + text : text;
}

} // namespace vxap
