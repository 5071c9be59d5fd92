/*
 * Maps a small fixed set of theme brushes, and one text colour, to RGB values. It applies them to
 * a Core Graphics context, or to a pen that PaintRect later fills with in the current port. Any
 * brush or text colour outside that set fails with paramErr and changes nothing. A separate flag
 * sets the answer that every run-time lookup query returns.
 */
#include "standin/toolkit/theme_brushes.h"

#include <optional>

namespace {

struct Colour {
    CGFloat r, g, b;
};

// Brushes not listed here give no colour, which the callers report as paramErr.
std::optional<Colour> BrushColour(ThemeBrush brush)
{
    switch (brush) {
    case kThemeBrushBlack:
        return Colour { 0, 0, 0 };
    case kThemeBrushSecondaryHighlightColor:
        return Colour { 0.83, 0.83, 0.83 };
    case kThemeBrushAlternatePrimaryHighlightColor:
        return Colour { 0.22, 0.46, 0.84 };
    // Header bands of grouped lists: normal, and pressed (darker); dark text stays legible on both.
    case 47:
        return Colour { 0.64, 0.68, 0.76 };
    case 45:
        return Colour { 0.52, 0.56, 0.66 };
    }
    return std::nullopt;
}

std::optional<RGBColor> TextColour(ThemeTextColor color)
{
    if (color == kThemeTextColorListView)
        return RGBColor { 0x1111, 0x2222, 0x3333 };
    return std::nullopt;
}

// The pen lasts between calls. It starts black and changes only when SetThemePen gets a known
// brush.
Colour g_pen { 0, 0, 0 };
// One flag for every lookup: the queried name is not consulted.
bool g_lookupsMissing = false;

}

OSStatus HIThemeSetFill(ThemeBrush brush, void*, CGContextRef context, HIThemeOrientation)
{
    const auto colour = BrushColour(brush);
    if (!colour || !context)
        return paramErr;
    CGContextSetRGBFillColor(context, colour->r, colour->g, colour->b, 1);
    return noErr;
}

OSStatus SetThemePen(ThemeBrush brush, SInt16, Boolean)
{
    const auto colour = BrushColour(brush);
    if (!colour)
        return paramErr;
    // An unknown brush returns before this line, so a failing call leaves the previous pen in
    // place.
    g_pen = *colour;
    return noErr;
}

void PaintRect(const Rect* rect)
{
    CGContextRef port = standin::graphics::CurrentPort();
    if (!port || !rect)
        return;
    // Saving and restoring keeps the pen colour from becoming the port's fill colour for later
    // drawing.
    CGContextSaveGState(port);
    CGContextSetRGBFillColor(port, g_pen.r, g_pen.g, g_pen.b, 1);
    // The QuickDraw rect becomes an origin and size, for example {top 10, left 20, bottom 30,
    // right 60} gives x 20, y 10, width 40, height 20.
    CGContextFillRect(port, CGRectMake(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
    CGContextRestoreGState(port);
}

OSStatus GetThemeTextColor(ThemeTextColor color, SInt16, Boolean, RGBColor* outColor)
{
    const auto colour = TextColour(color);
    if (!colour || !outColor)
        return paramErr;
    *outColor = *colour;
    return noErr;
}

OSStatus HIThemeSetTextFill(ThemeTextColor color, void*, CGContextRef context, HIThemeOrientation)
{
    const auto colour = TextColour(color);
    if (!colour || !context)
        return paramErr;
    // The 16-bit components are scaled to Core Graphics' 0 to 1 range, so 0x3333 becomes 0.2.
    CGContextSetRGBFillColor(context, colour->red / 65535.0, colour->green / 65535.0, colour->blue / 65535.0, 1);
    return noErr;
}

namespace standin::toolkit {

bool RunTimeLookupPresent(const char*) { return !g_lookupsMissing; }
void ReportRunTimeLookupsMissing(bool missing) { g_lookupsMissing = missing; }

}
