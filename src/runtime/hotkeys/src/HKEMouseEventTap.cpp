/*
 * Creates a listen-only session event tap for every event type and feeds mouse-down events to the
 * hot key lookup. etPort holds the last tap created, and the helper that receives it from
 * InitMouseEventTap owns it. The callback never changes or drops an event.
 */
#include "hotkeys/HKEMouseEventTap.h"

#include "CoreTrace.h"
#include "hotkeys/HKEEventInfo.h"
#include "hotkeys/HKEHandlers.h"
#include "hotkeys/HKEHotKeyHelpers.h"

#include <cstdio>

CFMachPortRef etPort = nullptr;

namespace {

using standin::toolkit::EventTapCall;
using standin::toolkit::IsEventTapCallPresent;

constexpr const char* kProductName = "Trelvo";

bool IsMouseDown(CGEventType type)
{
    return type == kCGEventLeftMouseDown || type == kCGEventRightMouseDown || type == kCGEventOtherMouseDown;
}

}

CFMachPortRef InitMouseEventTap(HKEHotKeysCollection* collection)
{
    if (!IsEventTapCallPresent(EventTapCall::kTapCreate))
        return nullptr;
    etPort = CGEventTapCreate(kCGSessionEventTap, kCGTailAppendEventTap, kCGEventTapOptionListenOnly,
        kCGEventMaskForAllEvents, HKEEventTapCallback, collection);
    std::fprintf(stderr, "%s: [%d] initialized EventTap: etPort=%X\n\n", kProductName, __LINE__,
        unsigned(reinterpret_cast<std::uintptr_t>(etPort)));
    if (etPort) {
        // The run loop retains the source it is given, so the local reference is released at once.
        CFRunLoopSourceRef source = CFMachPortCreateRunLoopSource(nullptr, etPort, 0);
        if (source) {
            CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopCommonModes);
            CFRelease(source);
        }
    }
    return etPort;
}

CGEventRef HKEEventTapCallback(CGEventTapProxy, CGEventType type, CGEventRef event, void* collection)
{
    try {
        if (!collection) {
            qvx::CoreTrace(qvx::kTraceLifeCycle,
                "HKE: unable to get hot-key info (null pointer) while handling a mouse button event");
            return event;
        }
        if (!IsEventTapCallPresent(EventTapCall::kGetFlags)
            || !IsEventTapCallPresent(EventTapCall::kGetIntegerValueField))
            return event;
        const CGEventFlags flags = CGEventGetFlags(event);
        if (!IsMouseDown(type))
            return event;
        // Core Graphics numbers buttons from 0; the +1 makes the lookup see left as 1 and right as
        // 2.
        const auto button = SInt32(CGEventGetIntegerValueField(event, kCGMouseEventButtonNumber) + 1);
        const HKEHotKeyMouseHelperMac modifiers(flags);
        const HKEMouseEventInfo info(static_cast<const HKEHotKeysCollection*>(collection), button, &modifiers);
        const std::wstring menu = HKEEventActivation::findMenu(info);
        if (!menu.empty())
            HKEEventActivation::activateMenu(menu);
    } catch (...) {
        // Every exception is caught here so none escapes into the event system.
        HKETraceCaughtException("HKEEventTapCallback");
    }
    return event;
}

void TerminateEventTap()
{
    // Does nothing when no tap is held or the helper has already released it.
    if (!etPort)
        return;
    std::fprintf(stderr, "%s: [%d] terminated EventTap: etPort=%X\n\n", kProductName, __LINE__,
        unsigned(reinterpret_cast<std::uintptr_t>(etPort)));
    CFMachPortInvalidate(etPort);
    CFRelease(etPort);
    etPort = nullptr;
}
