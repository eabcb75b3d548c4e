#pragma once
// The rows of an analysis window's stock name list without any widget: the
// row texts, the price columns of each row with their tagged updates, the
// request text for the prices of the visible rows, the refresh after state
// changes and the movement by Page Up / Page Down.

#include "feed/core/STOCK_NAME.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <span>
#include <vector>

namespace vxap {

class StockNameTable;

#pragma pack(push, 1)
// The prices of one list row as the price cell draws them. The layout is the
// one the service's price cell code has always used, so it stays fixed.
struct NamePriceRow {
    double open = 0;
    double high = 0;
    double low = 0;
    double last = 0;
    double previousClose = 0;
    double limitUp = 0;
    double limitDown = 0;
    char unused[16] = {};
    qint32 decimals = 0; // copied from the stock record
    char tail[4] = {};
};
#pragma pack(pop)

static_assert(sizeof(NamePriceRow) == 80);
static_assert(offsetof(NamePriceRow, open) == 0);
static_assert(offsetof(NamePriceRow, limitDown) == 48);
static_assert(offsetof(NamePriceRow, decimals) == 72);

// The letter a record's state byte shows at the end of its row; a blank for
// states without one.
char nameListStateLetter(quint8 state);

// One row: Simplified edition "%s%6s %s%c" (category of the code's prefix
// letter, the code without that letter, name, state letter); Traditional
// "%s%4s %s%c" (category of the kind number, code, name, state letter).
QByteArray nameListRowText(const STOCK_NAME& record, bool simplifiedEdition);

// Tagged price records (the bytes after the leading 2 of payload code 12):
// records longer than this are skipped.
inline constexpr int kNamePriceRecordMax = 511;
// The request text for the visible rows' prices never grows past this.
inline constexpr int kNamePriceRequestMax = 60000;

// "%d,%s;" (kind number, sub-code) for each record that has a kind number
// and a sub-code longer than 2 characters, cut before the entry that would
// pass kNamePriceRequestMax bytes.
QByteArray namePriceRequestText(std::span<const STOCK_NAME> records);

class NameListRows {
public:
    explicit NameListRows(bool simplifiedEdition = true)
        : m_simplified(simplifiedEdition)
    {
    }

    void setSimplifiedEdition(bool on) { m_simplified = on; }
    bool simplifiedEdition() const { return m_simplified; }

    // The window's list (ListRecords) with its row texts. Without keep the
    // price columns start empty and the first row becomes current; with keep
    // they stay where they were. Returns the rows whose text changed (only
    // those cells need writing). An empty list still has one empty row.
    QList<int> fill(std::vector<STOCK_NAME> records, bool keep = false);
    // Message 1526: each record whose name is shorter than 16 characters is
    // replaced by the table's record of its code, keeping its own name; then
    // the rows are refilled in place.
    QList<int> refreshFromTable(const StockNameTable& table);

    const std::vector<STOCK_NAME>& records() const { return m_records; }
    int recordCount() const { return int(m_records.size()); }
    int rowCount() const { return int(m_texts.size()); }
    // Empty for a row out of range.
    QByteArray rowText(int row) const;
    const STOCK_NAME* record(int row) const;
    // Zero prices for a row out of range.
    NamePriceRow priceRow(int row) const;

    int currentRow() const { return m_current; }
    // False (nothing changed) for a row without a record.
    bool setCurrentRow(int row);
    // Page Up (-1) / Page Down (+1): the neighbouring row becomes current and
    // is returned; -1 and no change at either end.
    int step(int delta);

    // The rows on screen: true when the records they show differ from the
    // last call's (the prices then have to be asked for again).
    bool setVisibleRows(int topRow, int count);
    int topRow() const { return m_top; }
    int visibleCount() const { return int(m_visible.size()); }
    // The request text for the visible rows.
    QByteArray priceRequestText() const { return namePriceRequestText(m_visible); }
    // Rows on screen from a client height and the row pitch: rounded up.
    static int visibleRowsFor(int clientHeight, int rowPitch);

    // Applies tagged price records; returns the rows that changed, in
    // order, each once.
    QList<int> applyPriceUpdate(const char* data, int length);

private:
    int findRow(int kind, QByteArrayView subCode) const;
    void applyPriceRecord(QByteArrayView record, QList<int>& changed);

    std::vector<STOCK_NAME> m_records;
    QList<QByteArray> m_texts;
    std::vector<NamePriceRow> m_prices;
    std::vector<STOCK_NAME> m_visible;
    int m_top = 0;
    int m_current = 0;
    bool m_simplified;
};

} // namespace vxap
