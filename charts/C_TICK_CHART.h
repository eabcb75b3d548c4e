#pragma once
// The intraday trend engine: the day's ticks and the latest quote of a
// stock, loaded from the service's tick payloads (code 4 for the full chart,
// code 9 for the two stocks of the small chart) and kept in a cache file per
// stock. This part holds the data; the drawing builds on it.

#include "feed/core/STOCK_NAME.h"

#include <QByteArrayView>
#include <QString>
#include <QtEndian>

#include <array>
#include <vector>

namespace vxap {

class StockNameTable;

// One trade of the day. In memory and in the cache file a record is 40
// bytes: time at 0, price at 8, average price at 16, volume at 24 and the
// drawing scratch (left x, right x, y of the price) at 28, 32 and 36.
struct TickRecord {
    static constexpr int kRecordSize = 40;

    qint32 time = 0; // seconds; the hour of day is (time mod 86400) / 3600
    double price = 0;
    double average = 0;
    quint32 volume = 0;
    qint32 left = 0;
    qint32 right = 0;
    qint32 y = 0;

    void toBytes(char* out) const;
    static TickRecord fromBytes(const char* in);
};

// The quote of one stock: values addressed by their type number 1..35, each
// with a change counter that a load sets to 100 when it changes the value and
// that the drawing lowers to fade the highlight.
class TickQuote {
public:
    static constexpr int kFirst = 1;
    static constexpr int kLast = 35;
    static constexpr int kChanged = 100;
    // The quote as held in the cache file.
    static constexpr int kBlockSize = 824;

    double value(int k) const { return valid(k) ? m_values[std::size_t(k)] : 0.0; }
    int changeCounter(int k) const { return valid(k) ? m_counters[std::size_t(k)] : 0; }
    void setValue(int k, double v);
    void setChangeCounter(int k, int n)
    {
        if (valid(k))
            m_counters[std::size_t(k)] = n;
    }
    qint32 sequence() const { return m_sequence; }
    void setSequence(qint32 s) { m_sequence = s; }
    const STOCK_NAME& stock() const { return m_stock; }
    void setStock(const STOCK_NAME& s) { m_stock = s; }
    void clear();

    void toBytes(char* out) const;
    static TickQuote fromBytes(const char* in);

private:
    static bool valid(int k) { return k >= kFirst && k <= kLast; }

    std::array<double, kLast + 1> m_values {};
    std::array<int, kLast + 1> m_counters {};
    qint32 m_sequence = 0;
    STOCK_NAME m_stock = emptyStockName();
};

// The ticks and quote of one stock: the full chart has one, the small chart
// one for each of its halves.
struct TickSeries {
    TickQuote quote;
    std::vector<TickRecord> ticks; // sized by the expected tick count
    int count = 0; // ticks loaded
    bool numericCode = false;
    bool warrantLike = false;
    // A full load selects the latest tick and follows new ones.
    bool followLatest = false;
    // Counts the full loads (payload or cache): the drawing sees a new day's
    // quote arrive.
    int fullLoads = 0;

    const STOCK_NAME& stock() const { return quote.stock(); }
    void clear();
};

class C_TICK_CHART {
public:
    enum Mode { Full = 0, Small = 1 };
    enum Half { Upper = 0, Lower = 1 };

    static constexpr double kCacheTag = 1.04;
    static constexpr int kCacheHeaderSize = 8 + TickQuote::kBlockSize; // 832
    static constexpr int kLowerExtraSize = 16;
    // Far beyond a trading day's trades, low enough that a damaged count
    // cannot make the engine claim gigabytes.
    static constexpr int kMaxTicks = 1'000'000;

    explicit C_TICK_CHART(Mode mode = Full, bool simplifiedEdition = true);

    void setStockTable(const StockNameTable* table) { m_table = table; }
    void setWorkFolder(const QString& folder) { m_workFolder = folder; }
    Mode mode() const { return m_mode; }
    bool simplifiedEdition() const { return m_simplified; }

    // Payload code 4. `windowCode`, when not empty, must equal the payload's
    // code. False when the payload was dropped.
    bool LoadTicks(const char* payload, int length, QByteArrayView windowCode);
    // Payload code 9 (the caller has matched the window number): the stock of
    // the upper half for half 0, of the lower half otherwise.
    bool LoadSmallTicks(const char* payload, int length);

    // The full chart's series, or the small chart's halves.
    const TickSeries& series(Half half = Upper) const { return m_series[half]; }
    TickSeries& series(Half half = Upper) { return m_series[half]; }

    void clear();

    // The cache file of a series: "TICK/<kind><market><request code>", with
    // ".up" or ".dn" for the small chart's halves; empty when the code could
    // leave the folder.
    QString TickCacheFile(Half half = Upper) const;
    bool SaveTickCache(Half half = Upper) const;
    bool LoadTickCache(const STOCK_NAME& stock, Half half = Upper);

private:
    bool loadSeries(TickSeries& series, const char* payload, int length, int offset, QByteArrayView code, bool small);

    Mode m_mode;
    bool m_simplified;
    const StockNameTable* m_table = nullptr;
    QString m_workFolder;
    std::array<TickSeries, 2> m_series;
};

} // namespace vxap
