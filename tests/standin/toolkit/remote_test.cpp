/*
 * Drives the toolkit's remote protocol against this same process. The fixture registers the
 * process, serves the toolkit over its process socket and opens a channel to its own pid, so each
 * request frame goes out and comes back through the socket. A reply only arrives because Ask pumps
 * the event loop between reads, which is where served requests are handled. Each test sets up
 * windows, controls, lists, menus or sheets, sends one kind of frame with a hand-packed payload,
 * and checks both the reply, usually a single U32 count or status, and the effect on the toolkit.
 */
#include "standin/process/registry.h"
#include "standin/process/socket.h"
#include "standin/toolkit.h"
#include "standin/toolkit/drag_frame.h"
#include "standin/toolkit/held_press.h"
#include "standin/toolkit/list_frames.h"
#include "standin/toolkit/remote.h"
#include "standin/toolkit/sheets.h"
#include "standin/cf/string.h"
#include "standin/files.h"

#include "testsupport/temp_environment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

// The virtual clock starts at the whole second after the real time the process has run, so the
// later a test runs, the larger the times it subtracts and the coarser their difference.
constexpr double kClockSlack = 1e-9;

// This process drives itself through its own socket, as a script would from outside.
class Remote : public ::testing::Test {
protected:
    void SetUp() override
    {
        registration = standin::RegisterProcess("Toolkit", 'TKIT', "");
        standin::toolkit::ServeOverProcessSocket();
        channel = standin::ProcessChannel::Open(getpid());
        ASSERT_TRUE(channel);
        // Rect is top, left, bottom, right. The window spans h 200 to 300 and v 100 to 150, 100
        // wide and 50 tall. The snapshot width, window list and click points below depend on these
        // figures.
        Rect bounds { 100, 200, 150, 300 };
        CreateNewWindow(kFloatingWindowClass, kWindowCompositingAttribute, &bounds, &window);
        SetWindowTitleWithCFString(window, CFSTR("Remote"));
        ShowWindow(window);
    }
    void TearDown() override { DisposeWindow(window); }

    standin::Frame Ask(standin::Frame request)
    {
        EXPECT_TRUE(channel->Send(request));
        // Up to 200 passes, each given 0.05, pumping events so the served socket can handle the
        // request. The first reply ends the wait; if none comes, the test records a failure and
        // gets an empty frame.
        for (int i = 0; i < 200; ++i) {
            standin::events::RunOnePass(0.05);
            if (auto reply = channel->TryReceive())
                return *reply;
        }
        ADD_FAILURE() << "no reply";
        return {};
    }

    trelvo::test::TempEnvironment env;
    std::unique_ptr<standin::ProcessRegistration> registration;
    std::unique_ptr<standin::ProcessChannel> channel;
    WindowRef window = nullptr;
};

TEST_F(Remote, SnapshotRequestWritesEachVisibleWindow)
{
    const std::string folder = env.root().string();
    // The request payload is just the bytes of the folder path.
    auto reply = Ask({ standin::toolkit::kSnapshotFrame, standin::Bytes(folder.begin(), folder.end()) });
    ASSERT_EQ(reply.kind, standin::toolkit::kSnapshotFrame);
    ASSERT_GE(reply.payload.size(), 8u);
    EXPECT_EQ(standin::GetU32(reply.payload.data()), 1u);
    // The reply is a U32 file count, a U32 length, then that many path bytes starting at offset 8.
    // Only the first path is read, since one window shows.
    const std::string path(reply.payload.begin() + 8, reply.payload.begin() + 8 + standin::GetU32(reply.payload.data() + 4));
    EXPECT_EQ(path.rfind(folder + "/Remote-", 0), 0u);
    CGImageRef picture = standin::graphics::LoadPNGFile(path.c_str());
    ASSERT_NE(picture, nullptr);
    // The image is as wide as the window, 300 minus 200.
    EXPECT_EQ(CGImageGetWidth(picture), 100u);
    CGImageRelease(picture);
}

