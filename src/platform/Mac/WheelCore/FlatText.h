#pragma once
// The label's text and flat pop-up drawing, and popping up its menu. Kept in this library until
// the shared text-box and flat pop-up functions exist; same arguments and results.

#include <standin/toolkit.h>

namespace Trelvo::flat {

// The rectangle the text takes in `bounds` (truncated to its width, centred vertically); draws it
// when `context` is given.
CGRect DrawTextBox(CFStringRef text, ThemeFontID font, ThemeDrawState state, const CGRect& bounds,
    SInt16 justification, CGContextRef context);
// The text followed 2 points further by small pop-up arrows; returns the arrows' rectangle.
CGRect DrawFlatPopupMenu(CFStringRef text, ThemeFontID font, ThemeDrawState state, const CGRect& rect,
    SInt16 justification, CGContextRef context);
// Pops the menu up at `where` (the view's coordinates) with `currentItem` checked; the item
// chosen, 0 for none. No check mark is left behind.
UInt16 TrackFlatPopupMenu(MenuRef menu, const CGPoint& where, UInt16 currentItem, ControlRef view);

}
