#pragma once

#include <functional>

namespace page_layout_host {

// Calls `quit` on the standard quit event.
void InstallQuitEventHandler(std::function<void()> quit);

}
