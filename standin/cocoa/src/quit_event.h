#pragma once

#include <functional>

namespace standin::cocoa::detail {

// The quit Apple event runs `quit`.
void InstallQuitEvent(std::function<void()> quit);

}