TEST_F(Remote, TheWindowListGivesEachShownWindowsContentAndTitleSheetsBeforeTheirParent)
{
    // Decodes the reply: a U32 window count, then for each window four signed 16-bit fields, a U32
    // title length at +8 and the title at +12, so each entry takes 12 bytes plus its title. The
    // later check that at reaches the payload's end catches leftover or missing bytes.
    const auto listed = [&] {
        const standin::Frame reply = Ask({ standin::toolkit::kWindowListFrame, {} });
        EXPECT_EQ(reply.kind, standin::toolkit::kWindowListFrame);
        std::vector<std::string> windows;
        std::size_t at = 4;
        for (UInt32 i = 0; reply.payload.size() >= 4 && i < standin::GetU32(reply.payload.data()); ++i) {
            std::string line;
            for (int field = 0; field < 4; ++field)
                line += std::to_string(SInt16(standin::GetU16(reply.payload.data() + at + 2 * field))) + " ";
            const UInt32 length = standin::GetU32(reply.payload.data() + at + 8);
            line.append(reply.payload.begin() + long(at + 12), reply.payload.begin() + long(at + 12 + length));
            windows.push_back(line);
            at += 12 + length;
        }
        EXPECT_EQ(at, reply.payload.size());
        return windows;
    };
    // The fields come as left, top, width, height, so the fixture's Rect {100, 200, 150, 300}
    // lists as 200 100 100 50.
    EXPECT_EQ(listed(), std::vector<std::string> { "200 100 100 50 Remote" });

    // A sheet comes before the window it is shown on; a hidden window is left out.
    WindowRef front = nullptr, sheet = nullptr, hidden = nullptr;
    // Front's Rect {10, 20, 40, 80} lists as 20 10 60 30. The untitled sheet's line ends in a bare
    // space, and hidden is never shown, so only three lines come back.
    const Rect frontBounds { 10, 20, 40, 80 }, sheetBounds { 0, 0, 30, 60 };
    CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &frontBounds, &front);
    SetWindowTitleWithCFString(front, CFSTR("Front \u00e9"));
    ShowWindow(front);
    CreateNewWindow(kSheetWindowClass, kWindowCompositingAttribute, &sheetBounds, &sheet);
    CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &frontBounds, &hidden);
    ASSERT_EQ(ShowSheetWindow(sheet, window), noErr);
    const std::vector<std::string> expected { "0 0 60 30 ", "200 100 100 50 Remote", "20 10 60 30 Front \u00e9" };
    std::vector<std::string> got = listed();
    // The order of the two windows follows their layering; the sheet stays just before its parent.
    const auto parent = std::find(got.begin(), got.end(), expected[1]);
    ASSERT_NE(parent, got.end());
    // The parent cannot be first, since its sheet has to sit right before it.
    ASSERT_NE(parent, got.begin());
    EXPECT_EQ(*(parent - 1), expected[0]);
    EXPECT_EQ(got.size(), 3u);
    EXPECT_NE(std::find(got.begin(), got.end(), expected[2]), got.end());
    HideSheetWindow(sheet);
    for (WindowRef made : { sheet, front, hidden })
        DisposeWindow(made);
}

TEST_F(Remote, InjectedClicksAndHotKeysReachTheirTargets)
{
    ControlRef button = standin::toolkit::NewView(window, { 'appl', 'push' }, CGRectMake(10, 10, 40, 20));
    int clicks = 0;
    const EventTypeSpec spec { kEventClassControl, kEventControlClick };
    InstallEventHandler(GetControlEventTarget(button),
        [](EventHandlerCallRef, EventRef, void* data) -> OSStatus {
            ++*static_cast<int*>(data);
            return noErr;
        },
        1, &spec, &clicks, nullptr);
    // The button covers h 210 to 250 and v 110 to 130 in global terms, 10 in from the window's
    // corner at h 200, v 100, so the click at h 215, v 115 lands on it.
    standin::Bytes click;
    standin::PutU16(click, 215); // global h
    standin::PutU16(click, 115); // global v
    standin::PutU32(click, 0);
    EXPECT_EQ(standin::GetU32(Ask({ standin::toolkit::kClickFrame, click }).payload.data()), 1u);
    EXPECT_EQ(clicks, 1);

    standin::Bytes outside;
    standin::PutU16(outside, 5);
    standin::PutU16(outside, 5);
    standin::PutU32(outside, 0);
    // Global (5, 5) lies outside every window, so the click reaches nothing and answers 0.
    EXPECT_EQ(standin::GetU32(Ask({ standin::toolkit::kClickFrame, outside }).payload.data()), 0u);

    EventHotKeyRef hotKey = nullptr;
    // The hot-key frame carries the key code and modifiers as two U32s. They match this
    // registration, so the key is delivered and the frame answers 1.
    RegisterEventHotKey(48, controlKey, EventHotKeyID { 'Tab ', 1 }, GetWindowEventTarget(window), 0, &hotKey);
    standin::Bytes key;
    standin::PutU32(key, 48);
    standin::PutU32(key, controlKey);
    EXPECT_EQ(standin::GetU32(Ask({ standin::toolkit::kHotKeyFrame, key }).payload.data()), 1u);
    UnregisterEventHotKey(hotKey);

    standin::Bytes held;
    standin::PutU32(held, shiftKey | optionKey);
    EXPECT_EQ(standin::GetU32(Ask({ standin::toolkit::kKeyModifiersFrame, held }).payload.data()), 1u);
    EXPECT_EQ(GetCurrentKeyModifiers(), UInt32(shiftKey | optionKey));
    // A two-byte payload is refused with 0 and leaves the modifiers set by the previous frame
    // untouched.
    EXPECT_EQ(standin::GetU32(Ask({ standin::toolkit::kKeyModifiersFrame, { 1, 2 } }).payload.data()), 0u);
    EXPECT_EQ(GetCurrentKeyModifiers(), UInt32(shiftKey | optionKey));
    // Modifiers are process state, so they are cleared for later tests.
    standin::events::SetKeyModifiers(0);

    standin::Bytes steps;
    // A mouse-steps frame is a U32 count, then for each step the tracking result, v, h and a U32,
    // ten bytes each. The step is queued for the next tracking call rather than run.
    standin::PutU32(steps, 1);
    standin::PutU16(steps, kMouseTrackingMouseUp);
    standin::PutU16(steps, 120);
    standin::PutU16(steps, 220);
    standin::PutU32(steps, 0);
    EXPECT_EQ(standin::GetU32(Ask({ standin::toolkit::kMouseStepsFrame, steps }).payload.data()), 1u);
    EXPECT_EQ(standin::toolkit::PendingMouseSteps(), 1u);
    standin::toolkit::ClearMouseSteps();
}

