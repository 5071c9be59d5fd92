// Kept apart: the Apple event declarations clash with the event manager's.
#include "quit_event.h"

#include <standin/ae/receive.h>

namespace standin::cocoa::detail {

void InstallQuitEvent(std::function<void()> quit) { standin::ae::InstallQuitHandler(std::move(quit)); }

}
