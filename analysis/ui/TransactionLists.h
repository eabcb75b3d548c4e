#pragma once
// The transaction chart's two lists beside its picture: the trade list
// (StringGridTransaction), every trade of the day one row each under a
// fixed title row, and the decision list (StringGridDecision), the running
// summary in its fixed rows and one row per signal. Both draw straight from
// the chart engine; the selected trade is the view's cursor, which only the
// panel moves.

#include <QAbstractScrollArea>
#include <QFont>

namespace vxap {

class C_TRANSACTION_LIST;
class TransactionView;

class TransactionTradeList : public QAbstractScrollArea {
    Q_OBJECT
public:
    TransactionTradeList(const C_TRANSACTION_LIST& chart, const TransactionView& view, bool simplifiedEdition,
        QWidget* parent = nullptr);

    int rowHeight() const;
    // The list's own font: the window's, made smaller where the eight
    // columns would not fit the width.
    const QFont& drawFont() const { return m_drawFont; }
    // Trade rows that fit below the title row, at least 1.
    int visibleRows() const;
    // The trade in the first row under the titles.
    int topRow() const;
    void setTopRow(int index);
    bool showingEnd() const;
    // After loads: the row count follows the engine's trades.
    void syncRows();
    // Scrolls so that the cursor's row shows.
    void showCursor();
    // The trade drawn at a point of the widget, -1 for the titles or below
    // the last trade.
    int tradeAt(const QPoint& pos) const;

Q_SIGNALS:
    // A row was chosen with the mouse or a key; step is +1/-1 for a move.
    void tradeSelected(int index);
    // End: the last trade (the chart's key 35).
    void endPressed();
    // The top row shows a trade not loaded yet.
    void unloadedTopRow(int index);
    void visibleRowsChanged(int rows);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;

private:
    void checkTopRow();
    void fitFont();

    const C_TRANSACTION_LIST& m_chart;
    const TransactionView& m_view;
    bool m_simplified;
    QFont m_drawFont;
};

class TransactionDecisionList : public QAbstractScrollArea {
    Q_OBJECT
public:
    TransactionDecisionList(const C_TRANSACTION_LIST& chart, bool simplifiedEdition, QWidget* parent = nullptr);

    int rowHeight() const;
    const QFont& drawFont() const { return m_drawFont; }
    int fixedRows() const;
    int rowCount() const;
    // The decision row (0 = first signal) selected, -1 for none.
    int selectedDecision() const { return m_selected; }
    // Selects the signal row of a trade (tracking); false when it has none.
    bool selectTrade(int index);
    void syncRows();

Q_SIGNALS:
    void tradeSelected(int index);
    // Left and Right step the trade list.
    void stepTrades(int step);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void choose(int decision);
    void showSelected();
    void fitFont();

    const C_TRANSACTION_LIST& m_chart;
    bool m_simplified;
    int m_selected = -1;
    QFont m_drawFont;
};

} // namespace vxap
