/*
 * Implements the client side of the I/O registry on handles from AddObject, FindObject and
 * ReleaseObject, each naming a service, iterator, connection or interest object. The master and
 * task ports are fixed numbers that only need to round-trip. Each notification port has one
 * run-loop source: scheduling the source attaches the port to that loop, and matching and interest
 * requests are handed to the port. Opening a service sends an open frame to the process that
 * published it and keeps the channel as the connection.
 */
#include "notification_port.h"
#include "standin/iokit.h"

#include <cstring>

using namespace standin;
using namespace standin::iokit;

namespace {

constexpr mach_port_t kMasterPort = 0x0B03;
constexpr mach_port_t kTaskPort = 0x0103;

// Scheduling the source on a loop attaches the port there, and cancelling detaches it; perform is
// empty, so the source does no work of its own when signalled.
void ScheduleSource(void* info, CFRunLoopRef loop, CFStringRef) { static_cast<IONotificationPort*>(info)->Attach(cf::LoopOf(loop)); }
void CancelSource(void* info, CFRunLoopRef, CFStringRef) { static_cast<IONotificationPort*>(info)->Detach(); }
void PerformSource(void*) { }

// Empty for an unknown handle or one naming something other than a service.
std::optional<ServiceRecord> ServiceOf(io_service_t service)
{
    auto object = FindObject(service);
    if (!object || !std::holds_alternative<ServiceObject>(*object))
        return std::nullopt;
    return std::get<ServiceObject>(*object).record;
}

}

kern_return_t IOMasterPort(mach_port_t, mach_port_t* masterPort)
{
    if (!masterPort)
        return KERN_INVALID_ARGUMENT;
    *masterPort = kMasterPort;
    return KERN_SUCCESS;
}

mach_port_t mach_task_self() { return kTaskPort; }

kern_return_t mach_port_deallocate(mach_port_t, mach_port_t) { return KERN_SUCCESS; }

IONotificationPortRef IONotificationPortCreate(mach_port_t masterPort)
{
    // Only the fixed master port or kIOMasterPortDefault (0) is accepted.
    if (masterPort != kMasterPort && masterPort != kIOMasterPortDefault)
        return nullptr;
    auto port = std::make_unique<IONotificationPort>();
    CFRunLoopSourceContext context {};
    context.info = port.get();
    context.schedule = ScheduleSource;
    context.cancel = CancelSource;
    context.perform = PerformSource;
    port->source = CFRunLoopSourceCreate(nullptr, 0, &context);
    // The unique_ptr frees the port when the source cannot be created.
    if (!port->source)
        return nullptr;
    return port.release(); // owned by the caller until IONotificationPortDestroy
}

CFRunLoopSourceRef IONotificationPortGetRunLoopSource(IONotificationPortRef port)
{
    return port ? port->source : nullptr;
}

void IONotificationPortDestroy(IONotificationPortRef port)
{
    if (!port)
        return;
    // Held in a unique_ptr so the port is deleted on return, after its source is invalidated and
    // released and the port detached.
    std::unique_ptr<IONotificationPort> owned(port);
    CFRunLoopSourceInvalidate(port->source);
    CFRelease(port->source);
    port->Detach();
}

CFMutableDictionaryRef IOServiceMatching(const char* className)
{
    if (!className)
        return nullptr;
    CFMutableDictionaryRef matching
        = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFStringRef value = CFStringCreateWithCString(nullptr, className, kCFStringEncodingUTF8);
    // This key is the one IOServiceAddMatchingNotification reads.
    CFDictionarySetValue(matching, CFSTR("IOProviderClass"), value);
    CFRelease(value);
    return matching;
}

