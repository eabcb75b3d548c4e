#pragma once
// Starting the user's external programs and the desktop's own tools. A
// program is started directly with no arguments, never through a shell, so
// its path is taken verbatim whatever characters it holds.

#include "feed/core/EXTERNAL_APP.h"

#include <QString>
#include <QStringList>

namespace vxap {

class ExternalProgram {
public:
    enum class Tool { Calculator, Notepad, WordPad };

    // Starts the program in its folder (the current folder when none is
    // given), detached; false when it could not be started.
    static bool start(const EXTERNAL_APP& app);
    // The programs that stand in for a tool, in order of preference.
    static QStringList candidates(Tool tool);
    // The first candidate found on the PATH; empty when none is installed.
    static QString find(Tool tool);
};

} // namespace vxap
