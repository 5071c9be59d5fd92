#pragma once
// Mouse events sent to the application target, as the wheel receives a click.

#include "standin/events.h"

#include <optional>

namespace relay_test {

// Sends one mouse event of `kind`, with the mouse location parameter when one is given.
inline void SendMouseEvent(EventKind kind, std::optional<HIPoint> where)
{
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassMouse, kind, 0, kEventAttributeNone, &event);
    if (where)
        SetEventParameter(event, kEventParamMouseLocation, typeHIPoint, sizeof *where, &*where);
    SendEventToEventTarget(event, GetApplicationEventTarget());
    ReleaseEvent(event);
}

}
