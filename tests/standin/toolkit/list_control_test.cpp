/*
 * Exercises a list-view data browser: sort order, notifications, selection, inline editing,
 * custom-cell editing, row queries, geometry, presses that drag or select, custom-cell drawing and
 * disclosure triangles. The free callbacks ItemData, Compare and Notify take no user data, so they
 * work on the global `model`. ListControl points `model` at its own Model in SetUp and clears it
 * in TearDown. ListDrag builds on that fixture with drag and custom-cell callbacks writing to the
 * global `dragSeen`, a custom column, 20-point rows, three rows and a two-row selection. Presses
 * are scripted by queueing mouse steps that the control consumes as it tracks. Drawing tests send
 * a draw event into a bitmap and inspect the pixels or the recorded cells.
 */
#include "standin/cf/string.h"
#include "standin/toolkit.h"
#include "standin/toolkit/databrowser_disclosure.h"
#include "standin/toolkit/list_press.h"
#include "standin/graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using standin::toolkit::BrowserItemData;
using Notice = std::pair<DataBrowserItemID, DataBrowserItemNotification>;

// What the rows answer, by item ID: a name for 'text' (sorted by it), whether selectable and editable.
struct Model {
    // Each item's value for the 'text' property, which is also the sort key. An ID with no entry
    // reads as an empty name, because operator[] inserts one.
    std::map<DataBrowserItemID, std::string> names;
    // Items missing from this map read as false through operator[], so they are selectable.
    std::map<DataBrowserItemID, bool> unselectable;
    std::map<DataBrowserItemID, bool> containers;
    // Appended by Notify in delivery order. Tests clear it before the step they check.
    std::vector<Notice> notices;
    // Filled by the set branch of ItemData whenever an edit is committed.
    std::vector<std::pair<DataBrowserItemID, std::string>> edits;
    int compares = 0;
    // When true, Compare answers by call count instead of by name, which gives contradictory
    // comparisons.
    bool inconsistent = false;
};
// Valid only between SetUp and TearDown of a ListControl. The callbacks dereference it unchecked.
Model* model = nullptr;

// Set requests record the committed text and change no names. Get requests answer selectable,
// editable, container and the 'text' name; any other property is reported as unsupported.
OSStatus ItemData(ControlRef, DataBrowserItemID item, DataBrowserPropertyID property, DataBrowserItemDataRef data, Boolean set)
{
    if (set) {
        CFStringRef text = nullptr;
        GetDataBrowserItemDataText(data, &text);
        model->edits.emplace_back(item, standin::cf::ToUtf8(text));
        // The text is released only if one was returned.
        if (text)
            CFRelease(text);
        return noErr;
    }
    switch (property) {
    case kDataBrowserItemIsSelectableProperty:
        // Selectable unless marked unselectable, so unknown items count as selectable.
        return SetDataBrowserItemDataBooleanValue(data, !model->unselectable[item]);
    case kDataBrowserItemIsEditableProperty:
        return SetDataBrowserItemDataBooleanValue(data, true);
    case kDataBrowserItemIsContainerProperty:
        return SetDataBrowserItemDataBooleanValue(data, model->containers[item]);
    // The string is created from the stored UTF-8 name, handed to the data reference, then
    // released here.
    case 'text': {
        CFStringRef text = standin::cf::CreateStringUtf8(model->names[item]);
        SetDataBrowserItemDataText(data, text);
        CFRelease(text);
        return noErr;
    }
    }
    return errDataBrowserPropertyNotSupported;
}

// Counts every call so tests can bound the number of comparisons.
Boolean Compare(ControlRef, DataBrowserItemID a, DataBrowserItemID b, DataBrowserPropertyID)
{
    ++model->compares;
    // Answers true on every third call whatever the items are. For example, calls 3, 6 and 9 say
    // "less" and all others say "not less".
    if (model->inconsistent)
        return model->compares % 3 == 0;
    // Plain byte-wise string order. Equal names answer false both ways, so stability decides their
    // order.
    return model->names[a] < model->names[b];
}

void Notify(ControlRef, DataBrowserItemID item, DataBrowserItemNotification message, DataBrowserItemDataRef)
{
    model->notices.emplace_back(item, message);
}

class ListControl : public ::testing::Test {
protected:
    // The list has no window, so its bounds (top 0, left 0, bottom 200, right 300) also act as
    // global coordinates.
    void SetUp() override
    {
        model = &rows;
        const Rect bounds { 0, 0, 200, 300 };
        ASSERT_EQ(CreateDataBrowserControl(nullptr, &bounds, kDataBrowserListView, &browser), noErr);
        DataBrowserCallbacks table { kDataBrowserLatestCallbacks, {} };
        // The table is initialised before the three callbacks are stored, so every other entry
        // keeps the initialised value.
        InitDataBrowserCallbacks(&table);
        table.u.v1.itemDataCallback = ItemData;
        table.u.v1.itemCompareCallback = Compare;
        table.u.v1.itemNotificationCallback = Notify;
        SetDataBrowserCallbacks(browser, &table);
        DataBrowserListViewColumnDesc column {};
        column.propertyDesc = { 'text', kDataBrowserTextType, kDataBrowserPropertyIsMutable };
        // This gives the single 'text' column an extent of x 0 to 120, which later tests rely on.
        column.headerBtnDesc.minimumWidth = 120;
        AddDataBrowserListViewColumn(browser, &column, kDataBrowserListViewAppendColumn);
    }
    void TearDown() override
    {
        DisposeControl(browser);
        model = nullptr;
    }
    // Names are stored before the add, because the control may call ItemData and Compare while
    // inserting.
    void Add(std::vector<std::pair<DataBrowserItemID, std::string>> items, DataBrowserItemID container = 0)
    {
        std::vector<DataBrowserItemID> ids;
        for (auto& [id, name] : items) {
            rows.names[id] = name;
            ids.push_back(id);
        }
        // The final 0 is the pre-sort property, so no property is passed there.
        ASSERT_EQ(AddDataBrowserItems(browser, container, ids.size(), ids.data(), 0), noErr);
    }
    std::vector<DataBrowserItemID> Order(DataBrowserItemID container = 0)
    {
        return standin::toolkit::BrowserItems(browser, container);
    }

