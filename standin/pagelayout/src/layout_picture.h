#pragma once
// What a layout window shows: the pasteboard with the document's spreads, their pages, the page
// items and the window's selection, through the window's scroll and zoom.

#include "standin/toolkit.h"

namespace standin::pagelayout {

// The window's content view draws the layout of the document that owns the window.
void InstallLayoutPicture(WindowRef window);

}
