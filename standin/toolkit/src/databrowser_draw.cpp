#include "internal.h"

#include <algorithm>

using namespace standin::toolkit::detail;

namespace {

bool Holds(const std::vector<DataBrowserItemID>& items, DataBrowserItemID item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

// Custom cells alone (a list that does not draw itself), one draw callback per visible cell, in
// display order.
void DrawCustomCells(ControlRef browser, CGContextRef context)
{
    for (const auto& [item, depth] : BrowserDisplayRows(browser)) {
        const BrowserState* state = BrowserStateOf(browser);
        if (!state)
            return;
        const auto columns = state->columns;
        for (const DataBrowserListViewColumnDesc& column : columns) {
            if (column.propertyDesc.propertyType != kDataBrowserCustomType)
                continue;
            DrawCustomCell(browser, context, item, column.propertyDesc.propertyID);
            if (!IsLiveControl(browser))
                return;
        }
    }
}

// The list's own handler of its draw event, the last one called: its picture with the custom cells.
OSStatus DrawBrowser(EventHandlerCallRef, EventRef event, void* data)
{
    auto* browser = static_cast<ControlRef>(data);
    CGContextRef context = nullptr;
    if (GetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, nullptr, sizeof context, nullptr, &context)
            != noErr
        || !context || !IsLiveControl(browser))
        return eventNotHandledErr;
    const bool draws = !(browser->features & kHIViewFeatureDoesNotDraw);
    if (draws)
        DrawListBody(browser, context);
    else
        DrawCustomCells(browser, context);
    if (draws && IsLiveControl(browser))
        DrawListFrame(browser, context);
    return noErr;
}

}

namespace standin::toolkit::detail {

void DrawCustomCell(ControlRef browser, CGContextRef context, DataBrowserItemID item, DataBrowserPropertyID property)
{
    const BrowserState* state = BrowserStateOf(browser);
    if (!state || !state->customCallbacks.u.v1.drawItemCallback)
        return;
    const auto draw = state->customCallbacks.u.v1.drawItemCallback;
    DataBrowserItemState itemState = 0;
    if (Holds(state->selection, item))
        itemState |= kDataBrowserItemIsSelected;
    if (Holds(state->openContainers, item))
        itemState |= kDataBrowserContainerIsOpen;
    Rect cell {};
    if (GetDataBrowserItemPartBounds(browser, item, property, 0, &cell) != noErr)
        return;
    const CGRect area = CGRectMake(cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top);
    if (!CGRectIntersectsRect(area, CGRectMake(0, 0, browser->frame.size.width, browser->frame.size.height)))
        return;
    // A cell paints nothing left of its own edge: a selection band widened by the content inset
    // leaves the end of the cell before it alone, while a band meant to run along the row (a
    // group header's) still reaches right, under the cells drawn after it.
    CGContextSaveGState(context);
    CGContextClipToRect(context, CGRectMake(area.origin.x, 0, std::max<CGFloat>(0, browser->frame.size.width - area.origin.x),
        browser->frame.size.height));
    draw(browser, item, property, itemState, &cell, 32, true);
    CGContextRestoreGState(context);
}

void InstallBrowserDrawing(ControlRef browser)
{
    static const EventTypeSpec draw { kEventClassControl, kEventControlDraw };
    InstallEventHandler(browser->target.get(), DrawBrowser, 1, &draw, browser, nullptr);
}

}
