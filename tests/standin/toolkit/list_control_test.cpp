#include "standin/cf/string.h"
#include "standin/toolkit.h"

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
    std::map<DataBrowserItemID, std::string> names;
    std::map<DataBrowserItemID, bool> unselectable;
    std::vector<Notice> notices;
    std::vector<std::pair<DataBrowserItemID, std::string>> edits;
    int compares = 0;
    bool inconsistent = false;
};
Model* model = nullptr;

OSStatus ItemData(ControlRef, DataBrowserItemID item, DataBrowserPropertyID property, DataBrowserItemDataRef data, Boolean set)
{
    if (set) {
        CFStringRef text = nullptr;
        GetDataBrowserItemDataText(data, &text);
        model->edits.emplace_back(item, standin::cf::ToUtf8(text));
        if (text)
            CFRelease(text);
        return noErr;
    }
    switch (property) {
    case kDataBrowserItemIsSelectableProperty:
        return SetDataBrowserItemDataBooleanValue(data, !model->unselectable[item]);
    case kDataBrowserItemIsEditableProperty:
        return SetDataBrowserItemDataBooleanValue(data, true);
    case 'text': {
        CFStringRef text = standin::cf::CreateStringUtf8(model->names[item]);
        SetDataBrowserItemDataText(data, text);
        CFRelease(text);
        return noErr;
    }
    }
    return errDataBrowserPropertyNotSupported;
}

Boolean Compare(ControlRef, DataBrowserItemID a, DataBrowserItemID b, DataBrowserPropertyID)
{
    ++model->compares;
    if (model->inconsistent)
        return model->compares % 3 == 0;
    return model->names[a] < model->names[b];
}

void Notify(ControlRef, DataBrowserItemID item, DataBrowserItemNotification message, DataBrowserItemDataRef)
{
    model->notices.emplace_back(item, message);
}

class ListControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        model = &rows;
        const Rect bounds { 0, 0, 200, 300 };
        ASSERT_EQ(CreateDataBrowserControl(nullptr, &bounds, kDataBrowserListView, &browser), noErr);
        DataBrowserCallbacks table { kDataBrowserLatestCallbacks, {} };
        InitDataBrowserCallbacks(&table);
        table.u.v1.itemDataCallback = ItemData;
        table.u.v1.itemCompareCallback = Compare;
        table.u.v1.itemNotificationCallback = Notify;
        SetDataBrowserCallbacks(browser, &table);
        DataBrowserListViewColumnDesc column {};
        column.propertyDesc = { 'text', kDataBrowserTextType, kDataBrowserPropertyIsMutable };
        column.headerBtnDesc.minimumWidth = 120;
        AddDataBrowserListViewColumn(browser, &column, kDataBrowserListViewAppendColumn);
    }
    void TearDown() override
    {
        DisposeControl(browser);
        model = nullptr;
    }
    void Add(std::vector<std::pair<DataBrowserItemID, std::string>> items, DataBrowserItemID container = 0)
    {
        std::vector<DataBrowserItemID> ids;
        for (auto& [id, name] : items) {
            rows.names[id] = name;
            ids.push_back(id);
        }
        ASSERT_EQ(AddDataBrowserItems(browser, container, ids.size(), ids.data(), 0), noErr);
    }
    std::vector<DataBrowserItemID> Order(DataBrowserItemID container = 0)
    {
        return standin::toolkit::BrowserItems(browser, container);
    }

    Model rows;
    ControlRef browser = nullptr;
};