    // The Model that `model` points at while the test runs.
    Model rows;
    ControlRef browser = nullptr;
};

TEST_F(ListControl, AddsGoInSortOrderAndSortingIsStable)
{
    // Container 5 is filled before any sort property is set, so its rows keep the order they were
    // added in.
    Add({ { 21, "c" }, { 22, "a" } }, 5);
    EXPECT_EQ(Order(5), (std::vector<DataBrowserItemID> { 21, 22 })) << "no sort property: as added";
    SetDataBrowserSortProperty(browser, 'text');
    Add({ { 1, "c" }, { 2, "a" } });
    Add({ { 3, "b" }, { 4, "a" } });
    // Trace: {2 "a", 1 "c"}, then 4 "a" goes after the equal 2 and 3 "b" before 1 "c", giving 2,
    // 4, 3, 1.
    EXPECT_EQ(Order(), (std::vector<DataBrowserItemID> { 2, 4, 3, 1 })) << "merged in; equal ones after the old";
    SortDataBrowserContainer(browser, 0, false);
    EXPECT_EQ(Order(), (std::vector<DataBrowserItemID> { 2, 4, 3, 1 }));
    SetDataBrowserSortOrder(browser, kDataBrowserOrderDecreasing);
    SortDataBrowserContainer(browser, 0, false);
    // Decreasing gives c (1), b (3), then the two "a" rows. These keep their increasing order 2, 4
    // because the sort is stable.
    EXPECT_EQ(Order(), (std::vector<DataBrowserItemID> { 1, 3, 2, 4 })) << "stable also when decreasing";

    // A change of item data does not re-sort; an inconsistent compare gives some order of the same rows.
    rows.names[1] = "z";
    // Item 1 was renamed "z" but stays first, since nothing re-sorted.
    EXPECT_EQ(Order(), (std::vector<DataBrowserItemID> { 1, 3, 2, 4 }));
    rows.inconsistent = true;
    std::vector<std::pair<DataBrowserItemID, std::string>> many;
    for (DataBrowserItemID id = 100; id < 290; ++id)
        many.emplace_back(id, std::to_string(id));
    Add(many);
    rows.compares = 0;
    SortDataBrowserContainer(browser, 0, false);
    auto sorted = Order();
    // 4 root rows plus 190 new ones (IDs 100 to 289) makes 194. Container 5's rows are counted
    // separately.
    EXPECT_EQ(sorted.size(), 194u);
    // 194 × 9 = 1746. A merge sort of 194 rows needs at most about 194 × log2 194 ≈ 1480
    // comparisons.
    EXPECT_LT(rows.compares, 194 * 9) << "a merge sort's number of comparisons";
    std::sort(sorted.begin(), sorted.end());
    // After sorting the IDs, no two adjacent ones are equal, so the contradictory comparisons
    // neither lost nor duplicated a row.
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());

    // One add call for container 5, then {1, 2}, {3, 4}, and the batch of 190.
    ASSERT_EQ(standin::toolkit::BrowserAddCalls(browser).size(), 4u);
    EXPECT_EQ(standin::toolkit::BrowserAddCalls(browser)[2].items, (std::vector<DataBrowserItemID> { 3, 4 }));
}

TEST_F(ListControl, NotificationOrdersOfContainersAndTarget)
{
    // With no sort property set, the root holds 1 then 2.
    Add({ { 1, "folder" }, { 2, "other" } });
    rows.notices.clear();
    // Each step clears the notices, runs its action, then compares the full ordered list of
    // notices.
    struct Step {
        const char* what;
        std::function<void()> action;
        std::vector<Notice> notices;
    } steps[] = {
        { "open", [&] { OpenDataBrowserContainer(browser, 1); Add({ { 11, "x" }, { 12, "y" } }, 1); },
            { { 1, kDataBrowserContainerOpened }, { 11, kDataBrowserItemAdded }, { 12, kDataBrowserItemAdded } } },
        { "close", [&] { CloseDataBrowserContainer(browser, 1); },
            { { 1, kDataBrowserContainerClosing }, { 11, kDataBrowserItemRemoved }, { 12, kDataBrowserItemRemoved },
                { 1, kDataBrowserContainerClosed } } },
        { "target", [&] { SetDataBrowserTarget(browser, 1); },
            { { 1, kDataBrowserItemRemoved }, { 2, kDataBrowserItemRemoved }, { 0, kDataBrowserContainerClosed },
                { 1, kDataBrowserContainerOpened }, { 1, kDataBrowserTargetChanged } } },
        { "same target", [&] { SetDataBrowserTarget(browser, 1); }, {} },
        { "a selection below the target: its change is the target's", [&] {
             // With 1 as the target, this adds row 11. The notices from the add are cleared, so
             // only the selection's notices are compared.
             Add({ { 11, "x" } });
             rows.notices.clear();
             const DataBrowserItemID row = 11;
             SetDataBrowserSelectedItems(browser, 1, &row, kDataBrowserItemsAssign);
         },
            { { 11, kDataBrowserItemSelected }, { 1, kDataBrowserSelectionSetChanged } } },
    };
    for (Step& step : steps) {
        rows.notices.clear();
        step.action();
        EXPECT_EQ(rows.notices, step.notices) << step.what;
    }
    // Opening a container the control does not hold is refused.
    EXPECT_NE(OpenDataBrowserContainer(browser, 99), noErr) << "a row the control does not hold";
}

