/*
 * Keeps a data browser's rows, columns and settings in the BrowserState the control owns, and
 * implements the data browser calls over it. Items form a tree. parentOf maps each held item to
 * its container, containers maps a container to its ordered children, openContainers lists the
 * expanded ones, and the target is the root whose children are the top rows. Display rows come
 * from walking the target through open containers; row indexes and part bounds are derived from
 * that list. Client callbacks can dispose the browser, so after each notification the state is
 * fetched again through BrowserStateOf and the work stops if it is gone. Add and update calls are
 * also recorded so BrowserAddCalls and BrowserUpdateCalls can return them.
 */
#include "internal.h"

#include <algorithm>

using namespace standin::toolkit::detail;


namespace standin::toolkit::detail {

// Null for a dead control or a control of any other kind; every entry point in this file starts
// from it.
BrowserState* BrowserStateOf(ControlRef browser)
{
    return IsLiveControl(browser) && browser->kind.kind == kControlKindDataBrowser ? browser->browser.get() : nullptr;
}

// An item is held exactly when parentOf has it; kDataBrowserNoItem never counts as held.
bool BrowserHolds(ControlRef browser, DataBrowserItemID item)
{
    BrowserState* state = BrowserStateOf(browser);
    return state && item != kDataBrowserNoItem && state->parentOf.count(item);
}

// Removes each listed row that container holds; rows held elsewhere or not at all are skipped. A
// row's own children go first, depth first. Then, for each row: a Closed notice if it was open,
// removal from the selection, the container list and parentOf, an end to editing if it was being
// edited, and finally a Removed notice.
void BrowserDropRows(ControlRef browser, DataBrowserItemID container, const std::vector<DataBrowserItemID>& rows)
{
    for (DataBrowserItemID item : rows) {
        BrowserState* state = BrowserStateOf(browser);
        if (!state)
            return;
        auto held = state->parentOf.find(item);
        if (held == state->parentOf.end() || held->second != container)
            continue;
        // A removed container takes its children with it.
        if (auto children = state->containers.find(item); children != state->containers.end()) {
            // Copied because the recursive call erases from this very vector.
            const std::vector<DataBrowserItemID> inside = children->second;
            BrowserDropRows(browser, item, inside);
            // The nested removals sent notifications, so the state is fetched again before use.
            state = BrowserStateOf(browser);
            if (!state)
                return;
            state->containers.erase(item);
        }
        // An open container is closed as it goes, as when the user closes it.
        if (std::find(state->openContainers.begin(), state->openContainers.end(), item) != state->openContainers.end()) {
            std::erase(state->openContainers, item);
            standin::toolkit::BrowserNotify(browser, item, kDataBrowserContainerClosed, nullptr);
            if (!(state = BrowserStateOf(browser)))
                return;
        }
        std::erase(state->selection, item);
        // Operator[] makes an empty list for a container that had none.
        std::erase(state->containers[container], item);
        state->parentOf.erase(item);
        if (state->editItem == item)
            BrowserEndEditing(browser, false);
        standin::toolkit::BrowserNotify(browser, item, kDataBrowserItemRemoved, nullptr);
    }
}

// A width set by name wins; otherwise the header's minimum width is used.
UInt16 BrowserColumnWidth(const BrowserState& state, const DataBrowserListViewColumnDesc& column)
{
    auto found = state.namedWidths.find(column.propertyDesc.propertyID);
    return found != state.namedWidths.end() ? found->second : column.headerBtnDesc.minimumWidth;
}

// A column's left edge is the sum of the widths before it. With widths 100 and 80 ahead, the third
// column starts at 180. It returns null for a property with no column and leaves *outLeft unset.
const DataBrowserListViewColumnDesc* BrowserColumn(const BrowserState& state, DataBrowserPropertyID property,
    SInt32* outLeft)
{
    SInt32 left = 0;
    for (auto& column : state.columns) {
        if (column.propertyDesc.propertyID == property) {
            if (outLeft)
                *outLeft = left;
            return &column;
        }
        left += BrowserColumnWidth(state, column);
    }
    return nullptr;
}

UInt32 BrowserColumnsWidth(ControlRef browser)
{
    UInt32 total = 0;
    if (BrowserState* state = BrowserStateOf(browser))
        for (auto& column : state->columns)
            total += BrowserColumnWidth(*state, column);
    return total;
}

// Lists visible rows with their depth. With the target holding [1, 2] and open item 1 holding [3],
// the result is (1,0), (3,1), (2,0). Children of closed containers are left out.
std::vector<std::pair<DataBrowserItemID, UInt32>> BrowserDisplayRows(ControlRef browser)
{
    std::vector<std::pair<DataBrowserItemID, UInt32>> rows;
    BrowserState* state = BrowserStateOf(browser);
    if (!state)
        return rows;
    auto walk = [&](auto& self, DataBrowserItemID container, UInt32 depth) -> void {
        auto found = state->containers.find(container);
        if (found == state->containers.end())
            return;
        for (DataBrowserItemID item : found->second) {
            rows.emplace_back(item, depth);
            if (std::find(state->openContainers.begin(), state->openContainers.end(), item) != state->openContainers.end())
                self(self, item, depth + 1);
        }
    };
    walk(walk, state->target, 0);
    return rows;
}

}

