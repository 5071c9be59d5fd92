// Standard sheets over their parent's picture, so that a person looking at a window's snapshot
// sees the question it is asking.
#include "internal.h"

#include <algorithm>
#include <cmath>

using namespace standin::toolkit::detail;

namespace {

// Sheet layout in points: a panel at most 420 wide, margins of 16, a 32-point symbol, buttons 20
// high with 12-point gaps, each at least 70 wide.
constexpr CGFloat kMaxWidth = 420;
constexpr CGFloat kMargin = 16;
constexpr CGFloat kSymbol = 32;
constexpr CGFloat kButtonHeight = 20;
constexpr CGFloat kButtonGap = 12;
constexpr CGFloat kMinButtonWidth = 70;

// The alpha byte is ignored, so the colour is opaque: 0xFF336699 gives 0.2, 0.4, 0.6.
void SetArgb(cairo_t* cr, UInt32 argb)
{
    cairo_set_source_rgb(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0);
}

// Measures the height of the text wrapped at the given width. Empty text measures 0, which lets
// DrawSheet leave out the gap before an explanation.
CGFloat TextHeight(const std::u16string& text, ThemeFontID font, CGFloat width)
{
    if (text.empty())
        return 0;
    CFStringRef string = MakeString(text);
    Point bounds { 0, SInt16(width) };
    GetThemeTextDimensions(string, font, kThemeStateActive, true, &bounds, nullptr);
    CFRelease(string);
    return bounds.v;
}

// Estimates the width as character count times the font's character width plus 24, at least 70.
// Six characters at 7 points give 66, so the result is 70.
CGFloat ButtonWidth(const std::u16string& text)
{
    return std::max<CGFloat>(kMinButtonWidth, CGFloat(text.size()) * standin::toolkit::ThemeCharWidth(kThemePushButtonFont) + 24);
}

// The alert's symbol: a yellow warning triangle, a red stop disc or a blue note disc.
void DrawSymbol(CGContextRef context, cairo_t* cr, AlertType type, const CGRect& box)
{
    const double x = box.origin.x, y = box.origin.y, side = box.size.width;
    // The caution triangle has its apex at the top centre. Alert types other than caution, stop
    // and note return before drawing anything, including the mark.
    if (type == kAlertCautionAlert) {
        cairo_move_to(cr, x + side / 2, y);
        cairo_line_to(cr, x + side, y + side);
        cairo_line_to(cr, x, y + side);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 0.98, 0.78, 0.1);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.45, 0.35, 0.0);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    } else if (type == kAlertStopAlert || type == kAlertNoteAlert) {
        cairo_arc(cr, x + side / 2, y + side / 2, side / 2, 0, 2 * M_PI);
        if (type == kAlertStopAlert)
            cairo_set_source_rgb(cr, 0.9, 0.25, 0.2);
        else
            cairo_set_source_rgb(cr, 0.55, 0.72, 0.95);
        cairo_fill(cr);
    } else {
        return;
    }
    const std::u16string mark = type == kAlertNoteAlert ? u"i" : u"!";
    // The mark is roughly centred vertically, then moved 3 points down.
    DrawTextAt(context, mark, kThemeEmphasizedSystemFont, kThemeStateActive,
        CGRectMake(x, y + side / 2 - standin::toolkit::ThemeLineHeight(kThemeEmphasizedSystemFont) / 2.0 + 3, side,
            side),
        teCenter, false);
}

void DrawButton(CGContextRef context, cairo_t* cr, const SheetPictureButton& button, const CGRect& frame)
{
    SetArgb(cr, button.isDefault ? standin::toolkit::kSheetDefaultButtonColour : standin::toolkit::kSheetButtonColour);
    cairo_rectangle(cr, frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, frame.origin.x + 0.5, frame.origin.y + 0.5, frame.size.width - 1, frame.size.height - 1);
    cairo_stroke(cr);
    const int line = standin::toolkit::ThemeLineHeight(kThemePushButtonFont);
    DrawTextAt(context, button.text, kThemePushButtonFont, kThemeStateActive,
        CGRectMake(frame.origin.x, frame.origin.y + (frame.size.height - line) / 2, frame.size.width, line), teCenter,
        false);
}

