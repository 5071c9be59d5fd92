#pragma once
// A doer for one event class and kind chosen at construction, for events that have no doer class
// of their own. DoEvent may delete the object: nothing of it is used after DoEvent returns.

#include "standin/ppxui/event_doers.h"

namespace PPx {

class SpecificEventDoer : public EventDoer {
public:
    SpecificEventDoer(EventClass eventClass, EventKind kind) : EventDoer(eventClass, kind) { }

protected:
    virtual OSStatus DoEvent(SysCarbonEvent& ioEvent) = 0;

private:
    OSStatus Invoke(SysCarbonEvent& ioEvent) override { return DoEvent(ioEvent); }
};

}
