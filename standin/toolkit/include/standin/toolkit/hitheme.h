#pragma once
// Theme text boxes drawn from a text layout record, and theme cursors (recorded, not shown).

#include "standin/toolkit/theme.h"

#include <vector>

using HIThemeTextHorizontalFlush = UInt32;
using HIThemeTextVerticalFlush = UInt32;
using HIThemeTextBoxOptions = UInt32;
using HIThemeTextTruncation = UInt32;
using HIThemeOrientation = UInt32;
using ThemeCursor = UInt32;

enum : HIThemeTextHorizontalFlush {
    kHIThemeTextHorizontalFlushLeft = 0,
    kHIThemeTextHorizontalFlushCenter = 1,
    kHIThemeTextHorizontalFlushRight = 2,
};
enum : HIThemeTextVerticalFlush {
    kHIThemeTextVerticalFlushTop = 0,
    kHIThemeTextVerticalFlushCenter = 1,
    kHIThemeTextVerticalFlushBottom = 2,
};
enum : HIThemeTextBoxOptions {
    kHIThemeTextBoxOptionNone = 0,
    kHIThemeTextBoxOptionStronglyHorizontal = 1,
    kHIThemeTextBoxOptionStronglyVertical = 2,
};
enum : HIThemeTextTruncation {
    kHIThemeTextTruncationNone = 0,
    kHIThemeTextTruncationMiddle = 1,
    kHIThemeTextTruncationEnd = 2,
};
enum : HIThemeOrientation {
    kHIThemeOrientationNormal = 0,
    kHIThemeOrientationInverted = 1,
};
enum : ThemeCursor {
    kThemeArrowCursor = 0,
    kThemeOpenHandCursor = 9,
};

struct HIThemeTextInfo {
    UInt32 version;
    ThemeDrawState state;
    ThemeFontID fontID;
    HIThemeTextHorizontalFlush horizontalFlushness;
    HIThemeTextVerticalFlush verticalFlushness;
    HIThemeTextBoxOptions options;
    HIThemeTextTruncation truncationPosition;
    UInt32 truncationMaxLines;
    Boolean truncationHappened;
};

// Draws into a flipped (y-down) context, as the views' draw events give it: one line, shortened
// with "…" at the end when truncation is asked for and the text is wider than the box.
OSStatus HIThemeDrawTextBox(CFStringRef text, const HIRect* bounds, HIThemeTextInfo* info, CGContextRef context,
    HIThemeOrientation orientation);
// The size of the text set on one line as HIThemeDrawTextBox would, no wider than `width`.
OSStatus HIThemeGetTextDimensions(CFStringRef text, CGFloat width, HIThemeTextInfo* info, CGFloat* outWidth,
    CGFloat* outHeight, CGFloat* outBaseline);
OSStatus SetThemeCursor(ThemeCursor cursor);

// Theme sounds are recorded, not played.
using ThemeSoundKind = OSType;
OSStatus PlayThemeSound(ThemeSoundKind kind);

namespace standin::toolkit {

// The cursors set so far, oldest first.
const std::vector<ThemeCursor>& ThemeCursorsSet();
void ClearThemeCursorsSet();
const std::vector<ThemeSoundKind>& ThemeSoundsPlayed();
void ClearThemeSoundsPlayed();

}
