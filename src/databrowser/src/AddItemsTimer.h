#pragma once
// The pending batch of rows added without a sort order: at most one in the process.

#include "databrowser/DBxDataBrowser.h"

#include <vector>

namespace DBx {

class DataBrowser::AddItemsTimer {
public:
    AddItemsTimer(ControlRef control, DataBrowserItemID container) : mContainer(container), mControl(control) {}
    ~AddItemsTimer();
    AddItemsTimer(const AddItemsTimer&) = delete;
    AddItemsTimer& operator=(const AddItemsTimer&) = delete;

    static AddItemsTimer* currentTimer;
    static EventLoopTimerUPP upp();
    // Adds the pending rows in one call, when there are any and the control is still there.
    static void AddItemsNow();

    // Starts a batch on the next pass of the main event loop; false when no timer could be had.
    bool Install();
    bool Matches(ControlRef control, DataBrowserItemID container) const
    {
        return mControl == control && mContainer == container;
    }
    void Append(ItemCount count, Item* const* rows);

private:
    static void Fire(EventLoopTimerRef timer, void* batch);
    void AddNow();

    EventLoopTimerRef mTimer = nullptr;
    DataBrowserItemID mContainer;
    ControlRef mControl;
    std::vector<DataBrowserItemID> mItems;
};

}
