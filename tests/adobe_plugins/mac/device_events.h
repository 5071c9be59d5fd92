#pragma once
// A device event posted to the main queue as the device bridge posts it: its short parameters,
// and for a ring step the amount.

#include "ZephrinInterface.h"

#include "standin/events.h"

#include <initializer_list>
#include <utility>

inline void PostDeviceEvent(EventKind kind, std::initializer_list<std::pair<EventParamName, SInt16>> shorts,
    SInt32 scale = 0)
{
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassZephrin, kind, 0, kEventAttributeUserEvent, &event);
    for (const auto& [name, value] : shorts)
        SetEventParameter(event, name, typeSInt16, sizeof value, &value);
    if (kind == kEventZephrinScroll)
        SetEventParameter(event, kEventParamZephrinScroll, typeSInt32, sizeof scale, &scale);
    PostEventToQueue(GetMainEventQueue(), event, kEventPriorityHigh);
    ReleaseEvent(event);
}
