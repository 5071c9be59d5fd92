/*
 * Tests how the DataBrowser wrapper takes over a control's callbacks without shutting out handlers
 * installed before it. SetUp installs the Earlier handlers on the control's event target and only
 * then creates the wrapper, so Earlier gets the first answer for item data, notifications and drag
 * items. Rows answer whatever Earlier leaves open: text properties, notifications, drag flavours,
 * help content and custom cells. The global events log, written by Earlier and LoggedRow, records
 * that order. Further tests check row lifetime through use counts, drags started from custom and
 * text cells, the drawing helpers, and the pixels of rendered selection bands and cells.
 */
#include "framework_list_fixture.h"

#include "databrowser/DBxDrawing.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace {

using DBx::DataBrowser;
using DBx::ItemNotificationType;
using DBx::PropertyIDType;
using PPx::SysCarbonEvent;
using standin::toolkit::BrowserItemData;

// Shared by every test here; SetUp clears it before each test.
std::vector<std::string> events;

// An image's pixels as 8-bit RGBA rows, top row first.
struct Pixels {
    // The buffer is sized before the bitmap context is made because width and height are declared
    // before rgba, so they are set first. Drawing the image into a premultiplied RGBA context of
    // the same size copies it pixel for pixel.
    explicit Pixels(CGImageRef image) : width(CGImageGetWidth(image)), height(CGImageGetHeight(image)), rgba(width * height * 4)
    {
        CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
        CGContextRef canvas = CGBitmapContextCreate(rgba.data(), width, height, 8, width * 4, rgb,
            kCGImageAlphaPremultipliedLast);
        CGContextDrawImage(canvas, CGRectMake(0, 0, width, height), image);
        CGContextRelease(canvas);
        CGColorSpaceRelease(rgb);
    }
    // Four bytes per pixel. In a 40-wide image, x 2 and y 1 start at (1 * 40 + 2) * 4 = 168.
    const unsigned char* At(std::size_t x, std::size_t y) const { return &rgba[(y * width + x) * 4]; }
    std::size_t width, height;
    std::vector<unsigned char> rgba;
};

// The framework's earlier answers: item data for 'prev' only, a log of notifications.
struct Earlier : PPxAux::DataBrowserGetSetItemDataDoer, PPxAux::DataBrowserItemNotificationDoer,
                 PPxAux::DataBrowserAddDragItemDoer {
    // The handler itself always returns noErr. Its answer goes out through outStatus: noErr for
    // 'prev' while answers is set, and property-not-supported otherwise, which lets the row be
    // asked.
    OSStatus DoDataBrowserGetSetItemData(SysCarbonEvent&, ControlRef, DataBrowserItemID, DataBrowserPropertyID property,
        DataBrowserItemDataRef, Boolean, OSStatus& outStatus) override
    {
        outStatus = property == 'prev' && answers ? noErr : OSStatus(errDataBrowserPropertyNotSupported);
        return noErr;
    }
    bool answers = true;
    bool itemPerRow = false; // drag item references: the row's ID, or 5 for every row
    OSStatus DoDataBrowserItemNotification(SysCarbonEvent&, ControlRef, DataBrowserItemID,
        DataBrowserItemNotification message, DataBrowserItemDataRef) override
    {
        // Logs the raw message number. The tests expect 1 after an add, 2 after a removal and 13
        // for a user state change.
        events.push_back("earlier " + std::to_string(message));
        return noErr;
    }
    OSStatus DoDataBrowserAddDragItem(SysCarbonEvent&, ControlRef, DragRef, DataBrowserItemID item, DragItemRef& outRef,
        Boolean& outAdded) override
    {
        // With itemPerRow, the item ID itself becomes the drag item reference, which is how the
        // drag tests find each row.
        outRef = itemPerRow ? DragItemRef(item) : 5;
        outAdded = true;
        return noErr;
    }
    // Each base installs its own handler on the same target.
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
    // Rows wrapped in Kept are built with no name and named afterwards.
    explicit LoggedRow(std::string rowName = "") : name(std::move(rowName)) {}
    // Logs the deletion, so tests can see when the list deletes a row it owns.
    ~LoggedRow() override { events.push_back(name + " deleted"); }
    CFStringRef CopyText(PropertyIDType<'prev'>, const DataBrowser&) const override
    {
        events.push_back(name + " asked");
        return standin::cf::CreateStringUtf8(name);
    }
    CFStringRef CopyText(PropertyIDType<'thro'>, const DataBrowser&) const override
    {
        // Throws, so a test can check that a failing row is reported on stderr and answered as
        // unsupported.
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
    // Whether the row claims drag flavours of its own. With false, no drag item is made for it.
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
    using DataBrowser::Item::HelpContent;
    // Records each help request kind so a test can check what reached the row.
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
        // The order matters: the handlers must be on the target before the wrapper is created for
        // them to answer first.
        FrameworkList::SetUp();
        events.clear();
        earlier.InstallAll(Target());
        browser = std::make_unique<DataBrowser>(control);
    }
    void TearDown() override
    {
        // The wrapper goes before the fixture tears down the control.
        browser.reset();
        FrameworkList::TearDown();
    }
    // One column of rows 20 high, whose drag items are named by their rows.
    void DraggableColumn(DataBrowserPropertyID property, DataBrowserPropertyType type)
    {
        // A single appended column at least 120 wide with 20-high rows. Setting itemPerRow makes
        // drag item references equal row IDs.
        DataBrowserListViewColumnDesc column {};
        column.propertyDesc = { property, type, 0 };
        column.headerBtnDesc.minimumWidth = 120;
        AddDataBrowserListViewColumn(control, &column, kDataBrowserListViewAppendColumn);
        SetDataBrowserTableViewRowHeight(control, 20);
        earlier.itemPerRow = true;
    }
    void AddNow(DataBrowser::Item* row)
    {
        DataBrowser::Item* rows[] = { row };
        // Pre-sorted, so the row is in the control when this returns rather than waiting in a
        // batch.
        ASSERT_EQ(browser->AddItems(1, rows, nullptr, kDataBrowserItemsPreSorted), noErr);
    }

    Earlier earlier;
    std::unique_ptr<DataBrowser> browser;
};

