#pragma once
// The performance tab's page: the day performance grid of C_K_TRADING
// (StringGridTrading, ComboBoxTradingMethod and its two labels) and the
// minute performance panel of C_PROFIT_MIN (PanelProfitMin: its grid, the
// profit chart, the period and order-mode groups and the summary labels).
// One of the two is visible, by where the user came from.

#include "analysis/core/ClientWindowSettings.h"
#include "charts/C_K_TRADING.h"
#include "charts/C_PROFIT_MIN.h"

#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLabel;
class QTableWidget;

namespace vxap {

class TradingView : public QWidget {
    Q_OBJECT
public:
    explicit TradingView(bool simplifiedEdition, QWidget* parent = nullptr);

    C_K_TRADING& trading() { return m_trading; }
    C_PROFIT_MIN& profitMin() { return m_profitMin; }
    QTableWidget* tradingGrid() const { return m_tradingGrid; }
    QTableWidget* profitGrid() const { return m_profitGrid; }
    QWidget* profitPanel() const { return m_profitPanel; }
    QComboBox* methodBox() const { return m_methodBox; }

    // Which of the two shows; the panel takes the period of the minute tab
    // the user came from.
    void setProfitMinute(bool on, int period);
    bool showsProfitMinute() const { return m_minute; }
    // The grids and labels from their engines.
    void refreshTrading();
    void refreshProfitMin();

Q_SIGNALS:
    // The user chose another period: its minute profits are wanted.
    void periodRequested(int minutes);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildTradingPart();
    QWidget* buildProfitPanel();
    void drawProfitChart();

    bool m_simplified;
    bool m_minute = false;
    C_K_TRADING m_trading;
    C_PROFIT_MIN m_profitMin;
    QWidget* m_tradingPart = nullptr;
    QTableWidget* m_tradingGrid = nullptr;
    QComboBox* m_methodBox = nullptr;
    QLabel* m_tradingMsg = nullptr;
    QLabel* m_tradingStockName = nullptr;
    QWidget* m_profitPanel = nullptr;
    QTableWidget* m_profitGrid = nullptr;
    QLabel* m_profitChart = nullptr;
    QLabel* m_profitStock = nullptr;
    QLabel* m_profitTitle = nullptr;
    QLabel* m_profitResult = nullptr;
    QButtonGroup* m_periods = nullptr;
    QButtonGroup* m_orderModes = nullptr;
};

} // namespace vxap
