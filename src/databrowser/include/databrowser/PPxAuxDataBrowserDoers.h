/*
 * Eight event doers, each fixing the event class kEventClassPPxAux and one event kind in its
 * default constructor, so a subclass only overrides the pure virtual handler. Each handler
 * receives the event itself, then the same arguments as the data-browser callback of its name. The
 * callback's return value or in-out data becomes a reference or pointer output. A handler that
 * needs more from the event than the unpacked arguments can read it from ioEvent.
 */
#pragma once
// The receiving side of the framework data-browser view's 'PxAx' events: one doer per kind, which
// unpacks the event, calls its handler and writes the handler's answer into the event's result.

#include "PPxAuxDataBrowser.h"
#include "standin/ppxui/specific_event_doer.h"

namespace PPxAux {

// Fixed to kEventPPxAuxItemData; a subclass answers both the get and the set request through one
// handler.
class DataBrowserGetSetItemDataDoer : public PPx::SpecificEventDoer {
public:
    DataBrowserGetSetItemDataDoer() : SpecificEventDoer(kEventClassPPxAux, kEventPPxAuxItemData) {}

protected:
    // 'db05' is set only when the handler answers noErr; the event counts as handled either way.
    OSStatus DoEvent(PPx::SysCarbonEvent& ioEvent) override;
    // outStatus is the answer for the control, apart from the OSStatus the handler returns.
    // inSetValue tells whether inItemData holds a value to store or is to be filled.
    virtual OSStatus DoDataBrowserGetSetItemData(PPx::SysCarbonEvent& ioEvent, ControlRef inControl,
        DataBrowserItemID inItem, DataBrowserPropertyID inProperty, DataBrowserItemDataRef inItemData,
        Boolean inSetValue, OSStatus& outStatus) = 0;
};

class DataBrowserItemCompareDoer : public PPx::SpecificEventDoer {
public:
    DataBrowserItemCompareDoer() : SpecificEventDoer(kEventClassPPxAux, kEventPPxAuxItemCompare) {}

protected:
    OSStatus DoEvent(PPx::SysCarbonEvent& ioEvent) override;
    // outFirstSortsFirst carries the Boolean a compare callback would return for inItemOne against
    // inItemTwo under inSortProperty.
    virtual OSStatus DoDataBrowserItemCompare(PPx::SysCarbonEvent& ioEvent, ControlRef inControl,
        DataBrowserItemID inItemOne, DataBrowserItemID inItemTwo, DataBrowserPropertyID inSortProperty,
        Boolean& outFirstSortsFirst) = 0;
};

class DataBrowserItemNotificationDoer : public PPx::SpecificEventDoer {
public:
    DataBrowserItemNotificationDoer() : SpecificEventDoer(kEventClassPPxAux, kEventPPxAuxItemNotification) {}

protected:
    OSStatus DoEvent(PPx::SysCarbonEvent& ioEvent) override;
    // A notification carries no answer, so only the returned status leaves the handler; inData is
    // whatever the message brings.
    virtual OSStatus DoDataBrowserItemNotification(PPx::SysCarbonEvent& ioEvent, ControlRef inControl,
        DataBrowserItemID inItem, DataBrowserItemNotification inMessage, DataBrowserItemDataRef inData) = 0;
};

class DataBrowserItemHelpContentDoer : public PPx::SpecificEventDoer {
public:
    DataBrowserItemHelpContentDoer() : SpecificEventDoer(kEventClassPPxAux, kEventPPxAuxItemHelpContent) {}

protected:
    OSStatus DoEvent(PPx::SysCarbonEvent& ioEvent) override;
    // outProvided and ioContent stay pointers, as the help callback hands them, so the handler
    // fills the record in place.
    virtual OSStatus DoDataBrowserItemHelpContent(PPx::SysCarbonEvent& ioEvent, ControlRef inControl,
        DataBrowserItemID inItem, DataBrowserPropertyID inProperty, HMContentRequest inRequest,
        HMContentProvidedType* outProvided, HMHelpContentRec* ioContent) = 0;
};

class DataBrowserAddDragItemDoer : public PPx::SpecificEventDoer {
public:
    DataBrowserAddDragItemDoer() : SpecificEventDoer(kEventClassPPxAux, kEventPPxAuxAddDragItem) {}

protected:
    OSStatus DoEvent(PPx::SysCarbonEvent& ioEvent) override;
    // outItemRef names the drag item the row went into, and outAdded reports whether one was
    // added.
    virtual OSStatus DoDataBrowserAddDragItem(PPx::SysCarbonEvent& ioEvent, ControlRef inControl, DragRef inDrag,
        DataBrowserItemID inItem, DragItemRef& outItemRef, Boolean& outAdded) = 0;
};

class DataBrowserAcceptDragDoer : public PPx::SpecificEventDoer {
public:
    DataBrowserAcceptDragDoer() : SpecificEventDoer(kEventClassPPxAux, kEventPPxAuxAcceptDrag) {}

protected:
    OSStatus DoEvent(PPx::SysCarbonEvent& ioEvent) override;
    // outAccepted reports whether a drop on inItem would be taken.
    virtual OSStatus DoDataBrowserAcceptDrag(PPx::SysCarbonEvent& ioEvent, ControlRef inControl, DragRef inDrag,
        DataBrowserItemID inItem, Boolean& outAccepted) = 0;
};

class DataBrowserReceiveDragDoer : public PPx::SpecificEventDoer {
public:
    DataBrowserReceiveDragDoer() : SpecificEventDoer(kEventClassPPxAux, kEventPPxAuxReceiveDrag) {}

protected:
    OSStatus DoEvent(PPx::SysCarbonEvent& ioEvent) override;
    // outReceived reports whether the drop was taken in.
    virtual OSStatus DoDataBrowserReceiveDrag(PPx::SysCarbonEvent& ioEvent, ControlRef inControl, DragRef inDrag,
        DataBrowserItemID inItem, Boolean& outReceived) = 0;
};

class DataBrowserPostProcessDragDoer : public PPx::SpecificEventDoer {
public:
    DataBrowserPostProcessDragDoer() : SpecificEventDoer(kEventClassPPxAux, kEventPPxAuxPostProcessDrag) {}

protected:
    OSStatus DoEvent(PPx::SysCarbonEvent& ioEvent) override;
    // inTrackDragResult is the status of the finished drag; the handler gives no other answer.
    virtual OSStatus DoDataBrowserPostProcessDrag(PPx::SysCarbonEvent& ioEvent, ControlRef inControl, DragRef inDrag,
        OSStatus inTrackDragResult) = 0;
};

}
