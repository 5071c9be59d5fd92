#pragma once
// The view class of the data-browser list control. It installs one fixed set of callbacks that
// turn every call of the control into a 'PxAx' Carbon event sent to the control's own event target;
// whoever handles the event answers the callback through the event's reply parameters.

#include <standin/ppxui.h>

namespace PPxAux {

enum : EventClass { kEventClassPPxAux = 'PxAx' };

// Event kinds, one per callback.
enum : EventKind {
    kEventPPxAuxItemData = 1,
    kEventPPxAuxItemCompare = 2,
    kEventPPxAuxItemNotification = 3,
    kEventPPxAuxItemHelpContent = 4,
    kEventPPxAuxAddDragItem = 5,
    kEventPPxAuxAcceptDrag = 6,
    kEventPPxAuxReceiveDrag = 7,
    kEventPPxAuxPostProcessDrag = 8,
};

// Parameters. Item IDs travel pointer-wide under 'magn'.
enum : EventParamName {
    kEventParamItemID = 'db01',
    kEventParamPropertyID = 'db02',
    kEventParamItemData = 'db03',
    kEventParamSetValue = 'db04',
    kEventParamItemDataResult = 'db05',
    kEventParamFirstItemID = 'db06',
    kEventParamSecondItemID = 'db07',
    kEventParamCompareResult = 'db08',
    kEventParamNotification = 'db09',
    kEventParamHelpRequest = 'db10',
    kEventParamHelpProvided = 'db11',
    kEventParamHelpContent = 'db12',
    kEventParamDragItemRef = 'db13',
    kEventParamTrackDragResult = 'db14',
    kEventParamAddDragItemResult = 'db15',
    kEventParamAcceptDragResult = 'db16',
    kEventParamReceiveDragResult = 'db17',
    kEventParamDrag = 'drag',
};

enum : EventParamType {
    typeSInt16Ptr = 'Shr*',
    typeHelpContentPtr = 'Hlp*',
    typeDragItemRef = 'DrgI',
};

class DataBrowser : public PPx::View {
public:
    // A new list control of the style, initialised within the super view. Throws OSError
    // "CreateDataBrowserControl failed".
    void Initialize(PPx::View* superView, const CGRect& frame, bool visible, bool enabled, DataBrowserViewStyle style);
    // Installs the forwarding callbacks and enables drag tracking for the control's window.
    void FinishInit() override;
    const char* ClassName() const override { return "PPxAux::DataBrowser"; }

    DataBrowserViewStyle GetViewStyle() const;
    void AddItems(DataBrowserItemID container, UInt32 count, const DataBrowserItemID* items,
        DataBrowserPropertyID preSortProperty);
    void RemoveItems(DataBrowserItemID container, UInt32 count, const DataBrowserItemID* items,
        DataBrowserPropertyID preSortProperty);
    void AddListViewColumn(DataBrowserListViewColumnDesc& column, DataBrowserTableViewColumnIndex position);
    void SetPropertyFlags(DataBrowserPropertyID property, DataBrowserPropertyFlags flags);
    DataBrowserPropertyFlags GetPropertyFlags(DataBrowserPropertyID property) const;
    void SetTableViewHiliteStyle(DataBrowserTableViewHiliteStyle style);
    void SetTarget(DataBrowserItemID target);
    void SetTableViewColumnWidth(UInt16 width);
    void SetTableViewRowHeight(UInt16 height);
    void SetListViewHeaderBtnHeight(UInt16 height);
};

}
