// The tick cache file of a stock: the tag 1.04, for the small chart's lower
// stock a 16-byte extra block, the quote block and the ticks as held in
// memory. It is read back only when the tag matches and the rest is whole
// tick records.
#include "charts/C_TICK_CHART.h"

#include "charts/CodeFlags.h"
#include "feed/core/DataFiles.h"
#include "feed/core/StockNameTable.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace vxap {

namespace {

constexpr char kTickFolder[] = "TICK";

int headerSize(C_TICK_CHART::Mode mode, C_TICK_CHART::Half half)
{
    const bool lower = mode == C_TICK_CHART::Small && half == C_TICK_CHART::Lower;
    return C_TICK_CHART::kCacheHeaderSize + (lower ? C_TICK_CHART::kLowerExtraSize : 0);
}

} // namespace

QString C_TICK_CHART::TickCacheFile(Half half) const
{
    const STOCK_NAME& stock = m_series[half].stock();
    if (stock.codeText().isEmpty())
        return {};
    QString name
        = QString::number(stock.kind) + QString::number(stock.market) + QString::fromLatin1(stock.subCodeText());
    if (m_mode == Small)
        name += half == Upper ? QStringLiteral(".up") : QStringLiteral(".dn");
    // The request code comes from the server: a name that could leave the
    // folder is refused.
    if (!DataFiles::isSafeName(name))
        return {};
    return QDir(m_workFolder).filePath(QString::fromLatin1(kTickFolder) + u'/' + name);
}

bool C_TICK_CHART::SaveTickCache(Half half) const
{
    const TickSeries& series = m_series[half];
    const QString path = TickCacheFile(half);
    if (path.isEmpty() || m_workFolder.isEmpty())
        return false;
    if (!QDir(m_workFolder).mkpath(QString::fromLatin1(kTickFolder)))
        return false;
    const int header = headerSize(m_mode, half);
    QByteArray bytes(header + qsizetype(series.count) * TickRecord::kRecordSize, '\0');
    char* out = bytes.data();
    qToLittleEndian<double>(kCacheTag, out);
    series.quote.toBytes(out + header - TickQuote::kBlockSize);
    for (int i = 0; i < series.count; ++i)
        series.ticks[std::size_t(i)].toBytes(out + header + qsizetype(i) * TickRecord::kRecordSize);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

bool C_TICK_CHART::LoadTickCache(const STOCK_NAME& stock, Half half)
{
    TickSeries& series = m_series[half];
    series.clear();
    const STOCK_NAME* record = m_table ? m_table->FindStock(stock.codeText()) : nullptr;
    if (!record)
        return false;
    series.quote.setStock(*record);
    const QString path = TickCacheFile(half);
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 header = headerSize(m_mode, half);
    const qint64 size = file.size();
    const qint64 maxSize = header + qint64(kMaxTicks) * TickRecord::kRecordSize;
    if (size < header || size > maxSize || (size - header) % TickRecord::kRecordSize != 0)
        return false;
    const QByteArray bytes = file.read(size);
    if (bytes.size() != size || qFromLittleEndian<double>(bytes.constData()) != kCacheTag)
        return false;
    const char* in = bytes.constData();
    series.quote = TickQuote::fromBytes(in + header - TickQuote::kBlockSize);
    // The record in the file may be stale or damaged: the table's is kept.
    series.quote.setStock(*record);
    if (!m_simplified) {
        const CodeFlags flags = classifyCode(record->codeText());
        series.numericCode = flags.numericCode;
        series.warrantLike = flags.warrantLike;
    }
    const int count = int((size - header) / TickRecord::kRecordSize);
    series.ticks.resize(std::size_t(count));
    for (int i = 0; i < count; ++i)
        series.ticks[std::size_t(i)] = TickRecord::fromBytes(in + header + qsizetype(i) * TickRecord::kRecordSize);
    series.count = count;
    series.followLatest = true;
    ++series.fullLoads;
    return true;
}

} // namespace vxap
