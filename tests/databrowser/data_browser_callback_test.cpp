#include "framework_list_fixture.h"

#include <stdexcept>

namespace {

using DBx::DataBrowser;
using DBx::ItemNotificationType;
using DBx::PropertyIDType;
using PPx::SysCarbonEvent;
using standin::toolkit::BrowserItemData;

std::vector<std::string> events;

// The framework's earlier answers: item data for 'prev' only, a log of notifications.
struct Earlier : PPxAux::DataBrowserGetSetItemDataDoer, PPxAux::DataBrowserItemNotificationDoer,
                 PPxAux::DataBrowserAddDragItemDoer {
    OSStatus DoDataBrowserGetSetItemData(SysCarbonEvent&, ControlRef, DataBrowserItemID, DataBrowserPropertyID property,
        DataBrowserItemDataRef, Boolean, OSStatus& outStatus) override
    {
        outStatus = property == 'prev' && answers ? noErr : OSStatus(errDataBrowserPropertyNotSupported);
        return noErr;
    }
    bool answers = true;
    OSStatus DoDataBrowserItemNotification(SysCarbonEvent&, ControlRef, DataBrowserItemID,
        DataBrowserItemNotification message, DataBrowserItemDataRef) override
    {
        events.push_back("earlier " + std::to_string(message));
        return noErr;
    }
    OSStatus DoDataBrowserAddDragItem(SysCarbonEvent&, ControlRef, DragRef, DataBrowserItemID, DragItemRef& outRef,
        Boolean& outAdded) override
    {
        outRef = 5;
        outAdded = true;
        return noErr;
    }
    void InstallAll(EventTargetRef target)
    {
        PPxAux::DataBrowserGetSetItemDataDoer::Install(target);
        PPxAux::DataBrowserItemNotificationDoer::Install(target);
        PPxAux::DataBrowserAddDragItemDoer::Install(target);
    }
};

// A row that logs what it is asked and told; deleted by the list unless someone else holds it.
struct LoggedRow : DataBrowser::Item,
                   DBx::TextPropertyAccessor<'prev', true>,
                   DBx::TextPropertyAccessor<'thro', true>,
                   DBx::SpecificItemNotificationHandler<kDataBrowserItemRemoved>,
                   DBx::SpecificItemNotificationHandler<kDataBrowserItemDoubleClicked> {
    explicit LoggedRow(std::string rowName = "") : name(std::move(rowName)) {}
    ~LoggedRow() override { events.push_back(name + " deleted"); }
    CFStringRef CopyText(PropertyIDType<'prev'>, const DataBrowser&) const override
    {
        events.push_back(name + " asked");
        return standin::cf::CreateStringUtf8(name);
    }
    CFStringRef CopyText(PropertyIDType<'thro'>, const DataBrowser&) const override
    {
        throw std::runtime_error("Nil CF reference");
    }
    void HandleNotification(ItemNotificationType<kDataBrowserItemRemoved>, DataBrowser&, void*) override
    {
        events.push_back(name + " removed");
    }
    void HandleNotification(ItemNotificationType<kDataBrowserItemDoubleClicked>, DataBrowser&, void*) override
    {
        events.push_back(name + " double-clicked");
    }
    bool AddDragFlavors(DataBrowser&, DragRef, DragItemRef*) const override { return flavors; }
    void PostProcessDrag(DataBrowser&, DragRef, DragItemRef item, OSStatus) override
    {
        events.push_back(name + " post-processed " + std::to_string(item));
    }
    using Item::HandleNotification;
    std::string name;
    bool flavors = false;
};

struct HelpRow : DataBrowser::Item, DBx::TextPropertyAccessor<'help', true> {
    void HelpContent(PropertyIDType<'help'>, const DataBrowser&, HMContentRequest request, HMContentProvidedType*,
        HMHelpContentRec*) override
    {
        requests.push_back(request);
    }
    std::vector<HMContentRequest> requests;
};

struct Folder : DataBrowser::Container {
    void HandleNotification(ItemNotificationType<kDataBrowserContainerOpened>, DataBrowser&, void*) override {}
};

class DataBrowserCallback : public dbxtest::FrameworkList {
protected:
    void SetUp() override
    {
        FrameworkList::SetUp();
        events.clear();
        earlier.InstallAll(Target());
        browser = std::make_unique<DataBrowser>(control);
    }
    void TearDown() override
    {
        browser.reset();
        FrameworkList::TearDown();
    }
    void AddNow(DataBrowser::Item* row)
    {
        DataBrowser::Item* rows[] = { row };
        ASSERT_EQ(browser->AddItems(1, rows, nullptr, kDataBrowserItemsPreSorted), noErr);
    }

