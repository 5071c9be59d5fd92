#pragma once
// The drag flavours and drop locations the wheel reads and writes, and reading them from item 1.

#include "wheel/DragWithinHandler.h"

#include <standin/toolkit.h>

#include <vector>

namespace wheel_drag {

inline constexpr FlavorType kRowFlavor = 'CoRv';
inline constexpr FlavorType kDragHandlerFlavor = 'Dw/i';
inline constexpr FlavorType kFileFlavor = 'hfs ';
inline constexpr FlavorType kURLFlavor = 'url ';

inline constexpr StandardDropLocation kOnSlot = 'W/IN';
inline constexpr StandardDropLocation kOnBody = 'BKGD';
inline constexpr StandardDropLocation kOutside = kDragStandardDropLocationUnknown;

inline constexpr SInt16 kOptionHeld = 0x0800;
inline constexpr ThemeCursor kCopyArrowCursor = 1;
inline constexpr ThemeCursor kNotAllowedCursor = 18;
inline constexpr ThemeCursor kPoofCursor = 22;

DragRef DragOf(PPx::SysCarbonEvent& event);
// Item 1's reference; 0 when the drag has no item.
DragItemRef FirstItem(DragRef drag);
std::vector<FlavorType> FlavorsOf(DragRef drag, DragItemRef item);
bool FromThisProgram(DragRef drag);
// An address flavour of a drag this process started; null otherwise.
const void* AddressIn(DragRef drag, DragItemRef item, FlavorType type);
// The handler of a drag that started in this wheel, or null.
DragWithinHandler* WheelDragOf(DragRef drag);
bool OptionHeld(DragRef drag);

}
