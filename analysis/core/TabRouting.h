#pragma once
// Where a coded payload (message 1027) goes in an analysis window: the
// engine of the active tab, chosen by the payload code, the active tab, the
// first payload byte and which engines exist. The first matching rule wins.

#include <QByteArray>

namespace vxap {

enum class FuncTab { Quote, FirstMinK, SecondMinK, DayK, Msg, Tick, Trading, Announcement, Basic, Virtual };

// The index of a tab in message 1047 and in "ActiveFuncKey"; -1 for tabs
// without one.
int funcTabIndex(FuncTab tab);
// The tab of a 1047 index; nullopt-like Quote fallback is the caller's.
bool funcTabFromIndex(int index, FuncTab& tab);

enum class Route {
    Drop,
    ProfitMinLoad, // code 16
    TradingDayLoad, // code 0, performance tab
    DayKLoad, // code 0, day K tab
    DayKDecision, // code 10, day K tab (first byte selects)
    TradingDecision, // code 10, performance tab
    QuoteUpdate, // code 12, first byte 1, quote tab
    NamePriceUpdate, // code 12, first byte 2
    TransactionLoad, // code 14
    FirstMinKLoad, // code 1
    SecondMinKLoad, // code 2
    MessageLoad, // code 3
    TickLoad, // code 4
    QuotePage, // code 5
    TradingExtra, // code 6, performance tab
    DayKExtra, // code 6, day K tab
    FirstMinKExtra, // code 7
    SecondMinKExtra, // code 8
};

struct EngineSet {
    bool profitMin = false;
    bool trading = false;
    bool transaction = false;
};

Route routeTabPayload(int code, char firstByte, FuncTab active, const EngineSet& engines);

// Code 9 goes to the small weight-index trend of the window whose number
// starts the payload.
bool weightPayloadForWindow(const char* payload, int length, int windowNumber);

} // namespace vxap