namespace {

BrowserState* StateOf(ControlRef browser) { return BrowserStateOf(browser); }

const auto& Table(BrowserState* state) { return state->callbacks.u.v1; }

// Any state and no state match every item. Otherwise an item matches when it is selected and the
// selected bit is wanted, or it is open and the open bit is wanted.
bool InState(BrowserState* state, DataBrowserItemID item, DataBrowserItemState wanted)
{
    if (wanted == kDataBrowserItemAnyState || wanted == kDataBrowserItemNoState)
        return true;
    const bool selected = std::find(state->selection.begin(), state->selection.end(), item) != state->selection.end();
    const bool open = std::find(state->openContainers.begin(), state->openContainers.end(), item) != state->openContainers.end();
    return ((wanted & kDataBrowserItemIsSelected) && selected) || ((wanted & kDataBrowserContainerIsOpen) && open);
}

// With recurse set, the walk descends into every container that has children listed, open or
// closed.
std::vector<DataBrowserItemID> Collect(BrowserState* state, DataBrowserItemID container, bool recurse,
    DataBrowserItemState wanted)
{
    std::vector<DataBrowserItemID> found;
    auto walk = [&](auto& self, DataBrowserItemID from) -> void {
        auto rows = state->containers.find(from);
        if (rows == state->containers.end())
            return;
        for (DataBrowserItemID item : rows->second) {
            if (InState(state, item, wanted))
                found.push_back(item);
            if (recurse)
                self(self, item);
        }
    };
    // No item names the target.
    walk(walk, container == kDataBrowserNoItem ? state->target : container);
    return found;
}

}

OSStatus CreateDataBrowserControl(WindowRef window, const Rect* bounds, DataBrowserViewStyle style, ControlRef* outControl)
{
    if (!bounds || !outControl)
        return paramErr;
    // The Rect becomes an origin plus size: left 10, top 20, right 110, bottom 70 gives (10, 20,
    // 100, 50).
    ControlRef view = standin::toolkit::NewView(window, { kControlKindSignatureApple, kControlKindDataBrowser },
        CGRectMake(bounds->left, bounds->top, bounds->right - bounds->left, bounds->bottom - bounds->top));
    view->browser->style = style;
    *outControl = view;
    return noErr;
}

OSStatus GetDataBrowserViewStyle(ControlRef browser, DataBrowserViewStyle* outStyle)
{
    BrowserState* state = StateOf(browser);
    // A null out pointer gives the same errUnknownControl as a missing browser.
    if (!state || !outStyle)
        return errUnknownControl;
    *outStyle = state->style;
    return noErr;
}

OSStatus SetDataBrowserViewStyle(ControlRef browser, DataBrowserViewStyle style)
{
    BrowserState* state = StateOf(browser);
    if (!state)
        return errUnknownControl;
    state->style = style;
    return noErr;
}

OSStatus InitDataBrowserCallbacks(DataBrowserCallbacks* callbacks)
{
    // Clears only the v1 table, and only when the caller set the latest version first.
    if (!callbacks || callbacks->version != kDataBrowserLatestCallbacks)
        return paramErr;
    callbacks->u.v1 = {};
    return noErr;
}

OSStatus SetDataBrowserCallbacks(ControlRef browser, const DataBrowserCallbacks* callbacks)
{
    BrowserState* state = StateOf(browser);
    if (!state)
        return errUnknownControl;
    if (!callbacks || callbacks->version != kDataBrowserLatestCallbacks)
        return paramErr;
    // The whole table is copied. Null entries in it are skipped by the Browser helpers further
    // down, so any callback may be left out.
    state->callbacks = *callbacks;
    return noErr;
}

