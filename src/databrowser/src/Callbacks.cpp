/*
 * Installs the shared procedure tables on a system data-browser control and routes each callback
 * to the DataBrowser that Instance finds for the control. Whatever tables the control held before
 * are kept as the previous ones. Standard procedures combine the previous procedure's answer with
 * the row named by the item ID. Custom procedures send the no-item case to the previous custom
 * table and real items to rows. Each row call runs inside Guarded, so an exception becomes the
 * procedure's fallback answer. A replacement Callbacks object copies its predecessor's saved
 * tables instead of reading the control, which by then holds this module's procedures.
 */
#include "databrowser/DBxCallbacks.h"

#include "CallbackGuard.h"
#include "TrackingDrag.h"
#include "databrowser/DBxItem.h"
#include "standin/toolkit/windows.h"

namespace DBx {

namespace {

using callbacks::CellOf;
using callbacks::Guarded;

// Only a system data browser has its tables swapped; a failing GetControlKind counts as no, so
// such a control keeps its own procedures.
bool IsSystemDataBrowser(ControlRef control)
{
    ControlKind kind {};
    return GetControlKind(control, &kind) == noErr && kind.signature == kControlKindSignatureApple
        && kind.kind == kControlKindDataBrowser;
}

DataBrowser::Item* Row(DataBrowserItemID item) { return DataBrowser::RowOf(item); }

// A control wrapped before still holds our procedures; calling them as its previous ones would
// call ourselves without end.
template <typename Table>
void ForgetOwnProcedures(Table& previous)
{
    // Entries are compared by pointer. That works because sStdCallbacks builds its UPPs once per
    // process, so every wrapped control is given the same values.
    const auto& own = DataBrowser::Callbacks::sStdCallbacks().u.v1;
    auto& v1 = previous.u.v1;
    // Generic so one lambda fits each slot's own procedure pointer type.
    auto forget = [](auto& slot, auto mine) {
        if (slot == mine)
            slot = nullptr;
    };
    forget(v1.itemDataCallback, own.itemDataCallback);
    forget(v1.itemCompareCallback, own.itemCompareCallback);
    forget(v1.itemNotificationCallback, own.itemNotificationCallback);
    forget(v1.addDragItemCallback, own.addDragItemCallback);
    forget(v1.acceptDragCallback, own.acceptDragCallback);
    forget(v1.receiveDragCallback, own.receiveDragCallback);
    forget(v1.postProcessDragCallback, own.postProcessDragCallback);
    forget(v1.itemHelpContentCallback, own.itemHelpContentCallback);
    forget(v1.getContextualMenuCallback, own.getContextualMenuCallback);
    forget(v1.selectContextualMenuCallback, own.selectContextualMenuCallback);
}

void ForgetOwnCustomProcedures(DataBrowserCustomCallbacks& previous)
{
    // The custom table gets the same check, against the plain functions stored in
    // sCustomCallbacks.
    const auto& own = DataBrowser::Callbacks::sCustomCallbacks().u.v1;
    auto& v1 = previous.u.v1;
    auto forget = [](auto& slot, auto mine) {
        if (slot == mine)
            slot = nullptr;
    };
    forget(v1.drawItemCallback, own.drawItemCallback);
    forget(v1.editTextCallback, own.editTextCallback);
    forget(v1.hitTestCallback, own.hitTestCallback);
    forget(v1.trackingCallback, own.trackingCallback);
    forget(v1.dragRegionCallback, own.dragRegionCallback);
    forget(v1.acceptDragCallback, own.acceptDragCallback);
    forget(v1.receiveDragCallback, own.receiveDragCallback);
}

}

// Leaves alternating row colours off.
DataBrowser::Callbacks::Callbacks(DataBrowser& browser) : Callbacks(browser, false) {}

DataBrowser::Callbacks::Callbacks(DataBrowser& browser, bool rowStripes) : mBrowser(browser)
{
    // Builds both shared tables before either is handed to a control.
    Initialize();
    ControlRef control = browser.GetControl();
    const bool system = IsSystemDataBrowser(control);
    if (control)
        SetControlReference(control, reinterpret_cast<SRefCon>(&browser));
    // Both saved tables start versioned and initialised. A control that is neither a replacement
    // nor a system browser keeps them as its previous tables, with nothing read from the control.
    mPrevious.version = kDataBrowserLatestCallbacks;
    InitDataBrowserCallbacks(&mPrevious);
    mPreviousCustom.version = kDataBrowserLatestCustomCallbacks;
    InitDataBrowserCustomCallbacks(&mPreviousCustom);
    if (control) {
        // Gets this object as user data. The destructor tests mDrawHandler because without a
        // control no handler is installed.
        static const EventTypeSpec draw { kEventClassControl, kEventControlDraw };
        InstallEventHandler(GetControlEventTarget(control), DrawHandler, 1, &draw, this, &mDrawHandler);
    }
    // Reading the control here would return this module's own procedures, and calling those as
    // previous ones would loop, so the predecessor's saved tables and context are copied.
    if (browser.mCallbacks) {
        // A replacement: the control's tables are ours already.
        mPrevious = browser.mCallbacks->mPrevious;
        mPreviousCustom = browser.mCallbacks->mPreviousCustom;
        mContext = browser.mCallbacks->mContext;
    } else if (system) {
        // Read before set: the control's tables become the previous ones, entries already ours are
        // dropped, and only then are the shared tables installed.
        GetDataBrowserCallbacks(control, &mPrevious);
        ForgetOwnProcedures(mPrevious);
        SetDataBrowserCallbacks(control, &sStdCallbacks());
        GetDataBrowserCustomCallbacks(control, &mPreviousCustom);
        ForgetOwnCustomProcedures(mPreviousCustom);
        SetDataBrowserCustomCallbacks(control, &sCustomCallbacks());
    }
    // Older systems have no attribute call; their lists keep whatever stripes they had.
    if (!standin::toolkit::RunTimeLookupPresent("DataBrowserChangeAttributes"))
        return;
    // A system list is first cleared of alternating colours, then given them again only when
    // rowStripes asks. DataBrowserChangeAttributes takes the attributes to set before those to
    // clear.
    if (system)
        DataBrowserChangeAttributes(control, 0, kDataBrowserAttributeListViewAlternatingRowColors);
    if (rowStripes)
        DataBrowserChangeAttributes(control, kDataBrowserAttributeListViewAlternatingRowColors, 0);
}

DataBrowser::Callbacks::~Callbacks()
{
    if (mDrawHandler)
        RemoveEventHandler(mDrawHandler);
}

// Receives every notification after the browser's own handling; this version does nothing.
void DataBrowser::Callbacks::RespondToNotification(DataBrowser*, DataBrowserItemID, DataBrowserItemNotification, void*) {}

void DataBrowser::Callbacks::Initialize()
{
    // Calling both accessors builds their static tables once.
    sStdCallbacks();
    sCustomCallbacks();
}

const DataBrowserCustomCallbacks& DataBrowser::Callbacks::sCustomCallbacks()
{
    static const DataBrowserCustomCallbacks table = [] {
        DataBrowserCustomCallbacks callbacks {};
        callbacks.version = kDataBrowserLatestCustomCallbacks;
        InitDataBrowserCustomCallbacks(&callbacks);
        auto& v1 = callbacks.u.v1;
        v1.drawItemCallback = DBCallbackDrawItem;
        v1.editTextCallback = DBCallbackEditItem;
        v1.hitTestCallback = DBCallbackHitTest;
        v1.trackingCallback = DBCallbackTracking;
        v1.dragRegionCallback = DBCallbackItemDragRgn;
        v1.acceptDragCallback = DBCallbackItemAcceptDrag;
        v1.receiveDragCallback = DBCallbackItemReceiveDrag;
        return callbacks;
    }();
    return table;
}

const DataBrowserCallbacks& DataBrowser::Callbacks::sStdCallbacks()
{
    // Standard entries are wrapped in UPPs made once, while the custom entries above are stored as
    // plain functions.
    static const DataBrowserCallbacks table = [] {
        DataBrowserCallbacks callbacks {};
        callbacks.version = kDataBrowserLatestCallbacks;
        InitDataBrowserCallbacks(&callbacks);
        auto& v1 = callbacks.u.v1;
        v1.itemDataCallback = NewDataBrowserItemDataUPP(DBCallbackItemData);
        v1.itemCompareCallback = NewDataBrowserItemCompareUPP(DBCallbackCompare);
        v1.itemNotificationCallback = NewDataBrowserItemNotificationWithItemUPP(DBCallbackItemNotification);
        v1.addDragItemCallback = NewDataBrowserAddDragItemUPP(DBCallbackAddDragItem);
        v1.acceptDragCallback = NewDataBrowserAcceptDragUPP(DBCallbackAcceptDrag);
        v1.receiveDragCallback = NewDataBrowserReceiveDragUPP(DBCallbackReceiveDrag);
        v1.postProcessDragCallback = NewDataBrowserPostProcessDragUPP(DBCallbackPostProcessDrag);
        v1.itemHelpContentCallback = NewDataBrowserItemHelpContentUPP(DBCallbackGetHelpContent);
        v1.getContextualMenuCallback = DBCallbackGetContextualMenu;
        v1.selectContextualMenuCallback = DBCallbackSelectContextualMenu;
        return callbacks;
    }();
    return table;
}

OSStatus DataBrowser::Callbacks::DBCallbackItemData(ControlRef control, DataBrowserItemID item,
    DataBrowserPropertyID property, DataBrowserItemDataRef itemData, Boolean setValue) noexcept
{
    DataBrowser* browser = Instance(control);
    if (!browser || !browser->mCallbacks)
        return errDataBrowserPropertyNotSupported;
    // The previous procedure answers first, and on noErr the row is never asked. Otherwise a real
    // row gets or sets the property. Any failure from the row, and any request for
    // kDataBrowserNoItem, is reported as errDataBrowserPropertyNotSupported.
    return Guarded("item data", OSStatus(errDataBrowserPropertyNotSupported), [&]() -> OSStatus {
        const auto previous = browser->mCallbacks->mPrevious.u.v1.itemDataCallback;
        const bool handled = previous && previous(control, item, property, itemData, setValue) == noErr;
        if (handled)
            return noErr;
        if (item == kDataBrowserNoItem)
            return errDataBrowserPropertyNotSupported;
        const OSStatus status = setValue ? Row(item)->SetData(*browser, property, itemData)
                                         : Row(item)->GetData(*browser, property, itemData);
        return status == noErr ? noErr : OSStatus(errDataBrowserPropertyNotSupported);
    });
}

Boolean DataBrowser::Callbacks::DBCallbackCompare(ControlRef control, DataBrowserItemID one, DataBrowserItemID two,
    DataBrowserPropertyID sortProperty) noexcept
{
    DataBrowser* browser = Instance(control);
    if (!browser || !browser->mCallbacks)
        return false;
    return Guarded("compare", Boolean(false), [&]() -> Boolean {
        // Two real rows are ordered by the first row's IsLessThan. If either is kDataBrowserNoItem
        // the previous procedure decides, and without one the answer is false.
        if (one != kDataBrowserNoItem && two != kDataBrowserNoItem)
            return Row(one)->IsLessThan(*browser, *Row(two), sortProperty);
        const auto previous = browser->mCallbacks->mPrevious.u.v1.itemCompareCallback;
        return previous && previous(control, one, two, sortProperty);
    });
}

void DataBrowser::Callbacks::DBCallbackItemNotification(ControlRef control, DataBrowserItemID item,
    DataBrowserItemNotification message, DataBrowserItemDataRef data) noexcept
{
    DataBrowser* browser = Instance(control);
    if (!browser || !browser->mCallbacks)
        return;
    // Order matters. The previous procedure sees the message first, then the browser when the item
    // is none or its target, then the wrapper, and last the row.
    Guarded("notification", [&] {
        if (const auto previous = browser->mCallbacks->mPrevious.u.v1.itemNotificationCallback)
            previous(control, item, message, data);
        // The previous procedure may have ended the wrapper.
        if (Instance(control) != browser)
            return;
        if (item == kDataBrowserNoItem || item == browser->Target())
            browser->HandleNotification(message, data);
        browser->mCallbacks->RespondToNotification(browser, item, message, data);
        if (item == kDataBrowserNoItem)
            return;
        Item* row = Row(item);
        // A double click goes to the selected rows through NotifyItems and returns early. The
        // clicked row's count is left as it was, and its own handler is not called here.
        if (message == kDataBrowserItemDoubleClicked) {
            browser->NotifyItems(kDataBrowserItemIsSelected, message, data, nullptr, true);
            return;
        }
        // A row is held while added or open as a container and released on removal or close; any
        // other message leaves the count alone.
        const bool holds = message == kDataBrowserItemAdded || message == kDataBrowserContainerOpened;
        const bool releases = message == kDataBrowserItemRemoved || message == kDataBrowserContainerClosed;
        const RetainedObject& count = *row;
        if (holds)
            count.take_hold();
        // The count is given up even when the row's handler fails, so a removed row never lingers.
        struct Release {
            const RetainedObject* count;
            ~Release()
            {
                if (count)
                    count->give_up_hold();
            }
        } release { releases ? &count : nullptr };
        row->HandleNotification(*browser, message, data);
    });
}

Boolean DataBrowser::Callbacks::DBCallbackAddDragItem(ControlRef control, DragRef drag, DataBrowserItemID item,
    DragItemRef* ioItemRef) noexcept
{
    DataBrowser* browser = Instance(control);
    if (!browser || !browser->mCallbacks)
        return false;
    // The previous procedure may add the drag item and set *ioItemRef first. When the row adds
    // flavors too, its ID is attached as kDBxItemFlavor so DBCallbackPostProcessDrag can find the
    // row later. The flavor goes on reference 0 when no pointer was given; otherwise the previous
    // answer stands.
    return Guarded("add drag item", Boolean(false), [&]() -> Boolean {
        const auto previous = browser->mCallbacks->mPrevious.u.v1.addDragItemCallback;
        const bool added = previous && previous(control, drag, item, ioItemRef);
        if (item == kDataBrowserNoItem || !Row(item)->AddDragFlavors(*browser, drag, ioItemRef))
            return added;
        const DataBrowserItemID id = item;
        AddDragItemFlavor(drag, ioItemRef ? *ioItemRef : 0, kDBxItemFlavor, &id, sizeof id, flavorNotSaved);
        return true;
    });
}

Boolean DataBrowser::Callbacks::DBCallbackAcceptDrag(ControlRef control, DragRef drag, DataBrowserItemID item) noexcept
{
    DataBrowser* browser = Instance(control);
    if (!browser || !browser->mCallbacks)
        return false;
    // Both the row and the previous procedure are always asked, and either one accepting is
    // enough.
    return Guarded("accept drag", Boolean(false), [&]() -> Boolean {
        const bool row = item != kDataBrowserNoItem && Row(item)->AcceptDragItem(*browser, drag);
        const auto previous = browser->mCallbacks->mPrevious.u.v1.acceptDragCallback;
        const bool before = previous && previous(control, drag, item);
        return row || before;
    });
}

Boolean DataBrowser::Callbacks::DBCallbackReceiveDrag(ControlRef control, DragRef drag, DataBrowserItemID item) noexcept
{
    DataBrowser* browser = Instance(control);
    if (!browser || !browser->mCallbacks)
        return false;
    // As with accepting, both are asked and either taking the drop counts.
    return Guarded("receive drag", Boolean(false), [&]() -> Boolean {
        const bool row = item != kDataBrowserNoItem && Row(item)->ReceiveDragItem(*browser, drag);
        const auto previous = browser->mCallbacks->mPrevious.u.v1.receiveDragCallback;
        const bool before = previous && previous(control, drag, item);
        return row || before;
    });
}

void DataBrowser::Callbacks::DBCallbackPostProcessDrag(ControlRef control, DragRef drag, OSStatus trackDragResult) noexcept
{
    DataBrowser* browser = Instance(control);
    if (!browser || !browser->mCallbacks)
        return;
    // Runs after the previous procedure. A failing CountDragItems leaves items at zero and skips
    // the walk, and drag items are visited from last to first.
    Guarded("post-process drag", [&] {
        if (const auto previous = browser->mCallbacks->mPrevious.u.v1.postProcessDragCallback)
            previous(control, drag, trackDragResult);
        UInt16 items = 0;
        CountDragItems(drag, &items);
        for (UInt16 index = items; index >= 1; --index) {
            DragItemRef reference = 0;
            if (GetDragItemReferenceNumber(drag, index, &reference) != noErr)
                continue;
            UInt16 flavors = 0;
            CountDragItemFlavors(drag, reference, &flavors);
            // The flavor != 0 test ends the walk on wrap-around. With 65535 flavors, flavor steps
            // from 65535 to 0, where flavor <= flavors alone would stay true.
            for (UInt16 flavor = 1; flavor <= flavors && flavor != 0; ++flavor) {
                FlavorType type = 0;
                if (GetFlavorType(drag, reference, flavor, &type) != noErr || type != kDBxItemFlavor)
                    continue;
                DataBrowserItemID id = 0;
                Size size = sizeof id;
                if (GetFlavorData(drag, reference, kDBxItemFlavor, &id, &size, 0) == noErr && size == sizeof id && id)
                    Row(id)->PostProcessDrag(*browser, drag, reference, trackDragResult);
                // Only the first kDBxItemFlavor of each drag item is looked at, even when its data
                // can't be read or the ID is zero.
                break;
            }
        }
    });
}

void DataBrowser::Callbacks::DBCallbackGetHelpContent(ControlRef control, DataBrowserItemID item,
    DataBrowserPropertyID property, HMContentRequest request, HMContentProvidedType* outProvided,
    HMHelpContentPtr content) noexcept
{
    DataBrowser* browser = Instance(control);
    if (!browser || !browser->mCallbacks)
        return;
    Guarded("help content", [&] {
        if (const auto previous = browser->mCallbacks->mPrevious.u.v1.itemHelpContentCallback)
            previous(control, item, property, request, outProvided, content);
        if (item == kDataBrowserNoItem)
            return;
        // The row is asked after the previous procedure has filled the record, so what the row
        // writes wins.
        if (request == kHMSupplyContent) {
            Row(item)->GetHelpContent(*browser, property, kHMSupplyContent, outProvided, content);
        } else if (request == kHMDisposeContent && content) {
            // On dispose, each CFString entry is released and cleared here, and the row disposes
            // once for every other entry. With two non-string entries it is called twice; with two
            // strings it is not called.
            for (HMHelpContent& entry : content->content) {
                if (entry.contentType == kHMCFStringContent && entry.u.tagCFString) {
                    CFRelease(entry.u.tagCFString);
                    entry.u.tagCFString = nullptr;
                } else {
                    Row(item)->GetHelpContent(*browser, property, kHMDisposeContent, outProvided, content);
                }
            }
        }
    });
}

void DataBrowser::Callbacks::DBCallbackGetContextualMenu(ControlRef control, MenuRef* outMenu, UInt32* outHelpType,
    CFStringRef* outHelpItem, void* selection) noexcept
{
    DataBrowser* browser = Instance(control);
    if (!browser || !browser->mCallbacks)
        return;
    // Contextual menus only pass through to the previous procedure; rows take no part.
    Guarded("contextual menu", [&] {
        if (const auto previous = browser->mCallbacks->mPrevious.u.v1.getContextualMenuCallback)
            previous(control, outMenu, outHelpType, outHelpItem, selection);
    });
}

void DataBrowser::Callbacks::DBCallbackSelectContextualMenu(ControlRef control, MenuRef menu, UInt32 selectionType,
    SInt16 menuID, MenuItemIndex menuItem) noexcept
{
    DataBrowser* browser = Instance(control);
    if (!browser || !browser->mCallbacks)
        return;
    Guarded("contextual menu", [&] {
        if (const auto previous = browser->mCallbacks->mPrevious.u.v1.selectContextualMenuCallback)
            previous(control, menu, selectionType, menuID, menuItem);
    });
}

// The step DBCallbackTracking uses to hand a real row its click, with the start in control
// coordinates.
DataBrowserTrackingResult DataBrowser::Callbacks::TrackCustomDBItem(DataBrowser* browser, Item* row,
    DataBrowserPropertyID property, const CGRect& cell, const CGPoint& start, UInt16 modifiers)
{
    return row->Track(*browser, property, cell, start, modifiers);
}

// Answers false for every cell, asking neither rows nor the previous table.
Boolean DataBrowser::Callbacks::DBCallbackEditItem(ControlRef, DataBrowserItemID, DataBrowserPropertyID, CFStringRef,
    Rect*, Boolean*) noexcept
{
    return false;
}

Boolean DataBrowser::Callbacks::DBCallbackHitTest(ControlRef control, DataBrowserItemID item,
    DataBrowserPropertyID property, const Rect* cell, const Rect* mouse) noexcept
{
    DataBrowser* browser = Instance(control);
    // Custom procedures split on the item. No item goes to the previous custom procedure, and a
    // real row needs a browser but not mCallbacks. CellOf turns a null Rect into CGRectZero.
    if (item == kDataBrowserNoItem) {
        const auto previous = browser && browser->mCallbacks ? browser->mCallbacks->mPreviousCustom.u.v1.hitTestCallback : nullptr;
        return previous ? previous(control, item, property, cell, mouse) : false;
    }
    if (!browser)
        return false;
    return Guarded("hit test", Boolean(false),
        [&]() -> Boolean { return Row(item)->HitTest(*browser, property, CellOf(cell), CellOf(mouse)); });
}

void DataBrowser::Callbacks::DBCallbackItemDragRgn(ControlRef control, DataBrowserItemID item,
    DataBrowserPropertyID property, const Rect* cell, RgnHandle region) noexcept
{
    DataBrowser* browser = Instance(control);
    // Same split as hit testing, with no answer to return.
    if (item == kDataBrowserNoItem) {
        const auto previous = browser && browser->mCallbacks ? browser->mCallbacks->mPreviousCustom.u.v1.dragRegionCallback : nullptr;
        if (previous)
            previous(control, item, property, cell, region);
        return;
    }
    if (browser)
        Guarded("drag region", [&] { Row(item)->GetDragRgn(*browser, property, CellOf(cell), region); });
}

DataBrowserDragFlags DataBrowser::Callbacks::DBCallbackItemAcceptDrag(ControlRef control, DataBrowserItemID item,
    DataBrowserPropertyID property, const Rect* cell, DragRef drag) noexcept
{
    DataBrowser* browser = Instance(control);
    // No item with a previous custom procedure goes to it. Otherwise, including every item when
    // there is no browser, the standard accept-drag procedure is asked for the list as a whole and
    // its Boolean becomes flags 1 or 0. With no browser that is always 0.
    if (item == kDataBrowserNoItem || !browser) {
        const auto previous = browser && browser->mCallbacks ? browser->mCallbacks->mPreviousCustom.u.v1.acceptDragCallback : nullptr;
        if (item == kDataBrowserNoItem && previous)
            return previous(control, item, property, cell, drag);
        return DBCallbackAcceptDrag(control, drag, kDataBrowserNoItem) ? 1 : 0;
    }
    return Guarded("item accept drag", DataBrowserDragFlags(0),
        [&] { return Row(item)->AcceptDrag(*browser, property, CellOf(cell), drag); });
}

Boolean DataBrowser::Callbacks::DBCallbackItemReceiveDrag(ControlRef control, DataBrowserItemID item,
    DataBrowserPropertyID property, DataBrowserDragFlags flags, DragRef drag) noexcept
{
    DataBrowser* browser = Instance(control);
    // Same split as hit testing.
    if (item == kDataBrowserNoItem) {
        const auto previous = browser && browser->mCallbacks ? browser->mCallbacks->mPreviousCustom.u.v1.receiveDragCallback : nullptr;
        return previous ? previous(control, item, property, flags, drag) : false;
    }
    if (!browser)
        return false;
    return Guarded("item receive drag", Boolean(false),
        [&]() -> Boolean { return Row(item)->ReceiveDrag(*browser, property, flags, drag); });
}

DataBrowserTrackingResult DataBrowser::Callbacks::DBCallbackTracking(ControlRef control, DataBrowserItemID item,
    DataBrowserPropertyID property, const Rect* cell, Point start, UInt32 modifiers) noexcept
{
    DataBrowser* browser = Instance(control);
    if (!browser || !browser->mCallbacks)
        return kDataBrowserNothingHit;
    return Guarded("tracking", DataBrowserTrackingResult(kDataBrowserNothingHit), [&]() -> DataBrowserTrackingResult {
        // The control hands the start in window coordinates and the cell in its own: the rows and
        // the drag image take the start where the cell is.
        HIPoint inControl = CGPointMake(start.h, start.v);
        HIViewConvertPoint(&inControl, nullptr, control);
        DataBrowserTrackingResult result = kDataBrowserNothingHit;
        if (item != kDataBrowserNoItem) {
            result = browser->mCallbacks->TrackCustomDBItem(browser, Row(item), property, CellOf(cell), inControl,
                UInt16(modifiers));
        } else if (const auto previous = browser->mCallbacks->mPreviousCustom.u.v1.trackingCallback) {
            result = previous(control, item, property, cell, start, modifiers);
        }
        // Only a content hit on a real row goes on to selection and dragging; anything else is
        // returned as it came.
        if (result != kDataBrowserContentHit || item == kDataBrowserNoItem)
            return result;
        // kDataBrowserItemsAssign makes this row the whole selection.
        browser->Select(Row(item), kDataBrowserItemsAssign);
        Rect port {};
        GetWindowBounds(GetControlOwner(control), kWindowGlobalPortRgn, &port);
        // WaitMouseMoved takes global coordinates, so the start is shifted by the port's top-left.
        // Start h 40, v 30 in a port at left 100, top 50 gives h 140, v 80; Point lists v before
        // h.
        const Point global { SInt16(start.v + port.top), SInt16(start.h + port.left) };
        // Released without moving counts as a plain click.
        if (!WaitMouseMoved(global))
            return kDataBrowserContentHit;
        // The drag starts from the control-relative point. A drag that was made ends tracking;
        // otherwise the press counts as a content hit.
        return DragSelectedRows(*browser, control, Point { SInt16(inControl.y), SInt16(inControl.x) }) ? DataBrowserTrackingResult(kDataBrowserStopTracking)
                                                          : DataBrowserTrackingResult(kDataBrowserContentHit);
    });
}

}