TEST_F(Remote, AHeldPressQueuesTimedStepsWithTheButtonDownAndPhotographsWhenAsked)
{
    // Snapshots taken for held-press steps go to the folder named by TRELVO_STANDIN_SNAPSHOTS, so
    // an empty folder shows that no photographed step has fired yet.
    const std::string folder = (env.root() / "held").string();
    std::filesystem::create_directories(folder);
    setenv("TRELVO_STANDIN_SNAPSHOTS", folder.c_str(), 1);
    standin::events::SetButtonState(0);
    standin::Bytes steps;
    standin::PutU32(steps, 2);
    // Held-press steps are 22 bytes: result, v, h, a U32, a wait in milliseconds and flags. The
    // dragged step waits 700 ms with flags 1, and the folder fills after it. The up step waits 100
    // ms more, 0.8 s in all.
    for (const auto& [result, wait, flags] : { std::tuple { kMouseTrackingMouseDragged, 700u, 1u },
             std::tuple { kMouseTrackingMouseUp, 100u, 0u } }) {
        standin::PutU16(steps, result);
        standin::PutU16(steps, 120);
        standin::PutU16(steps, 220);
        standin::PutU32(steps, 0);
        standin::PutU32(steps, wait);
        standin::PutU32(steps, flags);
    }
    EXPECT_EQ(standin::GetU32(Ask({ standin::toolkit::kHeldPressFrame, steps }).payload.data()), 2u);
    // Queuing the press puts the button down before any step is tracked.
    EXPECT_EQ(GetCurrentButtonState(), 1u);
    // The virtual clock starts only after the frame is answered, so the waits are measured from
    // here.
    standin::Clock::UseVirtual(true);
    const double start = standin::Clock::Now();
    Point where {};
    MouseTrackingResult result = 0;
    // A 0.5 s time-out ends before the 700 ms step is due, so tracking times out with nothing
    // photographed.
    TrackMouseLocationWithOptions(nullptr, 0, 0.5, &where, nullptr, &result);
    EXPECT_EQ(result, kMouseTrackingTimedOut);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    // With no time-out, the remaining 200 ms pass and the dragged step arrives at h 220.
    TrackMouseLocationWithOptions(nullptr, 0, -1.0, &where, nullptr, &result);
    EXPECT_EQ(result, kMouseTrackingMouseDragged);
    EXPECT_EQ(where.h, 220);
    EXPECT_FALSE(std::filesystem::is_empty(folder)); // the window, when the step came
    TrackMouseLocationWithOptions(nullptr, 0, -1.0, &where, nullptr, &result);
    EXPECT_EQ(result, kMouseTrackingMouseUp);
    // 700 plus 100 ms of waits make 0.8 s on the virtual clock, and the up step lifts the button.
    EXPECT_NEAR(standin::Clock::Now() - start, 0.8, kClockSlack);
    EXPECT_EQ(GetCurrentButtonState(), 0u);
    standin::Clock::UseVirtual(false);
    // A frame of the wrong size queues nothing and leaves the button as it is.
    EXPECT_EQ(standin::GetU32(Ask({ standin::toolkit::kHeldPressFrame, { 0, 0, 0, 1 } }).payload.data()), 0u);
    EXPECT_EQ(GetCurrentButtonState(), 0u);
    unsetenv("TRELVO_STANDIN_SNAPSHOTS");
}


