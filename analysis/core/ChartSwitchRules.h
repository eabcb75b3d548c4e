#pragma once
// What one click on a chart switch does to the window's stored switches:
// the plain toggles, the trend modes, the three combinations of energy,
// bar trend and storage, the pane modes, and the after-hours lock of the
// day chart's volume panes.

#include "analysis/core/ClientWindowSettings.h"

#include <QByteArray>

namespace vxap {

enum class ChartSwitch {
    PriceLine,
    BuySellMark,
    AuxBuySellMark,
    HeadFundusMark,
    Decision,
    EnergyMark,
    StorageMark,
    BarTrend,
    Trend, // value: 0 off, 1 short, 2 long, 3 both
    Combine, // value: 1..3
    ShowVol,
    ShowEnergyPercent,
    StorageMode, // value: 0..4
    BarTrendMode, // value: 0..1
};

// The login's market status says the market has closed ("盤後", or its
// Simplified form).
bool isAfterHoursStatus(const QByteArray& statusText);

// Applies the user's change (value: 1 on, 0 off for the toggles). Returns
// false when nothing may change: a volume pane switched on after hours, a
// value out of range.
bool applyChartSwitch(ClientWindowSettings& s, ChartSwitch which, int value, bool afterHours);

// The trend menu's choice as the two lines it shows.
inline bool shortTrendShown(int showTrend)
{
    return showTrend == 1 || showTrend == 3;
}
inline bool longTrendShown(int showTrend)
{
    return showTrend == 2 || showTrend == 3;
}

} // namespace vxap
