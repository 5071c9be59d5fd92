#pragma once
// I/O registry: finding device services by class, connections to them, and their notifications
// delivered as a run-loop source on the thread that adds it.

#include "standin/cf.h"
#include "standin/core.h"

using kern_return_t = int;
using IOReturn = kern_return_t;
using mach_port_t = UInt32;
using io_object_t = mach_port_t;
using io_service_t = io_object_t;
using io_iterator_t = io_object_t;
using io_connect_t = io_object_t;
using task_port_t = mach_port_t;
using natural_t = UInt32;

struct IONotificationPort;
using IONotificationPortRef = IONotificationPort*;

using IOServiceMatchingCallback = void (*)(void* refcon, io_iterator_t iterator);
using IOServiceInterestCallback = void (*)(void* refcon, io_service_t service, natural_t messageType,
                                           void* messageArgument);

inline constexpr mach_port_t MACH_PORT_NULL = 0;
inline constexpr mach_port_t kIOMasterPortDefault = 0;

enum : kern_return_t {
    KERN_SUCCESS = 0,
    KERN_INVALID_ARGUMENT = 4,
    kIOReturnSuccess = 0,
    kIOReturnError = int(0xE00002BC),
    kIOReturnNoMemory = int(0xE00002BD),
    kIOReturnBadArgument = int(0xE00002C2),
    kIOReturnNoDevice = int(0xE00002C0),
    kIOReturnUnsupported = int(0xE00002C7),
    kIOReturnNotFound = int(0xE00002F0),
};

enum : natural_t {
    kIOMessageServiceIsTerminated = 0xE0000010,
};

inline constexpr const char* kIOFirstMatchNotification = "IOServiceFirstMatch";
inline constexpr const char* kIOGeneralInterest = "IOGeneralInterest";
inline constexpr const char* kIOProviderClassKey = "IOProviderClass";

kern_return_t IOMasterPort(mach_port_t bootstrapPort, mach_port_t* masterPort);
mach_port_t mach_task_self();
kern_return_t mach_port_deallocate(mach_port_t task, mach_port_t name);

IONotificationPortRef IONotificationPortCreate(mach_port_t masterPort);
// The port's one source; add it to a run loop to receive the port's notifications there.
CFRunLoopSourceRef IONotificationPortGetRunLoopSource(IONotificationPortRef port);
// Ends every notification of the port.
void IONotificationPortDestroy(IONotificationPortRef port);

// A matching dictionary for services of `className`; the caller owns it.
CFMutableDictionaryRef IOServiceMatching(const char* className);
// Consumes one reference to `matching`. The new iterator yields the services present now; the
// callback runs, with that iterator, when further matching services appear.
kern_return_t IOServiceAddMatchingNotification(IONotificationPortRef port, const char* notificationType,
                                               CFDictionaryRef matching, IOServiceMatchingCallback callback,
                                               void* refcon, io_iterator_t* iterator);
// The next service (owned by the caller), or 0 when there is none.
io_object_t IOIteratorNext(io_iterator_t iterator);
kern_return_t IOObjectRelease(io_object_t object);

kern_return_t IOServiceOpen(io_service_t service, task_port_t owningTask, UInt32 type, io_connect_t* connect);
kern_return_t IOServiceClose(io_connect_t connect);
kern_return_t IOServiceAddInterestNotification(IONotificationPortRef port, io_service_t service,
                                               const char* interestType, IOServiceInterestCallback callback,
                                               void* refcon, io_object_t* notification);

namespace standin::iokit {

// Connections opened by IOServiceOpen and not closed yet, in this process (ours, for tests).
std::size_t OpenConnectionCount();

}
