/*
 * Checks how data-browser rows react to notifications, share one reference count with model
 * objects, answer drag queries and act as containers. The notification test puts two SavingRow
 * items into the fixture's browser and broadcasts messages through NotifyItems. It expects only
 * the save message to reach each row's typed override, whether it is broadcast to all rows, to
 * selected rows only, or called directly with a runtime message code. The other tests call row
 * methods against DataBrowser::NullDB() and check the default answers of the Item and Container
 * bases.
 */
#include "browser_fixture.h"

#include "menus/retained.h"

namespace {

using DBx::DataBrowser;
using DBx::ItemNotificationType;
using dbxtest::BrowserTest;

// Handles 'save' but not 'dirt'.
struct SavingRow : DataBrowser::Item, DBx::SpecificItemNotificationHandler<DBx::kItemNotificationSave> {
    // Typed override for the save message only: it counts calls and keeps the data pointer, so the
    // test can see that NotifyItems hands its data argument through unchanged.
    void HandleNotification(ItemNotificationType<DBx::kItemNotificationSave>, DataBrowser&, void* data) override
    {
        ++saves;
        lastData = data;
    }
    using Item::HandleNotification;
    int saves = 0;
    void* lastData = nullptr;
};

using Rows = BrowserTest;

TEST_F(Rows, NotificationsReachOnlyRowsThatHandleThem)
{
    dbxtest::Kept<SavingRow> a;
    dbxtest::Kept<SavingRow> b;
    // AddItems takes a count and an array of base Item pointers, so both rows are passed as one
    // array.
    DataBrowser::Item* rows[] = { &a, &b };
    browser->AddItems(2, rows, nullptr, 0);
    int data = 0;
    // One unregistered code, the dirty message that SavingRow does not handle, and the save
    // message; each row should count 0, 0 and 1 save respectively.
    struct Case {
        DataBrowserItemNotification message;
        int saves;
    } cases[] = { { 'zzzz', 0 }, { DBx::kItemNotificationDirty, 0 }, { DBx::kItemNotificationSave, 1 } };
    for (const Case& c : cases) {
        // Reset before each case so the expected count applies to that message alone, not a
        // running total.
        a.saves = b.saves = 0;
        // NotifyItems reports noErr even when no row handles the message.
        EXPECT_EQ(browser->NotifyItems(kDataBrowserItemAnyState, c.message, &data, nullptr, false), noErr);
        EXPECT_EQ(a.saves, c.saves) << c.message;
        EXPECT_EQ(b.saves, c.saves) << c.message;
    }
    // Only the save case reached the override, so the pointer left here is the one passed with
    // that message.
    EXPECT_EQ(a.lastData, &data);

    // Selected rows only, and a direct call.
    browser->Select(&b, kDataBrowserItemsAssign);
    a.saves = b.saves = 0;
    // With kDataBrowserItemIsSelected the message goes only to b, which the Select call just made
    // the whole selection.
    browser->NotifyItems(kDataBrowserItemIsSelected, DBx::kItemNotificationSave, nullptr, nullptr, false);
    EXPECT_EQ(a.saves, 0);
    EXPECT_EQ(b.saves, 1);
    // A runtime message code sent through the base Item reference is still routed to the typed
    // save override.
    static_cast<DataBrowser::Item&>(a).HandleNotification(*browser, DBx::kItemNotificationSave, nullptr);
    EXPECT_EQ(a.saves, 1);
    // The dispatcher's table is expected to route the unregistered code to the base handler
    // method, which is why the unknown message produced no saves.
    EXPECT_EQ(DBx::notificationTable()['zzzz'].proc, &DBx::ItemNotificationDispatcher::BaseNotificationHandlerMethod);
}

// A model object that is also a list row: one count for both.
int modelRowsDeleted = 0;
// Virtual inheritance of trl::retained, together with virtual inheritance of DataBrowser::Item in
// ModelRow, is what the test relies on to give both paths one shared retained subobject.
struct ModelThing : virtual trl::retained {};
struct ModelRow : ModelThing, virtual DataBrowser::Item {
    // Counts destructions, so the test can see exactly when the shared count reaches zero.
    ~ModelRow() override { ++modelRowsDeleted; }
};

TEST_F(Rows, AModelRowHasOneCountForTheModelAndTheList)
{
    // The counter is a namespace-scope global, so it is reset before this test uses it.
    modelRowsDeleted = 0;
    auto* row = new ModelRow;
    {
        trl::auto_retained<ModelThing> model(row);
        // While the model holder is the only owner, the count is 1.
        EXPECT_EQ(row->use_count(), 1u);
        // The list's hold, as its callbacks take it, goes to the same count.
        DBx::RetainedObject& listSide = *row;
        // A hold taken through the list's RetainedObject view raises the same count, to 2.
        listSide.take_hold();
        EXPECT_EQ(row->use_count(), 2u);
        // The two upcasts reach the same trl::retained address, so there is only one count to
        // share.
        EXPECT_EQ(static_cast<const trl::retained*>(static_cast<ModelThing*>(row)),
            static_cast<const trl::retained*>(&listSide));
        // Giving up the hold brings the count back to 1, so nothing is deleted yet.
        listSide.give_up_hold();
        EXPECT_EQ(modelRowsDeleted, 0);
        // This hold outlives the model holder, standing for the list keeping the row.
        listSide.take_hold();
    }
    // When the auto_retained goes out of scope it gives up its hold, which leaves only the list's
    // hold.
    EXPECT_EQ(modelRowsDeleted, 0) << "the list still holds it";
    // The last hold is given up, the count reaches zero, and the destructor runs exactly once.
    static_cast<DBx::RetainedObject&>(*row).give_up_hold();
    EXPECT_EQ(modelRowsDeleted, 1);
}

struct DropRow : DataBrowser::Item {
    // Records every drag item it is asked about and accepts only the item whose reference is 1;
    // asked is mutable because this method is const.
    bool AcceptDragItem(DataBrowser&, DragRef, DragItemRef item) const override
    {
        asked.push_back(item);
        return item == 1;
    }
    using Item::AcceptDragItem;
    mutable std::vector<DragItemRef> asked;
};

TEST_F(Rows, DragOperationsAskEveryDragItem)
{
    DropRow row;
    DragRef drag = nullptr;
    NewDrag(&drag);
    // Three drag items, referenced 1, 2 and 3, each carrying a one-byte 'TEXT' flavour.
    for (DragItemRef item : { 1, 2, 3 })
        AddDragItemFlavor(drag, item, 'TEXT', "x", 1, 0);
    // The two-argument overload, made visible by the using-declaration, returns true because item
    // 1 was accepted.
    EXPECT_TRUE(row.AcceptDragItem(DataBrowser::NullDB(), drag));
    EXPECT_EQ(row.asked, (std::vector<DragItemRef> { 1, 2, 3 })) << "asked on after the first said yes";
    // The default ReceiveDragItem of Item answers false.
    EXPECT_FALSE(static_cast<DataBrowser::Item&>(row).ReceiveDragItem(DataBrowser::NullDB(), drag));

    // By default a row adds no flavour and leaves the item reference as it was.
    DragItemRef item = 77;
    EXPECT_FALSE(row.AddDragFlavors(DataBrowser::NullDB(), drag, &item));
    EXPECT_EQ(item, 77u);
    DisposeDrag(drag);

    // A drag with no items gives no per-item calls and an overall false.
    DragRef empty = nullptr;
    NewDrag(&empty);
    row.asked.clear();
    EXPECT_FALSE(row.AcceptDragItem(DataBrowser::NullDB(), empty));
    EXPECT_TRUE(row.asked.empty());
    DisposeDrag(empty);
}

struct Folder : DataBrowser::Container {
    // Typed override for the container-opened message; it only counts calls.
    void HandleNotification(ItemNotificationType<kDataBrowserContainerOpened>, DataBrowser&, void*) override { ++opened; }
    using Container::HandleNotification;
    int opened = 0;
};

TEST_F(Rows, AContainerSaysSoAndHandlesOpening)
{
    Folder folder;
    standin::toolkit::BrowserItemData data;
    // A Container answers the is-container property with noErr and a true boolean, without any
    // override.
    EXPECT_EQ(folder.GetData(DataBrowser::NullDB(), kDataBrowserItemIsContainerProperty, &data), noErr);
    EXPECT_TRUE(data.boolean);
    // The runtime message code reaches the typed container-opened override.
    static_cast<DataBrowser::Item&>(folder).HandleNotification(DataBrowser::NullDB(), kDataBrowserContainerOpened, nullptr);
    EXPECT_EQ(folder.opened, 1);
    // The default Edit of a Container refuses the edit.
    EXPECT_FALSE(folder.Edit(DataBrowser::NullDB(), 'text', nullptr, nullptr, nullptr));
}

}
