/*
 * Turns mouse presses on a list-view browser into selection changes, custom-cell tracking and
 * drags of the selected rows. BrowserPlaceAt maps a control-local point to the header, a cell
 * (display row and column index), or the empty space below the rows. BrowserPressAt and
 * BrowserPressCell send cell presses to PressCell. There, a custom cell goes to its tracking
 * callback inside a synthetic mouse-down event; any other cell updates the selection and, if the
 * mouse moves, starts DragSelectedRows. Each step that can call the owner's callbacks is followed
 * by a check that the control is still live.
 */
#include "internal.h"

#include "standin/toolkit/list_press.h"

#include <algorithm>
#include <functional>

using namespace standin::toolkit::detail;

namespace {

bool IsSelected(ControlRef browser, DataBrowserItemID item)
{
    // The selection is fetched again on each call, so it reflects any change made by an earlier
    // click.
    const auto selection = standin::toolkit::BrowserSelection(browser);
    return std::find(selection.begin(), selection.end(), item) != selection.end();
}

Point ToGlobal(ControlRef browser, SInt32 x, SInt32 y)
{
    const CGPoint inWindow = ViewOriginInWindow(browser);
    const CGPoint window = browser->window ? browser->window->bounds.origin : CGPointZero;
    // Point lists v before h. The global point adds the window origin, the view's origin in the
    // window and the local offset, truncated to SInt16.
    return Point { SInt16(window.y + inWindow.y + y), SInt16(window.x + inWindow.x + x) };
}

// The outline of the dragged rows in global coordinates: each custom cell's drag region as its
// callback draws it, the cell rectangle of every other column.
RgnHandle DragOutline(ControlRef browser, const std::vector<DataBrowserItemID>& rows)
{
    RgnHandle outline = NewRgn();
    // One scratch region, emptied for each cell and merged into `outline`.
    RgnHandle cellRegion = NewRgn();
    for (DataBrowserItemID item : rows) {
        // Fetched again for each row because the drag-region callback of the previous row may have
        // disposed of the control.
        BrowserState* state = BrowserStateOf(browser);
        if (!state)
            break;
        const auto columns = state->columns;
        const DataBrowserItemDragRgnProcPtr dragRegion = state->customCallbacks.u.v1.dragRegionCallback;
        for (const DataBrowserListViewColumnDesc& column : columns) {
            const DataBrowserPropertyID property = column.propertyDesc.propertyID;
            Rect cell {};
            if (GetDataBrowserItemPartBounds(browser, item, property, 0, &cell) != noErr)
                continue;
            SetEmptyRgn(cellRegion);
            if (column.propertyDesc.propertyType == kDataBrowserCustomType) {
                // A custom cell with no drag-region callback adds nothing to the outline.
                if (dragRegion)
                    dragRegion(browser, item, property, &cell, cellRegion);
            } else {
                RectRgn(cellRegion, &cell);
            }
            UnionRgn(outline, cellRegion, outline);
        }
    }
    DisposeRgn(cellRegion);
    if (IsLiveControl(browser)) {
        // Moves the outline to global coordinates only while the control is live; otherwise it is
        // returned unshifted.
        const Point origin = ToGlobal(browser, 0, 0);
        OffsetRgn(outline, origin.h, origin.v);
    }
    return outline;
}

// The control's own drag of the selected rows: an item per row that its add-drag-item callback
// takes, the outline, tracking, then post-processing.
void DragSelectedRows(ControlRef browser, Point press, UInt32 modifiers)
{
    DragRef drag = nullptr;
    if (NewDrag(&drag) != noErr)
        return;
    std::vector<DataBrowserItemID> dragged;
    for (DataBrowserItemID item : standin::toolkit::BrowserSelection(browser)) {
        // The reference starts as the item ID; only rows the callback accepts are outlined.
        DragItemRef reference = item;
        if (standin::toolkit::BrowserAddDragItem(browser, drag, item, &reference))
            dragged.push_back(item);
        if (!IsLiveControl(browser))
            break;
    }
    UInt16 count = 0;
    // Tracking depends on the drag's own item count, not on `dragged`.
    CountDragItems(drag, &count);
    if (count > 0 && IsLiveControl(browser)) {
        RgnHandle outline = DragOutline(browser, dragged);
        EventRecord record;
        record.what = 1; // mouse down
        record.where = press;
        record.modifiers = UInt16(modifiers);
        const OSErr tracked = TrackDrag(drag, &record, outline);
        DisposeRgn(outline);
        // The drag is post-processed only if the control survived tracking, and is disposed of in
        // every case once created.
        if (IsLiveControl(browser))
            standin::toolkit::BrowserPostProcessDrag(browser, drag, tracked);
    }
    DisposeDrag(drag);
}

// Runs `work` while a mouse-down at the press is the current event, as while the control follows a real click.
void DuringPress(ControlRef browser, Point press, UInt32 modifiers, std::function<void()> work)
{
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassMouse, kEventMouseDown, GetCurrentEventTime(), kEventAttributeNone, &event);
    const HIPoint where = CGPointMake(press.h, press.v);
    SetEventParameter(event, kEventParamMouseLocation, typeHIPoint, sizeof where, &where);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    const EventTypeSpec spec { kEventClassMouse, kEventMouseDown };
    auto run = [](EventHandlerCallRef, EventRef, void* data) -> OSStatus {
        (*static_cast<std::function<void()>*>(data))();
        return noErr;
    };
    EventHandlerRef handler = nullptr;
    InstallEventHandler(GetControlEventTarget(browser), run, 1, &spec, &work, &handler);
    SendEventToEventTarget(event, GetControlEventTarget(browser));
    if (IsLiveControl(browser))
        RemoveEventHandler(handler);
    ReleaseEvent(event);
}