TEST_F(ListControl, SelectionFollowsModesFlagsAndSelectability)
{
    Add({ { 1, "a" }, { 2, "b" }, { 3, "c" } });
    // Item 3 is unselectable, so every mode skips it.
    rows.unselectable[3] = true;
    struct Step {
        DataBrowserSetOption mode;
        std::vector<DataBrowserItemID> items;
        std::vector<DataBrowserItemID> selection;
        std::vector<Notice> notices;
    } steps[] = {
        { kDataBrowserItemsAssign, { 1, 2, 3, 99 }, { 1, 2 },
            { { 1, kDataBrowserItemSelected }, { 2, kDataBrowserItemSelected }, { 0, kDataBrowserSelectionSetChanged } } },
        { kDataBrowserItemsToggle, { 1, 3 }, { 2 }, { { 1, kDataBrowserItemDeselected }, { 0, kDataBrowserSelectionSetChanged } } },
        { kDataBrowserItemsAdd, { 2 }, { 2 }, {} },
        { kDataBrowserItemsRemove, { 2 }, {}, { { 2, kDataBrowserItemDeselected }, { 0, kDataBrowserSelectionSetChanged } } },
    };
    // Step trace: assign {1, 2, 3, 99} keeps {1, 2}, because 3 is unselectable and 99 is not a
    // row. Toggle {1, 3} drops 1. Adding the already selected 2 sends no notice at all. Removing 2
    // empties the selection.
    for (Step& step : steps) {
        rows.notices.clear();
        EXPECT_EQ(SetDataBrowserSelectedItems(browser, step.items.size(), step.items.data(), step.mode), noErr);
        EXPECT_EQ(standin::toolkit::BrowserSelection(browser), step.selection) << step.mode;
        EXPECT_EQ(rows.notices, step.notices) << step.mode;
    }

    // Clicks: plain assigns, command toggles when the flags say so, the unselectable row stays out.
    SetDataBrowserSelectionFlags(browser, kDataBrowserCmdTogglesSelection | kDataBrowserNeverEmptySelectionSet);
    // Arguments are a row index, the modifier keys and whether it is a double click. A plain click
    // on row 0 assigns item 1.
    EXPECT_TRUE(standin::toolkit::BrowserClickRow(browser, 0, 0, false));
    EXPECT_TRUE(standin::toolkit::BrowserClickRow(browser, 1, cmdKey, false));
    // Row 2 holds unselectable item 3, so this command-click is accepted but leaves the selection
    // at {1, 2}.
    EXPECT_TRUE(standin::toolkit::BrowserClickRow(browser, 2, cmdKey, false));
    EXPECT_EQ(standin::toolkit::BrowserSelection(browser), (std::vector<DataBrowserItemID> { 1, 2 }));
    EXPECT_TRUE(standin::toolkit::BrowserClickRow(browser, 0, cmdKey, false));
    // Command-clicking the last selected row would empty the selection, which the never-empty flag
    // refuses.
    EXPECT_TRUE(standin::toolkit::BrowserClickRow(browser, 1, cmdKey, false));
    EXPECT_EQ(standin::toolkit::BrowserSelection(browser), std::vector<DataBrowserItemID> { 2 }) << "never empty";
    rows.notices.clear();
    // Item 2 is already the only selection, so the double click adds no selection notices.
    EXPECT_TRUE(standin::toolkit::BrowserClickRow(browser, 1, 0, true));
    EXPECT_EQ(rows.notices, (std::vector<Notice> { { 2, kDataBrowserItemDoubleClicked } }));
    // Row index 7 does not exist, so the click is refused.
    EXPECT_FALSE(standin::toolkit::BrowserClickRow(browser, 7, 0, false));

    ItemCount selected = 0;
    GetDataBrowserItemCount(browser, 0, false, kDataBrowserItemIsSelected, &selected);
    EXPECT_EQ(selected, 1u);
}

TEST_F(ListControl, EditingHandsTheTypedTextToTheRowThroughItemData)
{
    Add({ { 1, "old" }, { 2, "two" } });
    // The control's own target sees a key first.
    int keys = 0;
    // The handler returns eventNotHandledErr, so it only counts keys and the editor still receives
    // them.
    const EventTypeSpec spec { kEventClassKeyboard, kEventRawKeyDown };
    InstallEventHandler(GetControlEventTarget(browser),
        [](EventHandlerCallRef, EventRef, void* data) -> OSStatus {
            ++*static_cast<int*>(data);
            return eventNotHandledErr;
        },
        1, &spec, &keys, nullptr);

    // No edit is in progress, so typing is refused.
    EXPECT_FALSE(standin::toolkit::BrowserTypeIntoEditor(browser, "x"));
    // 'zzzz' is not a column and item 99 is not a row, so both edits are refused.
    EXPECT_NE(SetDataBrowserEditItem(browser, 1, 'zzzz'), noErr);
    EXPECT_NE(SetDataBrowserEditItem(browser, 99, 'text'), noErr);
    rows.notices.clear();
    ASSERT_EQ(SetDataBrowserEditItem(browser, 1, 'text'), noErr);
    DataBrowserItemID editing = 0;
    GetDataBrowserEditItem(browser, &editing, nullptr);
    EXPECT_EQ(editing, 1u);
    // Return ends the edit and commits the text through ItemData's set branch.
    EXPECT_TRUE(standin::toolkit::BrowserTypeIntoEditor(browser, "é!\r"));
    EXPECT_EQ(keys, 2);
    EXPECT_EQ(rows.edits, (std::vector<std::pair<DataBrowserItemID, std::string>> { { 1, "é!" } }))
        << "the field starts with its text selected: typing replaces it";
    EXPECT_EQ(rows.notices, (std::vector<Notice> { { 1, kDataBrowserEditStarted }, { 1, kDataBrowserEditStopped } }));

    // Ending by a click on another row, then by naming no row.
    SetDataBrowserEditItem(browser, 1, 'text');
    // Clicking row 1 (item 2) ends item 1's edit, which commits its unchanged text "old", because
    // the set branch never updates `names`.
    standin::toolkit::BrowserClickRow(browser, 1, 0, false);
    SetDataBrowserEditItem(browser, 2, 'text');
    // Naming item 0 ends the edit on item 2 and commits "two", which makes three edits in all.
    SetDataBrowserEditItem(browser, 0, 0);
    EXPECT_EQ(rows.edits.size(), 3u);
    EXPECT_EQ(rows.edits.back(), (std::pair<DataBrowserItemID, std::string> { 2, "two" }));

    // A column that is not mutable is not edited.
    SetDataBrowserPropertyFlags(browser, 'text', 0);
    // With the property flags cleared, the 'text' column is no longer mutable.
    EXPECT_NE(SetDataBrowserEditItem(browser, 1, 'text'), noErr);
}

