#pragma once
// Apple events and the event manager cannot share a source file; the quit handler lives apart.

#include <functional>

namespace pref_pane_host {

void InstallQuitHandler(std::function<void()> quit);

}
