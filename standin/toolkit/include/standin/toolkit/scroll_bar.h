#pragma once
// Scroll bars ('sbar'): horizontal when wider than high. The thumb is a square as thick as the bar,
// placed along the track by value, minimum and maximum; the indicator part's region
// (GetControlRegion, kControlIndicatorPart) is the thumb.

#include "standin/toolkit/types.h"

namespace standin::toolkit {

inline constexpr SInt16 kScrollBarThickness = 15;

bool IsHorizontalScrollBar(ControlRef scrollBar);
// Pixels the thumb can travel along the track.
SInt32 ScrollBarThumbTravel(ControlRef scrollBar);
// The thumb in the window's content coordinates.
Rect ScrollBarThumbBounds(ControlRef scrollBar);
// The value a thumb drag gives: `startValue` moved in proportion to `pixels` along the track, clamped.
SInt32 DraggedScrollBarValue(ControlRef scrollBar, SInt32 startValue, SInt32 pixels);

}
