/*
 * Carbon event handlers that keep hot keys in step with the front application and with
 * user-session switches. On a front switch, each hot key is checked for whether any of its
 * application folders serves the new front application: keyboard hot keys are installed or
 * uninstalled, and the button values of served device hot keys are merged into one mask handed to
 * the device client. On session activation the collection is installed and the start hook runs; on
 * deactivation the stop hook runs and the collection is uninstalled. The hooks are stored through
 * HKESetSessionHooks, and exceptions are traced and answered with eventNotHandledErr.
 */
#include "hotkeys/HKEHandlers.h"

#include "CoreTrace.h"
#include "ZephrinInterface.h"
#include "hotkeys/HKEHotKey.h"
#include "hotkeys/HKEHotKeysCollection.h"

#include <standin/opentop/exception.h>

#include <algorithm>
#include <string>

namespace {

// A folder path that contains this name serves every front application.
constexpr const wchar_t* kAllApplications = L"_System_";
// Once the mask equals this value, later device hot keys add nothing to it.
constexpr UInt32 kAllDeviceButtons = 0x1C;
// Seconds to wait after installing the collection and before running the start hook.
constexpr unsigned kSessionRestartWaitSeconds = 4;

// Set and read on the main thread, where the session handler runs.
HKESessionHooks sessionHooks;

// A substring test on the whole folder path: an empty front name is in every path.
bool ServesFront(const std::wstring& folder, const std::wstring& front)
{
    // For example, folder L"/x/Mail/" with front L"Mail" is true, and any folder containing
    // L"_System_" is true for every front.
    return folder.find(front) != std::wstring::npos || folder.find(kAllApplications) != std::wstring::npos;
}

// Must be called only inside a catch handler: the bare throw rethrows the exception being handled,
// and outside a handler it would call std::terminate.
std::string SessionExceptionText(const char* head, const char* type, const char* message, const char* description,
    const char* unrecognized)
{
    std::string text = head;
    try {
        throw;
    } catch (const ot::Exception& error) {
        text += type + error.getExceptionType() + message + error.getMessage() + description + error.getDescription();
    } catch (const std::exception& error) {
        text += error.what();
    } catch (...) {
        text += unrecognized;
    }
    return text;
}

// The collection stays installed even when the start hook throws; only then is eventNotHandledErr
// returned.
OSStatus SessionActivated(HKEHotKeysCollection& collection)
{
    collection.install();
    StandinSleep(kSessionRestartWaitSeconds);
    try {
        if (sessionHooks.start)
            sessionHooks.start();
        return noErr;
    } catch (...) {
        qvx::CoreTrace(qvx::kTraceLifeCycle,
            SessionExceptionText("HKEUserSessionHandler: Exception while starting DeviceEventManager: ", "Type: [",
                "]; Msg: [", "]; Desc: [", "Unrecognized exception."));
    }
    return eventNotHandledErr;
}

// The collection is uninstalled even when the stop hook throws, but the result is noErr only if it
// did not.
OSStatus SessionDeactivated(HKEHotKeysCollection& collection)
{
    OSStatus result = eventNotHandledErr;
    try {
        if (sessionHooks.stop)
            sessionHooks.stop();
        result = noErr;
    } catch (...) {
        qvx::CoreTrace(qvx::kTraceLifeCycle,
            SessionExceptionText("HKEUserSessionHandler: Exception while stopping DeviceEventManager: ", "Type [",
                "]; Msg [", "]; Desc [", "Unrecognized exception during hot-keys uninstallation."));
    }
    collection.uninstall(true);
    return result;
}

}

// Copies the hooks for later session events; an empty function is skipped.
void HKESetSessionHooks(const HKESessionHooks& hooks)
{
    sessionHooks = hooks;
}

// userData must be the collection this handler was installed with; every other event class or kind
// is passed on.
OSStatus HKEFrontAppSwitchHandler(EventHandlerCallRef, EventRef event, void* userData)
{
    try {
        if (GetEventClass(event) != kEventClassApplication || GetEventKind(event) != kEventAppFrontSwitched)
            return eventNotHandledErr;
        auto* collection = static_cast<HKEHotKeysCollection*>(userData);
        if (!collection) {
            qvx::CoreTrace(qvx::kTraceLifeCycle, "HKE: hotkeys collection unavailable.");
            return eventNotHandledErr;
        }
        const std::wstring front = collection->getFrontAppInvariantNameUsingSettings();
        // Starts from zero on every switch, so buttons of hot keys that no longer serve the front
        // application drop out.
        UInt32 mask = 0;
        for (const auto& [id, hotKey] : collection->allHotKeys()) {
            const std::wstring& device = hotKey->device();
            const auto& apps = hotKey->apps();
            const bool serves
                = std::any_of(apps.begin(), apps.end(), [&](const std::wstring& app) { return ServesFront(app, front); });
            // The reference dynamic_cast throws std::bad_cast when the hot key is not an
            // HKEHotKeyZephrin; the catch below then returns eventNotHandledErr and the mask is
            // not sent.
            if (device == kHKEZephrinDevice) {
                if (mask != kAllDeviceButtons && serves)
                    mask |= UInt32(dynamic_cast<const HKEHotKeyZephrin&>(*hotKey).buttonNumericValue());
            } else if (device == kHKEKeyboardDevice) {
                // Hot keys of any other device are left untouched.
                if (serves)
                    (void)hotKey->install();
                else
                    hotKey->uninstall();
            }
        }
        // Sent even when it is zero, which clears the buttons of the previous front application.
        qvx::CorvantSetTrelvoClientMask(mask);
        return noErr;
    } catch (...) {
        HKETraceCaughtException("HKEFrontAppSwitchHandler");
    }
    return eventNotHandledErr;
}

// Activation and deactivation are acted on; any other system kind is traced and returns
// eventNotHandledErr.
OSStatus HKEUserSessionHandler(EventHandlerCallRef, EventRef event, void* userData)
{
    try {
        qvx::CoreTrace(qvx::kTraceMessages, "HKEUserSessionHandler: detected user switch...");
        if (GetEventClass(event) != kEventClassSystem)
            return eventNotHandledErr;
        auto* collection = static_cast<HKEHotKeysCollection*>(userData);
        if (!collection) {
            qvx::CoreTrace(qvx::kTraceLifeCycle, "HKEUserSessionHandler: hotkeys collection unavailable.");
            return eventNotHandledErr;
        }
        OSStatus result = eventNotHandledErr;
        switch (GetEventKind(event)) {
        case kEventSystemUserSessionActivated:
            result = SessionActivated(*collection);
            break;
        case kEventSystemUserSessionDeactivated:
            result = SessionDeactivated(*collection);
            break;
        default:
            break;
        }
        qvx::CoreTrace(qvx::kTraceMessages, "HKEUserSessionHandler: completed user switch.\n");
        return result;
    } catch (...) {
        HKETraceCaughtException("HKEUserSessionHandler");
    }
    return eventNotHandledErr;
}
