#pragma once
// Layout of the toolkit's objects, shared by its units. Main thread only, like the toolkit.

#include "standin/cf/object.h"
#include "standin/event_target.h"
#include "standin/graphics_cairo.h"
#include "standin/toolkit.h"
#include "standin/toolkit/buttons.h"
#include "standin/toolkit/collapse.h"
#include "standin/toolkit/databrowser_disclosure.h"
#include "standin/toolkit/sheet_picture.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct BrowserState {
    BrowserState() = default;
    BrowserState(const BrowserState&) = delete;
    BrowserState& operator=(const BrowserState&) = delete;
    // Column titles are kept retained, as the control keeps its own copy of them.
    ~BrowserState()
    {
        for (const DataBrowserListViewColumnDesc& column : columns)
            if (column.headerBtnDesc.titleString)
                CFRelease(column.headerBtnDesc.titleString);
    }

    DataBrowserViewStyle style = kDataBrowserListView;
    DataBrowserCallbacks callbacks {};
    DataBrowserCustomCallbacks customCallbacks {};
    std::map<DataBrowserItemID, std::vector<DataBrowserItemID>> containers;
    std::unordered_map<DataBrowserItemID, DataBrowserItemID> parentOf; // every row held, to its container
    std::vector<DataBrowserListViewColumnDesc> columns;
    std::map<DataBrowserPropertyID, DataBrowserPropertyFlags> flags;
    DataBrowserTableViewHiliteStyle hiliteStyle = kDataBrowserTableViewMinimalHilite;
    DataBrowserItemID target = kDataBrowserNoItem;
    UInt16 columnWidth = 0;
    UInt16 rowHeight = 0;
    UInt16 headerHeight = 0;
    std::map<DataBrowserPropertyID, UInt16> namedWidths;
    DataBrowserPropertyID sortProperty = 0;
    DataBrowserSortOrder sortOrder = kDataBrowserOrderIncreasing;
    std::vector<DataBrowserItemID> openContainers;
    std::vector<DataBrowserItemID> selection; // in the order rows were selected
    DataBrowserSelectionFlags selectionFlags = 0;
    OptionBits attributes = 0;
    UInt32 scrollTop = 0;
    UInt32 scrollLeft = 0;
    bool horizontalScrollBar = true;
    bool verticalScrollBar = true;
    std::vector<standin::toolkit::BrowserAddCall> addCalls;
    std::vector<standin::toolkit::BrowserUpdateCall> updateCalls;
    std::optional<DataBrowserTableViewColumnID> disclosureColumn; // the first column until set
    bool expandableRows = true;
    DataBrowserItemID editItem = kDataBrowserNoItem;
    DataBrowserPropertyID editProperty = 0;
    ControlRef editField = nullptr; // owned through the control's subviews
    bool editTextSelected = false; // the editor's whole text, until the first key replaces it
};

struct OpaqueControlRef : standin::cf::Object {
    OpaqueControlRef();
    ~OpaqueControlRef() override;

    WindowRef window = nullptr;
    ControlRef parent = nullptr;
    std::vector<ControlRef> children; // each holds one reference
    ControlKind kind {};
    ControlID id {};
    UInt32 command = 0;
    CGRect frame {};
    bool visible = true;
    bool enabled = true;
    bool active = true;
    bool disposed = false;
    ControlPartCode hilite = 0;
    HIViewFeatures features = kHIViewFeatureAllowsSubviews;
    std::intptr_t value = 0;
    std::intptr_t minimum = 0;
    std::intptr_t maximum = 0;
    SInt32 viewSize = 0;
    CFStringRef text = nullptr; // title and 'cfst' data
    std::map<std::pair<OSType, OSType>, std::vector<unsigned char>> properties;
    std::map<OSType, std::vector<unsigned char>> data;
    SRefCon reference = 0;
    ControlActionUPP action = nullptr;
    CGImageRef image = nullptr;
    CGFloat imageAlpha = 1;
    bool scaleToFit = false;
    bool dragTracking = false;
    bool needsDisplay = false;
    HILayoutInfo layout {};
    standin::events::TargetHandle target;
    std::unique_ptr<BrowserState> browser;
    MenuRef menu = nullptr; // a button's menu, one reference held
    ControlButtonContentInfo content {}; // a bevel button's content, its icon held
};

