#pragma once
// Theme brushes from a fixed colour table, for Quartz fills and for the QuickDraw pen of the
// current port; and the switch that makes the run-time look-ups of newer calls answer "missing".

#include "standin/graphics.h"
#include "standin/icons.h"
#include "standin/toolkit/hitheme.h"
#include "standin/toolkit/types.h"

using ThemeBrush = SInt16;
enum : ThemeBrush {
    kThemeBrushBlack = -2,
    kThemeBrushSecondaryHighlightColor = -4,
    kThemeBrushAlternatePrimaryHighlightColor = -5,
};

using ThemeTextColor = SInt16;
enum : ThemeTextColor { kThemeTextColorListView = 22 };

// paramErr for a brush outside the table.
OSStatus HIThemeSetFill(ThemeBrush brush, void* info, CGContextRef context, HIThemeOrientation orientation);
OSStatus SetThemePen(ThemeBrush brush, SInt16 depth, Boolean isColorDevice);
// Fills the rectangle in the current port (standin::graphics::CurrentPort, y-down) with the pen.
void PaintRect(const Rect* rect);
// The same colour both ways: 16-bit components, or the context's fill. paramErr outside the table.
OSStatus GetThemeTextColor(ThemeTextColor color, SInt16 depth, Boolean isColorDevice, RGBColor* outColor);
OSStatus HIThemeSetTextFill(ThemeTextColor color, void* info, CGContextRef context, HIThemeOrientation orientation);

namespace standin::toolkit {

// Whether the system offers a call looked up at run time by name ("HIThemeSetFill",
// "HIThemeSetTextFill", "DataBrowserChangeAttributes", "DataBrowserGetMetric"); all are present
// unless a test reports them missing.
bool RunTimeLookupPresent(const char* name);
void ReportRunTimeLookupsMissing(bool missing);

}
