/*
 * Reads and writes one analysis window's settings as strings under its register key through
 * C_REGISTER. load starts from the struct's defaults and replaces each one only when a stored
 * value exists and passes its check. save writes the switches back as "1"/"0", which flag reads
 * back unchanged. The main-force ratio pane is neither read nor written.
 */
#include "analysis/core/ClientWindowSettings.h"

#include "foundation/C_REGISTER.h"
#include "foundation/Edition.h"

namespace vxap {

namespace {
QString name(const char* n)
{
    return QString::fromLatin1(n);
}

// "1" (or, where the default is on, an absent value) switches on.
bool flag(const C_REGISTER& reg, const char* value, bool whenAbsent)
{
    const std::optional<QString> v = reg.readString(name(value));
    // Only the exact text "1" is on; "true", " 1" or "2" all read as off.
    return v ? *v == QLatin1String("1") : whenAbsent;
}

std::optional<int> number(const C_REGISTER& reg, const char* value)
{
    const std::optional<QString> v = reg.readString(name(value));
    if (!v)
        return std::nullopt;
    bool ok = false;
    // Surrounding spaces are allowed. Text that does not parse gives no value, so the caller falls
    // back to its default.
    const int n = v->trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

QString onOff(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}
} // namespace

ClientWindowSettings ClientWindowSettings::load(int windowNumber, bool anyMaximized)
{
    ClientWindowSettings s;
    const C_REGISTER reg(keyPath(windowNumber));
    // Unlike flag, an absent value or any stored text except "0" switches small ticks on.
    s.showSmallTick = reg.readString(name("ShowSmallTick")).value_or(QString()) != QLatin1String("0");
    s.showVol = flag(reg, "ShowVol", true);
    s.showCursorPrice = flag(reg, "ShowCursorPrice", false);
    s.showBSInfo = flag(reg, "ShowBSInfo", false);
    s.showAuxBSInfo = flag(reg, "ShowAuxBSInfo", true);
    s.showHeadFundus = flag(reg, "ShowHeadFundus", false);
    s.showDecision = flag(reg, "ShowDecision", true);
    if (const std::optional<QString> trend = reg.readString(name("ShowTrend"))) {
        const int t = trend->toInt();
        // Only a single digit 1..3 is taken: "2" gives 2, while "0", "4" or "02" give 0. With no
        // stored value, the default 1 stays.
        s.showTrend = (t >= 1 && t <= 3 && trend->size() == 1) ? t : 0;
    }
    s.showStorageMark = flag(reg, "ShowStorageMark", false);
    s.showEnergy = flag(reg, "ShowEnergy", true);
    s.showBarTrend = flag(reg, "ShowBarTrend", false);
    // Taken modulo 5, kept non-negative.
    s.stockBarTrendCount = ((number(reg, "StockBarTrendCount").value_or(0) % 5) + 5) % 5;
    s.stockEnergyCount = ((number(reg, "StockEnergyCount").value_or(0) % 5) + 5) % 5;
    const auto period = [&](const char* value, int fallback) {
        const int p = number(reg, value).value_or(fallback);
        // Any period in 1..60 is accepted, not only those in kMinutePeriods. 0, 61 or unparsable
        // text give the default.
        return p >= 1 && p <= 60 ? p : fallback;
    };
    s.firstMinute = period("FirstMinute", kDefaultFirstMinute);
    s.secondMinute = period("SecondMinute", kDefaultSecondMinute);
    const auto size = [&](const char* value) -> std::optional<int> {
        const std::optional<int> n = number(reg, value);
        if (!n)
            return std::nullopt;
        // A stored 150 becomes 200 and 201 stays 201. An absent size stays absent.
        return *n < kMinimumSize + 1 ? kMinimumSize : *n;
    };
    s.width = size("Width");
    s.height = size("Height");
    s.left = number(reg, "Left").value_or(0);
    s.top = number(reg, "Top").value_or(0);
    const std::optional<QString> state = reg.readString(name("WindowState"));
    // With no stored state, the window opens maximised. A stored "wsNormal" leaves it unmaximised
    // only when no other window is maximised.
    s.maximized = anyMaximized || !state || *state == QLatin1String("wsMaximized");
    // The stock sits under a different value name in the simplified edition; save makes the same
    // choice.
    const char* stockValue = editions().simplifiedEdition ? "ChinaActiveStockID" : "ActiveStockID";
    s.activeStockId = reg.readString(name(stockValue)).value_or(QString()).toLatin1();
    // A missing or unparsable value reads as 0, and the rest is clamped to 0..100.
    s.transactionHeightPercent = std::clamp(number(reg, "TransactionHeightPercent").value_or(0), 0, 100);
    s.transactionGraphDensityWidth = reg.readString(name("TransactionGraphDensityWidth"));
    s.transactionShowMode = reg.readString(name("TransactionShowMode"));
    s.activeFuncKey = number(reg, "ActiveFuncKey");
    return s;
}

void ClientWindowSettings::save(int windowNumber) const
{
    C_REGISTER reg(keyPath(windowNumber));
    reg.writeString(name("ShowSmallTick"), onOff(showSmallTick));
    reg.writeString(name("ShowVol"), onOff(showVol));
    reg.writeString(name("ShowCursorPrice"), onOff(showCursorPrice));
    reg.writeString(name("ShowBSInfo"), onOff(showBSInfo));
    reg.writeString(name("ShowAuxBSInfo"), onOff(showAuxBSInfo));
    reg.writeString(name("ShowHeadFundus"), onOff(showHeadFundus));
    reg.writeString(name("ShowDecision"), onOff(showDecision));
    reg.writeString(name("ShowTrend"), QString::number(showTrend));
    reg.writeString(name("ShowStorageMark"), onOff(showStorageMark));
    reg.writeString(name("ShowEnergy"), onOff(showEnergy));
    reg.writeString(name("ShowBarTrend"), onOff(showBarTrend));
    reg.writeString(name("StockBarTrendCount"), QString::number(stockBarTrendCount));
    reg.writeString(name("StockEnergyCount"), QString::number(stockEnergyCount));
    reg.writeString(name("FirstMinute"), QString::number(firstMinute));
    reg.writeString(name("SecondMinute"), QString::number(secondMinute));
    // Absent values are not written, so whatever is stored for them stays as it was.
    if (width)
        reg.writeString(name("Width"), QString::number(*width));
    if (height)
        reg.writeString(name("Height"), QString::number(*height));
    reg.writeString(name("Left"), QString::number(left));
    reg.writeString(name("Top"), QString::number(top));
    // Only these two texts are written; load takes anything but "wsMaximized" as normal.
    reg.writeString(name("WindowState"), maximized ? QStringLiteral("wsMaximized") : QStringLiteral("wsNormal"));
    reg.writeString(name(editions().simplifiedEdition ? "ChinaActiveStockID" : "ActiveStockID"),
        QString::fromLatin1(activeStockId));
    reg.writeString(name("TransactionHeightPercent"), QString::number(transactionHeightPercent));
    if (transactionGraphDensityWidth)
        reg.writeString(name("TransactionGraphDensityWidth"), *transactionGraphDensityWidth);
    if (transactionShowMode)
        reg.writeString(name("TransactionShowMode"), *transactionShowMode);
    if (activeFuncKey)
        reg.writeString(name("ActiveFuncKey"), QString::number(*activeFuncKey));
}

} // namespace vxap