struct OpaqueWindowGroupRef {
    WindowGroupAttributes attributes = 0;
    WindowGroupRef parent = nullptr;
    int retainCount = 1;
};

struct OpaqueWindowPtr : standin::cf::Object {
    OpaqueWindowPtr();
    ~OpaqueWindowPtr() override;

    WindowClass windowClass = kDocumentWindowClass;
    WindowAttributes attributes = 0;
    CGRect bounds {}; // global content = structure
    bool visible = false;
    bool modified = false;
    bool collapsed = false;
    bool dragTracking = false;
    bool disposed = false;
    bool redrawPosted = false;
    CGFloat alpha = 1;
    CFStringRef title = nullptr;
    WindowGroupRef group = nullptr;
    SInt16 definitionProc = 0; // of a custom window made from a proc ID
    std::map<std::pair<OSType, OSType>, std::vector<unsigned char>> properties;
    standin::events::TargetHandle target;
    ControlRef root = nullptr;
    ControlRef content = nullptr;
    ControlRef defaultButton = nullptr; // not held: answered only while live
    unsigned drawCount = 0;
    // What was drawn through a context for the window's port; under the views. Made on demand.
    cairo_surface_t* port = nullptr;
};

namespace standin::toolkit::detail {

bool IsLiveControl(ControlRef control);
// The data buttons keep as objects (button_data.cpp): their menus and content. Each answers
// whether the tag was one of them, with the status in `status`.
bool SetButtonData(ControlRef control, OSType tag, Size size, const void* data, OSErr* status);
bool GetButtonData(ControlRef control, OSType tag, Size bufferSize, void* buffer, Size* actualSize, OSErr* status);
void ReleaseButtonData(ControlRef control);
// Makes `slot` hold one reference to `menu` (null: none), retaining it before the old one is
// released, so that handing the same menu again keeps it alive.
void HoldMenu(MenuRef& slot, MenuRef menu);
// The list control's state, or null for anything else.
BrowserState* BrowserStateOf(ControlRef browser);
// Removes the rows from the control's containers and selection (2 each, children first).
void BrowserDropRows(ControlRef browser, DataBrowserItemID container, const std::vector<DataBrowserItemID>& rows);
// Sorts the rows through the compare callback, stable (merge sort); new rows go in after equal ones.
void BrowserSortRows(ControlRef browser, std::vector<DataBrowserItemID>& rows);
void BrowserInsertSorted(ControlRef browser, std::vector<DataBrowserItemID>& list, std::vector<DataBrowserItemID> rows);
// Rows in display order with their depths below the target.
std::vector<std::pair<DataBrowserItemID, UInt32>> BrowserDisplayRows(ControlRef browser);
// The list's own drawing (databrowser_draw.cpp): installed first on its target, so handlers
// installed later reach it through CallNextEventHandler.
void InstallBrowserDrawing(ControlRef browser);
// The list's picture (databrowser_picture.cpp): each row's cells left to right, standard ones from
// item data and custom ones through the draw callback (DrawCustomCell), and its frame over them.
void DrawListBody(ControlRef browser, CGContextRef context);
void DrawCustomCell(ControlRef browser, CGContextRef context, DataBrowserItemID item, DataBrowserPropertyID property);
void DrawListFrame(ControlRef browser, CGContextRef context);
// Fills with an opaque 0xAARRGGBB colour of the fixed tables.
void FillArgb(CGContextRef context, UInt32 argb, const CGRect& rect);
bool BrowserHolds(ControlRef browser, DataBrowserItemID item);
// The columns' total width: what the control would need to show them all.
UInt32 BrowserColumnsWidth(ControlRef browser);
// A column's width: as set, else its header's minimum width.
UInt16 BrowserColumnWidth(const BrowserState& state, const DataBrowserListViewColumnDesc& column);
// The column of a property with its left edge (before scrolling), or null.
const DataBrowserListViewColumnDesc* BrowserColumn(const BrowserState& state, DataBrowserPropertyID property,
    SInt32* outLeft);
// The row's Boolean answer for a property through item data; `fallback` when nothing answers.
bool BrowserAskBoolean(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property, bool fallback);
// Ends in-place editing: the text to the row (when `commit`), then 4.
void BrowserEndEditing(ControlRef browser, bool commit);
// The cell editor's text a key acts on: none while the whole text is still selected, which the key
// replaces.
std::u16string BrowserEditorTextForKey(BrowserState& state);
bool IsLiveWindow(WindowRef window);
// A click moves the keyboard focus: an enabled edit field it lands on takes it; a click anywhere
// else takes it from a field of the window's own. `hit` is the enabled control clicked, or null.
void MoveFocusForClick(WindowRef window, ControlRef hit);
std::vector<WindowRef>& WindowOrder(); // front first

// A free view of the kind (one reference, owned by the caller).
ControlRef MakeView(ControlKind kind, const CGRect& frame);
// Puts the view (and its subtree) into the window, chaining event targets.
void AttachToWindow(ControlRef view, WindowRef window);
// Global position of a view's origin.
CGPoint ViewOriginInWindow(ControlRef view);

// Sends an event of the class and kind to the target with the direct object and an optional
// second parameter; returns the status.
OSStatus SendSimple(EventTargetRef target, EventClass eventClass, EventKind kind, OSType directType,
    const void* direct, std::size_t directSize, OptionBits options = 0);

void ScheduleRedraw(WindowRef window);
// Screen refresh (refresh.cpp): what a window invalidated, redraws held while screen updates are
// disabled, and the refresh call-backs told after a window drew.
void NoteDirty(WindowRef window, const CGRect& local);
void HoldRedraw(WindowRef window);
void ReportRedraw(WindowRef window);
void ReleaseHeldRedraws();
void ForgetDirty(WindowRef window);
// "<title or window>-<pid>-<n>.png", numbered through the process.
std::string SnapshotFileName(WindowRef window);
void DrawViewDefault(ControlRef view, CGContextRef context);
// Tab views (tab_view.cpp): their own click handling, installed when made, and their tab strip.
void InstallTabViewClick(ControlRef tabs);
void DrawTabStrip(ControlRef tabs, CGContextRef context);

// Text drawing with the fixed font (used by the default drawing of text views).
void DrawTextAt(CGContextRef context, const std::u16string& text, ThemeFontID font, ThemeDrawState state,
    const CGRect& box, SInt16 justification, bool wrap);

// The pop-up menu being tracked, its visible items in order.
struct OpenMenuLine {
    std::u16string text;
    CharParameter mark;
    bool enabled;
    bool separator;
    MenuItemIndex index;
};
struct OpenMenu {
    SInt16 top;
    SInt16 left;
    MenuItemIndex popUpItem;
    std::vector<OpenMenuLine> lines;
};
std::optional<OpenMenu> OpenPopUpMenu();
// Draws the open pop-up over a window's picture, widening it to hold the whole menu when the
// menu overlaps the window; otherwise returns `drawn` as is. Takes `drawn` over.
cairo_surface_t* WithOpenPopUp(WindowRef window, cairo_surface_t* drawn);

// The standard sheets showing on a parent window, as its picture draws them (sheet_draw.cpp).
struct SheetPictureButton {
    std::u16string text;
    bool isDefault = false;
};
struct SheetPicture {
    AlertType type;
    std::u16string error;
    std::u16string explanation;
    std::vector<SheetPictureButton> buttons; // from the right edge leftwards
    std::optional<SheetPictureButton> other; // at the left edge
};
std::vector<SheetPicture> SheetsOver(WindowRef parent);
// The window is going: each standard sheet shown on it answers Cancel to its own notify target, so
// that whatever waits for the answer lets go, and is then disposed if its owner did not close it.
// Other windows shown as sheets on it are hidden and no longer attached.
void DisposeSheetsOf(WindowRef parent);
// Draws the sheets showing on the window into its picture, hanging from the top edge.
void DrawSheets(WindowRef window, cairo_surface_t* drawn);

std::u16string TextOf(CFStringRef string);
CFStringRef MakeString(const std::u16string& text);

}
