// Every minute chart load on arbitrary bytes, and the minute cache reader.
// The first byte picks the load; the engine is kept between loads of one
// input so that live updates and storage values meet bars of earlier loads.
#include "charts/C_K_CHART_MIN.h"
#include "feed/core/StockNameTable.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace vxap;

namespace {

STOCK_NAME fuzzStock(const char* code, quint16 kind)
{
    STOCK_NAME r = emptyStockName();
    STOCK_NAME::setText(r.code, STOCK_NAME::kSubCodeOffset, code);
    STOCK_NAME::setText(r.subCode(), STOCK_NAME::kSubCodeSize, code);
    STOCK_NAME::setText(r.name, STOCK_NAME::kNameSize, "n");
    r.kind = kind;
    r.market = 1;
    r.decimals = 2;
    r.scale = 100;
    return r;
}

const StockNameTable& fuzzTable()
{
    static StockNameTable table(true);
    static bool loaded = [] {
        QByteArray records(2 * STOCK_NAME::kRecordSize, '\0');
        fuzzStock("2330", 3).toBytes(records.data());
        fuzzStock("TX00", 5).toBytes(records.data() + STOCK_NAME::kRecordSize);
        return table.loadRecordFile(records) == StockNameTable::LoadOutcome::Completed;
    }();
    Q_UNUSED(loaded);
    return table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const bool futures = size > 0 && (data[0] & 0x40);
    const QByteArray code = futures ? "TX00" : "2330";
    const STOCK_NAME stock = fuzzStock(code.constData(), futures ? 5 : 3);
    C_K_CHART_MIN engine(nullptr, 10, size > 0 && (data[0] & 0x80));
    engine.setStockTable(&fuzzTable());
    engine.setWorkFolder(dir.path());
    engine.setServiceVersion(size > 0 && (data[0] & 0x20) ? 1.19 : 1.18);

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
        switch (quint8(record[0]) % 4) {
        case 0:
            engine.LoadMinuteFull(b, n, code);
            break;
        case 1:
            engine.UpdateMinuteLive(b, n, code);
            break;
        case 2:
            engine.LoadMinuteStorage(b, n);
            break;
        case 3: {
            // The bytes as the stock's cache file.
            QDir(dir.path()).mkpath("MIN10");
            QFile f(QDir(dir.path()).filePath("MIN10/31" + QString::fromLatin1(code)));
            if (f.open(QIODevice::WriteOnly)) {
                f.write(p);
                f.close();
            }
            engine.LoadMinuteCache(stock);
            break;
        }
        }
        // Every bar is fully in range: no read of the array goes past it.
        for (const MinuteBar& bar : engine.bars())
            if (bar.timeText[MinuteBar::kTimeTextSize - 1] != 0 || bar.note[MinuteBar::kNoteSize - 1] != 0)
                __builtin_trap();
        if (engine.firstVisible() < 0 || engine.firstVisible() > std::max(0, engine.count() - 1))
            __builtin_trap();
    }
    return 0;
}
