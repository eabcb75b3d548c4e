#pragma once
// Diagnostic categories, off by default; QT_LOGGING_RULES="vxap.*=true" turns
// them on.

#include <QLoggingCategory>

namespace vxap {
Q_DECLARE_LOGGING_CATEGORY(lcStartup)
Q_DECLARE_LOGGING_CATEGORY(lcFeed)
Q_DECLARE_LOGGING_CATEGORY(lcCharts)
} // namespace vxap
