#include "event_internal.h"

#include "standin/loop.h"

#include <algorithm>

using namespace standin::events::detail;

// A thread's queue of posted events; each post wakes the owning loop, which dispatches the most
// urgent pending event per wake-up.
struct OpaqueEventQueueRef {
    standin::RunLoop* loop;
    std::mutex mutex;
    struct Entry {
        EventRef event;
        EventPriority priority;
        std::uint64_t sequence;
    };
    std::vector<Entry> pending;
    std::uint64_t nextSequence = 0;

    explicit OpaqueEventQueueRef(standin::RunLoop& owner) : loop(&owner) { }
    ~OpaqueEventQueueRef()
    {
        for (auto& entry : pending)
            ReleaseEvent(entry.event);
    }

    EventRef TakeMostUrgent()
    {
        std::lock_guard lock(mutex);
        if (pending.empty())
            return nullptr;
        auto best = std::min_element(pending.begin(), pending.end(), [](const Entry& a, const Entry& b) {
            return a.priority != b.priority ? a.priority > b.priority : a.sequence < b.sequence;
        });
        EventRef event = best->event;
        pending.erase(best);
        return event;
    }

    void DispatchOne()
    {
        EventRef event = TakeMostUrgent();
        if (!event)
            return;
        EventTargetRef target = nullptr;
        OptionBits options = 0;
        if (GetEventParameter(event, kEventParamPostTarget, typeEventTargetRef, nullptr, sizeof target, nullptr, &target)
            == noErr) {
            GetEventParameter(event, kEventParamPostOptions, typeEventTargetOptions, nullptr, sizeof options, nullptr, &options);
            // The dispatcher target sees every event first; what it leaves goes to the event's target.
            if (SendEventToEventTargetWithOptions(event, GetEventDispatcherTarget(), kEventTargetDontPropagate)
                == eventNotHandledErr)
                SendEventToEventTargetWithOptions(event, target, options);
        } else {
            SendEventToEventTarget(event, GetEventDispatcherTarget());
        }
        ReleaseEvent(event);
    }
};

EventQueueRef GetMainEventQueue()
{
    // Lives as long as the process: other threads may post until the very end.
    static auto* queue = new OpaqueEventQueueRef(standin::RunLoop::Main());
    return queue;
}

EventQueueRef GetCurrentEventQueue()
{
    if (standin::RunLoop::Main().IsCurrent())
        return GetMainEventQueue();
    thread_local std::unique_ptr<OpaqueEventQueueRef> queue;
    if (!queue)
        queue = std::make_unique<OpaqueEventQueueRef>(standin::RunLoop::Current());
    return queue.get();
}

OSStatus PostEventToQueue(EventQueueRef queue, EventRef event, EventPriority priority)
{
    if (!queue || !event)
        return paramErr;
    {
        std::lock_guard lock(queue->mutex);
        for (auto& entry : queue->pending)
            if (entry.event == event)
                return eventAlreadyPostedErr;
        queue->pending.push_back({ RetainEvent(event), priority, queue->nextSequence++ });
    }
    queue->loop->Post([queue] { queue->DispatchOne(); });
    return noErr;
}

OSStatus RemoveEventFromQueue(EventQueueRef queue, EventRef event)
{
    if (!queue || !event)
        return paramErr;
    std::lock_guard lock(queue->mutex);
    auto found = std::find_if(queue->pending.begin(), queue->pending.end(),
        [&](auto& entry) { return entry.event == event; });
    if (found == queue->pending.end())
        return eventNotInQueueErr;
    ReleaseEvent(found->event);
    queue->pending.erase(found);
    return noErr;
}

Boolean IsEventInQueue(EventQueueRef queue, EventRef event)
{
    if (!queue)
        return false;
    std::lock_guard lock(queue->mutex);
    return std::any_of(queue->pending.begin(), queue->pending.end(), [&](auto& entry) { return entry.event == event; });
}

ItemCount GetNumEventsInQueue(EventQueueRef queue)
{
    if (!queue)
        return 0;
    std::lock_guard lock(queue->mutex);
    return queue->pending.size();
}

OSStatus FlushEventQueue(EventQueueRef queue)
{
    if (!queue)
        return paramErr;
    std::lock_guard lock(queue->mutex);
    for (auto& entry : queue->pending)
        ReleaseEvent(entry.event);
    queue->pending.clear();
    return noErr;
}
