/*
 * Turns Carbon data browser events into calls to the Do* hooks. Each DoEvent reads the control,
 * item IDs, property, drag and other values from the event under fixed parameter names and types,
 * calls the hook, and writes its results back as event parameters. Get/set and compare always
 * return noErr and write a result only when the hook returns noErr. The drag doers return a hook's
 * failure unchanged and write nothing, while notification, help and post-process return the hook's
 * status directly.
 */
#include "databrowser/PPxAuxDataBrowserDoers.h"

namespace PPxAux {

namespace {

using PPx::SysCarbonEvent;

ControlRef ControlOf(SysCarbonEvent& event) { return event.GetParameter<ControlRef>(kEventParamDirectObject, typeControlRef); }
// Item IDs are read as UInt32; the name defaults to the event's item ID, and comparisons pass the
// first and second item names instead.
DataBrowserItemID ItemOf(SysCarbonEvent& event, EventParamName name = kEventParamItemID)
{
    return event.GetParameter<DataBrowserItemID>(name, typeUInt32);
}
DragRef DragOf(SysCarbonEvent& event) { return event.GetParameter<DragRef>(kEventParamDrag, typeDragRef); }

}

OSStatus DataBrowserGetSetItemDataDoer::DoEvent(SysCarbonEvent& ioEvent)
{
    // The reported status starts as not supported, so a hook that succeeds without setting it
    // gives that answer.
    OSStatus status = errDataBrowserPropertyNotSupported;
    const OSStatus handled = DoDataBrowserGetSetItemData(ioEvent, ControlOf(ioEvent), ItemOf(ioEvent),
        ioEvent.GetParameter<DataBrowserPropertyID>(kEventParamPropertyID, typeUInt32),
        ioEvent.GetParameter<DataBrowserItemDataRef>(kEventParamItemData, typeVoidPtr),
        ioEvent.GetParameter<Boolean>(kEventParamSetValue, typeBoolean), status);
    if (handled == noErr)
        ioEvent.SetParameter(kEventParamItemDataResult, typeOSStatus, status);
    return noErr;
}

OSStatus DataBrowserItemCompareDoer::DoEvent(SysCarbonEvent& ioEvent)
{
    Boolean first = false;
    const OSStatus handled = DoDataBrowserItemCompare(ioEvent, ControlOf(ioEvent), ItemOf(ioEvent, kEventParamFirstItemID),
        ItemOf(ioEvent, kEventParamSecondItemID),
        ioEvent.GetParameter<DataBrowserPropertyID>(kEventParamPropertyID, typeUInt32), first);
    if (handled == noErr)
        ioEvent.SetParameter(kEventParamCompareResult, typeBoolean, first);
    return noErr;
}

OSStatus DataBrowserItemNotificationDoer::DoEvent(SysCarbonEvent& ioEvent)
{
    return DoDataBrowserItemNotification(ioEvent, ControlOf(ioEvent), ItemOf(ioEvent),
        ioEvent.GetParameter<DataBrowserItemNotification>(kEventParamNotification, typeUInt32),
        ioEvent.GetParameter<DataBrowserItemDataRef>(kEventParamItemData, typeVoidPtr));
}

OSStatus DataBrowserItemHelpContentDoer::DoEvent(SysCarbonEvent& ioEvent)
{
    return DoDataBrowserItemHelpContent(ioEvent, ControlOf(ioEvent), ItemOf(ioEvent),
        ioEvent.GetParameter<DataBrowserPropertyID>(kEventParamPropertyID, typeUInt32),
        ioEvent.GetParameter<HMContentRequest>(kEventParamHelpRequest, typeSInt16),
        ioEvent.GetParameter<HMContentProvidedType*>(kEventParamHelpProvided, typeSInt16Ptr),
        ioEvent.GetParameter<HMHelpContentRec*>(kEventParamHelpContent, typeHelpContentPtr));
}

OSStatus DataBrowserAddDragItemDoer::DoEvent(SysCarbonEvent& ioEvent)
{
    // itemRef and added are written to the event only when the hook succeeds.
    DragItemRef itemRef = 0;
    Boolean added = false;
    if (const OSStatus status = DoDataBrowserAddDragItem(ioEvent, ControlOf(ioEvent), DragOf(ioEvent), ItemOf(ioEvent),
            itemRef, added))
        return status;
    ioEvent.SetParameter(kEventParamDragItemRef, typeDragItemRef, itemRef);
    ioEvent.SetParameter(kEventParamAddDragItemResult, typeBoolean, added);
    return noErr;
}

OSStatus DataBrowserAcceptDragDoer::DoEvent(SysCarbonEvent& ioEvent)
{
    Boolean accepted = false;
    if (const OSStatus status = DoDataBrowserAcceptDrag(ioEvent, ControlOf(ioEvent), DragOf(ioEvent), ItemOf(ioEvent), accepted))
        return status;
    ioEvent.SetParameter(kEventParamAcceptDragResult, typeBoolean, accepted);
    return noErr;
}

OSStatus DataBrowserReceiveDragDoer::DoEvent(SysCarbonEvent& ioEvent)
{
    Boolean received = false;
    if (const OSStatus status = DoDataBrowserReceiveDrag(ioEvent, ControlOf(ioEvent), DragOf(ioEvent), ItemOf(ioEvent), received))
        return status;
    ioEvent.SetParameter(kEventParamReceiveDragResult, typeBoolean, received);
    return noErr;
}

OSStatus DataBrowserPostProcessDragDoer::DoEvent(SysCarbonEvent& ioEvent)
{
    return DoDataBrowserPostProcessDrag(ioEvent, ControlOf(ioEvent), DragOf(ioEvent),
        ioEvent.GetParameter<OSStatus>(kEventParamTrackDragResult, typeOSStatus));
}

}
