/*
 * Keeps MP message queues in a process-wide registry keyed by opaque IDs. Each queue is a
 * mutex-guarded deque of three-pointer messages with a condition variable for waiters. Lookups
 * hand out shared_ptrs, so a queue erased by MPDeleteQueue stays alive for threads already waiting
 * on it, which then see its deleted flag. Task termination posts through PostToQueue, which drops
 * the message when the ID is gone.
 */
#include "standin/multiprocessing.h"
#include "queue_registry.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace standin::mp {

namespace {

struct Queue {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::array<void*, 3>> messages;
    // Set by MPDeleteQueue after the queue leaves the registry; waiters then return kMPDeletedErr
    // even when messages remain.
    bool deleted = false;
};

// Queue IDs are numbers looked up here, so a stale ID is refused rather than followed.
struct Registry {
    std::mutex mutex;
    std::map<MPQueueID, std::shared_ptr<Queue>> queues;
    // The counter only grows, so the ID of a deleted queue is not handed out again and stays
    // unknown.
    std::uintptr_t next = 1;
};

Registry& registry()
{
    static Registry r;
    return r;
}

std::shared_ptr<Queue> Find(MPQueueID id)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto found = r.queues.find(id);
    return found == r.queues.end() ? nullptr : found->second;
}

}

void PostToQueue(MPQueueID id, void* param1, void* param2, void* param3)
{
    auto queue = Find(id);
    if (!queue)
        return;
    {
        std::lock_guard lock(queue->mutex);
        queue->messages.push_back({ param1, param2, param3 });
    }
    // Notified after unlocking; one message needs only one waiter.
    queue->arrived.notify_one();
}

bool QueueExists(MPQueueID id) { return Find(id) != nullptr; }

}

using namespace standin::mp;

OSStatus MPCreateQueue(MPQueueID* queue)
{
    if (!queue)
        return paramErr;
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    *queue = reinterpret_cast<MPQueueID>(r.next++);
    r.queues.emplace(*queue, std::make_shared<Queue>());
    return noErr;
}

OSStatus MPDeleteQueue(MPQueueID id)
{
    std::shared_ptr<Queue> queue;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        auto found = r.queues.find(id);
        if (found == r.queues.end())
            return kMPInvalidIDErr;
        // Moving the shared_ptr out keeps the queue alive for setting the flag and notifying after
        // the registry lock is released.
        queue = std::move(found->second);
        r.queues.erase(found);
    }
    {
        std::lock_guard lock(queue->mutex);
        queue->deleted = true;
    }
    queue->arrived.notify_all();
    return noErr;
}

OSStatus MPWaitOnQueue(MPQueueID id, void** param1, void** param2, void** param3, Duration timeout)
{
    auto queue = Find(id);
    if (!queue)
        return kMPInvalidIDErr;
    std::unique_lock lock(queue->mutex);
    auto ready = [&] { return queue->deleted || !queue->messages.empty(); };
    if (timeout == kDurationForever) {
        queue->arrived.wait(lock, ready);
    } else {
        // Positive durations are milliseconds and negative ones microseconds: 5 waits 5000 µs and
        // -250 waits 250 µs; widening to 64 bits keeps both the multiply and the negation from
        // overflowing.
        const auto limit = timeout >= 0 ? std::chrono::microseconds(std::int64_t(timeout) * 1000)
                                         : std::chrono::microseconds(-std::int64_t(timeout));
        // The predicate form returns false only when time ran out with no message and no deletion;
        // a timeout of 0 checks once without waiting.
        if (!queue->arrived.wait_for(lock, limit, ready))
            return kMPTimeoutErr;
    }
    if (queue->deleted)
        return kMPDeletedErr;
    const auto message = queue->messages.front();
    queue->messages.pop_front();
    if (param1)
        *param1 = message[0];
    if (param2)
        *param2 = message[1];
    if (param3)
        *param3 = message[2];
    return noErr;
}
