/*
 * Tests checkbox rows in a list: sets whose state follows their nested menu rows, and plain boxes.
 * Each test builds its rows on the stack, each taking a hold on itself. AddSet puts a set and its
 * menus into the list, and the tests then press the box column and read back several things:
 * checked states, redraw calls the toolkit recorded, drawn theme buttons and sort order. Every
 * test resets the browser at its end, before its local rows are destroyed.
 */
#include "browser_fixture.h"

#include "databrowser/DBxCheckbox.h"

#include <cstdlib>
#include <filesystem>

namespace {

using DBx::DataBrowser;
using DBx::ItemNotificationType;
using SetBase = DataBrowser::CheckboxContainer<'chbx', DBx::kRegularCheckbox>;
using NestedBase = DataBrowser::NestedCheckboxItem<'chbx', DBx::kRegularCheckbox>;
using BoxBase = DataBrowser::CheckboxItem<'chbx', DBx::kRegularCheckbox>;

// Takes the hold through the const RetainedObject view, as Kept does, so a row that is a local
// stays alive when the list removes it.
void Hold(const DBx::RetainedObject& row) { row.take_hold(); }

// A checkbox container with an empty container-opened handler; the using brings back the base's
// other HandleNotification overloads, which this override would otherwise hide.
struct SetRow : SetBase {
    SetRow() { Hold(*this); }
    void HandleNotification(ItemNotificationType<kDataBrowserContainerOpened>, DataBrowser&, void*) override {}
    using SetBase::HandleNotification;
};

struct MenuRow : NestedBase {
    // The menu is registered with its parent set here, in the given checked state, before it is
    // ever added to a list.
    MenuRow(SetRow* parent, bool checked) : NestedBase(parent, checked) { Hold(*this); }
};

// Its box part built checked by the final class, its nested part unchecked.
struct BuiltCheckedMenuRow : NestedBase {
    // Only a virtual base can be initialised from here, so BoxBase is shared with NestedBase and
    // this call decides its state; the test at 207 expects the row to read unchecked all the same,
    // and the set's count not to drop below 0.
    explicit BuiltCheckedMenuRow(SetRow* parent) : BoxBase(true), NestedBase(parent, false) { Hold(*this); }
};

// The list sits at the window's origin, so that the window and the list agree on where a press is.
class CheckboxRows : public dbxtest::BrowserTest {
protected:
    // Replaces the fixture's setup rather than calling it: the window is at 40,40 and the list at
    // the root's origin, with 16-pixel rows and a single 20-wide custom 'chbx' column.
    void SetUp() override
    {
        const Rect bounds { 40, 40, 240, 340 };
        CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &bounds, &window);
        ControlRef root = nullptr;
        GetRootControl(window, &root);
        browser = std::make_unique<DataBrowser>(root, Rect { 0, 0, 200, 300 }, kDataBrowserListView, true, true);
        control = browser->GetControl();
        browser->RowHeight(16);
        AddColumn('chbx', 20, kDataBrowserCustomType);
    }
    // Both additions are pre-sorted, so the list keeps the given order; opening the set makes it
    // display row 0 and its menus rows 1 onwards. With no menus, the second call adds 0 items.
    void AddSet(SetRow& set, const std::vector<MenuRow*>& menus)
    {
        DataBrowser::Item* top[] = { &set };
        browser->AddItems(1, top, nullptr, kDataBrowserItemsPreSorted);
        std::vector<DataBrowser::Item*> rows(menus.begin(), menus.end());
        browser->AddItems(rows.size(), rows.data(), &set, kDataBrowserItemsPreSorted);
        browser->Open(&set, true);
    }
    // A press on the box of a row (by display index) released where it was pressed.
    void Click(DataBrowserTableViewRowIndex row) { ASSERT_TRUE(standin::toolkit::BrowserPressCell(control, row, 0, 0)); }
    // True only for an update call on the 'chbx' column that names exactly this row and no other.
    bool Redrawn(const DataBrowser::Item* row)
    {
        for (const auto& call : standin::toolkit::BrowserUpdateCalls(control))
            if (call.property == 'chbx' && call.items == std::vector<DataBrowserItemID> { DataBrowser::IDOf(row) })
                return true;
        return false;
    }
};

