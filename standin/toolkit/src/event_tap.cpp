/*
 * Provides session event taps as reference-counted port objects in a static list ordered by
 * placement. The event records carry only a type, modifier flags and a button number.
 * PressMouseButton builds such an event and offers it to each tap that is valid, enabled, has a
 * run loop source and whose mask includes the event's type. It then simulates a press at the point
 * if the point is in a window's content and the press is not marked elsewhere. Separate atomic
 * flags record which tap calls are reported as present.
 */
#include "internal.h"

#include "standin/toolkit/event_taps.h"

#include <algorithm>
#include <array>
#include <atomic>

using namespace standin::toolkit::detail;

struct OpaqueCGEvent {
    CGEventType type;
    CGEventFlags flags;
    std::int64_t button;
};

// Freed by its last release; the destructor removes it from the tap list.
struct OpaqueCFMachPort : standin::cf::Object {
    OpaqueCFMachPort(CGEventMask eventMask, CGEventTapCallBack tapCallback, void* info);
    ~OpaqueCFMachPort() override;

    CGEventMask mask;
    CGEventTapCallBack callback;
    void* userInfo;
    // Disabling only stops delivery; invalidation is separate and also stops delivery.
    bool enabled = true;
    bool valid = true;
    CFRunLoopSourceRef source = nullptr; // not owned
};

namespace {

// Taps in the order they see an event.
std::vector<CFMachPortRef>& Taps()
{
    static std::vector<CFMachPortRef> taps;
    return taps;
}

// Four flags indexed by EventTapCall, all starting true.
std::array<std::atomic<bool>, 4>& Present()
{
    static std::array<std::atomic<bool>, 4> present { true, true, true, true };
    return present;
}

// Returns null unless the reference is a port of this type.
CFMachPortRef LiveTap(CFMachPortRef port)
{
    return standin::cf::CastMutable<OpaqueCFMachPort>(port, CFMachPortGetTypeID());
}

CGEventType TypeForButton(UInt32 button)
{
    // Button 0 is left, 1 is right, and any other number is an other-button press.
    return button == 0 ? kCGEventLeftMouseDown : button == 1 ? kCGEventRightMouseDown : kCGEventOtherMouseDown;
}

void DeliverToTaps(OpaqueCGEvent& event)
{
    // A copy of the list is walked, with each tap retained throughout, so callbacks that create or
    // release taps neither disturb iteration nor free a tap mid-delivery.
    const std::vector<CFMachPortRef> taps = Taps();
    for (CFMachPortRef tap : taps)
        tap->Retain();
    for (CFMachPortRef tap : taps) {
        // The mask is tested at the bit whose position is the event type's number.
        if (tap->valid && tap->enabled && tap->source && (tap->mask & (CGEventMask(1) << event.type)))
            tap->callback(nullptr, event.type, &event, tap->userInfo);
    }
    for (CFMachPortRef tap : taps)
        tap->Release();
}

}

OpaqueCFMachPort::OpaqueCFMachPort(CGEventMask eventMask, CGEventTapCallBack tapCallback, void* info)
    : Object(CFMachPortGetTypeID())
    , mask(eventMask)
    , callback(tapCallback)
    , userInfo(info)
{
}

OpaqueCFMachPort::~OpaqueCFMachPort()
{
    auto& taps = Taps();
    taps.erase(std::remove(taps.begin(), taps.end(), this), taps.end());
}

CFTypeID CFMachPortGetTypeID()
{
    static const CFTypeID type = standin::cf::RegisterType("CFMachPort");
    return type;
}

CFMachPortRef CGEventTapCreate(CGEventTapLocation location, CGEventTapPlacement placement, CGEventTapOptions,
    CGEventMask eventsOfInterest, CGEventTapCallBack callback, void* userInfo)
{
    // Only the session location is accepted, and a null callback is refused.
    if (location != kCGSessionEventTap || !callback)
        return nullptr;
    auto* tap = new OpaqueCFMachPort(eventsOfInterest, callback, userInfo); // freed by its last CFRelease
    auto& taps = Taps();
    // Head placement puts the tap first, so it sees events before those already listed.
    taps.insert(placement == kCGHeadInsertEventTap ? taps.begin() : taps.end(), tap);
    return tap;
}

void CGEventTapEnable(CFMachPortRef tap, bool enable)
{
    if (CFMachPortRef live = LiveTap(tap))
        live->enabled = enable;
}

bool CGEventTapIsEnabled(CFMachPortRef tap)
{
    CFMachPortRef live = LiveTap(tap);
    return live && live->enabled;
}

CGEventFlags CGEventGetFlags(CGEventRef event)
{
    return event ? event->flags : 0;
}

std::int64_t CGEventGetIntegerValueField(CGEventRef event, CGEventField field)
{
    // Only the button-number field is stored; every other field reads 0.
    return event && field == kCGMouseEventButtonNumber ? event->button : 0;
}

CFRunLoopSourceRef CFMachPortCreateRunLoopSource(CFAllocatorRef, CFMachPortRef port, CFIndex)
{
    CFMachPortRef live = LiveTap(port);
    // A port gets at most one source, and an invalidated port gets none.
    if (!live || !live->valid || live->source)
        return nullptr;
    // Presses are handed to the taps directly; the source stands for the port on the loop.
    live->source = standin::cf::CreateSignalSource();
    return live->source;
}

void CFMachPortInvalidate(CFMachPortRef port)
{
    // Invalidation cannot be undone; the tap stays listed until its last release.
    if (CFMachPortRef live = LiveTap(port))
        live->valid = false;
}

Boolean CFMachPortIsValid(CFMachPortRef port)
{
    CFMachPortRef live = LiveTap(port);
    return live && live->valid;
}

namespace standin::toolkit {

bool IsEventTapCallPresent(EventTapCall call)
{
    return Present()[std::size_t(call)].load();
}

void SetEventTapCallPresent(EventTapCall call, bool present)
{
    Present()[std::size_t(call)].store(present);
}

// Each classic modifier bit present maps to one event flag; bits without a mapping are dropped.
CGEventFlags EventFlagsForModifiers(UInt32 modifiers)
{
    CGEventFlags flags = 0;
    if (modifiers & alphaLock)
        flags |= kCGEventFlagMaskAlphaShift;
    if (modifiers & shiftKey)
        flags |= kCGEventFlagMaskShift;
    if (modifiers & controlKey)
        flags |= kCGEventFlagMaskControl;
    if (modifiers & optionKey)
        flags |= kCGEventFlagMaskAlternate;
    if (modifiers & cmdKey)
        flags |= kCGEventFlagMaskCommand;
    return flags;
}

bool PressMouseButton(UInt32 button, Point where, UInt32 modifiers, bool elsewhere)
{
    OpaqueCGEvent event { TypeForButton(button), EventFlagsForModifiers(modifiers), button };
    DeliverToTaps(event);
    // Taps still saw the press, but a press elsewhere never reaches a window and returns false.
    if (elsewhere)
        return false;
    WindowRef window = nullptr;
    // Only a point in a window's content region is pressed; title bars and empty desktop return
    // false.
    if (FindWindow(where, &window) != inContent)
        return false;
    PressAtPoint(where, modifiers);
    return true;
}

std::size_t LiveEventTapCount()
{
    // Counts every listed tap, including disabled and invalidated ones not yet released.
    return Taps().size();
}

}
