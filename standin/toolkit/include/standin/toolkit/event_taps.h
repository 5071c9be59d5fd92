#pragma once
// Core Graphics event taps, as far as a listen-only mouse tap needs them. A tap sees every mouse
// press injected into this process (standin::toolkit::PressMouseButton, or 'Wbtn' over the process
// socket) before the windows do; its callback runs on the thread that delivers the press, once the
// tap's run-loop source has been made, while the tap is enabled and valid. Main thread only.

#include "standin/toolkit/types.h"

#include <standin/cf.h>

#include <cstdint>

struct OpaqueCFMachPort;
using CFMachPortRef = OpaqueCFMachPort*;
struct OpaqueCGEvent;
using CGEventRef = OpaqueCGEvent*;
struct OpaqueCGEventTapProxy;
using CGEventTapProxy = OpaqueCGEventTapProxy*;

using CGEventType = UInt32;
using CGEventMask = std::uint64_t;
using CGEventFlags = std::uint64_t;
using CGEventTapCallBack = CGEventRef (*)(CGEventTapProxy proxy, CGEventType type, CGEventRef event, void* userInfo);

enum CGEventTapLocation : UInt32 {
    kCGHIDEventTap = 0,
    kCGSessionEventTap = 1,
    kCGAnnotatedSessionEventTap = 2,
};
enum CGEventTapPlacement : UInt32 {
    kCGHeadInsertEventTap = 0,
    kCGTailAppendEventTap = 1,
};
enum CGEventTapOptions : UInt32 {
    kCGEventTapOptionDefault = 0,
    kCGEventTapOptionListenOnly = 1,
};
enum CGEventField : UInt32 {
    kCGMouseEventButtonNumber = 3,
};
enum : CGEventType {
    kCGEventLeftMouseDown = 1,
    kCGEventRightMouseDown = 3,
    kCGEventOtherMouseDown = 25,
};
inline constexpr CGEventMask kCGEventMaskForAllEvents = ~CGEventMask(0);

// Flags of the modifier keys held with an event.
inline constexpr CGEventFlags kCGEventFlagMaskAlphaShift = 1ull << 16;
inline constexpr CGEventFlags kCGEventFlagMaskShift = 1ull << 17;
inline constexpr CGEventFlags kCGEventFlagMaskControl = 1ull << 18;
inline constexpr CGEventFlags kCGEventFlagMaskAlternate = 1ull << 19;
inline constexpr CGEventFlags kCGEventFlagMaskCommand = 1ull << 20;

// A tap of this session (kCGSessionEventTap only; other locations give null). The port is owned by
// the caller.
CFMachPortRef CGEventTapCreate(CGEventTapLocation location, CGEventTapPlacement placement, CGEventTapOptions options,
    CGEventMask eventsOfInterest, CGEventTapCallBack callback, void* userInfo);
void CGEventTapEnable(CFMachPortRef tap, bool enable);
bool CGEventTapIsEnabled(CFMachPortRef tap);
CGEventFlags CGEventGetFlags(CGEventRef event);
std::int64_t CGEventGetIntegerValueField(CGEventRef event, CGEventField field);

CFTypeID CFMachPortGetTypeID();
// The source (owned by the caller) that the port's messages arrive through; one per port.
CFRunLoopSourceRef CFMachPortCreateRunLoopSource(CFAllocatorRef allocator, CFMachPortRef port, CFIndex order);
// The port receives nothing more.
void CFMachPortInvalidate(CFMachPortRef port);
Boolean CFMachPortIsValid(CFMachPortRef port);

namespace standin::toolkit {

// The calls a program weakly imports: on systems without them their address is null. Tests take
// them away (ours); every call is present by default.
enum class EventTapCall {
    kTapCreate,
    kTapEnable,
    kGetFlags,
    kGetIntegerValueField,
};
bool IsEventTapCallPresent(EventTapCall call);
void SetEventTapCallPresent(EventTapCall call, bool present);

// The event-tap flags for Carbon modifier bits (Caps Lock, shift, control, option, command).
CGEventFlags EventFlagsForModifiers(UInt32 modifiers);

// A mouse-button press in this session: `button` is the system's number (0 primary, 1 secondary,
// 2 and up the others). Every tap sees it first; then, unless it happened `elsewhere` (in another
// application), the visible window under the global point gets the click. True when a window of
// this process took it.
bool PressMouseButton(UInt32 button, Point where, UInt32 modifiers, bool elsewhere);
// Taps made and not yet freed.
std::size_t LiveEventTapCount();

}
