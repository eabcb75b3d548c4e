// The per-stock day cache file: the tag 1.08, the decimals, the strategy
// result and the bars as held in memory. It is read back only when the tag
// matches and the length is the header plus whole records.
#include "charts/C_K_CHART.h"

#include "feed/core/DataFiles.h"
#include "feed/core/StockNameTable.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>

namespace vxap {

namespace {

constexpr char kDayFolder[] = "DAY";
// The largest file accepted is the header plus kMaxBars records; anything longer is refused before
// it is read.
constexpr qint64 kMaxCacheSize = C_K_CHART::kCacheHeaderSize + qint64(C_K_CHART::kMaxBars) * DayBar::kRecordSize;

} // namespace

QString C_K_CHART::DayCacheFileName(const STOCK_NAME& stock)
{
    // The request code comes from the server: a name that could leave the
    // folder is refused.
    const QString name
        = QString::number(stock.kind) + QString::number(stock.market) + QString::fromLatin1(stock.subCodeText());
    return DataFiles::isSafeName(name) ? name : QString();
}

QString C_K_CHART::DayCacheFile() const
{
    const QString name = DayCacheFileName(m_stock);
    // An unsafe or empty name makes the path empty, which both save and load treat as failure.
    if (name.isEmpty())
        return {};
    return QDir(m_workFolder).filePath(QString::fromLatin1(kDayFolder) + u'/' + name);
}

bool C_K_CHART::SaveDayCache() const
{
    const QString path = DayCacheFile();
    if (path.isEmpty() || m_bars.empty())
        return false;
    if (!QDir(m_workFolder).mkpath(QString::fromLatin1(kDayFolder)))
        return false;
    // Header layout: the tag as a double at 0, then decimals at 8, profit amount at 12 and profit
    // rate at 16, all little-endian; the records follow at kCacheHeaderSize.
    QByteArray bytes(kCacheHeaderSize + qsizetype(m_bars.size()) * DayBar::kRecordSize, '\0');
    char* out = bytes.data();
    qToLittleEndian<double>(kCacheTag, out);
    qToLittleEndian<qint32>(m_decimals, out + 8);
    qToLittleEndian<qint32>(m_profitAmount, out + 12);
    qToLittleEndian<qint32>(m_profitRate, out + 16);
    for (std::size_t i = 0; i < m_bars.size(); ++i)
        m_bars[i].toBytes(out + kCacheHeaderSize + qsizetype(i) * DayBar::kRecordSize);
    // QSaveFile writes to a temporary file and replaces the cache only on commit, so a failed
    // write leaves the previous cache in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

bool C_K_CHART::LoadDayCache(const STOCK_NAME& stock)
{
    // Classified from the code alone first, so the code flags follow the requested stock even when
    // the table has no record for it.
    ClassifyStock(QByteArrayView(stock.codeText()), {});
    const STOCK_NAME* record = m_table ? m_table->FindStock(stock.codeText()) : nullptr;
    if (!record)
        return false;
    m_stock = *record;
    ClassifyStock(QByteArrayView(m_stock.codeText()), m_stock.nameText());
    const QString path = DayCacheFile();
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool taken = false;
    const qint64 size = file.size();
    // Example: a file of kCacheHeaderSize + 3 × 280 bytes passes and gives three bars; one byte
    // more fails the whole-records test, and the bars in memory stay as they were.
    if (size >= kCacheHeaderSize && size <= kMaxCacheSize && (size - kCacheHeaderSize) % DayBar::kRecordSize == 0) {
        const QByteArray bytes = file.read(size);
        // A short read or a different tag also leaves the current bars untouched.
        if (bytes.size() == size && qFromLittleEndian<double>(bytes.constData()) == kCacheTag) {
            const char* in = bytes.constData();
            setDecimals(qFromLittleEndian<qint32>(in + 8));
            m_profitAmount = qFromLittleEndian<qint32>(in + 12);
            m_profitRate = qFromLittleEndian<qint32>(in + 16);
            const int n = int((size - kCacheHeaderSize) / DayBar::kRecordSize);
            m_bars.clear();
            for (int i = 0; i < n; ++i)
                m_bars.push_back(DayBar::fromBytes(in + kCacheHeaderSize + qsizetype(i) * DayBar::kRecordSize));
            if (m_bars.empty())
                m_bars.push_back(zeroDayBar()); // never an empty array
            m_barCap = std::max(n, 1);
            // Only the last kVisibleTail bars are in view at first; with fewer bars the view
            // starts at 0.
            m_view.firstVisible = n > kVisibleTail ? n - kVisibleTail : 0;
            m_view.dataChanged = true;
            taken = true;
        }
    }
    file.close();
    // Redrawn whether or not the cache was taken, since the stock and its flags may have changed
    // above.
    RedrawChart();
    return taken;
}

} // namespace vxap
