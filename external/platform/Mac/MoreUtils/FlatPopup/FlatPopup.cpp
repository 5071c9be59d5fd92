/*
 * Measures and draws theme text inside Core Graphics rectangles, converting them to QuickDraw
 * rectangles where the theme calls need that, and builds the flat pop-up from it. The arrows are
 * measured first without drawing, the text box shrinks by their width plus a gap, the truncated
 * text is drawn, and the arrows then follow the text's right edge. The arrow pictures load lazily
 * into a two-slot static array. TrackControlRect publishes the pressed item in sCurrentlyTracking.
 */
#include "FlatPopup.h"

#include "CFUtils.h"
#include "QvxMacUtils.h"

void* sCurrentlyTracking = nullptr;

namespace {

// Dark arrows for a light background, light arrows for a dark one; loaded on first use.
CFUtils::CGImage popupWidget[2];
// Same order as popupWidget: index 0 holds the dark arrows, 1 the light ones, each a PNG resource
// of that name.
const char* const kPopupWidgetNames[2] = { "popupArrows_black", "popupArrows_white" };

Rect ToQD(const CGRect& r)
{
    return Rect { SInt16(r.origin.y), SInt16(r.origin.x), SInt16(r.origin.y + r.size.height),
        SInt16(r.origin.x + r.size.width) };
}

CGImageRef LoadWidget(int index)
{
    CFBundleRef bundle = GetCurrentBundle();
    PPx::CFString name(kPopupWidgetNames[index]);
    CFURLRef url = bundle ? CFBundleCopyResourceURL(bundle, name.Get(), CFSTR("png"), nullptr) : nullptr;
    if (!url)
        return nullptr;
    CGImageRef image = nullptr;
    if (CGDataProviderRef provider = CGDataProviderCreateWithURL(url)) {
        image = CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
        CGDataProviderRelease(provider);
    }
    CFRelease(url);
    return image;
}

}

CGRect TextBoxBounds(CFStringRef& text, ThemeFontID font, ThemeDrawState state, Boolean wrapToWidth,
    const CGRect& bounds, SInt16 justification)
{
    CGRect result = bounds;
    if (!text) {
        result.size.width = 0;
        return result;
    }
    const SInt16 widthLimit = SInt16(bounds.size.width);
    if (!wrapToWidth) {
        // Truncation works on a copy. When it cut the text, the caller's reference is released and
        // replaced, so the caller must own a reference it can lose; this is why DrawTextBox
        // retains first.
        CFMutableStringRef shortened = CFStringCreateMutableCopy(nullptr, 0, text);
        Boolean truncated = false;
        TruncateThemeText(shortened, font, state, widthLimit, truncEnd, &truncated);
        if (truncated) {
            CFRelease(text);
            text = shortened;
        } else {
            CFRelease(shortened);
        }
    }
    // Point is vertical then horizontal: the horizontal part carries the width limit in, and on
    // return both parts hold the measured size.
    Point size { 0, widthLimit };
    SInt16 baseline = 0;
    GetThemeTextDimensions(text, font, state, wrapToWidth, &size, &baseline);
    const int width = size.h;
    const int height = size.v;
    // Example with bounds x 10, width 100 and text 40 wide: flush right gives x 70, centre gives
    // 10 + 50 - 20 = 40, and anything else gives x 10. The halved width uses integer division, so
    // 41 halves to 20.
    if (justification == teFlushRight)
        result.origin.x = bounds.origin.x + bounds.size.width - width;
    else if (justification == teCenter)
        result.origin.x = bounds.origin.x + bounds.size.width * 0.5 - width / 2;
    else
        result.origin.x = bounds.origin.x;
    // Centred vertically the same way: bounds y 0 and height 20 with text 13 high give 10 - 6 = 4.
    result.origin.y = bounds.origin.y + bounds.size.height * 0.5 - height / 2;
    result.size = CGSizeMake(width, height);
    return result;
}

CGRect DrawTextBox(CFStringRef text, ThemeFontID font, ThemeDrawState state, Boolean wrapToWidth, const CGRect& bounds,
    SInt16 justification, CGContextRef context, bool drawWithoutContext)
{
    if (!text) {
        CGRect none = bounds;
        none.size.width = 0;
        return none;
    }
    // The extra retain balances the release at the end. That release drops either this retain or,
    // when TextBoxBounds swapped in a shortened copy, the copy, so the caller's reference is left
    // as it was.
    CFRetain(text);
    const CGRect r = TextBoxBounds(text, font, state, wrapToWidth, bounds, justification);
    if (context || drawWithoutContext) {
        const Rect box = ToQD(r);
        DrawThemeTextBox(text, font, state, wrapToWidth, &box, justification, context);
    }
    CFRelease(text);
    return r;
}

