#pragma once
// C_K_CHART: the day K decision chart engine of an analysis window, data
// side. It keeps the daily bars of one stock as the service sends them
// (several payload forms), the display switches, the strategy result and the
// per-stock day cache file, and derives the mark letters. Drawing is done by
// a renderer that installs itself through setDrawPass()/setSelectBar(); the
// engine calls it from RedrawChart() after the marks are computed.
//
// Every payload is a byte buffer with its length; nothing is read past the
// length. A payload for another stock, or one missing a header field, is
// dropped without any change.

#include "charts/DayBar.h"
#include "charts/DayChartLayout.h"
#include "charts/KChartFrameInfo.h"
#include "feed/core/STOCK_NAME.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QString>

#include <functional>
#include <span>
#include <vector>

namespace vxap {

class StockNameTable;

// What the readout says about the stock: texts in wire bytes of the edition,
// the flags of ClassifyStock, the decimals and the strategy result.
struct DayChartStock {
    QByteArray displayCode;
    QByteArray name;
    QByteArray marketName; // the category of the record's kind, shown first when there is a display code
    QByteArray marketPrefix; // Simplified edition: the category of the code's prefix letter
    bool hasDisplayCode = false;
    bool numericCode = false;
    bool warrantLike = false;
    bool futures = false;
    int decimals = 2;
    qint32 profitAmount = 0;
    qint32 profitRate = 0;

    bool operator==(const DayChartStock&) const = default;
};

// The names a chart shows for a stock record: its code and name, the
// category of its kind and of its code's prefix letter.
DayChartStock recordStock(const STOCK_NAME& record, bool simplifiedEdition);
// The stock as the charts' readouts name it: "%s%s %s" (Simplified edition:
// prefix category, code, name), "%s %s %s" (market name first, when there is
// a display code) or "%s %s".
QString stockCaption(const DayChartStock& stock, bool simplifiedEdition);

class C_K_CHART {
public:
    static constexpr int kInitialBars = 30;
    static constexpr int kVisibleTail = 80; // bars in view after a compact or cache load
    static constexpr int kMaxBars = 100000; // a larger announced count is not a day chart
    static constexpr int kMaxDecimals = 10;
    static constexpr int kFieldSize = 16; // display code and name fields
    static constexpr double kCacheTag = 1.08;
    static constexpr int kCacheHeaderSize = 20;

    enum class StoreMode { InPlace, AppendAtEnd, BeforeForecast };

    // target: the picture the renderer paints (not owned, may be null).
    explicit C_K_CHART(QImage* target = nullptr, bool simplifiedEdition = true);
    ~C_K_CHART(); // saves the day cache while saving is on

    C_K_CHART(const C_K_CHART&) = delete;
    C_K_CHART& operator=(const C_K_CHART&) = delete;

    // Collaborators and switches of the process.
    void setStockTable(const StockNameTable* table) { m_table = table; }
    void setWorkFolder(const QString& folder) { m_workFolder = folder; }
    void setSaveInfo(bool on) { m_saveInfo = on; }
    void setDateSeparator(char c) { m_dateSeparator = c; }
    bool simplifiedEdition() const { return m_simplified; }

    // The renderer: drawPass paints the chart (marks are already computed);
    // selectBar selects a bar as if the mouse were on it (SelectBarAt from
    // the keyboard). Without a renderer only the selection is kept.
    void setDrawPass(std::function<void()> pass) { m_drawPass = std::move(pass); }
    void setSelectBar(std::function<void(int)> select) { m_selectBar = std::move(select); }

    // Payload code 0. windowCode: the window's display code, empty when none.
    void LoadDayFull(const char* payload, int length, QByteArrayView windowCode);
    // Payload code 6.
    void UpdateDayLive(const char* payload, int length, QByteArrayView windowCode);
    // Payload code 10, lead byte 10, 11 or 12; payload after the lead byte.
    void LoadDayCoded(const char* payload, int length, int lead, const STOCK_NAME& stock);
    // Payload code 10, lead byte 1.
    void LoadDayTextPage(const char* payload, int length, const STOCK_NAME& stock);
    // Payload code 10, lead byte 100 or 101.
    void LoadDayCompact(const char* payload, int length, int lead, const STOCK_NAME& stock);
    // Window message 1028 (short form "code,amount,rate;").
    void SetProfitValues(const char* payload, int length);
    // Payload code 10, lead byte 20 (coded form "kind,code,A…,B…").
    void SetProfitValuesCoded(const char* payload, int length);
    // Window message 1029.
    void LoadEnergyValues(const char* payload, int length);

