#pragma once
// The data-browser list control's basic object: a headless tree of pointer-wide item IDs per
// control with columns, property flags, target and geometry. It never decides by itself: it calls
// the installed callbacks table when the real control would, and tests make it call back.

#include "standin/icons.h"
#include "standin/toolkit/drag.h"
#include "standin/toolkit/help_types.h"
#include "standin/toolkit/menus.h"
#include "standin/toolkit/mouse.h"
#include "standin/toolkit/theme_buttons.h"
#include "standin/toolkit/views.h"

#include <string>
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
using DragTrackingMessage = SInt16;
using DataBrowserTableViewColumnIndex = UInt32;
using DataBrowserItemProcPtr = void (*)(DataBrowserItemID item, DataBrowserItemState state, void* clientData);
using DataBrowserItemUPP = DataBrowserItemProcPtr;
using DataBrowserDragFlags = UInt32;
using DataBrowserTrackingResult = SInt16;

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

enum : DataBrowserSetOption {
    kDataBrowserItemsAdd = 0,
    kDataBrowserItemsAssign = 1,
    kDataBrowserItemsToggle = 2,
    kDataBrowserItemsRemove = 3,
};
enum : DataBrowserSelectionFlags {
    kDataBrowserDragSelect = 1 << 0,
    kDataBrowserSelectOnlyOne = 1 << 1,
    kDataBrowserResetSelection = 1 << 2,
    kDataBrowserCmdTogglesSelection = 1 << 3,
    kDataBrowserNoDisjointSelection = 1 << 4,
    kDataBrowserAlwaysExtendSelection = 1 << 5,
    kDataBrowserNeverEmptySelectionSet = 1 << 6,
};
enum : DataBrowserSortOrder {
    kDataBrowserOrderUndefined = 0,
    kDataBrowserOrderIncreasing = 1,
    kDataBrowserOrderDecreasing = 2,
};
enum : DataBrowserPropertyID { kDataBrowserItemsPreSorted = '****' };
enum : DataBrowserTrackingResult {
    kDataBrowserContentHit = 1,
    kDataBrowserNothingHit = 0,
    kDataBrowserStopTracking = -1,
};
enum : SInt16 {
    kControlUseJustMask = 0x0040,
};
enum : UInt32 { kControlContentTextOnly = 0 };
enum : OSStatus {
    errDataBrowserNotConfigured = -4970,
    errDataBrowserItemNotFound = -4971,
    errDataBrowserItemNotAdded = -4975,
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

// Custom columns ('????'): the control asks these for their cells.
using DataBrowserDrawItemProcPtr = void (*)(ControlRef, DataBrowserItemID, DataBrowserPropertyID, DataBrowserItemState,
    const Rect* cell, SInt16 depth, Boolean colorDevice);
using DataBrowserEditItemProcPtr = Boolean (*)(ControlRef, DataBrowserItemID, DataBrowserPropertyID, CFStringRef text,
    Rect* maxEditTextRect, Boolean* shrinkToFit);
using DataBrowserHitTestProcPtr = Boolean (*)(ControlRef, DataBrowserItemID, DataBrowserPropertyID, const Rect* cell,
    const Rect* mouse);
using DataBrowserTrackingProcPtr = DataBrowserTrackingResult (*)(ControlRef, DataBrowserItemID, DataBrowserPropertyID,
    const Rect* cell, Point start, UInt32 modifiers);
using DataBrowserItemDragRgnProcPtr = void (*)(ControlRef, DataBrowserItemID, DataBrowserPropertyID, const Rect* cell,
    RgnHandle region);
using DataBrowserItemAcceptDragProcPtr = DataBrowserDragFlags (*)(ControlRef, DataBrowserItemID, DataBrowserPropertyID,
    const Rect* cell, DragRef);
using DataBrowserItemReceiveDragProcPtr = Boolean (*)(ControlRef, DataBrowserItemID, DataBrowserPropertyID,
    DataBrowserDragFlags, DragRef);
struct DataBrowserCustomCallbacks {
    UInt32 version;
    union {
        struct {
            DataBrowserDrawItemProcPtr drawItemCallback;
            DataBrowserEditItemProcPtr editTextCallback;
            DataBrowserHitTestProcPtr hitTestCallback;
            DataBrowserTrackingProcPtr trackingCallback;
            DataBrowserItemDragRgnProcPtr dragRegionCallback;
            DataBrowserItemAcceptDragProcPtr acceptDragCallback;
            DataBrowserItemReceiveDragProcPtr receiveDragCallback;
        } v1;
    } u;
};
enum : UInt32 { kDataBrowserLatestCustomCallbacks = 0 };
// The version must be kDataBrowserLatestCustomCallbacks.
OSStatus InitDataBrowserCustomCallbacks(DataBrowserCustomCallbacks* callbacks);
OSStatus SetDataBrowserCustomCallbacks(ControlRef browser, const DataBrowserCustomCallbacks* callbacks);
OSStatus GetDataBrowserCustomCallbacks(ControlRef browser, DataBrowserCustomCallbacks* outCallbacks);
// The cell of a row and column in the control's coordinates (part '----' or 0: the whole cell).
OSStatus GetDataBrowserItemPartBounds(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
    OSType part, Rect* outBounds);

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
// The header of a column; the title comes retained (the caller releases it).
OSStatus GetDataBrowserListViewHeaderDesc(ControlRef browser, DataBrowserTableViewColumnID column,
    DataBrowserListViewHeaderDesc* outDesc);
OSStatus SetDataBrowserListViewHeaderDesc(ControlRef browser, DataBrowserTableViewColumnID column,
    DataBrowserListViewHeaderDesc* desc);
OSStatus RemoveDataBrowserTableViewColumn(ControlRef browser, DataBrowserTableViewColumnID column);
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

// Attributes: 2 draws alternating row stripes.
enum : OptionBits { kDataBrowserAttributeListViewAlternatingRowColors = 1 << 1 };
OSStatus DataBrowserChangeAttributes(ControlRef browser, OptionBits setThese, OptionBits clearThese);
OSStatus DataBrowserGetAttributes(ControlRef browser, OptionBits* outAttributes);
// Metrics: 1, the cell content inset, is 12.0 (the default) for every list; others are paramErr.
using DataBrowserMetric = UInt32;
enum : DataBrowserMetric { kDataBrowserMetricCellContentInset = 1 };
OSStatus DataBrowserGetMetric(ControlRef browser, DataBrowserMetric metric, Boolean* outUsingDefaultValue,
    float* outValue);

// Order. With a sort property other than 0, every add goes in by a stable merge sort through the
// compare callback (an inconsistent compare cannot break it); a change of item data never re-sorts.
OSStatus SetDataBrowserSortProperty(ControlRef browser, DataBrowserPropertyID property);
OSStatus GetDataBrowserSortProperty(ControlRef browser, DataBrowserPropertyID* outProperty);
OSStatus SetDataBrowserSortOrder(ControlRef browser, DataBrowserSortOrder order);
OSStatus GetDataBrowserSortOrder(ControlRef browser, DataBrowserSortOrder* outOrder);
OSStatus SortDataBrowserContainer(ControlRef browser, DataBrowserItemID container, Boolean sortChildren);

// Containers: opening sends 8; closing sends 9, then 2 per child (removed), then 10.
OSStatus OpenDataBrowserContainer(ControlRef browser, DataBrowserItemID container);
OSStatus CloseDataBrowserContainer(ControlRef browser, DataBrowserItemID container);

// Selection: 5 or 6 per changed row, then 14 once. A row that answers property 2 false is never
// selected; a row the control does not hold is ignored.
OSStatus SetDataBrowserSelectedItems(ControlRef browser, ItemCount count, const DataBrowserItemID* items,
    DataBrowserSetOption operation);
OSStatus GetDataBrowserSelectionFlags(ControlRef browser, DataBrowserSelectionFlags* outFlags);
OSStatus SetDataBrowserSelectionFlags(ControlRef browser, DataBrowserSelectionFlags flags);
Boolean IsDataBrowserItemSelected(ControlRef browser, DataBrowserItemID item);

// Queries. States: kDataBrowserItemAnyState or kDataBrowserItemIsSelected.
OSStatus GetDataBrowserItems(ControlRef browser, DataBrowserItemID container, Boolean recurse,
    DataBrowserItemState state, std::vector<DataBrowserItemID>* outItems);
OSStatus ForEachDataBrowserItem(ControlRef browser, DataBrowserItemID container, Boolean recurse,
    DataBrowserItemState state, DataBrowserItemUPP callback, void* clientData);
inline DataBrowserItemUPP NewDataBrowserItemUPP(DataBrowserItemProcPtr p) { return p; }
inline void DisposeDataBrowserItemUPP(DataBrowserItemUPP) {}
// Rows in display order: the target's children, each open container followed by its own.
OSStatus GetDataBrowserTableViewItemRow(ControlRef browser, DataBrowserItemID item,
    DataBrowserTableViewRowIndex* outRow);
OSStatus GetDataBrowserTableViewItemID(ControlRef browser, DataBrowserTableViewRowIndex row,
    DataBrowserItemID* outItem);
// Recorded; a count of 0 means every child of the container.
OSStatus UpdateDataBrowserItems(ControlRef browser, DataBrowserItemID container, ItemCount count,
    const DataBrowserItemID* items, DataBrowserPropertyID preSortProperty, DataBrowserPropertyID property);

// Columns and geometry. A column's width starts as its header's minimum width.
OSStatus GetDataBrowserTableViewColumnProperty(ControlRef browser, DataBrowserTableViewColumnIndex column,
    DataBrowserTableViewColumnID* outProperty);
OSStatus SetDataBrowserTableViewNamedColumnWidth(ControlRef browser, DataBrowserTableViewColumnID column, UInt16 width);
OSStatus GetDataBrowserTableViewNamedColumnWidth(ControlRef browser, DataBrowserTableViewColumnID column,
    UInt16* outWidth);
OSStatus GetDataBrowserScrollPosition(ControlRef browser, UInt32* outTop, UInt32* outLeft);
OSStatus SetDataBrowserScrollPosition(ControlRef browser, UInt32 top, UInt32 left);
OSStatus SetDataBrowserHasScrollBars(ControlRef browser, Boolean horizontal, Boolean vertical);
OSStatus GetDataBrowserHasScrollBars(ControlRef browser, Boolean* outHorizontal, Boolean* outVertical);

// In-place editing of a mutable text or icon-and-text column of a row that answers property 3
// true: an edit field over the cell, 3 when it starts; ending it hands the text to the row
// through item data (set flag true), then 4. A null item ends editing.
OSStatus SetDataBrowserEditItem(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property);
OSStatus GetDataBrowserEditItem(ControlRef browser, DataBrowserItemID* outItem, DataBrowserPropertyID* outProperty);
// The text in the cell's edit field as typed so far, retained for the caller;
// errDataBrowserItemNotFound while no cell is being edited.
OSStatus CopyDataBrowserEditText(ControlRef browser, CFStringRef* outText);

// The typed accessors of the item-data reference handed to the item-data callback.
OSStatus SetDataBrowserItemDataText(DataBrowserItemDataRef itemData, CFStringRef text);
OSStatus GetDataBrowserItemDataText(DataBrowserItemDataRef itemData, CFStringRef* outText);
OSStatus SetDataBrowserItemDataIcon(DataBrowserItemDataRef itemData, IconRef icon);
OSStatus GetDataBrowserItemDataIcon(DataBrowserItemDataRef itemData, IconRef* outIcon);
OSStatus SetDataBrowserItemDataIconTransform(DataBrowserItemDataRef itemData, IconTransformType transform);
OSStatus SetDataBrowserItemDataBooleanValue(DataBrowserItemDataRef itemData, Boolean value);
OSStatus GetDataBrowserItemDataBooleanValue(DataBrowserItemDataRef itemData, Boolean* outValue);
OSStatus SetDataBrowserItemDataButtonValue(DataBrowserItemDataRef itemData, ThemeButtonValue value);
OSStatus GetDataBrowserItemDataButtonValue(DataBrowserItemDataRef itemData, ThemeButtonValue* outValue);
OSStatus SetDataBrowserItemDataMenuRef(DataBrowserItemDataRef itemData, MenuRef menu);
OSStatus GetDataBrowserItemDataMenuRef(DataBrowserItemDataRef itemData, MenuRef* outMenu);
OSStatus SetDataBrowserItemDataValue(DataBrowserItemDataRef itemData, SInt32 value);
OSStatus GetDataBrowserItemDataValue(DataBrowserItemDataRef itemData, SInt32* outValue);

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

// The item-data reference: what the control offers on a set request (the typed getters answer it;
// text, icon and menu come back with a new reference) and what the typed setters stored (the
// references kept retained until the record goes). A getter of a kind not offered answers
// errDataBrowserPropertyNotSupported.
class BrowserItemData {
public:
    BrowserItemData() = default;
    BrowserItemData(const BrowserItemData&) = delete;
    BrowserItemData& operator=(const BrowserItemData&) = delete;
    ~BrowserItemData();

