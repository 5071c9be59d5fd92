#pragma once

#include "databrowser/DBxDataBrowser.h"

namespace DBx {

// Drags every selected row of the control from a press at `start` (the control's coordinates). The
// image is the control's picture showing only the rows that joined the drag, placed so that the
// press stays on the same spot of it. True when the drag was tracked.
bool DragSelectedRows(DataBrowser& browser, ControlRef control, Point start);

}
