/*
 * Paints a document window's content view with Core Graphics: a grey pasteboard, each spread's
 * outline, white framed pages, a box for every item that has no children, and blue outlines with
 * handles for the window's selected items. InstallLayoutPicture attaches DrawContent to the
 * window's content view; on each draw event, DrawContent finds the document and window record that
 * own the window by searching the shared State, then hands them to DrawLayout inside a clipped,
 * saved graphics state. DrawLayout maps pasteboard rectangles to view coordinates through the
 * window's scroll and zoom.
 */
#include "layout_picture.h"

#include "model_state.h"

#include <algorithm>

namespace standin::pagelayout {

namespace {

struct Found {
    const DocumentData* doc = nullptr;
    const WindowData* window = nullptr;
};

// Linear search over every window of every open document; a window owned by none yields empty
// pointers.
Found Owner(WindowRef window)
{
    for (const auto& doc : TheState().documents)
        for (const auto& data : doc->windows)
            if (data.window == window)
                return { doc.get(), &data };
    return {};
}

void Fill(CGContextRef context, double r, double g, double b, CGRect rect)
{
    CGContextSetRGBFillColor(context, r, g, b, 1.0);
    CGContextFillRect(context, rect);
}

void Frame(CGContextRef context, double r, double g, double b, double width, CGRect rect)
{
    CGContextSetRGBStrokeColor(context, r, g, b, 1.0);
    CGContextSetLineWidth(context, width);
    CGContextStrokeRect(context, rect);
}

void DrawLayout(CGContextRef context, CGRect area, const DocumentData& doc, const WindowData& window)
{
    // A zoom of zero or less draws at 1; a pasteboard x of 110 with scroll x 100 and zoom 2 lands
    // at 20.
    const double zoom = window.zoomFactor > 0 ? window.zoomFactor : 1.0;
    auto onScreen = [&](const PMRect& r) {
        return CGRectMake((r.left - window.scroll.x) * zoom, (r.top - window.scroll.y) * zoom, r.Width() * zoom,
            r.Height() * zoom);
    };
    // Drawing order sets layering: background, spreads, pages, items, then the selection on top.
    Fill(context, 0.78, 0.79, 0.82, area);
    for (const auto& [uid, spread] : doc.layout.spreads) {
        (void)uid;
        Frame(context, 0.45, 0.46, 0.50, 1, onScreen(BoxOf(spread.inner, spread.innerToPasteboard)));
        for (const PMRect& page : spread.pages) {
            Fill(context, 1, 1, 1, onScreen(page));
            Frame(context, 0.2, 0.2, 0.2, 1, onScreen(page));
        }
    }
    for (const auto& [uid, item] : doc.layout.items) {
        // An empty group has no children, so it is still drawn as a box.
        if (!item.children.empty())
            continue; // a group shows through its members
        const CGRect box = onScreen(ItemBounds(doc.layout, uid, false));
        Fill(context, 0.70, 0.82, 0.95, box);
        Frame(context, 0.15, 0.25, 0.45, 1, box);
    }
    // The selection: a blue outline with a handle at each corner and side.
    for (UID uid : window.selection.items) {
        if (!doc.layout.items.count(uid))
            continue;
        const CGRect box = onScreen(ItemBounds(doc.layout, uid, false));
        Frame(context, 0.0, 0.35, 1.0, 2, box);
        CGContextSetRGBFillColor(context, 0.0, 0.35, 1.0, 1.0);
        // The eight handles sit at the corners and side midpoints, skipping the centre, each a 6×6
        // square centred on its point.
        for (double fx : { 0.0, 0.5, 1.0 })
            for (double fy : { 0.0, 0.5, 1.0 })
                if (fx != 0.5 || fy != 0.5)
                    CGContextFillRect(context, CGRectMake(box.origin.x + fx * box.size.width - 3,
                                                   box.origin.y + fy * box.size.height - 3, 6, 6));
    }
}

OSStatus DrawContent(EventHandlerCallRef, EventRef event, void* refcon)
{
    WindowRef window = static_cast<WindowRef>(refcon);
    CGContextRef context = nullptr;
    ControlRef view = nullptr;
    // The event must carry both a graphics context and the view, or it is left to other handlers.
    if (GetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, nullptr, sizeof context, nullptr, &context)
            != noErr
        || !context
        || GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof view, nullptr, &view)
            != noErr)
        return eventNotHandledErr;
    const Found found = Owner(window);
    if (!found.doc)
        return eventNotHandledErr;
    HIRect bounds {};
    HIViewGetBounds(view, &bounds);
    // Saving and restoring keeps the clip to the view's bounds from outliving this draw.
    CGContextSaveGState(context);
    CGContextClipToRect(context, bounds);
    DrawLayout(context, bounds, *found.doc, *found.window);
    CGContextRestoreGState(context);
    return noErr;
}

}

void InstallLayoutPicture(WindowRef window)
{
    HIViewRef content = nullptr;
    static const EventTypeSpec draw { kEventClassControl, kEventControlDraw };
    // The window itself is the handler's refcon; without a content view no handler is installed.
    if (HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &content) == noErr && content)
        InstallEventHandler(GetControlEventTarget(content), DrawContent, 1, &draw, window, nullptr);
}

}
