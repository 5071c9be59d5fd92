#pragma once
// The data-browser list control's basic object: a headless tree of pointer-wide item IDs per
// control with columns, property flags, target and geometry. It never decides by itself: it calls
// the installed callbacks table when the real control would, and tests make it call back.

#include "standin/toolkit/help_types.h"
#include "standin/toolkit/mouse.h"
#include "standin/toolkit/views.h"

#include <vector>

using DataBrowserItemID = std::uintptr_t;
using DataBrowserPropertyID = UInt32;
using DataBrowserPropertyType = OSType;
using DataBrowserPropertyFlags = UInt32;
using DataBrowserViewStyle = OSType;
using DataBrowserItemNotification = UInt32;
using DataBrowserItemState = UInt32;
using DataBrowserTableViewHiliteStyle = UInt32;
using DataBrowserTableViewColumnID = DataBrowserPropertyID;
using DataBrowserTableViewRowIndex = UInt32;
using DataBrowserSetOption = UInt32;
using DataBrowserSelectionFlags = UInt32;
using DataBrowserSortOrder = UInt16;
using DataBrowserRevealOptions = UInt8;
using DataBrowserPropertyPart = OSType;
using DataBrowserItemDataRef = void*;
using DragItemRef = UInt32;
using DragTrackingMessage = SInt16;
using DataBrowserTableViewColumnIndex = UInt32;

enum : DataBrowserViewStyle {
    kDataBrowserNoView = 0x3F3F3F3F,
    kDataBrowserListView = 'lstv',
    kDataBrowserColumnView = 'clmv',
};
enum : DataBrowserItemID { kDataBrowserNoItem = 0 };
enum : DataBrowserPropertyID {
    kDataBrowserItemNoProperty = 0,
    kDataBrowserItemIsActiveProperty = 1,
    kDataBrowserItemIsSelectableProperty = 2,
    kDataBrowserItemIsEditableProperty = 3,
    kDataBrowserItemIsContainerProperty = 4,
    kDataBrowserContainerIsOpenableProperty = 5,
    kDataBrowserContainerIsClosableProperty = 6,
    kDataBrowserContainerIsSortableProperty = 7,
    kDataBrowserItemSelfIdentityProperty = 8,
    kDataBrowserContainerAliasIDProperty = 9,
    kDataBrowserColumnViewPreviewProperty = 10,
    kDataBrowserItemParentContainerProperty = 11,
};
enum : DataBrowserPropertyType {
    kDataBrowserCustomType = 0x3F3F3F3F,
    kDataBrowserIconType = 'icnr',
    kDataBrowserTextType = 'text',
    kDataBrowserDateTimeType = 'date',
    kDataBrowserSliderType = 'sldr',
    kDataBrowserCheckboxType = 'chbx',
    kDataBrowserProgressBarType = 'prog',
    kDataBrowserRelevanceRankType = 'rank',
    kDataBrowserPopupMenuType = 'menu',
    kDataBrowserIconAndTextType = 'ticn',
};
enum : DataBrowserItemNotification {
    kDataBrowserItemAdded = 1,
    kDataBrowserItemRemoved = 2,
    kDataBrowserEditStarted = 3,
    kDataBrowserEditStopped = 4,
    kDataBrowserItemSelected = 5,
    kDataBrowserItemDeselected = 6,
    kDataBrowserItemDoubleClicked = 7,
    kDataBrowserContainerOpened = 8,
    kDataBrowserContainerClosing = 9,
    kDataBrowserContainerClosed = 10,
    kDataBrowserContainerSorting = 11,
    kDataBrowserContainerSorted = 12,
    kDataBrowserUserToggledContainer = 16,
    kDataBrowserTargetChanged = 15,
    kDataBrowserUserStateChanged = 13,
    kDataBrowserSelectionSetChanged = 14,
};
enum : DataBrowserItemState {
    kDataBrowserItemNoState = 0,
    kDataBrowserItemAnyState = 0xFFFFFFFF,
    kDataBrowserItemIsSelected = 1 << 0,
    kDataBrowserContainerIsOpen = 1 << 1,
    kDataBrowserItemIsDragTarget = 1 << 2,
};
enum : DataBrowserTableViewHiliteStyle {
    kDataBrowserTableViewMinimalHilite = 0,
    kDataBrowserTableViewFillHilite = 1,
};
enum : DataBrowserPropertyFlags {
    kDataBrowserDefaultPropertyFlags = 0,
    kDataBrowserPropertyIsMutable = 1 << 0,
    kDataBrowserListViewSelectionColumn = 1 << 17,
    kDataBrowserListViewSortableColumn = 1 << 18,
    kDataBrowserListViewMovableColumn = 1 << 17 | 1 << 18,
};

