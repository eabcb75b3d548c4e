#pragma once
// PanelTransaction: the transaction (lightning) chart of an analysis window
// with its toolbar, its picture and its two lists. The window moves the
// panel under whichever chart tab is active, routes payload code 14 to it,
// and sends the older-trade requests it asks for. The panel owns the chart
// engine, the view state (density, show mode, span, cursor) and the
// renderer; the lists and the picture only present them.

#include "charts/C_TRANSACTION_LIST.h"
#include "charts/TransactionView.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QToolButton;

namespace vxap {

class TransactionChartRenderer;
class TransactionDecisionList;
class TransactionTradeList;

// The picture (ImageTransaction): the renderer draws into its image.
class TransactionChartImage : public QWidget {
    Q_OBJECT
public:
    explicit TransactionChartImage(QWidget* parent = nullptr);
    QImage& image() { return m_image; }
    const QImage& image() const { return m_image; }

Q_SIGNALS:
    void resized();
    void pointed(QPoint pos);
    void clicked(QPoint pos);
    void wheeled(int delta);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QImage m_image;
};

// A toolbar button that acts at once when pressed and again while held:
// after 450, 150 and 100 ms, then every 50 ms until released.
class HoldRepeat : public QObject {
    Q_OBJECT
public:
    HoldRepeat(QToolButton* button, std::function<void()> action);
    // The wait before repeat n (0 = the first repeat).
    static int delay(int n);

private:
    void fire();

    std::function<void()> m_action;
    QTimer m_timer;
    int m_repeats = 0;
};

class TransactionPanel : public QWidget {
    Q_OBJECT
public:
    // The splitter's minimum: the panel is never lower than its toolbar.
    static constexpr int kSplitterMinimum = 25;
    enum class Height { Max, Center, Min };
    Q_ENUM(Height)

    explicit TransactionPanel(bool simplifiedEdition, QWidget* parent = nullptr);
    ~TransactionPanel() override;

    C_TRANSACTION_LIST& chart() { return m_chart; }
    const TransactionView& view() const { return m_view; }
    TransactionChartImage* chartImage() const { return m_image; }
    TransactionTradeList* tradeList() const { return m_trades; }
    TransactionDecisionList* decisionList() const { return m_decisions; }
    QLabel* title() const { return m_title; }

    // The stock's caption after the title ("閃電圖").
    void setStockCaption(const QString& caption);
    // Forgets the trades: a new stock.
    void resetChart();
    // Payload code 14 for the window's current stock.
    void load(const QByteArray& payload, const STOCK_NAME& currentStock);
    void setDensity(int n);
    // SetShowMode: the split between the picture and the lists.
    void setShowMode(int mode);
    // TransactionCommand with a redraw.
    void command(int key);
    // The cursor on a trade (a row of either list).
    void selectTrade(int index);
    // The whole picture and the lists afresh.
    void redraw();

Q_SIGNALS:
    // Texts of the older-trade requests (kind 15) to send.
    void requestsWanted(const QList<QByteArray>& texts);
    // A height button or a double click on the title.
    void heightWanted(Height height);
    // Signal texts for the alert dialog.
    void cuesMade(const QList<QByteArray>& texts);
    // SpeedButtonWizard: the decision setup window for the current stock.
    void wizardWanted();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildToolbar(bool simplified);
    void layoutBody();
    void point(QPoint pos);
    void click(QPoint pos);
    void cursorMoved();
    void repaintImage(const QRect& damage);

    C_TRANSACTION_LIST m_chart;
    TransactionView m_view;
    std::unique_ptr<TransactionChartRenderer> m_renderer;
    QLabel* m_title = nullptr;
    QString m_titleText;
    QWidget* m_body = nullptr;
    TransactionChartImage* m_image = nullptr;
    TransactionTradeList* m_trades = nullptr;
    TransactionDecisionList* m_decisions = nullptr;
};

} // namespace vxap
