// The open pop-up menu as a window's picture shows it: one row per visible item, the mark in the
// left column, disabled items grey, separators as a thin line; the chosen-at-open item sits at
// the pop-up's top, as the platform places it.
#include "internal.h"

#include <algorithm>
#include <cmath>

using namespace standin::toolkit::detail;

namespace {

// Pixel sizes: the mark column also serves as the left text inset, and the minimum menu width is
// two mark columns.
constexpr int kMarkColumn = 16;
constexpr int kRightMargin = 16;
constexpr int kSeparatorHeight = 8;

// Each item row is the theme's menu-item line height plus 4.
int ItemHeight() { return standin::toolkit::ThemeLineHeight(kThemeMenuItemFont) + 4; }
int RowHeight(const OpenMenuLine& line) { return line.separator ? kSeparatorHeight : ItemHeight(); }

// Global rectangle of the menu.
CGRect MenuFrame(const OpenMenu& menu)
{
    // "above" adds up the rows before the chosen item, so the menu moves up to put that item at
    // menu.top: two 20-pixel rows above it put the frame at top - 40.
    int above = 0;
    int height = 0;
    std::size_t widest = 0;
    for (const auto& line : menu.lines) {
        if (line.index < menu.popUpItem)
            above += RowHeight(line);
        height += RowHeight(line);
        if (!line.separator)
            widest = std::max(widest, line.text.size());
    }
    // Width estimate: 10 widest characters at 7 pixels give 16 + 70 + 16 = 102.
    const int width = kMarkColumn + int(widest) * standin::toolkit::ThemeCharWidth(kThemeMenuItemFont) + kRightMargin;
    // Two pixels are added for the border, and a menu with no lines is still at least 1 pixel
    // tall.
    return CGRectMake(menu.left, menu.top - above, std::max(width, 2 * kMarkColumn), std::max(height, 1) + 2);
}

// A check drawn as two strokes scaled to the item height, in the given grey.
void DrawCheck(cairo_t* cr, double y, double grey)
{
    const double h = ItemHeight();
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, 4, y + h * 0.5);
    cairo_line_to(cr, 7, y + h * 0.75);
    cairo_line_to(cr, 12, y + h * 0.25);
    cairo_stroke(cr);
}

void DrawMenu(cairo_surface_t* surface, const OpenMenu& menu, const CGPoint& origin)
{
    CGContextRef context = standin::graphics::CreateContextForSurface(surface, true);
    cairo_t* cr = standin::graphics::CairoOf(context);
    const CGRect frame = MenuFrame(menu);
    cairo_save(cr);
    cairo_translate(cr, origin.x, origin.y);
    cairo_set_source_rgb(cr, 0.97, 0.97, 0.97);
    cairo_rectangle(cr, 0, 0, frame.size.width, frame.size.height);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, 0.5, 0.5, frame.size.width - 1, frame.size.height - 1);
    cairo_stroke(cr);
    // Rows start 1 pixel down, below the border.
    double y = 1;
    for (const auto& line : menu.lines) {
        if (line.separator) {
            cairo_set_source_rgb(cr, 0.7, 0.7, 0.7);
            cairo_rectangle(cr, 1, y + kSeparatorHeight / 2, frame.size.width - 2, 1);
            cairo_fill(cr);
        } else {
            const ThemeDrawState state = line.enabled ? kThemeStateActive : kThemeStateInactive;
            const double grey = line.enabled ? 0.0 : 0.5;
            if (line.mark == checkMark)
                DrawCheck(cr, y, grey);
            else if (line.mark != noMark)
                DrawTextAt(context, std::u16string(1, char16_t(line.mark)), kThemeMenuItemMarkFont, state,
                    CGRectMake(4, y + 2, kMarkColumn, ItemHeight()), teFlushLeft, false);
            DrawTextAt(context, line.text, kThemeMenuItemFont, state,
                CGRectMake(kMarkColumn, y + 2, frame.size.width - kMarkColumn, ItemHeight()),
                teFlushLeft, false);
        }
        y += RowHeight(line);
    }
    cairo_restore(cr);
    standin::graphics::ContextChanged(context);
    CGContextRelease(context);
}

}

namespace standin::toolkit::detail {

// Takes ownership of drawn: it returns drawn unchanged when no menu is open or the menu misses the
// window; otherwise it destroys drawn and returns a new surface. For a window at (100,100) sized
// 200x150 and a menu at (250,80) sized 80x60, the union is 230x170, the window is painted at
// (0,20) and the menu at (150,0).
cairo_surface_t* WithOpenPopUp(WindowRef window, cairo_surface_t* drawn)
{
    const std::optional<OpenMenu> menu = OpenPopUpMenu();
    if (!menu)
        return drawn;
    const CGRect frame = MenuFrame(*menu);
    const CGRect windowFrame = CGRectMake(window->bounds.origin.x, window->bounds.origin.y,
        cairo_image_surface_get_width(drawn), cairo_image_surface_get_height(drawn));
    if (!CGRectIntersectsRect(frame, windowFrame))
        return drawn;
    const CGRect all = CGRectUnion(frame, windowFrame);
    // Sizes are rounded up so fractional frames are not clipped.
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(std::ceil(all.size.width)),
        int(std::ceil(all.size.height)));
    cairo_t* cr = cairo_create(picture);
    cairo_set_source_surface(cr, drawn, windowFrame.origin.x - all.origin.x, windowFrame.origin.y - all.origin.y);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(drawn);
    DrawMenu(picture, *menu, CGPointMake(frame.origin.x - all.origin.x, frame.origin.y - all.origin.y));
    // Flushed so that pixel reads of the returned surface see the drawing.
    cairo_surface_flush(picture);
    return picture;
}

}