struct DataBrowserListViewHeaderDesc {
    UInt32 version;
    UInt16 minimumWidth;
    UInt16 maximumWidth;
    SInt16 titleOffset;
    CFStringRef titleString;
    DataBrowserSortOrder initialOrder;
    ControlFontStyleRec btnFontStyle;
    UInt32 btnContentInfo[2];
};
struct DataBrowserPropertyDesc {
    DataBrowserPropertyID propertyID;
    DataBrowserPropertyType propertyType;
    DataBrowserPropertyFlags propertyFlags;
};
struct DataBrowserListViewColumnDesc {
    DataBrowserPropertyDesc propertyDesc;
    DataBrowserListViewHeaderDesc headerBtnDesc;
};
enum : UInt32 { kDataBrowserListViewLatestHeaderDesc = 0 };
enum : UInt16 { kDataBrowserListViewAppendColumn = 0xFFFF };

using DataBrowserItemDataProcPtr = OSStatus (*)(ControlRef, DataBrowserItemID, DataBrowserPropertyID,
    DataBrowserItemDataRef, Boolean setValue);
using DataBrowserItemCompareProcPtr = Boolean (*)(ControlRef, DataBrowserItemID, DataBrowserItemID,
    DataBrowserPropertyID sortProperty);
using DataBrowserItemNotificationWithItemProcPtr = void (*)(ControlRef, DataBrowserItemID,
    DataBrowserItemNotification, DataBrowserItemDataRef);
using DataBrowserAddDragItemProcPtr = Boolean (*)(ControlRef, DragRef, DataBrowserItemID, DragItemRef*);
using DataBrowserAcceptDragProcPtr = Boolean (*)(ControlRef, DragRef, DataBrowserItemID);
using DataBrowserReceiveDragProcPtr = Boolean (*)(ControlRef, DragRef, DataBrowserItemID);
using DataBrowserPostProcessDragProcPtr = void (*)(ControlRef, DragRef, OSStatus trackDragResult);
using DataBrowserGetContextualMenuProcPtr = void (*)(ControlRef, MenuRef*, UInt32* helpType, CFStringRef* helpItem,
    void* selection);
using DataBrowserSelectContextualMenuProcPtr = void (*)(ControlRef, MenuRef, UInt32 selectionType,
    SInt16 menuID, MenuItemIndex menuItem);
using DataBrowserItemHelpContentProcPtr = void (*)(ControlRef, DataBrowserItemID, DataBrowserPropertyID,
    HMContentRequest, HMContentProvidedType*, HMHelpContentPtr);

using DataBrowserItemDataUPP = DataBrowserItemDataProcPtr;
using DataBrowserItemCompareUPP = DataBrowserItemCompareProcPtr;
// The notification slot always receives the item data reference as well.
using DataBrowserItemNotificationUPP = DataBrowserItemNotificationWithItemProcPtr;
using DataBrowserAddDragItemUPP = DataBrowserAddDragItemProcPtr;
using DataBrowserAcceptDragUPP = DataBrowserAcceptDragProcPtr;
using DataBrowserReceiveDragUPP = DataBrowserReceiveDragProcPtr;
using DataBrowserPostProcessDragUPP = DataBrowserPostProcessDragProcPtr;
using DataBrowserGetContextualMenuUPP = DataBrowserGetContextualMenuProcPtr;
using DataBrowserSelectContextualMenuUPP = DataBrowserSelectContextualMenuProcPtr;
using DataBrowserItemHelpContentUPP = DataBrowserItemHelpContentProcPtr;
inline DataBrowserItemDataUPP NewDataBrowserItemDataUPP(DataBrowserItemDataProcPtr p) { return p; }
inline DataBrowserItemCompareUPP NewDataBrowserItemCompareUPP(DataBrowserItemCompareProcPtr p) { return p; }
inline DataBrowserItemNotificationUPP NewDataBrowserItemNotificationWithItemUPP(
    DataBrowserItemNotificationWithItemProcPtr p)
{
    return p;
}
inline DataBrowserAddDragItemUPP NewDataBrowserAddDragItemUPP(DataBrowserAddDragItemProcPtr p) { return p; }
inline DataBrowserAcceptDragUPP NewDataBrowserAcceptDragUPP(DataBrowserAcceptDragProcPtr p) { return p; }
inline DataBrowserReceiveDragUPP NewDataBrowserReceiveDragUPP(DataBrowserReceiveDragProcPtr p) { return p; }
inline DataBrowserPostProcessDragUPP NewDataBrowserPostProcessDragUPP(DataBrowserPostProcessDragProcPtr p) { return p; }
inline DataBrowserItemHelpContentUPP NewDataBrowserItemHelpContentUPP(DataBrowserItemHelpContentProcPtr p) { return p; }

