#pragma once
// Event targets for the objects that own them (windows, views, menus). A target passes events
// nobody handled on to its parent; the parent is held weakly, so a disposed window never
// receives events from a control that outlived it.

#include "standin/events.h"

#include <memory>

namespace standin::events {

using TargetHandle = std::shared_ptr<OpaqueEventTargetRef>;

TargetHandle NewTarget();
void SetParent(EventTargetRef target, EventTargetRef parent);
EventTargetRef GetParent(EventTargetRef target);
// A weak handle on a target, for holders that must not outlive it unknowingly.
std::weak_ptr<OpaqueEventTargetRef> WeakTarget(EventTargetRef target);
// Drops every handler of the target; its owner is going away.
void RemoveAllHandlers(EventTargetRef target);
// Number of handlers installed on the target, for tests.
std::size_t HandlerCount(EventTargetRef target);

}
