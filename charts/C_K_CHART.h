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
#include "charts/KChartFrameInfo.h"
#include "feed/core/StockName.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QString>

#include <array>
#include <functional>
#include <span>
#include <vector>

namespace vxap {

class StockNameTable;

class C_K_CHART {
public:
    static constexpr int kInitialBars = 30;
    static constexpr int kVisibleTail = 80; // bars in view after a compact or cache load
    static constexpr int kMagnifierWindowSize = 20;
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
    bool storeBar(const DayBar& bar, int k, StoreMode mode, bool appendWhenNewer);

    // Date labels of the edition: the binary loads' form ("2024/01/02(二)",
    // the Traditional settlement suffix) and the text loads' form with the
    // date separator.
    QByteArray dateLabel(qint64 barTime) const;
    QByteArray textDateLabel(qint64 barTime) const;

    // The 20 indices around the selected bar; true when any changed.
    bool rebuildMagnifierWindow();

    // What the renderer reads.
    std::span<const DayBar> bars() const { return m_bars; }
    std::span<DayBar> mutableBars() { return m_bars; } // scratch, flags
    int count() const { return int(m_bars.size()); }
    int firstVisible() const { return m_firstVisible; }
    void setFirstVisible(int i) { m_firstVisible = i; }
    int selectedBar() const { return m_selectedBar; }
    void setSelectedBar(int i) { m_selectedBar = i; }
    int barsFromEnd() const { return m_barsFromEnd; }
    void setBarsFromEnd(int n) { m_barsFromEnd = n; }
    int magnifierLevel() const { return m_magnifierLevel; }
    void setMagnifierLevel(int level) { m_magnifierLevel = level; }
    int magnifierStep() const { return m_magnifierStep; }
    void setMagnifierStep(int step) { m_magnifierStep = step; }
    const std::array<int, kMagnifierWindowSize>& magnifierWindow() const { return m_magnifierWindow; }
    int magnifierInside() const { return m_magnifierInside; }
    const K_CHAR_FRAME_INFO& frameInfo() const { return m_frame; }
    K_CHAR_FRAME_INFO& frameInfo() { return m_frame; }
    KChartSwitches& switches() { return m_frame.switches; }
    const STOCK_NAME& stock() const { return m_stock; }
    QByteArray displayCode() const;
    QByteArray displayName() const;
    int decimals() const { return m_decimals; }
    const QByteArray& priceFormat() const { return m_priceFormat; } // "%.2f"
    qint32 profitAmount() const { return m_profitAmount; }
    qint32 profitRate() const { return m_profitRate; }
    bool isFutures() const { return m_futures; }
    bool isBondFuture() const { return m_bondFuture; }
    bool isNumericCode() const { return m_numericCode; }
    bool isWarrantLike() const { return m_warrantLike; }
    bool selectLastPending() const { return m_selectLast; }
    bool dataChanged() const { return m_dataChanged; }
    void clearDataChanged() { m_dataChanged = false; }
    QImage* target() const { return m_target; }

private:
    void setDecimals(int d);
    void resetForFullLoad(int n);
    void finishOlderPage(int n);
    bool insertOlderBars(int n, qint32 firstNewTime);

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
    int m_firstVisible = 0;
    int m_selectedBar = 0;
    int m_barsFromEnd = 0;
    int m_magnifierLevel = 0;
    int m_magnifierStep = 0;
    std::array<int, kMagnifierWindowSize> m_magnifierWindow = {};
    int m_magnifierInside = 0;
    qint32 m_profitAmount = 0;
    qint32 m_profitRate = 0;
    bool m_selectLast = false;
    bool m_dataChanged = false;
    K_CHAR_FRAME_INFO m_frame;
};

} // namespace vxap