TEST_F(DataBrowserCallback, EarlierAnswersComeFirstAndRowsLiveWithTheControl)
{
    // Held only by the list once added, as the use count of 1 shows, so removing it deletes it.
    auto* row = new LoggedRow("row");
    AddNow(row);
    EXPECT_EQ(row->use_count(), 1u);
    EXPECT_EQ(events, (std::vector<std::string> { "earlier 1" }));
    events.clear();

    // The earlier procedure answered: the row is not asked.
    BrowserItemData data;
    // Earlier answers 'prev', so the row's CopyText is never called and nothing is logged.
    EXPECT_EQ(standin::toolkit::BrowserAskItemData(control, DataBrowser::IDOf(row), 'prev', &data, false), noErr);
    EXPECT_TRUE(events.empty());
    earlier.answers = false;
    EXPECT_EQ(standin::toolkit::BrowserAskItemData(control, DataBrowser::IDOf(row), 'prev', &data, false), noErr);
    EXPECT_EQ(events, std::vector<std::string> { "row asked" });
    EXPECT_EQ(dbxtest::Text(data.text), "row");
    // Neither Earlier nor the row knows 'none', so the status reaches the caller.
    EXPECT_EQ(standin::toolkit::BrowserAskItemData(control, DataBrowser::IDOf(row), 'none', &data, false),
        errDataBrowserPropertyNotSupported);

    // A row that nothing else holds goes right after its own handler for 2.
    events.clear();
    DataBrowser::Item* rows[] = { row };
    // Expected order: Earlier's removed message, then the row's own handler, then the deletion.
    browser->RemoveItems(1, rows, nullptr, 0);
    EXPECT_EQ(events, (std::vector<std::string> { "earlier 2", "row removed", "row deleted" }));
}

TEST_F(DataBrowserCallback, ContainersHoldOncePerOpening)
{
    // Each Open is expected to take one hold and each Close to give it back. Two rounds show the
    // count does not creep up.
    auto* folder = new Folder;
    AddNow(folder);
    for (int round = 0; round < 2; ++round) {
        browser->Open(folder, true);
        EXPECT_EQ(folder->use_count(), 2u);
        browser->Close(folder, true);
        EXPECT_EQ(folder->use_count(), 1u) << "still in the control";
    }
    DataBrowser::Item* rows[] = { folder };
    // Removing the last hold deletes the folder.
    browser->RemoveItems(1, rows, nullptr, 0);
}

