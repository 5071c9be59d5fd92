/*
 * Tests the wheel manager's response to Carbon events. Each test starts from a visible wheel
 * opened in SetUp, then sends mouse-downs, Escape hot-key presses, front-switch events, close
 * commands or window-close events. It then checks the wheel's visibility, whether the manager
 * holds the Escape hot key, and the static current-wheel pointer. ManagerCommandTest adds a
 * localized strings file and a host bundle with a splash picture, so the feedback, reinstall,
 * preferences and about commands can be checked against the recorded URL opens and launches.
 * Window-list helpers find the window a command adds by comparing the list before and after the
 * command.
 */
#include "WheelControlFixture.h"

#include <standin/launch.h>
#include <standin/toolkit/help_tags.h>

#include <algorithm>
#include <thread>

namespace {

using namespace wheel_test;

// Key code that these tests pass to PressHotKey as the Escape key.
constexpr UInt32 kEscape = 53;

class ManagerTest : public WheelControlFixture {
protected:
    // Launch records are cleared before the wheel opens, so each test sees only the opens and
    // launches that it causes. The assertions end the test at once if no visible wheel was made,
    // because every test here starts from one.
    void SetUp() override
    {
        WheelControlFixture::SetUp();
        standin::launch::ResetRecords();
        Open("Safari/Top");
        ASSERT_NE(Wheel(), nullptr);
        ASSERT_TRUE(Wheel()->IsVisible());
    }
    // Sends the mouse-down directly to the event monitor target and returns the handler's status,
    // so a test can tell whether the event was consumed. The window parameter is set only when a
    // pointer is given.
    OSStatus MouseDownToMonitor(const WindowRef* window)
    {
        PPx::SysCarbonEvent event(kEventClassMouse, kEventMouseDown);
        if (window)
            event.SetParameter(kEventParamWindowRef, typeWindowRef, *window);
        return event.SendTo(GetEventMonitorTarget());
    }
    // Sends the command synchronously to the application target and returns the status of
    // whichever handler answered.
    OSStatus Command(UInt32 command) { return PPx::EventUtils::SendCommandID(command, GetApplicationEventTarget()); }
    // The recording feedback window counts its own deletion in windows, so the Escape test can see
    // when the wheel drops it.
    void GiveTheWheelAValueWindow() { Wheel()->SetFeedbackWindow(std::make_unique<RecordingHudlet>(windows)); }

    // Shared with every RecordingHudlet the fixture makes; deleted rises by one for each feedback
    // window destroyed.
    WindowLog windows;
};

// A click inside the wheel keeps it open. A monitor mouse-down without a window keeps it open too,
// and is reported as not handled. A click in another window, or anywhere else on screen, hides the
// wheel.
TEST_F(ManagerTest, ClicksCloseTheWheelOnlyOutsideItsWindow)
{
    standin::toolkit::ClickInWindow(Wheel()->Window(), CGPointMake(2, 2));
    EXPECT_TRUE(Wheel()->IsVisible());
    EXPECT_EQ(MouseDownToMonitor(nullptr), eventNotHandledErr);
    EXPECT_TRUE(Wheel()->IsVisible());

    WindowRef other = nullptr;
    // Rect is top, left, bottom, right, so this asks for a 50 by 50 window at 10, 10.
    const Rect bounds { 10, 10, 60, 60 };
    CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &bounds, &other);
    ShowWindow(other);
    standin::toolkit::ClickInWindow(other, CGPointMake(5, 5));
    EXPECT_FALSE(Wheel()->IsVisible());
    DisposeWindow(other);

    Open("Safari/Top");
    ASSERT_TRUE(Wheel()->IsVisible());
    // Carbon Point is vertical then horizontal, so this is x 1300, y 850, well away from the
    // wheel.
    standin::toolkit::ClickElsewhere(Point { 850, 1300 });
    EXPECT_FALSE(Wheel()->IsVisible());
    WindowRef none = nullptr;
    // Even after the wheel hides, the monitor returns eventNotHandledErr, so the mouse-down still
    // goes on to whatever was clicked.
    EXPECT_EQ(MouseDownToMonitor(&none), eventNotHandledErr); // never consumed
}