UInt16 TrackFlatPopupMenu(MenuRef menu, const CGPoint& where, UInt16 currentItem, ControlRef view)
{
    HIPoint global = where;
    if (IsValidControlHandle(view))
        HIPointConvert(&global, kHICoordSpaceView, view, kHICoordSpace72DPIGlobal, nullptr);
    const SInt16 h = SInt16(global.x);
    const SInt16 v = SInt16(global.y);
    CheckMenuItem(menu, currentItem, true);
    SInt32 markColumn = 0;
    GetThemeMetric(kThemeMetricMenuMarkColumnWidth, &markColumn);
    // The menu is moved left by the mark column's width so that the item text, not the mark, lines
    // up with `where`. The result holds the menu ID in its high word and the item in its low word;
    // only the item is kept.
    const SInt32 chosen = PopUpMenuSelect(menu, v, SInt16(h - markColumn), currentItem);
    CheckMenuItem(menu, currentItem, false);
    return UInt16(chosen & 0xFFFF);
}

bool TrackControlRect(void* item, ControlRef view, const CGRect& rect, const CGPoint& where, UInt16)
{
    if (!CGRectContainsPoint(rect, where))
        return false;
    WindowRef window = HIViewGetWindow(view);
    // The rectangle goes to root-view coordinates, then is offset by the window structure's
    // top-left to reach the global coordinates the mouse region needs.
    HIRect inRoot = rect;
    HIViewConvertRect(&inRoot, view, HIViewGetRoot(window));
    Rect qd = ToQD(inRoot);
    Rect structure {};
    GetWindowBounds(window, kWindowStructureRgn, &structure);
    qd.left += structure.left;
    qd.right += structure.left;
    qd.top += structure.top;
    qd.bottom += structure.top;
    RgnHandle region = NewRgn();
    RectRgn(region, &qd);

    // Starting as entered and inside makes the first pass mark the view for redraw and publish the
    // item before any mouse event arrives.
    Boolean inside = true;
    MouseTrackingResult result = kMouseTrackingMouseEntered;
    while (result != kMouseTrackingMouseUp) {
        if (result == kMouseTrackingMouseExited || result == kMouseTrackingMouseEntered) {
            HIViewSetNeedsDisplay(view, true);
            sCurrentlyTracking = inside ? item : nullptr;
        }
        TrackMouseRegion(nullptr, region, &inside, &result);
    }
    sCurrentlyTracking = nullptr;
    HIViewSetNeedsDisplay(view, true);
    DisposeRgn(region);
    return inside;
}

CGRect DrawFlatPopupMenuWidget(ThemeDrawState state, const CGRect& rect, bool darkBackground, CGContextRef context)
{
    const int index = darkBackground && state == kThemeStateActive ? 1 : 0;
    // A failed load leaves the slot null, so the load is tried again on the next call.
    if (!popupWidget[index].AsConstRef())
        popupWidget[index] = LoadWidget(index);
    CGImageRef image = popupWidget[index].AsConstRef();
    if (!image)
        return CGRectZero;
    const CGFloat width = CGFloat(CGImageGetWidth(image));
    const CGFloat height = CGFloat(CGImageGetHeight(image));
    const CGRect arrows = CGRectMake(rect.origin.x, rect.origin.y + rect.size.height * 0.5 - height * 0.5, width, height);
    if (context)
        CGContextDrawImage(context, arrows, image);
    return arrows;
}

CGRect DrawFlatPopupMenu(CFStringRef text, ThemeFontID font, ThemeDrawState state, const CGRect& rect,
    SInt16 justification, bool darkBackground, CGContextRef context)
{
    const CGRect arrows = DrawFlatPopupMenuWidget(state, rect, darkBackground, nullptr);
    CGRect textBox = rect;
    textBox.size.width -= arrows.size.width + 2.0;
    const CGRect drawn = DrawTextBox(text, font, state, false, textBox, justification, context, false);
    // The arrows keep the y from the first measurement; with the same height, the second call
    // centres them at that same y.
    const CGRect placed = CGRectMake(drawn.origin.x + drawn.size.width + 2.0, arrows.origin.y, arrows.size.width,
        arrows.size.height);
    return DrawFlatPopupMenuWidget(state, placed, darkBackground, context);
}