// The custom cell's edit-text answer, and the text it fills in.
Boolean editAnswer = false;
// Appends "seed" to the string the control passes in, which becomes the field's starting text. The
// return value, taken from `editAnswer`, decides whether editing may begin.
Boolean EditText(ControlRef, DataBrowserItemID, DataBrowserPropertyID, CFStringRef text, Rect*, Boolean*)
{
    CFStringAppend(const_cast<CFMutableStringRef>(text), CFSTR("seed"));
    return editAnswer;
}

TEST_F(ListControl, CustomCellsAreEditedOnlyWhenTheirEditTextCallbackAgrees)
{
    DataBrowserListViewColumnDesc column {};
    // A mutable custom column, so edits are refused only because of the edit-text callback.
    column.propertyDesc = { 'cust', kDataBrowserCustomType, kDataBrowserPropertyIsMutable };
    column.headerBtnDesc.minimumWidth = 60;
    AddDataBrowserListViewColumn(browser, &column, kDataBrowserListViewAppendColumn);
    Add({ { 1, "one" } });
    EXPECT_NE(SetDataBrowserEditItem(browser, 1, 'cust'), noErr) << "no edit-text callback";
    DataBrowserCustomCallbacks custom { kDataBrowserLatestCustomCallbacks, {} };
    InitDataBrowserCustomCallbacks(&custom);
    custom.u.v1.editTextCallback = EditText;
    SetDataBrowserCustomCallbacks(browser, &custom);
    // Although the callback runs and fills in the text, answering false still refuses the edit.
    editAnswer = false;
    EXPECT_NE(SetDataBrowserEditItem(browser, 1, 'cust'), noErr);
    EXPECT_FALSE(standin::toolkit::BrowserTypeIntoEditor(browser, "x")) << "nothing is being edited";

    editAnswer = true;
    ASSERT_EQ(SetDataBrowserEditItem(browser, 1, 'cust'), noErr);
    // Return commits at once, so the committed text is exactly what the callback supplied.
    EXPECT_TRUE(standin::toolkit::BrowserTypeIntoEditor(browser, "\r"));
    EXPECT_EQ(rows.edits, (std::vector<std::pair<DataBrowserItemID, std::string>> { { 1, "seed" } }))
        << "the field started with the callback's text";
}

TEST_F(ListControl, RowsQueriesAndGeometry)
{
    // No sort property is set, so rows keep their add order. Opening 1 shows its child 11 directly
    // beneath it.
    Add({ { 1, "folder" }, { 2, "b" } });
    OpenDataBrowserContainer(browser, 1);
    Add({ { 11, "inner" } }, 1);
    const auto shown = standin::toolkit::BrowserRows(browser);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].item, 11u);
    // Depth counts open ancestors: child 11 under root row 1 has depth 1.
    EXPECT_EQ(shown[1].depth, 1u);
    EXPECT_EQ(shown[1].cells, std::vector<std::string> { "inner" });
    DataBrowserTableViewRowIndex row = 0;
    // Row indices are zero-based over the visible rows 1, 11, 2, so item 2 sits at row 2.
    EXPECT_EQ(GetDataBrowserTableViewItemRow(browser, 2, &row), noErr);
    EXPECT_EQ(row, 2u);
    DataBrowserItemID id = 0;
    EXPECT_EQ(GetDataBrowserTableViewItemID(browser, 1, &id), noErr);
    EXPECT_EQ(id, 11u);

    std::vector<DataBrowserItemID> visited;
    // A recursive walk from the root visits each container before its children: 1, 11, 2.
    ForEachDataBrowserItem(browser, 0, true, kDataBrowserItemAnyState,
        [](DataBrowserItemID item, DataBrowserItemState, void* data) {
            static_cast<std::vector<DataBrowserItemID>*>(data)->push_back(item);
        },
        &visited);
    EXPECT_EQ(visited, (std::vector<DataBrowserItemID> { 1, 11, 2 }));
    ItemCount count = 0;
    GetDataBrowserItemCount(browser, 0, false, kDataBrowserItemAnyState, &count);
    // Without recursion only the root's two direct rows are counted.
    EXPECT_EQ(count, 2u);

    // Records an update call for container 1, which the toolkit keeps for inspection.
    UpdateDataBrowserItems(browser, 1, 0, nullptr, 0, 'text');
    ASSERT_EQ(standin::toolkit::BrowserUpdateCalls(browser).size(), 1u);
    EXPECT_EQ(standin::toolkit::BrowserUpdateCalls(browser)[0].container, 1u);

    // The best rectangle is as wide as the columns.
    SetDataBrowserTableViewNamedColumnWidth(browser, 'text', 450);
    // After the 'text' column is widened to 450, the best width equals the total column width.
    Rect best {};
    SInt16 baseline = 0;
    GetBestControlRect(browser, &best, &baseline);
    EXPECT_EQ(best.right - best.left, 450);
    DataBrowserTableViewColumnID property = 0;
    EXPECT_EQ(GetDataBrowserTableViewColumnProperty(browser, 0, &property), noErr);
    EXPECT_EQ(property, DataBrowserTableViewColumnID('text'));
    // There is only one column, so index 1 is refused.
    EXPECT_NE(GetDataBrowserTableViewColumnProperty(browser, 1, &property), noErr);

    // Removing a container takes its children, and an open one is closed as it goes.
    rows.notices.clear();
    // Removing open container 1 notifies its child's removal first, then the close, then the
    // container's own removal.
    const DataBrowserItemID folder[] = { 1 };
    RemoveDataBrowserItems(browser, 0, 1, folder, 0);
    EXPECT_EQ(rows.notices, (std::vector<Notice> { { 11, kDataBrowserItemRemoved }, { 1, kDataBrowserContainerClosed },
                                { 1, kDataBrowserItemRemoved } }));
}

}

