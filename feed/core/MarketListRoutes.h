#pragma once
// Connects the market list payloads (types 4, 7, 8, 10, 11, 15, 22, 26, 27
// and 30) to the main window's lists: each type is decompressed, saved under
// its file name when saving is on, parsed into the lists, and the lists it
// changed are named to the window so it can refresh their dialogs.

#include <functional>

namespace vxap {

class MarketLists;
class MessageDispatcher;
class StockNameTable;

struct MarketListEvents {
    // A list dialog (MarketLists::ListDialog) has new contents.
    std::function<void(int dialog)> listChanged;
    // A buy/sell information dialog (MarketLists::InfoDialog) has new contents.
    std::function<void(int dialog)> infoChanged;
    // Screening results arrived (type 27) with this many rows.
    std::function<void(int count)> screeningArrived;
};

void routeMarketLists(
    MessageDispatcher& dispatcher, MarketLists& lists, const StockNameTable& table, MarketListEvents events);

} // namespace vxap