OSStatus GetDataBrowserCallbacks(ControlRef browser, DataBrowserCallbacks* outCallbacks)
{
    BrowserState* state = StateOf(browser);
    if (!state)
        return errUnknownControl;
    // The caller's version must be the latest before the table is copied over it.
    if (!outCallbacks || outCallbacks->version != kDataBrowserLatestCallbacks)
        return paramErr;
    *outCallbacks = state->callbacks;
    return noErr;
}

OSStatus AddDataBrowserItems(ControlRef browser, DataBrowserItemID container, ItemCount count,
    const DataBrowserItemID* items, DataBrowserPropertyID preSortProperty)
{
    BrowserState* state = StateOf(browser);
    if (!state)
        return errUnknownControl;
    if (count && !items)
        return paramErr;
    // The call is recorded as made, with the unmapped container and every item given, including
    // duplicates.
    std::vector<DataBrowserItemID> incoming(items, items + count);
    state->addCalls.push_back({ container, preSortProperty, incoming });
    // "No item" names the target.
    if (container == kDataBrowserNoItem)
        container = state->target;
    std::vector<DataBrowserItemID> fresh;
    // Emplace fails for an item already held anywhere, so duplicates, items held by other
    // containers and the no item are all left out.
    for (DataBrowserItemID item : incoming)
        if (item != kDataBrowserNoItem && state->parentOf.emplace(item, container).second)
            fresh.push_back(item);
    // With a sort property set, the new items go through BrowserInsertSorted; otherwise they are
    // appended in the order given.
    if (state->sortProperty != 0)
        BrowserInsertSorted(browser, state->containers[container], fresh);
    else
        state->containers[container].insert(state->containers[container].end(), fresh.begin(), fresh.end());
    // Each Added notice can run client code that removes later items or disposes the browser, so
    // holding is checked item by item.
    for (DataBrowserItemID item : fresh)
        if (BrowserHolds(browser, item))
            standin::toolkit::BrowserNotify(browser, item, kDataBrowserItemAdded, nullptr);
    return noErr;
}

OSStatus RemoveDataBrowserItems(ControlRef browser, DataBrowserItemID container, ItemCount count,
    const DataBrowserItemID* items, DataBrowserPropertyID)
{
    BrowserState* state = StateOf(browser);
    if (!state)
        return errUnknownControl;
    if (container == kDataBrowserNoItem)
        container = state->target;
    // No items named: the whole container empties.
    const std::vector<DataBrowserItemID> removing = (count == 0 || !items) ? state->containers[container]
                                                                          : std::vector<DataBrowserItemID>(items, items + count);
    BrowserDropRows(browser, container, removing);
    return noErr;
}

OSStatus GetDataBrowserItemCount(ControlRef browser, DataBrowserItemID container, Boolean recurse,
    DataBrowserItemState wanted, ItemCount* outCount)
{
    BrowserState* state = StateOf(browser);
    if (!state || !outCount)
        return errUnknownControl;
    *outCount = Collect(state, container, recurse, wanted).size();
    return noErr;
}

OSStatus GetDataBrowserItems(ControlRef browser, DataBrowserItemID container, Boolean recurse,
    DataBrowserItemState wanted, std::vector<DataBrowserItemID>* outItems)
{
    BrowserState* state = StateOf(browser);
    if (!state || !outItems)
        return errUnknownControl;
    *outItems = Collect(state, container, recurse, wanted);
    return noErr;
}

OSStatus ForEachDataBrowserItem(ControlRef browser, DataBrowserItemID container, Boolean recurse,
    DataBrowserItemState wanted, DataBrowserItemUPP callback, void* clientData)
{
    BrowserState* state = StateOf(browser);
    if (!state)
        return errUnknownControl;
    if (!callback)
        return paramErr;
    // The callback may change the rows: it sees those there when the walk began, while still held.
    for (DataBrowserItemID item : Collect(state, container, recurse, wanted)) {
        state = StateOf(browser);
        if (!state)
            break;
        if (BrowserHolds(browser, item))
            callback(item, wanted == kDataBrowserItemAnyState ? kDataBrowserItemNoState : wanted, clientData);
    }
    return noErr;
}

