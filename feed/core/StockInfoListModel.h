#pragma once
// The contents of one buy/sell information dialog (TOKBottomDlgBSInfo): a
// grid of up to six columns under a title row, and for each row the stock
// record it stands for (its code and name). The main window fills five of
// them (reference buy list, reference sell list, gain rankings by amount
// and by rate, screening results); the analysis windows read their records
// as list sources.
//
// Cell texts stay bytes in the edition's code page.

#include "feed/core/STOCK_NAME.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

namespace vxap {

class StockInfoListModel {
public:
    static constexpr int kDefaultColumns = 6;
    static constexpr int kMaxColumns = 8;
    static constexpr int kMaxFieldLength = 100;

    explicit StockInfoListModel(bool simplifiedEdition = true);

    // Remembers the selected row and empties the list; at most `capacity`
    // rows (the stock table's count) may be added afterwards.
    void reset(int capacity);
    void setTitle(int column, const QByteArray& text);
    QByteArray title(int column) const;
    // n columns, at least 2.
    void setColumnCount(int n);
    int columnCount() const { return m_columnCount; }

    // Row rowIndex gets the entry: code and name right-aligned in 9 places,
    // then the four prices in hundredths (thousandths for the Simplified
    // edition's codes beginning with '2'). False when the row is beyond the
    // capacity.
    bool addEntry(const QList<QByteArray>& fields, int rowIndex);
    // One cell right-aligned to its column's title; columns 0 and 1 are the
    // row's code and name. False when the row is beyond the capacity.
    bool addCell(const QByteArray& text, int column, int rowIndex);

    // "%s [共有 %d ]"
    void setCaption(const QString& text, int count);
    QString caption() const { return m_caption; }

    int count() const { return int(m_rows.size()); }
    const QList<QByteArray>& cells(int row) const { return m_rows.at(std::size_t(row)).cells; }
    std::vector<STOCK_NAME> records() const;
    // The row selected before the last reset, selected again once it exists.
    int selectedRow() const { return m_selected < count() ? m_selected : -1; }
    void setSelectedRow(int row) { m_selected = row; }

private:
    struct Row {
        QList<QByteArray> cells;
        STOCK_NAME record;
    };
    Row* rowAt(int rowIndex);
    QByteArray codeCell(const QByteArray& code) const;

    std::vector<Row> m_rows;
    QList<QByteArray> m_titles;
    QString m_caption;
    int m_capacity = 0;
    int m_columnCount = kDefaultColumns;
    int m_selected = -1;
    bool m_simplified;
};

} // namespace vxap