TEST_F(CheckboxRows, ClickingTheMenusOfASetCompletesIt)
{
    SetRow set;
    MenuRow a(&set, true), b(&set, false), c(&set, false);
    AddSet(set, { &a, &b, &c });
    // One of three menus checked reads as mixed.
    EXPECT_EQ(set.CheckedValue(), kThemeButtonMixed);
    // Display row 2 is b: row 0 is the set and rows 1 to 3 are a, b, c.
    Click(2);
    EXPECT_TRUE(b.IsChecked());
    EXPECT_EQ(set.CheckedValue(), kThemeButtonMixed);
    EXPECT_TRUE(standin::toolkit::BrowserSelection(control).empty()) << "a box click selects nothing";
    Click(3);
    // With all three menus now checked the set turns on, and its own cell has to be redrawn.
    EXPECT_EQ(set.CheckedValue(), kThemeButtonOn);
    EXPECT_TRUE(Redrawn(&set));
    // Unchecking one makes it mixed again.
    Click(1);
    EXPECT_FALSE(a.IsChecked());
    EXPECT_EQ(set.CheckedValue(), kThemeButtonMixed);
    browser.reset();
}

TEST_F(CheckboxRows, ClickingASetSetsAllItsMenus)
{
    SetRow set;
    MenuRow a(&set, false), b(&set, true), c(&set, false);
    AddSet(set, { &a, &b, &c });
    // The set starts mixed (only b checked); pressing it checks every menu, and a second press
    // clears them all.
    Click(0);
    EXPECT_EQ(set.CheckedValue(), kThemeButtonOn);
    for (const MenuRow* menu : { &a, &b, &c })
        EXPECT_TRUE(menu->IsChecked());
    Click(0);
    EXPECT_EQ(set.CheckedValue(), kThemeButtonOff);
    for (const MenuRow* menu : { &a, &b, &c })
        EXPECT_FALSE(menu->IsChecked());
    // Set to its own value: only its own state changes.
    b.IsChecked(true);
    ASSERT_EQ(set.CheckedValue(), kThemeButtonMixed);
    // Setting mixed on a set that already reads mixed leaves its menus untouched, yet the set
    // reads on afterwards.
    EXPECT_EQ(set.SetProperty(DBx::PropertyIDType<'chbx'>(), *browser, kThemeButtonMixed), noErr);
    EXPECT_FALSE(a.IsChecked());
    EXPECT_EQ(set.CheckedValue(), kThemeButtonOn);
    browser.reset();
}

TEST_F(CheckboxRows, CountsFollowConstructionAndSaturate)
{
    SetRow empty;
    AddSet(empty, {});
    // Update is called to bring the empty set's value up to date before it is read.
    empty.Update(*browser);
    EXPECT_EQ(empty.CheckedValue(), kThemeButtonOn) << "no menus: all of them are on";

    SetRow set;
    {
        MenuRow built(&set, true);
        EXPECT_EQ(set.CheckedValue(), kThemeButtonMixed) << "counted at construction";
    }
    EXPECT_EQ(set.CheckedValue(), kThemeButtonMixed) << "a destroyed row leaves the count";

    SetRow other;
    BuiltCheckedMenuRow odd(&other);
    EXPECT_FALSE(odd.IsChecked());
    EXPECT_EQ(other.CheckedValue(), kThemeButtonOff) << "the count stops at 0";
    browser.reset();
}

