#pragma once
// One external program of the user's list (typically a broker's order
// entry program): the title shown in the list, the program's path and the
// folder it starts in.

#include <QString>

namespace vxap {

struct EXTERNAL_APP {
    QString title;
    QString path;
    QString folder;

    bool operator==(const EXTERNAL_APP&) const = default;
};

} // namespace vxap
