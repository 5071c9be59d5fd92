#include "standin/process/registry.h"
#include "standin/process/socket.h"
#include "standin/toolkit.h"
#include "standin/toolkit/held_press.h"
#include "standin/toolkit/list_frames.h"
#include "standin/cf/string.h"

#include "testsupport/temp_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <tuple>
#include <unistd.h>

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
        Rect bounds { 100, 200, 150, 300 };
        CreateNewWindow(kFloatingWindowClass, kWindowCompositingAttribute, &bounds, &window);
        SetWindowTitleWithCFString(window, CFSTR("Remote"));
        ShowWindow(window);
    }
    void TearDown() override { DisposeWindow(window); }

    standin::Frame Ask(standin::Frame request)
    {
        EXPECT_TRUE(channel->Send(request));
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
    auto reply = Ask({ standin::toolkit::kSnapshotFrame, standin::Bytes(folder.begin(), folder.end()) });
    ASSERT_EQ(reply.kind, standin::toolkit::kSnapshotFrame);
    ASSERT_GE(reply.payload.size(), 8u);
    EXPECT_EQ(standin::GetU32(reply.payload.data()), 1u);
    const std::string path(reply.payload.begin() + 8, reply.payload.begin() + 8 + standin::GetU32(reply.payload.data() + 4));
    EXPECT_EQ(path.rfind(folder + "/Remote-", 0), 0u);
    CGImageRef picture = standin::graphics::LoadPNGFile(path.c_str());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(CGImageGetWidth(picture), 100u);
    CGImageRelease(picture);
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
    EXPECT_EQ(standin::GetU32(Ask({ standin::toolkit::kClickFrame, outside }).payload.data()), 0u);

    EventHotKeyRef hotKey = nullptr;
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
    EXPECT_EQ(standin::GetU32(Ask({ standin::toolkit::kKeyModifiersFrame, { 1, 2 } }).payload.data()), 0u);
    EXPECT_EQ(GetCurrentKeyModifiers(), UInt32(shiftKey | optionKey));
    standin::events::SetKeyModifiers(0);

    standin::Bytes steps;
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
    const std::string folder = (env.root() / "held").string();
    std::filesystem::create_directories(folder);
    setenv("TRELVO_STANDIN_SNAPSHOTS", folder.c_str(), 1);
    standin::events::SetButtonState(0);
    standin::Bytes steps;
    standin::PutU32(steps, 2);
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
    EXPECT_EQ(GetCurrentButtonState(), 1u);
    standin::Clock::UseVirtual(true);
    const double start = standin::Clock::Now();
    Point where {};
    MouseTrackingResult result = 0;
    TrackMouseLocationWithOptions(nullptr, 0, 0.5, &where, nullptr, &result);
    EXPECT_EQ(result, kMouseTrackingTimedOut);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    TrackMouseLocationWithOptions(nullptr, 0, -1.0, &where, nullptr, &result);
    EXPECT_EQ(result, kMouseTrackingMouseDragged);
    EXPECT_EQ(where.h, 220);
    EXPECT_FALSE(std::filesystem::is_empty(folder)); // the window, when the step came
    TrackMouseLocationWithOptions(nullptr, 0, -1.0, &where, nullptr, &result);
    EXPECT_EQ(result, kMouseTrackingMouseUp);
    EXPECT_NEAR(standin::Clock::Now() - start, 0.8, kClockSlack);
    EXPECT_EQ(GetCurrentButtonState(), 0u);
    standin::Clock::UseVirtual(false);
    // A frame of the wrong size queues nothing and leaves the button as it is.
    EXPECT_EQ(standin::GetU32(Ask({ standin::toolkit::kHeldPressFrame, { 0, 0, 0, 1 } }).payload.data()), 0u);
    EXPECT_EQ(GetCurrentButtonState(), 0u);
    unsetenv("TRELVO_STANDIN_SNAPSHOTS");
}

}

namespace {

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
    const Rect bounds { 0, 0, 40, 90 };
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
    const std::string first(rows.payload.begin() + 4 + 8 + 4 + 4 + 4, rows.payload.begin() + 4 + 8 + 4 + 4 + 4 + 5);
    EXPECT_EQ(first, "één");

    auto click = request('clik', 'list', { 1, 0 });
    click.payload.push_back(0);
    EXPECT_EQ(standin::GetU32(Ask(click).payload.data()), 1u);
    auto selection = Ask(request('sels', 'list'));
    ASSERT_EQ(selection.payload.size(), 12u);
    EXPECT_EQ(standin::GetU32(selection.payload.data() + 8), 2u);

    // Unknown lists, rows and malformed frames answer 0.
    auto missing = request('clik', 'list', { 7, 0 });
    missing.payload.push_back(0);
    EXPECT_EQ(standin::GetU32(Ask(missing).payload.data()), 0u);
    EXPECT_EQ(standin::GetU32(Ask(request('rows', 'none')).payload.data()), 0u);
    EXPECT_EQ(standin::GetU32(Ask({ standin::toolkit::kListFrame, { 1, 2 } }).payload.data()), 0u);
    EXPECT_EQ(standin::GetU32(Ask(request('type', 'list')).payload.data()), 0u) << "nothing being edited";
}

}