TEST_F(DataBrowserCallback, DoubleClickTellsEverySelectedRowOnce)
{
    // Kept rows owned by the vector, so the list never deletes them.
    std::vector<std::unique_ptr<dbxtest::Kept<LoggedRow>>> rows;
    for (const char* name : { "a", "b", "c", "d" }) {
        rows.push_back(std::make_unique<dbxtest::Kept<LoggedRow>>());
        rows.back()->name = name;
        AddNow(rows.back().get());
    }
    DataBrowser::Item* selected[] = { rows[0].get(), rows[1].get(), rows[2].get() };
    browser->Select(3, selected, kDataBrowserItemsAssign);
    events.clear();
    // Only the lines that mention double clicks are compared. Each of the three selected rows is
    // expected once, in order, and the unselected d not at all.
    EXPECT_TRUE(standin::toolkit::BrowserClickRow(control, 1, 0, true));
    std::vector<std::string> told;
    for (auto& event : events)
        if (event.find("double") != std::string::npos)
            told.push_back(event);
    EXPECT_EQ(told, (std::vector<std::string> { "a double-clicked", "b double-clicked", "c double-clicked" }));
    // Dropped here so the wrapper goes while the local rows still exist.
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
    // Returns true, but the plain row makes no drag item, so the count stays 0.
    EXPECT_TRUE(standin::toolkit::BrowserAddDragItem(control, drag, DataBrowser::IDOf(&plain), &reference));
    UInt16 items = 0;
    CountDragItems(drag, &items);
    EXPECT_EQ(items, 0u);

    reference = 1;
    EXPECT_TRUE(standin::toolkit::BrowserAddDragItem(control, drag, DataBrowser::IDOf(&flavoured), &reference));
    // itemPerRow is false, so Earlier returns 5 and that reference is kept.
    EXPECT_EQ(reference, 5u) << "the earlier procedure named the drag item";
    DataBrowserItemID id = 0;
    Size size = sizeof id;
    // The 'item' flavour on drag item 5 holds the row's ID and is marked as not saved.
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
    // The extra retain keeps the string alive across disposal, so the count can be read after it.
    CFRetain(tag);
    record.content[0].contentType = kHMCFStringContent;
    record.content[0].u.tagCFString = tag;
    record.content[1].contentType = kHMNoContent;
    HMContentProvidedType provided = kHMContentNotProvided;
    const CFIndex before = CFGetRetainCount(tag);
    // Disposal is expected to release the CF string content once and still pass the request on to
    // the row.
    standin::toolkit::BrowserAskHelp(control, DataBrowser::IDOf(&row), 'help', kHMDisposeContent, &provided, &record);
    EXPECT_EQ(CFGetRetainCount(tag), before - 1);
    EXPECT_EQ(row.requests, std::vector<HMContentRequest> { kHMDisposeContent });
    // A supply request also reaches the row.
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
    // The throw from CopyText is caught. The caller gets property-not-supported and the message is
    // written to stderr.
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
    // With no wrapper left, every callback below is expected to return not handled. Nothing is
    // logged, not even by Earlier, and the row gains no hold.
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
    // Cleared directly on the control, so the wrapper's own record still says striped and the next
    // call changes nothing.
    DataBrowserChangeAttributes(control, 0, kDataBrowserAttributeListViewAlternatingRowColors);
    browser->AlternateRowStripes(true);
    DataBrowserGetAttributes(control, &attributes);
    EXPECT_FALSE(attributes & kDataBrowserAttributeListViewAlternatingRowColors) << "already striped: nothing done";
    EXPECT_TRUE(browser->AlternateRowStripes());
    browser->AlternateRowStripes(false);
    EXPECT_FALSE(browser->AlternateRowStripes());
    // The replacement keeps the earlier procedures.
    events.clear();
    // The callbacks set up for stripes still pass notifications on to Earlier; 13 is the user
    // state change.
    standin::toolkit::BrowserNotify(control, 0, kDataBrowserUserStateChanged, nullptr);
    EXPECT_EQ(events, std::vector<std::string> { "earlier 13" });

    // Without the attribute call the control's stripes stay as they are, either way.
    standin::toolkit::ReportRunTimeLookupsMissing(true);
    browser->AlternateRowStripes(true);
    EXPECT_TRUE(browser->AlternateRowStripes());
    DataBrowserGetAttributes(control, &attributes);
    EXPECT_FALSE(attributes & kDataBrowserAttributeListViewAlternatingRowColors);
    const Rect bounds { 0, 0, 50, 50 };
    ControlRef striped = nullptr;
    // A list that already has stripes, adopted while the lookup is missing, is expected to keep
    // them.
    CreateDataBrowserControl(window, &bounds, kDataBrowserListView, &striped);
    DataBrowserChangeAttributes(striped, kDataBrowserAttributeListViewAlternatingRowColors, 0);
    auto adopted = std::make_unique<DataBrowser>(striped);
    standin::toolkit::ReportRunTimeLookupsMissing(false);
    DataBrowserGetAttributes(striped, &attributes);
    EXPECT_TRUE(attributes & kDataBrowserAttributeListViewAlternatingRowColors) << "left as it was";
    // Adopted again with the lookup available, a plain wrapper turns them off.
    adopted = std::make_unique<DataBrowser>(striped);
    DataBrowserGetAttributes(striped, &attributes);
    EXPECT_FALSE(attributes & kDataBrowserAttributeListViewAlternatingRowColors) << "a plain wrapper clears them";
}

