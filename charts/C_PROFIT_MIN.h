#pragma once
// C_PROFIT_MIN: the minute performance panel of the performance tab. It
// keeps the trades of the minute decision signals that the service sends for
// one minute period (payload code 16), prices them by one of three order
// modes, sums total, weekly, daily and per-trade profits and builds the
// grid's texts, the summary lines and the profit chart. Widgets only show
// them.

#include "feed/core/STOCK_NAME.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>
#include <vector>

namespace vxap {

struct ProfitMinRecord {
    static constexpr int kFieldLimit = 15; // longer field texts are ignored

    qint64 time = -1; // seconds since 1970, -1: no time
    QByteArray state;
    QByteArray open, high, low, close, turning, closing; // O H L N T A as received
};

class C_PROFIT_MIN {
public:
    static constexpr int kColumns = 10;
    static constexpr int kMaxRecords = 20000; // a larger announced count is not a minute set
    static constexpr int kMaxDecimals = 10;
    enum OrderMode { TurningPrice = 0, CenterPrice = 1, ClosePrice = 2 };
    using Row = std::array<QByteArray, kColumns>; // cells in the edition's code page

    explicit C_PROFIT_MIN(bool simplifiedEdition = true);

    void setDateSeparator(char c) { m_dateSeparator = c; }
    int period() const { return m_period; }
    void setPeriod(int minutes) { m_period = minutes; }
    int orderMode() const { return m_orderMode; }
    void setOrderMode(int mode);
    // Back to nothing shown (the window left the minute tabs, or another
    // stock).
    void reset();

    // Payload code 16 for the window's current stock: taken only when the
    // kind and code match it. Returns true when taken (the panel then
    // rebuilds and the window beeps).
    bool Load(const char* payload, int length, const STOCK_NAME& current);

    const std::vector<ProfitMinRecord>& records() const { return m_records; }
    int decimals() const { return m_decimals; }

    // The grid: row 0 the titles, then one row per record, the newest on
    // top.
    const std::vector<Row>& rows() const { return m_rows; }
    static Row titles(bool simplifiedEdition);
    // Per record, oldest first: the series of the profit chart.
    const std::vector<double>& totals() const { return m_totals; }
    const std::vector<double>& dailyProfits() const { return m_daily; }
    const std::vector<double>& tradeProfits() const { return m_trades; }

    // The three summary lines: the stock, the start and period, the result.
    QString stockLine() const;
    QString startLine() const;
    QString resultLine() const;

    // Draws the total, daily and per-trade profit series into image.
    void DrawProfitChart(QImage& image) const;

    // The texts of one record as the grid shows them.
    QByteArray dateText(qint64 time) const;
    static QByteArray timeText(qint64 time);
    QByteArray stateText(const QByteArray& state) const;

private:
    void rebuild();
    void computeProfits();
    double centerPrice(const ProfitMinRecord& r) const;

    bool m_simplified;
    char m_dateSeparator = '/';
    int m_period = 0;
    int m_orderMode = TurningPrice;
    STOCK_NAME m_stock;
    int m_decimals = 2;
    std::vector<ProfitMinRecord> m_records;
    std::vector<Row> m_rows;
    std::vector<double> m_totals;
    std::vector<double> m_daily;
    std::vector<double> m_trades;
};

} // namespace vxap