OSStatus GetDataBrowserTableViewItemRow(ControlRef browser, DataBrowserItemID item, DataBrowserTableViewRowIndex* outRow)
{
    if (!StateOf(browser) || !outRow)
        return errUnknownControl;
    // An item's row is its index in the display rows; items inside closed containers have none and
    // get not found.
    const auto rows = BrowserDisplayRows(browser);
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].first == item) {
            *outRow = DataBrowserTableViewRowIndex(i);
            return noErr;
        }
    return errDataBrowserItemNotFound;
}

OSStatus GetDataBrowserTableViewItemID(ControlRef browser, DataBrowserTableViewRowIndex row, DataBrowserItemID* outItem)
{
    if (!StateOf(browser) || !outItem)
        return errUnknownControl;
    const auto rows = BrowserDisplayRows(browser);
    if (row >= rows.size())
        return errDataBrowserItemNotFound;
    *outItem = rows[row].first;
    return noErr;
}

OSStatus UpdateDataBrowserItems(ControlRef browser, DataBrowserItemID container, ItemCount count,
    const DataBrowserItemID* items, DataBrowserPropertyID, DataBrowserPropertyID property)
{
    BrowserState* state = StateOf(browser);
    if (!state)
        return errUnknownControl;
    if (count && !items)
        return paramErr;
    // Only records the call and marks the view for redrawing; no item is checked. The second
    // property parameter is ignored.
    state->updateCalls.push_back({ container, std::vector<DataBrowserItemID>(items, items + count), property });
    HIViewSetNeedsDisplay(browser, true);
    return noErr;
}

OSStatus OpenDataBrowserContainer(ControlRef browser, DataBrowserItemID container)
{
    BrowserState* state = StateOf(browser);
    if (!state)
        return errUnknownControl;
    // The no item may be opened without being held. Opening an open container does nothing and
    // sends no notice.
    if (container != kDataBrowserNoItem && !BrowserHolds(browser, container))
        return errDataBrowserItemNotFound;
    if (std::find(state->openContainers.begin(), state->openContainers.end(), container) != state->openContainers.end())
        return noErr;
    state->openContainers.push_back(container);
    standin::toolkit::BrowserNotify(browser, container, kDataBrowserContainerOpened, nullptr);
    return noErr;
}

OSStatus CloseDataBrowserContainer(ControlRef browser, DataBrowserItemID container)
{
    BrowserState* state = StateOf(browser);
    if (!state)
        return errUnknownControl;
    if (std::find(state->openContainers.begin(), state->openContainers.end(), container) == state->openContainers.end())
        return noErr;
    // The client hears Closing first, then a Removed notice for each child, then Closed once the
    // container is emptied.
    standin::toolkit::BrowserNotify(browser, container, kDataBrowserContainerClosing, nullptr);
    if (!(state = StateOf(browser)))
        return noErr;
    // Copied because dropping rows edits this list.
    const std::vector<DataBrowserItemID> children = state->containers[container];
    BrowserDropRows(browser, container, children);
    if (!(state = StateOf(browser)))
        return noErr;
    state->containers.erase(container);
    std::erase(state->openContainers, container);
    standin::toolkit::BrowserNotify(browser, container, kDataBrowserContainerClosed, nullptr);
    return noErr;
}

OSStatus GetDataBrowserTableViewColumnProperty(ControlRef browser, DataBrowserTableViewColumnIndex column,
    DataBrowserTableViewColumnID* outProperty)
{
    BrowserState* state = StateOf(browser);
    if (!state || !outProperty)
        return errUnknownControl;
    // The index is 0-based; an index at or past the column count gets paramErr.
    if (column >= state->columns.size())
        return paramErr;
    *outProperty = state->columns[column].propertyDesc.propertyID;
    return noErr;
}

OSStatus SetDataBrowserTableViewNamedColumnWidth(ControlRef browser, DataBrowserTableViewColumnID column, UInt16 width)
{
    BrowserState* state = StateOf(browser);
    if (!state)
        return errUnknownControl;
    // Property flags exist only for columns added through AddDataBrowserListViewColumn, so only
    // those accept a named width.
    if (!state->flags.count(column))
        return errDataBrowserPropertyNotSupported;
    state->namedWidths[column] = width;
    return noErr;
}

