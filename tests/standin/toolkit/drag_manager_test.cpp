#include "standin/ae.h"
#include "standin/files.h"
#include "standin/toolkit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

TEST(DragManager, ItemsAndFlavoursReadBackAsAdded)
{
    DragRef drag = nullptr;
    ASSERT_EQ(NewDrag(&drag), noErr);
    // A reference wider than 32 bits checks that item references keep all their bits.
    const DragItemRef wide = DragItemRef(0x123456789ABCull);
    ASSERT_EQ(AddDragItemFlavor(drag, wide, 'item', "abcd", 4, flavorNotSaved), noErr);
    ASSERT_EQ(AddDragItemFlavor(drag, wide, 'CoRv', "wxyz", 4, flavorSenderOnly), noErr);
    // Item 2 gets a promised flavour with no data.
    ASSERT_EQ(AddDragItemFlavor(drag, 2, 'phfs', nullptr, 0, flavorDataPromised), noErr);
    // Adding the same type to the same item again fails with duplicateFlavorErr; the reads below
    // still find the first data, "abcd".
    EXPECT_EQ(AddDragItemFlavor(drag, wide, 'item', "x", 1, 0), duplicateFlavorErr);

    UInt16 count = 0;
    CountDragItems(drag, &count);
    // The flavours of `wide` form one item and item 2 forms another, giving a count of 2.
    EXPECT_EQ(count, 2u);
    DragItemRef reference = 0;
    EXPECT_EQ(GetDragItemReferenceNumber(drag, 1, &reference), noErr);
    EXPECT_EQ(reference, wide) << "references are pointer-wide";
    reference = 77;
    // Item indexes are 1-based: 0 and 3 (one past the count of 2) fail with badDragItemErr and
    // leave reference untouched.
    for (UInt16 index : { 0, 3 }) {
        EXPECT_EQ(GetDragItemReferenceNumber(drag, index, &reference), badDragItemErr);
        EXPECT_EQ(reference, 77u);
    }
    CountDragItemFlavors(drag, wide, &count);
    EXPECT_EQ(count, 2u);
    FlavorType type = 0;
    // Flavour indexes follow the order of adding, so index 2 of `wide` is 'CoRv'.
    GetFlavorType(drag, wide, 2, &type);
    EXPECT_EQ(type, FlavorType('CoRv'));
    FlavorFlags flags = 0;
    GetFlavorFlags(drag, 2, 'phfs', &flags);
    EXPECT_EQ(flags, FlavorFlags(flavorDataPromised));

    struct Case {
        UInt32 offset;
        Size asked;
        Size got;
        const char* bytes;
    } reads[] = { { 0, 4, 4, "abcd" }, { 1, 8, 3, "bcd" }, { 4, 4, 0, "" }, { 9, 4, 0, "" } };
    for (const Case& c : reads) {
        char buffer[8] = {};
        Size size = c.asked;
        EXPECT_EQ(GetFlavorData(drag, wide, 'item', buffer, &size, c.offset), noErr);
        EXPECT_EQ(size, c.got);
        EXPECT_EQ(std::memcmp(buffer, c.bytes, std::size_t(c.got)), 0);
    }
    Size size = 4;
    EXPECT_EQ(GetFlavorDataSize(drag, wide, 'none', &size), badDragFlavorErr);

    EXPECT_EQ(DisposeDrag(drag), noErr);
    // The disposed DragRef value is still passed in, and each call must return badDragRefErr for
    // it.
    EXPECT_EQ(CountDragItems(drag, &count), badDragRefErr) << "a disposed drag is refused, not followed";
    EXPECT_EQ(AddDragItemFlavor(drag, 1, 'TEXT', "x", 1, 0), badDragRefErr);
}

}

namespace {

using standin::toolkit::MouseStep;

// A window at (100,100) with an outer view (10,10)-(110,110) holding an inner one at its (10,10)-(50,50),
// and a separate view at (150,10)-(190,50); all track drags. Each view logs the drag events it gets.
class DragTracking : public ::testing::Test {
protected:
    // One log shared by all views, so the order of events across views is kept.
    struct Log {
        std::vector<std::pair<char, EventKind>> seen;
    };
    // One tracked view: accepts is its answer to a drag enter, takesDrop decides whether its
    // receive succeeds, and sawDrag is the last DragRef its events carried.
    struct View {
        char name;
        bool accepts;
        bool takesDrop = true;
        Log* log;
        ControlRef ref = nullptr;
        DragRef sawDrag = nullptr;
    };

