#include "internal.h"

#include <algorithm>

using namespace standin::toolkit::detail;


namespace {

BrowserState* StateOf(ControlRef browser)
{
    return IsLiveControl(browser) && browser->kind.kind == kControlKindDataBrowser ? browser->browser.get() : nullptr;
}

const auto& Table(BrowserState* state) { return state->callbacks.u.v1; }

}

OSStatus CreateDataBrowserControl(WindowRef window, const Rect* bounds, DataBrowserViewStyle style, ControlRef* outControl)
{
    if (!bounds || !outControl)
        return paramErr;
    ControlRef view = standin::toolkit::NewView(window, { kControlKindSignatureApple, kControlKindDataBrowser },
        CGRectMake(bounds->left, bounds->top, bounds->right - bounds->left, bounds->bottom - bounds->top));
    view->browser->style = style;
    *outControl = view;
    return noErr;
}

OSStatus GetDataBrowserViewStyle(ControlRef browser, DataBrowserViewStyle* outStyle)
{
    BrowserState* state = StateOf(browser);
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
    state->callbacks = *callbacks;
    return noErr;
}

OSStatus GetDataBrowserCallbacks(ControlRef browser, DataBrowserCallbacks* outCallbacks)
{
    BrowserState* state = StateOf(browser);
    if (!state)
        return errUnknownControl;
    if (!outCallbacks || outCallbacks->version != kDataBrowserLatestCallbacks)
        return paramErr;
    *outCallbacks = state->callbacks;
    return noErr;
}

OSStatus AddDataBrowserItems(ControlRef browser, DataBrowserItemID container, ItemCount count,
    const DataBrowserItemID* items, DataBrowserPropertyID)
{
    BrowserState* state = StateOf(browser);
    if (!state)
        return errUnknownControl;
    if (count && !items)
        return paramErr;
    auto& list = state->containers[container];
    for (ItemCount i = 0; i < count; ++i) {
        if (std::find(list.begin(), list.end(), items[i]) != list.end())
            continue;
        list.push_back(items[i]);
        standin::toolkit::BrowserNotify(browser, items[i], kDataBrowserItemAdded, nullptr);
    }
    return noErr;
}

OSStatus RemoveDataBrowserItems(ControlRef browser, DataBrowserItemID container, ItemCount count,
    const DataBrowserItemID* items, DataBrowserPropertyID)
{
    BrowserState* state = StateOf(browser);
    if (!state)
        return errUnknownControl;
    auto& list = state->containers[container];
    // No items named: the whole container empties.
    std::vector<DataBrowserItemID> removing = (count == 0 || !items) ? list : std::vector<DataBrowserItemID>(items, items + count);
    for (DataBrowserItemID item : removing) {
        auto found = std::find(list.begin(), list.end(), item);
        if (found == list.end())
            continue;
        list.erase(found);
        standin::toolkit::BrowserNotify(browser, item, kDataBrowserItemRemoved, nullptr);
    }
    return noErr;
}

OSStatus GetDataBrowserItemCount(ControlRef browser, DataBrowserItemID container, Boolean recurse, DataBrowserItemState,
    ItemCount* outCount)
{
    BrowserState* state = StateOf(browser);
    if (!state || !outCount)
        return errUnknownControl;
    ItemCount total = 0;
    std::vector<DataBrowserItemID> pending { container };
    while (!pending.empty()) {
        auto found = state->containers.find(pending.back());
        pending.pop_back();
        if (found == state->containers.end())
            continue;
        total += found->second.size();
        if (recurse)
            pending.insert(pending.end(), found->second.begin(), found->second.end());
    }
    *outCount = total;
    return noErr;
}

OSStatus AddDataBrowserListViewColumn(ControlRef browser, DataBrowserListViewColumnDesc* column,
    DataBrowserTableViewColumnIndex position)
{
    BrowserState* state = StateOf(browser);
    if (!state)
        return errUnknownControl;
    if (!column || state->style != kDataBrowserListView)
        return paramErr;
    for (auto& existing : state->columns)
        if (existing.propertyDesc.propertyID == column->propertyDesc.propertyID)
            return paramErr;
    const std::size_t at = std::min<std::size_t>(position, state->columns.size());
    state->columns.insert(state->columns.begin() + at, *column);
    state->flags[column->propertyDesc.propertyID] = column->propertyDesc.propertyFlags;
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
    if (state->target != target) {
        state->target = target;
        standin::toolkit::BrowserNotify(browser, target, kDataBrowserTargetChanged, nullptr);
    }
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

OSStatus BrowserAskItemData(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
    DataBrowserItemDataRef itemData, bool setValue)
{
    BrowserState* state = StateOf(browser);
    if (!state || !Table(state).itemDataCallback)
        return errDataBrowserPropertyNotSupported;
    return Table(state).itemDataCallback(browser, item, property, itemData, setValue);
}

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

std::vector<DataBrowserItemID> BrowserItems(ControlRef browser, DataBrowserItemID container)
{
    BrowserState* state = StateOf(browser);
    if (!state)
        return {};
    auto found = state->containers.find(container);
    return found == state->containers.end() ? std::vector<DataBrowserItemID> {} : found->second;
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