// Without a feedback window, one Escape hides the wheel and releases the hot key, and a second
// press is not taken. With a feedback window, the first Escape only hides the wheel. The second
// Escape deletes the feedback window and releases the key.
TEST_F(ManagerTest, EscapeClosesTheWheelThenItsValueWindowThenPassesOn)
{
    EXPECT_TRUE(orbimenuWheelMgr.EscapeRegistered());
    // Taken before the press, so the check afterwards only needs the count to have grown, whatever
    // earlier tests did.
    const unsigned hides = standin::toolkit::HelpTagHideCount();
    EXPECT_TRUE(standin::events::PressHotKey(kEscape, 0));
    EXPECT_FALSE(Wheel()->IsVisible());
    EXPECT_GT(standin::toolkit::HelpTagHideCount(), hides);
    EXPECT_FALSE(orbimenuWheelMgr.EscapeRegistered());
    EXPECT_FALSE(standin::events::PressHotKey(kEscape, 0));

    // Shown with a value window, then hidden: Escape stays until the value window is gone.
    Open("Safari/Top");
    GiveTheWheelAValueWindow();
    ASSERT_TRUE(standin::events::PressHotKey(kEscape, 0));
    EXPECT_FALSE(Wheel()->IsVisible());
    EXPECT_EQ(windows.deleted, 0);
    EXPECT_TRUE(orbimenuWheelMgr.EscapeRegistered());
    ASSERT_TRUE(standin::events::PressHotKey(kEscape, 0));
    EXPECT_EQ(windows.deleted, 1);
    EXPECT_EQ(Wheel()->FeedbackWindow(), nullptr);
    EXPECT_FALSE(orbimenuWheelMgr.EscapeRegistered());

    // Nothing open: the hot-key event is passed on.
    PPx::SysCarbonEvent press(kEventClassKeyboard, kEventHotKeyPressed);
    // Builds the raw hot-key event the manager would receive. eventNotHandledErr means it passes
    // the event on to later handlers when nothing is open.
    press.SetParameter(kEventParamDirectObject, typeEventHotKeyID, EventHotKeyID { 'ESC ', 0 });
    EXPECT_EQ(press.SendTo(GetApplicationEventTarget()), eventNotHandledErr);
}

// Answers front-switch events with noErr, which ends their dispatch before they reach any handler
// that would otherwise see them next.
OSStatus AnswerFrontSwitch(EventHandlerCallRef, EventRef, void*) { return noErr; }

TEST_F(ManagerTest, FrontSwitchClosesOnlyWhenItReachesTheManager)
{
    // The hot-key engine's handler, installed after the manager's, answers while its collection exists.
    static const EventTypeSpec kSwitch { kEventClassApplication, kEventAppFrontSwitched };
    EventHandlerRef engine = nullptr;
    InstallEventHandler(GetApplicationEventTarget(), AnswerFrontSwitch, 1, &kSwitch, nullptr, &engine);
    PPx::SysCarbonEvent first(kEventClassApplication, kEventAppFrontSwitched);
    EXPECT_EQ(first.SendTo(GetApplicationEventTarget()), noErr);
    EXPECT_TRUE(Wheel()->IsVisible());
    RemoveEventHandler(engine);

    // Once the answering handler is removed, the event reaches the manager, which hides the wheel
    // and itself returns noErr.
    PPx::SysCarbonEvent second(kEventClassApplication, kEventAppFrontSwitched);
    EXPECT_EQ(second.SendTo(GetApplicationEventTarget()), noErr);
    EXPECT_FALSE(Wheel()->IsVisible());
}

TEST_F(ManagerTest, CloseCommandHidesTheWheelFromAnyThread)
{
    // PostCommandID only queues the command, and the worker thread is joined before the checks.
    // The wheel therefore stays visible until the main loop runs a pass.
    std::thread([] { PPx::EventUtils::PostCommandID('clos', GetApplicationEventTarget()); }).join();
    EXPECT_TRUE(Wheel()->IsVisible());
    standin::events::RunUntilIdle();
    EXPECT_FALSE(Wheel()->IsVisible());
    // Sending the close command again with the wheel already hidden still returns noErr.
    EXPECT_EQ(Command('clos'), noErr);
}

