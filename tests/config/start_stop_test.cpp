// The configuration window's start/stop button, with a stand-in helper application as the
// background program's launcher and the virtual clock behind the pane's timer.

#include "config_window_fixture.h"

#include "config/CorvantConfigView.h"

#include <standin/core.h>
#include <standin/events.h>
#include <standin/process/registry.h>

#include <signal.h>

namespace {

using configtest::Find;
namespace fs = std::filesystem;

// Expected static text while the background program runs; ExpectShows compares the pane's 'stxt'
// control with this sentence or with kStoppedText, by whether the program is meant to be running.
constexpr const char* kRunningText = "Trelvo orbimenu is enabled. Click the button to disable it.";
constexpr const char* kStoppedText = "Trelvo orbimenu is disabled. Click the button to enable it.";

// Each test opens its window through Open; TearDown disposes of it only while view is set, which
// is why the launcher-less test clears view after disposing of each case's window.
class StartStop : public configtest::ConfigWindowTest {
protected:
    void SetUp() override
    {
        ConfigWindowTest::SetUp();
        // With the virtual clock on, the pane's timer fires only when a test calls Tick, so 4.9 s
        // and then 0.2 s land on either side of a five-second tick.
        standin::Clock::UseVirtual(true);
    }
    void TearDown() override
    {
        if (view) {
            DeleteConfigView(view);
            DisposeWindow(window);
        }
        // A helper that ignores the quit event would outlive the test, so it is killed only when
        // LauncherIgnoresQuit set ignoresQuit.
        if (auto helper = standin::FindProcessNamed("Trelvo orbimenu Helper"); helper && ignoresQuit)
            kill(helper->pid, SIGTERM);
        standin::Clock::UseVirtual(false);
        ConfigWindowTest::TearDown();
    }
    void Open()
    {
        view = CreateConfigView(nullptr, false);
        ASSERT_NE(view, nullptr);
        window = GetWindowRef(view);
        button = Find(window, 'ok  ', 0);
        ASSERT_NE(button, nullptr);
    }
    // The launcher keeps running after the quit event until it is killed.
    void LauncherIgnoresQuit()
    {
        ignoresQuit = true;
        // Must run before Open, since the program is started while the window opens: the tests
        // wait for Running without clicking.
        std::ofstream(Launcher() / "Contents/Info.plist")
            << "<plist version=\"1.0\"><dict><key>CFBundleExecutable</key><string>StandinHelperApp</string>"
               "<key>TrelvoStandinIgnoresQuit</key><true/></dict></plist>";
    }
    static bool Running() { return orbimenu::IsBackendRunning(nullptr, nullptr); }
    void Tick(double seconds)
    {
        // Advance, then drain events, so timer callbacks due by the new time have run before the
        // test reads the button.
        standin::Clock::Advance(seconds);
        standin::events::RunUntilIdle();
    }
    // Sends the button's command to the window's event target, as a press does; the handler's
    // status comes back.
    OSStatus Click() { return PPx::EventUtils::SendCommandID('ok  ', GetWindowEventTarget(window)); }
    void Activate()
    {
        EventRef event = nullptr;
        // An activation event naming this window; the second test shows it refreshes the button at
        // once, where the timer would take five seconds.
        CreateEvent(nullptr, kEventClassWindow, kEventWindowActivated, GetCurrentEventTime(), kEventAttributeNone, &event);
        SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
        SendEventToEventTarget(event, GetWindowEventTarget(window));
        ReleaseEvent(event);
    }
    std::string Title() const
    {
        CFStringRef title = nullptr;
        // The title comes back copied, so it is released after conversion; the check skips the
        // release when no title was returned.
        CopyControlTitleAsCFString(button, &title);
        std::string text = standin::cf::ToUtf8(title);
        if (title)
            CFRelease(title);
        return text;
    }
    std::string Text() const
    {
        CFStringRef text = nullptr;
        // The static text comes back as a retained CFString, released once converted.
        GetControlData(Find(window, 'stxt', 0), 0, kControlStaticTextCFStringTag, sizeof text, &text, nullptr);
        std::string shown = standin::cf::ToUtf8(text);
        if (text)
            CFRelease(text);
        return shown;
    }
    bool Enabled() const { return IsControlEnabled(button); }
    // "Stop" and the running sentence, enabled; or "Start" and the stopped one.
    void ExpectShows(bool running)
    {
        EXPECT_EQ(Title(), running ? "Stop" : "Start");
        EXPECT_EQ(Text(), running ? kRunningText : kStoppedText);
        EXPECT_TRUE(Enabled());
    }

