#pragma once
// A mouse-down at a window point as the event under way, for code that reads the current event's
// window mouse location (a row deciding which cell a double-click was on).

#include <standin/events.h>
#include <standin/toolkit.h>

#include <functional>

namespace configtest {

// Runs `act` while a mouse-down at `where` (window coordinates) is the current event.
inline void WithClickAt(WindowRef window, HIPoint where, const std::function<void()>& act)
{
    static const std::function<void()>* running = nullptr;
    running = &act;
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassMouse, kEventMouseDown, GetCurrentEventTime(), kEventAttributeNone, &event);
    SetEventParameter(event, kEventParamWindowMouseLocation, typeHIPoint, sizeof where, &where);
    const EventTypeSpec spec { kEventClassMouse, kEventMouseDown };
    EventHandlerRef handler = nullptr;
    InstallEventHandler(GetWindowEventTarget(window),
        [](EventHandlerCallRef, EventRef, void*) -> OSStatus {
            (*running)();
            return noErr;
        },
        1, &spec, nullptr, &handler);
    SendEventToEventTarget(event, GetWindowEventTarget(window));
    RemoveEventHandler(handler);
    ReleaseEvent(event);
    running = nullptr;
}

}
