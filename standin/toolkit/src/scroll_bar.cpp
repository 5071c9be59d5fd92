/*
 * Derives a scroll bar's thumb geometry from its frame alone. The bar is horizontal when it is
 * wider than it is tall. The thumb is square, with a side equal to the bar's thickness, and its
 * travel is the track length less the thumb length, never below zero. ScrollBarThumbBounds maps
 * the value to a thumb rectangle, and DraggedScrollBarValue maps a drag distance in pixels back to
 * a value.
 */
#include "internal.h"

#include "standin/toolkit/scroll_bar.h"

#include <algorithm>
#include <cmath>

using namespace standin::toolkit::detail;

namespace standin::toolkit {

namespace {

SInt32 ThumbLength(ControlRef bar)
{
    return SInt32(std::lround(IsHorizontalScrollBar(bar) ? bar->frame.size.height : bar->frame.size.width));
}

SInt32 TrackLength(ControlRef bar)
{
    return SInt32(std::lround(IsHorizontalScrollBar(bar) ? bar->frame.size.width : bar->frame.size.height));
}

}

// A bar with equal sides counts as vertical.
bool IsHorizontalScrollBar(ControlRef bar) { return bar->frame.size.width > bar->frame.size.height; }

SInt32 ScrollBarThumbTravel(ControlRef bar) { return std::max<SInt32>(0, TrackLength(bar) - ThumbLength(bar)); }

// For a vertical bar 16 by 116 with min 0, max 50 and value 25: the travel is 100, the offset 50,
// and the thumb spans top + 50 to top + 66. Values outside the range are clamped to the ends.
Rect ScrollBarThumbBounds(ControlRef bar)
{
    Rect bounds {};
    GetControlBounds(bar, &bounds);
    const double range = double(bar->maximum - bar->minimum);
    const double fraction = range > 0 ? std::clamp(double(bar->value - bar->minimum) / range, 0.0, 1.0) : 0.0;
    const SInt16 offset = SInt16(std::lround(fraction * ScrollBarThumbTravel(bar)));
    const SInt16 length = SInt16(ThumbLength(bar));
    if (IsHorizontalScrollBar(bar)) {
        bounds.left = SInt16(bounds.left + offset);
        bounds.right = SInt16(bounds.left + length);
    } else {
        bounds.top = SInt16(bounds.top + offset);
        bounds.bottom = SInt16(bounds.top + length);
    }
    return bounds;
}

// Scales the pixels by range over travel, adds the result to startValue, rounds, and clamps to the
// range. With a travel of 100 and a range of 50, a drag of 30 from 10 gives 25. Zero travel keeps
// startValue, clamped.
SInt32 DraggedScrollBarValue(ControlRef bar, SInt32 startValue, SInt32 pixels)
{
    const SInt32 travel = ScrollBarThumbTravel(bar);
    const double range = double(bar->maximum - bar->minimum);
    const double moved = travel > 0 ? double(pixels) * range / travel : 0.0;
    return SInt32(std::clamp<double>(std::lround(startValue + moved), double(bar->minimum), double(bar->maximum)));
}

}
