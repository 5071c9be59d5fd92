/*
 * Starts a drag of a data browser's selected rows, with a drag image cut from the control's own
 * picture. DragSelectedRows offers each selected item to the control's add-drag-item callback and
 * paints the band of every accepted row white into a grey bitmap the size of the row area. It then
 * uses that bitmap as a mask over an offscreen image of the control. When some row joined and the
 * mask exists, the selection is removed for the snapshot and added back after tracking; once made,
 * the drag object is disposed on every path.
 */
#include "TrackingDrag.h"

#include "standin/toolkit/theme.h"

#include <cmath>
#include <vector>

namespace DBx {

namespace {

// The part of the control that shows rows: without the vertical scroll bar and the frame's outset.
CGRect RowArea(const DataBrowser& browser, ControlRef control)
{
    // Starts from the whole bounds; taking the scroll bar's width off the size trims the right
    // side only.
    HIRect bounds {};
    HIViewGetBounds(control, &bounds);
    Boolean horizontal = false, vertical = false;
    GetDataBrowserHasScrollBars(control, &horizontal, &vertical);
    if (vertical) {
        SInt32 scrollBar = 0;
        GetThemeMetric(kThemeMetricScrollBarWidth, &scrollBar);
        bounds.size.width -= scrollBar;
    }
    if (browser.IncludesFrameAndFocus()) {
        SInt32 outset = 0;
        GetThemeMetric(kThemeMetricListBoxFrameOutset, &outset);
        // The outset comes off both the left and the right: a 200-wide area with an outset of 3
        // becomes 194 wide.
        bounds = CGRectInset(bounds, outset, 0);
    }
    return bounds;
}

// An 8-bit device-grey bitmap without alpha, cleared to black, into which rows are filled with
// white; it owns its pixel buffer and its context.
struct GreyMask {
    GreyMask(std::size_t width, std::size_t height) : pixels(width * height * 4)
    {
        CGColorSpaceRef grey = CGColorSpaceCreateDeviceGray();
        context = CGBitmapContextCreate(pixels.data(), width, height, 8, width * 4, grey, kCGImageAlphaNone);
        CGColorSpaceRelease(grey);
        // The context can fail to be made, for example for a zero width or height; a null context
        // makes the caller skip painting and the drag.
        if (context) {
            CGContextClearRect(context, CGRectMake(0, 0, width, height));
            CGContextSetGrayFillColor(context, 1.0, 1.0);
        }
    }
    ~GreyMask()
    {
        if (context)
            CGContextRelease(context);
    }
    // Not copyable, since each copy would release the same context.
    GreyMask(const GreyMask&) = delete;
    GreyMask& operator=(const GreyMask&) = delete;

    std::vector<unsigned char> pixels;
    CGContextRef context = nullptr;
};

}

bool DragSelectedRows(DataBrowser& browser, ControlRef control, Point start)
{
    DragRef drag = nullptr;
    if (NewDrag(&drag) != noErr)
        return false;
    std::vector<DataBrowserItemID> selected;
    GetDataBrowserItems(control, kDataBrowserNoItem, true, kDataBrowserItemIsSelected, &selected);
    DataBrowserCallbacks callbacks { kDataBrowserLatestCallbacks, {} };
    GetDataBrowserCallbacks(control, &callbacks);
    const CGRect area = RowArea(browser, control);
    // Whole pixels, never negative: a 199.6-point-wide area gives a 199-pixel-wide mask.
    const std::size_t width = std::size_t(std::max(0.0, std::floor(area.size.width)));
    const std::size_t height = std::size_t(std::max(0.0, std::floor(area.size.height)));
    GreyMask mask(width, height);
    DataBrowserTableViewColumnID firstColumn = 0;
    // The column at position 0; its part bounds give each row's top and bottom.
    GetDataBrowserTableViewColumnProperty(control, 0, &firstColumn);

    bool added = false;
    for (DataBrowserItemID item : selected) {
        // The reference starts as the item ID, and the callback may replace it.
        DragItemRef reference = item;
        const auto add = callbacks.u.v1.addDragItemCallback;
        // Items the callback refuses, or all items when no callback is set, join neither the drag
        // nor the mask.
        if (!add || !add(control, drag, item, &reference))
            continue;
        added = true;
        Rect row {};
        if (mask.context && GetDataBrowserItemPartBounds(control, item, firstColumn, 0, &row) == noErr)
            CGContextFillRect(mask.context, CGRectMake(0, area.size.height - row.bottom, area.size.width, row.bottom - row.top));
    }

    bool tracked = false;
    if (added && mask.context) {
        // Removed so the snapshot is taken with no row selected; the saved list is added back
        // below whether or not tracking ran.
        browser.Select(0, nullptr, kDataBrowserItemsRemove);
        CGImageRef picture = nullptr;
        HIViewCreateOffscreenImage(control, 0, nullptr, &picture);
        CGImageRef coverage = CGBitmapContextCreateImage(mask.context);
        CGImageRef image = picture && coverage ? CGImageCreateWithMask(picture, coverage) : nullptr;
        if (image) {
            // Moving the image by minus the press point keeps the press on the same spot of the
            // image.
            const HIPoint offset = CGPointMake(-start.h, -start.v);
            SetDragImageWithCGImage(drag, image, &offset, 0);
        }
        EventRecord press;
        // TrackDrag needs the press as an EventRecord; when the current event cannot be converted,
        // nothing is tracked and false is returned.
        if (ConvertEventRefToEventRecord(GetCurrentEvent(), &press)) {
            RgnHandle outline = NewRgn();
            TrackDrag(drag, &press, outline);
            DisposeRgn(outline);
            tracked = true;
        }
        SetDataBrowserSelectedItems(control, ItemCount(selected.size()), selected.data(), kDataBrowserItemsAdd);
        // Each image that was made is released once, after tracking.
        for (CGImageRef made : { image, coverage, picture })
            if (made)
                CGImageRelease(made);
    }
    DisposeDrag(drag);
    return tracked;
}

}
