/*
 * Each thread's queue keeps posted events in a vector under its own mutex and retains every event
 * it holds. Each successful post also posts one dispatch task to the owning RunLoop. Each task
 * takes the pending entry with the highest priority, the earliest posted among equals, and sends
 * it. An event removed or flushed before its task runs leaves that task with another entry to
 * take, or with nothing. The main queue is never destroyed; other threads' queues are thread_local
 * and release what is still pending when the thread ends.
 */
#include "event_internal.h"

#include "standin/event_target.h"
#include "standin/loop.h"

#include <algorithm>
#include <optional>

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
        // The event's target when it was posted to one: a target that went before the event's
        // turn (a disposed window) gets nothing.
        std::weak_ptr<OpaqueEventTargetRef> target;
        // Kept apart from target because an expired weak pointer looks the same as no target. This
        // flag says a target was set, so an expired pointer means it has gone.
        bool targeted;
    };
    std::vector<Entry> pending;
    std::uint64_t nextSequence = 0;

    explicit OpaqueEventQueueRef(standin::RunLoop& owner) : loop(&owner) { }
    // Releases the references that PostEventToQueue took for events still pending.
    ~OpaqueEventQueueRef()
    {
        for (auto& entry : pending)
            ReleaseEvent(entry.event);
    }

    std::optional<Entry> TakeMostUrgent()
    {
        std::lock_guard lock(mutex);
        if (pending.empty())
            return std::nullopt;
        auto best = std::min_element(pending.begin(), pending.end(), [](const Entry& a, const Entry& b) {
            // With this ordering, min_element picks the larger priority value and, within one
            // priority, the lower sequence. Posts at equal priority therefore dispatch in posting
            // order.
            return a.priority != b.priority ? a.priority > b.priority : a.sequence < b.sequence;
        });
        Entry entry = std::move(*best);
        pending.erase(best);
        return entry;
    }

    // The dispatcher target sees every event first; what it leaves goes to the event's target.
    static void SendToPostTarget(EventRef event, EventTargetRef target)
    {
        OptionBits options = 0;
        // Missing post options leave options at 0, a normal send with propagation.
        GetEventParameter(event, kEventParamPostOptions, typeEventTargetOptions, nullptr, sizeof options, nullptr, &options);
        // The dispatcher is asked without propagation, so its parent, the application target, does
        // not see the event before the post target does.
        if (SendEventToEventTargetWithOptions(event, GetEventDispatcherTarget(), kEventTargetDontPropagate)
            == eventNotHandledErr)
            SendEventToEventTargetWithOptions(event, target, options);
    }

    void DispatchOne()
    {
        std::optional<Entry> entry = TakeMostUrgent();
        if (!entry)
            return;
        EventRef event = entry->event;
        if (entry->targeted) {
            // A target gone before the event's turn gets nothing.
            if (EventTargetRef target = entry->target.lock().get())
                SendToPostTarget(event, target);
        } else if (EventTargetRef target = nullptr; GetEventParameter(event, kEventParamPostTarget, typeEventTargetRef,
                                                        nullptr, sizeof target, nullptr, &target)
            == noErr) {
            SendToPostTarget(event, target);
        } else {
            // With no post target at all, the event goes to the dispatcher target and on up to the
            // application target.
            SendEventToEventTarget(event, GetEventDispatcherTarget());
        }
        // Releases the reference the queue took at post time.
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
    // Each non-main thread makes its queue the first time it asks; the queue is destroyed,
    // releasing pending events, when the thread exits.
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
        // An event may be pending only once in a queue. A second post answers
        // eventAlreadyPostedErr without retaining the event again.
        for (auto& entry : queue->pending)
            if (entry.event == event)
                return eventAlreadyPostedErr;
        EventTargetRef target = nullptr;
        // A post target parameter that is present but null counts as untargeted.
        const bool targeted = GetEventParameter(event, kEventParamPostTarget, typeEventTargetRef, nullptr, sizeof target,
                                  nullptr, &target)
                == noErr
            && target;
        // The queue's retain is taken here. Dispatch, removal, flush or destruction of the queue
        // releases it.
        queue->pending.push_back(
            { RetainEvent(event), priority, queue->nextSequence++, standin::events::WeakTarget(targeted ? target : nullptr), targeted });
    }
    // One task is posted per event, outside the lock, and each task dispatches at most one event.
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
    // Removal releases the queue's reference but leaves the dispatch task already posted, which
    // then takes whatever else is pending, or nothing.
    ReleaseEvent(found->event);
    queue->pending.erase(found);
    return noErr;
}

Boolean IsEventInQueue(EventQueueRef queue, EventRef event)
{
    if (!queue)
        return false;
    std::lock_guard lock(queue->mutex);
    // Only identity counts: a copy of a posted event is not in the queue.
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