namespace {

// What the drag callbacks saw.
struct DragSeen {
    // Items AddDrag was asked to put in the drag.
    std::vector<DataBrowserItemID> added;
    std::vector<DataBrowserItemID> carried; // 'item' data read back in post-processing
    std::vector<OSStatus> results;
    // Items DragRegion was asked to outline.
    std::vector<DataBrowserItemID> regions;
    Rect outline {};
    // The value Track returns; each case sets it.
    DataBrowserTrackingResult tracking = kDataBrowserContentHit;
    int trackingCalls = 0;
    Point trackingStart {};
};
// Valid only between ListDrag's SetUp and TearDown.
DragSeen* dragSeen = nullptr;

Boolean AddDrag(ControlRef, DragRef drag, DataBrowserItemID item, DragItemRef* reference)
{
    dragSeen->added.push_back(item);
    // Stores the row's ID as an 'item' flavor on the drag item the control passes in, for
    // PostProcess to read back. Returning true includes the row.
    AddDragItemFlavor(drag, *reference, 'item', &item, sizeof item, flavorSenderOnly);
    return true;
}

void PostProcess(ControlRef, DragRef drag, OSStatus result)
{
    dragSeen->results.push_back(result);
    // The outline is read from the toolkit's settings for this drag.
    dragSeen->outline = standin::toolkit::SettingsOfDrag(drag)->outline;
    UInt16 count = 0;
    CountDragItems(drag, &count);
    // Drag item indices are one-based, running from 1 to the count.
    for (UInt16 index = 1; index <= count; ++index) {
        DragItemRef reference = 0;
        GetDragItemReferenceNumber(drag, index, &reference);
        DataBrowserItemID item = 0;
        Size size = sizeof item;
        GetFlavorData(drag, reference, 'item', &item, &size, 0);
        dragSeen->carried.push_back(item);
    }
}

// Every point in a custom cell counts as a hit.
Boolean HitAnywhere(ControlRef, DataBrowserItemID, DataBrowserPropertyID, const Rect*, const Rect*) { return true; }

// Counts calls and remembers the start point, then returns whatever the current case set.
DataBrowserTrackingResult Track(ControlRef, DataBrowserItemID, DataBrowserPropertyID, const Rect*, Point start, UInt32)
{
    ++dragSeen->trackingCalls;
    dragSeen->trackingStart = start;
    return dragSeen->tracking;
}

// A sliver at the cell's top left, so the outline shows it was used instead of the cell.
void DragRegion(ControlRef, DataBrowserItemID item, DataBrowserPropertyID, const Rect* cell, RgnHandle region)
{
    // The sliver is 2 points tall and 10 wide: top to top + 2, left to left + 10.
    dragSeen->regions.push_back(item);
    const Rect sliver { cell->top, cell->left, SInt16(cell->top + 2), SInt16(cell->left + 10) };
    RectRgn(region, &sliver);
}

class ListDrag : public ListControl {
protected:
    // Base SetUp runs first, so the browser and `model` exist before the callbacks are extended.
    void SetUp() override
    {
        ListControl::SetUp();
        dragSeen = &seen;
        DataBrowserCallbacks table { kDataBrowserLatestCallbacks, {} };
        // Reading the current table back keeps ItemData, Compare and Notify while the drag
        // callbacks are added.
        GetDataBrowserCallbacks(browser, &table);
        table.u.v1.addDragItemCallback = AddDrag;
        table.u.v1.postProcessDragCallback = PostProcess;
        SetDataBrowserCallbacks(browser, &table);
        DataBrowserCustomCallbacks custom { kDataBrowserLatestCustomCallbacks, {} };
        InitDataBrowserCustomCallbacks(&custom);
        custom.u.v1.hitTestCallback = HitAnywhere;
        custom.u.v1.trackingCallback = Track;
        custom.u.v1.dragRegionCallback = DragRegion;
        SetDataBrowserCustomCallbacks(browser, &custom);
        DataBrowserListViewColumnDesc column {};
        // This custom column is not mutable and sits right of 'text', at x 120 to 180.
        column.propertyDesc = { 'cust', kDataBrowserCustomType, 0 };
        column.headerBtnDesc.minimumWidth = 60;
        AddDataBrowserListViewColumn(browser, &column, kDataBrowserListViewAppendColumn);
        // With 20-point rows, row r spans y 20r to 20r + 20, since there is no window and no
        // header.
        SetDataBrowserTableViewRowHeight(browser, 20);
        Add({ { 1, "a" }, { 2, "b" }, { 3, "c" } });
        const DataBrowserItemID two[] = { 1, 2 };
        SetDataBrowserSelectedItems(browser, 2, two, kDataBrowserItemsAssign);
        // Steps left over from a previous test are dropped so they cannot drive this one.
        standin::toolkit::ClearMouseSteps();
    }
    void TearDown() override
    {
        standin::toolkit::ClearMouseSteps();
        dragSeen = nullptr;
        ListControl::TearDown();
    }
    // Queues steps in the order the control consumes them while tracking a press.
    void Script(std::initializer_list<standin::toolkit::MouseStep> steps) { standin::toolkit::QueueMouseSteps(steps); }