TEST_F(ManagerTest, ClosingTheWheelWindowForgetsTheWheelAndTheNextRequestMakesANewOne)
{
    WindowRef window = Wheel()->Window();
    testing::internal::CaptureStderr();
    // The window-close event prints the closed notice, clears sCurrentWheel and disposes the
    // window. The wheel object itself is deleted on a later idle pass.
    PPx::SysCarbonEvent close(kEventClassWindow, kEventWindowClose);
    close.SetParameter(kEventParamDirectObject, typeWindowRef, window);
    close.SendTo(GetWindowEventTarget(window));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "** orbimenu closed **\n");
    EXPECT_EQ(orbimenuWheel::sCurrentWheel, nullptr);
    EXPECT_FALSE(IsValidWindowPtr(window));
    standin::events::RunUntilIdle(); // the forgotten wheel is deleted

    // With sCurrentWheel empty, the next request must build a new wheel rather than reuse the
    // forgotten one.
    Open("Safari/Other");
    ASSERT_NE(Wheel(), nullptr);
    EXPECT_TRUE(Wheel()->IsVisible());
}

// Closing the window by itself must also release the Escape hot key. Otherwise Escape would stay
// taken with no wheel left to answer it.
TEST_F(ManagerTest, ClosingTheWheelWindowWhileShownTakesEscapeAway)
{
    ASSERT_TRUE(orbimenuWheelMgr.EscapeRegistered());
    WindowRef window = Wheel()->Window();
    testing::internal::CaptureStderr();
    PPx::SysCarbonEvent close(kEventClassWindow, kEventWindowClose);
    close.SetParameter(kEventParamDirectObject, typeWindowRef, window);
    close.SendTo(GetWindowEventTarget(window));
    // Only read to keep the closed notice out of the test output; its content is checked in the
    // previous test.
    testing::internal::GetCapturedStderr();
    standin::events::RunUntilIdle();
    EXPECT_FALSE(orbimenuWheelMgr.EscapeRegistered());
    EXPECT_FALSE(standin::events::PressHotKey(kEscape, 0));
}

TEST_F(ManagerTest, DeletingTheWheelReleasesItWithoutDeletingItTwice)
{
    testing::internal::CaptureStderr();
    // Raw pointer from the owning static. The destructor's closed notice resets sCurrentWheel, so
    // that pointer is empty rather than left holding a deleted object.
    orbimenuWheel* wheel = orbimenuWheel::sCurrentWheel.get();
    delete wheel; // as the manager does at exit: the closed notice releases the pointer
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "** orbimenu closed **\n");
    EXPECT_EQ(orbimenuWheel::sCurrentWheel, nullptr);
}

class ManagerCommandTest : public ManagerTest {
protected:
    // The strings file gives the FeedbackURL key the feedback command reads. The main bundle is
    // pointed at a folder under the test root that holds only the splash picture.
    void SetUp() override
    {
        ManagerTest::SetUp();
        WriteFile(resources / "English.lproj" / "Localizable.strings",
            "\"FeedbackURL\" = \"https://feedback.example.invalid/orbimenu\";\n");
        const fs::path main = env.root() / "Host.app";
        fs::create_directories(main / "Contents" / "Resources");
        fs::copy_file(fs::path(WHEEL_RESOURCES) / "OMSplash.png", main / "Contents" / "Resources" / "OMSplash.png");
        standin::cf::SetMainBundlePath(main.string());
    }
    void TearDown() override
    {
        // Undoes the main-bundle override so later tests do not see this folder.
        standin::cf::SetMainBundlePath("");
        ManagerTest::TearDown();
    }
};

// The feedback command only opens the URL from the strings file and launches nothing.
TEST_F(ManagerCommandTest, FeedbackOpensTheLocalizedURL)
{
    EXPECT_EQ(Command('FBCK'), noErr);
    EXPECT_EQ(standin::launch::OpenedURLs(), std::vector<std::string> { "https://feedback.example.invalid/orbimenu" });
    EXPECT_TRUE(standin::launch::Launches().empty());
}

