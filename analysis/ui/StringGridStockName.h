#pragma once
// StringGridStockName: the stock name list on the left of an analysis
// window. It shows the rows of a NameListRows, draws them itself, reports
// clicks, activation, Space and changes of the visible rows, and keeps the
// blink tick of its selected row. The window owns the list's sources and
// sends the requests.
//
// Price updates change the rows at once but are drawn on the next tick of
// the frame clock: the rows they changed are marked, and each frame repaints
// only the marked rows on screen, however many updates came in between.

#include "analysis/core/NameListRows.h"
#include "analysis/ui/NameRowPainter.h"

#include "analysis/core/FrameClock.h"

#include <QAbstractScrollArea>
#include <QPointer>

#include <functional>
#include <vector>

namespace vxap {

class StockNameTable;

class StringGridStockName : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit StringGridStockName(QWidget* parent = nullptr);
    ~StringGridStockName() override;

    // The window's frame clock (not owned); the list has its own until then.
    void setFrameClock(FrameClock* clock);
    FrameClock* frameClock() const { return m_clock; }

    // Row texts follow the edition; titles and hints the interface's form.
    void setSimplifiedEdition(bool on);
    void setSimplifiedInterface(bool on);
    void setSingleClick(bool on); // a click acts as a double click
    void setPercentChange(bool on); // PercentChangeDisplay
    void setColors(const NameListColors& colors);
    const NameListColors& colors() const { return m_colors; }
    void setRowHeight(int pixels);
    int rowHeight() const { return m_rowHeight; }

    // Message 1026: a new list (keep: same rows, keep position and prices).
    void fillNameList(std::vector<STOCK_NAME> records, bool keep = false);
    // Message 1526.
    void refreshFromTable(const StockNameTable& table);
    // Payload code 12 after its first byte (2): the tagged price records.
    void applyPriceUpdate(const char* bytes, int length);

    const NameListRows& rows() const { return m_rows; }
    int currentRow() const { return m_rows.currentRow(); }
    const STOCK_NAME* currentRecord() const { return m_rows.record(m_rows.currentRow()); }
    // Selects and scrolls to a row; false when it has no record.
    bool setCurrentRow(int row);
    // Page Up (-1) / Page Down (+1) of the window: the neighbouring row is
    // selected and activated; false and nothing happens at either end.
    bool showAdjacent(int delta);

    // This window's copy of PriceInNameList.
    void setPricesShown(bool on);
    bool pricesShown() const { return m_prices; }
    // Where the blink tick reads the shared PriceInNameList switch.
    void setSharedPriceSwitch(std::function<bool()> shared) { m_sharedPrices = std::move(shared); }
    // Message 1527: takes a changed shared switch (or any forced tick) with a
    // re-layout and a redraw of the visible rows; otherwise redraws the
    // selected row, whose frame alternates shade from tick to tick.
    void blinkTick(bool force = false);
    int blinkCount() const { return m_blinks; }

    // The kind 13 request text for the visible rows.
    QByteArray priceRequestText() const { return m_rows.priceRequestText(); }
    // Emits visibleRowsChanged() when prices are shown, changed or not.
    void forcePriceRequest();

    // StaticTextStockInfo above the list and the list's hint.
    static QString titleText(bool prices, bool simplifiedInterface);
    static QString hintText(bool singleClick, bool simplifiedInterface);
    QString titleText() const { return titleText(m_prices, m_simplifiedInterface); }

    QRect rowRect(int row) const;
    int rowAt(int y) const;
    int visibleRowCount() const { return NameListRows::visibleRowsFor(viewport()->height(), m_rowHeight); }

Q_SIGNALS:
    void rowClicked(const STOCK_NAME& record);
    // Double click, Enter, a click in single-click mode, Page Up/Down.
    void rowActivated(const STOCK_NAME& record);
    void spacePressed();
    // The rows on screen show other records while prices are shown (or a
    // refresh was forced): send SendCodeRequest kind 13 with priceRequestText().
    void visibleRowsChanged();
    // The blink tick took a new PriceInNameList: lay the window out (1046).
    void layoutRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollRange();
    void updateVisibleRows(bool force);
    void updateRows(const QList<int>& rows);
    void updateRow(int row);
    bool frameStep();
    void ensureVisible(int row);
    void activate(int row);
    void showClickHint(const STOCK_NAME& record);

    NameListRows m_rows;
    NameListColors m_colors;
    ShapedTexts m_shaped;
    QPointer<FrameClock> m_clock;
    int m_stepId = 0;
    QList<int> m_marked; // rows changed since the last frame
    std::function<bool()> m_sharedPrices;
    int m_rowHeight;
    int m_blinks = 0;
    bool m_prices = false;
    bool m_percent = false;
    bool m_singleClick = false;
    bool m_simplifiedInterface;
};

} // namespace vxap