OSStatus GetDataBrowserTableViewNamedColumnWidth(ControlRef browser, DataBrowserTableViewColumnID column, UInt16* outWidth)
{
    BrowserState* state = StateOf(browser);
    if (!state || !outWidth)
        return errUnknownControl;
    const DataBrowserListViewColumnDesc* desc = BrowserColumn(*state, column, nullptr);
    if (!desc)
        return errDataBrowserPropertyNotSupported;
    *outWidth = BrowserColumnWidth(*state, *desc);
    return noErr;
}

OSStatus GetDataBrowserScrollPosition(ControlRef browser, UInt32* outTop, UInt32* outLeft)
{
    BrowserState* state = StateOf(browser);
    if (!state)
        return errUnknownControl;
    if (outTop)
        *outTop = state->scrollTop;
    if (outLeft)
        *outLeft = state->scrollLeft;
    return noErr;
}

OSStatus SetDataBrowserScrollPosition(ControlRef browser, UInt32 top, UInt32 left)
{
    BrowserState* state = StateOf(browser);
    if (!state)
        return errUnknownControl;
    state->scrollTop = top;
    state->scrollLeft = left;
    HIViewSetNeedsDisplay(browser, true);
    return noErr;
}

OSStatus SetDataBrowserHasScrollBars(ControlRef browser, Boolean horizontal, Boolean vertical)
{
    BrowserState* state = StateOf(browser);
    if (!state)
        return errUnknownControl;
    state->horizontalScrollBar = horizontal;
    state->verticalScrollBar = vertical;
    return noErr;
}

OSStatus GetDataBrowserHasScrollBars(ControlRef browser, Boolean* outHorizontal, Boolean* outVertical)
{
    BrowserState* state = StateOf(browser);
    if (!state)
        return errUnknownControl;
    if (outHorizontal)
        *outHorizontal = state->horizontalScrollBar;
    if (outVertical)
        *outVertical = state->verticalScrollBar;
    return noErr;
}

OSStatus AddDataBrowserListViewColumn(ControlRef browser, DataBrowserListViewColumnDesc* column,
    DataBrowserTableViewColumnIndex position)
{
    BrowserState* state = StateOf(browser);
    if (!state)
        return errUnknownControl;
    // Columns are added only in list view style, and a second column for the same property is
    // refused.
    if (!column || state->style != kDataBrowserListView)
        return paramErr;
    for (auto& existing : state->columns)
        if (existing.propertyDesc.propertyID == column->propertyDesc.propertyID)
            return paramErr;
    // A position past the end appends: with 3 columns, position 10 inserts at index 3.
    const std::size_t at = std::min<std::size_t>(position, state->columns.size());
    state->columns.insert(state->columns.begin() + at, *column);
    // The stored copy keeps its own reference to the title, given up when the column is removed.
    if (CFStringRef title = column->headerBtnDesc.titleString)
        CFRetain(title);
    // Registers the property, which makes the flag and named-width calls accept it.
    state->flags[column->propertyDesc.propertyID] = column->propertyDesc.propertyFlags;
    return noErr;
}

OSStatus RemoveDataBrowserTableViewColumn(ControlRef browser, DataBrowserTableViewColumnID column)
{
    BrowserState* state = StateOf(browser);
    if (!state)
        return errUnknownControl;
    auto found = std::find_if(state->columns.begin(), state->columns.end(),
        [column](const DataBrowserListViewColumnDesc& desc) { return desc.propertyDesc.propertyID == column; });
    if (found == state->columns.end())
        return paramErr;
    if (CFStringRef title = found->headerBtnDesc.titleString)
        CFRelease(title);
    state->columns.erase(found);
    state->flags.erase(column);
    return noErr;
}

namespace {

DataBrowserListViewColumnDesc* ColumnOf(ControlRef browser, DataBrowserTableViewColumnID column)
{
    BrowserState* state = StateOf(browser);
    if (!state)
        return nullptr;
    for (auto& existing : state->columns)
        if (existing.propertyDesc.propertyID == column)
            return &existing;
    return nullptr;
}

}

OSStatus GetDataBrowserListViewHeaderDesc(ControlRef browser, DataBrowserTableViewColumnID column,
    DataBrowserListViewHeaderDesc* outDesc)
{
    DataBrowserListViewColumnDesc* found = ColumnOf(browser, column);
    // An unknown column gives errUnknownControl; a known column with a null descriptor gives
    // paramErr.
    if (!found || !outDesc)
        return found ? OSStatus(paramErr) : OSStatus(errUnknownControl);
    *outDesc = found->headerBtnDesc;
    // The caller gets its own reference to the title and must release it.
    if (outDesc->titleString)
        CFRetain(outDesc->titleString);
    return noErr;
}

