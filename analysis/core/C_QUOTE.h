#pragma once
// C_QUOTE: the quote board of an analysis window's quote tab. One row per
// stock of the window's list, one column per quote item, black-purple rows,
// prices colored against the previous close, changed cells flashing, limit
// prices marked.
//
// Only the rows on screen (at most kMaxVisibleRows) are asked for, parsed
// and formatted: VisibleCodes() is the request text for them, and the
// request flag tells the window that it has to ask again (the tab was
// entered, or more rows fit). Full pages (payload code 5) and tagged updates
// (payload code 12 after its sub-kind byte) are applied to those rows only.
//
// The engine draws the whole grid into one image of the grid's client size
// and emits painted() with the part it changed; the widget (QuoteGridView)
// shows that image. Payloads are parsed into the rows at once but drawn
// later: they only mark the cells whose values changed (frameNeeded() tells
// the widget), and the widget's frame step, tick(), formats and draws those
// cells, so however many payloads arrive between two frames, each cell is
// formatted and drawn at most once per frame. A cell is drawn again only
// when its text or its colors changed, so a repaint of an unchanged board
// touches no pixel. Cell texts are drawn without shaping them each time
// (CellTextPainter).
//
// A flash starts at 100 and runs on its own clock: every kRepaintIntervalMs
// tick() lowers each flash of the rows on screen by 2, so a change fades in
// about 50 steps (3 s) however often the cell is drawn. A flashing cell's
// background turns blue by the flash (only blue, so that its text stays
// readable).
//
// With saving on, the rows are written to the window's board file when the
// engine is destroyed; in offline mode SetWindowNumber() and Redraw() read
// them back.

#include "analysis/core/CellTextPainter.h"
#include "analysis/core/QuoteRow.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace vxap {

class StockNameTable;

class C_QUOTE : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<qint64()>; // milliseconds

    static constexpr int kMaxVisibleRows = 31;
    static constexpr int kDefaultItemCount = 36;
    static constexpr int kMaxItemCount = 64;
    static constexpr int kVisibleCodesCapacity = 256; // bytes, with the terminator
    static constexpr qint64 kRepaintIntervalMs = 60;

    // Windows colors, 0xBBGGRR.
    static constexpr quint32 kGridColor = 1310740; // also the odd rows
    static constexpr quint32 kEvenRowColor = 2621480;
    static constexpr quint32 kRisingColor = 4145151;
    static constexpr quint32 kDefaultFixedColor = 11842815;
    static QColor fromWindowsColor(quint32 bgr);

    explicit C_QUOTE(QObject* parent = nullptr);
    ~C_QUOTE() override; // writes the board file first when saving is on

    // Switches shared by every board of the process. The change display
    // (Space in an analysis window) shows the change in percent and the
    // volume and turnover in compact units.
    static void setPercentChangeDisplay(bool on);
    static bool percentChangeDisplay();
    // The columns chosen in the settings: column c (c >= 1) shows the item
    // named by entry c - 1 of the order (by default item c); column 0 always
    // shows the name. An entry outside 0..36 is a blank column. The count is
    // the number of columns including the name column (default 36).
    static void setQuoteItemOrder(const QList<int>& order);
    static QList<int> quoteItemOrder();
    static QList<int> defaultQuoteItemOrder();
    // The order the settings dialog stored ("QuoteItem"), or the default.
    static void loadQuoteItemOrder();
    static void setQuoteItemCount(int count);
    static int quoteItemCount();

    // Surroundings, set by the window.
    void setFont(const QFont& font);
    QFont font() const { return m_font; }
    // The fixed cells' color (titles and the name column).
    void setFixedColor(const QColor& color);
    // The grid's client size; applied by the next SetupColumns().
    void setClientSize(const QSize& size) { m_clientSize = size; }
    QSize clientSize() const { return m_clientSize; }
    // Not owned; SelectedStock() looks the selected row up in it.
    void setStockTable(const StockNameTable* table) { m_table = table; }
    void setDataFolder(const QString& folder) { m_dataFolder = folder; }
    void setSaveInfo(bool on) { m_saveInfo = on; }
    void setOfflineMode(bool on) { m_offline = on; }
    void setClock(Clock clock);

    // The window's list: a fresh zeroed row per record; row 1 is selected.
    void SetList(const STOCK_NAME* stocks, int count);
    // Payload code 5.
    void LoadPage(const char* payload, int length);
    // Payload code 12 without its first byte (the sub-kind 1).
    void ApplyUpdate(const char* payload, int length);
    // The grid's top row (first data row 1). True when the rows shown
    // changed: the window then asks for VisibleCodes().
    bool SetTopRow(int topRow);
    // The first scrolled column (1 .. columns - 1); true when it changed.
    bool SetLeftCol(int leftCol);
    // Formats and draws the rows on screen and rebuilds VisibleCodes();
    // clear first forgets every drawn cell so that all are drawn anew.
    void RebuildRows(bool clear);
    // Titles, column widths, row height and the number of rows that fit
    // (raising the request flag when it grew), then RebuildRows(true).
    void SetupColumns();
    // The codes of the rows on screen, each followed by ';' (at most 255 bytes).
    QByteArray VisibleCodes() const { return m_visibleCodes; }
    bool requestFlag() const { return m_requestFlag; }
    void setRequestFlag() { m_requestFlag = true; }
    void clearRequestFlag() { m_requestFlag = false; }
    // The frame step: when kRepaintIntervalMs passed since the flash clock
    // last moved, lowers the flashes of the rows on screen; then formats and
    // draws the cells marked since the last step. True when the flash clock
    // moved.
    bool tick();
    // Whether tick() has anything to do: cells are marked or a cell on
    // screen flashes.
    bool needsFrame() const { return m_pending || m_flashing; }
    // Space re-formats the rows (the change display was switched); other
    // keys are the grid's. True when the key was taken.
    bool HandleKey(int key);
    // The selected row's stock as the stock table has it (by kind number
    // and sub-code); none when there is no such row or stock.
    std::optional<STOCK_NAME> SelectedStock();
    // Remembers the window number (it names the board file); offline, the
    // saved rows are read back.
    void SetWindowNumber(int number);
    int windowNumber() const { return m_windowNumber; }
    // Offline, reads the saved rows back; then lays the grid out again.
    void Redraw();

    // The board file: "WIN%d" ("C_WIN%d" in the Simplified edition) in the
    // data folder.
    QString boardFileName() const;
    bool saveRows() const;
    bool loadSavedRows();

    // Selection: a grid row (1 .. rowCount() - 1) and the current column.
    void selectRow(int gridRow);
    int selectedRow() const { return m_selectedRow; }
    void setCurrentColumn(int column);
    int currentColumn() const { return m_currentColumn; }
    // "目前選取商品代號為 %s" with the selected row's sub-code (code page).
    QByteArray selectionHint() const;

    // Geometry, for the widget.
    int listCount() const { return int(m_rows.size()); }
    int rowCount() const { return qMax(1, listCount()) + 1; }
    int columnCount() const { return int(m_columnItems.size()); }
    int topRow() const { return m_first + 1; }
    int leftCol() const { return m_leftCol; }
    // Rows that fit the client height (at most kMaxVisibleRows) ...
    int visibleRowCapacity() const { return m_visibleRows; }
    // ... and those of them that hold a grid row.
    int shownRowCount() const;
    int rowHeight() const { return m_rowHeight; }
    int rowPitch() const { return m_rowHeight + 1; }
    int columnWidth(int column) const { return m_columnWidths.value(column); }
    int columnItem(int column) const { return m_columnItems.value(column, -1); }
    // The cell of the image at a point: {column, grid row}; -1 where none.
    QPoint cellAt(const QPoint& point) const;
    // Where a cell is drawn; empty when it is not on screen.
    QRect cellRect(int column, int gridRow) const;
    const QImage& image() const { return m_image; }
    // The text last drawn into a cell on screen (empty when not on screen).
    QByteArray cellText(int column, int gridRow) const;
    const QuoteRow* row(int index) const;
    // The time of the last repaint on the engine's clock.
    qint64 lastRepaint() const { return m_lastRepaint; }

