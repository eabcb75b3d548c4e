#pragma once
// The settings of one analysis window, kept under "W<number>": chart
// switches, minute periods, bounds, the last stock, the active tab. Missing
// values take their defaults; out-of-range ones are clamped.

#include <QByteArray>
#include <QString>

#include <optional>

namespace vxap {

struct ClientWindowSettings {
    static constexpr int kMinimumSize = 200; // a stored size below 201 becomes this
    static constexpr int kDefaultFirstMinute = 10;
    static constexpr int kDefaultSecondMinute = 20;
    // The minute periods a user picks from (the minute toolbar, the
    // performance tab's period group).
    static constexpr int kMinutePeriods[] = { 1, 3, 5, 7, 10, 15, 20, 30, 40, 50, 60 };
    static constexpr int kQuoteTabIndex = 5;

    bool showSmallTick = true;
    bool showVol = true;
    // The main-force ratio pane: not stored, off in every new window.
    bool showEnergyPercent = false;
    bool showCursorPrice = false;
    bool showBSInfo = false;
    bool showAuxBSInfo = true;
    bool showHeadFundus = false;
    bool showDecision = true;
    int showTrend = 1; // 0 off, 1 lines, 2 long lines, 3 comparison
    bool showStorageMark = false;
    bool showEnergy = true;
    bool showBarTrend = false;
    int stockBarTrendCount = 0; // 0..4
    int stockEnergyCount = 0; // 0..4
    int firstMinute = kDefaultFirstMinute;
    int secondMinute = kDefaultSecondMinute;
    std::optional<int> width, height;
    int left = 0;
    int top = 0;
    bool maximized = true;
    QByteArray activeStockId; // "ActiveStockID" or "ChinaActiveStockID" by edition
    int transactionHeightPercent = 0;
    std::optional<QString> transactionGraphDensityWidth, transactionShowMode;
    std::optional<int> activeFuncKey; // absent: the quote tab, opened on the first list

    static QString keyPath(int windowNumber) { return QStringLiteral("W%1").arg(windowNumber); }
    // Reads the window's values; anyMaximized: another window of the main
    // window is already maximised.
    static ClientWindowSettings load(int windowNumber, bool anyMaximized = false);
    void save(int windowNumber) const;
};

} // namespace vxap
