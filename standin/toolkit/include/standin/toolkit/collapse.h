#pragma once
// Collapsing a window into the Dock and expanding it: a state only (the window stays shown and drawn).

#include "standin/toolkit/windows.h"

OSStatus CollapseWindow(WindowRef window, Boolean collapse);
Boolean IsWindowCollapsed(WindowRef window);
