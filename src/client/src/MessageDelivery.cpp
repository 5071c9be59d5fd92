/*
 * Every IOKit service matching "Trelvo" is connected, and its messages are passed to one client
 * callback. `InstallTrelvoHandlers` puts a notification port on the current run loop and asks for
 * first-match notifications. `DeviceMatched` opens each service and subscribes to its
 * general-interest messages, with the connection as refcon. `DeviceMessage` closes the connection
 * when the service ends, and otherwise hands event, pressure-tilt and data messages to the
 * callback. It converts their byte order when the translated flag is set. The state is
 * file-global, so there is one installation at a time until `CleanupTrelvoHandlers`.
 */
#include "TrelvoClient.h"

#include "Translation.h"
#include "standin/iokit.h"
#include "standin/system.h"

#include <cstdint>

using namespace trelvo_client;

namespace {

bool g_installed = false;
IONotificationPortRef g_notify_port = nullptr;
io_iterator_t g_matched_iterator = 0;
TrelvoMessageProc g_message_proc = nullptr;
TrelvoDeviceAddedProc g_device_added = nullptr;
TrelvoDeviceRemovedProc g_device_removed = nullptr;

bool SessionIsOnConsole()
{
    CFDictionaryRef session = CGSessionCopyCurrentDictionary();
    // With no session dictionary, the session counts as on the console and messages still go
    // through.
    if (!session)
        return true;
    bool on_console = true;
    auto value = static_cast<CFBooleanRef>(CFDictionaryGetValue(session, kCGSSessionOnConsoleKey));
    if (value)
        on_console = CFBooleanGetValue(value);
    CFRelease(session);
    return on_console;
}

void DeviceMessage(void* refcon, io_service_t service, natural_t messageType, void* argument)
{
    // The connection travels as the refcon pointer given at subscription.
    const auto connection = io_connect_t(reinterpret_cast<std::uintptr_t>(refcon));
    if (messageType == kIOMessageServiceIsTerminated) {
        // The removal callback runs while the connection is still open, and the connection is
        // closed after it returns.
        if (g_device_removed)
            g_device_removed(connection, service, messageType, argument);
        IOServiceClose(connection);
        return;
    }
    if (messageType != kTrelvoEventRecordMessage && messageType != kTrelvoPressureTiltMessage
        && messageType != kTrelvoDataMessage)
        return;
    // Messages are dropped when there is no callback or the session is not on the console.
    if (!g_message_proc || !SessionIsOnConsole())
        return;
    // Records are converted in place, inside the message's own buffer, before the callback sees
    // them.
    if (TranslatedFlag()) {
        auto* record = static_cast<UInt8*>(argument);
        if (messageType == kTrelvoEventRecordMessage)
            ConvertEventMessage(record);
        else if (messageType == kTrelvoPressureTiltMessage)
            ConvertPressureTiltMessage(record);
        else
            return; // opaque data cannot be brought into this process's byte order
    }
    g_message_proc(connection, messageType, argument);
}

void DeviceMatched(void*, io_iterator_t iterator)
{
    // IOKit re-arms the matching notification only once the iterator has been drained, so every
    // entry is consumed.
    while (io_service_t service = IOIteratorNext(iterator)) {
        io_connect_t connection = 0;
        io_object_t notification = 0;
        if (IOServiceOpen(service, mach_task_self(), 0, &connection) == KERN_SUCCESS
            && IOServiceAddInterestNotification(g_notify_port, service, kIOGeneralInterest, DeviceMessage,
                                                reinterpret_cast<void*>(std::uintptr_t(connection)), &notification)
                == KERN_SUCCESS) {
            // The added callback runs only when both opening and subscribing succeeded.
            if (g_device_added)
                g_device_added(connection);
        }
        IOObjectRelease(service);
    }
}

}

extern "C" SInt32 InstallTrelvoHandlers(TrelvoMessageProc messageProc, TrelvoDeviceAddedProc deviceAdded,
                                        TrelvoDeviceRemovedProc deviceRemoved)
{
    // A second installation is refused rather than replacing the callbacks.
    if (g_installed)
        return ioErr;
    UpdateTranslatedFlag();

    mach_port_t master_port = MACH_PORT_NULL;
    if (IOMasterPort(MACH_PORT_NULL, &master_port) != KERN_SUCCESS || master_port == MACH_PORT_NULL)
        return ioErr;
    g_notify_port = IONotificationPortCreate(master_port);
    if (!g_notify_port) {
        mach_port_deallocate(mach_task_self(), master_port);
        return ioErr;
    }
    CFRunLoopAddSource(CFRunLoopGetCurrent(), IONotificationPortGetRunLoopSource(g_notify_port),
                       kCFRunLoopDefaultMode);

    SInt32 result = ioErr;
    CFMutableDictionaryRef matching = IOServiceMatching("Trelvo");
    if (matching
        && IOServiceAddMatchingNotification(g_notify_port, kIOFirstMatchNotification, matching, DeviceMatched,
                                            nullptr, &g_matched_iterator)
            == KERN_SUCCESS) {
        g_message_proc = messageProc;
        g_device_added = deviceAdded;
        g_device_removed = deviceRemoved;
        g_installed = true;
        // This first drain reports the devices already present and arms the notification for later
        // ones.
        DeviceMatched(nullptr, g_matched_iterator);
        result = noErr;
    } else {
        // A failed installation leaves nothing behind, so that it can be tried again.
        IONotificationPortDestroy(g_notify_port);
        g_notify_port = nullptr;
    }
    // The master port is released on both the success and the failure path.
    mach_port_deallocate(mach_task_self(), master_port);
    return result;
}

extern "C" void CleanupTrelvoHandlers(void)
{
    if (!g_installed)
        return;
    // Destroying the port also takes its run-loop source away. Clearing `g_installed` allows
    // installing again.
    IONotificationPortDestroy(g_notify_port);
    IOObjectRelease(g_matched_iterator);
    g_notify_port = nullptr;
    g_matched_iterator = 0;
    g_installed = false;
}