TEST_F(ListControl, AddsGoInSortOrderAndSortingIsStable)
{
    Add({ { 21, "c" }, { 22, "a" } }, 5);
    EXPECT_EQ(Order(5), (std::vector<DataBrowserItemID> { 21, 22 })) << "no sort property: as added";
    SetDataBrowserSortProperty(browser, 'text');
    Add({ { 1, "c" }, { 2, "a" } });
    Add({ { 3, "b" }, { 4, "a" } });
    EXPECT_EQ(Order(), (std::vector<DataBrowserItemID> { 2, 4, 3, 1 })) << "merged in; equal ones after the old";
    SortDataBrowserContainer(browser, 0, false);
    EXPECT_EQ(Order(), (std::vector<DataBrowserItemID> { 2, 4, 3, 1 }));
    SetDataBrowserSortOrder(browser, kDataBrowserOrderDecreasing);
    SortDataBrowserContainer(browser, 0, false);
    EXPECT_EQ(Order(), (std::vector<DataBrowserItemID> { 1, 3, 2, 4 })) << "stable also when decreasing";

    // A change of item data does not re-sort; an inconsistent compare gives some order of the same rows.
    rows.names[1] = "z";
    EXPECT_EQ(Order(), (std::vector<DataBrowserItemID> { 1, 3, 2, 4 }));
    rows.inconsistent = true;
    std::vector<std::pair<DataBrowserItemID, std::string>> many;
    for (DataBrowserItemID id = 100; id < 290; ++id)
        many.emplace_back(id, std::to_string(id));
    Add(many);
    rows.compares = 0;
    SortDataBrowserContainer(browser, 0, false);
    auto sorted = Order();
    EXPECT_EQ(sorted.size(), 194u);
    EXPECT_LT(rows.compares, 194 * 9) << "a merge sort's number of comparisons";
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());

    ASSERT_EQ(standin::toolkit::BrowserAddCalls(browser).size(), 4u);
    EXPECT_EQ(standin::toolkit::BrowserAddCalls(browser)[2].items, (std::vector<DataBrowserItemID> { 3, 4 }));
}

TEST_F(ListControl, NotificationOrdersOfContainersAndTarget)
{
    Add({ { 1, "folder" }, { 2, "other" } });
    rows.notices.clear();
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
    };
    for (Step& step : steps) {
        rows.notices.clear();
        step.action();
        EXPECT_EQ(rows.notices, step.notices) << step.what;
    }
    EXPECT_NE(OpenDataBrowserContainer(browser, 99), noErr) << "a row the control does not hold";
}

TEST_F(ListControl, SelectionFollowsModesFlagsAndSelectability)
{
    Add({ { 1, "a" }, { 2, "b" }, { 3, "c" } });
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
    for (Step& step : steps) {
        rows.notices.clear();
        EXPECT_EQ(SetDataBrowserSelectedItems(browser, step.items.size(), step.items.data(), step.mode), noErr);
        EXPECT_EQ(standin::toolkit::BrowserSelection(browser), step.selection) << step.mode;
        EXPECT_EQ(rows.notices, step.notices) << step.mode;
    }

    // Clicks: plain assigns, command toggles when the flags say so, the unselectable row stays out.
    SetDataBrowserSelectionFlags(browser, kDataBrowserCmdTogglesSelection | kDataBrowserNeverEmptySelectionSet);
    EXPECT_TRUE(standin::toolkit::BrowserClickRow(browser, 0, 0, false));
    EXPECT_TRUE(standin::toolkit::BrowserClickRow(browser, 1, cmdKey, false));
    EXPECT_TRUE(standin::toolkit::BrowserClickRow(browser, 2, cmdKey, false));
    EXPECT_EQ(standin::toolkit::BrowserSelection(browser), (std::vector<DataBrowserItemID> { 1, 2 }));
    EXPECT_TRUE(standin::toolkit::BrowserClickRow(browser, 0, cmdKey, false));
    EXPECT_TRUE(standin::toolkit::BrowserClickRow(browser, 1, cmdKey, false));
    EXPECT_EQ(standin::toolkit::BrowserSelection(browser), std::vector<DataBrowserItemID> { 2 }) << "never empty";
    rows.notices.clear();
    EXPECT_TRUE(standin::toolkit::BrowserClickRow(browser, 1, 0, true));
    EXPECT_EQ(rows.notices, (std::vector<Notice> { { 2, kDataBrowserItemDoubleClicked } }));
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
    const EventTypeSpec spec { kEventClassKeyboard, kEventRawKeyDown };
    InstallEventHandler(GetControlEventTarget(browser),
        [](EventHandlerCallRef, EventRef, void* data) -> OSStatus {
            ++*static_cast<int*>(data);
            return eventNotHandledErr;
        },
        1, &spec, &keys, nullptr);

    EXPECT_FALSE(standin::toolkit::BrowserTypeIntoEditor(browser, "x"));
    EXPECT_NE(SetDataBrowserEditItem(browser, 1, 'zzzz'), noErr);
    EXPECT_NE(SetDataBrowserEditItem(browser, 99, 'text'), noErr);
    rows.notices.clear();
    ASSERT_EQ(SetDataBrowserEditItem(browser, 1, 'text'), noErr);
    DataBrowserItemID editing = 0;
    GetDataBrowserEditItem(browser, &editing, nullptr);
    EXPECT_EQ(editing, 1u);
    EXPECT_TRUE(standin::toolkit::BrowserTypeIntoEditor(browser, "é!\r"));
    EXPECT_EQ(keys, 2);
    EXPECT_EQ(rows.edits, (std::vector<std::pair<DataBrowserItemID, std::string>> { { 1, "oldé!" } }));
    EXPECT_EQ(rows.notices, (std::vector<Notice> { { 1, kDataBrowserEditStarted }, { 1, kDataBrowserEditStopped } }));

    // Ending by a click on another row, then by naming no row.
    SetDataBrowserEditItem(browser, 1, 'text');
    standin::toolkit::BrowserClickRow(browser, 1, 0, false);
    SetDataBrowserEditItem(browser, 2, 'text');
    SetDataBrowserEditItem(browser, 0, 0);
    EXPECT_EQ(rows.edits.size(), 3u);
    EXPECT_EQ(rows.edits.back(), (std::pair<DataBrowserItemID, std::string> { 2, "two" }));

    // A column that is not mutable is not edited.
    SetDataBrowserPropertyFlags(browser, 'text', 0);
    EXPECT_NE(SetDataBrowserEditItem(browser, 1, 'text'), noErr);
}

