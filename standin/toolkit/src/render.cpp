/*
 * Renders a window offscreen into a new cairo ARGB32 image surface. Draw first copies the window's
 * port, if it has one, as a background. DrawTree then walks the view tree depth-first, sending
 * each visible view a control-draw event, and falls back to DrawViewDefault when the handler does
 * not return noErr. RenderWindow builds on Draw: it applies the window's alpha, adds sheet
 * pictures and an open pop-up, and returns a CGImage that SnapshotWindow and
 * HIViewCreateOffscreenImage use. ScheduleRedraw merges redraw requests through the window's
 * redrawPosted flag and posts at most one task to the main run loop. Drawing changes the graphics
 * current port and restores it afterwards.
 */
#include "internal.h"

#include "standin/loop.h"

#include <cctype>
#include <cmath>

#include <unistd.h>

using namespace standin::toolkit::detail;

namespace {

// Each level saves the state, moves the origin to the view's frame origin within its parent, and
// clips to the view's size. Children therefore draw in their own coordinates and cannot paint
// outside their parent. An invisible view skips its whole subtree.
void DrawTree(ControlRef view, CGContextRef context)
{
    if (!view->visible)
        return;
    CGContextSaveGState(context);
    CGContextTranslateCTM(context, view->frame.origin.x, view->frame.origin.y);
    CGContextClipToRect(context, CGRectMake(0, 0, view->frame.size.width, view->frame.size.height));
    EventRef event = nullptr;
    // The event carries both the view and the context. It is sent with kEventTargetDontPropagate,
    // so only the view's own target handles it.
    CreateEvent(nullptr, kEventClassControl, kEventControlDraw, GetCurrentEventTime(), kEventAttributeNone, &event);
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof view, &view);
    SetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, sizeof context, &context);
    // Handlers that draw through the graphics current port rather than the event's context draw
    // into this surface.
    standin::graphics::SetCurrentPort(context);
    OSStatus status = SendEventToEventTargetWithOptions(event, view->target.get(), kEventTargetDontPropagate);
    ReleaseEvent(event);
    if (status != noErr && !(view->features & kHIViewFeatureDoesNotDraw))
        DrawViewDefault(view, context);
    // Cleared after the handler runs, so an invalidation the handler makes during its own draw is
    // dropped.
    view->needsDisplay = false;
    // A handler may have disposed views: walk a held copy of the children.
    std::vector<ControlRef> children = view->children;
    // Each child is retained before any is drawn, so none is freed while a sibling's handler runs.
    // IsLiveControl then skips the ones disposed in the meantime, and each child is released
    // whether it was drawn or not.
    for (ControlRef child : children)
        child->Retain();
    for (ControlRef child : children) {
        if (IsLiveControl(child))
            DrawTree(child, context);
        child->Release();
    }
    // Undoes the translation and clip, so the next sibling starts from the parent's coordinates.
    CGContextRestoreGState(context);
}