// The item a display row shows and its cell in a column; false when the control shows no such cell.
bool FindCell(ControlRef browser, DataBrowserTableViewRowIndex row, DataBrowserTableViewColumnIndex column,
    DataBrowserItemID& item, DataBrowserPropertyDesc& property, Rect& cell)
{
    // False for an unknown control, a column index past the last column, a row with no item, or an
    // item without bounds in that column.
    BrowserState* state = BrowserStateOf(browser);
    if (!state || column >= state->columns.size())
        return false;
    if (GetDataBrowserTableViewItemID(browser, row, &item) != noErr)
        return false;
    property = state->columns[column].propertyDesc;
    return GetDataBrowserItemPartBounds(browser, item, property.propertyID, 0, &cell) == noErr;
}

// A press at a global point on a cell the control shows (display row, column index).
bool PressCell(ControlRef browser, DataBrowserTableViewRowIndex row, DataBrowserTableViewColumnIndex column,
    Point press, UInt32 modifiers, bool doubleClick)
{
    DataBrowserItemID item = kDataBrowserNoItem;
    DataBrowserPropertyDesc property {};
    Rect cell {};
    if (!FindCell(browser, row, column, item, property, cell))
        return false;
    BrowserState* state = BrowserStateOf(browser);
    // Set before any callback runs, so code that reads the mouse location sees the press.
    standin::toolkit::SetMouseLocation(press);

    if (property.propertyType == kDataBrowserCustomType) {
        // The tracking callback itself says whether the press hit content (a check box hits nothing
        // in the hit test and still tracks); the hit test serves selection rectangles.
        const DataBrowserCustomCallbacks custom = state->customCallbacks;
        // The tracking callback takes the start in window coordinates.
        const CGPoint windowOrigin = browser->window ? browser->window->bounds.origin : CGPointZero;
        // The press minus the window origin, with v first as Point requires.
        const Point inWindow { SInt16(press.v - windowOrigin.y), SInt16(press.h - windowOrigin.x) };
        // With no tracking callback the press counts as a content hit and clicks the row.
        DataBrowserTrackingResult result = kDataBrowserContentHit;
        if (custom.u.v1.trackingCallback)
            DuringPress(browser, press, modifiers, [&] {
                result = custom.u.v1.trackingCallback(browser, item, property.propertyID, &cell, inWindow, modifiers);
            });
        if (result == kDataBrowserContentHit && IsLiveControl(browser))
            standin::toolkit::BrowserClickRow(browser, row, modifiers, doubleClick);
        return true;
    }

    // A press on a row already selected keeps the others, so that all of them can be dragged.
    if (!IsSelected(browser, item) || modifiers)
        standin::toolkit::BrowserClickRow(browser, row, modifiers, false);
    // The click callbacks may have disposed of the control.
    if (!IsLiveControl(browser))
        return true;
    // A drag starts only if the item is still selected after the click. Without movement, a plain
    // press or a double click clicks the row now; on a row already selected, this is the click
    // skipped above.
    if (WaitMouseMoved(press) && IsSelected(browser, item)) {
        DragSelectedRows(browser, press, modifiers);
    } else if (!modifiers || doubleClick) {
        standin::toolkit::BrowserClickRow(browser, row, modifiers, doubleClick);
    }
    return true;
}

}