TEST_F(ListControl, RowsQueriesAndGeometry)
{
    Add({ { 1, "folder" }, { 2, "b" } });
    OpenDataBrowserContainer(browser, 1);
    Add({ { 11, "inner" } }, 1);
    const auto shown = standin::toolkit::BrowserRows(browser);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].item, 11u);
    EXPECT_EQ(shown[1].depth, 1u);
    EXPECT_EQ(shown[1].cells, std::vector<std::string> { "inner" });
    DataBrowserTableViewRowIndex row = 0;
    EXPECT_EQ(GetDataBrowserTableViewItemRow(browser, 2, &row), noErr);
    EXPECT_EQ(row, 2u);
    DataBrowserItemID id = 0;
    EXPECT_EQ(GetDataBrowserTableViewItemID(browser, 1, &id), noErr);
    EXPECT_EQ(id, 11u);

    std::vector<DataBrowserItemID> visited;
    ForEachDataBrowserItem(browser, 0, true, kDataBrowserItemAnyState,
        [](DataBrowserItemID item, DataBrowserItemState, void* data) {
            static_cast<std::vector<DataBrowserItemID>*>(data)->push_back(item);
        },
        &visited);
    EXPECT_EQ(visited, (std::vector<DataBrowserItemID> { 1, 11, 2 }));
    ItemCount count = 0;
    GetDataBrowserItemCount(browser, 0, false, kDataBrowserItemAnyState, &count);
    EXPECT_EQ(count, 2u);

    UpdateDataBrowserItems(browser, 1, 0, nullptr, 0, 'text');
    ASSERT_EQ(standin::toolkit::BrowserUpdateCalls(browser).size(), 1u);
    EXPECT_EQ(standin::toolkit::BrowserUpdateCalls(browser)[0].container, 1u);

    // The best rectangle is as wide as the columns.
    SetDataBrowserTableViewNamedColumnWidth(browser, 'text', 450);
    Rect best {};
    SInt16 baseline = 0;
    GetBestControlRect(browser, &best, &baseline);
    EXPECT_EQ(best.right - best.left, 450);
    DataBrowserTableViewColumnID property = 0;
    EXPECT_EQ(GetDataBrowserTableViewColumnProperty(browser, 0, &property), noErr);
    EXPECT_EQ(property, DataBrowserTableViewColumnID('text'));
    EXPECT_NE(GetDataBrowserTableViewColumnProperty(browser, 1, &property), noErr);

    // Removing a container takes its children.
    rows.notices.clear();
    const DataBrowserItemID folder[] = { 1 };
    RemoveDataBrowserItems(browser, 0, 1, folder, 0);
    EXPECT_EQ(rows.notices, (std::vector<Notice> { { 11, kDataBrowserItemRemoved }, { 1, kDataBrowserItemRemoved } }));
}

}
