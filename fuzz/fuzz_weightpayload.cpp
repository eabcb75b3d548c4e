// The weight strip's payloads on arbitrary bytes: the input is a run of
// payloads, each a 2-byte length and that many bytes, handed to one strip in
// turn (drawn into small images), with an arrow click between them. The
// array's counters must stay consistent whatever arrives.
#include "charts/C_WEIGHT_INDEX.h"

#include <QGuiApplication>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace vxap;

// The drawing loads fonts: the font libraries and Qt's font caches keep
// their allocations to the end of the process, which the leak check would
// report on every run. Only those are let pass.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libharfbuzz\nleak:libfreetype\nleak:libQt6Gui\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QImage left(120, 60, QImage::Format_RGB32);
    QImage right(90, 60, QImage::Format_RGB32);
    C_WEIGHT_INDEX strip(&left, &right, false, QString());
    const char* bytes = reinterpret_cast<const char*>(data);
    std::size_t pos = 0;
    while (pos + 2 <= size) {
        const std::size_t length = std::size_t(data[pos]) | std::size_t(data[pos + 1]) << 8;
        pos += 2;
        const std::size_t take = length < size - pos ? length : size - pos;
        strip.TakeWeightPayload(bytes + pos, int(take));
        strip.ChangePointsShown((length & 1) != 0);
        pos += take;
        const bool consistent = strip.count() >= 0 && strip.count() <= strip.capacity()
            && std::size_t(strip.capacity()) == strip.points().size()
            && (strip.capacity() == 0 || (strip.pointsShown() >= 1 && strip.pointsShown() <= strip.capacity()));
        if (!consistent)
            std::abort();
    }
    return 0;
}