// What a click's handler did not track of a held press stays for a hold tracked later (a value
// window opened after the click's handler returned); the next held press begins afresh.
TEST_F(Remote, AHeldPressOutlastsItsClickUntilTheNextPressBegins)
{
    // Builds a held press with every step at v 120, h 220 and zeros for the trailing U32, the wait
    // and the flags, so each step comes due at once.
    const auto held = [](std::vector<MouseTrackingResult> results) {
        standin::Bytes steps;
        standin::PutU32(steps, UInt32(results.size()));
        for (MouseTrackingResult result : results) {
            standin::PutU16(steps, result);
            standin::PutU16(steps, 120);
            standin::PutU16(steps, 220);
            for (int field = 0; field < 3; ++field)
                standin::PutU32(steps, 0);
        }
        return standin::Frame { standin::toolkit::kHeldPressFrame, steps };
    };
    EXPECT_EQ(standin::GetU32(Ask(held({ kMouseTrackingMouseDragged, kMouseTrackingMouseUp })).payload.data()), 2u);
    standin::Bytes click;
    standin::PutU16(click, 220);
    standin::PutU16(click, 120);
    standin::PutU32(click, 0);
    // h 220, v 120 is inside the window but on no control. The click answers 1, yet it tracks none
    // of the queued steps.
    EXPECT_EQ(standin::GetU32(Ask({ standin::toolkit::kClickFrame, click }).payload.data()), 1u) << "on no control";
    EXPECT_EQ(standin::toolkit::PendingMouseSteps(), 2u);
    // A new held press drops the two leftover steps and queues only its own.
    EXPECT_EQ(standin::GetU32(Ask(held({ kMouseTrackingMouseUp })).payload.data()), 1u);
    EXPECT_EQ(standin::toolkit::PendingMouseSteps(), 1u);
    standin::toolkit::ClearMouseSteps();
    standin::events::SetButtonState(0);
}

}

