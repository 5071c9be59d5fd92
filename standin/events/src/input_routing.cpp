/*
 * Two process-wide atomic hooks, the router and the mouse decorator, are read each time they are
 * used, so either may be swapped or cleared at any time. RouteStandardInput, installed on the
 * application target, passes only the listed mouse and raw key kinds to the router. PostUserInput
 * builds a user event from a MouseInput or KeyInput and posts it to the main queue at standard
 * priority. HandleUserInput builds the same mouse event and sends it straight to the event
 * dispatcher target instead.
 */
#include "event_internal.h"
#include "standin/input_routing.h"

#include <atomic>

namespace standin::events {

namespace {

std::atomic<InputRouter>& Router()
{
    static std::atomic<InputRouter> router {nullptr};
    return router;
}

std::atomic<MouseInputDecorator>& Decorator()
{
    static std::atomic<MouseInputDecorator> decorator {nullptr};
    return decorator;
}

// Raw modifier changes are not routed; they reach only the handlers that registered for them.
bool IsRoutedKind(EventRef event)
{
    const EventKind kind = GetEventKind(event);
    switch (GetEventClass(event)) {
    case kEventClassMouse:
        return kind == kEventMouseDown || kind == kEventMouseUp || kind == kEventMouseMoved || kind == kEventMouseDragged
            || kind == kEventMouseWheelMoved;
    case kEventClassKeyboard:
        return kind == kEventRawKeyDown || kind == kEventRawKeyRepeat || kind == kEventRawKeyUp;
    }
    return false;
}

EventRef NewUserEvent(EventClass eventClass, EventKind kind)
{
    EventRef event = nullptr;
    CreateEvent(nullptr, eventClass, kind, GetCurrentEventTime(), kEventAttributeUserEvent, &event);
    return event;
}

OSStatus Post(EventRef event)
{
    // The queue takes its own reference on success, so the event stays alive until dispatch after
    // this release. On a failed post, this release is the last one and frees the event.
    const OSStatus status = PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard);
    ReleaseEvent(event);
    return status;
}

}

void SetInputRouter(InputRouter router) { Router().store(router); }
void SetMouseInputDecorator(MouseInputDecorator decorator) { Decorator().store(decorator); }

namespace detail {

// Installed first on the application target; a router sending an event on to a window with
// kEventTargetDontPropagate never comes back here.
OSStatus RouteStandardInput(EventHandlerCallRef, EventRef event, void*)
{
    const InputRouter router = Router().load();
    // With no router, or for a kind outside the routed set, the event is left unhandled for this
    // handler.
    if (!router || !IsRoutedKind(event))
        return eventNotHandledErr;
    return router(event);
}

}

namespace {

// The mouse input as a user event, as it arrives at the process; null for a kind that is not input.
EventRef NewMouseInput(const MouseInput& input)
{
    switch (input.kind) {
    case kEventMouseDown:
    case kEventMouseUp:
    case kEventMouseMoved:
    case kEventMouseDragged:
    case kEventMouseWheelMoved:
        break;
    default:
        return nullptr;
    }
    EventRef event = NewUserEvent(kEventClassMouse, input.kind);
    SetEventParameter(event, kEventParamMouseLocation, typeQDPoint, sizeof input.where, &input.where);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof input.modifiers, &input.modifiers);
    // A wheel event carries axis and delta instead of button and click count. The struct fields
    // that do not belong to the kind are ignored.
    if (input.kind == kEventMouseWheelMoved) {
        SetEventParameter(event, kEventParamMouseWheelAxis, typeMouseWheelAxis, sizeof input.wheelAxis, &input.wheelAxis);
        SetEventParameter(event, kEventParamMouseWheelDelta, typeSInt32, sizeof input.wheelDelta, &input.wheelDelta);
    } else {
        SetEventParameter(event, kEventParamMouseButton, typeMouseButton, sizeof input.button, &input.button);
        SetEventParameter(event, kEventParamClickCount, typeUInt32, sizeof input.clickCount, &input.clickCount);
    }
    // The decorator runs after every standard parameter is set, so it can read the location to
    // find the window under it.
    if (const MouseInputDecorator decorate = Decorator().load())
        decorate(event);
    return event;
}

}

OSStatus PostUserInput(const MouseInput& input)
{
    EventRef event = NewMouseInput(input);
    return event ? Post(event) : paramErr;
}

OSStatus HandleUserInput(const MouseInput& input)
{
    EventRef event = NewMouseInput(input);
    if (!event)
        return paramErr;
    // The dispatcher target's parent is the application target, so this follows the same handler
    // order as an untargeted event taken from the queue. The dispatcher's own handlers may take
    // the event before the router sees it.
    const OSStatus status = SendEventToEventTarget(event, GetEventDispatcherTarget());
    ReleaseEvent(event);
    return status;
}

OSStatus PostUserInput(const KeyInput& input)
{
    // A modifiers-changed event carries only kEventParamKeyModifiers; the key code, character and
    // keyboard type are ignored.
    if (input.kind == kEventRawKeyModifiersChanged) {
        EventRef event = NewUserEvent(kEventClassKeyboard, input.kind);
        SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof input.modifiers, &input.modifiers);
        return Post(event);
    }
    if (input.kind != kEventRawKeyDown && input.kind != kEventRawKeyRepeat && input.kind != kEventRawKeyUp)
        return paramErr;
    EventRef event = NewUserEvent(kEventClassKeyboard, input.kind);
    SetEventParameter(event, kEventParamKeyCode, typeUInt32, sizeof input.keyCode, &input.keyCode);
    // The character is stored as a single typeChar byte.
    SetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, sizeof input.character, &input.character);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof input.modifiers, &input.modifiers);
    SetEventParameter(event, kEventParamKeyboardType, typeUInt32, sizeof input.keyboardType, &input.keyboardType);
    return Post(event);
}

}
