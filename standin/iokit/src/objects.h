#pragma once
// The process's table of I/O registry handles: services, iterators, connections and interest
// notifications, each with a reference count.

#include "standin/iokit.h"
#include "standin/process/socket.h"
#include "wire.h"

#include <deque>
#include <memory>
#include <variant>

namespace standin::iokit {

struct ServiceObject {
    ServiceRecord record;
};
struct IteratorObject {
    std::deque<ServiceRecord> pending;
};
struct ConnectObject {
    std::shared_ptr<ProcessChannel> channel;
};
struct InterestObject {
    IONotificationPortRef port;
    std::weak_ptr<bool> port_alive;
};
using Object = std::variant<ServiceObject, IteratorObject, ConnectObject, InterestObject>;

io_object_t AddObject(Object object);
// A copy of the object, or nullopt for an unknown handle.
std::optional<Object> FindObject(io_object_t handle);
bool AppendToIterator(io_iterator_t iterator, const std::vector<ServiceRecord>& services);
std::optional<ServiceRecord> TakeFromIterator(io_iterator_t iterator);
void RetainObject(io_object_t handle);
// Drops one reference; returns the object when this was the last one.
std::optional<Object> ReleaseObject(io_object_t handle);

// A reply to a request frame, waited for a short while; kIOReturnNoDevice when none came.
kern_return_t ReadResult(ProcessChannel& channel);

}