// A row with a custom column: it records the cell it is asked about and hits anywhere in it.
struct CustomRow : dbxtest::Kept<DataBrowser::Item>, DBx::GenericPropertyAccessor<unsigned char, 'cust'> {
    using DataBrowser::Item::DragRgn;
    using DataBrowser::Item::GetProperty;
    unsigned char GetProperty(PropertyIDType<'cust'>, const DataBrowser&, unsigned char*) const override { return 0; }
    // Keeps the cell it was given and hits anywhere the mouse rectangle overlaps it.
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
        // The cell back into a QuickDraw Rect, ordered top, left, bottom, right, to outline the
        // drag region.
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
    // The custom callbacks the wrapper set on the control, called here directly.
    ASSERT_EQ(GetDataBrowserCustomCallbacks(control, &table), noErr);
    const auto& custom = table.u.v1;
    ASSERT_TRUE(custom.hitTestCallback && custom.trackingCallback && custom.dragRegionCallback);
    CustomRow row;
    CustomRow other;
    AddNow(&row);
    AddNow(&other);
    const DataBrowserItemID id = DataBrowser::IDOf(&row);
    // QuickDraw order: top 20, left 10, bottom 36, right 110, which the row receives as x 10, y
    // 20, width 100, height 16.
    const Rect cell { 20, 10, 36, 110 };
    const Rect inside { 25, 50, 26, 51 };
    const Rect outside { 0, 0, 1, 1 };
    EXPECT_TRUE(custom.hitTestCallback(control, id, 'cust', &cell, &inside));
    EXPECT_TRUE(CGRectEqualToRect(row.asked, CGRectMake(10, 20, 100, 16))) << "QuickDraw edges to x, y, width, height";
    EXPECT_FALSE(custom.hitTestCallback(control, id, 'cust', &cell, &outside));
    // Item 0 names no row and no earlier handler answers, so the hit test fails.
    EXPECT_FALSE(custom.hitTestCallback(control, 0, 'cust', &cell, &inside)) << "no earlier procedure for the list";
    EXPECT_FALSE(custom.editTextCallback(control, id, 'cust', nullptr, nullptr, nullptr));

    RgnHandle region = NewRgn();
    // The region is expected to match the cell: left 10, bottom 36.
    custom.dragRegionCallback(control, id, 'cust', &cell, region);
    Rect outline {};
    GetRegionBounds(region, &outline);
    EXPECT_EQ(outline.left, 10);
    EXPECT_EQ(outline.bottom, 36);
    DisposeRgn(region);

    // A press that does not move selects the row only. The control hands the start in window
    // coordinates; the row gets it where its cell is, in the list's (placed at 10, 10).
    browser->Select(&other, kDataBrowserItemsAssign);
    // The start point is v 25, h 50 in window coordinates. Taking away the list's place at 10, 10
    // gives the row x 40, y 15.
    EXPECT_EQ(custom.trackingCallback(control, id, 'cust', &cell, Point { 25, 50 }, 0), kDataBrowserContentHit);
    EXPECT_EQ(row.pressed.x, 40);
    EXPECT_EQ(row.pressed.y, 15);
    // A press that does not move replaces the selection with the pressed row.
    EXPECT_EQ(standin::toolkit::BrowserSelection(control), std::vector<DataBrowserItemID> { id });
    // A column that nothing tracks hits nothing and selects nothing.
    browser->Select(&other, kDataBrowserItemsAssign);
    // 'none' has no tracking row, so nothing is hit and the selection of other stays.
    EXPECT_EQ(custom.trackingCallback(control, id, 'none', &cell, Point { 25, 50 }, 0), kDataBrowserNothingHit);
    EXPECT_EQ(standin::toolkit::BrowserSelection(control), std::vector<DataBrowserItemID> { DataBrowser::IDOf(&other) });
    browser.reset();
}

// A custom row that joins the drag with its own flavour; selecting it selects its partner too.
struct DraggedRow : CustomRow, DBx::SpecificItemNotificationHandler<kDataBrowserItemSelected> {
    // Always claims flavours, so every dragged row adds an 'item' flavour.
    bool AddDragFlavors(DataBrowser&, DragRef, DragItemRef*) const override { return true; }
    void HandleNotification(ItemNotificationType<kDataBrowserItemSelected>, DataBrowser& list, void*) override
    {
        // The check stops the add from being repeated while the partner is already selected.
        if (partner && !IsDataBrowserItemSelected(list.GetControl(), DataBrowser::IDOf(partner)))
            list.Select(partner, kDataBrowserItemsAdd);
    }
    using Item::HandleNotification;
    DataBrowser::Item* partner = nullptr;
};

// A view beside the list that takes every drop and keeps what it saw.
struct DropTarget {
    // On drag enter it says it would accept the drop. On receive it counts the drop, collects the
    // row ID from each drag item that carries 'item' (items count from 1), and keeps the drag
    // image, retained, and its offset.
    static OSStatus Handle(EventHandlerCallRef, EventRef event, void* data)
    {
        auto* target = static_cast<DropTarget*>(data);
        DragRef drag = nullptr;
        GetEventParameter(event, kEventParamDragRef, typeDragRef, nullptr, sizeof drag, nullptr, &drag);
        if (GetEventKind(event) == kEventControlDragEnter) {
            const Boolean yes = true;
            SetEventParameter(event, kEventParamControlWouldAcceptDrop, typeBoolean, sizeof yes, &yes);
        } else if (GetEventKind(event) == kEventControlDragReceive) {
            ++target->drops;
            UInt16 count = 0;
            CountDragItems(drag, &count);
            for (UInt16 index = 1; index <= count; ++index) {
                DragItemRef reference = 0;
                GetDragItemReferenceNumber(drag, index, &reference);
                DataBrowserItemID id = 0;
                Size size = sizeof id;
                if (GetFlavorData(drag, reference, DBx::kDBxItemFlavor, &id, &size, 0) == noErr)
                    target->rows.push_back(id);
            }
            if (CGImageRef image = standin::toolkit::SettingsOfDrag(drag)->image)
                target->image = CGImageRetain(image);
            target->imageOffset = standin::toolkit::SettingsOfDrag(drag)->imageOffset;
        }
        return noErr;
    }
    ~DropTarget()
    {
        // Releases the retain taken when the image was stored.
        if (image)
            CGImageRelease(image);
    }
    int drops = 0;
    std::vector<DataBrowserItemID> rows;
    CGImageRef image = nullptr;
    HIPoint imageOffset {};
};

