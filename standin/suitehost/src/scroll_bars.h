#pragma once
// The document windows' scroll bars, shared by the image editor's and the drawing application's views.

#include "standin/events.h"
#include "standin/toolkit/types.h"

#include <string>

namespace standin::suitehost::detail {

// A horizontal bar along the content's bottom and a vertical one along its right edge, leaving the
// corner free; each ranges over its thumb's travel (one pixel, one unit), at 0.
void AddDocumentScrollBars(WindowRef window, ControlRef (&bars)[2]);
// The bar whose thumb holds the global point, or null.
ControlRef ThumbAt(WindowRef window, const ControlRef (&bars)[2], Point where);

struct WheelInput {
    Point where {};
    UInt32 modifiers = 0;
    UInt16 axis = 0;
    SInt32 delta = 0;
};
WheelInput ReadWheel(EventRef event);
// "wheel 500,400 axis 1 delta -1 mods 2048", as the windows log it.
std::string WheelText(const WheelInput& wheel);

}
