/*
 * Builds a region as the union of an icon's opaque rectangles at the given place and alignment; an
 * invalid icon still leaves the region empty.
 */
#include "standin/toolkit/icon_regions.h"

OSErr IconRefToRgn(RgnHandle region, const Rect* iconRect, IconAlignmentType align, IconServicesUsageFlags, IconRef icon)
{
    if (!region || !iconRect)
        return paramErr;
    SetEmptyRgn(region);
    if (!IsValidIconRef(icon))
        return invalidIconRefErr;
    RgnHandle run = NewRgn();
    for (const Rect& rect : standin::icons::OpaqueRects(icon, *iconRect, align)) {
        RectRgn(run, &rect);
        UnionRgn(region, run, region);
    }
    DisposeRgn(run);
    return noErr;
}