    DragSeen seen;
};

TEST_F(ListDrag, APressThatMovesOnAStandardCellDragsEverySelectedRow)
{
    // `first` is item 1's text cell and `second` is item 2's custom cell; together they bound the
    // expected outline.
    Rect first {}, second {};
    GetDataBrowserItemPartBounds(browser, 1, 'text', 0, &first);
    GetDataBrowserItemPartBounds(browser, 2, 'cust', 0, &second);
    Script({ { kMouseTrackingMouseDragged, Point { 100, 100 } }, { kMouseTrackingMouseUp, Point { 120, 120 } } });
    // Pressing row 0 (item 1, selected) at column 0 and then dragging makes a single drag carrying
    // every selected row.
    ASSERT_TRUE(standin::toolkit::BrowserPressCell(browser, 0, 0, 0));
    EXPECT_EQ(seen.added, (std::vector<DataBrowserItemID> { 1, 2 }));
    EXPECT_EQ(seen.carried, (std::vector<DataBrowserItemID> { 1, 2 })) << "one drag, an 'item' per row";
    // No receiver accepted the drag, so post-processing reports userCanceledErr.
    EXPECT_EQ(seen.results, std::vector<OSStatus> { userCanceledErr }) << "nothing took it";
    EXPECT_EQ(seen.regions, (std::vector<DataBrowserItemID> { 1, 2 }));
    // Text cells of both rows plus the custom cells' slivers, not their whole cells.
    EXPECT_EQ(seen.outline.top, first.top);
    EXPECT_EQ(seen.outline.left, first.left);
    // Two rows of height 20, so the bottom lies one row below item 1's text cell.
    EXPECT_EQ(seen.outline.bottom, first.bottom + 20);
    // On the right, the outline ends at the custom slivers (left + 10), short of the whole custom
    // cell.
    EXPECT_EQ(seen.outline.right, second.left + 10);
    EXPECT_LT(seen.outline.right, second.right);
    EXPECT_EQ(standin::toolkit::BrowserSelection(browser), (std::vector<DataBrowserItemID> { 1, 2 }));
    // Every queued step was consumed.
    EXPECT_EQ(standin::toolkit::PendingMouseSteps(), 0u);
}

TEST_F(ListDrag, PressesThatDoNotDragSelectOnlyTheRow)
{
    // Each case restores the selection {1, 2} and presses row 1 (item 2), releasing without
    // moving.
    struct Case {
        const char* what;
        DataBrowserTableViewColumnIndex column;
        DataBrowserTrackingResult tracking;
        std::vector<DataBrowserItemID> selection;
        int trackingCalls;
    } cases[] = {
        { "a click on a selected standard cell", 0, kDataBrowserContentHit, { 2 }, 0 },
        { "a click on a custom cell, content hit", 1, kDataBrowserContentHit, { 2 }, 1 },
        { "a custom cell that stops tracking", 1, kDataBrowserStopTracking, { 1, 2 }, 1 },
    };
    // A plain press on a selected standard cell narrows the selection to {2} without tracking. A
    // custom cell is tracked once, and a stop-tracking answer leaves the selection as it was.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DataBrowserItemID two[] = { 1, 2 };
        SetDataBrowserSelectedItems(browser, 2, two, kDataBrowserItemsAssign);
        seen.tracking = c.tracking;
        seen.trackingCalls = 0;
        Rect cell {};
        // Column 0 is 'text' and any other column here is 'cust'.
        GetDataBrowserItemPartBounds(browser, 2, c.column == 0 ? 'text' : 'cust', 0, &cell);
        // The list has no window: its coordinates are global ones. The release is where the press was.
        Script({ { kMouseTrackingMouseUp, Point { SInt16((cell.top + cell.bottom) / 2), SInt16((cell.left + cell.right) / 2) } } });
        ASSERT_TRUE(standin::toolkit::BrowserPressCell(browser, 1, c.column, 0));
        EXPECT_EQ(standin::toolkit::BrowserSelection(browser), c.selection);
        EXPECT_EQ(seen.trackingCalls, c.trackingCalls);
        EXPECT_TRUE(seen.added.empty()) << "no drag";
        standin::toolkit::ClearMouseSteps();
    }
    // Row 7 and column 5 do not exist, so both presses are refused.
    EXPECT_FALSE(standin::toolkit::BrowserPressCell(browser, 7, 0, 0));
    EXPECT_FALSE(standin::toolkit::BrowserPressCell(browser, 0, 5, 0));
}

// A person's presses in a window reach the list placed in it, away from the window's origin and under
// a header strip, at the cell under the point.
TEST_F(ListDrag, WindowPressesReachTheCellUnderThePoint)
{
    // The window's content starts at global v 100, h 200.
    WindowRef window = nullptr;
    const Rect bounds { 100, 200, 500, 600 };
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &bounds, &window), noErr);
    ControlRef root = nullptr;
    GetRootControl(window, &root);
    // The browser is moved into the window so presses reach it through window hit testing.
    ASSERT_EQ(HIViewAddSubview(root, browser), noErr);
    // Frame at window x 20 to 220 and y 40 to 160.
    const HIRect frame = CGRectMake(20, 40, 200, 120);
    HIViewSetFrame(browser, &frame);
    // A 16-point header shifts row 0 down to window y 56 to 76.
    SetDataBrowserListViewHeaderBtnHeight(browser, 16);
    ShowWindow(window);
    // Row r's cells lie at y 40 + 16 + 20 r in the window; 'text' at x 20 to 140, 'cust' from 140.
    struct Case {
        const char* what;
        HIPoint where;
        DataBrowserTrackingResult tracking;
        std::vector<DataBrowserItemID> selection;
        int trackingCalls;
    } cases[] = {
        { "the second row's text cell", CGPointMake(60, 40 + 16 + 30), kDataBrowserContentHit, { 2 }, 0 },
        { "the third row's custom cell", CGPointMake(150, 40 + 16 + 45), kDataBrowserContentHit, { 3 }, 1 },
        { "a custom cell that stops tracking", CGPointMake(150, 40 + 16 + 5), kDataBrowserStopTracking, { 1, 2 }, 1 },
        { "the header strip", CGPointMake(60, 40 + 8), kDataBrowserContentHit, { 1, 2 }, 0 },
        { "below the rows", CGPointMake(60, 40 + 16 + 70), kDataBrowserContentHit, {}, 0 },
    };
    // Trace: y 86 is row 1 (item 2). y 101 is row 2 (item 3, custom). y 61 is row 0. y 48 is in
    // the header and changes nothing. y 126 is past the three rows, so the press clears the
    // selection.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DataBrowserItemID two[] = { 1, 2 };
        SetDataBrowserSelectedItems(browser, 2, two, kDataBrowserItemsAssign);
        seen.tracking = c.tracking;
        seen.trackingCalls = 0;
        // The release goes at the global point of the press: window origin plus the local point.
        const Point global { SInt16(100 + c.where.y), SInt16(200 + c.where.x) };
        Script({ { kMouseTrackingMouseUp, global } });
        // Every case, even the header and the empty area, hits the browser control.
        EXPECT_EQ(standin::toolkit::ClickInWindow(window, c.where), browser);
        EXPECT_EQ(standin::toolkit::BrowserSelection(browser), c.selection);
        EXPECT_EQ(seen.trackingCalls, c.trackingCalls);
        if (c.trackingCalls) {
            // The control hands the start in window coordinates.
            EXPECT_EQ(seen.trackingStart.h, SInt16(c.where.x));
            EXPECT_EQ(seen.trackingStart.v, SInt16(c.where.y));
        }
        EXPECT_TRUE(seen.added.empty()) << "no drag";
        standin::toolkit::ClearMouseSteps();
    }

    // A press that moves drags the selected rows, from a click as from anywhere.
    const DataBrowserItemID two[] = { 1, 2 };
    // The press at y 66 lands on row 0 (item 1). With a drag step queued, it drags both selected
    // rows.
    SetDataBrowserSelectedItems(browser, 2, two, kDataBrowserItemsAssign);
    Script({ { kMouseTrackingMouseDragged, Point { 300, 300 } }, { kMouseTrackingMouseUp, Point { 320, 320 } } });
    standin::toolkit::ClickInWindow(window, CGPointMake(60, 40 + 16 + 10));
    EXPECT_EQ(seen.added, (std::vector<DataBrowserItemID> { 1, 2 }));
    // The browser is removed before the window goes, so TearDown can still dispose it.
    HIViewRemoveFromSuperview(browser);
    DisposeWindow(window);
}