OSStatus SetDataBrowserListViewHeaderDesc(ControlRef browser, DataBrowserTableViewColumnID column,
    DataBrowserListViewHeaderDesc* desc)
{
    DataBrowserListViewColumnDesc* found = ColumnOf(browser, column);
    if (!found || !desc)
        return found ? OSStatus(paramErr) : OSStatus(errUnknownControl);
    // Retaining before releasing keeps a title alive when the same string is set again.
    if (desc->titleString)
        CFRetain(desc->titleString);
    if (found->headerBtnDesc.titleString)
        CFRelease(found->headerBtnDesc.titleString);
    found->headerBtnDesc = *desc;
    return noErr;
}

OSStatus GetDataBrowserTableViewColumnCount(ControlRef browser, UInt32* outCount)
{
    BrowserState* state = StateOf(browser);
    if (!state || !outCount)
        return errUnknownControl;
    *outCount = UInt32(state->columns.size());
    return noErr;
}

OSStatus SetDataBrowserPropertyFlags(ControlRef browser, DataBrowserPropertyID property, DataBrowserPropertyFlags flags)
{
    BrowserState* state = StateOf(browser);
    if (!state)
        return errUnknownControl;
    auto found = state->flags.find(property);
    if (found == state->flags.end())
        return errDataBrowserPropertyNotSupported;
    found->second = flags;
    return noErr;
}

OSStatus GetDataBrowserPropertyFlags(ControlRef browser, DataBrowserPropertyID property, DataBrowserPropertyFlags* outFlags)
{
    BrowserState* state = StateOf(browser);
    if (!state || !outFlags)
        return errUnknownControl;
    auto found = state->flags.find(property);
    if (found == state->flags.end())
        return errDataBrowserPropertyNotSupported;
    *outFlags = found->second;
    return noErr;
}

// Defines a setter and getter pair for one state field. A null out pointer gives
// errUnknownControl, as a missing browser does.
#define STANDIN_BROWSER_ACCESSORS(Name, Type, field)                    \
    OSStatus SetDataBrowser##Name(ControlRef browser, Type value)       \
    {                                                                   \
        BrowserState* state = StateOf(browser);                         \
        if (!state)                                                     \
            return errUnknownControl;                                   \
        state->field = value;                                           \
        return noErr;                                                   \
    }                                                                   \
    OSStatus GetDataBrowser##Name(ControlRef browser, Type* out)        \
    {                                                                   \
        BrowserState* state = StateOf(browser);                         \
        if (!state || !out)                                             \
            return errUnknownControl;                                   \
        *out = state->field;                                            \
        return noErr;                                                   \
    }

STANDIN_BROWSER_ACCESSORS(TableViewHiliteStyle, DataBrowserTableViewHiliteStyle, hiliteStyle)
STANDIN_BROWSER_ACCESSORS(TableViewColumnWidth, UInt16, columnWidth)
STANDIN_BROWSER_ACCESSORS(TableViewRowHeight, UInt16, rowHeight)
STANDIN_BROWSER_ACCESSORS(ListViewHeaderBtnHeight, UInt16, headerHeight)
#undef STANDIN_BROWSER_ACCESSORS

OSStatus SetDataBrowserTarget(ControlRef browser, DataBrowserItemID target)
{
    BrowserState* state = StateOf(browser);
    if (!state)
        return errUnknownControl;
    // Setting the current target again does nothing and sends no notices.
    if (state->target == target)
        return noErr;
    const DataBrowserItemID old = state->target;
    // The old target's rows are removed with their notices, and then the old target is closed.
    // After that the new target is opened, followed by Opened and TargetChanged notices. Rows
    // already listed under the new target stay as they were.
    const std::vector<DataBrowserItemID> shown = state->containers[old];
    BrowserDropRows(browser, old, shown);
    if (!(state = StateOf(browser)))
        return noErr;
    state->containers.erase(old);
    std::erase(state->openContainers, old);
    standin::toolkit::BrowserNotify(browser, old, kDataBrowserContainerClosed, nullptr);
    if (!(state = StateOf(browser)))
        return noErr;
    state->target = target;
    state->openContainers.push_back(target);
    standin::toolkit::BrowserNotify(browser, target, kDataBrowserContainerOpened, nullptr);
    standin::toolkit::BrowserNotify(browser, target, kDataBrowserTargetChanged, nullptr);
    return noErr;
}

