/*
 * Holds the process-wide table that maps handle numbers to objects with reference counts, guarded
 * by one mutex that each function holds for its whole body. Handles are numbered upward from
 * 0x1000. FindObject returns a copy, while AppendToIterator and TakeFromIterator change an
 * iterator in place as a first-in, first-out queue of service records. ReleaseObject erases the
 * entry on the last reference and hands the object back, so it is destroyed by the caller after
 * the lock is released.
 */
#include "objects.h"

#include <map>
#include <new>
#include <mutex>

namespace standin::iokit {

namespace {

struct Entry {
    Object object;
    // A new entry starts with the one reference that the handle returned by AddObject stands for.
    int references = 1;
};

std::mutex g_mutex;
io_object_t g_next = 0x1000;
using ObjectTable = std::map<io_object_t, Entry>;

// Never destroyed: a device task runs until the process ends and may release its objects while
// the process exits.
ObjectTable& Table()
{
    // Placement new into static storage means the map's destructor never runs at exit.
    alignas(ObjectTable) static unsigned char storage[sizeof(ObjectTable)];
    static ObjectTable* table = new (storage) ObjectTable();
    return *table;
}

}

io_object_t AddObject(Object object)
{
    std::lock_guard lock(g_mutex);
    io_object_t handle = g_next++;
    Table().emplace(handle, Entry { std::move(object) });
    return handle;
}

std::optional<Object> FindObject(io_object_t handle)
{
    std::lock_guard lock(g_mutex);
    auto it = Table().find(handle);
    if (it == Table().end())
        return std::nullopt;
    // The copy is detached: changing it does not change the table.
    return it->second.object;
}

bool AppendToIterator(io_iterator_t iterator, const std::vector<ServiceRecord>& services)
{
    std::lock_guard lock(g_mutex);
    auto it = Table().find(iterator);
    // get_if gives null for a handle of another kind, so such handles answer false just like
    // unknown ones.
    auto* object = it == Table().end() ? nullptr : std::get_if<IteratorObject>(&it->second.object);
    if (!object)
        return false;
    // Records go on the back and TakeFromIterator pops from the front, so they come out in the
    // order they were added.
    object->pending.insert(object->pending.end(), services.begin(), services.end());
    return true;
}

std::optional<ServiceRecord> TakeFromIterator(io_iterator_t iterator)
{
    std::lock_guard lock(g_mutex);
    auto it = Table().find(iterator);
    auto* object = it == Table().end() ? nullptr : std::get_if<IteratorObject>(&it->second.object);
    if (!object || object->pending.empty())
        return std::nullopt;
    ServiceRecord record = object->pending.front();
    object->pending.pop_front();
    return record;
}

void RetainObject(io_object_t handle)
{
    std::lock_guard lock(g_mutex);
    // An unknown handle is ignored.
    if (auto it = Table().find(handle); it != Table().end())
        ++it->second.references;
}

std::optional<Object> ReleaseObject(io_object_t handle)
{
    std::lock_guard lock(g_mutex);
    auto it = Table().find(handle);
    // Decrements first. Example: with 2 references, the first release leaves 1 and returns
    // nullopt; the second reaches 0 and erases the entry.
    if (it == Table().end() || --it->second.references > 0)
        return std::nullopt;
    Object object = std::move(it->second.object);
    Table().erase(it);
    return object;
}

std::size_t OpenConnectionCount()
{
    std::lock_guard lock(g_mutex);
    std::size_t count = 0;
    for (const auto& [handle, entry] : Table())
        count += std::holds_alternative<ConnectObject>(entry.object);
    return count;
}

kern_return_t ReadResult(ProcessChannel& channel)
{
    constexpr double kReplyWait = 5.0;
    // Measured on the real clock: the publisher answers at once, and a test's virtual clock must
    // not stall an open.
    auto frame = channel.Receive(Clock::IsVirtual() ? std::nullopt : std::optional(Clock::Now() + kReplyWait));
    // A missing reply, another frame kind, or a payload other than 4 bytes all count as no device.
    if (!frame || frame->kind != kResultFrame || frame->payload.size() != 4)
        return kIOReturnNoDevice;
    return kern_return_t(GetU32(frame->payload.data()));
}

}
