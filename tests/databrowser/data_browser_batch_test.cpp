#include "browser_fixture.h"

namespace standin::toolkit {

// Lets gtest print a recorded add call in failure messages. It shows the container, the pre-sort
// property and only the count of items, so a mismatch in item IDs shows up as a difference in
// count or not at all.
void PrintTo(const BrowserAddCall& call, std::ostream* out)
{
    *out << "{container " << call.container << ", presort " << call.preSortProperty << ", " << call.items.size()
         << " items}";
}

}

namespace {

using DBx::DataBrowser;
using dbxtest::Notice;
using dbxtest::Notices;
using standin::toolkit::BrowserAddCall;
using standin::toolkit::BrowserAddCalls;

// A bare row with no behaviour of its own, used only to fill batches.
struct Row : DataBrowser::Item {};

struct Folder : DataBrowser::Container {
    // Overridden with an empty body, so opening this container adds nothing of its own.
    void HandleNotification(DBx::ItemNotificationType<kDataBrowserContainerOpened>, DataBrowser&, void*) override {}
};

// A row that, told it was added, queues another row into another container.
struct Spawner : DataBrowser::Item, DBx::SpecificItemNotificationHandler<kDataBrowserItemAdded> {
    // Runs while the batch holding this row is being handed to the control. The AddItems call here
    // therefore starts a new batch in the middle of a flush, which is the case the third test
    // checks.
    void HandleNotification(DBx::ItemNotificationType<kDataBrowserItemAdded>, DataBrowser& browser, void*) override
    {
        DataBrowser::Item* rows[] = { spawned };
        // Pre-sort 0 queues the spawned row rather than adding it at once.
        browser.AddItems(1, rows, into, 0);
    }
    DataBrowser::Item* spawned = nullptr;
    const DataBrowser::Item* into = nullptr;
};

// The item ID the control sees for a row, used to build the expected calls.
DataBrowserItemID ID(const DataBrowser::Item& row) { return DataBrowser::IDOf(&row); }

class DataBrowserBatch : public dbxtest::BrowserTest {
protected:
    // With the defaults this adds to the root with no pre-sort property, so the row is queued.
    // ASSERT_EQ stops the test at once if AddItems reports anything but noErr.
    void Add(DataBrowser::Item& row, const DataBrowser::Item* container = nullptr, DataBrowserPropertyID preSort = 0)
    {
        DataBrowser::Item* rows[] = { &row };
        ASSERT_EQ(browser->AddItems(1, rows, container, preSort), noErr);
    }
    // A fresh copy of every add call recorded for the fixture's control so far, oldest first.
    std::vector<BrowserAddCall> Calls() { return BrowserAddCalls(control); }