    void OfferText(CFStringRef text);
    void OfferIcon(IconRef icon);
    void OfferMenu(MenuRef menu);
    void OfferBoolean(Boolean value);
    void OfferButton(ThemeButtonValue value);
    void OfferValue(SInt32 value);

    enum Kind { kText, kIcon, kIconTransform, kBoolean, kButton, kMenu, kValue, kKinds };
    // Typed setters that ran, in order.
    std::vector<Kind> setters;
    CFStringRef text = nullptr;
    IconRef icon = nullptr;
    MenuRef menu = nullptr;
    IconTransformType transform = 0;
    Boolean boolean = false;
    ThemeButtonValue button = 0;
    SInt32 value = 0;

    struct Offer {
        bool offered[kKinds] = {};
        CFStringRef text = nullptr;
        IconRef icon = nullptr;
        MenuRef menu = nullptr;
        Boolean boolean = false;
        ThemeButtonValue button = 0;
        SInt32 value = 0;
    } offer;
};

// Every AddDataBrowserItems call the control took, in order.
struct BrowserAddCall {
    DataBrowserItemID container;
    DataBrowserPropertyID preSortProperty;
    std::vector<DataBrowserItemID> items;
    bool operator==(const BrowserAddCall&) const = default;
};
std::vector<BrowserAddCall> BrowserAddCalls(ControlRef browser);
struct BrowserUpdateCall {
    DataBrowserItemID container;
    std::vector<DataBrowserItemID> items; // as passed; empty for count 0
    DataBrowserPropertyID property;
};
std::vector<BrowserUpdateCall> BrowserUpdateCalls(ControlRef browser);

// Test controls. A click on a row (by its display index) selects by the selection flags and the
// modifiers (shift extends, command toggles when the flags allow it); a double-click also sends 7.
// Both answer false for a row index the control does not show.
bool BrowserClickRow(ControlRef browser, DataBrowserTableViewRowIndex row, UInt32 modifiers, bool doubleClick);
// A press on a cell (display row, column index), then the scripted mouse steps. On a custom cell: the
// tracking callback, whatever the hit test says; content hit selects the row. On another cell the row is
// selected (a selected row stays with the others), and a press that moves starts the control's own drag
// of the selected rows: add-drag-item per row, the outline from the cells (custom ones through their
// drag-region callback), TrackDrag, post-process. False for a cell the control does not show.
bool BrowserPressCell(ControlRef browser, DataBrowserTableViewRowIndex row, DataBrowserTableViewColumnIndex column,
    UInt32 modifiers);
// Keys typed into the edit field of the cell being edited ('keyb' 1 to the control's target, then,
// unhandled, 'text' 2); "\r" ends the edit. False when nothing is being edited.
bool BrowserTypeIntoEditor(ControlRef browser, const std::string& utf8);
// The rows in display order with the text of each column, asked through item data.
struct BrowserRow {
    DataBrowserItemID item;
    UInt32 depth;
    std::vector<std::string> cells;
};
std::vector<BrowserRow> BrowserRows(ControlRef browser);
std::vector<DataBrowserItemID> BrowserSelection(ControlRef browser);

}