    // The cache file of the stock: "DAY/<kind><market><request code>" in the
    // work folder. Empty when the name would leave the folder.
    QString DayCacheFile() const;
    static QString DayCacheFileName(const STOCK_NAME& stock);
    bool SaveDayCache() const;
    // Offline display; returns true when the file was taken.
    bool LoadDayCache(const STOCK_NAME& stock);

    // One empty bar; before a cache load and on a tab change.
    void clear();
    void RedrawChart();
    void ClassifyStock(QByteArrayView code, QByteArrayView name);

    // Writes bar to index k following the storing rules; false when dropped.
    // In place, the index just past the end grows the array by one while it
    // holds fewer bars than the last full load announced.
    bool storeBar(const DayBar& bar, int k, StoreMode mode, bool appendWhenNewer);

    // Date labels of the edition: the binary loads' form ("2024/01/02(二)",
    // the Traditional settlement suffix) and the text loads' form with the
    // date separator.
    QByteArray dateLabel(qint64 barTime) const;
    QByteArray textDateLabel(qint64 barTime) const;

    // The 20 indices around the selected bar; true when any changed.
    bool rebuildMagnifierWindow();

    // What the renderer reads. The array itself, not a view of it: a load
    // may reallocate it at any time.
    std::span<const DayBar> bars() const { return m_bars; }
    std::vector<DayBar>& barArray() { return m_bars; } // the renderer writes scratch and flags
    int count() const { return int(m_bars.size()); }
    // The one view state: first visible bar, selection, magnifier.
    DayChartViewState& viewState() { return m_view; }
    const DayChartViewState& viewState() const { return m_view; }
    int firstVisible() const { return m_view.firstVisible; }
    int selectedBar() const { return m_view.selectedBar; }
    int barsFromEnd() const { return m_view.barsFromEnd; }
    int magnifierLevel() const { return m_view.magnifier.level; }
    const K_CHAR_FRAME_INFO& frameInfo() const { return m_frame; }
    K_CHAR_FRAME_INFO& frameInfo() { return m_frame; }
    KChartSwitches& switches() { return m_frame.switches; }
    const STOCK_NAME& stock() const { return m_stock; }
    QByteArray displayCode() const;
    QByteArray displayName() const;
    // The stock as the readout shows it, as the engine holds it now.
    DayChartStock readoutStock() const;
    int decimals() const { return m_decimals; }
    const QByteArray& priceFormat() const { return m_priceFormat; } // "%.2f"
    qint32 profitAmount() const { return m_profitAmount; }
    qint32 profitRate() const { return m_profitRate; }
    bool isFutures() const { return m_futures; }
    bool isBondFuture() const { return m_bondFuture; }
    bool isNumericCode() const { return m_numericCode; }
    bool isWarrantLike() const { return m_warrantLike; }
    bool dataChanged() const { return m_view.dataChanged; }
    QImage* target() const { return m_target; }

private:
    void setDecimals(int d);
    // Empties the array for a load announcing n bars; they are stored as
    // they arrive (storeBar), at most n of them. room: the most bars the
    // rest of the payload could hold.
    void resetForFullLoad(int n, int room);
    // After a full load: never an empty array.
    void finishFullLoad();
    void finishOlderPage(int n);
    // An older page may be put in front of the bars: its first bar is older.
    bool olderPageFits(int n, qint32 firstNewTime) const;
    void insertOlderBars(std::vector<DayBar>&& older);

    QImage* m_target;
    bool m_simplified;
    const StockNameTable* m_table = nullptr;
    QString m_workFolder;
    bool m_saveInfo = false;
    char m_dateSeparator = '/';
    std::function<void()> m_drawPass;
    std::function<void(int)> m_selectBar;

    std::vector<DayBar> m_bars;
    STOCK_NAME m_stock;
    char m_displayCode[kFieldSize] = {};
    char m_displayName[kFieldSize] = {};
    int m_decimals = 0;
    double m_scale = 1; // 10^decimals
    QByteArray m_priceFormat = "%.0f";
    bool m_futures = false;
    bool m_bondFuture = false;
    bool m_numericCode = false;
    bool m_warrantLike = false;
    int m_barCap = kInitialBars; // the bar count the last full load announced
    DayChartViewState m_view;
    qint32 m_profitAmount = 0;
    qint32 m_profitRate = 0;
    bool m_selectLast = false;
    K_CHAR_FRAME_INFO m_frame;
};

} // namespace vxap