Q_SIGNALS:
    // Part of the image that was just drawn.
    void painted(const QRect& rect);
    // Cells were marked (or started flashing) while no frame was due: the
    // widget runs tick() on its next frame.
    void frameNeeded();

private:
    struct CellState {
        QByteArray text;
        QRgb background = 0;
        QRgb foreground = 0;
        bool focused = false;
        bool valid = false;
        bool limit = false; // follows from the values, not compared

        bool sameLook(const CellState& o) const
        {
            return valid && o.valid && text == o.text && background == o.background && foreground == o.foreground
                && focused == o.focused;
        }
    };
    struct ScreenColumn {
        int column;
        int x;
        int width;
    };

    QList<ScreenColumn> screenColumns() const;
    CellState titleCell(int column) const;
    CellState dataCell(const QuoteRow* row, int column, int gridRow) const;
    void drawGridLines(QPainter& p, const QRect& rect);
    void drawCell(QPainter& p, const CellState& cell, int item, const QRect& rect, bool fixed);
    // Draws the marked cells (every cell with all) of the rows on screen.
    void paintCells(bool all, bool clear);
    void markPayloadChanges(std::span<const quint64> changed);
    bool stepFlashes();
    bool anyFlashOnScreen() const;
    void noteFlashing();
    CellState& cached(int slot, int column);
    void invalidateCells();
    void rebuildVisibleCodes();
    void updateSelectedCopy();
    QString decode(const QByteArray& text) const;
    qint64 now() const { return m_clock(); }

    std::vector<QuoteRow> m_rows;
    int m_first = 0;
    int m_visibleRows = 0;
    int m_leftCol = 1;
    int m_drawnSlots = 0;
    QByteArray m_visibleCodes;
    bool m_requestFlag = false;

    QList<int> m_columnItems;
    QList<QByteArray> m_titles;
    QList<int> m_columnWidths;
    int m_rowHeight = 16;
    int m_textHeight = 13;
    int m_textAscent = 10;
    QList<CellState> m_cells; // (kMaxVisibleRows + 1) slots x columns; slot 0 = titles
    // The items marked for the next frame, per slot (slot i = the i-th row
    // on screen, 0 the titles), and whether any is marked.
    std::array<quint64, kMaxVisibleRows + 1> m_dirty {};
    bool m_pending = false;
    bool m_flashing = false;
    qint64 m_lastFlashStep = 0;
    // The cell texts, plain and bold.
    std::array<CellTextPainter, 2> m_texts;

    QImage m_image;
    QSize m_clientSize;
    QFont m_font;
    QFont m_boldFont;
    QColor m_fixedColor;
    bool m_simplified;

    int m_selectedRow = 1;
    int m_currentColumn = 1;
    std::optional<STOCK_NAME> m_selectedStock;
    const StockNameTable* m_table = nullptr;

    int m_windowNumber = 0;
    QString m_dataFolder;
    bool m_saveInfo = false;
    bool m_offline = false;
    Clock m_clock;
    qint64 m_lastRepaint = 0;
};

} // namespace vxap