OSStatus GetDataBrowserTarget(ControlRef browser, DataBrowserItemID* outTarget)
{
    BrowserState* state = StateOf(browser);
    if (!state || !outTarget)
        return errUnknownControl;
    *outTarget = state->target;
    return noErr;
}

namespace standin::toolkit {

// With no item-data callback, every property reads as not supported.
OSStatus BrowserAskItemData(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
    DataBrowserItemDataRef itemData, bool setValue)
{
    BrowserState* state = StateOf(browser);
    if (!state || !Table(state).itemDataCallback)
        return errDataBrowserPropertyNotSupported;
    return Table(state).itemDataCallback(browser, item, property, itemData, setValue);
}

// Without a compare callback, no item sorts before another.
bool BrowserCompare(ControlRef browser, DataBrowserItemID a, DataBrowserItemID b, DataBrowserPropertyID sortProperty)
{
    BrowserState* state = StateOf(browser);
    return state && Table(state).itemCompareCallback && Table(state).itemCompareCallback(browser, a, b, sortProperty);
}

void BrowserNotify(ControlRef browser, DataBrowserItemID item, DataBrowserItemNotification message,
    DataBrowserItemDataRef itemData)
{
    BrowserState* state = StateOf(browser);
    if (state && Table(state).itemNotificationCallback)
        Table(state).itemNotificationCallback(browser, item, message, itemData);
}

void BrowserAskHelp(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property, HMContentRequest request,
    HMContentProvidedType* outProvided, HMHelpContentRec* content)
{
    BrowserState* state = StateOf(browser);
    if (state && Table(state).itemHelpContentCallback)
        Table(state).itemHelpContentCallback(browser, item, property, request, outProvided, content);
}

bool BrowserAddDragItem(ControlRef browser, DragRef drag, DataBrowserItemID item, DragItemRef* ioItemRef)
{
    BrowserState* state = StateOf(browser);
    return state && Table(state).addDragItemCallback && Table(state).addDragItemCallback(browser, drag, item, ioItemRef);
}

bool BrowserAcceptDrag(ControlRef browser, DragRef drag, DataBrowserItemID item)
{
    BrowserState* state = StateOf(browser);
    return state && Table(state).acceptDragCallback && Table(state).acceptDragCallback(browser, drag, item);
}

bool BrowserReceiveDrag(ControlRef browser, DragRef drag, DataBrowserItemID item)
{
    BrowserState* state = StateOf(browser);
    return state && Table(state).receiveDragCallback && Table(state).receiveDragCallback(browser, drag, item);
}

void BrowserPostProcessDrag(ControlRef browser, DragRef drag, OSStatus trackResult)
{
    BrowserState* state = StateOf(browser);
    if (state && Table(state).postProcessDragCallback)
        Table(state).postProcessDragCallback(browser, drag, trackResult);
}

// Returns a copy of the target's children for the no item, and an empty list for a container with
// none.
std::vector<DataBrowserItemID> BrowserItems(ControlRef browser, DataBrowserItemID container)
{
    BrowserState* state = StateOf(browser);
    if (!state)
        return {};
    auto found = state->containers.find(container == kDataBrowserNoItem ? state->target : container);
    return found == state->containers.end() ? std::vector<DataBrowserItemID> {} : found->second;
}

std::vector<BrowserAddCall> BrowserAddCalls(ControlRef browser)
{
    BrowserState* state = StateOf(browser);
    return state ? state->addCalls : std::vector<BrowserAddCall> {};
}

std::vector<BrowserUpdateCall> BrowserUpdateCalls(ControlRef browser)
{
    BrowserState* state = StateOf(browser);
    return state ? state->updateCalls : std::vector<BrowserUpdateCall> {};
}

std::vector<DataBrowserPropertyID> BrowserColumns(ControlRef browser)
{
    std::vector<DataBrowserPropertyID> ids;
    if (BrowserState* state = StateOf(browser))
        for (auto& column : state->columns)
            ids.push_back(column.propertyDesc.propertyID);
    return ids;
}

}