// The windows are photographed at marked mouse steps; the boxes drawn then are recorded.
TEST_F(CheckboxRows, HeldInsideTheBoxDrawsItPressedAndReleasedOutsideChangesNothing)
{
    const std::string pictures = ::testing::TempDir() + "checkbox-press";
    std::filesystem::create_directories(pictures);
    // The toolkit writes its snapshots into a temporary directory named by this variable; it is
    // unset right after the press.
    setenv("TRELVO_STANDIN_SNAPSHOTS", pictures.c_str(), 1);
    ShowWindow(window);
    SetRow set;
    MenuRow a(&set, false);
    AddSet(set, { &a });
    Rect cell {};
    GetDataBrowserItemPartBounds(control, DataBrowser::IDOf(&a), 'chbx', 0, &cell);
    Rect port {};
    GetWindowBounds(window, kWindowGlobalPortRgn, &port);
    // Points are {v, h}: 8 down (half the 16-pixel row) and 5 in from the box's left edge, made
    // global by adding the port's origin; the outside point is 40 past the cell's right edge.
    const Point inside { SInt16(port.top + cell.top + 8), SInt16(port.left + cell.left + 5) };
    const Point outside { SInt16(port.top + cell.top + 8), SInt16(port.left + cell.right + 40) };
    // Cleared so that only buttons drawn during this press are counted.
    standin::toolkit::ClearThemeButtonsDrawn();
    // The press is held inside, dragged outside and released there, so the box must not toggle.
    standin::toolkit::QueueMouseSteps({ { kMouseTrackingMouseDragged, inside, 0, 0.0, true },
        { kMouseTrackingMouseDragged, outside }, { kMouseTrackingMouseUp, outside, 0, 0.0, true } });
    Click(1);
    unsetenv("TRELVO_STANDIN_SNAPSHOTS");
    EXPECT_FALSE(a.IsChecked());
    EXPECT_EQ(set.CheckedValue(), kThemeButtonOff);
    // No row may stay registered as tracking once the mouse is up.
    EXPECT_EQ(sCurrentlyTracking, nullptr);

    // Boxes drawn in the row's cell: pressed while held inside, then normal again.
    std::vector<ThemeDrawState> states;
    // Only checkboxes whose top matches row a's cell are kept, which leaves out the set's box in
    // row 0.
    for (const auto& drawn : standin::toolkit::ThemeButtonsDrawn())
        if (drawn.kind == kThemeCheckBox && drawn.bounds.origin.y == cell.top)
            states.push_back(drawn.state);
    EXPECT_EQ(states, (std::vector<ThemeDrawState> { kThemeStatePressed, kThemeStateActive }));
    std::filesystem::remove_all(pictures);
    browser.reset();
}

TEST_F(CheckboxRows, SortingPutsOffBeforeMixedBeforeOn)
{
    SetRow on, off, mixed;
    MenuRow m1(&on, true), m2(&mixed, true), m3(&mixed, false);
    // Sets "on" explicitly; the assertion confirms the value before sorting depends on it.
    on.SetProperty(DBx::PropertyIDType<'chbx'>(), *browser, kThemeButtonOn);
    ASSERT_EQ(on.CheckedValue(), kThemeButtonOn);
    // The sort column is set first and the sets are added one at a time without pre-sorting, so
    // the list places each by its value.
    browser->SortProperty('chbx');
    for (SetRow* set : { &on, &mixed, &off }) {
        DataBrowser::Item* one[] = { set };
        browser->AddItems(1, one, nullptr, 0);
    }
    std::vector<DataBrowser::Item*> order;
    // Indexing the browser gives the item at a display row.
    for (DataBrowserTableViewRowIndex i = 0; i < 3; ++i)
        order.push_back((*browser)[i]);
    EXPECT_EQ(order, (std::vector<DataBrowser::Item*> { &off, &mixed, &on }));
    // Plain boxes: unchecked first.
    struct Box : BoxBase {
        explicit Box(bool checked) : BoxBase(checked) { Hold(*this); }
    } yes(true), no(false);
    // For plain boxes, unchecked sorts before checked and never the other way round.
    EXPECT_TRUE(no.IsLessThan(*browser, yes, 'chbx'));
    EXPECT_FALSE(yes.IsLessThan(*browser, no, 'chbx'));
    browser.reset();
}

}
