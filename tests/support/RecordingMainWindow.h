#pragma once
// The main window with the host calls that open other windows recorded:
// what an analysis window asked for, and (unless told not to) the main
// window's own answer.

#include "feed/ui/TFormMainAP.h"

#include <QByteArrayList>

#include <optional>

namespace vxap::test {

class RecordingMainWindow : public TFormMainAP {
public:
    using TFormMainAP::TFormMainAP;

    // False: the calls are only recorded (no modal dialogs in a test).
    bool forward = true;
    QList<int> screeningSlots;
    // openWarningSetup: the stock's code, or an empty optional for none.
    QList<std::optional<QByteArray>> warningSetups;
    int externalAppsOpened = 0;
    // addToUserList: "code,list".
    QByteArrayList userListAdds;
    // Set: the number of common stock lists the service sent.
    std::optional<int> commonLists;
    int commonListsShown = 0;

    int commonStockListCount() const override { return commonLists.value_or(TFormMainAP::commonStockListCount()); }
    void showCommonStockLists() override
    {
        ++commonListsShown;
        if (forward)
            TFormMainAP::showCommonStockLists();
    }
    void openScreening(int slot) override
    {
        screeningSlots << slot;
        if (forward)
            TFormMainAP::openScreening(slot);
    }
    void openWarningSetup(const STOCK_NAME* stock) override
    {
        warningSetups << (stock ? std::optional<QByteArray>(stock->codeText()) : std::nullopt);
        if (forward)
            TFormMainAP::openWarningSetup(stock);
    }
    void openExternalApps() override
    {
        ++externalAppsOpened;
        if (forward)
            TFormMainAP::openExternalApps();
    }
    void addToUserList(const STOCK_NAME& stock, int currentList) override
    {
        userListAdds << stock.codeText() + ',' + QByteArray::number(currentList);
        if (forward)
            TFormMainAP::addToUserList(stock, currentList);
    }
};

} // namespace vxap::test
