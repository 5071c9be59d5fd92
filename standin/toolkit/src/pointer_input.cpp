/*
 * Handles pointer frames from the process socket and holds a process-wide point-conversion flag.
 * MoveMouseTo sets the cursor location and then posts a mouse-moved event to the main queue.
 * ClickElsewhere and CopyMouseDownToMonitor both send a mouse-down event straight to the event
 * monitor target. ServePointerInput registers one handler per frame kind; each handler reads a
 * global point and replies whether it was read.
 */
#include "internal.h"

#include "standin/process/socket.h"
#include "standin/toolkit/pointer_input.h"

#include <atomic>

namespace standin::toolkit {

namespace {

std::atomic<bool> g_pointConvertLinked { true };

void SendMouseDownToMonitor(bool withWindow, WindowRef window, Point global, UInt32 modifiers)
{
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassMouse, kEventMouseDown, GetCurrentEventTime(), kEventAttributeUserEvent, &event);
    const HIPoint where = CGPointMake(global.h, global.v);
    SetEventParameter(event, kEventParamMouseLocation, typeHIPoint, sizeof where, &where);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    if (withWindow)
        SetEventParameter(event, kEventParamWindowRef, typeWindowRef, sizeof window, &window);
    SendEventToEventTarget(event, GetEventMonitorTarget());
    ReleaseEvent(event);
}

// The payload must be exactly 4 bytes: h at offset 0 and v at offset 2, stored into Point's v, h
// order.
bool ReadPoint(const Frame& frame, Point& global)
{
    if (frame.payload.size() != 4)
        return false;
    global = Point { SInt16(GetU16(frame.payload.data() + 2)), SInt16(GetU16(frame.payload.data())) };
    return true;
}

// Encodes the reply as a 32-bit 1 when the point was read and acted on, otherwise 0.
Bytes Answer(bool taken)
{
    Bytes payload;
    PutU32(payload, taken ? 1 : 0);
    return payload;
}

}

void MoveMouseTo(Point global)
{
    // The location is set first so that it agrees with the location parameter of the event posted
    // below.
    SetMouseLocation(global);
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassMouse, kEventMouseMoved, GetCurrentEventTime(), kEventAttributeUserEvent, &event);
    const HIPoint where = CGPointMake(global.h, global.v);
    SetEventParameter(event, kEventParamMouseLocation, typeHIPoint, sizeof where, &where);
    const UInt32 modifiers = GetCurrentKeyModifiers();
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard);
    ReleaseEvent(event);
}

// The event carries a window parameter whose value is null, with the current modifiers.
void ClickElsewhere(Point global) { SendMouseDownToMonitor(true, nullptr, global, GetCurrentKeyModifiers()); }

bool HIPointConvertIsLinked() { return g_pointConvertLinked; }
void SetHIPointConvertLinked(bool linked) { g_pointConvertLinked = linked; }

void ServePointerInput()
{
    // Each frame names a global point and answers whether it was read.
    auto serve = [](FourCharCode kind, void (*act)(Point)) {
        // A malformed payload is still answered, with 0 and no action; each reply uses the
        // request's own kind.
        RegisterMessageKind(kind, [kind, act](Connection& connection, const Frame& frame) {
            Point global {};
            const bool taken = ReadPoint(frame, global);
            if (taken)
                act(global);
            connection.Send({ kind, Answer(taken) });
        });
    };
    serve(kMouseMoveFrame, MoveMouseTo);
    serve(kClickElsewhereFrame, ClickElsewhere);
}

namespace detail {

void CopyMouseDownToMonitor(WindowRef window, Point global, UInt32 modifiers)
{
    SendMouseDownToMonitor(true, window, global, modifiers);
}

}

}