struct DataBrowserCallbacks {
    UInt32 version;
    union {
        struct {
            DataBrowserItemDataUPP itemDataCallback;
            DataBrowserItemCompareUPP itemCompareCallback;
            DataBrowserItemNotificationUPP itemNotificationCallback;
            DataBrowserAddDragItemUPP addDragItemCallback;
            DataBrowserAcceptDragUPP acceptDragCallback;
            DataBrowserReceiveDragUPP receiveDragCallback;
            DataBrowserPostProcessDragUPP postProcessDragCallback;
            DataBrowserItemHelpContentUPP itemHelpContentCallback;
            DataBrowserGetContextualMenuUPP getContextualMenuCallback;
            DataBrowserSelectContextualMenuUPP selectContextualMenuCallback;
        } v1;
    } u;
};
enum : UInt32 { kDataBrowserLatestCallbacks = 0 };

OSStatus CreateDataBrowserControl(WindowRef window, const Rect* bounds, DataBrowserViewStyle style,
    ControlRef* outControl);
OSStatus GetDataBrowserViewStyle(ControlRef browser, DataBrowserViewStyle* outStyle);
OSStatus SetDataBrowserViewStyle(ControlRef browser, DataBrowserViewStyle style);
// Fills the table with the defaults (no callbacks); the version must be kDataBrowserLatestCallbacks.
OSStatus InitDataBrowserCallbacks(DataBrowserCallbacks* callbacks);
OSStatus SetDataBrowserCallbacks(ControlRef browser, const DataBrowserCallbacks* callbacks);
OSStatus GetDataBrowserCallbacks(ControlRef browser, DataBrowserCallbacks* outCallbacks);
// Adding and removing send notifications 1 and 2 per item.
OSStatus AddDataBrowserItems(ControlRef browser, DataBrowserItemID container, ItemCount count,
    const DataBrowserItemID* items, DataBrowserPropertyID preSortProperty);
OSStatus RemoveDataBrowserItems(ControlRef browser, DataBrowserItemID container, ItemCount count,
    const DataBrowserItemID* items, DataBrowserPropertyID preSortProperty);
OSStatus GetDataBrowserItemCount(ControlRef browser, DataBrowserItemID container, Boolean recurse,
    DataBrowserItemState state, ItemCount* outCount);
OSStatus AddDataBrowserListViewColumn(ControlRef browser, DataBrowserListViewColumnDesc* column,
    DataBrowserTableViewColumnIndex position);
OSStatus GetDataBrowserTableViewColumnCount(ControlRef browser, UInt32* outCount);
OSStatus SetDataBrowserPropertyFlags(ControlRef browser, DataBrowserPropertyID property, DataBrowserPropertyFlags flags);
OSStatus GetDataBrowserPropertyFlags(ControlRef browser, DataBrowserPropertyID property, DataBrowserPropertyFlags* outFlags);
OSStatus SetDataBrowserTableViewHiliteStyle(ControlRef browser, DataBrowserTableViewHiliteStyle style);
OSStatus GetDataBrowserTableViewHiliteStyle(ControlRef browser, DataBrowserTableViewHiliteStyle* outStyle);
OSStatus SetDataBrowserTarget(ControlRef browser, DataBrowserItemID target);
OSStatus GetDataBrowserTarget(ControlRef browser, DataBrowserItemID* outTarget);
OSStatus SetDataBrowserTableViewColumnWidth(ControlRef browser, UInt16 width);
OSStatus GetDataBrowserTableViewColumnWidth(ControlRef browser, UInt16* outWidth);
OSStatus SetDataBrowserTableViewRowHeight(ControlRef browser, UInt16 height);
OSStatus GetDataBrowserTableViewRowHeight(ControlRef browser, UInt16* outHeight);
OSStatus SetDataBrowserListViewHeaderBtnHeight(ControlRef browser, UInt16 height);
OSStatus GetDataBrowserListViewHeaderBtnHeight(ControlRef browser, UInt16* outHeight);

namespace standin::toolkit {

// Make the control call its installed callbacks as the real control would; each answers what
// the callback returned, or the table default when no callback is installed.
OSStatus BrowserAskItemData(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
    DataBrowserItemDataRef itemData, bool setValue);
bool BrowserCompare(ControlRef browser, DataBrowserItemID a, DataBrowserItemID b, DataBrowserPropertyID sortProperty);
void BrowserNotify(ControlRef browser, DataBrowserItemID item, DataBrowserItemNotification message,
    DataBrowserItemDataRef itemData);
void BrowserAskHelp(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
    HMContentRequest request, HMContentProvidedType* outProvided, HMHelpContentRec* content);
bool BrowserAddDragItem(ControlRef browser, DragRef drag, DataBrowserItemID item, DragItemRef* ioItemRef);
bool BrowserAcceptDrag(ControlRef browser, DragRef drag, DataBrowserItemID item);
bool BrowserReceiveDrag(ControlRef browser, DragRef drag, DataBrowserItemID item);
void BrowserPostProcessDrag(ControlRef browser, DragRef drag, OSStatus trackResult);
// Items in a container, in order; columns' property IDs.
std::vector<DataBrowserItemID> BrowserItems(ControlRef browser, DataBrowserItemID container);
std::vector<DataBrowserPropertyID> BrowserColumns(ControlRef browser);

}
