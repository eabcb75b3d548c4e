// Every day chart load on arbitrary bytes, and the day cache reader. The
// first byte picks the load; the engine is kept between loads of one input
// so that updates and older pages meet bars of earlier loads.
#include "charts/C_K_CHART.h"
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
    r.kind = 3;
    r.market = 1;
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const STOCK_NAME stock = fuzzStock();
    C_K_CHART engine(nullptr, size > 0 && (data[0] & 0x80));
    engine.setStockTable(&fuzzTable());
    engine.setWorkFolder(dir.path());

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
        switch (quint8(record[0]) % 11) {
        case 0:
            engine.LoadDayFull(b, n, "2330");
            break;
        case 1:
            engine.UpdateDayLive(b, n, "2330");
            break;
        case 2:
            engine.LoadDayCoded(b, n, 10, stock);
            break;
        case 3:
            engine.LoadDayCoded(b, n, 11, stock);
            break;
        case 4:
            engine.LoadDayCoded(b, n, 12, stock);
            break;
        case 5:
            engine.LoadDayTextPage(b, n, stock);
            break;
        case 6:
            engine.LoadDayCompact(b, n, (record[0] & 0x10) ? 101 : 100, stock);
            break;
        case 7:
            engine.SetProfitValues(b, n);
            break;
        case 8:
            engine.SetProfitValuesCoded(b, n);
            break;
        case 9:
            engine.LoadEnergyValues(b, n);
            break;
        case 10: {
            // The bytes as the stock's cache file.
            QDir(dir.path()).mkpath("DAY");
            QFile f(QDir(dir.path()).filePath("DAY/312330"));
            if (f.open(QIODevice::WriteOnly)) {
                f.write(p);
                f.close();
            }
            engine.LoadDayCache(stock);
            break;
        }
        }
        // A bar takes at least four bytes of some payload: whatever count a
        // payload announces, the bars never outgrow the bytes that came.
        if (engine.count() > C_K_CHART::kInitialBars + int(start))
            __builtin_trap();
    }
    return 0;
}
