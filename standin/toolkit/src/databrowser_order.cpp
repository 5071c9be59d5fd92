/*
 * Orders a browser's rows by the sort property and order kept in its BrowserState, with a top-down
 * merge sort on BrowserCompare, so equal rows keep their order. BrowserSortRows sorts a list in
 * place when a sort property is set. BrowserInsertSorted sorts new rows and merges them into a
 * list that must already be in order. SortDataBrowserContainer walks a container and, on request,
 * everything below it. It re-reads the state after each pass of callbacks, and writes a sorted
 * list back only if the container still holds the same rows.
 */
#include "internal.h"

#include <algorithm>

using namespace standin::toolkit::detail;

namespace {

// Whether `a` must come before `b`. Each decision asks the callback once, so an inconsistent
// callback can only give an odd order, never a broken one.
bool Before(ControlRef browser, BrowserState* state, DataBrowserItemID a, DataBrowserItemID b)
{
    // Decreasing order swaps the arguments, so "a before b" means "b compares less than a"; equal
    // rows still compare false both ways and keep their order.
    if (state->sortOrder == kDataBrowserOrderDecreasing)
        return standin::toolkit::BrowserCompare(browser, b, a, state->sortProperty);
    return standin::toolkit::BrowserCompare(browser, a, b, state->sortProperty);
}

// Stable: an element of the right run goes first only when it is strictly before the left one.
void Merge(ControlRef browser, BrowserState* state, const std::vector<DataBrowserItemID>& left,
    const std::vector<DataBrowserItemID>& right, std::vector<DataBrowserItemID>& out)
{
    out.clear();
    out.reserve(left.size() + right.size());
    std::size_t i = 0, j = 0;
    while (i < left.size() && j < right.size()) {
        // On a tie the left element wins: with left [1] and right [2] comparing equal, 1 is
        // emitted first.
        if (Before(browser, state, right[j], left[i]))
            out.push_back(right[j++]);
        else
            out.push_back(left[i++]);
    }
    // At most one of these two inserts adds anything, since the loop ended because one run was
    // used up.
    out.insert(out.end(), left.begin() + i, left.end());
    out.insert(out.end(), right.begin() + j, right.end());
}

// Takes both lists by value and compares them as multisets: [3,1] matches [1,3], but [1,1] does
// not match [1].
bool SameRows(std::vector<DataBrowserItemID> a, std::vector<DataBrowserItemID> b)
{
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

void MergeSort(ControlRef browser, BrowserState* state, std::vector<DataBrowserItemID>& rows)
{
    if (rows.size() < 2)
        return;
    // Five rows split into two on the left and three on the right; each level allocates its own
    // halves.
    const auto middle = rows.begin() + rows.size() / 2;
    std::vector<DataBrowserItemID> left(rows.begin(), middle);
    std::vector<DataBrowserItemID> right(middle, rows.end());
    MergeSort(browser, state, left);
    MergeSort(browser, state, right);
    Merge(browser, state, left, right, rows);
}

}

namespace standin::toolkit::detail {

void BrowserSortRows(ControlRef browser, std::vector<DataBrowserItemID>& rows)
{
    // A sort property of 0 leaves the rows in the order given.
    if (BrowserState* state = BrowserStateOf(browser); state && state->sortProperty != 0)
        MergeSort(browser, state, rows);
}

void BrowserInsertSorted(ControlRef browser, std::vector<DataBrowserItemID>& list, std::vector<DataBrowserItemID> rows)
{
    BrowserState* state = BrowserStateOf(browser);
    if (!state)
        return;
    // Unlike BrowserSortRows this sorts whatever the sort property is. Existing rows win ties in
    // the merge, so a new row lands after any equal rows already listed.
    MergeSort(browser, state, rows);
    std::vector<DataBrowserItemID> merged;
    Merge(browser, state, list, rows, merged);
    list = std::move(merged);
}

}

OSStatus SetDataBrowserSortProperty(ControlRef browser, DataBrowserPropertyID property)
{
    BrowserState* state = BrowserStateOf(browser);
    if (!state)
        return errUnknownControl;
    state->sortProperty = property;
    return noErr;
}

OSStatus GetDataBrowserSortProperty(ControlRef browser, DataBrowserPropertyID* outProperty)
{
    BrowserState* state = BrowserStateOf(browser);
    if (!state || !outProperty)
        return errUnknownControl;
    *outProperty = state->sortProperty;
    return noErr;
}

OSStatus SetDataBrowserSortOrder(ControlRef browser, DataBrowserSortOrder order)
{
    BrowserState* state = BrowserStateOf(browser);
    if (!state)
        return errUnknownControl;
    // Only the two defined orders are stored; anything else leaves the current order.
    if (order != kDataBrowserOrderIncreasing && order != kDataBrowserOrderDecreasing)
        return paramErr;
    state->sortOrder = order;
    return noErr;
}

OSStatus GetDataBrowserSortOrder(ControlRef browser, DataBrowserSortOrder* outOrder)
{
    BrowserState* state = BrowserStateOf(browser);
    if (!state || !outOrder)
        return errUnknownControl;
    *outOrder = state->sortOrder;
    return noErr;
}

OSStatus SortDataBrowserContainer(ControlRef browser, DataBrowserItemID container, Boolean sortChildren)
{
    BrowserState* state = BrowserStateOf(browser);
    if (!state)
        return errUnknownControl;
    // A stack, so the walk is depth-first and the last row of a container has its children sorted
    // first.
    std::vector<DataBrowserItemID> pending { container };
    while (!pending.empty()) {
        const DataBrowserItemID next = pending.back();
        pending.pop_back();
        // Fetched again on each pass because comparison callbacks in the previous pass may have
        // disposed of the control.
        state = BrowserStateOf(browser);
        if (!state)
            break;
        auto found = state->containers.find(next);
        // Items that are not containers, including every leaf pushed by sortChildren, are skipped
        // here.
        if (found == state->containers.end())
            continue;
        // Sorted as a copy: the callback may change the rows meanwhile, and then the order is dropped.
        std::vector<DataBrowserItemID> rows = found->second;
        BrowserSortRows(browser, rows);
        state = BrowserStateOf(browser);
        if (!state)
            break;
        auto again = state->containers.find(next);
        // If the callback added or removed rows meanwhile, the container keeps its current list
        // unsorted.
        if (again != state->containers.end() && SameRows(rows, again->second))
            again->second = rows;
        if (sortChildren)
            pending.insert(pending.end(), rows.begin(), rows.end());
    }
    // Marked for redraw even when the container was not found.
    HIViewSetNeedsDisplay(browser, true);
    return noErr;
}
