#pragma once
// C_K_TRADING: the day performance grid of an analysis window's performance
// tab. It keeps its own day bars of the current stock (filled by the same
// payloads as the day K chart, through a C_K_CHART that serves as the data
// store), replays their decision marks as a trading book with one of six lot
// plans, and builds the texts of its 10-column grid. Widgets only show the
// texts.

#include "charts/C_K_CHART.h"
#include "charts/DayBar.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace vxap {

// What the book needs to know about the stock to price a trade.
struct TradingMarket {
    bool simplifiedEdition = true;
    bool futures = false;
    bool warrantLike = false;
    QByteArray code; // the display code
    int kind = 0;
    int subKind = 0; // the record's market number
    int codeClass = 0; // Simplified edition: the class of the code's prefix letter

    // Money per price point and lot.
    double contractSize() const;
    // Traditional futures: the cost of one lot, taken from each closed trade.
    double lotCost() const;
    // Price × contract size × quantity with the fees of a buy or a sell.
    double amount(double price, int quantity, bool sell) const;
};

// The class of a Simplified code by its prefix letter: the market number of
// the Shanghai and Shenzhen letters (48-55, 80-87), else 0.
int codeClassOf(QByteArrayView code);

class C_K_TRADING {
public:
    static constexpr int kColumns = 10;
    static constexpr int kMethodCount = 6;
    static constexpr int kDefaultMethod = 2;
    using Row = std::array<QByteArray, kColumns>; // cells in the edition's code page

    explicit C_K_TRADING(bool simplifiedEdition = true);

    void setStockTable(const StockNameTable* table) { m_data.setStockTable(table); }
    void setWorkFolder(const QString& folder) { m_data.setWorkFolder(folder); }
    void setSaveInfo(bool on) { m_saveInfo = on; }
    bool simplifiedEdition() const { return m_simplified; }

    // The loads of the performance tab, each for the current stock; each
    // rebuilds the grid and writes the day cache file while saving is on.
    // Payload code 0.
    void LoadDayData(const char* payload, int length, QByteArrayView windowCode);
    // Payload code 6.
    void LoadExtraData(const char* payload, int length, QByteArrayView windowCode);
    // Payload code 10 with its lead byte (10: decision data, 20: decision
    // extras "kind,code,A…,B…"); payload after the lead byte.
    void LoadDecisionData(const char* payload, int length, int lead, const STOCK_NAME& stock);
    // Window message 1028 ("code,amount,rate;").
    void SetProfitValues(const char* payload, int length);
    // Window message 1029 (the energies of every bar).
    void LoadEnergyValues(const char* payload, int length);

    // The six methods: lot plan = index mod 3, price basis = index div 3.
    int method() const { return m_method; }
    void setMethod(int index);
    // "GainCalcMode": decimal text 0..5, anything else gives 2.
    static int methodFromSetting(const std::optional<QString>& text);
    static QString methodText(int index, bool simplifiedEdition);
    // The stored method, and storing a method change.
    static int loadStoredMethod();
    static void storeMethod(int index);

    // Rebuilds the rows from the bars (after every load and method change).
    void Rebuild();

    // The grid: row 0 the titles, then one row per bar from the newest (the
    // forecast bar) to the oldest; row 1 column 1 holds the total.
    const std::vector<Row>& rows() const { return m_rows; }
    double total() const { return m_total; }
    std::span<const DayBar> bars() const { return m_data.bars(); }
    const TradingMarket& market() const { return m_market; }
    bool isFutures() const { return m_market.futures; }
    qint32 profitAmount() const { return m_data.profitAmount(); }
    qint32 profitRate() const { return m_data.profitRate(); }
    int decimals() const { return m_data.decimals(); }
    // "%s %s" code and name, as the stock label shows them.
    QString stockText() const;
    const C_K_CHART& data() const { return m_data; }
    QString DayCacheFile() const { return m_data.DayCacheFile(); }

    static Row titles(bool simplifiedEdition);
    static QByteArray stateText(double close, double decision, double navigation, bool simplifiedEdition);

private:
    void afterLoad();
    void updateMarket();

    bool m_simplified;
    bool m_saveInfo = false;
    C_K_CHART m_data;
    TradingMarket m_market;
    int m_method = kDefaultMethod;
    std::vector<Row> m_rows;
    double m_total = 0;
};

// One trade of the book on bar `bar`: what the grid's columns 1 to 5 show.
struct TradingEntry {
    int bar = 0;
    std::optional<double> profit;
    double buyPrice = 0;
    int buyQuantity = 0; // 0: no entry
    double sellPrice = 0;
    int sellQuantity = 0; // 0: no exit
};

struct TradingBook {
    std::vector<TradingEntry> entries; // only bars with a trade
    double total = 0;
};

// Replays the marks of bars[0 .. size-2] (the last bar is the forecast) with
// method `method`; the last bar of the loop closes what is still open.
TradingBook runTradingBook(std::span<const DayBar> bars, int method, const TradingMarket& market);

} // namespace vxap