    static OSStatus Record(EventHandlerCallRef, EventRef event, void* data)
    {
        auto* view = static_cast<View*>(data);
        view->log->seen.push_back({ view->name, GetEventKind(event) });
        // Stores the drag each event carries, so a test can check that events name the drag being
        // tracked.
        GetEventParameter(event, kEventParamDragRef, typeDragRef, nullptr, sizeof view->sawDrag, nullptr, &view->sawDrag);
        if (GetEventKind(event) == kEventControlDragEnter) {
            const Boolean accepts = view->accepts;
            // The view accepts or refuses through kEventParamControlWouldAcceptDrop. When inner
            // refuses, the enter goes on to outer, which is why the first case below expects 'i'
            // enter and then 'o' enter.
            SetEventParameter(event, kEventParamControlWouldAcceptDrop, typeBoolean, sizeof accepts, &accepts);
        }
        if (GetEventKind(event) == kEventControlDragReceive)
            return view->takesDrop ? noErr : OSStatus(dragNotAcceptedErr);
        return noErr;
    }

    void SetUp() override
    {
        // Rect fields are top, left, bottom, right, so the window's content starts at global
        // (100,100).
        Rect bounds { 100, 100, 300, 400 };
        CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &bounds, &window);
        ShowWindow(window);
        SetAutomaticControlDragTrackingEnabledForWindow(window, true);
        const ControlKind pane { kControlKindSignatureApple, kControlKindUserPane };
        outer.ref = standin::toolkit::NewView(window, pane, CGRectMake(10, 10, 100, 100));
        inner.ref = standin::toolkit::NewView(nullptr, pane, CGRectMake(10, 10, 40, 40));
        HIViewAddSubview(outer.ref, inner.ref);
        // outer holds inner once it is added as a subview, so this creation reference is released.
        CFRelease(inner.ref);
        other.ref = standin::toolkit::NewView(window, pane, CGRectMake(150, 10, 40, 40));
        const EventTypeSpec kinds[] { { kEventClassControl, kEventControlDragEnter },
            { kEventClassControl, kEventControlDragWithin }, { kEventClassControl, kEventControlDragLeave },
            { kEventClassControl, kEventControlDragReceive } };
        for (View* view : { &outer, &inner, &other }) {
            // Each view opts in to drag tracking and gets Record with its own View as user data.
            SetControlDragTrackingEnabled(view->ref, true);
            InstallEventHandler(GetControlEventTarget(view->ref), Record, 4, kinds, view, nullptr);
        }
        NewDrag(&drag);
        standin::toolkit::ClearMouseSteps();
    }
    void TearDown() override
    {
        DisposeDrag(drag);
        DisposeWindow(window);
        standin::toolkit::ClearMouseSteps();
    }

    // Global points inside each view.
    static constexpr Point kInner { 125, 125 }, kOuterOnly { 180, 180 }, kOther { 125, 260 }, kDesk { 500, 900 };

    Log log;
    // outer accepts drops while inner and other refuse; the cases change other.accepts and
    // outer.takesDrop.
    View outer { 'o', true, true, &log };
    View inner { 'i', false, true, &log };
    View other { 'x', false, true, &log };
    WindowRef window = nullptr;
    DragRef drag = nullptr;
};

