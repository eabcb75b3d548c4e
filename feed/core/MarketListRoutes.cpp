/*
 * Registers one dispatcher route for each market list message type. Each route pairs required
 * decompression, a function that names the save file, and a handler. The handler feeds the payload
 * into MarketLists and then reports the changed dialogs through the caller's MarketListEvents. The
 * handlers hold references to lists and table, so both must outlive the dispatcher's use of these
 * routes. Every route except the categorised one names a file, so the dispatcher can save the
 * decompressed payload before the handler parses it.
 */
#include "feed/core/MarketListRoutes.h"

#include "feed/core/MarketLists.h"
#include "feed/core/MessageDispatcher.h"
#include "foundation/FrameTypes.h"

#include <memory>

namespace vxap {

void routeMarketLists(
    MessageDispatcher& dispatcher, MarketLists& lists, const StockNameTable& table, MarketListEvents events)
{
    using D = MessageDispatcher::Decompression;
    namespace ft = frametype;
    // One copy of the callbacks shared by every route.
    const auto ev = std::make_shared<const MarketListEvents>(std::move(events));
    // Empty callbacks are skipped, so a caller may set only the events it needs.
    const auto listChanged = [ev](int dialog) {
        if (ev->listChanged)
            ev->listChanged(dialog);
    };
    const auto infoChanged = [ev](int dialog) {
        if (ev->infoChanged)
            ev->infoChanged(dialog);
    };
    // Builds the save-name function for one type. The dispatcher calls it with the decompressed
    // bytes, which matters where the file name depends on the payload, as for pick lists and user
    // condition lists.
    const auto saved = [](quint8 type) {
        return [type](const char* payload, int length) {
            return MarketLists::savedFileName(type, QByteArrayView(payload, length));
        };
    };

    for (const quint8 type : { ft::kEnergyDay, ft::kEnergyReal }) {
        // applyEnergyRanking returns the dialog it filled (0 for the day type, 1 otherwise), and
        // that index is the one reported.
        dispatcher.setRoute(type, { D::Required, saved(type), [&lists, listChanged, type](char* p, int n) {
                                       listChanged(lists.applyEnergyRanking(type, p, n));
                                   } });
    }
    dispatcher.setRoute(
        ft::kBuySellLists, { D::Required, saved(ft::kBuySellLists), [&lists, &table, infoChanged](char* p, int n) {
                                lists.applyBuySellLists(p, n, table);
                                // One type 8 message refills both the buy and the sell list, so
                                // both information dialogs are reported.
                                infoChanged(MarketLists::kBuyList);
                                infoChanged(MarketLists::kSellList);
                            } });
    for (const quint8 type : { ft::kGainMoney, ft::kGainPercent }) {
        dispatcher.setRoute(type, { D::Required, saved(type), [&lists, &table, infoChanged, type](char* p, int n) {
                                       infoChanged(lists.applyGainRanking(type, p, n, table));
                                   } });
    }
    dispatcher.setRoute(ft::kPickLists,
        { D::Required, saved(ft::kPickLists),
            [&lists, &table, listChanged](char* p, int n) { listChanged(lists.applyPickList(p, n, table)); } });
    dispatcher.setRoute(ft::kStrongWeakLists,
        { D::Required, saved(ft::kStrongWeakLists), [&lists, &table, listChanged](char* p, int n) {
             lists.applyStrongWeakLists(p, n, table);
             // One type 22 message replaces dialogs 4 to 9 together, so all six are reported.
             for (int dialog = MarketLists::kPickBuySell; dialog <= MarketLists::kLastingLongShort; ++dialog)
                 listChanged(dialog);
         } });
    dispatcher.setRoute(ft::kUserConditionList,
        { D::Required, saved(ft::kUserConditionList), [&lists, &table, listChanged](char* p, int n) {
             // A payload without a usable header returns -1 and leaves the list as it was, so
             // nothing is reported for it.
             if (lists.applyUserConditionList(p, n, table) >= 0)
                 listChanged(MarketLists::kServerTitled);
         } });
    dispatcher.setRoute(ft::kScreeningResults,
        { D::Required, saved(ft::kScreeningResults), [&lists, &table, infoChanged, ev](char* p, int n) {
             // Only the information dialog is refreshed unconditionally; the count lets the caller
             // decide whether to offer the results.
             const int count = lists.applyScreeningResults(p, n, table);
             infoChanged(MarketLists::kScreening);
             if (ev->screeningArrived)
                 ev->screeningArrived(count);
         } });
    // Read by the analysis windows when they step through a list; not saved.
    dispatcher.setRoute(ft::kCategorisedLists,
        { D::Required, {}, [&lists, &table](char* p, int n) { lists.applyCategorisedList(p, n, table); } });
}

} // namespace vxap
