/*
 * Keeps a data browser's selected items as an ordered list in its BrowserState and changes that
 * list by assign, add, toggle or remove. Both the public setter and the row-click handler route
 * every change through ChangeSelection. ChangeSelection filters the requested IDs, builds the new
 * list and stores it. It then sends one notice per row that left the list, then one per row that
 * joined it, and finally a single set-changed notice. After each call that can run client code,
 * the state is looked up again through BrowserStateOf, so a browser removed by a callback is
 * noticed and not used.
 */
#include "internal.h"

#include <algorithm>

using namespace standin::toolkit::detail;

namespace {

// A linear search over the selection, which is kept in the order items were added, not sorted.
bool Selected(BrowserState* state, DataBrowserItemID item)
{
    return std::find(state->selection.begin(), state->selection.end(), item) != state->selection.end();
}

// Applies the change, then tells: 5 or 6 per changed row in the order given, 14 once.
OSStatus ChangeSelection(ControlRef browser, const std::vector<DataBrowserItemID>& items, DataBrowserSetOption operation)
{
    BrowserState* state = BrowserStateOf(browser);
    if (!state)
        return errUnknownControl;
    // The operations are ordered enum values, so anything past remove is refused before the
    // selection is touched.
    if (operation > kDataBrowserItemsRemove)
        return paramErr;
    // Items the browser does not hold are dropped, and a repeat keeps only its first position: a
    // request of {7, 3, 7} becomes {7, 3}.
    std::vector<DataBrowserItemID> wanted;
    for (DataBrowserItemID item : items)
        if (BrowserHolds(browser, item) && std::find(wanted.begin(), wanted.end(), item) == wanted.end())
            wanted.push_back(item);

    std::vector<DataBrowserItemID> next = state->selection;
    // Adding skips items already in the list and items for which the selectable-property query
    // answers false.
    auto add = [&](DataBrowserItemID item) {
        if (std::find(next.begin(), next.end(), item) == next.end()
            && BrowserAskBoolean(browser, item, kDataBrowserItemIsSelectableProperty, true))
            next.push_back(item);
    };
    switch (operation) {
    case kDataBrowserItemsAssign:
        // Assign is Add after emptying the list, so assigning only unselectable items leaves
        // nothing selected.
        next.clear();
        [[fallthrough]];
    case kDataBrowserItemsAdd:
        for (DataBrowserItemID item : wanted)
            add(item);
        break;
    case kDataBrowserItemsToggle:
        // Toggle works on the list as it changes, but wanted holds no duplicates, so no item is
        // flipped twice in one call.
        for (DataBrowserItemID item : wanted)
            if (std::find(next.begin(), next.end(), item) != next.end())
                std::erase(next, item);
            else
                add(item);
        break;
    case kDataBrowserItemsRemove:
        for (DataBrowserItemID item : wanted)
            std::erase(next, item);
        break;
    }
    // The selectable query can reach client code, so the state is fetched again. If the browser is
    // gone, the change is dropped and noErr is still returned.
    if (!(state = BrowserStateOf(browser)))
        return noErr;
    // With the never-empty flag set, a change that would empty a non-empty selection is refused
    // without error. A change that leaves an already empty selection empty passes.
    if (next.empty() && !state->selection.empty() && (state->selectionFlags & kDataBrowserNeverEmptySelectionSet))
        return noErr;
    // The new list is stored before any notice goes out, so handlers already see it. The old copy
    // is kept only to compute the difference.
    const std::vector<DataBrowserItemID> before = state->selection;
    state->selection = next;
    bool changed = false;
    // Deselect notices go out in the old order, then select notices in the new order. Adding an
    // item that is already selected changes nothing, so no notice is sent.
    for (DataBrowserItemID item : before)
        if (std::find(next.begin(), next.end(), item) == next.end()) {
            changed = true;
            standin::toolkit::BrowserNotify(browser, item, kDataBrowserItemDeselected, nullptr);
        }
    for (DataBrowserItemID item : next)
        if (std::find(before.begin(), before.end(), item) == before.end()) {
            changed = true;
            standin::toolkit::BrowserNotify(browser, item, kDataBrowserItemSelected, nullptr);
        }
    // The set changed is told about the list's target container, as a target change is: its row hears it.
    if (changed)
        standin::toolkit::BrowserNotify(browser, state->target, kDataBrowserSelectionSetChanged, nullptr);
    return noErr;
}

}