    dbxtest::Kept<Row> r1, r2, r3;
    dbxtest::Kept<Folder> folderA, folderB;
};

TEST_F(DataBrowserBatch, RowsAddedOneByOneReachTheControlInOneCall)
{
    Add(r1);
    Add(r2);
    Add(r3);
    // All three rows still wait in one root batch.
    EXPECT_TRUE(Calls().empty()) << "nothing before the next pass or a row operation";
    // Counting items is expected to flush the batch first. That makes the count 3 and leaves
    // exactly one call carrying the three IDs in the order they were added.
    EXPECT_EQ(browser->NumItems(kDataBrowserItemAnyState, nullptr, false), 3u);
    EXPECT_EQ(Calls(), (std::vector<BrowserAddCall> { { 0, 0, { ID(r1), ID(r2), ID(r3) } } }));

    // The next pass of the loop adds a batch by itself.
    Add(r1, &folderA);
    // No other row operation follows, so only the idle pass can send the single folderA row.
    standin::events::RunUntilIdle();
    ASSERT_EQ(Calls().size(), 2u);
    EXPECT_EQ(Calls()[1], (BrowserAddCall { ID(folderA), 0, { ID(r1) } }));
}

TEST_F(DataBrowserBatch, ABatchEndsWhenTheContainerChangesOrOrderIsKnown)
{
    // r1 and r2 share folderA and join one batch. r3's different container ends that batch, so
    // {r1, r2} goes to the control while r3 waits alone.
    Add(r1, &folderA);
    Add(r2, &folderA);
    Add(r3, &folderB);
    EXPECT_EQ(Calls(), (std::vector<BrowserAddCall> { { ID(folderA), 0, { ID(r1), ID(r2) } } }));
    // A pre-sorted add goes in at once, after the pending rows.
    Add(r1, nullptr, kDataBrowserItemsPreSorted);
    // The waiting folderB batch is sent ahead of the pre-sorted call, so three calls show in that
    // order.
    EXPECT_EQ(Calls(), (std::vector<BrowserAddCall> { { ID(folderA), 0, { ID(r1), ID(r2) } },
                           { ID(folderB), 0, { ID(r3) } }, { 0, kDataBrowserItemsPreSorted, { ID(r1) } } }));
    standin::events::RunUntilIdle();
    EXPECT_EQ(Calls().size(), 3u) << "no batch left behind";
}

// The batch flushed for a row may start another one: the row goes into its own container all the same.
TEST_F(DataBrowserBatch, RowsQueuedWhileABatchIsAddedStartTheirOwn)
{
    // The spawner queues r3 into folderB when it is told it was added.
    dbxtest::Kept<Spawner> spawner;
    spawner.spawned = &r3;
    spawner.into = &folderB;
    Add(spawner);
    // Adding r1 into folderA ends the root batch. Its flush tells the spawner, which starts a
    // folderB batch, and r1's own container change then sends {r3} before r1 waits. The idle pass
    // sends {r1} last.
    Add(r1, &folderA);
    standin::events::RunUntilIdle();
    EXPECT_EQ(Calls(), (std::vector<BrowserAddCall> { { 0, 0, { ID(spawner) } }, { ID(folderB), 0, { ID(r3) } },
                           { ID(folderA), 0, { ID(r1) } } }));
}

TEST_F(DataBrowserBatch, TheTargetAsContainerMergesWithTheRoot)
{
    // Pre-sorted, so folderA is already in the control before it can be made the target.
    Add(folderA, nullptr, kDataBrowserItemsPreSorted);
    ASSERT_EQ(browser->Target(&folderA), noErr);
    ASSERT_EQ(browser->Target(), ID(folderA));
    // Counts folderA's own call, so only the calls made after it are compared.
    const std::size_t before = Calls().size();
    Add(r1);
    Add(r2, &folderA);
    standin::events::RunUntilIdle();
    // One call holds both rows: an add into the target container is expected to batch with root
    // adds and go out with container 0.
    ASSERT_EQ(Calls().size(), before + 1);
    EXPECT_EQ(Calls().back(), (BrowserAddCall { 0, 0, { ID(r1), ID(r2) } }));
}

TEST_F(DataBrowserBatch, AContainerOpenedLaterOpensAfterItsQueuedChildren)
{
    // From here on, notifications the rows get are logged to Notices().
    RecordNotifications();
    Add(folderA, nullptr, kDataBrowserItemsPreSorted);
    // Drops folderA's own added notice so only the later ones are compared.
    Notices().clear();
    Add(r1, &folderA);
    Add(r2, &folderA);
    // Opened while r1 and r2 still wait. The open is expected to be held back until after the
    // batch, so nothing is told yet.
    browser->Open(&folderA, false);
    EXPECT_TRUE(Notices().empty());
    standin::events::RunUntilIdle();
    EXPECT_EQ(Notices(), (std::vector<Notice> { { ID(r1), kDataBrowserItemAdded }, { ID(r2), kDataBrowserItemAdded },
                             { ID(folderA), kDataBrowserContainerOpened } }));
    Notices().clear();
    // Closing reports closing first, then the removal of each child in order, then closed.
    browser->Close(&folderA, true);
    EXPECT_EQ(Notices(), (std::vector<Notice> { { ID(folderA), kDataBrowserContainerClosing },
                             { ID(r1), kDataBrowserItemRemoved }, { ID(r2), kDataBrowserItemRemoved },
                             { ID(folderA), kDataBrowserContainerClosed } }));
}

TEST_F(DataBrowserBatch, SelectingOneRowOnANeverEmptyListKeepsItsFlags)
{
    Add(r1);
    Add(r2);
    // A never-empty selection plus drag select. The check at the end of the block shows that
    // assigning a single row leaves both flags in place.
    const DataBrowserSelectionFlags flags = kDataBrowserNeverEmptySelectionSet | kDataBrowserDragSelect;
    SetDataBrowserSelectionFlags(control, flags);
    EXPECT_EQ(browser->Select(&r1, kDataBrowserItemsAssign), noErr);
    EXPECT_EQ(browser->Select(&r2, kDataBrowserItemsAssign), noErr);
    // Assigning r2 replaced r1, leaving exactly one selected row.
    EXPECT_EQ(standin::toolkit::BrowserSelection(control), std::vector { ID(r2) });
    DataBrowserSelectionFlags after = 0;
    GetDataBrowserSelectionFlags(control, &after);
    EXPECT_EQ(after, flags);
    EXPECT_EQ(browser->NumItems(kDataBrowserItemIsSelected, nullptr, false), 1u);
    // A list that may not be emptied keeps its last row selected.
    browser->Select(&r2, kDataBrowserItemsRemove);
    EXPECT_EQ(standin::toolkit::BrowserSelection(control), std::vector { ID(r2) });
    // Index 1 gives r2, so indexes count from 0 here. Index 5 is past the two rows and gives null.
    EXPECT_EQ((*browser)[1], &r2);
    EXPECT_EQ(browser->IndexOf(&r2), 1u);
    EXPECT_EQ((*browser)[5], nullptr);
}

TEST_F(DataBrowserBatch, ColumnHitByWalksTheColumnWidths)
{
    // Column edges fall at 0, 100 and 150. A hit is expected at x plus the horizontal scroll: with
    // scroll 30, x 75 maps to 105, which is in 'text', and x 120 maps to 150, which is past the
    // last column and gives 0.
    AddColumn('icon', 100);
    AddColumn('text', 50);
    EXPECT_EQ(browser->NumColumns(), 2u);
    EXPECT_EQ(browser->ColumnWidth('icon'), 100);
    struct Case {
        SInt16 x;
        UInt32 scrollLeft;
        DataBrowserPropertyID column;
    } cases[] = {
        { 0, 0, 'icon' }, { 99, 0, 'icon' }, { 100, 0, 'text' }, { 149, 0, 'text' }, { 150, 0, 0 }, { 500, 0, 0 },
        { 75, 30, 'text' }, { 120, 30, 0 },
    };
    for (const Case& c : cases) {
        SetDataBrowserScrollPosition(control, 0, c.scrollLeft);
        EXPECT_EQ(browser->ColumnHitBy(c.x), c.column) << "x " << c.x << " scrolled " << c.scrollLeft;
    }
}

TEST_F(DataBrowserBatch, HorizontalScrollBarOnlyWhileColumnsAreWiderThanTheList)
{
    AddColumn('icon', 100);
    AddColumn('text', 100);
    Boolean horizontal = true;
    Boolean vertical = false;
    SetDataBrowserHasScrollBars(control, true, true);
    // The columns total 200, less than the 300-wide list, so auto-hide turns the horizontal bar
    // off.
    browser->AutoHideHorizontalScrollBar(true);
    GetDataBrowserHasScrollBars(control, &horizontal, &vertical);
    EXPECT_FALSE(horizontal) << "300 wide, columns 200";
    EXPECT_TRUE(vertical);
    SetDataBrowserTableViewNamedColumnWidth(control, 'text', 250);
    // The columns now total 350, more than 300. The user-state notification makes the wrapper
    // measure again and show the bar.
    browser->HandleNotification(kDataBrowserUserStateChanged, nullptr);
    GetDataBrowserHasScrollBars(control, &horizontal, &vertical);
    EXPECT_TRUE(horizontal);
    EXPECT_TRUE(vertical);
    // Other messages leave it alone.
    SetDataBrowserTableViewNamedColumnWidth(control, 'text', 10);
    browser->HandleNotification(kDataBrowserSelectionSetChanged, nullptr);
    GetDataBrowserHasScrollBars(control, &horizontal, &vertical);
    EXPECT_TRUE(horizontal);
}

TEST_F(DataBrowserBatch, InstanceFindsTheLiveWrapperOnly)
{
    // Instance maps a control back to the wrapper that is live on it.
    EXPECT_EQ(DataBrowser::Instance(control), browser.get());
    ControlRef root = nullptr;
    GetRootControl(window, &root);
    EXPECT_EQ(DataBrowser::Instance(root), nullptr) << "not a data browser";
    EXPECT_EQ(DataBrowser::Instance(nullptr), nullptr);
    // Turning stripes on must not break that mapping.
    browser->AlternateRowStripes(true);
    EXPECT_EQ(DataBrowser::Instance(control), browser.get());
    browser.reset();
    EXPECT_EQ(DataBrowser::Instance(control), nullptr);

    // A batch whose wrapper went is still added; one whose control went is dropped.
    DataBrowser adopted(control);
    DataBrowser::Item* rows[] = { &r1, &r2 };
    adopted.AddItems(2, rows, nullptr, 0);
    // A newly created control is expected to start with no add calls, disabled, and sorted by item
    // identity.
    ControlRef other = DataBrowser::Create(root, Rect { 0, 0, 10, 10 }, kDataBrowserColumnView, false, false);
    EXPECT_EQ(standin::toolkit::BrowserAddCalls(other).size(), 0u);
    EXPECT_FALSE(IsControlEnabled(other));
    DataBrowserPropertyID sort = 0;
    GetDataBrowserSortProperty(other, &sort);
    EXPECT_EQ(sort, DataBrowserPropertyID(kDataBrowserItemSelfIdentityProperty));
    {
        // wrapped queues r3, then its control is disposed before the wrapper itself goes at the
        // end of the block. The check after the idle pass finds only the {r1, r2} call on control.
        DataBrowser wrapped(other);
        DataBrowser::Item* more[] = { &r3 };
        wrapped.AddItems(1, more, nullptr, 0);
        DisposeControl(other);
    }
    standin::events::RunUntilIdle();
    EXPECT_EQ(Calls(), (std::vector<BrowserAddCall> { { 0, 0, { ID(r1), ID(r2) } } }));
}

TEST_F(DataBrowserBatch, NullDBAnswersNothing)
{
    // The shared wrapper with no control: every query is expected to return null or zero, and
    // Select to fail.
    DataBrowser& none = DataBrowser::NullDB();
    EXPECT_EQ(none.GetControl(), nullptr);
    EXPECT_EQ(none.Target(), 0u);
    EXPECT_EQ(none.NumItems(kDataBrowserItemAnyState, nullptr, true), 0u);
    EXPECT_EQ(none.ColumnHitBy(10), 0u);
    EXPECT_EQ(none.SortProperty(), 0u);
    EXPECT_NE(none.Select(&r1, kDataBrowserItemsAssign), noErr);
}

}
