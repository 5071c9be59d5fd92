#pragma once
// The user input a thread is handling. GetCurrentEvent answers the user input event being handled,
// as on the modelled system, not the events sent meanwhile to carry it out (a control's hit, the
// command of a chosen menu item): the toolkit names a click's mouse-down here while it tracks the
// click and the menus it opens. Outside such a scope GetCurrentEvent answers the innermost event
// being sent.

#include "standin/events.h"

#include <memory>

namespace standin::events {

namespace detail {
struct CurrentEventScope;
}

// While it lives, GetCurrentEvent on this thread answers `event` (retained meanwhile); scopes nest,
// the innermost answering. Made and ended on one thread, innermost first.
class HandlingInput {
public:
    explicit HandlingInput(EventRef event);
    ~HandlingInput();
    HandlingInput(const HandlingInput&) = delete;
    HandlingInput& operator=(const HandlingInput&) = delete;

private:
    std::unique_ptr<detail::CurrentEventScope> mScope;
};

}
