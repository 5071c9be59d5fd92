#pragma once
// Helpers for rows that draw their own cells: the control's draw state, icon placement, and the flip
// that makes Quartz drawing come out upright in the control's y-down coordinates.

#include "databrowser/DBxDataBrowser.h"
#include "standin/icons.h"

namespace DBx {

ThemeDrawState DrawState(const DataBrowser& browser);
// A square as tall or as wide as the rectangle allows, at its top; at its left, its right (-1) or centred (1).
CGRect IconBounds(const CGRect& rect, SInt16 justification);
// Plots the icon into the context, or into the current port without one; answers where.
CGRect DrawIcon(IconRef icon, const CGRect& rect, SInt16 justification, IconTransformType transform,
    const RGBColor* labelColor, CGContextRef context);
// Flips the context (when given) to the control's height and answers the rectangle in the flipped space.
CGRect TransformContextAndBounds(ControlRef control, CGContextRef context, const CGRect& rect);

}