TEST_F(DragTracking, EnterWalksUpToTheAcceptingViewWhichGetsWithinLeaveAndReceive)
{
    using Seen = std::vector<std::pair<char, EventKind>>;
    constexpr EventKind enter = kEventControlDragEnter, within = kEventControlDragWithin,
                        leave = kEventControlDragLeave, receive = kEventControlDragReceive;
    // Each case gives the moves, whether other accepts, whether outer's receive succeeds, the
    // expected TrackDrag result and the exact event sequence. An accepting view gets within on
    // each later move inside it, and receive before leave on a release over it.
    struct Case {
        const char* what;
        std::vector<Point> moves; // the last one is the release
        bool otherAccepts;
        bool outerTakesDrop;
        OSErr result;
        Seen seen;
    } cases[] = {
        { "enter walks up, within, then receive and leave", { kInner, kInner, kOuterOnly, kOuterOnly }, false, true,
            noErr, { { 'i', enter }, { 'o', enter }, { 'o', within }, { 'o', within }, { 'o', receive }, { 'o', leave } } },
        { "leaving for a refusing view, released there", { kInner, kOther, kOther }, false, true, OSErr(userCanceledErr),
            { { 'i', enter }, { 'o', enter }, { 'o', leave }, { 'x', enter } } },
        { "leaving for another accepting view", { kOuterOnly, kOther, kOther }, true, true, noErr,
            { { 'o', enter }, { 'o', leave }, { 'x', enter }, { 'x', receive }, { 'x', leave } } },
        { "released outside every window", { kInner, kDesk }, false, true, OSErr(userCanceledErr),
            { { 'i', enter }, { 'o', enter }, { 'o', leave } } },
        { "the accepting view does not take the drop", { kOuterOnly, kOuterOnly }, false, false,
            OSErr(userCanceledErr), { { 'o', enter }, { 'o', receive }, { 'o', leave } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.seen.clear();
        other.accepts = c.otherAccepts;
        outer.takesDrop = c.outerTakesDrop;
        std::vector<MouseStep> steps;
        for (std::size_t i = 0; i < c.moves.size(); ++i)
            steps.push_back({ i + 1 < c.moves.size() ? kMouseTrackingMouseDragged : kMouseTrackingMouseUp, c.moves[i] });
        standin::toolkit::QueueMouseSteps(steps);
        EventRecord press;
        press.where = Point { 120, 120 };
        EXPECT_EQ(TrackDrag(drag, &press, nullptr), c.result);
        EXPECT_EQ(log.seen, c.seen);
        // Each case must consume all of its queued steps.
        EXPECT_EQ(standin::toolkit::PendingMouseSteps(), 0u);
    }
    EXPECT_EQ(outer.sawDrag, drag) << "the events carry the drag";
}

TEST_F(DragTracking, ViewsOffTrackingAndCancelledDragsGetNoDrop)
{
    // With tracking off on both nested views, a drag over them reaches no handler and ends in
    // userCanceledErr.
    SetControlDragTrackingEnabled(inner.ref, false);
    SetControlDragTrackingEnabled(outer.ref, false);
    standin::toolkit::QueueMouseSteps({ { kMouseTrackingMouseDragged, kInner }, { kMouseTrackingMouseUp, kInner } });
    EventRecord press;
    EXPECT_EQ(TrackDrag(drag, &press, nullptr), OSErr(userCanceledErr));
    EXPECT_TRUE(log.seen.empty());

    SetControlDragTrackingEnabled(outer.ref, true);
    // The kMouseTrackingUserCancelled step ends tracking: outer gets enter and leave, and the
    // final mouse-up step stays queued.
    standin::toolkit::QueueMouseSteps({ { kMouseTrackingMouseDragged, kOuterOnly },
        { kMouseTrackingUserCancelled, kOuterOnly }, { kMouseTrackingMouseUp, kOuterOnly } });
    EXPECT_EQ(TrackDrag(drag, &press, nullptr), OSErr(userCanceledErr));
    const std::vector<std::pair<char, EventKind>> cancelled { { 'o', kEventControlDragEnter },
        { 'o', kEventControlDragLeave } };
    EXPECT_EQ(log.seen, cancelled);
    EXPECT_EQ(standin::toolkit::PendingMouseSteps(), 1u) << "tracking stops at the cancel";
    // A null drag gives badDragRefErr, and a null event record gives paramErr.
    EXPECT_EQ(TrackDrag(nullptr, &press, nullptr), badDragRefErr);
    EXPECT_EQ(TrackDrag(drag, nullptr, nullptr), paramErr);
}

TEST_F(DragTracking, MouseModifiersAndPlaceAreReadDuringTheDrag)
{
    struct Reading {
        Point mouse;
        SInt16 now, down, up;
        DragAttributes attributes;
    };
    // static so the captureless lambda, which is used as a plain handler function, can reach it.
    static std::vector<Reading> readings;
    readings.clear();
    auto read = [](EventHandlerCallRef, EventRef event, void*) -> OSStatus {
        DragRef current = nullptr;
        GetEventParameter(event, kEventParamDragRef, typeDragRef, nullptr, sizeof current, nullptr, &current);
        Reading reading {};
        GetDragMouse(current, &reading.mouse, nullptr);
        GetDragModifiers(current, &reading.now, &reading.down, &reading.up);
        GetDragAttributes(current, &reading.attributes);
        readings.push_back(reading);
        return eventNotHandledErr;
    };
    const EventTypeSpec kinds[] { { kEventClassControl, kEventControlDragEnter },
        { kEventClassControl, kEventControlDragReceive } };
    // read runs for outer's enter and, below, for target's enter and receive, giving three
    // readings in all.
    InstallEventHandler(GetControlEventTarget(outer.ref), read, 2, kinds, nullptr, nullptr);

    // A second window, elsewhere, takes the drop.
    Rect bounds { 400, 500, 500, 700 };
    WindowRef second = nullptr;
    CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &bounds, &second);
    ShowWindow(second);
    SetAutomaticControlDragTrackingEnabledForWindow(second, true);
    View target { 't', true, true, &log };
    target.ref = standin::toolkit::NewView(second, { kControlKindSignatureApple, kControlKindUserPane },
        CGRectMake(0, 0, 200, 100));
    SetControlDragTrackingEnabled(target.ref, true);
    // target accepts and takes the drop, which lets TrackDrag return noErr for a release at
    // (450,600) inside the second window.
    InstallEventHandler(GetControlEventTarget(target.ref), Record, 2, kinds, &target, nullptr);
    InstallEventHandler(GetControlEventTarget(target.ref), read, 2, kinds, nullptr, nullptr);

    standin::toolkit::QueueMouseSteps({ { kMouseTrackingMouseDragged, kOuterOnly, shiftKey },
        { kMouseTrackingMouseUp, Point { 450, 600 }, optionKey } });
    EventRecord press;
    press.where = Point { 120, 120 };
    // cmdKey at the press is what GetDragModifiers reports as the down modifiers; now reflects the
    // current step's shiftKey, and up reflects the release step's optionKey.
    press.modifiers = cmdKey;
    EXPECT_EQ(TrackDrag(drag, &press, nullptr), noErr);
    ASSERT_EQ(readings.size(), 3u);
    EXPECT_EQ(readings[0].mouse.v, kOuterOnly.v);
    EXPECT_EQ(readings[0].now, SInt16(shiftKey));
    EXPECT_EQ(readings[0].down, SInt16(cmdKey));
    // Over the sender window the drag is inside both the sender application and the window; at the
    // release over the second window it has left the sender window.
    EXPECT_EQ(readings[0].attributes, DragAttributes(kDragInsideSenderApplication | kDragInsideSenderWindow));
    EXPECT_EQ(readings[2].up, SInt16(optionKey));
    EXPECT_EQ(readings[2].attributes, DragAttributes(kDragInsideSenderApplication | kDragHasLeftSenderWindow));
    DisposeWindow(second);
}

TEST_F(DragTracking, TheTrashAndFoldersOutsideTheWindowsTakeDropsAndFoldersAskForThePromises)
{
    // mkdtemp makes a real folder, whose path the folder drop target and every promise request
    // must report.
    char folderTemplate[] = "/tmp/drop-folder-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::string folder = folderTemplate;
    static constexpr Point kTrash { 700, 50 }, kFolder { 700, 150 }, kElsewhere { 700, 250 };
    // Desktop targets are rects (top, left, bottom, right) outside both windows: kTrash and
    // kFolder fall inside them, and kElsewhere falls inside neither.
    standin::toolkit::AddDesktopDropTarget({ Rect { 680, 30, 720, 70 }, standin::toolkit::DesktopDropKind::trash, {} });
    standin::toolkit::AddDesktopDropTarget(
        { Rect { 680, 130, 720, 170 }, standin::toolkit::DesktopDropKind::folder, folder });

    struct Asked {
        FlavorType type;
        DragItemRef item;
        std::string location;
    };
    static std::vector<Asked> asked;
    asked.clear();
    // Acts as the send procedure. It reads the drop location, coerces it to an FSRef to get the
    // folder path, records the request, and supplies 4 bytes only when the bool behind refCon is
    // true.
    auto send = [](FlavorType type, void* refCon, DragItemRef item, DragRef current) -> OSErr {
        AEDesc location { typeNull, nullptr };
        GetDropLocation(current, &location);
        AEDesc asRef { typeNull, nullptr };
        std::string path;
        if (AECoerceDesc(&location, typeFSRef, &asRef) == noErr) {
            FSRef ref {};
            AEGetDescData(&asRef, &ref, sizeof ref);
            path = ref.path;
        }
        AEDisposeDesc(&asRef);
        AEDisposeDesc(&location);
        asked.push_back({ type, item, path });
        if (*static_cast<bool*>(refCon))
            SetDragItemFlavorData(current, item, type, "data", 4, 0);
        return noErr;
    };
    auto dragWith = [&](bool promise, bool supply, DragSendDataUPP proc) {
        // static so the pointer passed as refCon stays valid after dragWith returns.
        static bool supplies;
        supplies = supply;
        // Each case starts from a new drag whose item 7 has a 'TEXT' flavour.
        DisposeDrag(drag);
        NewDrag(&drag);
        AddDragItemFlavor(drag, 7, 'TEXT', "t", 1, 0);
        if (promise) {
            // file type, creator, Finder flags, promised flavour: 14 bytes
            const unsigned char record[14] { 'V', 'L', 'R', 'T', 'V', 'L', 'R', 'T', 0, 0, 'P', 's', 's', 'f' };
            AddDragItemFlavor(drag, 7, 'phfs', record, 14, flavorNotSaved | flavorDataPromised);
            AddDragItemFlavor(drag, 7, 'fssP', nullptr, 0, flavorNotSaved | flavorDataPromised);
        }
        if (proc)
            SetDragSendProc(drag, proc, &supplies);
    };
    // location is the standard drop location expected afterwards, asked is how many times the send
    // procedure is called, and folderLocation says whether GetDropLocation yields an FSRef.
    struct Case {
        const char* what;
        Point release;
        bool promise;
        bool supply;
        bool sendProc;
        OSErr result;
        StandardDropLocation location;
        std::size_t asked; // of the send procedure
        bool folderLocation;
    } cases[] = {
        { "the Trash takes any drag", kTrash, false, false, false, noErr, kDragStandardDropLocationTrash, 0, false },
        { "a folder takes a promise and asks for it", kFolder, true, false, true, noErr,
            kDragStandardDropLocationUnknown, 2, true },
        { "a folder refuses a drag without files", kFolder, false, false, true, OSErr(userCanceledErr),
            kDragStandardDropLocationUnknown, 0, false },
        { "elsewhere nothing takes it", kElsewhere, true, false, true, OSErr(userCanceledErr),
            kDragStandardDropLocationUnknown, 0, false },
        { "a promise without a send procedure is not kept", kFolder, true, false, false, noErr,
            kDragStandardDropLocationUnknown, 0, true },
        { "a send procedure may keep the promise", kFolder, true, true, true, noErr,
            kDragStandardDropLocationUnknown, 2, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        standin::toolkit::ClearPromiseRequests();
        // A send procedure is installed only for cases that ask for one.
        dragWith(c.promise, c.supply, c.sendProc ? NewDragSendDataUPP(send) : nullptr);
        standin::toolkit::QueueMouseSteps({ { kMouseTrackingMouseDragged, kInner }, { kMouseTrackingMouseUp, c.release } });
        EventRecord press;
        press.where = Point { 120, 120 };
        EXPECT_EQ(TrackDrag(drag, &press, nullptr), c.result);
        StandardDropLocation location = 0;
        GetStandardDropLocation(drag, &location);
        EXPECT_EQ(location, c.location);
        ASSERT_EQ(asked.size(), c.asked);
        for (const Asked& a : asked) {
            EXPECT_EQ(a.type, FlavorType('fssP')) << "a 'phfs' names the flavour to ask for";
            EXPECT_EQ(a.item, 7u);
            EXPECT_EQ(a.location, folder);
        }
        AEDesc location2 { typeNull, nullptr };
        GetDropLocation(drag, &location2);
        EXPECT_EQ(location2.descriptorType, c.folderLocation ? DescType(typeFSRef) : DescType(typeNull));
        AEDisposeDesc(&location2);
        const auto requests = standin::toolkit::PromiseRequests();
        // Requests are logged even without a send procedure, with cantGetFlavorErr and nothing
        // supplied.
        EXPECT_EQ(requests.size(), c.folderLocation ? 2u : 0u);
        for (const auto& request : requests) {
            EXPECT_EQ(request.folder, folder);
            EXPECT_EQ(request.askedSendProc, c.sendProc);
            EXPECT_EQ(request.result, c.sendProc ? OSErr(noErr) : OSErr(cantGetFlavorErr));
            EXPECT_EQ(request.supplied, c.supply ? 4 : 0);
        }
    }
    // Desktop targets and promise requests outlive the test, so they are cleared before the folder
    // is removed.
    standin::toolkit::ClearDesktopDropTargets();
    standin::toolkit::ClearPromiseRequests();
    rmdir(folder.c_str());
}

TEST(DragManager, SenderSettingsAreRecordedAndTheImageKept)
{
    DragRef drag = nullptr;
    NewDrag(&drag);
    // The settings pointer is read after each call below without asking again; once the drag is
    // disposed, SettingsOfDrag returns null.
    const standin::toolkit::DragSettings* settings = standin::toolkit::SettingsOfDrag(drag);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(SetDragAllowableActions(drag, kDragActionMove, true), noErr);
    // The bool picks local (true) or remote (false) actions, so the two calls fill separate
    // fields.
    SetDragAllowableActions(drag, kDragActionNothing, false);
    EXPECT_EQ(settings->localActions, DragActions(kDragActionMove));
    EXPECT_EQ(settings->remoteActions, DragActions(kDragActionNothing));
    // The second argument sets behaviours and the third clears them: zoom-back is set here and
    // cleared below.
    ChangeDragBehaviors(drag, kDragBehaviorZoomBackAnimation, 0);
    EXPECT_EQ(settings->behaviors, DragBehaviors(kDragBehaviorZoomBackAnimation));
    ChangeDragBehaviors(drag, 0, kDragBehaviorZoomBackAnimation);
    EXPECT_EQ(settings->behaviors, DragBehaviors(kDragBehaviorNone));

    StandardDropLocation location = 0;
    GetStandardDropLocation(drag, &location);
    EXPECT_EQ(location, StandardDropLocation(kDragStandardDropLocationUnknown));
    SetStandardDropLocation(drag, kDragStandardDropLocationTrash);
    GetStandardDropLocation(drag, &location);
    EXPECT_EQ(location, StandardDropLocation(kDragStandardDropLocationTrash));

    CGColorSpaceRef grey = CGColorSpaceCreateDeviceGray();
    // An 8-by-4 grey bitmap without alpha, 8 bytes per row.
    CGContextRef context = CGBitmapContextCreate(nullptr, 8, 4, 8, 8, grey, kCGImageAlphaNone);
    CGImageRef image = CGBitmapContextCreateImage(context);
    const HIPoint offset = CGPointMake(-3, -2);
    // A null image is refused with paramErr.
    EXPECT_EQ(SetDragImageWithCGImage(drag, nullptr, &offset, 0), paramErr);
    EXPECT_EQ(SetDragImageWithCGImage(drag, image, &offset, 0), noErr);
    CGImageRelease(image); // the drag holds its own reference
    CGContextRelease(context);
    CGColorSpaceRelease(grey);
    ASSERT_NE(settings->image, nullptr);
    EXPECT_EQ(CGImageGetWidth(settings->image), 8u);
    EXPECT_EQ(settings->imageOffset.x, -3);
    DisposeDrag(drag);
    EXPECT_EQ(standin::toolkit::SettingsOfDrag(drag), nullptr);
    EXPECT_EQ(SetDragAllowableActions(drag, kDragActionAll, true), badDragRefErr);
}

TEST(DragManager, ADragFromAnotherProgramRefusesSenderOnlyAndAddressFlavours)
{
    DragRef drag = nullptr;
    // A drag marked as coming from another program refuses address-carrying and sender-only
    // flavours with badDragFlavorErr, while plain data such as 'url ' and 'hfs ' is accepted.
    ASSERT_EQ(standin::toolkit::NewDragFromAnotherProgram(&drag), noErr);
    const char url[] = "file:///tmp/a%20b.txt";
    EXPECT_EQ(AddDragItemFlavor(drag, 1, 'url ', url, Size(sizeof url - 1), 0), noErr);
    EXPECT_EQ(AddDragItemFlavor(drag, 1, 'hfs ', "record", 6, 0), noErr);
    for (FlavorType address : { FlavorType('item'), FlavorType('CoRv'), FlavorType('fntb'), FlavorType('Dw/i') })
        EXPECT_EQ(AddDragItemFlavor(drag, 2, address, "12345678", 8, 0), badDragFlavorErr);
    EXPECT_EQ(AddDragItemFlavor(drag, 2, 'TEXT', "x", 1, flavorSenderOnly), badDragFlavorErr);
    UInt16 count = 0;
    CountDragItems(drag, &count);
    EXPECT_EQ(count, 1u) << "a refused flavour makes no item";
    DragAttributes attributes = 0xFF;
    GetDragAttributes(drag, &attributes);
    EXPECT_EQ(attributes, 0u) << "not inside the sender";
    DisposeDrag(drag);

    NewDrag(&drag);
    // A drag made by NewDrag accepts the same flavour and reports only
    // kDragInsideSenderApplication.
    EXPECT_EQ(AddDragItemFlavor(drag, 2, 'item', "12345678", 8, flavorSenderOnly), noErr) << "our own drags may";
    GetDragAttributes(drag, &attributes);
    EXPECT_EQ(attributes, DragAttributes(kDragInsideSenderApplication));
    DisposeDrag(drag);
}

}