// Returns a new surface that the caller must destroy. The size is rounded and kept at 1 pixel or
// more each way: a window of 0.4 by 300.6 gives a 1 by 301 surface.
cairo_surface_t* Draw(WindowRef window)
{
    const int width = std::max(1, int(std::lround(window->bounds.size.width)));
    const int height = std::max(1, int(std::lround(window->bounds.size.height)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    CGContextRef context = standin::graphics::CreateContextForSurface(surface, true);
    // Saved because DrawTree leaves the current port set to this context.
    CGContextRef savedPort = standin::graphics::CurrentPort();
    // Keeps the window alive while view handlers run, even if one of them disposes it.
    window->Retain();
    ++window->drawCount;
    // Flushing completes pending drawing in the port before it is used as a source. It is painted
    // at the origin, under the view tree.
    if (window->port) {
        cairo_surface_flush(window->port);
        cairo_t* cairo = cairo_create(surface);
        cairo_set_source_surface(cairo, window->port, 0, 0);
        cairo_paint(cairo);
        cairo_destroy(cairo);
    }
    if (window->root)
        DrawTree(window->root, context);
    window->Release();
    standin::graphics::SetCurrentPort(savedPort);
    CGContextRelease(context);
    // Flushed so that a caller reading the image data directly sees all the drawing.
    cairo_surface_flush(surface);
    return surface;
}

// Sets the same grey for both fill and stroke. A disabled view draws at half alpha.
void ColorFor(ControlRef view, CGContextRef context, CGFloat grey)
{
    const CGFloat alpha = IsControlEnabled(view) ? 1.0 : 0.5;
    CGContextSetRGBFillColor(context, grey, grey, grey, alpha);
    CGContextSetRGBStrokeColor(context, grey, grey, grey, alpha);
}

// A bevel button's icon content, centred, and the small arrow of its pop-up menu at the right.
void DrawBevelExtras(ControlRef view, CGContextRef context, const CGRect& bounds)
{
    // With a menu, 8 points at the right are set aside for the arrow, and the icon is centred in
    // the rest.
    const CGFloat arrow = view->menu ? 8 : 0;
    if (view->content.contentType == kControlContentIconRef) {
        if (CGImageRef image = standin::icons::ImageOf(view->content.u.iconRef)) {
            // The largest square that fits the remaining width and the height, less 4 for a
            // 2-point margin, and never negative. For a 40 by 20 button with a menu: min(32, 20) -
            // 4 = 16, placed at x = (32 - 16) / 2 = 8 and y = 2.
            const CGFloat side = std::max<CGFloat>(0, std::min(bounds.size.width - arrow, bounds.size.height) - 4);
            const CGRect square = CGRectMake((bounds.size.width - arrow - side) / 2, (bounds.size.height - side) / 2, side, side);
            HIViewDrawCGImage(context, &square, image);
        }
    }
    if (view->menu) {
        ColorFor(view, context, 0.25);
        // A 5 by 2 bar above a centred 3 by 1 bar forms the arrow, between 3 and 8 points from the
        // right edge.
        CGContextFillRect(context, CGRectMake(bounds.size.width - 8, bounds.size.height / 2 - 1, 5, 2));
        CGContextFillRect(context, CGRectMake(bounds.size.width - 7, bounds.size.height / 2 + 1, 3, 1));
    }
}

}

namespace standin::toolkit::detail {

// Keeps title characters that are ASCII letters, digits, '-' or '_' and turns every other
// character into '_'. A missing or empty title gives "window". The process id and a counter per
// process keep names apart: the title "My Doc" in process 42, on the first call, gives
// "My_Doc-42-1.png".
std::string SnapshotFileName(WindowRef window)
{
    static unsigned sequence = 0;
    std::string name = "window";
    if (window->title && CFStringGetLength(window->title)) {
        name.clear();
        for (char16_t c : TextOf(window->title))
            name += (c < 128 && (std::isalnum(int(c)) || c == '-' || c == '_')) ? char(c) : '_';
    }
    return name + "-" + std::to_string(getpid()) + "-" + std::to_string(++sequence) + ".png";
}

// At most one redraw is pending per window. The flag is set here and cleared when the task runs,
// so calls made before then do nothing. The retained window stays valid until the task releases
// it, and the task checks again that it is still live and visible.
void ScheduleRedraw(WindowRef window)
{
    if (!IsLiveWindow(window) || !window->visible || window->redrawPosted)
        return;
    window->redrawPosted = true;
    window->Retain();
    standin::RunLoop::Main().Post([window] {
        // Cleared before drawing, so a request made while drawing posts a fresh task.
        window->redrawPosted = false;
        if (IsLiveWindow(window) && window->visible) {
            // While screen updates are disabled, the window is handed to HoldRedraw instead.
            // Otherwise the surface is drawn, destroyed at once, and only ReportRedraw is told.
            if (ScreenUpdatesDisabledDepth() > 0)
                HoldRedraw(window);
            else {
                cairo_surface_destroy(Draw(window));
                ReportRedraw(window);
            }
        }
        window->Release();
    });
}

// A check box's square or a radio button's circle, filled when on, and the title beside it.
void DrawMarkAndTitle(ControlRef view, CGContextRef context, ThemeDrawState state, CGRect bounds, bool round)
{
    // The mark is a square at most 12 high, centred vertically and 1 point from the left. Three
    // layers are drawn: an outline at 0.3, a light inside inset by 1, and a dark dot inset by 3
    // when the value is non-zero. At a height of 18 the mark sits at (1, 3) and the title starts
    // at x = 17.
    const CGFloat side = std::min<CGFloat>(bounds.size.height, 12);
    const CGRect mark = CGRectMake(1, (bounds.size.height - side) / 2, side, side);
    auto fill = [context, round](CGRect rect) {
        if (round)
            CGContextFillEllipseInRect(context, rect);
        else
            CGContextFillRect(context, rect);
    };
    ColorFor(view, context, 0.3);
    fill(mark);
    ColorFor(view, context, 0.95);
    fill(CGRectInset(mark, 1, 1));
    ColorFor(view, context, 0.2);
    if (view->value)
        fill(CGRectInset(mark, 3, 3));
    DrawTextAt(context, TextOf(view->text), kThemeSmallSystemFont, state,
        CGRectMake(side + 5, 0, bounds.size.width - side - 5, bounds.size.height), teFlushLeft, false);
}

// A pop-up button shows its chosen item, or its title while it has none.
std::u16string PopupTitle(ControlRef view)
{
    CFStringRef text = nullptr;
    MenuRef menu = nullptr;
    // The menu comes through GetControlData. The value is a 1-based item index, used only when it
    // lies within 1 to CountMenuItems and the copy succeeds, so a value of 0 shows the title. The
    // copied string is released after conversion.
    GetControlData(view, 0, kControlPopupButtonMenuRefTag, sizeof menu, &menu, nullptr);
    if (menu && view->value >= 1 && view->value <= CountMenuItems(menu)
        && CopyMenuItemTextAsCFString(menu, MenuItemIndex(view->value), &text) == noErr && text) {
        std::u16string title = TextOf(text);
        CFRelease(text);
        return title;
    }
    return TextOf(view->text);
}

// Draws a plain look for each control kind in view-local coordinates, because DrawTree has already
// translated to the view. Kinds not listed draw nothing. The state is active only when the view is
// both enabled and active.
void DrawViewDefault(ControlRef view, CGContextRef context)
{
    const CGRect bounds = CGRectMake(0, 0, view->frame.size.width, view->frame.size.height);
    const ThemeDrawState state = IsControlEnabled(view) && view->active ? kThemeStateActive : kThemeStateInactive;
    switch (view->kind.kind) {
    case kControlKindHIImageView:
    case kControlKindImageWell:
        if (view->image) {
            // With scaleToFit the image stretches to the bounds; otherwise it is drawn at its
            // pixel size from the top left and clipped by DrawTree. Save and restore keep the
            // alpha from reaching later drawing.
            CGRect target = view->scaleToFit ? bounds
                                             : CGRectMake(0, 0, CGImageGetWidth(view->image), CGImageGetHeight(view->image));
            CGContextSaveGState(context);
            CGContextSetAlpha(context, view->imageAlpha);
            HIViewDrawCGImage(context, &target, view->image);
            CGContextRestoreGState(context);
        }
        break;
    case kControlKindStaticText:
        DrawTextAt(context, TextOf(view->text), kThemeSmallSystemFont, state, bounds, teFlushLeft, true);
        break;
    case kControlKindEditText:
    case kControlKindEditUnicodeText:
        // A field is opaque: what lies under it does not show through.
        CGContextSetRGBFillColor(context, 1, 1, 1, 1);
        CGContextFillRect(context, bounds);
        ColorFor(view, context, 0.5);
        CGContextStrokeRect(context, CGRectInset(bounds, 0.5, 0.5));
        DrawTextAt(context, TextOf(view->text), kThemeSmallSystemFont, state, CGRectInset(bounds, 3, 0), teFlushLeft, false);
        break;
    case kControlKindPushButton:
    case kControlKindBevelButton:
        // A highlighted button fills darker, 0.6 instead of 0.9.
        ColorFor(view, context, view->hilite ? 0.6 : 0.9);
        CGContextFillRect(context, bounds);
        ColorFor(view, context, 0.3);
        // The 0.5 inset puts the 1-point stroke on pixel centres, inside the bounds.
        CGContextStrokeRect(context, CGRectInset(bounds, 0.5, 0.5));
        DrawTextAt(context, TextOf(view->text), kThemePushButtonFont, state, bounds, teCenter, false);
        if (view->kind.kind == kControlKindBevelButton)
            DrawBevelExtras(view, context, bounds);
        break;
    case kControlKindSlider: {
        ColorFor(view, context, 0.6);
        CGContextFillRect(context, CGRectMake(0, bounds.size.height / 2 - 2, bounds.size.width, 4));
        // The thumb is placed by the value's fraction of the range, and an empty or reversed range
        // puts it at the left. For min 0, max 100 and value 25 on a view 112 wide, the thumb is 12
        // and x = 0.25 × 100 = 25.
        const double range = double(view->maximum - view->minimum);
        const double fraction = range > 0 ? double(view->value - view->minimum) / range : 0;
        const CGFloat thumb = std::min<CGFloat>(bounds.size.height, 12);
        ColorFor(view, context, 0.2);
        CGContextFillEllipseInRect(context,
            CGRectMake(fraction * (bounds.size.width - thumb), (bounds.size.height - thumb) / 2, thumb, thumb));
        break;
    }
    case kControlKindLittleArrows:
        ColorFor(view, context, view->hilite ? 0.2 : 0.5);
        CGContextStrokeRect(context, CGRectInset(bounds, 0.5, 0.5));
        // Two bars at a quarter and three quarters of the height stand for the up and down halves.
        CGContextFillRect(context, CGRectMake(bounds.size.width / 4, bounds.size.height / 4 - 1, bounds.size.width / 2, 2));
        CGContextFillRect(context, CGRectMake(bounds.size.width / 4, bounds.size.height * 3 / 4 - 1, bounds.size.width / 2, 2));
        break;
    case kControlKindChasingArrows:
        ColorFor(view, context, 0.4);
        CGContextFillEllipseInRect(context, CGRectInset(bounds, 2, 2));
        break;
    case kControlKindDataBrowser:
    case kControlKindGroupBox:
    case kControlKindPlacard:
        ColorFor(view, context, 0.5);
        CGContextStrokeRect(context, CGRectInset(bounds, 0.5, 0.5));
        break;
    case kControlKindSeparator:
        ColorFor(view, context, 0.5);
        CGContextFillRect(context, CGRectMake(0, bounds.size.height / 2, bounds.size.width, 1));
        break;
    case kControlKindPopupButton:
        ColorFor(view, context, 0.9);
        CGContextFillRect(context, bounds);
        ColorFor(view, context, 0.3);
        CGContextStrokeRect(context, CGRectInset(bounds, 0.5, 0.5));
        // An 8 by 4 bar, 12 points from the right, marks the pop-up. The title is narrowed by 18
        // so it stays clear of the bar.
        CGContextFillRect(context, CGRectMake(bounds.size.width - 12, bounds.size.height / 2 - 2, 8, 4));
        DrawTextAt(context, PopupTitle(view), kThemeSmallSystemFont, state, CGRectMake(4, 0, bounds.size.width - 18,
            bounds.size.height), teFlushLeft, false);
        break;
    case kControlKindTabs:
        DrawTabStrip(view, context);
        break;
    case kControlKindCheckBox:
    case kControlKindRadioButton:
        DrawMarkAndTitle(view, context, state, bounds, view->kind.kind == kControlKindRadioButton);
        break;
    default:
        break;
    }
}

}

namespace standin::toolkit {

// Returns a CGImage, or null for a window that is not live. When the alpha is below 1, the picture
// is repainted into a new surface at that alpha and the original is destroyed. Sheets are drawn
// after the fade, so they stay at full opacity. WithOpenPopUp's result replaces the surface.
CGImageRef RenderWindow(WindowRef window)
{
    if (!IsLiveWindow(window))
        return nullptr;
    cairo_surface_t* drawn = Draw(window);
    if (window->alpha < 1.0) {
        cairo_surface_t* faded = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(drawn),
            cairo_image_surface_get_height(drawn));
        cairo_t* cr = cairo_create(faded);
        cairo_set_source_surface(cr, drawn, 0, 0);
        cairo_paint_with_alpha(cr, window->alpha);
        cairo_destroy(cr);
        cairo_surface_destroy(drawn);
        drawn = faded;
    }
    DrawSheets(window, drawn);
    drawn = WithOpenPopUp(window, drawn);
    return standin::graphics::CreateImageFromSurface(drawn);
}

// Returns false both for a window that is not live and for a failed write.
bool SnapshotWindow(WindowRef window, const char* path)
{
    CGImageRef image = RenderWindow(window);
    if (!image)
        return false;
    const bool written = standin::graphics::WritePNGFile(image, path);
    CGImageRelease(image);
    return written;
}

}

// Renders the whole window and crops it to the view's rectangle in window coordinates. outFrame
// gets the view's size at origin 0, and the options are ignored. outImage is set to null early, so
// it is null on every failure after that point, and every failure returns errUnknownControl.
OSStatus HIViewCreateOffscreenImage(HIViewRef view, OptionBits, HIRect* outFrame, CGImageRef* outImage)
{
    if (!IsLiveControl(view) || !outImage)
        return errUnknownControl;
    *outImage = nullptr;
    CGImageRef picture = standin::toolkit::RenderWindow(view->window);
    if (!picture)
        return errUnknownControl;
    const CGPoint origin = ViewOriginInWindow(view);
    const CGRect frame = CGRectMake(origin.x, origin.y, view->frame.size.width, view->frame.size.height);
    *outImage = CGImageCreateWithImageInRect(picture, frame);
    CGImageRelease(picture);
    if (!*outImage)
        return errUnknownControl;
    if (outFrame)
        *outFrame = CGRectMake(0, 0, view->frame.size.width, view->frame.size.height);
    return noErr;
}