// The custom cells the control drew, and whether a draw event's context was in hand each time.
struct CellDrawn {
    // The item whose custom cell was drawn.
    DataBrowserItemID item;
    DataBrowserItemState state;
    Rect cell;
    // True when the owner's handler had published a context at the moment the cell was drawn.
    bool inDrawEvent;
};
// Points at a test's vector only while that test draws.
std::vector<CellDrawn>* cellsDrawn = nullptr;
// Set by the owner's draw handler around the control's drawing, and null outside it.
CGContextRef drawEventContext = nullptr;

// The control's draw event into `context`.
OSStatus SendDraw(ControlRef browser, CGContextRef context)
{
    // Builds a control draw event with the control as direct object and the context as a
    // parameter, sends it to the control's target, and releases it.
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassControl, kEventControlDraw, 0, kEventAttributeNone, &event);
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof browser, &browser);
    SetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, sizeof context, &context);
    const OSStatus status = SendEventToEventTarget(event, GetControlEventTarget(browser));
    ReleaseEvent(event);
    return status;
}

// Draws inside an owner's handler around the control's own drawing, as a list wrapper installs it;
// the handler publishes the context in `drawEventContext` while the control draws.
void DrawInOwnersHandler(ControlRef browser, CGContextRef context)
{
    const EventTypeSpec drawSpec { kEventClassControl, kEventControlDraw };
    // Installed after the control's own handler, so it runs first. It publishes the context, lets
    // the next handler draw, then clears the context.
    auto around = [](EventHandlerCallRef call, EventRef event, void*) -> OSStatus {
        GetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, nullptr, sizeof drawEventContext, nullptr,
            &drawEventContext);
        const OSStatus status = CallNextEventHandler(call, event);
        drawEventContext = nullptr;
        return status;
    };
    EventHandlerRef handler = nullptr;
    // The handler is removed after a single draw, so later draws lack the context.
    InstallEventHandler(GetControlEventTarget(browser), around, 1, &drawSpec, nullptr, &handler);
    EXPECT_EQ(SendDraw(browser, context), noErr);
    RemoveEventHandler(handler);
}

void DrawCell(ControlRef, DataBrowserItemID item, DataBrowserPropertyID property, DataBrowserItemState state,
    const Rect* cell, SInt16, Boolean)
{
    // Only the custom column's cells are drawn through this callback.
    EXPECT_EQ(property, DataBrowserPropertyID('cust'));
    cellsDrawn->push_back({ item, state, *cell, drawEventContext != nullptr });
}

// Paints the handed cell widened by 12 points on either side, as a selection band does: blue for the
// 'cust' column, red for the 'more' column.
void PaintWide(ControlRef browser, DataBrowserItemID, DataBrowserPropertyID property, DataBrowserItemState,
    const Rect* cell, SInt16, Boolean)
{
    (void)browser;
    // Without a published context there is nothing to paint into.
    CGContextRef context = drawEventContext;
    if (!context)
        return;
    if (property == 'cust')
        CGContextSetRGBFillColor(context, 0, 0, 1, 1);
    else
        CGContextSetRGBFillColor(context, 1, 0, 0, 1);
    // For a cell at x 120 to 180, the band covers x 108 to 192.
    CGContextFillRect(context, CGRectMake(cell->left - 12, cell->top, cell->right - cell->left + 24, cell->bottom - cell->top));
}

// What a custom cell paints never reaches left of the cell: a band wider than the cell leaves the end of
// the cell before it alone (cells right of it draw over it in turn).
TEST_F(ListDrag, ACustomCellPaintsNothingLeftOfItself)
{
    // A third column, 'more', at x 180 to 240.
    DataBrowserListViewColumnDesc column {};
    column.propertyDesc = { 'more', kDataBrowserCustomType, 0 };
    column.headerBtnDesc.minimumWidth = 60;
    AddDataBrowserListViewColumn(browser, &column, kDataBrowserListViewAppendColumn);
    DataBrowserCustomCallbacks custom { kDataBrowserLatestCustomCallbacks, {} };
    GetDataBrowserCustomCallbacks(browser, &custom);
    custom.u.v1.drawItemCallback = PaintWide;
    SetDataBrowserCustomCallbacks(browser, &custom);
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    // 300 × 200 pixels at 4 bytes each, with 1200 bytes per row.
    std::vector<UInt8> pixels(300 * 200 * 4, 0);
    CGContextRef context = CGBitmapContextCreate(pixels.data(), 300, 200, 8, 1200, rgb, kCGImageAlphaPremultipliedLast);
    DrawInOwnersHandler(browser, context);
    CGContextFlush(context);
    // Columns: 'text' 0 to 120, 'cust' 120 to 180, 'more' 180 to 240; the first row 0 to 20.
    const auto at = [&](int x, int y) {
        // A fresh image per read captures the bitmap's current contents. The low 24 bits are
        // compared, so alpha is ignored.
        CGImageRef image = CGBitmapContextCreateImage(context);
        // The bitmap's rows run bottom up in the context's coordinates.
        const UInt32 pixel = standin::graphics::PixelAt(image, std::size_t(x), std::size_t(199 - y)) & 0xFFFFFF;
        CGImageRelease(image);
        return pixel;
    };
    // y 10 and y 50 fall in rows 0 and 2.
    const UInt32 blue = 0x0000FF, red = 0xFF0000;
    for (int y : { 10, 50 }) {
        SCOPED_TRACE(y);
        // Pixel 175 is inside 'cust'. The 'more' band would reach back to 168, yet the pixel stays
        // blue.
        EXPECT_EQ(at(175, y), blue) << "the 'more' band leaves the end of the 'cust' cell alone";
        // The 'cust' band would reach back to 108 over the 'text' cell, yet pixel 115 is not blue.
        EXPECT_NE(at(115, y), blue) << "the 'cust' band leaves the 'text' cell alone";
        EXPECT_EQ(at(185, y), red);
    }
    CGContextRelease(context);
    CGColorSpaceRelease(rgb);
}

