/*
 * Detects the after-hours mark in the market status and applies one chart-switch change to a
 * window's settings, refusing values outside each switch's range.
 */
#include "analysis/core/ChartSwitchRules.h"

#include "foundation/EditionText.h"

namespace vxap {

bool isAfterHoursStatus(const QByteArray& statusText)
{
    // An empty status never counts as after hours.
    if (statusText.isEmpty())
        return false;
    // The service may write the mark in either character form.
    return statusText.contains(toWire(QStringLiteral("盤後"))) || statusText.contains(toWire(QStringLiteral("盘后")));
}

bool applyChartSwitch(ClientWindowSettings& s, ChartSwitch which, int value, bool afterHours)
{
    // Any non-zero value switches a toggle on, not only 1.
    const bool on = value != 0;
    switch (which) {
    case ChartSwitch::PriceLine:
        s.showCursorPrice = on;
        return true;
    case ChartSwitch::BuySellMark:
        s.showBSInfo = on;
        return true;
    case ChartSwitch::AuxBuySellMark:
        s.showAuxBSInfo = on;
        return true;
    case ChartSwitch::HeadFundusMark:
        s.showHeadFundus = on;
        return true;
    case ChartSwitch::Decision:
        s.showDecision = on;
        return true;
    case ChartSwitch::EnergyMark:
        s.showEnergy = on;
        return true;
    case ChartSwitch::StorageMark:
        s.showStorageMark = on;
        return true;
    case ChartSwitch::BarTrend:
        s.showBarTrend = on;
        return true;
    case ChartSwitch::Trend:
        if (value < 0 || value > 3)
            return false;
        s.showTrend = value;
        return true;
    case ChartSwitch::Combine:
        if (value < 1 || value > 3)
            return false;
        // Every combination keeps the energy mark on: 1 is energy alone, 2 adds the bar trend, and
        // 3 adds the storage mark as well.
        s.showEnergy = true;
        s.showBarTrend = value >= 2;
        s.showStorageMark = value == 3;
        return true;
    // Switching either pane off is always accepted; only switching one on is refused after hours.
    case ChartSwitch::ShowVol:
    case ChartSwitch::ShowEnergyPercent:
        // After the close the panes stay off; the choice made before is kept.
        if (afterHours && on)
            return false;
        (which == ChartSwitch::ShowVol ? s.showVol : s.showEnergyPercent) = on;
        return true;
    case ChartSwitch::StorageMode:
        if (value < 0 || value > 4)
            return false;
        s.stockEnergyCount = value;
        return true;
    case ChartSwitch::BarTrendMode:
        if (value < 0 || value > 1)
            return false;
        s.stockBarTrendCount = value;
        return true;
    }
    // Reached only for a value outside the enum.
    return false;
}

} // namespace vxap
