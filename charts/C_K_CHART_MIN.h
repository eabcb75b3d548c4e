#pragma once
// C_K_CHART_MIN: a minute K decision chart engine of an analysis window,
// data side. It keeps the minute bars of one stock for one period as the
// service sends them (full load, live update of the trailing bars, storage
// values) and the per-stock minute cache file. Drawing is done by a renderer
// that installs itself through setDrawPass(); RedrawMinute() calls it.
//
// Every payload is a byte buffer with its length; nothing is read past the
// length. A payload for another stock or another period is dropped without
// any change.

#include "charts/MinuteBar.h"
#include "charts/StockClass.h"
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
namespace daytext {
class PayloadReader;
}

class C_K_CHART_MIN {
public:
    static constexpr int kInitialBars = 40;
    static constexpr int kVisibleTail = 61; // bars in view after a load
    static constexpr int kMaxDecimals = 10;
    static constexpr int kFieldSize = 16; // display code
    static constexpr double kCacheTag = 1.03;
    static constexpr int kCacheHeaderSize = 12;
    static constexpr int kMaxCacheBars = 32767; // a full load announces at most this many
    static constexpr double kPeriodFieldVersion = 1.19; // service versions from it send the period
    static constexpr int kLiveBlockSize = 172;
    static constexpr int kTwoBlockLimit = 500; // live payloads up to this length carry two blocks

    // target: the picture the renderer paints (not owned, may be null).
    // period: minutes per bar.
    C_K_CHART_MIN(QImage* target, int period, bool simplifiedEdition = true);

    C_K_CHART_MIN(const C_K_CHART_MIN&) = delete;
    C_K_CHART_MIN& operator=(const C_K_CHART_MIN&) = delete;

    void setStockTable(const StockNameTable* table) { m_table = table; }
    void setWorkFolder(const QString& folder) { m_workFolder = folder; }
    void setSaveInfo(bool on) { m_saveInfo = on; }
    void setDateSeparator(char c) { m_dateSeparator = c; }
    // The service version text read as a number (0 when unknown).
    void setServiceVersion(double version) { m_serviceVersion = version; }
    void setDrawPass(std::function<void()> pass) { m_drawPass = std::move(pass); }
    // A period change clears the bars; the caller requests new data.
    void setPeriod(int minutes);
    int period() const { return m_period; }

    // Payload code 1 or 2. windowCode: the window's display code.
    void LoadMinuteFull(const char* payload, int length, QByteArrayView windowCode);
    // Payload code 7 or 8.
    void UpdateMinuteLive(const char* payload, int length, QByteArrayView windowCode);
    // Window message 1030 or 1031.
    void LoadMinuteStorage(const char* payload, int length);

    // "MIN<period>/<kind><market><request code>" in the work folder; empty
    // when the name would leave the folder.
    QString MinuteCacheFile() const;
    bool SaveMinuteCache() const;
    // Offline display; true when the file was taken.
    bool LoadMinuteCache(const STOCK_NAME& stock);

    // No bars; before a cache load and on a tab change.
    void clear();
    void RedrawMinute();

    // The label of a bar time: "2024/01/02 09:05", or the forecast label.
    QByteArray timeLabel(qint32 time) const;

    std::span<const MinuteBar> bars() const { return m_bars; }
    std::vector<MinuteBar>& barArray() { return m_bars; } // the renderer writes scratch
    int count() const { return int(m_bars.size()); }
    int firstVisible() const { return m_firstVisible; }
    void setFirstVisible(int i) { m_firstVisible = i; }
    bool selectLastPending() const { return m_selectLast; }
    const STOCK_NAME& stock() const { return m_stock; }
    QByteArray displayCode() const;
    int decimals() const { return m_decimals; }
    const QByteArray& priceFormat() const { return m_priceFormat; }
    bool simplifiedEdition() const { return m_simplified; }
    bool foldsBigInvestors() const { return m_stock.kind == 5; }
    // The classification of the day chart, set by a full load.
    const StockClass& stockClass() const { return m_class; }

private:
    void setDecimals(int d);
    void setDisplayCode(QByteArrayView code);
    // The period field of a payload when the service sends one: false when
    // the payload is for another period (or the field is missing).
    bool periodMatches(daytext::PayloadReader& in) const;
    void foldBigInvestors(MinuteBar& bar) const;
    void setTailView();

    QImage* m_target;
    int m_period;
    bool m_simplified;
    const StockNameTable* m_table = nullptr;
    QString m_workFolder;
    bool m_saveInfo = false;
    char m_dateSeparator = '/';
    double m_serviceVersion = 0;
    std::function<void()> m_drawPass;

    std::vector<MinuteBar> m_bars;
    STOCK_NAME m_stock;
    char m_displayCode[kFieldSize] = {};
    int m_decimals = 0;
    QByteArray m_priceFormat = "%.0f";
    StockClass m_class;
    int m_firstVisible = 0;
    bool m_selectLast = false;
};

} // namespace vxap