TEST_F(ListDrag, DrawingCallsTheDrawCallbackOncePerVisibleCustomCell)
{
    std::vector<CellDrawn> drawn;
    cellsDrawn = &drawn;
    DataBrowserCustomCallbacks custom { kDataBrowserLatestCustomCallbacks, {} };
    GetDataBrowserCustomCallbacks(browser, &custom);
    custom.u.v1.drawItemCallback = DrawCell;
    SetDataBrowserCustomCallbacks(browser, &custom);
    // This brings the list to 14 rows, more than fit in the view.
    for (DataBrowserItemID id = 4; id <= 14; ++id)
        Add({ { id, "row" } });
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(nullptr, 300, 200, 8, 1200, rgb, kCGImageAlphaPremultipliedLast);
    DrawInOwnersHandler(browser, context);
    CGContextRelease(context);
    CGColorSpaceRelease(rgb);

    // 200 high with rows of 20: ten rows show; the text column is not a custom one.
    ASSERT_EQ(drawn.size(), 10u);
    // Cells are drawn in row order, so the i-th drawn cell belongs to the i-th row.
    const auto order = Order();
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(drawn[i].item, order[i]);
        Rect cell {};
        GetDataBrowserItemPartBounds(browser, order[i], 'cust', 0, &cell);
        EXPECT_EQ(drawn[i].cell.top, cell.top);
        EXPECT_EQ(drawn[i].cell.left, 120) << "right of the text column";
        EXPECT_EQ(drawn[i].cell.right, 180);
        // Only items 1 and 2 are selected, from SetUp.
        EXPECT_EQ(drawn[i].state, order[i] <= 2 ? DataBrowserItemState(kDataBrowserItemIsSelected) : DataBrowserItemState(0));
        // The cell was drawn while the owner's handler held the context.
        EXPECT_TRUE(drawn[i].inDrawEvent) << "inside the owner's handler";
    }
    cellsDrawn = nullptr;
}

}

namespace {

// The left and right ends of the triangle pixels the list draws, or {-1, -1}.
std::pair<int, int> TriangleSpan(ControlRef browser)
{
    // The draw is sent without an owner handler. Every pixel is scanned for the exact triangle
    // colour, keeping the smallest and largest x.
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(nullptr, 300, 200, 8, 1200, rgb, kCGImageAlphaPremultipliedLast);
    SendDraw(browser, context);
    CGImageRef picture = CGBitmapContextCreateImage(context);
    std::pair<int, int> span { -1, -1 };
    for (std::size_t y = 0; y < 200; ++y)
        for (std::size_t x = 0; x < 300; ++x)
            if (standin::graphics::PixelAt(picture, x, y) == standin::toolkit::kDisclosureTriangleColour) {
                // The first match sets the left end. After that, the smaller x is kept.
                span.first = span.first < 0 ? int(x) : std::min(span.first, int(x));
                span.second = std::max(span.second, int(x));
            }
    CGImageRelease(picture);
    CGContextRelease(context);
    CGColorSpaceRelease(rgb);
    // Rows are not flipped here because only the x extent matters.
    return span;
}

TEST_F(ListControl, ContainerTrianglesGoInTheDisclosureColumnOrNowhere)
{
    DataBrowserListViewColumnDesc column {};
    // A custom column at x 120 to 180, next to 'text' at 0 to 120.
    column.propertyDesc = { 'cust', kDataBrowserCustomType, 0 };
    column.headerBtnDesc.minimumWidth = 60;
    AddDataBrowserListViewColumn(browser, &column, kDataBrowserListViewAppendColumn);
    SetDataBrowserTableViewRowHeight(browser, 20);
    // Item 1 is a container, so its row gets a disclosure triangle.
    rows.containers[1] = true;
    Add({ { 1, "" } }); // no text, whose grey edges could pass for the triangle's


    DataBrowserTableViewColumnID disclosure = 0;
    GetDataBrowserListViewDisclosureColumn(browser, &disclosure, nullptr);
    // By default the disclosure column is the first column, 'text'.
    EXPECT_EQ(disclosure, DataBrowserTableViewColumnID('text'));
    const auto first = TriangleSpan(browser);
    ASSERT_GE(first.first, 0);
    // The triangle lies within the text column.
    EXPECT_LT(first.second, 120);

    ASSERT_EQ(SetDataBrowserListViewDisclosureColumn(browser, 'cust', true), noErr);
    const auto second = TriangleSpan(browser);
    // After the disclosure column moves to 'cust', the triangle lies within x 120 to 180.
    EXPECT_GE(second.first, 120);
    EXPECT_LT(second.second, 180);

    // Rows that draw their own triangles: the list draws none.
    ASSERT_EQ(SetDataBrowserListViewDisclosureColumn(browser, 'none', true), noErr);
    // 'none' matches no column, so the list draws no triangle at all.
    EXPECT_EQ(TriangleSpan(browser), (std::pair<int, int> { -1, -1 }));
}

}
