#pragma once
// The quit Apple event, kept apart from the toolkit's headers.

#include <functional>

void InstallQuitEventHandler(std::function<void()> quit);