    Earlier earlier;
    std::unique_ptr<DataBrowser> browser;
};

TEST_F(DataBrowserCallback, EarlierAnswersComeFirstAndRowsLiveWithTheControl)
{
    auto* row = new LoggedRow("row");
    AddNow(row);
    EXPECT_EQ(row->use_count(), 1u);
    EXPECT_EQ(events, (std::vector<std::string> { "earlier 1" }));
    events.clear();

    // The earlier procedure answered: the row is not asked.
    BrowserItemData data;
    EXPECT_EQ(standin::toolkit::BrowserAskItemData(control, DataBrowser::IDOf(row), 'prev', &data, false), noErr);
    EXPECT_TRUE(events.empty());
    earlier.answers = false;
    EXPECT_EQ(standin::toolkit::BrowserAskItemData(control, DataBrowser::IDOf(row), 'prev', &data, false), noErr);
    EXPECT_EQ(events, std::vector<std::string> { "row asked" });
    EXPECT_EQ(dbxtest::Text(data.text), "row");
    EXPECT_EQ(standin::toolkit::BrowserAskItemData(control, DataBrowser::IDOf(row), 'none', &data, false),
        errDataBrowserPropertyNotSupported);

    // A row that nothing else holds goes right after its own handler for 2.
    events.clear();
    DataBrowser::Item* rows[] = { row };
    browser->RemoveItems(1, rows, nullptr, 0);
    EXPECT_EQ(events, (std::vector<std::string> { "earlier 2", "row removed", "row deleted" }));
}

TEST_F(DataBrowserCallback, ContainersHoldOncePerOpening)
{
    auto* folder = new Folder;
    AddNow(folder);
    for (int round = 0; round < 2; ++round) {
        browser->Open(folder, true);
        EXPECT_EQ(folder->use_count(), 2u);
        browser->Close(folder, true);
        EXPECT_EQ(folder->use_count(), 1u) << "still in the control";
    }
    DataBrowser::Item* rows[] = { folder };
    browser->RemoveItems(1, rows, nullptr, 0);
}

TEST_F(DataBrowserCallback, DoubleClickTellsEverySelectedRowOnce)
{
    std::vector<std::unique_ptr<dbxtest::Kept<LoggedRow>>> rows;
    for (const char* name : { "a", "b", "c", "d" }) {
        rows.push_back(std::make_unique<dbxtest::Kept<LoggedRow>>());
        rows.back()->name = name;
        AddNow(rows.back().get());
    }
    DataBrowser::Item* selected[] = { rows[0].get(), rows[1].get(), rows[2].get() };
    browser->Select(3, selected, kDataBrowserItemsAssign);
    events.clear();
    EXPECT_TRUE(standin::toolkit::BrowserClickRow(control, 1, 0, true));
    std::vector<std::string> told;
    for (auto& event : events)
        if (event.find("double") != std::string::npos)
            told.push_back(event);
    EXPECT_EQ(told, (std::vector<std::string> { "a double-clicked", "b double-clicked", "c double-clicked" }));
    browser.reset();
}

TEST_F(DataBrowserCallback, DragItemsCarryTheRowsOwnFlavour)
{
    dbxtest::Kept<LoggedRow> plain;
    plain.name = "plain";
    dbxtest::Kept<LoggedRow> flavoured;
    flavoured.name = "flavoured";
    flavoured.flavors = true;
    DragRef drag = nullptr;
    NewDrag(&drag);

    // No flavours of its own: no 'item', and the earlier answer stands.
    DragItemRef reference = 1;
    EXPECT_TRUE(standin::toolkit::BrowserAddDragItem(control, drag, DataBrowser::IDOf(&plain), &reference));
    UInt16 items = 0;
    CountDragItems(drag, &items);
    EXPECT_EQ(items, 0u);

    reference = 1;
    EXPECT_TRUE(standin::toolkit::BrowserAddDragItem(control, drag, DataBrowser::IDOf(&flavoured), &reference));
    EXPECT_EQ(reference, 5u) << "the earlier procedure named the drag item";
    DataBrowserItemID id = 0;
    Size size = sizeof id;
    ASSERT_EQ(GetFlavorData(drag, 5, DBx::kDBxItemFlavor, &id, &size, 0), noErr);
    EXPECT_EQ(id, DataBrowser::IDOf(&flavoured));
    FlavorFlags flags = 0;
    GetFlavorFlags(drag, 5, DBx::kDBxItemFlavor, &flags);
    EXPECT_EQ(flags, FlavorFlags(flavorNotSaved));

    // Post-processing reaches rows through 'item' only.
    AddDragItemFlavor(drag, 9, 'TEXT', "x", 1, 0);
    events.clear();
    standin::toolkit::BrowserPostProcessDrag(control, drag, noErr);
    EXPECT_EQ(events, (std::vector<std::string> { "flavoured post-processed 5" }));
    DisposeDrag(drag);
}

TEST_F(DataBrowserCallback, HelpDisposalReleasesStringsAndAsksTheRowForTheRest)
{
    HelpRow row;
    HMHelpContentRec record {};
    CFStringRef tag = standin::cf::CreateStringUtf8("tag");
    CFRetain(tag);
    record.content[0].contentType = kHMCFStringContent;
    record.content[0].u.tagCFString = tag;
    record.content[1].contentType = kHMNoContent;
    HMContentProvidedType provided = kHMContentNotProvided;
    const CFIndex before = CFGetRetainCount(tag);
    standin::toolkit::BrowserAskHelp(control, DataBrowser::IDOf(&row), 'help', kHMDisposeContent, &provided, &record);
    EXPECT_EQ(CFGetRetainCount(tag), before - 1);
    EXPECT_EQ(row.requests, std::vector<HMContentRequest> { kHMDisposeContent });
    standin::toolkit::BrowserAskHelp(control, DataBrowser::IDOf(&row), 'help', kHMSupplyContent, &provided, &record);
    EXPECT_EQ(row.requests, (std::vector<HMContentRequest> { kHMDisposeContent, kHMSupplyContent }));
    CFRelease(tag);
}

TEST_F(DataBrowserCallback, AFailingRowAnswersAsNoWrapperWould)
{
    dbxtest::Kept<LoggedRow> row;
    row.name = "row";
    BrowserItemData data;
    testing::internal::CaptureStderr();
    EXPECT_EQ(standin::toolkit::BrowserAskItemData(control, DataBrowser::IDOf(&row), 'thro', &data, false),
        errDataBrowserPropertyNotSupported);
    const std::string diagnostic = testing::internal::GetCapturedStderr();
    EXPECT_NE(diagnostic.find("Trelvo"), std::string::npos) << diagnostic;
    EXPECT_NE(diagnostic.find("Nil CF reference"), std::string::npos) << diagnostic;
}

TEST_F(DataBrowserCallback, LateCallbacksFindNoWrapperAndForwardNothing)
{
    dbxtest::Kept<LoggedRow> row;
    row.name = "row";
    browser.reset();
    events.clear();
    BrowserItemData data;
    EXPECT_EQ(standin::toolkit::BrowserAskItemData(control, DataBrowser::IDOf(&row), 'prev', &data, false),
        errDataBrowserPropertyNotSupported);
    EXPECT_FALSE(standin::toolkit::BrowserCompare(control, 1, 2, 'text'));
    standin::toolkit::BrowserNotify(control, DataBrowser::IDOf(&row), kDataBrowserItemRemoved, nullptr);
    DragItemRef reference = 0;
    EXPECT_FALSE(standin::toolkit::BrowserAddDragItem(control, nullptr, DataBrowser::IDOf(&row), &reference));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(row.use_count(), 1u);
}

TEST_F(DataBrowserCallback, RowStripesChangeOnlyWhenAsked)
{
    OptionBits attributes = 0;
    browser->AlternateRowStripes(true);
    DataBrowserGetAttributes(control, &attributes);
    EXPECT_TRUE(attributes & kDataBrowserAttributeListViewAlternatingRowColors);
    DataBrowserChangeAttributes(control, 0, kDataBrowserAttributeListViewAlternatingRowColors);
    browser->AlternateRowStripes(true);
    DataBrowserGetAttributes(control, &attributes);
    EXPECT_FALSE(attributes & kDataBrowserAttributeListViewAlternatingRowColors) << "already striped: nothing done";
    EXPECT_TRUE(browser->AlternateRowStripes());
    browser->AlternateRowStripes(false);
    EXPECT_FALSE(browser->AlternateRowStripes());
    // The replacement keeps the earlier procedures.
    events.clear();
    standin::toolkit::BrowserNotify(control, 0, kDataBrowserUserStateChanged, nullptr);
    EXPECT_EQ(events, std::vector<std::string> { "earlier 13" });
}

// A row with a custom column: it records the cell it is asked about and hits anywhere in it.
struct CustomRow : dbxtest::Kept<DataBrowser::Item>, DBx::GenericPropertyAccessor<unsigned char, 'cust'> {
    unsigned char GetProperty(PropertyIDType<'cust'>, const DataBrowser&, unsigned char*) const override { return 0; }
    bool HitTest(PropertyIDType<'cust'>, const DataBrowser&, const CGRect& cell, const CGRect& mouse) override
    {
        asked = cell;
        return CGRectIntersectsRect(cell, mouse);
    }
    DataBrowserTrackingResult Track(PropertyIDType<'cust'>, const DataBrowser&, const CGRect& cell, const CGPoint& start,
        UInt16) override
    {
        asked = cell;
        pressed = start;
        return kDataBrowserContentHit;
    }
    void DragRgn(PropertyIDType<'cust'>, const DataBrowser&, const CGRect& cell, RgnHandle region) override
    {
        const Rect bounds { SInt16(cell.origin.y), SInt16(cell.origin.x), SInt16(cell.origin.y + cell.size.height),
            SInt16(cell.origin.x + cell.size.width) };
        RectRgn(region, &bounds);
    }
    CGRect asked {};
    CGPoint pressed {};
};

TEST_F(DataBrowserCallback, CustomCellsAnswerThroughTheirRows)
{
    DataBrowserCustomCallbacks table { kDataBrowserLatestCustomCallbacks, {} };
    ASSERT_EQ(GetDataBrowserCustomCallbacks(control, &table), noErr);
    const auto& custom = table.u.v1;
    ASSERT_TRUE(custom.hitTestCallback && custom.trackingCallback && custom.dragRegionCallback);
    CustomRow row;
    CustomRow other;
    AddNow(&row);
    AddNow(&other);
    const DataBrowserItemID id = DataBrowser::IDOf(&row);
    const Rect cell { 20, 10, 36, 110 };
    const Rect inside { 25, 50, 26, 51 };
    const Rect outside { 0, 0, 1, 1 };
    EXPECT_TRUE(custom.hitTestCallback(control, id, 'cust', &cell, &inside));
    EXPECT_TRUE(CGRectEqualToRect(row.asked, CGRectMake(10, 20, 100, 16))) << "QuickDraw edges to x, y, width, height";
    EXPECT_FALSE(custom.hitTestCallback(control, id, 'cust', &cell, &outside));
    EXPECT_FALSE(custom.hitTestCallback(control, 0, 'cust', &cell, &inside)) << "no earlier procedure for the list";
    EXPECT_FALSE(custom.editTextCallback(control, id, 'cust', nullptr, nullptr, nullptr));

    RgnHandle region = NewRgn();
    custom.dragRegionCallback(control, id, 'cust', &cell, region);
    Rect outline {};
    GetRegionBounds(region, &outline);
    EXPECT_EQ(outline.left, 10);
    EXPECT_EQ(outline.bottom, 36);
    DisposeRgn(region);

    // A press that does not move selects the row only.
    browser->Select(&other, kDataBrowserItemsAssign);
    EXPECT_EQ(custom.trackingCallback(control, id, 'cust', &cell, Point { 25, 50 }, 0), kDataBrowserContentHit);
    EXPECT_EQ(row.pressed.x, 50);
    EXPECT_EQ(row.pressed.y, 25);
    EXPECT_EQ(standin::toolkit::BrowserSelection(control), std::vector<DataBrowserItemID> { id });
    // A column that nothing tracks hits nothing and selects nothing.
    browser->Select(&other, kDataBrowserItemsAssign);
    EXPECT_EQ(custom.trackingCallback(control, id, 'none', &cell, Point { 25, 50 }, 0), kDataBrowserNothingHit);
    EXPECT_EQ(standin::toolkit::BrowserSelection(control), std::vector<DataBrowserItemID> { DataBrowser::IDOf(&other) });
    browser.reset();
}

}