// Lays out the panel from the top down, centred horizontally at the top of the window. At a window
// width of 500, the width is 420, left 40, textLeft 60 and textWidth 344. An error 16 high with no
// explanation gives textBottom 32, buttonsTop max(32, 48) + 12 = 60, and a height of 96.
void DrawSheet(CGContextRef context, const SheetPicture& sheet, CGFloat windowWidth)
{
    cairo_t* cr = standin::graphics::CairoOf(context);
    const CGFloat width = std::min(kMaxWidth, windowWidth);
    const CGFloat left = std::floor((windowWidth - width) / 2);
    const CGFloat textLeft = kMargin + kSymbol + 12;
    const CGFloat textWidth = std::max<CGFloat>(1, width - textLeft - kMargin);
    const CGFloat errorHeight = TextHeight(sheet.error, kThemeEmphasizedSystemFont, textWidth);
    const CGFloat explanationHeight = TextHeight(sheet.explanation, kThemeSmallSystemFont, textWidth);
    const CGFloat textBottom = kMargin + errorHeight + (explanationHeight > 0 ? 8 + explanationHeight : 0);
    const CGFloat buttonsTop = std::max(textBottom, kMargin + kSymbol) + kButtonGap;
    const CGFloat height = buttonsTop + kButtonHeight + kMargin;

    cairo_save(cr);
    cairo_translate(cr, left, 0);
    // A soft edge under the panel, then the panel and its outline.
    cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
    cairo_rectangle(cr, 2, height, width - 4, 3);
    cairo_fill(cr);
    SetArgb(cr, standin::toolkit::kSheetBackgroundColour);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
    cairo_set_line_width(cr, 1);
    // The outline starts at y = -0.5, so its top edge falls above the surface; only the sides and
    // the bottom show.
    cairo_rectangle(cr, 0.5, -0.5, width - 1, height);
    cairo_stroke(cr);
    // Restored before the symbol and text, which add left to their own positions.
    cairo_restore(cr);

    DrawSymbol(context, cr, sheet.type, CGRectMake(left + kMargin, kMargin, kSymbol, kSymbol));
    DrawTextAt(context, sheet.error, kThemeEmphasizedSystemFont, kThemeStateActive,
        CGRectMake(left + textLeft, kMargin, textWidth, errorHeight), teFlushLeft, true);
    DrawTextAt(context, sheet.explanation, kThemeSmallSystemFont, kThemeStateActive,
        CGRectMake(left + textLeft, kMargin + errorHeight + 8, textWidth, explanationHeight), teFlushLeft, true);
    // Buttons are placed right to left from the right margin, each one 12 points left of the last.
    // The other button starts at the text column.
    CGFloat right = left + width - kMargin;
    for (const SheetPictureButton& button : sheet.buttons) {
        const CGFloat buttonWidth = ButtonWidth(button.text);
        DrawButton(context, cr, button, CGRectMake(right - buttonWidth, buttonsTop, buttonWidth, kButtonHeight));
        right -= buttonWidth + kButtonGap;
    }
    if (sheet.other)
        DrawButton(context, cr, *sheet.other,
            CGRectMake(left + textLeft, buttonsTop, ButtonWidth(sheet.other->text), kButtonHeight));
}

}

namespace standin::toolkit::detail {

// Draws into the given surface in place and does nothing when no sheet is visible. The surface is
// flushed so that direct readers see the sheets.
void DrawSheets(WindowRef window, cairo_surface_t* drawn)
{
    const std::vector<SheetPicture> sheets = SheetsOver(window);
    if (sheets.empty())
        return;
    CGContextRef context = standin::graphics::CreateContextForSurface(drawn, true);
    for (const SheetPicture& sheet : sheets)
        DrawSheet(context, sheet, cairo_image_surface_get_width(drawn));
    standin::graphics::ContextChanged(context);
    CGContextRelease(context);
    cairo_surface_flush(drawn);
}

}
