// The per-stock minute cache file of a period: the tag 1.03, the decimals
// and the bars as held in memory. It is read back only when the tag matches
// and the length is the header plus whole records.
#include "charts/C_K_CHART_MIN.h"

#include "feed/core/DataFiles.h"
#include "feed/core/StockNameTable.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>

namespace vxap {

namespace {

// This is the largest file the loader accepts: the header plus kMaxCacheBars records.
// SaveMinuteCache refuses more bars than that, so every file it writes passes this check.
constexpr qint64 kMaxCacheSize
    = C_K_CHART_MIN::kCacheHeaderSize + qint64(C_K_CHART_MIN::kMaxCacheBars) * MinuteBar::kRecordSize;

// Each period gets its own subfolder under the work folder; for example, period 5 gives MIN5.
QString folderName(int period)
{
    return QStringLiteral("MIN") + QString::number(period);
}

} // namespace

// The path is the work folder, then MIN<period>, then the kind, market and sub-code concatenated.
// An empty result means there is no file, and both the saver and the loader treat it as failure.
QString C_K_CHART_MIN::MinuteCacheFile() const
{
    // The request code comes from the server: a name that could leave the
    // folder is refused.
    const QString name
        = QString::number(m_stock.kind) + QString::number(m_stock.market) + QString::fromLatin1(m_stock.subCodeText());
    if (!DataFiles::isSafeName(name))
        return {};
    return QDir(m_workFolder).filePath(folderName(m_period) + u'/' + name);
}

bool C_K_CHART_MIN::SaveMinuteCache() const
{
    const QString path = MinuteCacheFile();
    // Nothing is written for an empty chart, or for one with more bars than the loader would
    // accept.
    if (path.isEmpty() || m_bars.empty() || count() > kMaxCacheBars)
        return false;
    if (!QDir(m_workFolder).mkpath(folderName(m_period)))
        return false;
    // The header holds the double tag at byte 0 and the decimals at byte 8. The bars follow from
    // kCacheHeaderSize, one record each.
    QByteArray bytes(kCacheHeaderSize + qsizetype(m_bars.size()) * MinuteBar::kRecordSize, '\0');
    char* out = bytes.data();
    qToLittleEndian<double>(kCacheTag, out);
    qToLittleEndian<qint32>(m_decimals, out + 8);
    for (std::size_t i = 0; i < m_bars.size(); ++i)
        m_bars[i].toBytes(out + kCacheHeaderSize + qsizetype(i) * MinuteBar::kRecordSize);
    // QSaveFile replaces the cache only on commit, so a failed open or short write leaves any
    // earlier cache file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

bool C_K_CHART_MIN::LoadMinuteCache(const STOCK_NAME& stock)
{
    // When the stock table has a record for the code, it replaces the passed stock, so the name
    // and the class come from the table.
    const STOCK_NAME* record = m_table ? m_table->FindStock(stock.codeText()) : nullptr;
    m_stock = record ? *record : stock;
    setDisplayCode(QByteArrayView(m_stock.codeText()));
    if (const auto c = classifyStockCode(m_stock.codeText(), m_stock.nameText(), m_simplified))
        m_class = *c;
    const QString path = MinuteCacheFile();
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool taken = false;
    const qint64 size = file.size();
    // The length must be the header plus whole records within the cap. For example, a header plus
    // two and a half records is rejected before anything is read.
    if (size >= kCacheHeaderSize && size <= kMaxCacheSize && (size - kCacheHeaderSize) % MinuteBar::kRecordSize == 0) {
        const QByteArray bytes = file.read(size);
        if (bytes.size() == size && qFromLittleEndian<double>(bytes.constData()) == kCacheTag) {
            const char* in = bytes.constData();
            setDecimals(qFromLittleEndian<qint32>(in + 8));
            const int n = int((size - kCacheHeaderSize) / MinuteBar::kRecordSize);
            // The old bars are dropped only after the tag has matched. On any rejection the chart
            // keeps its previous bars.
            m_bars.clear();
            m_bars.reserve(std::size_t(n));
            for (int i = 0; i < n; ++i)
                m_bars.push_back(MinuteBar::fromBytes(in + kCacheHeaderSize + qsizetype(i) * MinuteBar::kRecordSize));
            setTailView();
            taken = true;
        }
    }
    file.close();
    // The chart is redrawn whatever the outcome, but only a loaded cache asks the renderer to
    // select the last real bar.
    m_selectLast = taken;
    RedrawMinute();
    return taken;
}

} // namespace vxap
