// Every tick chart load on arbitrary bytes, and the tick cache reader. The
// first byte picks the load; the engines are kept between loads of one input
// so that live updates meet the arrays of earlier loads.
#include "charts/C_TICK_CHART.h"
#include "charts/TickScale.h"
#include "feed/core/StockNameTable.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace vxap;

namespace {

STOCK_NAME fuzzStock()
{
    STOCK_NAME r = emptyStockName();
    STOCK_NAME::setText(r.code, STOCK_NAME::kSubCodeOffset, "2330");
    STOCK_NAME::setText(r.subCode(), STOCK_NAME::kSubCodeSize, "2330");
    STOCK_NAME::setText(r.name, STOCK_NAME::kNameSize, "TSMC");
    r.kind = 1;
    r.market = 0;
    r.decimals = 2;
    r.scale = 100;
    return r;
}

const StockNameTable& fuzzTable()
{
    static StockNameTable table(true);
    static bool loaded = [] {
        QByteArray records(STOCK_NAME::kRecordSize, '\0');
        fuzzStock().toBytes(records.data());
        return table.loadRecordFile(records) == StockNameTable::LoadOutcome::Completed;
    }();
    Q_UNUSED(loaded);
    return table;
}

void writeFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QDir(folder).mkpath("TICK");
    QFile f(QDir(folder).filePath(QStringLiteral("TICK/") + name));
    if (f.open(QIODevice::WriteOnly)) {
        f.write(bytes);
        f.close();
    }
}

// Whatever the payloads announce, the counts stay inside the arrays.
void checkSeries(const TickSeries& s)
{
    if (s.count < 0 || std::size_t(s.count) > s.ticks.size() || s.ticks.size() > std::size_t(C_TICK_CHART::kMaxTicks))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const STOCK_NAME stock = fuzzStock();
    const bool simplified = size > 0 && (data[0] & 0x80);
    C_TICK_CHART full(C_TICK_CHART::Full, simplified);
    C_TICK_CHART small(C_TICK_CHART::Small, simplified);
    for (C_TICK_CHART* e : { &full, &small }) {
        e->setStockTable(&fuzzTable());
        e->setWorkFolder(dir.path());
    }

    // Records split at 0xFF 0xFE; each record: selector byte, payload.
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    qsizetype start = 0;
    while (start < input.size()) {
        qsizetype end = input.indexOf("\xFF\xFE", start);
        if (end < 0)
            end = input.size();
        const QByteArray record = input.mid(start, end - start);
        start = end + 2;
        if (record.isEmpty())
            continue;
        const QByteArray p = record.mid(1); // a copy: the load sees exactly its bytes
        const char* b = p.constData();
        const int n = int(p.size());
        switch (quint8(record[0]) % 5) {
        case 0:
            full.LoadTicks(b, n, (record[0] & 0x10) ? QByteArrayView("2330") : QByteArrayView());
            break;
        case 1:
            small.LoadSmallTicks(b, n);
            break;
        case 2:
            writeFile(dir.path(), QStringLiteral("102330"), p);
            full.LoadTickCache(stock);
            break;
        case 3:
            writeFile(dir.path(), QStringLiteral("102330.dn"), p);
            small.LoadTickCache(stock, C_TICK_CHART::Lower);
            break;
        case 4:
            full.SaveTickCache();
            small.SaveTickCache(C_TICK_CHART::Upper);
            small.SaveTickCache(C_TICK_CHART::Lower);
            break;
        }
        // The band and levels of whatever was loaded, as the drawing will ask.
        const TickSeries& s = full.series();
        const TickBandRules rules { s.stock().decimals, false, s.numericCode, s.warrantLike };
        const TickBand band
            = tickBand(std::span(s.ticks.data(), std::size_t(std::max(0, s.count))), s.quote.value(8), rules);
        tickLevels(band, { 0, 300, 0, 12 }, rules);
        checkSeries(full.series());
        checkSeries(small.series(C_TICK_CHART::Upper));
        checkSeries(small.series(C_TICK_CHART::Lower));
    }
    return 0;
}
