/*
 * Cell drawing helpers that choose the theme state from the control's activity, place square
 * icons, flip y across the control's height, and paint the selection band. Icon and band drawing
 * use a CoreGraphics or HITheme path when one is available, and a QuickDraw path otherwise.
 */
#include "databrowser/DBxDrawing.h"

#include "databrowser/DBxItem.h"

#include <algorithm>

namespace DBx {

ThemeDrawState DrawState(const DataBrowser& browser)
{
    return IsControlActive(browser.GetControl()) ? kThemeStateActive : kThemeStateInactive;
}

CGRect IconBounds(const CGRect& rect, SInt16 justification)
{
    // The icon is a square of the cell's shorter side. A cell at x 10 that is 100 wide and 16 high
    // gives side 16, placed at x 94 for -1, x 52 for 1, and x 10 otherwise.
    const CGFloat side = std::min(rect.size.width, rect.size.height);
    CGFloat x = rect.origin.x;
    if (justification == -1)
        x = rect.origin.x + rect.size.width - side;
    else if (justification == 1)
        x = rect.origin.x + rect.size.width / 2 - side / 2;
    return CGRectMake(x, rect.origin.y, side, side);
}

CGRect DrawIcon(IconRef icon, const CGRect& rect, SInt16 justification, IconTransformType transform,
    const RGBColor* labelColor, CGContextRef context)
{
    const CGRect bounds = IconBounds(rect, justification);
    if (context) {
        PlotIconRefInContext(context, &bounds, kAlignAbsoluteCenter, transform, labelColor, kPlotIconRefNormalFlags, icon);
    } else {
        // Without a context, the bounds become a QuickDraw Rect in top, left, bottom, right order,
        // truncated to SInt16, and the transform and label colour go unused.
        const Rect port { SInt16(bounds.origin.y), SInt16(bounds.origin.x), SInt16(bounds.origin.y + bounds.size.height),
            SInt16(bounds.origin.x + bounds.size.width) };
        PlotIconRef(&port, kAlignAbsoluteCenter, kTransformNone, kIconServicesNormalUsageFlag, icon);
    }
    return bounds;
}

CGRect TransformContextAndBounds(ControlRef control, CGContextRef context, const CGRect& rect)
{
    HIRect bounds {};
    HIViewGetBounds(control, &bounds);
    const CGFloat height = bounds.size.height;
    // Maps y to height minus y: with height 200, a rect at y 10 that is 20 high becomes y 170. A
    // null context gets only the rect converted.
    if (context)
        CGContextConcatCTM(context, CGAffineTransform { 1, 0, 0, -1, 0, height });
    return CGRectMake(rect.origin.x, height - rect.origin.y - rect.size.height, rect.size.width, rect.size.height);
}

void DataBrowser::Item::DrawSelectionBand(ControlRef control, const CGRect& rect, CGContextRef context, ThemeBrush brush,
    SInt16 depth, Boolean colorDevice)
{
    // Brush 0 means choose by activity: the primary highlight when the control is active, the
    // secondary one when it is not.
    if (brush == 0)
        brush = IsControlActive(control) ? kThemeBrushAlternatePrimaryHighlightColor : kThemeBrushSecondaryHighlightColor;
    if (standin::toolkit::RunTimeLookupPresent("HIThemeSetFill")) {
        // Save and restore keep the theme fill from lasting beyond the band.
        CGContextSaveGState(context);
        HIThemeSetFill(brush, nullptr, context, kHIThemeOrientationNormal);
        CGContextFillRect(context, rect);
        CGContextRestoreGState(context);
        return;
    }
    SetThemePen(brush, depth, colorDevice);
    const Rect band { SInt16(rect.origin.y), SInt16(rect.origin.x), SInt16(rect.origin.y + rect.size.height),
        SInt16(rect.origin.x + rect.size.width) };
    PaintRect(&band);
    // This path leaves the context fill white and the QuickDraw pen back on the black brush.
    CGContextSetRGBFillColor(context, 1, 1, 1, 1);
    SetThemePen(kThemeBrushBlack, depth, colorDevice);
}

}