namespace {

// Supplies text only for the 'name' property. Item 1 gets a non-ASCII name, so the replies below
// must carry UTF-8. Any other property, such as the later 'more' column, is refused.
OSStatus NameOfRow(ControlRef, DataBrowserItemID item, DataBrowserPropertyID property, DataBrowserItemDataRef data, Boolean)
{
    if (property != 'name')
        return errDataBrowserPropertyNotSupported;
    CFStringRef text = standin::cf::CreateStringUtf8(item == 1 ? "één" : "two");
    SetDataBrowserItemDataText(data, text);
    CFRelease(text);
    return noErr;
}

TEST_F(Remote, ListFramesDriveAndReadAList)
{
    ControlRef root = nullptr;
    GetRootControl(window, &root);
    const Rect bounds { 5, 10, 45, 100 };
    ControlRef list = nullptr;
    CreateDataBrowserControl(window, &bounds, kDataBrowserListView, &list);
    const ControlID id { 'list', 1 };
    SetControlID(list, &id);
    DataBrowserCallbacks table { kDataBrowserLatestCallbacks, {} };
    InitDataBrowserCallbacks(&table);
    table.u.v1.itemDataCallback = NameOfRow;
    SetDataBrowserCallbacks(list, &table);
    DataBrowserListViewColumnDesc column {};
    column.propertyDesc = { 'name', kDataBrowserTextType, 0 };
    AddDataBrowserListViewColumn(list, &column, kDataBrowserListViewAppendColumn);
    const DataBrowserItemID items[] = { 1, 2 };
    AddDataBrowserItems(list, 0, 2, items, 0);
    // Rows a person sees, and so can press.
    SetDataBrowserTableViewRowHeight(list, 10);

    // A list request is the operation, the list's control signature, its id number 1, then any U32
    // arguments. The click requests add one more byte after these.
    auto request = [](UInt32 op, UInt32 signature, std::vector<UInt32> args = {}) {
        standin::Bytes payload;
        standin::PutU32(payload, op);
        standin::PutU32(payload, signature);
        standin::PutU32(payload, 1);
        for (UInt32 arg : args)
            standin::PutU32(payload, arg);
        return standin::Frame { standin::toolkit::kListFrame, payload };
    };
    auto rows = Ask(request('rows', 'list'));
    ASSERT_GE(rows.payload.size(), 4u);
    EXPECT_EQ(standin::GetU32(rows.payload.data()), 2u);
    // The first row's text starts after the U32 count and 20 more bytes of that row. "één" takes 5
    // bytes because each é is two bytes in UTF-8.
    const std::string first(rows.payload.begin() + 4 + 8 + 4 + 4 + 4, rows.payload.begin() + 4 + 8 + 4 + 4 + 4 + 5);
    EXPECT_EQ(first, "één");

    // The columns as the header strip draws them: from the list's left edge in the window.
    DataBrowserListViewColumnDesc titled {};
    titled.propertyDesc = { 'more', kDataBrowserTextType, 0 };
    titled.headerBtnDesc.titleString = CFSTR("More");
    AddDataBrowserListViewColumn(list, &titled, kDataBrowserListViewAppendColumn);
    SetDataBrowserTableViewNamedColumnWidth(list, 'name', 30);
    SetDataBrowserTableViewNamedColumnWidth(list, 'more', 24);
    const auto columns = Ask(request('cols', 'list'));
    const standin::Bytes expected { 0, 0, 0, 2, 0, 10, 0, 30, 0, 0, 0, 0, 0, 40, 0, 24, 0, 0, 0, 4, 'M', 'o', 'r', 'e' };
    // The reply is compared byte for byte, so the column order, the title text and the positions
    // measured from the list's left edge all have to match.
    EXPECT_EQ(columns.payload, expected);

    // Rows count from 0, so clicking row 1 selects item 2, which the selection reply holds at
    // offset 8.
    auto click = request('clik', 'list', { 1, 0 });
    click.payload.push_back(0);
    EXPECT_EQ(standin::GetU32(Ask(click).payload.data()), 1u);
    auto selection = Ask(request('sels', 'list'));
    ASSERT_EQ(selection.payload.size(), 12u);
    EXPECT_EQ(standin::GetU32(selection.payload.data() + 8), 2u);

    // A press on a cell selects its row; a column the list lacks answers 0.
    EXPECT_EQ(standin::GetU32(Ask(request('cell', 'list', { 0, 0, 0 })).payload.data()), 1u);
    selection = Ask(request('sels', 'list'));
    ASSERT_EQ(selection.payload.size(), 12u);
    EXPECT_EQ(standin::GetU32(selection.payload.data() + 8), 1u);
    // Column 3 does not exist in this two-column list.
    EXPECT_EQ(standin::GetU32(Ask(request('cell', 'list', { 0, 3, 0 })).payload.data()), 0u);

    // Unknown lists, rows and malformed frames answer 0.
    auto missing = request('clik', 'list', { 7, 0 });
    missing.payload.push_back(0);
    EXPECT_EQ(standin::GetU32(Ask(missing).payload.data()), 0u);
    EXPECT_EQ(standin::GetU32(Ask(request('rows', 'none')).payload.data()), 0u);
    EXPECT_EQ(standin::GetU32(Ask({ standin::toolkit::kListFrame, { 1, 2 } }).payload.data()), 0u);
    EXPECT_EQ(standin::GetU32(Ask(request('type', 'list')).payload.data()), 0u) << "nothing being edited";
}

TEST_F(Remote, APopUpChoiceAnswersTheNextPopUpMenu)
{
    MenuRef menu = nullptr;
    CreateNewMenu(300, 0, &menu);
    for (const char* text : { "one", "two", "three" }) {
        CFStringRef name = standin::cf::CreateStringUtf8(text);
        AppendMenuItemTextWithCFString(menu, name, 0, 0, nullptr);
        CFRelease(name);
    }
    // The choice is a U32 item number. It is held for the next PopUpMenuSelect, whose result
    // carries it in the low 16 bits, and is used up by that one call.
    standin::Bytes item;
    standin::PutU32(item, 3);
    EXPECT_EQ(standin::GetU32(Ask({ standin::toolkit::kPopUpChoiceFrame, item }).payload.data()), 1u);
    EXPECT_EQ(PopUpMenuSelect(menu, 0, 0, 0) & 0xFFFF, 3);
    EXPECT_EQ(PopUpMenuSelect(menu, 0, 0, 0) & 0xFFFF, 0) << "one choice, one pop-up";
    EXPECT_EQ(standin::GetU32(Ask({ standin::toolkit::kPopUpChoiceFrame, { 0, 1, 0, 0 } }).payload.data()), 0u)
        << "no item number";
    ReleaseMenu(menu);
}

TEST_F(Remote, ASheetButtonFrameAnswersTheSheetShownLast)
{
    std::vector<UInt32> commands;
    EventTypeSpec spec { kEventClassCommand, kEventCommandProcess };
    auto record = [](EventHandlerCallRef, EventRef event, void* data) -> OSStatus {
        HICommand command {};
        GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
        static_cast<std::vector<UInt32>*>(data)->push_back(command.commandID);
        return noErr;
    };
    EventHandlerRef handler = nullptr;
    InstallEventHandler(GetWindowEventTarget(window), record, 1, &spec, &commands, &handler);
    // With no sheet shown, the frame has nothing to press. The later check that exactly one
    // command arrived shows that this try sent none.
    standin::Bytes cancel;
    standin::PutU32(cancel, 'not!');
    EXPECT_EQ(standin::GetU32(Ask({ standin::toolkit::kSheetButtonFrame, cancel }).payload.data()), 0u)
        << "no sheet shows";

    AlertStdCFStringAlertParamRec params {};
    GetStandardAlertDefaultParams(&params, kStdCFStringAlertVersionOne);
    // The default cancel text gives the sheet a cancel button. The frame's U32 names the command,
    // the matching button of the shown sheet is pressed, and the window's handler records that
    // command.
    params.cancelText = kAlertDefaultCancelText;
    DialogRef sheet = nullptr;
    ASSERT_EQ(CreateStandardSheet(kAlertCautionAlert, CFSTR("Revert?"), nullptr, &params, nullptr, &sheet), noErr);
    ASSERT_EQ(ShowSheetWindow(GetDialogWindow(sheet), window), noErr);
    EXPECT_EQ(standin::GetU32(Ask({ standin::toolkit::kSheetButtonFrame, cancel }).payload.data()), 1u);
    EXPECT_EQ(commands, std::vector<UInt32> { 'not!' });
    DisposeDialog(sheet);
    RemoveEventHandler(handler);
}

TEST_F(Remote, AControlPressFrameClicksTheFirstShownEnabledControlOfThatIDSheetsFirst)
{
    std::vector<ControlRef> pressed;
    const EventTypeSpec spec { kEventClassCommand, kEventCommandProcess };
    auto record = [](EventHandlerCallRef, EventRef event, void* data) -> OSStatus {
        HICommandExtended command {};
        GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
        static_cast<std::vector<ControlRef>*>(data)->push_back(command.source.control);
        return noErr;
    };
    // A press frame is the ID's signature and number as two U32s. The reply is 1 when a control
    // was clicked.
    const auto press = [&](OSType signature, SInt32 id) {
        standin::Bytes payload;
        standin::PutU32(payload, signature);
        standin::PutU32(payload, UInt32(id));
        return standin::GetU32(Ask({ standin::toolkit::kControlPressFrame, payload }).payload.data());
    };
    // In the window: a hidden and a disabled button of the ID before the one that can be pressed.
    const ControlID wanted { 'ok  ', 2 };
    std::vector<ControlRef> buttons;
    // All three buttons share the ID and the command. The first is hidden and the second disabled,
    // so only the third, at x 65, qualifies.
    for (int i = 0; i < 3; ++i) {
        buttons.push_back(standin::toolkit::NewView(window, { 'appl', 'push' }, CGRectMake(5 + 30 * i, 10, 25, 20)));
        SetControlID(buttons.back(), &wanted);
        SetControlCommandID(buttons.back(), 'ok  ');
    }
    HIViewSetVisible(buttons[0], false);
    DisableControl(buttons[1]);
    InstallEventHandler(GetWindowEventTarget(window), record, 1, &spec, &pressed, nullptr);
    EXPECT_EQ(press('ok  ', 2), 1u);
    EXPECT_EQ(pressed, std::vector<ControlRef> { buttons[2] });
    EXPECT_EQ(press('ok  ', 3), 0u) << "no control of that number";

    // A sheet on the window comes before it, even with the window brought to the front.
    Rect sheetBounds { 300, 300, 340, 400 };
    WindowRef sheet = nullptr;
    CreateNewWindow(kSheetWindowClass, kWindowCompositingAttribute, &sheetBounds, &sheet);
    ControlRef onSheet = standin::toolkit::NewView(sheet, { 'appl', 'push' }, CGRectMake(10, 10, 40, 20));
    SetControlID(onSheet, &wanted);
    SetControlCommandID(onSheet, 'ok  ');
    // The sheet gets its own recorder. Because the recorder handles the command with noErr,
    // onSheet is expected to appear only once.
    InstallEventHandler(GetWindowEventTarget(sheet), record, 1, &spec, &pressed, nullptr);
    ASSERT_EQ(ShowSheetWindow(sheet, window), noErr);
    // Bringing the parent to the front does not change the search: the sheet on it is still tried
    // first.
    SelectWindow(window);
    pressed.clear();
    EXPECT_EQ(press('ok  ', 2), 1u);
    EXPECT_EQ(pressed, std::vector<ControlRef> { onSheet });
    HideSheetWindow(sheet);
    DisposeWindow(sheet);

    // Once the only eligible button is disabled, no control of the ID can be pressed.
    DisableControl(buttons[2]);
    pressed.clear();
    EXPECT_EQ(press('ok  ', 2), 0u) << "none enabled";
    EXPECT_TRUE(pressed.empty());
}

TEST_F(Remote, AMenuCommandFrameSendsWhatPickingTheMenuBarItemWould)
{
    const auto nibPath = (env.root() / "Bar.nib").string();
    // The nib holds only a menu bar: one File menu with two items.
    std::ofstream(nibPath) << R"(<nib><menubar name="MenuBar"><menu id="129" title="File">)"
                              R"(<item title="Save" command="save"/><item title="Export" command="svas"/>)"
                              R"(</menu></menubar></nib>)";
    IBNibRef nib = nullptr;
    ASSERT_EQ(standin::toolkit::CreateNibReferenceFromPath(nibPath.c_str(), &nib), noErr);
    ASSERT_EQ(SetMenuBarFromNib(nib, CFSTR("MenuBar")), noErr);
    // The nib is released once the bar is set, so the menu bar keeps what it needs.
    DisposeNibReference(nib);
    std::vector<HICommand> heard;
    const EventTypeSpec spec { kEventClassCommand, kEventCommandProcess };
    EventHandlerRef handler = nullptr;
    InstallEventHandler(GetApplicationEventTarget(),
        [](EventHandlerCallRef, EventRef event, void* data) -> OSStatus {
            HICommand command {};
            GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
            static_cast<std::vector<HICommand>*>(data)->push_back(command);
            return noErr;
        },
        1, &spec, &heard, &handler);
    const auto pick = [&](UInt32 code) {
        standin::Bytes payload;
        standin::PutU32(payload, code);
        return standin::GetU32(Ask({ standin::toolkit::kMenuCommandFrame, payload }).payload.data());
    };
    // 'svas' is the File menu's second item, so the command carries item index 2 and is marked as
    // coming from a menu, as a real pick would be.
    EXPECT_EQ(pick('svas'), 1u);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].commandID, UInt32('svas'));
    EXPECT_EQ(heard[0].attributes, UInt32(kHICommandFromMenu));
    EXPECT_EQ(heard[0].menu.menuItemIndex, 2);
    EXPECT_EQ(pick('open'), 0u) << "not in the menu bar";
    EXPECT_EQ(heard.size(), 1u);
    RemoveEventHandler(handler);
    // The menu bar is process-wide, so it is cleared for later tests.
    standin::toolkit::ClearMenuBar();
}

