/*
 * Converts between analysis tabs and their numeric indices, and picks the engine route for a coded
 * payload from its code, its first byte, the active tab and which engines exist. A weight payload
 * is matched to a window by the integer read from its start.
 */
#include "analysis/core/TabRouting.h"

#include "foundation/WireNumber.h"

namespace vxap {

int funcTabIndex(FuncTab tab)
{
    // Trading, Announcement, Basic and Virtual fall to the default and get -1.
    switch (tab) {
    case FuncTab::DayK:
        return 0;
    case FuncTab::FirstMinK:
        return 1;
    case FuncTab::SecondMinK:
        return 2;
    case FuncTab::Msg:
        return 3;
    case FuncTab::Tick:
        return 4;
    case FuncTab::Quote:
        return 5;
    default:
        return -1;
    }
}

bool funcTabFromIndex(int index, FuncTab& tab)
{
    // The array order matches funcTabIndex, so the two functions invert each other for indices 0
    // to 5.
    static constexpr FuncTab byIndex[]
        = { FuncTab::DayK, FuncTab::FirstMinK, FuncTab::SecondMinK, FuncTab::Msg, FuncTab::Tick, FuncTab::Quote };
    // On an out-of-range index, tab is left as the caller set it.
    if (index < 0 || index > 5)
        return false;
    tab = byIndex[index];
    return true;
}

Route routeTabPayload(int code, char firstByte, FuncTab active, const EngineSet& engines)
{
    const bool trading = active == FuncTab::Trading;
    switch (code) {
    case 16:
        // Code 16 needs both the performance tab and the profitMin engine.
        return trading && engines.profitMin ? Route::ProfitMinLoad : Route::Drop;
    case 0:
        // Code 0 on the performance tab without the trading engine falls through to the day K
        // test, which fails, so it is dropped.
        if (trading && engines.trading)
            return Route::TradingDayLoad;
        return active == FuncTab::DayK ? Route::DayKLoad : Route::Drop;
    case 10:
        if (active == FuncTab::DayK)
            return Route::DayKDecision;
        return trading ? Route::TradingDecision : Route::Drop;
    case 12:
        // The first byte decides here: 2 routes to NamePriceUpdate on any tab, while 1 routes only
        // on the quote tab and is dropped elsewhere.
        if (firstByte == 1 && active == FuncTab::Quote)
            return Route::QuoteUpdate;
        return firstByte == 2 ? Route::NamePriceUpdate : Route::Drop;
    case 14:
        // Code 14 does not look at the tab at all.
        return engines.transaction ? Route::TransactionLoad : Route::Drop;
    case 1:
        return active == FuncTab::FirstMinK ? Route::FirstMinKLoad : Route::Drop;
    case 2:
        return active == FuncTab::SecondMinK ? Route::SecondMinKLoad : Route::Drop;
    case 3:
        return active == FuncTab::Msg ? Route::MessageLoad : Route::Drop;
    case 4:
        return active == FuncTab::Tick ? Route::TickLoad : Route::Drop;
    case 5:
        return active == FuncTab::Quote ? Route::QuotePage : Route::Drop;
    case 6:
        // Unlike code 0, code 6 on the performance tab does not depend on any engine being
        // present.
        if (trading)
            return Route::TradingExtra;
        return active == FuncTab::DayK ? Route::DayKExtra : Route::Drop;
    case 7:
        return active == FuncTab::FirstMinK ? Route::FirstMinKExtra : Route::Drop;
    case 8:
        return active == FuncTab::SecondMinK ? Route::SecondMinKExtra : Route::Drop;
    default:
        return Route::Drop;
    }
}

bool weightPayloadForWindow(const char* payload, int length, int windowNumber)
{
    if (!payload || length <= 0)
        return false;
    // A length of zero means no integer could be read, which never matches; otherwise the integer
    // read must equal windowNumber.
    const WireNumber<qint64> n = readWireInteger(QByteArrayView(payload, length));
    return n.length > 0 && n.value == windowNumber;
}

} // namespace vxap
