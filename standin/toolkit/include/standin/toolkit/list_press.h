#pragma once
// A person's presses on a list control ('datb') at a point, as clicks in a window reach it
// (ClickInWindow, HIViewClick): the point is hit-tested into the header strip, a cell or the empty
// part, and the cell's press runs as BrowserPressCell's does.

#include "standin/toolkit/databrowser.h"

namespace standin::toolkit {

// Where a point in the list's own coordinates lands: the header strip, a cell the control shows
// (display row, column index), the empty part below the rows or right of the columns, or outside.
struct BrowserPlace {
    enum Part { kOutside, kHeader, kCell, kEmpty };
    Part part = kOutside;
    DataBrowserTableViewRowIndex row = 0;
    DataBrowserTableViewColumnIndex column = 0;
};
BrowserPlace BrowserPlaceAt(ControlRef browser, CGPoint local);
// A person's press at a point in the list's own coordinates, then the scripted mouse steps: on a
// cell as BrowserPressCell, but at that point (a click count above 1 is a double-click); below the
// rows it ends editing and empties the selection (unless the flags refuse it). Clicks in a window
// reach lists this way. False for a point outside the list.
bool BrowserPressAt(ControlRef browser, CGPoint local, UInt32 modifiers, UInt32 clickCount = 1);
// The global point in the middle of a cell the list shows (display row, column index), where a
// person presses it; false when the list shows no such cell.
bool BrowserCellCentre(ControlRef browser, DataBrowserTableViewRowIndex row, DataBrowserTableViewColumnIndex column,
    Point* global);

}
