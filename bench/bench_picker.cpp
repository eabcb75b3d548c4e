// The stock picker's search per keystroke over a 10,000-stock table: typing
// phonetic initials one letter at a time, beside a plain scan of the same
// table (code prefix and name substring, no grouping) as the floor.

#include "feed/core/StockPicker.h"
#include "foundation/EditionText.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// The 10,000 records searched by both benchmarks.
constexpr int kStocks = 10000;

// Codes run from 1000 to 10999, so the letters typed never match a code. Each four-character name
// picks from the 31-character string by (i * 7 + k * 13 + i / 31) % 31; for record 0 that is
// indices 0, 13, 26 and 8. This makes names repeat across the table, which the searches can find.
std::vector<vxap::STOCK_NAME> market()
{
    const QString characters = QString::fromUtf8("台積電聯華鴻海國泰富邦中信兆豐第一玉山元大統一長榮陽明友達群創");
    std::vector<vxap::STOCK_NAME> stocks;
    stocks.reserve(kStocks);
    for (int i = 0; i < kStocks; ++i) {
        vxap::STOCK_NAME r = vxap::emptyStockName();
        vxap::STOCK_NAME::setText(r.code, vxap::STOCK_NAME::kCodeSize, QByteArray::number(1000 + i));
        QString name;
        for (int k = 0; k < 4; ++k)
            name += characters.at((i * 7 + k * 13 + i / 31) % characters.size());
        vxap::STOCK_NAME::setText(r.name, vxap::STOCK_NAME::kNameSize, vxap::toCodePage(name, false));
        r.kind = 1;
        stocks.push_back(r);
    }
    return stocks;
}

// The three states of typing initials one letter at a time; each iteration searches all three.
const QString kTyped[] = { QStringLiteral("T"), QStringLiteral("TJ"), QStringLiteral("TJD") };

void BM_PickerInitials(benchmark::State& state)
{
    const std::vector<vxap::STOCK_NAME> stocks = market();
    const vxap::StockPicker picker(false);
    std::size_t rows = 0;
    for (auto _ : state) {
        // Three searches per iteration, so items processed is iterations times three.
        for (const QString& typed : kTyped) {
            const auto found = picker.search(typed, stocks);
            rows += found.size();
            benchmark::DoNotOptimize(found.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(std::size(kTyped)));
    // Average rows found per iteration, summed over its three searches.
    state.counters["rows"] = double(rows) / double(state.iterations());
}

void BM_PlainScan(benchmark::State& state)
{
    const std::vector<vxap::STOCK_NAME> stocks = market();
    // The same name bytes serve every keystroke, so the three passes of one iteration find the
    // same rows.
    const QByteArray name = stocks[5].nameText().left(4); // two characters

    std::size_t rows = 0;
    for (auto _ : state) {
        for (const QString& typed : kTyped) {
            const QByteArray code = typed.toLatin1();
            // A fresh vector per keystroke, so its allocations count toward the floor as the
            // picker's do.
            std::vector<vxap::STOCK_NAME> found;
            for (const vxap::STOCK_NAME& s : stocks) {
                // Codes are all digits and the typed letters are not, so the prefix test always
                // fails and every row found comes from the name test.
                if (std::strncmp(s.code, code.constData(), std::size_t(code.size())) == 0
                    || std::strstr(s.name, name.constData()))
                    found.push_back(s);
            }
            rows += found.size();
            benchmark::DoNotOptimize(found.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(std::size(kTyped)));
    state.counters["rows"] = double(rows) / double(state.iterations());
}

} // namespace

BENCHMARK(BM_PickerInitials)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainScan)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
