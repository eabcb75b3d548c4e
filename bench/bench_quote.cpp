// The quote board under a burst of tagged updates: 31 rows on screen, each
// update message carrying a record for every row (last price, volumes and
// both books moving).
//
// The live second: 1,000 such messages arriving over one second with the
// board's 60 frames in between, as a window on the quote tab sees them at
// 1,000 messages a second; the CPU time of one iteration is the CPU a second
// of that burst costs. Beside it, in the same run, the same second drawn the
// immediate way (every message formatted and drawn at once), and the
// reference a plain table widget gives: QTableWidget::setItem refilling the
// same 31 x 36 cells with new texts, with and without rendering it.
//
// Also the parts: applying one message (parsing and marking), and the frame
// step while cells flash or while nothing changed.

#include "analysis/core/C_QUOTE.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTableWidget>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kRows = 31;
constexpr int kColumns = 36;

std::vector<vxap::STOCK_NAME> stocks()
{
    std::vector<vxap::STOCK_NAME> out;
    for (int i = 0; i < kRows; ++i) {
        vxap::STOCK_NAME s = vxap::emptyStockName();
        const QByteArray sub = QByteArray::number(600000 + i);
        vxap::STOCK_NAME::setText(s.code, 16, '1' + sub);
        vxap::STOCK_NAME::setText(s.subCode(), vxap::STOCK_NAME::kSubCodeSize, sub);
        vxap::STOCK_NAME::setText(s.name, vxap::STOCK_NAME::kNameSize, "S" + sub);
        s.kind = 1;
        s.market = 1;
        out.push_back(s);
    }
    return out;
}

// One update message: a record per row, the prices around 10.00 moving
// with step.
QByteArray burst(int step)
{
    QByteArray out;
    for (int i = 0; i < kRows; ++i) {
        const int last = 1000 + (step + i) % 20;
        out += "E1,A" + QByteArray::number(600000 + i) + ",B2,N" + QByteArray::number(last) + ",R"
            + QByteArray::number(last - 1000) + ",H-30,L40,U-100,D100,W" + QByteArray::number(step % 50 + 1) + ",V"
            + QByteArray::number(5000 + step) + ",M" + QByteArray::number(52 + step) + ",a1'2'3'4'5,b"
            + QByteArray::number(step % 9 + 1) + "'2'3'4'5,c-1'-2'-3'-4'-5,d6'7'8'9'" + QByteArray::number(step % 7)
            + ';';
    }
    return out;
}

std::unique_ptr<vxap::C_QUOTE> board(const std::vector<vxap::STOCK_NAME>& list, qint64* clock)
{
    auto b = std::make_unique<vxap::C_QUOTE>();
    b->setClock([clock] { return *clock; });
    b->setClientSize(QSize(3000, b->rowPitch() * (kRows + 1)));
    b->SetList(list.data(), int(list.size()));
    return b;
}

void BM_QuoteApplyUpdate(benchmark::State& state)
{
    const std::vector<vxap::STOCK_NAME> list = stocks();
    qint64 clock = 0;
    auto b = board(list, &clock);
    QList<QByteArray> bursts;
    for (int i = 0; i < 64; ++i)
        bursts << burst(i);
    int i = 0;
    for (auto _ : state) {
        const QByteArray& u = bursts[i++ % bursts.size()];
        b->ApplyUpdate(u.constData(), int(u.size()));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["updates/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QuoteApplyUpdate);

constexpr int kMessagesPerSecond = 1000;
constexpr int kFramesPerSecond = 60;

// One simulated second of the burst: the messages of each frame, then the
// frame (coalesced), or each message drawn as it comes (immediate).
void liveSecond(benchmark::State& state, bool coalesced)
{
    const std::vector<vxap::STOCK_NAME> list = stocks();
    qint64 clock = 0;
    auto b = board(list, &clock);
    QList<QByteArray> bursts;
    for (int i = 0; i < 64; ++i)
        bursts << burst(i);
    qsizetype message = 0;
    for (auto _ : state) {
        const qint64 start = clock;
        int sent = 0;
        for (int frame = 0; frame < kFramesPerSecond; ++frame) {
            const int until = (frame + 1) * kMessagesPerSecond / kFramesPerSecond;
            for (; sent < until; ++sent) {
                const QByteArray& u = bursts[message++ % bursts.size()];
                b->ApplyUpdate(u.constData(), int(u.size()));
                if (!coalesced)
                    b->RebuildRows(false);
            }
            clock = start + (frame + 1) * 1000 / kFramesPerSecond;
            b->tick();
        }
    }
    state.counters["messages/s"]
        = benchmark::Counter(double(state.iterations() * kMessagesPerSecond), benchmark::Counter::kIsRate);
}
void BM_QuoteLiveSecondCoalesced(benchmark::State& state)
{
    liveSecond(state, true);
}
void BM_QuoteLiveSecondImmediate(benchmark::State& state)
{
    liveSecond(state, false);
}
BENCHMARK(BM_QuoteLiveSecondCoalesced)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuoteLiveSecondImmediate)->Unit(benchmark::kMillisecond);

void BM_QuoteRepaintFlashing(benchmark::State& state)
{
    const std::vector<vxap::STOCK_NAME> list = stocks();
    qint64 clock = 0;
    auto b = board(list, &clock);
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (step % 40 == 0) { // keep the cells flashing
            const QByteArray u = burst(step);
            b->ApplyUpdate(u.constData(), int(u.size()));
        }
        ++step;
        clock += vxap::C_QUOTE::kRepaintIntervalMs;
        state.ResumeTiming();
        b->tick();
    }
    state.counters["repaints/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QuoteRepaintFlashing);

void BM_QuoteRepaintUnchanged(benchmark::State& state)
{
    const std::vector<vxap::STOCK_NAME> list = stocks();
    qint64 clock = 0;
    auto b = board(list, &clock);
    const QByteArray u = burst(1);
    b->ApplyUpdate(u.constData(), int(u.size()));
    for (int i = 0; i < 60; ++i) {
        clock += 60;
        b->tick();
    }
    for (auto _ : state) {
        clock += vxap::C_QUOTE::kRepaintIntervalMs;
        b->tick();
    }
}
BENCHMARK(BM_QuoteRepaintUnchanged);

// Reference: every cell gets a new item with its text, as a plain grid
// refill does; optionally rendered into an image of the same size. One
// iteration is one message: times 1,000 it is the second above.
void tableRefill(benchmark::State& state, bool render)
{
    QTableWidget table(kRows, kColumns);
    table.resize(3000, 20 * (kRows + 1));
    QImage image(table.size(), QImage::Format_RGB32);
    int step = 0;
    for (auto _ : state) {
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                table.setItem(
                    r, c, new QTableWidgetItem(QString::number(10.0 + ((step + r + c) % 20) / 100.0, 'f', 2)));
        if (render) {
            QPainter p(&image);
            table.render(&p);
        }
        ++step;
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
void BM_QTableWidgetSetItemRefill(benchmark::State& state)
{
    tableRefill(state, false);
}
void BM_QTableWidgetSetItemRefillAndRender(benchmark::State& state)
{
    tableRefill(state, true);
}
BENCHMARK(BM_QTableWidgetSetItemRefill);
BENCHMARK(BM_QTableWidgetSetItemRefillAndRender);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
