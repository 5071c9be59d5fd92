/*
 * Batches row IDs for one control and container, then adds them with a single AddDataBrowserItems
 * call. The call happens when the installed timer fires, or earlier when AddItemsNow runs the
 * current batch, and either way the batch deletes itself.
 */
#include "AddItemsTimer.h"

#include <memory>

namespace DBx {

DataBrowser::AddItemsTimer* DataBrowser::AddItemsTimer::currentTimer = nullptr;

DataBrowser::AddItemsTimer::~AddItemsTimer()
{
    if (mTimer)
        RemoveEventLoopTimer(mTimer);
}

EventLoopTimerUPP DataBrowser::AddItemsTimer::upp()
{
    static const EventLoopTimerUPP proc = NewEventLoopTimerUPP(Fire);
    return proc;
}

bool DataBrowser::AddItemsTimer::Install()
{
    return InstallEventLoopTimer(GetMainEventLoop(), 0.0, -1.0, upp(), this, &mTimer) == noErr;
}

void DataBrowser::AddItemsTimer::Append(ItemCount count, Item* const* rows)
{
    for (ItemCount i = 0; i < count; ++i)
        mItems.push_back(IDOf(rows[i]));
}

void DataBrowser::AddItemsTimer::AddItemsNow()
{
    if (currentTimer)
        currentTimer->AddNow();
}

void DataBrowser::AddItemsTimer::Fire(EventLoopTimerRef, void* batch)
{
    static_cast<AddItemsTimer*>(batch)->AddNow();
}

void DataBrowser::AddItemsTimer::AddNow()
{
    // From here the batch owns itself and is deleted on return, so it must come from new and is
    // never touched after AddNow.
    const std::unique_ptr<AddItemsTimer> self(this);
    // Cleared first so AddItemsNow cannot reach the deleted batch.
    if (currentTimer == this)
        currentTimer = nullptr;
    if (mTimer) {
        RemoveEventLoopTimer(mTimer);
        mTimer = nullptr;
    }
    if (!mItems.empty() && IsValidControlHandle(mControl)) {
        AddDataBrowserItems(mControl, mContainer, mItems.size(), mItems.data(), 0);
        if (IsValidControlHandle(mControl))
            HIViewSetNeedsDisplay(mControl, true);
    }
}

}