OSStatus DataBrowserChangeAttributes(ControlRef browser, OptionBits setThese, OptionBits clearThese)
{
    BrowserState* state = StateOf(browser);
    if (!state)
        return errUnknownControl;
    // Sets first and clears second, so a bit named in both ends up cleared: attributes 0b0101, set
    // 0b0010, clear 0b0011 give 0b0100.
    state->attributes = (state->attributes | setThese) & ~clearThese;
    HIViewSetNeedsDisplay(browser, true);
    return noErr;
}

OSStatus DataBrowserGetAttributes(ControlRef browser, OptionBits* outAttributes)
{
    BrowserState* state = StateOf(browser);
    if (!state || !outAttributes)
        return errUnknownControl;
    *outAttributes = state->attributes;
    return noErr;
}

OSStatus DataBrowserGetMetric(ControlRef browser, DataBrowserMetric metric, Boolean* outUsingDefaultValue,
    float* outValue)
{
    if (!StateOf(browser))
        return errUnknownControl;
    // Only the cell content inset is known. It is always 12 and reported as the default value.
    if (metric != kDataBrowserMetricCellContentInset || !outValue)
        return paramErr;
    *outValue = 12.0f;
    if (outUsingDefaultValue)
        *outUsingDefaultValue = true;
    return noErr;
}

OSStatus InitDataBrowserCustomCallbacks(DataBrowserCustomCallbacks* callbacks)
{
    // Clears the custom table only when the caller set the latest custom version first.
    if (!callbacks || callbacks->version != kDataBrowserLatestCustomCallbacks)
        return paramErr;
    callbacks->u.v1 = {};
    return noErr;
}

OSStatus SetDataBrowserCustomCallbacks(ControlRef browser, const DataBrowserCustomCallbacks* callbacks)
{
    BrowserState* state = StateOf(browser);
    if (!state)
        return errUnknownControl;
    if (!callbacks || callbacks->version != kDataBrowserLatestCustomCallbacks)
        return paramErr;
    state->customCallbacks = *callbacks;
    return noErr;
}

OSStatus GetDataBrowserCustomCallbacks(ControlRef browser, DataBrowserCustomCallbacks* outCallbacks)
{
    BrowserState* state = StateOf(browser);
    if (!state)
        return errUnknownControl;
    if (!outCallbacks || outCallbacks->version != kDataBrowserLatestCustomCallbacks)
        return paramErr;
    *outCallbacks = state->customCallbacks;
    return noErr;
}

OSStatus GetDataBrowserItemPartBounds(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
    OSType, Rect* outBounds)
{
    BrowserState* state = StateOf(browser);
    if (!state || !outBounds)
        return errUnknownControl;
    // The row comes from the display rows, so an item inside a closed container gets not found.
    DataBrowserTableViewRowIndex row = 0;
    if (GetDataBrowserTableViewItemRow(browser, item, &row) != noErr)
        return errDataBrowserItemNotFound;
    SInt32 left = 0;
    const DataBrowserListViewColumnDesc* column = BrowserColumn(*state, property, &left);
    if (!column)
        return errDataBrowserPropertyNotSupported;
    // Positions are shifted by the scroll offsets. With header 20, row height 18, row 2 and scroll
    // top 10, the row's top is 20 + 36 - 10 = 46 and its bottom 64.
    const SInt32 x = left - SInt32(state->scrollLeft);
    const SInt32 y = SInt32(state->headerHeight) + SInt32(row) * state->rowHeight - SInt32(state->scrollTop);
    *outBounds = Rect { SInt16(y), SInt16(x), SInt16(y + state->rowHeight), SInt16(x + BrowserColumnWidth(*state, *column)) };
    return noErr;
}

OSStatus SetDataBrowserListViewDisclosureColumn(ControlRef browser, DataBrowserTableViewColumnID column,
    Boolean expandableRows)
{
    BrowserState* state = StateOf(browser);
    if (!state)
        return errUnknownControl;
    state->disclosureColumn = column;
    state->expandableRows = expandableRows;
    return noErr;
}

OSStatus GetDataBrowserListViewDisclosureColumn(ControlRef browser, DataBrowserTableViewColumnID* outColumn,
    Boolean* outExpandableRows)
{
    BrowserState* state = StateOf(browser);
    if (!state)
        return errUnknownControl;
    if (outColumn)
        *outColumn = state->disclosureColumn.value_or(state->columns.empty() ? 0 : state->columns.front().propertyDesc.propertyID);
    if (outExpandableRows)
        *outExpandableRows = state->expandableRows;
    return noErr;
}
