// The weight strip's file on arbitrary bytes: a strip holding points reads
// the file; a file it refuses leaves the points as they were, one it takes
// comes back the same after a save and a second read.
#include "charts/C_WEIGHT_INDEX.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace vxap;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    {
        QFile f(QDir(dir.path()).filePath(QStringLiteral("Weight.dat")));
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    // No targets: nothing is drawn, only the array is kept.
    C_WEIGHT_INDEX strip(nullptr, nullptr, false, dir.path());
    strip.EnsureCapacity(3);
    strip.AppendPoint({ 32400, 1, 2, 3 });
    const std::vector<WeightPoint> before = strip.points();
    if (!strip.LoadStrip()) {
        if (strip.points() != before || strip.count() != 1)
            std::abort();
        return 0;
    }
    if (strip.pointsShown() < 1 || strip.pointsShown() > strip.capacity() || strip.count() != strip.capacity())
        std::abort();
    const std::vector<WeightPoint> loaded = strip.points();
    if (!strip.SaveStrip())
        return 0;
    C_WEIGHT_INDEX again(nullptr, nullptr, false, dir.path());
    if (!again.LoadStrip() || again.points() != loaded)
        std::abort();
    return 0;
}
