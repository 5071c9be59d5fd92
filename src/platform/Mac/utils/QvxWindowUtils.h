#pragma once
// Frameless overlay windows.

#include <standin/toolkit.h>

namespace qvx {

// A frameless window (window definition kWindowSimpleProc); null when it cannot be made.
WindowRef CreateOverlayWindow(WindowAttributes attributes, Rect bounds, WindowClass windowClass);

}
