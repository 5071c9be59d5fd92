#pragma once
// The outline of an icon as a region: its opaque pixels where it is plotted.

#include "standin/icons.h"
#include "standin/toolkit/mouse.h"

// Replaces the region by the icon's opaque pixels plotted into the rectangle (as PlotIconRef
// places them); an invalid icon empties it and answers invalidIconRefErr.
OSErr IconRefToRgn(RgnHandle region, const Rect* iconRect, IconAlignmentType align, IconServicesUsageFlags usage,
    IconRef icon);
