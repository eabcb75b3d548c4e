/*
 * Defines the three diagnostic categories, showing only warnings and above by default.
 */
#include "platform/Logging.h"

namespace vxap {
Q_LOGGING_CATEGORY(lcStartup, "vxap.startup", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFeed, "vxap.feed", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCharts, "vxap.charts", QtWarningMsg)
} // namespace vxap