TEST_F(DataBrowserCallback, APressThatMovesDragsTheSelectedRowsWithTheirPartOfTheListsPicture)
{
    // Selecting first also selects second through its partner, so any drag from first should carry
    // both.
    DraggableColumn('cust', kDataBrowserCustomType);
    DraggedRow first, second, third;
    first.partner = &second;
    for (DraggedRow* row : { &first, &second, &third })
        AddNow(row);
    ShowWindow(window);
    // Automatic drag tracking lets the drag reach the pane's drop handlers.
    SetAutomaticControlDragTrackingEnabledForWindow(window, true);
    DropTarget target;
    ControlRef pane = standin::toolkit::NewView(window, { kControlKindSignatureApple, kControlKindUserPane },
        CGRectMake(10, 250, 200, 40));
    SetControlDragTrackingEnabled(pane, true);
    const EventTypeSpec kinds[] { { kEventClassControl, kEventControlDragEnter },
        { kEventClassControl, kEventControlDragReceive } };
    InstallEventHandler(GetControlEventTarget(pane), DropTarget::Handle, 2, kinds, &target, nullptr);
    Rect window {};
    GetWindowBounds(this->window, kWindowGlobalPortRgn, &window);
    // The pane covers y 250 to 290 and x 10 to 210 in the window, so 270 down and 100 across is
    // inside it, in global coordinates.
    const Point overPane { SInt16(window.top + 270), SInt16(window.left + 100) };

    // With the press not convertible to an event record: no drag, the selection back, a content hit.
    const std::vector<DataBrowserItemID> both { DataBrowser::IDOf(&first), DataBrowser::IDOf(&second) };
    DataBrowserCustomCallbacks table { kDataBrowserLatestCustomCallbacks, {} };
    GetDataBrowserCustomCallbacks(control, &table);
    Rect cell {};
    GetDataBrowserItemPartBounds(control, DataBrowser::IDOf(&first), 'cust', 0, &cell);
    // With conversion refused no drag can start. The queued steps are played anyway, and the press
    // is expected to end as a content hit with first and its partner selected.
    standin::toolkit::RefuseEventRecordConversion(true);
    standin::toolkit::QueueMouseSteps({ { kMouseTrackingMouseDragged, overPane }, { kMouseTrackingMouseUp, overPane } });
    const Point start { SInt16(cell.top + 15), SInt16(cell.left + 5) };
    EXPECT_EQ(table.u.v1.trackingCallback(control, DataBrowser::IDOf(&first), 'cust', &cell, start, 0),
        kDataBrowserContentHit);
    standin::toolkit::RefuseEventRecordConversion(false);
    standin::toolkit::ClearMouseSteps();
    EXPECT_EQ(target.drops, 0);
    auto selection = standin::toolkit::BrowserSelection(control);
    std::sort(selection.begin(), selection.end());
    auto sortedBoth = both;
    std::sort(sortedBoth.begin(), sortedBoth.end());
    EXPECT_EQ(selection, sortedBoth);

    // Pressed on the first row's custom cell and moved onto the pane: one drag with both rows.
    const DataBrowserItemID onlyThird[] = { DataBrowser::IDOf(&third) };
    // Only third is selected before the press, so the drag's contents come from the press
    // selecting first and its partner.
    SetDataBrowserSelectedItems(control, 1, onlyThird, kDataBrowserItemsAssign);
    standin::toolkit::QueueMouseSteps({ { kMouseTrackingMouseDragged, overPane }, { kMouseTrackingMouseUp, overPane } });
    ASSERT_TRUE(standin::toolkit::BrowserPressCell(control, 0, 0, 0));
    ASSERT_EQ(target.drops, 1);
    auto dragged = target.rows;
    std::sort(dragged.begin(), dragged.end());
    EXPECT_EQ(dragged, sortedBoth) << "'item' for each selected row";
    ASSERT_NE(target.image, nullptr);
    // The picture is the list's: the press (the cell's centre) keeps its spot on it, wherever the
    // list stands in the window.
    EXPECT_EQ(target.imageOffset.x, -(cell.left + cell.right) / 2);
    EXPECT_EQ(target.imageOffset.y, -(cell.top + cell.bottom) / 2);

    // Kept on disk under the snapshot directory for inspection; the directory is created first.
    std::filesystem::create_directories(DATABROWSER_SNAPSHOTS);
    EXPECT_TRUE(standin::graphics::WritePNGFile(target.image, DATABROWSER_SNAPSHOTS "/list-drag-image.png"));

    // The image shows the list's picture on the two rows' bands only.
    const Pixels pixels(target.image);
    Rect firstRow {}, secondRow {};
    GetDataBrowserItemPartBounds(control, DataBrowser::IDOf(&first), 'cust', 0, &firstRow);
    GetDataBrowserItemPartBounds(control, DataBrowser::IDOf(&second), 'cust', 0, &secondRow);
    // Image rows are compared with the rows' list coordinates. A row should have some opaque pixel
    // exactly when it lies between first's top and second's bottom.
    for (std::size_t y = 0; y < pixels.height; ++y) {
        const bool inBand = SInt16(y) >= firstRow.top && SInt16(y) < secondRow.bottom;
        bool shown = false;
        for (std::size_t x = 0; x < pixels.width && !shown; ++x)
            shown = pixels.At(x, y)[3] != 0;
        EXPECT_EQ(shown, inBand) << "mask row " << y;
    }
    browser.reset();
}

