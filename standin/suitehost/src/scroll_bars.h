#pragma once
// The document windows' scroll bars, shared by the image editor's and the drawing application's views.

#include "standin/toolkit/types.h"

namespace standin::suitehost::detail {

// A horizontal bar along the content's bottom and a vertical one along its right edge, leaving the
// corner free; each ranges over its thumb's travel (one pixel, one unit), at 0.
void AddDocumentScrollBars(WindowRef window, ControlRef (&bars)[2]);
// The bar whose thumb holds the global point, or null.
ControlRef ThumbAt(WindowRef window, const ControlRef (&bars)[2], Point where);

}
