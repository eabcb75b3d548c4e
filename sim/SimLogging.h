#pragma once
// Diagnostics of the simulated service ("vxap.sim", off by default).

#include <QLoggingCategory>

namespace vxap::sim {
Q_DECLARE_LOGGING_CATEGORY(lcSim)
} // namespace vxap::sim
