#pragma once
// The contents of one market list dialog of the main window (the dialogs of
// class TOKBottomDlgEnergy): a caption, up to eight column headers and two
// grids, the top one and the "minus" one below it. Every row keeps the stock
// record it stands for, so a row (and the list sources of the analysis
// windows) can be mapped back to its stock.
//
// Cell texts stay bytes in the edition's code page; the caption is a text of
// the program (or the server's title) and therefore a QString.

#include "feed/core/STOCK_NAME.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <vector>

namespace vxap {

struct MarketListRow {
    QList<QByteArray> cells;
    STOCK_NAME record; // code and name for rows built from fields; the table's record otherwise
    bool labelled = false; // cell 0 is a label
};

class MarketListModel {
public:
    static constexpr int kMaxColumns = 8;
    static constexpr int kMaxFieldLength = 100;

    enum Grid { Top = 0, Minus = 1 };

    explicit MarketListModel(bool simplifiedEdition = true);

    // Empties both grids; the caption and the column headers stay.
    void clear();
    // A row of fields (at most kMaxColumns, each cut to kMaxFieldLength):
    // row 0 is the header row, the others go to the minus grid when the
    // field in the sign column starts with '-', else to the top grid.
    // Returns the grid the row went to (Top for the header row).
    Grid addRow(const QList<QByteArray>& fields, int rowIndex, int signColumn);
    // A stock by its record with a label in the first cell, then its code
    // and name.
    void addLabelledRow(const STOCK_NAME& record, const QByteArray& label, Grid grid);
    // A stock by its record: code, name, then the values from column 2 on.
    void addValueRow(const STOCK_NAME& record, const QList<QByteArray>& values, Grid grid);
    // Orders the labelled rows of each grid by their label; rows in the
    // order of a ranking keep it.
    void sortRows();

    void setColumnCount(int n);
    int columnCount() const { return m_columnCount; }
    void setHeaderText(int column, const QByteArray& text);
    QByteArray headerText(int column) const;

    void setCaption(const QString& caption) { m_caption = caption; }
    QString caption() const { return m_caption; }

    // The grids' shape: fixed rows at the top and the least row count
    // (header included) they keep when empty.
    void setGridShape(int fixedRows, int minimumRows);
    int fixedRows() const { return m_fixedRows; }
    int minimumRows() const { return m_minimumRows; }

    const std::vector<MarketListRow>& rows(Grid grid) const { return m_rows[grid]; }
    int rowCount(Grid grid) const { return int(m_rows[grid].size()); }
    // The stock records of a grid, in row order.
    std::vector<STOCK_NAME> records(Grid grid) const;

private:
    QByteArray codeCell(const QByteArray& code) const;
    QByteArray alignedCell(int column, const QByteArray& text) const;

    std::array<std::vector<MarketListRow>, 2> m_rows;
    std::array<QByteArray, kMaxColumns> m_headers;
    QString m_caption;
    int m_columnCount = kMaxColumns;
    int m_fixedRows = 1;
    int m_minimumRows = 2;
    bool m_simplified;
};

} // namespace vxap
