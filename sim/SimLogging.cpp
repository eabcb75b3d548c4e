/*
 * Defines lcSim; messages below warning level stay off unless enabled.
 */
#include "sim/SimLogging.h"

namespace vxap::sim {
Q_LOGGING_CATEGORY(lcSim, "vxap.sim", QtWarningMsg)
} // namespace vxap::sim
