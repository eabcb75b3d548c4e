// The main window's weight strip with a full day of 270 points: one
// streamed point (the payload of one entry, which scrolls the array and
// redraws both plots) beside a reference, in the same run, that only fills
// the same two images and draws the same three lines as bare polylines.

#include "charts/C_WEIGHT_INDEX.h"
#include "sim/SimWeight.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <benchmark/benchmark.h>

namespace {

using namespace vxap;
using namespace vxap::sim;

constexpr int kHeight = 110;
constexpr int kWidth0 = 700;
constexpr int kWidth1 = 500;

void BM_WeightStripAppendAndRedraw(benchmark::State& state)
{
    QImage left(kWidth0, kHeight, QImage::Format_RGB32);
    QImage right(kWidth1, kHeight, QImage::Format_RGB32);
    C_WEIGHT_INDEX strip(&left, &right, true, QString());
    const QByteArray day = SimWeight::payload(0, SimWeight::kDayMinutes);
    strip.TakeWeightPayload(day.constData(), int(day.size()));
    int minute = SimWeight::kDayMinutes;
    for (auto _ : state) {
        const QByteArray point = SimWeight::payload(minute++, 1);
        strip.TakeWeightPayload(point.constData(), int(point.size()));
        benchmark::DoNotOptimize(left.constBits());
    }
}

// The floor: the two images filled and the three lines through the same
// points drawn, nothing else.
void BM_WeightStripReferencePolylines(benchmark::State& state)
{
    QImage left(kWidth0, kHeight, QImage::Format_RGB32);
    QImage right(kWidth1, kHeight, QImage::Format_RGB32);
    QPolygon trend, dragon, phoenix;
    for (int i = 0; i < SimWeight::kDayMinutes; ++i) {
        const SimWeight::Point p = SimWeight::point(i);
        trend << QPoint(i * (kWidth0 - 50) / SimWeight::kDayMinutes, 50 - p.trend / 5);
        dragon << QPoint(i * (kWidth1 - 50) / SimWeight::kDayMinutes, 50 - p.dragon / 5);
        phoenix << QPoint(i * (kWidth1 - 50) / SimWeight::kDayMinutes, 50 - p.phoenix / 5);
    }
    for (auto _ : state) {
        left.fill(Qt::white);
        right.fill(Qt::white);
        {
            QPainter p(&left);
            p.setPen(QColor(128, 0, 0));
            p.drawPolyline(trend);
        }
        {
            QPainter p(&right);
            p.setPen(Qt::red);
            p.drawPolyline(dragon);
            p.setPen(Qt::blue);
            p.drawPolyline(phoenix);
        }
        benchmark::DoNotOptimize(left.constBits());
    }
}

} // namespace

BENCHMARK(BM_WeightStripAppendAndRedraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WeightStripReferencePolylines)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