// A count of zero with null items is allowed and makes an empty request; with assign, that clears
// the selection.
OSStatus SetDataBrowserSelectedItems(ControlRef browser, ItemCount count, const DataBrowserItemID* items,
    DataBrowserSetOption operation)
{
    if (count && !items)
        return paramErr;
    return ChangeSelection(browser, std::vector<DataBrowserItemID>(items, items + count), operation);
}

OSStatus GetDataBrowserSelectionFlags(ControlRef browser, DataBrowserSelectionFlags* outFlags)
{
    BrowserState* state = BrowserStateOf(browser);
    // A null outFlags is also reported as errUnknownControl, not paramErr.
    if (!state || !outFlags)
        return errUnknownControl;
    *outFlags = state->selectionFlags;
    return noErr;
}

OSStatus SetDataBrowserSelectionFlags(ControlRef browser, DataBrowserSelectionFlags flags)
{
    BrowserState* state = BrowserStateOf(browser);
    if (!state)
        return errUnknownControl;
    // The flags are stored as given. The current selection is not trimmed or notified, even when
    // select-only-one is switched on.
    state->selectionFlags = flags;
    return noErr;
}

Boolean IsDataBrowserItemSelected(ControlRef browser, DataBrowserItemID item)
{
    BrowserState* state = BrowserStateOf(browser);
    // An unknown browser reads as having nothing selected.
    return state && Selected(state, item);
}

namespace standin::toolkit {

std::vector<DataBrowserItemID> BrowserSelection(ControlRef browser)
{
    BrowserState* state = BrowserStateOf(browser);
    // Returns a copy, so later selection changes do not alter what the caller holds.
    return state ? state->selection : std::vector<DataBrowserItemID> {};
}

// row is a zero-based index into the displayed rows. A missing browser or a row past the end
// returns false. Once the row is found, the result is true even if the browser disappears partway
// through.
bool BrowserClickRow(ControlRef browser, DataBrowserTableViewRowIndex row, UInt32 modifiers, bool doubleClick)
{
    BrowserState* state = BrowserStateOf(browser);
    if (!state)
        return false;
    const auto rows = BrowserDisplayRows(browser);
    if (row >= rows.size())
        return false;
    const DataBrowserItemID item = rows[row].first;
    // A click elsewhere ends editing first.
    if (state->editItem != kDataBrowserNoItem && state->editItem != item)
        BrowserEndEditing(browser, true);
    if (!(state = BrowserStateOf(browser)))
        return true;
    // Command-toggle takes precedence over shift-extend, and shift is ignored under
    // select-only-one. A plain click assigns the row. A double click on an already selected row
    // keeps the selection, so a multi-row selection survives the second click.
    const bool toggles = (modifiers & cmdKey) && (state->selectionFlags & kDataBrowserCmdTogglesSelection);
    const bool extends = (modifiers & shiftKey) && !(state->selectionFlags & kDataBrowserSelectOnlyOne);
    if (toggles)
        ChangeSelection(browser, { item }, kDataBrowserItemsToggle);
    else if (extends)
        ChangeSelection(browser, { item }, kDataBrowserItemsAdd);
    else if (!Selected(state, item) || !doubleClick)
        ChangeSelection(browser, { item }, kDataBrowserItemsAssign);
    // The double-click notice goes out only if the row ends up selected; a command-double-click
    // that toggled the row off sends none.
    if (doubleClick && (state = BrowserStateOf(browser)) && Selected(state, item))
        BrowserNotify(browser, item, kDataBrowserItemDoubleClicked, nullptr);
    return true;
}

}
