/*
 * Draws a label's theme text and a flat pop-up indicator, and pops up the attribute menu.
 * DrawTextBox truncates a copy of the text to the box width, measures it and places it by
 * justification. It draws only when given a context, so a null context turns it into a pure
 * measurement. DrawFlatPopupMenu keeps room for the arrows, draws the text through DrawTextBox and
 * puts the arrows just after where the text really ends. TrackFlatPopupMenu converts the point to
 * global coordinates and checks the current item only while the menu is up.
 */
#include "FlatText.h"

#include <cmath>

namespace Trelvo::flat {

namespace {

// Size of the two-triangle pop-up indicator in points.
constexpr CGFloat kArrowsWidth = 7;
constexpr CGFloat kArrowsHeight = 11;

}

CGRect DrawTextBox(CFStringRef text, ThemeFontID font, ThemeDrawState state, const CGRect& bounds,
    SInt16 justification, CGContextRef context)
{
    // No text gives a zero-width rectangle at the box's left edge with the box's full height.
    if (!text)
        return CGRectMake(bounds.origin.x, bounds.origin.y, 0, bounds.size.height);
    // Truncation edits the string in place, so it works on a mutable copy, released before
    // returning.
    CFMutableStringRef copy = CFStringCreateMutableCopy(nullptr, 0, text);
    TruncateThemeText(copy, font, state, SInt16(bounds.size.width), truncEnd, nullptr);
    Point size { 0, SInt16(bounds.size.width) };
    SInt16 baseline = 0;
    GetThemeTextDimensions(copy, font, state, false, &size, &baseline);
    // The measured text width is in size.h and its height in size.v.
    const CGFloat w = size.h;
    const CGFloat h = size.v;
    CGFloat x = bounds.origin.x;
    if (justification == teFlushRight)
        x = bounds.origin.x + bounds.size.width - w;
    else if (justification == teCenter)
        x = bounds.origin.x + bounds.size.width * 0.5 - int(w) / 2;
    const CGFloat y = bounds.origin.y + bounds.size.height * 0.5 - int(h) / 2;
    const CGRect r = CGRectMake(x, y, w, h);
    if (context) {
        // The theme call takes an integer Rect, so the placed rectangle is truncated to whole
        // points.
        const Rect box { SInt16(r.origin.y), SInt16(r.origin.x), SInt16(r.origin.y + r.size.height),
            SInt16(r.origin.x + r.size.width) };
        DrawThemeTextBox(copy, font, state, false, &box, justification, context);
    }
    CFRelease(copy);
    return r;
}

CGRect DrawFlatPopupMenu(CFStringRef text, ThemeFontID font, ThemeDrawState state, const CGRect& rect,
    SInt16 justification, CGContextRef context)
{
    CGRect textBox = rect;
    // Keeps room for the arrows plus a 2-point gap so the truncated text never runs under them.
    textBox.size.width -= kArrowsWidth + 2.0;
    const CGRect t = DrawTextBox(text, font, state, textBox, justification, context);
    // The arrows follow the text's measured end rather than the box's end, so short left-justified
    // text has its arrows right after it; vertically they are centred in the whole rectangle.
    const CGRect arrows = CGRectMake(t.origin.x + t.size.width + 2.0,
        rect.origin.y + rect.size.height * 0.5 - kArrowsHeight * 0.5, kArrowsWidth, kArrowsHeight);
    if (context) {
        // Two small triangles, one up and one down, in the text's colour.
        const CGFloat grey = state == kThemeStateActive ? 0.0 : 0.5;
        CGContextSetRGBFillColor(context, grey, grey, grey, 1.0);
        // Rows of shrinking width make each triangle.
        for (int row = 0; row < 4; ++row) {
            // Row 0 has inset 3 and width 7 − 6 = 1; row 3 has inset 0 and width 7. Rows counted
            // from the top make the upper triangle point up, and rows counted from the bottom make
            // the lower one point down. With a height of 11, three blank rows separate the two
            // triangles.
            const CGFloat inset = 3 - row;
            const CGFloat width = arrows.size.width - 2 * inset;
            CGContextFillRect(context, CGRectMake(arrows.origin.x + inset, arrows.origin.y + row, width, 1));
            CGContextFillRect(context,
                CGRectMake(arrows.origin.x + inset, arrows.origin.y + arrows.size.height - 1 - row, width, 1));
        }
    }
    return arrows;
}

UInt16 TrackFlatPopupMenu(MenuRef menu, const CGPoint& where, UInt16 currentItem, ControlRef view)
{
    HIPoint global = where;
    // Without a valid view the point is taken as already global.
    if (IsValidControlHandle(view))
        HIPointConvert(&global, kHICoordSpaceView, view, kHICoordSpace72DPIGlobal, nullptr);
    const SInt16 h = SInt16(std::trunc(global.x));
    const SInt16 v = SInt16(std::trunc(global.y));
    CheckMenuItem(menu, currentItem, true);
    SInt32 markColumn = 0;
    GetThemeMetric(kThemeMetricMenuMarkColumnWidth, &markColumn);
    // Moving the menu left by the mark column's width lines the item text up with the point
    // instead of the check mark.
    const SInt32 chosen = PopUpMenuSelect(menu, v, SInt16(h - markColumn), currentItem);
    CheckMenuItem(menu, currentItem, false);
    // The low 16 bits of the result hold the item number, 0 when nothing was chosen.
    return UInt16(chosen & 0xFFFF);
}

}
