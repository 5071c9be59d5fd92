#pragma once
// Theme text with the fixed font (DejaVu Sans Mono at a fixed size per theme font), theme
// metrics and a few theme drawing calls.

#include "standin/toolkit/types.h"

enum : ThemeMetric {
    kThemeMetricScrollBarWidth = 0,
    kThemeMetricEditTextFrameOutset = 5,
    kThemeMetricListBoxFrameOutset = 6,
    kThemeMetricListHeaderHeight = 20,
    kThemeMetricDisclosureTriangleWidth = 26,
    kThemeMetricCheckBoxWidth = 50,
    kThemeMetricMenuMarkColumnWidth = 63,
};

// The size of the text in the font; with a wrap width (ioBounds->x > 0 and wrapToWidth) the text
// breaks at spaces to fit that width. Whole pixels.
OSStatus GetThemeTextDimensions(CFStringRef text, ThemeFontID font, ThemeDrawState state, Boolean wrapToWidth,
    Point* ioBounds, SInt16* outBaseline);
// Shortens the text with "…" at the end (or middle) so that it fits `pixelWidth`.
OSStatus TruncateThemeText(CFMutableStringRef text, ThemeFontID font, ThemeDrawState state, SInt16 pixelWidth,
    TruncCode truncWhere, Boolean* outTruncated);
// Draws into a flipped context, or into the current port when the context is null.
OSStatus DrawThemeTextBox(CFStringRef text, ThemeFontID font, ThemeDrawState state, Boolean wrapToWidth,
    const Rect* bounds, SInt16 justification, CGContextRef context);
OSStatus GetThemeMetric(ThemeMetric metric, SInt32* outValue);

namespace standin::toolkit {

// The fixed font's size for a theme font.
double ThemeFontSize(ThemeFontID font);
// Width of one character and height of a line for a theme font, whole pixels.
int ThemeCharWidth(ThemeFontID font);
int ThemeLineHeight(ThemeFontID font);

struct DrawnText {
    std::u16string text;
    Rect bounds;
    SInt16 justification;
    bool toCurrentPort;
};
// Texts drawn so far, for tests.
const std::vector<DrawnText>& TextsDrawn();
void ClearTextsDrawn();

}