TEST_F(DataBrowserCallback, TheControlsOwnDragOnATextCellCarriesAndPostProcessesEverySelectedRow)
{
    // A text column, so the drag is the control's own rather than the custom tracking one.
    DraggableColumn('prev', kDataBrowserTextType);
    dbxtest::Kept<LoggedRow> a, b, c;
    a.name = "a";
    b.name = "b";
    c.name = "c";
    for (LoggedRow* row : { &a, &b, &c }) {
        row->flavors = true;
        AddNow(row);
    }
    DataBrowser::Item* two[] = { &a, &c };
    browser->Select(2, two, kDataBrowserItemsAssign);
    events.clear();
    // One drag step and a release, both far from the list.
    standin::toolkit::QueueMouseSteps({ { kMouseTrackingMouseDragged, Point { 400, 600 } },
        { kMouseTrackingMouseUp, Point { 400, 600 } } });
    ASSERT_TRUE(standin::toolkit::BrowserPressCell(control, 0, 0, 0));
    std::vector<std::string> postProcessed;
    for (const std::string& line : events)
        if (line.find("post-processed") != std::string::npos)
            postProcessed.push_back(line);
    // Sorted because the order of post-processing is not checked. Each reference equals its row's
    // ID because itemPerRow is set.
    std::sort(postProcessed.begin(), postProcessed.end());
    EXPECT_EQ(postProcessed, (std::vector<std::string> { "a post-processed " + std::to_string(DataBrowser::IDOf(&a)),
                                 "c post-processed " + std::to_string(DataBrowser::IDOf(&c)) }));
    // Every queued mouse step was used.
    EXPECT_EQ(standin::toolkit::PendingMouseSteps(), 0u);
    browser.reset();
}

TEST_F(DataBrowserCallback, DrawingHelpersPlaceIconsAndFlipUpright)
{
    // The icon is a square of the shorter side. Justification -1 puts it at the right (10 + 100 -
    // 16 = 94), 1 centres it (10 + (100 - 16) / 2 = 52), and 0 and the unknown 7 put it at the
    // left.
    struct Case {
        SInt16 justification;
        CGRect rect;
        CGRect icon;
    } cases[] = {
        { 0, CGRectMake(10, 20, 100, 16), CGRectMake(10, 20, 16, 16) },
        { -1, CGRectMake(10, 20, 100, 16), CGRectMake(94, 20, 16, 16) },
        { 1, CGRectMake(10, 20, 100, 16), CGRectMake(52, 20, 16, 16) },
        { 7, CGRectMake(10, 20, 12, 30), CGRectMake(10, 20, 12, 12) }, // taller than wide; unknown justification
    };
    for (const Case& c : cases)
        EXPECT_TRUE(CGRectEqualToRect(DBx::IconBounds(c.rect, c.justification), c.icon)) << c.justification;

    // The control is 200 high: a rectangle 30 down and 10 high sits 160 up once flipped.
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(nullptr, 300, 200, 8, 1200, rgb, kCGImageAlphaPremultipliedLast);
    const CGAffineTransform before = CGContextGetCTM(context);
    // The flip gives y' = 200 - 30 - 10 = 160. With a null context the same rectangle comes back
    // and no context is touched.
    const CGRect flipped = DBx::TransformContextAndBounds(control, context, CGRectMake(5, 30, 40, 10));
    EXPECT_TRUE(CGRectEqualToRect(flipped, CGRectMake(5, 160, 40, 10)));
    EXPECT_EQ(CGContextGetCTM(context).d, -before.d) << "the context is flipped once";
    EXPECT_TRUE(CGRectEqualToRect(DBx::TransformContextAndBounds(control, nullptr, CGRectMake(5, 30, 40, 10)), flipped));

    IconRef icon = nullptr;
    ASSERT_EQ(GetIconRef(0, 'macs', 'fold', &icon), noErr);
    // Right-justified in 64 by 32, the 32-square icon starts at x 32.
    const CGRect plotted = DBx::DrawIcon(icon, CGRectMake(0, 0, 64, 32), -1, kTransformNone, nullptr, context);
    EXPECT_TRUE(CGRectEqualToRect(plotted, CGRectMake(32, 0, 32, 32)));
    ReleaseIconRef(icon);
    CGContextRelease(context);
    CGColorSpaceRelease(rgb);

    // The draw state follows whether the control is active.
    EXPECT_EQ(DBx::DrawState(*browser), ThemeDrawState(kThemeStateActive));
    DeactivateControl(control);
    EXPECT_EQ(DBx::DrawState(*browser), ThemeDrawState(kThemeStateInactive));
    browser.reset();
}

