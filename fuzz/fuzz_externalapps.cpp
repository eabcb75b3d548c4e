// Arbitrary stored "ExternalApp" values: reading never fails, every program
// read has its three fields free of the separators, a title and a path, and
// what is written back reads as the same list.

#include "feed/core/ExternalAppList.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<vxap::EXTERNAL_APP> apps = vxap::ExternalAppList::parse(text);
    for (const vxap::EXTERNAL_APP& app : apps) {
        if (!vxap::ExternalAppList::storable(app) || app.title.trimmed().isEmpty() || app.path.trimmed().isEmpty())
            __builtin_trap();
    }
    if (vxap::ExternalAppList::parse(vxap::ExternalAppList::serialise(apps)) != apps)
        __builtin_trap();
    return 0;
}
