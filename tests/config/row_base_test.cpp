/*
 * Checks the behaviour that every config-list row inherits from the row bases, on the list that
 * the ListTest fixture builds: sorting by name, the name column's text and icon, starting an edit
 * on double-click, the save, dirty, clear and open notifications, and drag flavors. BuiltInRow
 * derives from the read-only row base and UserRow from the user row base. Each one counts its Load
 * or SaveChanges calls, so a test can see which hook the base calls for each notification. Rows
 * are added to the fixture's browser and stay listed until TearDown removes them.
 */
#include "config_fixture.h"

#include "config/orbimenuItemMac.h"

#include <cstdint>
#include <string>

namespace {

using configtest::ListTest;
using DBx::DataBrowser;

// Wraps a literal as a PPx::CFString for the Name overrides.
PPx::CFString Text(const char* text)
{
    return PPx::CFString(text);
}

// A read-only row. A null name gives a null CFString taken without a retain, which is what makes
// CopyText throw. `loads` counts each Load call.
struct BuiltInRow : orbimenuItemMac {
    explicit BuiltInRow(const char* name, IconRef icon = nullptr) : name(name), icon(icon) {}
    PPx::CFString Name() const override { return name ? Text(name) : PPx::CFString(nullptr, PPx::retain_No); }
    IconRef Icon() const override { return icon; }
    void Load() override { ++loads; }
    const char* name;
    IconRef icon;
    int loads = 0;
};

// A user row. `saves` is what SaveChanges returns, and `saveCalls` counts how often the base
// asked.
struct UserRow : orbimenuUserItemMac {
    explicit UserRow(const char* name, bool saves = true) : name(name), saves(saves) {}
    PPx::CFString Name() const override { return Text(name); }
    bool SaveChanges() override
    {
        ++saveCalls;
        return saves;
    }
    const char* name;
    bool saves;
    int saveCalls = 0;
};

std::string NameOf(DataBrowser::Item* row)
{
    return standin::cf::ToUtf8(dynamic_cast<orbimenuItemMac*>(row)->Name().UseRef());
}

class RowBase : public ListTest {
protected:
    // Rows still listed give their holds back while the wrapper is there to hear of it.
    void TearDown() override
    {
        // A test may have made a row the target, so the target is cleared before the rows are
        // removed.
        browser->Target(nullptr);
        browser->RemoveItems(0, nullptr, nullptr, kDataBrowserItemNoProperty);
        ListTest::TearDown();
    }
};

// Worked order: the built-in rows "x 2", "x 10" and "zz" come before every user row, and "x 2"
// precedes "x 10" because 2 < 10 as a number. The user rows follow as "A", "a user row", "x 2".
TEST_F(RowBase, SortingByNamePutsBuiltInRowsFirstAndNumbersByValue)
{
    AddColumn(kIconAndNameColumn, 200, kDataBrowserIconAndTextType);
    browser->SortProperty(kIconAndNameColumn);
    trl::auto_retained<orbimenuItemMac> rows[] = { new UserRow("a user row"), new BuiltInRow("x 10"), new UserRow("x 2"),
        new BuiltInRow("x 2"), new UserRow("A"), new BuiltInRow("zz") };
    // Rows are added one at a time, so the sort property decides their order, not the order of
    // insertion.
    for (auto& row : rows) {
        DataBrowser::Item* one = row.get();
        browser->AddItems(1, &one, nullptr, kDataBrowserItemNoProperty);
    }
    std::vector<std::string> names;
    for (DataBrowserTableViewRowIndex i = 0; i < 6; ++i)
        names.push_back(NameOf((*browser)[i]));
    EXPECT_EQ(names, (std::vector<std::string> { "x 2", "x 10", "zz", "A", "a user row", "x 2" }));
}

TEST_F(RowBase, TheNameColumnCarriesTheNameAndTheIconOnlyWhenThereIsOne)
{
    IconRef icon = nullptr;
    ASSERT_EQ(GetIconRef(kOnSystemDisk, 'macs', 'writ', &icon), noErr);
    trl::auto_retained<BuiltInRow> plain(new BuiltInRow("plain"));
    trl::auto_retained<BuiltInRow> withIcon(new BuiltInRow("with icon", icon));
    const DBx::PropertyIDType<kIconAndNameColumn> tag;
    // A row with no icon gives a null icon copy. With an icon, the owner count rises by one, which
    // the caller releases.
    EXPECT_EQ(plain->CopyIcon(tag, *browser), nullptr);
    UInt16 before = 0;
    GetIconRefOwners(icon, &before);
    IconRef copied = withIcon->CopyIcon(tag, *browser);
    EXPECT_EQ(copied, icon);
    UInt16 after = 0;
    GetIconRefOwners(icon, &after);
    EXPECT_EQ(after, before + 1) << "the caller gets a reference of its own";
    ReleaseIconRef(copied);
    CFStringRef text = plain->CopyText(tag, *browser);
    EXPECT_EQ(standin::cf::ToUtf8(text), "plain");
    CFRelease(text);

    trl::auto_retained<BuiltInRow> nameless(new BuiltInRow(nullptr));
    // A row with a null name makes CopyText throw a PPx::Exception, and the test expects the
    // 'cfnr' code.
    try {
        nameless->CopyText(tag, *browser);
        ADD_FAILURE() << "a null name must throw";
    } catch (const PPx::Exception& error) {
        EXPECT_EQ(error.What(), SInt32('cfnr'));
    }
    ReleaseIconRef(icon);
}

TEST_F(RowBase, DoubleClickEditsAUserRowsClickedColumnOnly)
{
    AddEditableColumn(kIconAndNameColumn, 100, kDataBrowserIconAndTextType);
    AddEditableColumn('text', 50);
    trl::auto_retained<UserRow> user(new UserRow("mine"));
    trl::auto_retained<BuiltInRow> builtIn(new BuiltInRow("theirs"));
    DataBrowser::Item* rows[] = { user.get(), builtIn.get() };
    browser->AddItems(2, rows, nullptr, kDataBrowserItemNoProperty);
    // The list sits at (10, 10) in the window: x 130 in the window is x 120 in the list.
    struct Case {
        DataBrowser::Item* row;
        double windowX;
        DataBrowser::Item* editing;
        DataBrowserPropertyID property;
    } cases[] = {
        { user.get(), 130, user.get(), 'text' },
        { user.get(), 50, user.get(), kIconAndNameColumn },
        { user.get(), 200, nullptr, 0 },
        { builtIn.get(), 50, nullptr, 0 },
    };
    for (const Case& c : cases) {
        // Any edit left from the previous case is ended first, so each case starts from no edit.
        browser->Edit(nullptr, 0);
        DoubleClick(c.row, { c.windowX, 20 });
        EXPECT_EQ(Editing(), std::make_pair(c.editing, c.property)) << c.windowX;
    }
    // Without a mouse location under way nothing starts.
    browser->Edit(nullptr, 0);
    standin::toolkit::BrowserClickRow(control, 0, 0, true);
    EXPECT_EQ(Editing().first, nullptr);
}

TEST_F(RowBase, SaveFoldsIntoTheCallersFlagAndDirtMarksTheModel)
{
    struct Case {
        bool saves;
        std::int32_t before;
        std::int32_t after;
    } cases[] = { { true, 0, 1 }, { false, 0, 0 }, { false, 1, 1 }, { true, 7, 1 } };
    for (const Case& c : cases) {
        trl::auto_retained<UserRow> row(new UserRow("r", c.saves));
        std::int32_t flag = c.before;
        static_cast<DataBrowser::Item&>(*row).HandleNotification(*browser, DBx::kItemNotificationSave, &flag);
        EXPECT_EQ(flag, c.after) << c.saves << " " << c.before;
    }
    trl::auto_retained<UserRow> row(new UserRow("r"));
    static_cast<DataBrowser::Item&>(*row).HandleNotification(*browser, DBx::kItemNotificationSave, nullptr);
    EXPECT_EQ(row->saveCalls, 1) << "a null flag still saves";

    EXPECT_FALSE(row->IsDirty());
    // The row is made the list's target before the dirty notification is handled, and the row then
    // reports itself dirty.
    browser->Target(row.get());
    browser->NotifyItems(kDataBrowserItemAnyState, DBx::kItemNotificationDirty, nullptr, nullptr, false);
    static_cast<DataBrowser::Item&>(*row).HandleNotification(*browser, DBx::kItemNotificationDirty, nullptr);
    EXPECT_TRUE(row->IsDirty());

    // Read-only rows leave the flag alone.
    trl::auto_retained<BuiltInRow> builtIn(new BuiltInRow("b"));
    // A read-only row leaves the flag at 5 whatever the save notification says.
    std::int32_t flag = 5;
    static_cast<DataBrowser::Item&>(*builtIn).HandleNotification(*browser, DBx::kItemNotificationSave, &flag);
    EXPECT_EQ(flag, 5);
}

TEST_F(RowBase, ClearRemovesTheRowThoughTheModelOnlyBeeps)
{
    trl::auto_retained<BuiltInRow> row(new BuiltInRow("r"));
    DataBrowser::Item* one = row.get();
    browser->AddItems(1, &one, nullptr, kDataBrowserItemNoProperty);
    ASSERT_EQ(browser->NumItems(kDataBrowserItemAnyState, nullptr, false), 1u);
    // Use count 2 means one hold by the test and one by the list. After Clear it drops to 1.
    EXPECT_EQ(row->use_count(), 2u);
    standin::ResetBeepCount();
    // Clear sounds the beep once and also removes the row from the list.
    static_cast<DataBrowser::Item&>(*row).HandleNotification(*browser, DBx::kItemNotificationClear, nullptr);
    EXPECT_EQ(standin::BeepCount(), 1u);
    EXPECT_EQ(browser->NumItems(kDataBrowserItemAnyState, nullptr, false), 0u);
    EXPECT_EQ(row->use_count(), 1u) << "the list gave its hold back";

    // Open calls the row's Load exactly once.
    static_cast<DataBrowser::Item&>(*row).HandleNotification(*browser, DBx::kItemNotificationOpen, nullptr);
    EXPECT_EQ(row->loads, 1);
}

TEST_F(RowBase, ADraggedRowCarriesItsRowPartSenderOnly)
{
    trl::auto_retained<BuiltInRow> row(new BuiltInRow("r"));
    DragRef drag = nullptr;
    NewDrag(&drag);
    // The control's own step made the drag item.
    AddDragItemFlavor(drag, 1, 'test', nullptr, 0, 0);
    DragItemRef item = 1;
    // The item reference comes back unchanged. The flavor is sender-only, and its data is the
    // row's own pointer.
    EXPECT_TRUE(row->AddDragFlavors(*browser, drag, &item));
    EXPECT_EQ(item, DragItemRef(1));
    FlavorFlags flags = 0;
    ASSERT_EQ(GetFlavorFlags(drag, item, kRowFlavor, &flags), noErr);
    EXPECT_EQ(flags, FlavorFlags(flavorSenderOnly));
    const orbimenuItemMac* carried = nullptr;
    Size size = sizeof carried;
    ASSERT_EQ(GetFlavorData(drag, item, kRowFlavor, &carried, &size, 0), noErr);
    EXPECT_EQ(carried, static_cast<const orbimenuItemMac*>(row.get()));
    DisposeDrag(drag);
}

}