kern_return_t IOServiceAddMatchingNotification(IONotificationPortRef port, const char* notificationType,
                                               CFDictionaryRef matching, IOServiceMatchingCallback callback,
                                               void* refcon, io_iterator_t* iterator)
{
    if (!matching)
        return kIOReturnBadArgument;
    // Class names must fit in 255 bytes of UTF-8; a longer name, a missing key or a non-string
    // value leaves named false.
    char class_name[256] = {};
    auto value = static_cast<CFStringRef>(CFDictionaryGetValue(matching, CFSTR("IOProviderClass")));
    bool named = value && CFGetTypeID(value) == CFStringGetTypeID()
        && CFStringGetCString(value, class_name, sizeof class_name, kCFStringEncodingUTF8);
    // Released before the other checks, so the reference is consumed on every return except a null
    // dictionary.
    CFRelease(matching);
    if (!port || !iterator || !named)
        return kIOReturnBadArgument;
    if (!notificationType || std::strcmp(notificationType, kIOFirstMatchNotification) != 0)
        return kIOReturnUnsupported;
    // The iterator handle is made before the port registers it and is released again if
    // registration fails, so a failed call leaves no handle behind.
    io_iterator_t handle = AddObject(IteratorObject {});
    kern_return_t result = port->AddMatching(class_name, callback, refcon, handle);
    if (result != kIOReturnSuccess) {
        ReleaseObject(handle);
        return result;
    }
    *iterator = handle;
    return kIOReturnSuccess;
}

io_object_t IOIteratorNext(io_iterator_t iterator)
{
    auto record = TakeFromIterator(iterator);
    // Each service taken becomes a new handle owned by the caller, who frees it with
    // IOObjectRelease.
    return record ? AddObject(ServiceObject { *record }) : 0;
}

kern_return_t IOObjectRelease(io_object_t object)
{
    if (object == 0)
        return kIOReturnBadArgument;
    auto last = FindObject(object);
    if (!last)
        return kIOReturnBadArgument;
    auto released = ReleaseObject(object);
    if (released)
        if (auto* interest = std::get_if<InterestObject>(&*released); interest && interest->port_alive.lock())
            interest->port->RemoveInterest(object);
    return kIOReturnSuccess;
}

kern_return_t IOServiceOpen(io_service_t service, task_port_t, UInt32 type, io_connect_t* connect)
{
    auto record = ServiceOf(service);
    if (!record || !connect)
        return kIOReturnBadArgument;
    std::shared_ptr<ProcessChannel> channel = ProcessChannel::Open(record->pid);
    if (!channel)
        return kIOReturnNoDevice;
    Bytes payload;
    // The open request carries the service id, then the requested type; a failed result in the
    // reply is returned unchanged and no handle is made.
    PutU32(payload, record->id);
    PutU32(payload, type);
    if (!channel->Send({ kOpenFrame, payload }))
        return kIOReturnNoDevice;
    kern_return_t result = ReadResult(*channel);
    if (result != kIOReturnSuccess)
        return result;
    *connect = AddObject(ConnectObject { std::move(channel) });
    return kIOReturnSuccess;
}

kern_return_t IOServiceClose(io_connect_t connect)
{
    auto object = FindObject(connect);
    // Only connection handles close here; any other handle gives kIOReturnBadArgument.
    if (!object || !std::holds_alternative<ConnectObject>(*object))
        return kIOReturnBadArgument;
    ReleaseObject(connect);
    return kIOReturnSuccess;
}

kern_return_t IOServiceAddInterestNotification(IONotificationPortRef port, io_service_t service,
                                               const char* interestType, IOServiceInterestCallback callback,
                                               void* refcon, io_object_t* notification)
{
    auto record = ServiceOf(service);
    if (!port || !record || !notification)
        return kIOReturnBadArgument;
    if (!interestType || std::strcmp(interestType, kIOGeneralInterest) != 0)
        return kIOReturnUnsupported;
    // The handle keeps the port together with its liveness token, which IOObjectRelease checks
    // before removing the interest.
    io_object_t handle = AddObject(InterestObject { port, port->alive() });
    kern_return_t result = port->AddInterest(*record, service, callback, refcon, handle);
    if (result != kIOReturnSuccess) {
        ReleaseObject(handle);
        return result;
    }
    *notification = handle;
    return kIOReturnSuccess;
}