TEST_F(DataBrowserCallback, SelectionBandsLookTheSameThroughThePenWhenTheThemeFillIsMissing)
{
    // The colour of the band's middle, drawn into a y-down context that is also the current port.
    auto band = [&](bool lookupsMissing) {
        // A 40 by 20 context flipped to y-down with 20 as the height, and set as the current port
        // so the pen path draws into it too.
        std::vector<unsigned char> pixels(40 * 20 * 4);
        CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
        CGContextRef context = CGBitmapContextCreate(pixels.data(), 40, 20, 8, 160, rgb, kCGImageAlphaPremultipliedLast);
        CGContextConcatCTM(context, CGAffineTransform { 1, 0, 0, -1, 0, 20 });
        standin::graphics::SetCurrentPort(context);
        standin::toolkit::ReportRunTimeLookupsMissing(lookupsMissing);
        DataBrowser::Item::DrawSelectionBand(control, CGRectMake(10.7, 5, 20, 10), context, 0, 32, true);
        standin::toolkit::ReportRunTimeLookupsMissing(false);
        standin::graphics::SetCurrentPort(nullptr);
        CGContextRelease(context);
        CGColorSpaceRelease(rgb);
        // Pixel offsets: the middle is row 10, column 20, inside the band; outside is row 1,
        // column 2.
        const std::size_t middle = (10 * 40 + 20) * 4, outside = (1 * 40 + 2) * 4;
        EXPECT_EQ(pixels[outside + 3], 0) << "nothing drawn outside the band";
        return std::vector<unsigned char>(pixels.begin() + long(middle), pixels.begin() + long(middle) + 4);
    };
    const auto active = band(false);
    EXPECT_EQ(active[3], 255);
    // The pen path must give the same colour as the theme fill, active and inactive.
    EXPECT_EQ(band(true), active);
    DeactivateControl(control);
    const auto inactive = band(false);
    EXPECT_NE(inactive, active) << "the secondary highlight when inactive";
    EXPECT_EQ(band(true), inactive);
    browser.reset();
}

// A custom row that counts its drawing and fills the middle of its cell with the fill it was given.
struct PaintedRow : CustomRow {
    // Fills the cell inset by 20 across and 4 down with whatever fill the context holds, and
    // counts the call; draws is mutable because Draw is const.
    void Draw(PropertyIDType<'cust'>, const DataBrowser&, DataBrowserItemState, const CGRect& cell,
        CGContextRef context) const override
    {
        ++draws;
        CGContextFillRect(context, CGRectInset(cell, 20, 4));
    }
    mutable int draws = 0;
};

