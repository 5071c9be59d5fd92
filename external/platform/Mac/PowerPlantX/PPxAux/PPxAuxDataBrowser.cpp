/*
 * Connects the system data browser's C callbacks to Carbon events: each callback packs its
 * arguments into an event of class kEventClassPPxAux aimed at the browser control, sends it, and
 * reads any answer back from parameters the handler set on that same event. The routine
 * descriptors are made once per process and installed by FinishInit, which Initialize calls after
 * creating the control and which the registry's adopt path calls for browsers made from nibs. No
 * exception is let out of a callback; each one falls back to a fixed answer instead. The remaining
 * DataBrowser methods forward to the matching system calls and throw through ThrowIfOSError,
 * naming the call, on any error.
 */
#include "PPxAuxDataBrowser.h"

namespace PPxAux {

namespace {

using PPx::SysCarbonEvent;

// A 'PxAx' event of the kind for the browser, time-stamped now, direct object set.
struct CallbackEvent : SysCarbonEvent {
    // The direct object names the browser so a handler can tell which browser asked; the timestamp
    // is the current event time.
    CallbackEvent(ControlRef browser, EventKind kind)
        : SysCarbonEvent(kEventClassPPxAux, kind)
    {
        SetEventTime(GetEventRef(), GetCurrentEventTime());
        SetParameter(kEventParamDirectObject, typeControlRef, browser);
    }
    // Sent to the browser control's own event target; reply parameters are then read from this
    // same object.
    OSStatus Send(ControlRef browser) { return SendTo(GetControlEventTarget(browser), 0); }
};

// The result stays errDataBrowserPropertyNotSupported when the send fails, when the handler sets
// no kEventParamItemDataResult, or when any step throws; only a noErr send lets the handler's
// answer through. itemData goes in as a raw pointer so the handler can read or fill it, as
// setValue says.
OSStatus ItemDataCallback(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
    DataBrowserItemDataRef itemData, Boolean setValue)
{
    OSStatus result = errDataBrowserPropertyNotSupported;
    try {
        CallbackEvent event(browser, kEventPPxAuxItemData);
        event.SetParameter(kEventParamItemID, typeUInt32, item);
        event.SetParameter(kEventParamPropertyID, typeUInt32, property);
        event.SetParameter(kEventParamItemData, typeVoidPtr, itemData);
        event.SetParameter(kEventParamSetValue, typeBoolean, setValue);
        if (event.Send(browser) == noErr)
            result = event.GetParameter<OSStatus>(kEventParamItemDataResult, typeOSStatus);
    } catch (...) {
    }
    return result;
}

// Answers false, meaning the first item does not sort before the second, whenever the send fails
// or no compare result was set.
Boolean ItemCompareCallback(ControlRef browser, DataBrowserItemID first, DataBrowserItemID second,
    DataBrowserPropertyID sortProperty)
{
    Boolean result = false;
    try {
        CallbackEvent event(browser, kEventPPxAuxItemCompare);
        event.SetParameter(kEventParamFirstItemID, typeUInt32, first);
        event.SetParameter(kEventParamSecondItemID, typeUInt32, second);
        event.SetParameter(kEventParamPropertyID, typeUInt32, sortProperty);
        if (event.Send(browser) == noErr)
            result = event.GetParameter<Boolean>(kEventParamCompareResult, typeBoolean);
    } catch (...) {
    }
    return result;
}

// Notifications need no answer, so the send's status is ignored.
void ItemNotificationCallback(ControlRef browser, DataBrowserItemID item, DataBrowserItemNotification message,
    DataBrowserItemDataRef itemData)
{
    try {
        CallbackEvent event(browser, kEventPPxAuxItemNotification);
        event.SetParameter(kEventParamItemID, typeUInt32, item);
        event.SetParameter(kEventParamNotification, typeUInt32, message);
        event.SetParameter(kEventParamItemData, typeVoidPtr, itemData);
        event.Send(browser);
    } catch (...) {
    }
}

// The provided-type and content pointers go in as parameters so the handler writes its answer
// straight through them; nothing is read back from the event.
void ItemHelpContentCallback(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
    HMContentRequest request, HMContentProvidedType* outProvided, HMHelpContentPtr content)
{
    try {
        CallbackEvent event(browser, kEventPPxAuxItemHelpContent);
        event.SetParameter(kEventParamItemID, typeUInt32, item);
        event.SetParameter(kEventParamPropertyID, typeUInt32, property);
        event.SetParameter(kEventParamHelpRequest, typeSInt16, request);
        event.SetParameter(kEventParamHelpProvided, typeSInt16Ptr, outProvided);
        event.SetParameter(kEventParamHelpContent, typeHelpContentPtr, content);
        event.Send(browser);
    } catch (...) {
    }
}

Boolean AddDragItemCallback(ControlRef browser, DragRef drag, DataBrowserItemID item, DragItemRef* ioItemRef)
{
    Boolean result = false;
    try {
        CallbackEvent event(browser, kEventPPxAuxAddDragItem);
        event.SetParameter(kEventParamDrag, typeDragRef, drag);
        event.SetParameter(kEventParamItemID, typeUInt32, item);
        if (event.Send(browser) == noErr) {
            // The item ref is read and stored before the Boolean result is read, so if the result
            // parameter is missing the catch returns false while *ioItemRef already holds the ref.
            const DragItemRef itemRef = event.GetParameter<DragItemRef>(kEventParamDragItemRef, typeDragItemRef);
            if (ioItemRef)
                *ioItemRef = itemRef;
            result = event.GetParameter<Boolean>(kEventParamAddDragItemResult, typeBoolean);
        }
    } catch (...) {
    }
    return result;
}

// Shared by the accept and receive drag callbacks, which differ only in event kind and reply
// parameter; any failure to answer means false, so the drag is refused.
Boolean DragAnswer(ControlRef browser, DragRef drag, DataBrowserItemID item, EventKind kind, EventParamName reply)
{
    Boolean result = false;
    try {
        CallbackEvent event(browser, kind);
        event.SetParameter(kEventParamDrag, typeDragRef, drag);
        event.SetParameter(kEventParamItemID, typeUInt32, item);
        if (event.Send(browser) == noErr)
            result = event.GetParameter<Boolean>(reply, typeBoolean);
    } catch (...) {
    }
    return result;
}

Boolean AcceptDragCallback(ControlRef browser, DragRef drag, DataBrowserItemID item)
{
    return DragAnswer(browser, drag, item, kEventPPxAuxAcceptDrag, kEventParamAcceptDragResult);
}

Boolean ReceiveDragCallback(ControlRef browser, DragRef drag, DataBrowserItemID item)
{
    return DragAnswer(browser, drag, item, kEventPPxAuxReceiveDrag, kEventParamReceiveDragResult);
}

// Passes the drag and the tracking result to the handler; nothing comes back.
void PostProcessDragCallback(ControlRef browser, DragRef drag, OSStatus trackDragResult)
{
    try {
        CallbackEvent event(browser, kEventPPxAuxPostProcessDrag);
        event.SetParameter(kEventParamDrag, typeDragRef, drag);
        event.SetParameter(kEventParamTrackDragResult, typeOSStatus, trackDragResult);
        event.Send(browser);
    } catch (...) {
    }
}

// The routine descriptors, made once per process.
DataBrowserItemDataUPP ItemDataUPP()
{
    // Built on first use and never disposed, so every browser in the process shares one descriptor
    // per callback.
    static const DataBrowserItemDataUPP upp = NewDataBrowserItemDataUPP(ItemDataCallback);
    return upp;
}
DataBrowserItemCompareUPP ItemCompareUPP()
{
    static const DataBrowserItemCompareUPP upp = NewDataBrowserItemCompareUPP(ItemCompareCallback);
    return upp;
}
DataBrowserItemNotificationUPP ItemNotificationUPP()
{
    // The with-item form is used so the callback also receives the item's data ref.
    static const DataBrowserItemNotificationUPP upp = NewDataBrowserItemNotificationWithItemUPP(ItemNotificationCallback);
    return upp;
}
DataBrowserAddDragItemUPP AddDragItemUPP()
{
    static const DataBrowserAddDragItemUPP upp = NewDataBrowserAddDragItemUPP(AddDragItemCallback);
    return upp;
}
DataBrowserAcceptDragUPP AcceptDragUPP()
{
    static const DataBrowserAcceptDragUPP upp = NewDataBrowserAcceptDragUPP(AcceptDragCallback);
    return upp;
}
DataBrowserReceiveDragUPP ReceiveDragUPP()
{
    static const DataBrowserReceiveDragUPP upp = NewDataBrowserReceiveDragUPP(ReceiveDragCallback);
    return upp;
}
DataBrowserPostProcessDragUPP PostProcessDragUPP()
{
    static const DataBrowserPostProcessDragUPP upp = NewDataBrowserPostProcessDragUPP(PostProcessDragCallback);
    return upp;
}
DataBrowserItemHelpContentUPP ItemHelpContentUPP()
{
    static const DataBrowserItemHelpContentUPP upp = NewDataBrowserItemHelpContentUPP(ItemHelpContentCallback);
    return upp;
}

}

void DataBrowser::Initialize(PPx::View* superView, const CGRect& frame, bool visible, bool enabled,
    DataBrowserViewStyle style)
{
    // The control starts with a 1x1 bounds rect; View::Initialize then gives it the real frame.
    const Rect unit { 0, 0, 1, 1 };
    ControlRef control = nullptr;
    PPx::ThrowIfOSError(CreateDataBrowserControl(nullptr, &unit, style, &control), "CreateDataBrowserControl failed");
    try {
        View::Initialize(control, superView, frame, visible, enabled);
    } catch (...) {
        DisposeControl(control);
        throw;
    }
    CFRelease(control); // the view object and the super view hold it now
    // Callbacks go in only after adoption, since FinishInit reaches the control through
    // GetSysView.
    FinishInit();
}

void DataBrowser::FinishInit()
{
    // InitDataBrowserCallbacks first fills the struct with the system defaults for the requested
    // version; all eight v1 callbacks are then replaced with the shared descriptors.
    DataBrowserCallbacks callbacks {};
    callbacks.version = kDataBrowserLatestCallbacks;
    PPx::ThrowIfOSError(InitDataBrowserCallbacks(&callbacks), "InitDataBrowserCallbacks failed");
    callbacks.u.v1.itemDataCallback = ItemDataUPP();
    callbacks.u.v1.itemCompareCallback = ItemCompareUPP();
    callbacks.u.v1.itemNotificationCallback = ItemNotificationUPP();
    callbacks.u.v1.addDragItemCallback = AddDragItemUPP();
    callbacks.u.v1.acceptDragCallback = AcceptDragUPP();
    callbacks.u.v1.receiveDragCallback = ReceiveDragUPP();
    callbacks.u.v1.postProcessDragCallback = PostProcessDragUPP();
    callbacks.u.v1.itemHelpContentCallback = ItemHelpContentUPP();
    PPx::ThrowIfOSError(SetDataBrowserCallbacks(GetSysView(), &callbacks), "SetDataBrowserCallbacks failed");
    // The drag callbacks fire only when the owning window tracks control drags, so tracking is
    // switched on for the whole window holding this browser.
    PPx::ThrowIfOSError(SetAutomaticControlDragTrackingEnabledForWindow(GetControlOwner(GetSysView()), true),
        "SetAutomaticControlDragTrackingEnabledForWindow failed");
}

DataBrowserViewStyle DataBrowser::GetViewStyle() const
{
    DataBrowserViewStyle style = 0;
    PPx::ThrowIfOSError(GetDataBrowserViewStyle(GetSysView(), &style), "GetDataBrowserViewStyle failed");
    return style;
}

// container is the parent item, kDataBrowserNoItem for the top level, and preSortProperty names
// the property the items are already sorted by, if any.
void DataBrowser::AddItems(DataBrowserItemID container, UInt32 count, const DataBrowserItemID* items,
    DataBrowserPropertyID preSortProperty)
{
    PPx::ThrowIfOSError(AddDataBrowserItems(GetSysView(), container, count, items, preSortProperty),
        "AddDataBrowserItems failed");
}

void DataBrowser::RemoveItems(DataBrowserItemID container, UInt32 count, const DataBrowserItemID* items,
    DataBrowserPropertyID preSortProperty)
{
    PPx::ThrowIfOSError(RemoveDataBrowserItems(GetSysView(), container, count, items, preSortProperty),
        "RemoveDataBrowserItems failed");
}

void DataBrowser::AddListViewColumn(DataBrowserListViewColumnDesc& column, DataBrowserTableViewColumnIndex position)
{
    PPx::ThrowIfOSError(AddDataBrowserListViewColumn(GetSysView(), &column, position), "AddDataBrowserListViewColumn failed");
}

void DataBrowser::SetPropertyFlags(DataBrowserPropertyID property, DataBrowserPropertyFlags flags)
{
    PPx::ThrowIfOSError(SetDataBrowserPropertyFlags(GetSysView(), property, flags), "SetDataBrowserPropertyFlags failed");
}

DataBrowserPropertyFlags DataBrowser::GetPropertyFlags(DataBrowserPropertyID property) const
{
    DataBrowserPropertyFlags flags = 0;
    PPx::ThrowIfOSError(GetDataBrowserPropertyFlags(GetSysView(), property, &flags), "GetDataBrowserPropertyFlags failed");
    return flags;
}

void DataBrowser::SetTableViewHiliteStyle(DataBrowserTableViewHiliteStyle style)
{
    PPx::ThrowIfOSError(SetDataBrowserTableViewHiliteStyle(GetSysView(), style), "SetDataBrowserTableViewHiliteStyle failed");
}

// The target is the container whose contents the browser shows.
void DataBrowser::SetTarget(DataBrowserItemID target)
{
    PPx::ThrowIfOSError(SetDataBrowserTarget(GetSysView(), target), "SetDataBrowserTarget failed");
}

// Column width and row height are in pixels and apply to the table view's rows and columns as a
// whole, not to one item.
void DataBrowser::SetTableViewColumnWidth(UInt16 width)
{
    PPx::ThrowIfOSError(SetDataBrowserTableViewColumnWidth(GetSysView(), width), "SetDataBrowserTableViewColumnWidth failed");
}

void DataBrowser::SetTableViewRowHeight(UInt16 height)
{
    PPx::ThrowIfOSError(SetDataBrowserTableViewRowHeight(GetSysView(), height), "SetDataBrowserTableViewRowHeight failed");
}

void DataBrowser::SetListViewHeaderBtnHeight(UInt16 height)
{
    PPx::ThrowIfOSError(SetDataBrowserListViewHeaderBtnHeight(GetSysView(), height),
        "SetDataBrowserListViewHeaderBtnHeight failed");
}

}