TEST_F(Remote, ADragFrameBringsFilesAndURLsFromAnotherProgramToAViewTheTrashOrAFolder)
{
    // The space in the file name checks that the path passes through the HFS flavor intact.
    const std::filesystem::path file = env.root() / "a b.txt";
    std::FILE* made = std::fopen(file.c_str(), "w");
    ASSERT_NE(made, nullptr);
    std::fclose(made);
    // Drag tracking is turned on for both the window and the view, the setup under which the
    // handler below is expected to get the drop.
    SetAutomaticControlDragTrackingEnabledForWindow(window, true);
    ControlRef view = standin::toolkit::NewView(window, { 'appl', 'upan' }, CGRectMake(0, 0, 100, 50));
    SetControlDragTrackingEnabled(view, true);
    struct Seen {
        std::string file;
        std::string url;
        // Starts at 0xFF, so the 0 expected later proves that GetDragAttributes wrote it.
        DragAttributes attributes = 0xFF;
    } seen;
    const EventTypeSpec kinds[] { { kEventClassControl, kEventControlDragEnter }, { kEventClassControl, kEventControlDragReceive } };
    InstallEventHandler(GetControlEventTarget(view),
        [](EventHandlerCallRef, EventRef event, void* data) -> OSStatus {
            DragRef drag = nullptr;
            GetEventParameter(event, kEventParamDragRef, typeDragRef, nullptr, sizeof drag, nullptr, &drag);
            // On enter, the handler only says it would accept, which lets the drop be received. On
            // receive, it reads items 1 and 2, taking a URL from 'url ' and a path from 'hfs ' by
            // way of FSSpec and FSRef.
            if (GetEventKind(event) == kEventControlDragEnter) {
                const Boolean accepts = true;
                SetEventParameter(event, kEventParamControlWouldAcceptDrop, typeBoolean, sizeof accepts, &accepts);
                return noErr;
            }
            auto& seen = *static_cast<Seen*>(data);
            GetDragAttributes(drag, &seen.attributes);
            for (UInt16 index : { 1, 2 }) {
                DragItemRef item = 0;
                GetDragItemReferenceNumber(drag, index, &item);
                char bytes[128] = {};
                Size size = sizeof bytes;
                if (GetFlavorData(drag, item, 'url ', bytes, &size, 0) == noErr)
                    seen.url.assign(bytes, std::size_t(size));
                size = sizeof bytes;
                FSSpec spec {};
                FSRef ref {};
                char path[1024] = {};
                if (GetFlavorData(drag, item, 'hfs ', bytes, &size, 0) == noErr
                    && standin::toolkit::ReadHFSFlavor(reinterpret_cast<UInt8*>(bytes), size, &spec)
                    && FSpMakeFSRef(&spec, &ref) == noErr
                    && FSRefMakePath(&ref, reinterpret_cast<UInt8*>(path), sizeof path) == noErr)
                    seen.file = path;
            }
            return noErr;
        },
        2, kinds, &seen, nullptr);

    // items, the end (kind and folder), then the steps: the press and the moves.
    auto frame = [&](std::vector<std::pair<UInt32, std::string>> items, UInt32 end, Point last) {
        standin::Bytes payload;
        standin::PutU32(payload, UInt32(items.size()));
        auto text = [&](const std::string& t) {
            standin::PutU32(payload, UInt32(t.size()));
            payload.insert(payload.end(), t.begin(), t.end());
        };
        for (const auto& [type, bytes] : items) {
            standin::PutU32(payload, type);
            text(bytes);
        }
        standin::PutU32(payload, end);
        text(env.root().string());
        // Points are {v, h}. The press at 10, 10 is outside the window. The first move, to v 120
        // and h 250, lands in the view, which covers h 200 to 300 and v 100 to 150. The last move
        // and the release land on last.
        const std::vector<std::pair<UInt16, Point>> steps { { kMouseTrackingMouseDown, Point { 10, 10 } },
            { kMouseTrackingMouseDragged, Point { 120, 250 } }, { kMouseTrackingMouseDragged, last },
            { kMouseTrackingMouseUp, last } };
        standin::PutU32(payload, UInt32(steps.size()));
        for (const auto& [result, where] : steps) {
            standin::PutU16(payload, result);
            standin::PutU16(payload, UInt16(where.v));
            standin::PutU16(payload, UInt16(where.h));
            standin::PutU32(payload, 0);
            standin::PutU32(payload, 0);
            standin::PutU32(payload, 0);
        }
        return standin::Frame { standin::toolkit::kDragFrame, payload };
    };
    auto result = [&](const standin::Frame& request) {
        const standin::Frame reply = Ask(request);
        EXPECT_EQ(reply.kind, standin::toolkit::kDragFrame);
        // Any reply that is not exactly four bytes becomes 1, which matches no expected status.
        return reply.payload.size() == 4 ? SInt32(standin::GetU32(reply.payload.data())) : SInt32(1);
    };
    const Point inView { 120, 250 }, desk { 700, 900 };
    EXPECT_EQ(result(frame({ { 'hfs ', file.string() }, { 'url ', "https://example.org/" } }, 0, inView)), noErr);
    EXPECT_EQ(seen.file, file.string());
    EXPECT_EQ(seen.url, "https://example.org/");
    EXPECT_EQ(seen.attributes, 0u) << "from another program";
    // Ending on the Trash, or in the folder below, succeeds even at the desk point, v 700 and h
    // 900, outside every window.
    EXPECT_EQ(result(frame({ { 'url ', "x:y" } }, standin::toolkit::kDragEndsOnTrash, desk)), noErr);
    EXPECT_EQ(result(frame({ { 'hfs ', file.string() } }, standin::toolkit::kDragEndsInFolder, desk)), noErr);
    // Ending where the steps end leaves the drop over nothing at the desk point, so it is
    // cancelled.
    EXPECT_EQ(result(frame({ { 'url ', "x:y" } }, standin::toolkit::kDragEndsWhereStepsEnd, desk)), userCanceledErr);
    // The item's path is checked, so one that does not exist in the temp folder is refused.
    EXPECT_EQ(result(frame({ { 'hfs ', (env.root() / "missing").string() } }, 0, inView)), paramErr);
    // Three bytes cannot even hold the U32 item count.
    EXPECT_EQ(result({ standin::toolkit::kDragFrame, { 1, 2, 3 } }), paramErr);
}

}