TEST_F(DataBrowserCallback, TheListsPictureDrawsEachVisibleCustomCellOverItsBand)
{
    DraggableColumn('cust', kDataBrowserCustomType);
    std::vector<std::unique_ptr<PaintedRow>> rows;
    // Fourteen rows of 20 make 280, which is more than the list's height, so the rows at the
    // bottom fall outside it.
    for (int i = 0; i < 14; ++i) {
        rows.push_back(std::make_unique<PaintedRow>());
        AddNow(rows.back().get());
    }
    browser->Select(rows[1].get(), kDataBrowserItemsAssign);
    // The control's top left in window coordinates, used to turn cell positions into picture
    // pixels.
    HIRect origin = CGRectMake(0, 0, 1, 1);
    HIViewConvertRect(&origin, control, nullptr);
    HIRect bounds {};
    HIViewGetBounds(control, &bounds);

    // The list's colours: the highlights and the list-view text colour of the fixed theme table.
    using RGB = std::array<int, 3>;
    const RGB primary { 56, 117, 214 }, secondary { 212, 212, 212 }, listText { 17, 34, 51 }, white { 255, 255, 255 };
    struct Case {
        const char* what;
        bool active;
        bool lookupsMissing;
        RGB band;
        std::optional<RGB> content; // of the selected row
    } cases[] = {
        // The theme fill restores the state: the content keeps whatever fill was there before.
        { "active, theme fill", true, false, primary, std::nullopt },
        { "active, pen", true, true, primary, white },
        { "inactive, theme fill", false, false, secondary, listText },
        { "inactive, pen", false, true, secondary, listText },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto& row : rows)
            row->draws = 0;
        c.active ? ActivateControl(control) : DeactivateControl(control);
        standin::toolkit::ReportRunTimeLookupsMissing(c.lookupsMissing);
        CGImageRef picture = standin::toolkit::RenderWindow(window);
        standin::toolkit::ReportRunTimeLookupsMissing(false);
        ASSERT_NE(picture, nullptr);
        const Pixels pixels(picture);
        CGImageRelease(picture);

        int drawn = 0;
        for (auto& row : rows) {
            Rect cell {};
            GetDataBrowserItemPartBounds(control, DataBrowser::IDOf(row.get()), 'cust', 0, &cell);
            // Visible means the cell overlaps the control's height; only those rows should be
            // drawn, once each.
            const bool visible = cell.bottom > 0 && cell.top < bounds.size.height;
            EXPECT_EQ(row->draws, visible ? 1 : 0) << "row at " << cell.top;
            drawn += row->draws;
        }
        EXPECT_GT(drawn, 2);
        EXPECT_LT(drawn, 14) << "rows below the list's bottom are not drawn";

        // Samples the picture at dx from the cell's left, halfway down the cell.
        auto colour = [&](const DataBrowser::Item* row, SInt16 dx) {
            Rect cell {};
            GetDataBrowserItemPartBounds(control, DataBrowser::IDOf(row), 'cust', 0, &cell);
            const unsigned char* p = pixels.At(std::size_t(origin.origin.x + cell.left + dx),
                std::size_t(origin.origin.y + (cell.top + cell.bottom) / 2));
            return RGB { p[0], p[1], p[2] };
        };
        // Allows up to 2 per channel so small differences in rendering still match.
        auto near = [](const RGB& a, const RGB& b) {
            for (std::size_t i = 0; i < 3; ++i)
                if (std::abs(a[i] - b[i]) > 2)
                    return false;
            return true;
        };
        // The band reaches the content inset (12) beyond the cell's right edge (120).
        EXPECT_TRUE(near(colour(rows[1].get(), 126), c.band)) << "band right of the cell";
        EXPECT_TRUE(near(colour(rows[1].get(), 5), c.band)) << "band inside the cell";
        EXPECT_FALSE(near(colour(rows[0].get(), 126), c.band)) << "an unselected row has no band";
        EXPECT_TRUE(near(colour(rows[0].get(), 60), listText)) << "unselected content";
        if (c.content)
            EXPECT_TRUE(near(colour(rows[1].get(), 60), *c.content)) << "selected content";
        else
            EXPECT_FALSE(near(colour(rows[1].get(), 60), listText)) << "selected content";
    }

    // Outside the control's draw event, and for the list as a whole, the draw callback draws nothing.
    DataBrowserCustomCallbacks table { kDataBrowserLatestCustomCallbacks, {} };
    GetDataBrowserCustomCallbacks(control, &table);
    ASSERT_NE(table.u.v1.drawItemCallback, nullptr);
    rows[0]->draws = 0;
    // Called outside a draw event there is no context, so neither call draws, including the one
    // for the whole list with kDataBrowserNoItem.
    const Rect cell { 0, 0, 20, 120 };
    table.u.v1.drawItemCallback(control, DataBrowser::IDOf(rows[0].get()), 'cust', 0, &cell, 32, true);
    table.u.v1.drawItemCallback(control, kDataBrowserNoItem, 'cust', 0, &cell, 32, true);
    EXPECT_EQ(rows[0]->draws, 0);
    browser.reset();
}

// Turns the list's row stripes on while it draws, which replaces the callbacks object mid-draw.
struct StripingRow : PaintedRow {
    void Draw(PropertyIDType<'cust'> tag, const DataBrowser& list, DataBrowserItemState state, const CGRect& cell,
        CGContextRef context) const override
    {
        // Draw is const but AlternateRowStripes is not, hence the cast; this swaps the callbacks
        // while the list is drawing.
        const_cast<DataBrowser&>(list).AlternateRowStripes(true);
        PaintedRow::Draw(tag, list, state, cell, context);
    }
};

TEST_F(DataBrowserCallback, ACallbacksObjectReplacedWhileTheListDrawsTakesOverTheContext)
{
    DraggableColumn('cust', kDataBrowserCustomType);
    StripingRow first;
    PaintedRow second;
    AddNow(&first);
    AddNow(&second);
    // The first row turns the stripes on as it draws. The replacement callbacks are expected to
    // carry the same context and draw the second row once.
    CGImageRef picture = standin::toolkit::RenderWindow(window);
    CGImageRelease(picture);
    EXPECT_TRUE(browser->AlternateRowStripes());
    EXPECT_EQ(first.draws, 1);
    EXPECT_EQ(second.draws, 1) << "the replacement drew the next row";

    DataBrowserCustomCallbacks table { kDataBrowserLatestCustomCallbacks, {} };
    GetDataBrowserCustomCallbacks(control, &table);
    const Rect cell { 0, 0, 20, 120 };
    // After the draw event the replacement has no context, so a direct call draws nothing.
    table.u.v1.drawItemCallback(control, DataBrowser::IDOf(&second), 'cust', 0, &cell, 32, true);
    EXPECT_EQ(second.draws, 1) << "no context is left once the draw event is over";
    browser.reset();
}

}