TEST_F(ManagerCommandTest, ReinstallOpensTheInstallerPackageOfTheBundle)
{
    // The command fails while the bundle's resources have no package. Once the file exists, it
    // opens a URL naming the package, with the spaces percent-encoded.
    EXPECT_NE(Command('pIns'), noErr); // no package in the bundle
    WriteFile(resources / "Install Trelvo plug-ins.pkg", "package");
    EXPECT_EQ(Command('pIns'), noErr);
    ASSERT_EQ(standin::launch::OpenedURLs().size(), 1u);
    EXPECT_NE(standin::launch::OpenedURLs()[0].find("Install%20Trelvo%20plug-ins.pkg"), std::string::npos)
        << standin::launch::OpenedURLs()[0];
}

// With the bundle set to a helper inside an outer app's Contents/MacOS, the preferences command
// launches the executable named by CFBundleExecutable in the outer app's Info.plist. With a plain
// folder not inside such an app, it opens the folder itself.
TEST_F(ManagerCommandTest, PreferencesOpenTheOuterApplicationOrThePlainBundle)
{
    const fs::path outer = env.root() / "Trelvo orbimenu.app";
    const fs::path launcher = outer / "Contents" / "MacOS" / "Trelvo orbimenu Helper.app";
    WriteFile(outer / "Contents" / "Info.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>CFBundleExecutable</key>"
        "<string>Config</string></dict></plist>");
    WriteFile(outer / "Contents" / "MacOS" / "Config", "#!/bin/sh\nexit 0\n");
    fs::permissions(outer / "Contents" / "MacOS" / "Config", fs::perms::owner_all);
    fs::create_directories(launcher / "Contents" / "Resources");
    qvx::SetBundle(PPx::CFString(launcher.string()).UseRef());
    EXPECT_EQ(Command('pref'), noErr);
    ASSERT_EQ(standin::launch::Launches().size(), 1u);
    EXPECT_EQ(standin::launch::Launches()[0].executable, (outer / "Contents" / "MacOS" / "Config").string());

    const fs::path plain = env.root() / "Plain";
    fs::create_directories(plain / "Contents" / "Resources");
    qvx::SetBundle(PPx::CFString(plain.string()).UseRef());
    EXPECT_EQ(Command('pref'), noErr);
    ASSERT_EQ(standin::launch::OpenedURLs().size(), 1u);
    EXPECT_NE(standin::launch::OpenedURLs()[0].find("/Plain"), std::string::npos);
}

// Walks Carbon's window list from its head, in list order.
std::vector<WindowRef> WindowList()
{
    std::vector<WindowRef> windows;
    for (WindowRef window = GetWindowList(); window; window = GetNextWindow(window))
        windows.push_back(window);
    return windows;
}

// The window that the command adds to the window list, or null.
WindowRef NewWindowAfter(const std::function<void()>& command)
{
    // The snapshot is taken before the command runs. The first window in the new list that is
    // absent from it is returned, so at most one new window is reported.
    const std::vector<WindowRef> before = WindowList();
    command();
    for (WindowRef window : WindowList())
        if (std::find(before.begin(), before.end(), window) == before.end())
            return window;
    return nullptr;
}

// While the about window exists, running the command again shows the same window and adds none. A
// click closes it, and after an idle pass it is gone. The next command then makes a fresh, visible
// window.
TEST_F(ManagerCommandTest, AboutBoxIsShownAgainUntilAClickClosesIt)
{
    WindowRef about = NewWindowAfter([this] { EXPECT_EQ(Command('ABOU'), noErr); });
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(IsWindowVisible(about));
    ShowHide(about, false);
    EXPECT_EQ(NewWindowAfter([this] { EXPECT_EQ(Command('ABOU'), noErr); }), nullptr);
    EXPECT_TRUE(IsWindowVisible(about));

    standin::toolkit::ClickInWindow(about, CGPointMake(5, 5));
    standin::events::RunUntilIdle();
    EXPECT_FALSE(IsValidWindowPtr(about)); // deleted on the pass after its close notice
    WindowRef second = NewWindowAfter([this] { EXPECT_EQ(Command('ABOU'), noErr); });
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(IsWindowVisible(second));
}

}
