/*
 * Hands work to the main event loop. Each item is kept in a locked list keyed by its address, and
 * that key is given to a zero-delay timer. The timer's callback takes the item out by key and runs
 * it.
 */
#include "MainThread.h"

#include <standin/events.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace qvx {

namespace {

using Work = std::function<void()>;

// Work waiting for its timer; what never ran goes with the process.
struct Pending {
    std::mutex mutex;
    std::vector<std::unique_ptr<Work>> items;

    // Ownership leaves the list under the lock, so the work runs outside the lock, and a second
    // take of the same key finds nothing.
    std::unique_ptr<Work> take(Work* work)
    {
        std::lock_guard lock(mutex);
        auto found = std::find_if(items.begin(), items.end(), [work](const auto& item) { return item.get() == work; });
        if (found == items.end())
            return nullptr;
        std::unique_ptr<Work> taken = std::move(*found);
        items.erase(found);
        return taken;
    }
};

Pending& Waiting()
{
    static Pending pending;
    return pending;
}

void RunHandedWork(EventLoopTimerRef timer, void* userData)
{
    // Removed before the work runs, so each timer fires once.
    RemoveEventLoopTimer(timer);
    std::unique_ptr<Work> work = Waiting().take(static_cast<Work*>(userData));
    if (!work)
        return;
    try {
        (*work)();
    } catch (...) {
    }
}

}

void RunOnMainThread(std::function<void()> work)
{
    auto handed = std::make_unique<Work>(std::move(work));
    Work* key = handed.get();
    {
        auto& pending = Waiting();
        std::lock_guard lock(pending.mutex);
        pending.items.push_back(std::move(handed));
    }
    EventLoopTimerRef timer = nullptr;
    if (InstallEventLoopTimer(GetMainEventLoop(), 0, 0, RunHandedWork, key, &timer) != noErr)
        Waiting().take(key);
}

}
