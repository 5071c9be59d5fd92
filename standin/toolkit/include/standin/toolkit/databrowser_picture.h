#pragma once
// The list control's picture: background, alternating stripes (attribute 2), the selected rows'
// highlight (the secondary colour while the list is inactive), disclosure triangles on rows that
// answer property 4 (at the left, one triangle width per level), the standard cells drawn from item
// data, custom cells through the draw callback, the header with the column titles when the header
// has a height, and the frame unless 'brdr' says no. Tests compare colours at points of it.

#include "standin/toolkit/types.h"

namespace standin::toolkit {

// Colours as PixelAt answers them (0xAARRGGBB).
enum : UInt32 {
    kListBackgroundColour = 0xFFFFFFFF,
    kListStripeColour = 0xFFEDF3FE,
    kListHeaderColour = 0xFFE8E8E8,
    kListHeaderLineColour = 0xFF9A9A9A,
    kListPopUpArrowColour = 0xFF404040,
};

}