namespace standin::toolkit {

bool BrowserPressCell(ControlRef browser, DataBrowserTableViewRowIndex row, DataBrowserTableViewColumnIndex column,
    UInt32 modifiers)
{
    DataBrowserItemID item = kDataBrowserNoItem;
    DataBrowserPropertyDesc property {};
    Rect cell {};
    if (!FindCell(browser, row, column, item, property, cell))
        return false;
    // The cell's centre in local coordinates: left 10 and right 50 give h 30.
    const SInt16 h = SInt16((cell.left + cell.right) / 2), v = SInt16((cell.top + cell.bottom) / 2);
    return PressCell(browser, row, column, ToGlobal(browser, h, v), modifiers, false);
}

bool BrowserCellCentre(ControlRef browser, DataBrowserTableViewRowIndex row, DataBrowserTableViewColumnIndex column,
    Point* global)
{
    DataBrowserItemID item = kDataBrowserNoItem;
    DataBrowserPropertyDesc property {};
    Rect cell {};
    if (!global || !FindCell(browser, row, column, item, property, cell))
        return false;
    *global = ToGlobal(browser, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    return true;
}

BrowserPlace BrowserPlaceAt(ControlRef browser, CGPoint local)
{
    BrowserPlace place;
    const BrowserState* state = BrowserStateOf(browser);
    // Points outside the frame return `place` as constructed.
    if (!state || local.x < 0 || local.y < 0 || local.x >= browser->frame.size.width
        || local.y >= browser->frame.size.height)
        return place;
    if (local.y < state->headerHeight) {
        place.part = BrowserPlace::kHeader;
        return place;
    }
    place.part = BrowserPlace::kEmpty;
    // Content coordinates: local y 50 with a 20-point header and scrollTop 36 gives y 66, and
    // 18-point rows put it in row 3.
    const double x = local.x + state->scrollLeft;
    const double y = local.y - state->headerHeight + state->scrollTop;
    double left = 0;
    std::optional<DataBrowserTableViewColumnIndex> column;
    // Stops at the first column containing x; a point right of the last column stays kEmpty.
    for (std::size_t index = 0; index < state->columns.size() && !column; ++index) {
        const double width = BrowserColumnWidth(*state, state->columns[index]);
        if (x >= left && x < left + width)
            column = DataBrowserTableViewColumnIndex(index);
        left += width;
    }
    // A zero row height returns kEmpty rather than dividing by zero.
    if (!column || state->rowHeight == 0)
        return place;
    const auto row = DataBrowserTableViewRowIndex(y / state->rowHeight);
    if (row >= BrowserDisplayRows(browser).size())
        return place;
    place.part = BrowserPlace::kCell;
    place.row = row;
    place.column = *column;
    return place;
}

bool BrowserPressAt(ControlRef browser, CGPoint local, UInt32 modifiers, UInt32 clickCount)
{
    const BrowserPlace place = BrowserPlaceAt(browser, local);
    switch (place.part) {
    case BrowserPlace::kCell:
        // Any click count above one counts as a double click.
        return PressCell(browser, place.row, place.column, ToGlobal(browser, SInt32(local.x), SInt32(local.y)), modifiers,
            clickCount > 1);
    case BrowserPlace::kEmpty: {
        // Below the rows: editing ends and the selection empties, where the flags allow it.
        if (BrowserState* state = BrowserStateOf(browser); state && state->editItem != kDataBrowserNoItem)
            BrowserEndEditing(browser, true);
        // A press with modifiers keeps the current selection.
        if (IsLiveControl(browser) && !modifiers)
            SetDataBrowserSelectedItems(browser, 0, nullptr, kDataBrowserItemsAssign);
        return true;
    }
    case BrowserPlace::kHeader:
        // Header presses are consumed without any action.
        return true;
    case BrowserPlace::kOutside:
        break;
    }
    return false;
}

}
