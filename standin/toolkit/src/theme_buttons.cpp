/*
 * Draws two theme button kinds, check boxes and disclosure triangles, as filled rectangles. Every
 * accepted draw is recorded in a process-wide log that ThemeButtonsDrawn reads and
 * ClearThemeButtonsDrawn empties. HIThemeDrawButton validates the request, logs it, and then hands
 * off to the kind's painter inside a saved graphics state. Check box geometry comes from
 * CheckBoxPointsIn, which is public, so callers can locate the box the same way the painter does.
 */
#include "internal.h"

#include "standin/toolkit/theme_buttons.h"

#include <algorithm>
#include <cmath>

using standin::toolkit::detail::FillArgb;

namespace {

std::vector<standin::toolkit::DrawnButton>& Drawn()
{
    // The log grows with each draw until it is cleared.
    static std::vector<standin::toolkit::DrawnButton> drawn;
    return drawn;
}

UInt32 FaceColour(ThemeDrawState state)
{
    if (state == kThemeStatePressed)
        return standin::toolkit::kCheckBoxPressedFaceColour;
    if (state == kThemeStateInactive)
        return standin::toolkit::kCheckBoxInactiveFaceColour;
    return standin::toolkit::kCheckBoxFaceColour;
}

void DrawCheckBox(CGContextRef context, const CGRect& bounds, const HIThemeButtonDrawInfo& info)
{
    const auto points = standin::toolkit::CheckBoxPointsIn(bounds);
    const CGRect box = points.box;
    // Filling the whole box with the frame colour and then the box inset by one with the face
    // colour leaves a one-point border.
    FillArgb(context, standin::toolkit::kCheckBoxFrameColour, box);
    FillArgb(context, FaceColour(info.state), CGRectInset(box, 1, 1));
    const CGFloat side = box.size.width;
    if (info.value == kThemeButtonOn)
        FillArgb(context, standin::toolkit::kCheckBoxMarkColour, CGRectInset(box, side / 4, side / 4));
    else if (info.value == kThemeButtonMixed)
        FillArgb(context, standin::toolkit::kCheckBoxMarkColour,
            CGRectMake(box.origin.x + side / 4, box.origin.y + side / 2 - 1, side / 2, 2));
}

// A triangle pointing right (closed) or down (open), filled row by row.
void DrawDisclosure(CGContextRef context, const CGRect& bounds, const HIThemeButtonDrawInfo& info)
{
    // The triangle's square is at most 13 points and is centred vertically in the bounds.
    const CGFloat side = std::min<CGFloat>(bounds.size.height, 13);
    const CGFloat x = std::floor(bounds.origin.x), y = std::floor(bounds.origin.y + (bounds.size.height - side) / 2);
    // Four points of margin are kept, two on each side, so a 13-point square gives 9 rows.
    const int lines = int(side) - 4;
    CGContextSetRGBFillColor(context, 0x59 / 255.0, 0x59 / 255.0, 0x59 / 255.0, 1); // kDisclosureTriangleColour
    for (int i = 0; i < lines; ++i) {
        const CGFloat half = lines / 2.0;
        if (info.value == kThemeDisclosureDown) {
            // Rows narrowing downwards.
            const CGFloat extent = lines - i;
            if (i < half + 1)
                CGContextFillRect(context, CGRectMake(x + 2 + i, y + 2 + i, std::max<CGFloat>(extent - i, 1), 1));
        } else {
            // With 9 rows the widths run 1, 3, 5, 7, 9, 7, 5, 3, 1, so the widest row falls in the
            // middle.
            const CGFloat extent = 2 * (half - std::abs(i + 0.5 - half));
            CGContextFillRect(context, CGRectMake(x + 2, y + 2 + i, extent, 1));
        }
    }
}

}

OSStatus HIThemeDrawButton(const HIRect* bounds, const HIThemeButtonDrawInfo* info, CGContextRef context,
    HIThemeOrientation, HIRect* outLabelRect)
{
    // Only version 0 and the two drawable kinds are accepted. A rejected call is neither logged
    // nor drawn.
    if (!bounds || !info || !context || info->version != 0
        || (info->kind != kThemeCheckBox && info->kind != kThemeDisclosureButton))
        return paramErr;
    // Logged before drawing, so the log lists every accepted call in order.
    Drawn().push_back({ *bounds, info->kind, info->value, info->state, info->adornment });
    CGContextSaveGState(context);
    if (info->kind == kThemeCheckBox)
        DrawCheckBox(context, *bounds, *info);
    else
        DrawDisclosure(context, *bounds, *info);
    CGContextRestoreGState(context);
    if (outLabelRect)
        *outLabelRect = *bounds;
    return noErr;
}

namespace standin::toolkit {

CheckBoxPoints CheckBoxPointsIn(const CGRect& bounds)
{
    // The box is at most 14 points square and is centred vertically. A height of 20 puts its top 3
    // points below the bounds' top.
    const CGFloat side = std::min<CGFloat>(14, bounds.size.height);
    const CGRect box = CGRectMake(bounds.origin.x, bounds.origin.y + (bounds.size.height - side) / 2, side, side);
    const CGPoint centre = CGPointMake(box.origin.x + side / 2, box.origin.y + side / 2);
    // Along with the box and its centre, the result holds a point on the centre line a quarter of
    // the side plus one below the top, and a point two points in from the top-left corner.
    return { box, centre, CGPointMake(centre.x, box.origin.y + side / 4 + 1), CGPointMake(box.origin.x + 2, box.origin.y + 2) };
}

const std::vector<DrawnButton>& ThemeButtonsDrawn() { return Drawn(); }
void ClearThemeButtonsDrawn() { Drawn().clear(); }

}
