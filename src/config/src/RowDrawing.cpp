/*
 * Geometry for drawing rows of a data browser: the indent for a row at some hierarchy depth, a
 * rectangle spanning the browser's width less its scroll bar at a cell's height, and a rectangle
 * widened by 12 points on each side.
 */
#include "config/RowDrawing.h"

#include "standin/toolkit.h"

namespace {

SInt32 Metric(ThemeMetric metric)
{
    SInt32 value = 0;
    GetThemeMetric(metric, &value);
    return value;
}

}

UInt16 HierarchyIndent(UInt16 depth, bool withTriangle)
{
    // The triangle width is read from the theme once, on the first call, and reused after that.
    // Depth 2 with a triangle gives 20 plus that width; without one it gives 20.
    static const SInt32 triangle = Metric(kThemeMetricDisclosureTriangleWidth);
    return UInt16(depth * 10 + (withTriangle ? triangle : 0));
}

CGRect EntireRowBounds(const DBx::DataBrowser& browser, const CGRect& cell)
{
    static const SInt32 scrollBar = Metric(kThemeMetricScrollBarWidth);
    HIRect bounds {};
    HIViewGetBounds(browser.GetControl(), &bounds);
    // The row starts one point below the cell's top and keeps the cell's height. It is then inset
    // by 4 points on both sides.
    const CGRect row = CGRectMake(bounds.origin.x, cell.origin.y + 1.0, bounds.size.width - scrollBar, cell.size.height);
    return CGRectInset(row, 4.0, 0.0);
}

CGRect RmInset(const CGRect& rect)
{
    return CGRectInset(rect, -12.0, 0.0);
}
