#pragma once
// Theme buttons drawn as simple shapes from a fixed colour table: the check box (kind 1; off, on,
// mixed) and the disclosure triangle (kind 6; right, down). Each call is recorded for tests.

#include "standin/graphics.h"
#include "standin/toolkit/hitheme.h"

#include <vector>

using ThemeButtonKind = UInt16;
using ThemeButtonValue = UInt16;
using ThemeButtonAdornment = UInt16;

enum : ThemeButtonKind {
    kThemeCheckBox = 1,
    kThemeDisclosureButton = 6,
};
enum : ThemeButtonValue {
    kThemeButtonOff = 0,
    kThemeButtonOn = 1,
    kThemeButtonMixed = 2,
    kThemeDisclosureRight = 0,
    kThemeDisclosureDown = 1,
};
enum : ThemeButtonAdornment {
    kThemeAdornmentNone = 0,
    kThemeAdornmentDrawIndicatorOnly = 1 << 5,
};

struct HIThemeButtonDrawInfo {
    UInt32 version;
    ThemeDrawState state;
    ThemeButtonKind kind;
    ThemeButtonValue value;
    ThemeButtonAdornment adornment;
    union {
        double time;
        UInt32 frame;
    } animation;
};

// Draws into a flipped (y-down) context. A check box is a square of side min(14, height) at the
// rectangle's left, centred vertically: frame, face (pressed and inactive faces differ), and the
// mark: a filled square for on, a bar through the middle for mixed. A disclosure triangle fills a
// square at the left. paramErr for a version other than 0, an unknown kind or no context.
OSStatus HIThemeDrawButton(const HIRect* bounds, const HIThemeButtonDrawInfo* info, CGContextRef context,
    HIThemeOrientation orientation, HIRect* outLabelRect);

namespace standin::toolkit {

// Colours as PixelAt answers them (0xAARRGGBB), for tests that look at points of a picture.
enum : UInt32 {
    kCheckBoxFrameColour = 0xFF404040,
    kCheckBoxFaceColour = 0xFFFFFFFF,
    kCheckBoxPressedFaceColour = 0xFF8FA8CC,
    kCheckBoxInactiveFaceColour = 0xFFE6E6E6,
    kCheckBoxMarkColour = 0xFF1F1F1F,
    kDisclosureTriangleColour = 0xFF595959,
};

// Where a drawn check box's parts are: its square, and two points whose colours tell the value
// (centre: the mark for on and mixed; above the centre: the mark only for on) and the face.
struct CheckBoxPoints {
    CGRect box;
    CGPoint centre;
    CGPoint aboveCentre;
    CGPoint face;
};
CheckBoxPoints CheckBoxPointsIn(const CGRect& bounds);

struct DrawnButton {
    HIRect bounds;
    ThemeButtonKind kind;
    ThemeButtonValue value;
    ThemeDrawState state;
    ThemeButtonAdornment adornment;
};
const std::vector<DrawnButton>& ThemeButtonsDrawn();
void ClearThemeButtonsDrawn();

}
