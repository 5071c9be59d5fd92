#pragma once
// Text boxes and flat pop-up menus (a text followed by small pop-up arrows), drawn and measured
// in Core Graphics coordinates over the theme text functions, and tracking of clicks on such
// drawn items.

#include <standin/toolkit.h>

// The item TrackControlRect is tracking while the mouse is inside its rectangle, else null.
extern void* sCurrentlyTracking;

// The rectangle the text takes inside `bounds`. Without wrapping the text is truncated to the
// width, and when it was cut the caller's reference is released and replaced by the shortened copy.
CGRect TextBoxBounds(CFStringRef& text, ThemeFontID font, ThemeDrawState state, Boolean wrapToWidth,
    const CGRect& bounds, SInt16 justification);
// Measures like TextBoxBounds (the caller's text is never replaced) and draws there into the
// context, or into the current port when there is none and drawWithoutContext is true.
CGRect DrawTextBox(CFStringRef text, ThemeFontID font, ThemeDrawState state, Boolean wrapToWidth,
    const CGRect& bounds, SInt16 justification, CGContextRef context, bool drawWithoutContext);
// Pops the menu up at `where` (view coordinates) with `currentItem` checked meanwhile; the item
// chosen, 0 for none.
UInt16 TrackFlatPopupMenu(MenuRef menu, const CGPoint& where, UInt16 currentItem, ControlRef view);
// Tracks a press at `where` inside `rect` (view coordinates) until release; whether it ended inside.
bool TrackControlRect(void* item, ControlRef view, const CGRect& rect, const CGPoint& where, UInt16 modifiers);
// The arrows' rectangle at the left of `rect`, centred vertically; drawn when there is a context.
CGRect DrawFlatPopupMenuWidget(ThemeDrawState state, const CGRect& rect, bool darkBackground, CGContextRef context);
// The text, truncated to fit, with the arrows 2 pixels after it; returns the arrows' rectangle.
CGRect DrawFlatPopupMenu(CFStringRef text, ThemeFontID font, ThemeDrawState state, const CGRect& rect,
    SInt16 justification, bool darkBackground, CGContextRef context);
