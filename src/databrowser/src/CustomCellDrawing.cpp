/*
 * Draws each custom cell of the data browser inside the control's own draw event. DrawHandler
 * stores the event's CoreGraphics context on the callbacks object, lets the standard handler draw,
 * and then clears that context again. DBCallbackDrawItem is called during that drawing and reads
 * the stored context. It saves the graphics state around the cell, runs the background hook,
 * paints any selection band, picks a text fill, and hands the cell to the row's Draw. Outside a
 * draw event the context is null, so item cells are skipped.
 */
#include "CallbackGuard.h"
#include "databrowser/DBxCallbacks.h"
#include "databrowser/DBxItem.h"

namespace DBx {

namespace {

using callbacks::CellOf;
using callbacks::Guarded;

// The control's own inset when the system offers it, else the long-standing 12 points.
CGFloat CellContentInset(ControlRef control)
{
    // Stays at 12 when DataBrowserGetMetric is not present at run time; the usingDefault result is
    // not looked at.
    float inset = 12.0f;
    if (standin::toolkit::RunTimeLookupPresent("DataBrowserGetMetric")) {
        Boolean usingDefault = false;
        DataBrowserGetMetric(control, kDataBrowserMetricCellContentInset, &usingDefault, &inset);
    }
    return inset;
}

void FillWithListViewTextColour(CGContextRef context, SInt16 depth, Boolean colorDevice)
{
    if (standin::toolkit::RunTimeLookupPresent("HIThemeSetTextFill")) {
        HIThemeSetTextFill(kThemeTextColorListView, nullptr, context, kHIThemeOrientationNormal);
        return;
    }
    RGBColor colour {};
    GetThemeTextColor(kThemeTextColorListView, depth, colorDevice, &colour);
    // Theme colour channels run from 0 to 65535 and CoreGraphics channels from 0 to 1, so 32768
    // becomes about 0.5.
    CGContextSetRGBFillColor(context, colour.red / 65535.0, colour.green / 65535.0, colour.blue / 65535.0, 1.0);
}

// Saves the graphics state on construction and restores it on destruction, so fill and transform
// changes made for one cell end on every exit from the drawing lambda; copying is deleted so the
// restore runs once.
struct SavedGState {
    explicit SavedGState(CGContextRef context) : context(context) { CGContextSaveGState(context); }
    ~SavedGState() { CGContextRestoreGState(context); }
    SavedGState(const SavedGState&) = delete;
    SavedGState& operator=(const SavedGState&) = delete;
    CGContextRef context;
};

}

// The default background hook draws nothing; it runs before the selection band, so anything drawn
// here lies under the band.
void DataBrowser::Callbacks::DrawCustomDBBkgd(DataBrowser*, Item*, DataBrowserPropertyID, DataBrowserItemState,
    const CGRect&, CGContextRef)
{
}

OSStatus DataBrowser::Callbacks::DrawHandler(EventHandlerCallRef call, EventRef event, void* userData) noexcept
{
    auto* self = static_cast<Callbacks*>(userData);
    ControlRef control = self->mBrowser.GetControl();
    CGContextRef context = nullptr;
    GetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, nullptr, sizeof context, nullptr, &context);
    // Stored before the standard handler runs, because the per-item draw callback is invoked from
    // inside that handler and reads mContext.
    self->mContext = context;
    const OSStatus result = CallNextEventHandler(call, event);
    // A row's drawing may have replaced the callbacks object (row stripes): clear the one in place.
    if (DataBrowser* browser = Instance(control); browser && browser->mCallbacks)
        browser->mCallbacks->mContext = nullptr;
    return result;
}

void DataBrowser::Callbacks::DBCallbackDrawItem(ControlRef control, DataBrowserItemID item,
    DataBrowserPropertyID property, DataBrowserItemState state, const Rect* cell, SInt16 depth,
    Boolean colorDevice) noexcept
{
    DataBrowser* browser = Instance(control);
    if (!browser || !browser->mCallbacks)
        return;
    // The no-item call goes to the custom draw callback that was in place before, if there is one.
    if (item == kDataBrowserNoItem) {
        if (const auto previous = browser->mCallbacks->mPreviousCustom.u.v1.drawItemCallback)
            previous(control, item, property, state, cell, depth, colorDevice);
        return;
    }
    CGContextRef context = browser->mCallbacks->mContext;
    // Outside the control's draw event there is nothing to draw into.
    if (!context)
        return;
    Guarded("draw", [&] {
        const SavedGState saved(context);
        Item* row = RowOf(item);
        const CGRect bounds = CellOf(cell);
        browser->mCallbacks->DrawCustomDBBkgd(browser, row, property, state, bounds, context);
        bool listViewText = true;
        if (state & kDataBrowserItemIsSelected) {
            const CGFloat inset = CellContentInset(control);
            // The band extends inset points past the cell on both sides: a cell at x 20 and 100
            // wide, with an inset of 12, gives a band at x 8 that is 124 wide.
            const CGRect band = CGRectMake(bounds.origin.x - inset, bounds.origin.y, bounds.size.width + 2 * inset,
                bounds.size.height);
            Item::DrawSelectionBand(control, band, context, 0, depth, colorDevice);
            // Over an active highlight the content keeps the fill the band left.
            listViewText = !IsControlActive(control);
        }
        if (listViewText)
            FillWithListViewTextColour(context, depth, colorDevice);
        // Runs last so the row draws over the background and the band, using the fill chosen
        // above.
        row->Draw(*browser, property, state, bounds, context);
    });
}

}