    CorvantConfigView* view = nullptr;
    WindowRef window = nullptr;
    HIViewRef button = nullptr;
    bool ignoresQuit = false;
};

}

// A click disables the button at once; the window keeps showing Stop until the first five-second
// tick after the program has ended.
TEST_F(StartStop, StopWaitsForTheQuitThenShowsStartAndStartShowsStopAtOnce)
{
    Open();
    ASSERT_TRUE(trelvo::test::WaitUntil(Running));
    Activate();
    ExpectShows(true);

    EXPECT_EQ(Click(), noErr);
    EXPECT_FALSE(Enabled());
    ASSERT_TRUE(trelvo::test::WaitUntil([] { return !Running(); }));
    Tick(4.9);
    EXPECT_FALSE(Enabled()) << "nothing shows before the timer's five seconds";
    EXPECT_EQ(Title(), "Stop");
    Tick(0.2);
    ExpectShows(false);

    // The timer stopped with the program: nothing refreshes the button any more.
    SetControlTitleWithCFString(button, CFSTR("untouched"));
    Tick(15.0);
    EXPECT_EQ(Title(), "untouched");

    // Starting needs no Tick: Stop shows as soon as the click returns.
    EXPECT_EQ(Click(), noErr);
    ExpectShows(true);
    EXPECT_TRUE(Running());
}

// The helper ignores quit, so every tick sees the program still running; disabling the button
// before each tick proves that the tick itself re-enabled it.
TEST_F(StartStop, EachTickWhileTheProgramQuitsShowsStopAgainAndActivationRefreshes)
{
    LauncherIgnoresQuit();
    Open();
    ASSERT_TRUE(trelvo::test::WaitUntil(Running));

    EXPECT_EQ(Click(), noErr);
    EXPECT_FALSE(Enabled());
    Activate();
    ExpectShows(true);
    DisableControl(button);
    Tick(5.0);
    ExpectShows(true);
    DisableControl(button);
    Tick(5.0);
    EXPECT_TRUE(Enabled()) << "the timer ticks again while the program runs";

    const auto helper = standin::FindProcessNamed("Trelvo orbimenu Helper");
    ASSERT_TRUE(helper);
    // Killing the helper by signal lets the next tick find the program gone and show Start.
    kill(helper->pid, SIGTERM);
    ASSERT_TRUE(trelvo::test::WaitUntil([] { return !Running(); }));
    Tick(5.0);
    ExpectShows(false);
}

TEST_F(StartStop, WithoutItsLauncherTheWindowOpensWithTheButtonDisabled)
{
    struct Case {
        const char* name;
        const char* removed;
    };
    for (const Case& c : { Case { "no executable", "Contents/MacOS/StandinHelperApp" }, Case { "no bundle", "" } }) {
        SCOPED_TRACE(c.name);
        // The empty name removes the whole launcher bundle; the other case removes only its
        // executable.
        fs::remove_all(Launcher() / c.removed);
        Open();
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_FALSE(Enabled());
        EXPECT_EQ(Title(), "Start");
        EXPECT_EQ(Text(), kStoppedText);
        // The click still returns noErr, yet the button stays disabled and nothing starts, even
        // after activation and a full tick.
        EXPECT_EQ(Click(), noErr);
        EXPECT_FALSE(Enabled());
        Activate();
        Tick(5.0);
        EXPECT_FALSE(Enabled());
        EXPECT_FALSE(Running());
        // Each case disposes of its own window and clears view, so the next Open and TearDown
        // never dispose of it twice.
        DeleteConfigView(view);
        DisposeWindow(window);
        view = nullptr;
    }
}
