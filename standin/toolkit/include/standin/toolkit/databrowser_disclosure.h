#pragma once
// The list's disclosure column: where the list draws container rows' disclosure triangles (one
// triangle width in per level). The first column until set; a property that is no column of the
// list means no triangles, for lists whose rows draw their own.

#include "standin/toolkit/databrowser.h"

OSStatus SetDataBrowserListViewDisclosureColumn(ControlRef browser, DataBrowserTableViewColumnID column,
    Boolean expandableRows);
OSStatus GetDataBrowserListViewDisclosureColumn(ControlRef browser, DataBrowserTableViewColumnID* outColumn,
    Boolean* outExpandableRows);
