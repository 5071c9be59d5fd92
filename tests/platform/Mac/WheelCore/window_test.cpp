// Construction, placement and the saved position per title, showing and hiding, following the
// application, and the close notice.
#include "hudlet_fixture.h"

#include "HudletSupport.h"

using namespace hudlet_test;
using Trelvo::Hudlet;
using Trelvo::HudletMac;
namespace fs = std::filesystem;

namespace {

class HudletWindow : public HudletTest {
protected:
    // Tests compare the optional with plain integers, so a missing entry (an empty optional) fails
    // the comparison instead of matching zero.
    static std::optional<SInt32> Pref(WindowRef window, const char* key) { return Trelvo::ReadPrefsInteger(window, key); }

    // Drags the window by a click on its picture, from (20, 20) inside it, by (dx, dy).
    static void Drag(HudletMac& window, int dx, int dy)
    {
        // The queued steps use global points: the window's top-left, plus the (20, 20) press, plus
        // the offset. ClickInWindow takes the same press in window coordinates, so the release
        // lies exactly (dx, dy) from it.
        const Rect r = Bounds(window.GetWindow());
        standin::toolkit::QueueMouseSteps({ { kMouseTrackingMouseDragged, Global(r.left + 20 + dx, r.top + 20 + dy) },
            { kMouseTrackingMouseUp, Global(r.left + 20 + dx, r.top + 20 + dy) } });
        standin::toolkit::ClickInWindow(window.GetWindow(), CGPointMake(20, 20));
    }
};

TEST_F(HudletWindow, ValueWindowTakesTheFeedbackPictureSizeAtItsPoint)
{
    auto window = ValueWindow();
    const Rect r = Bounds(window->GetWindow());
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 200);
    EXPECT_EQ(r.right - r.left, 240);
    EXPECT_EQ(r.bottom - r.top, 72);
    EXPECT_FALSE(window->IsShown());
    // Walks every element number from kSlider through kLabel; each must map to a control.
    for (UInt16 element = Hudlet::kSlider; element <= Hudlet::kLabel; ++element)
        EXPECT_NE((*window)[element], nullptr) << element;
    WindowClass windowClass = 0;
    GetWindowClass(window->GetWindow(), &windowClass);
    EXPECT_EQ(windowClass, kFloatingWindowClass);
    EXPECT_EQ(window->GetValue(), 50);
    EXPECT_EQ(FieldText(*window), "50");
    EXPECT_FALSE(IsControlEnabled((*window)[Hudlet::kEditField]));
}

TEST_F(HudletWindow, PictureWindowsTakeThePictureSize)
{
    CGContextRef context = CGBitmapContextCreate(nullptr, 50, 30, 8, 0, nullptr, kCGImageAlphaPremultipliedFirst);
    CGImageRef picture = CGBitmapContextCreateImage(context);
    CGContextRelease(context);
    // A picture window takes its size from the image, here a blank 50×30 bitmap, and is made as a
    // utility window rather than the floating class of the value window.
    HudletMac fromImage(Point { 10, 20 }, picture, true);
    CGImageRelease(picture);
    Rect r = Bounds(fromImage.GetWindow());
    EXPECT_EQ(r.right - r.left, 50);
    EXPECT_EQ(r.bottom - r.top, 30);
    WindowClass windowClass = 0;
    GetWindowClass(fromImage.GetWindow(), &windowClass);
    EXPECT_EQ(windowClass, kUtilityWindowClass);

    HudletMac named(Point { 10, 20 }, CFSTR("levercast"), false);
    r = Bounds(named.GetWindow());
    EXPECT_EQ(r.right - r.left, 160);
    // A window made from a named picture starts in the kTextView display state.
    EXPECT_EQ(named.GetDisplayState(false), Hudlet::kTextView);

    // A missing picture falls back to "feedback".
    HudletMac missing(Point { 10, 20 }, CFSTR("no such picture"), false);
    r = Bounds(missing.GetWindow());
    EXPECT_EQ(r.right - r.left, 240);
    EXPECT_EQ(r.bottom - r.top, 72);
}

TEST_F(HudletWindow, AttachedWindowMovesAndHidesWithItsPartner)
{
    Rect bounds { 50, 50, 150, 250 };
    WindowRef wheel = nullptr;
    CreateNewWindow(kFloatingWindowClass, kWindowCompositingAttribute, &bounds, &wheel);
    {
        auto window = ValueWindow();
        window->AttachTo(wheel);
        ASSERT_NE(GetWindowGroup(wheel), nullptr);
        EXPECT_EQ(GetWindowGroup(window->GetWindow()), GetWindowGroup(wheel));
        ShowWindow(wheel);
        window->Show(true, Hudlet::kNoFade);
        // The partner's top-left moves from (50, 50) to (80, 90), and the attached window follows
        // by the same 30 and 40, from (300, 200) to (330, 240).
        MoveWindow(wheel, 80, 90, false);
        EXPECT_EQ(Bounds(window->GetWindow()).left, 330);
        EXPECT_EQ(Bounds(window->GetWindow()).top, 240);
        HideWindow(wheel);
        EXPECT_FALSE(window->IsShown());
    }
    // The group goes with the window that made it.
    EXPECT_EQ(GetWindowGroup(wheel), nullptr);
    DisposeWindow(wheel);
}

TEST_F(HudletWindow, FirstShowAtLastPositionGoesTo500AndStoresIt)
{
    HudletMac window(Hudlet::kLastPosition, CFSTR("Size"), 5, 0, 10);
    // Before its first show, a kLastPosition window is not yet placed and reports a left edge of
    // −1.
    EXPECT_EQ(Bounds(window.GetWindow()).left, -1);
    window.Show(true, Hudlet::kNoFade);
    EXPECT_EQ(Bounds(window.GetWindow()).left, 500);
    EXPECT_EQ(Bounds(window.GetWindow()).top, 500);
    EXPECT_EQ(Pref(window.GetWindow(), Trelvo::kLeftEdgePosition), 500);
    EXPECT_EQ(Pref(window.GetWindow(), Trelvo::kTopEdgePosition), 500);
}

TEST_F(HudletWindow, DraggedPositionIsKeptPerTitle)
{
    {
        HudletMac first(Hudlet::kLastPosition, CFSTR("Size"), 5, 0, 10);
        first.SetName(CFSTR("Brush"));
        first.Show(true, Hudlet::kNoFade);
        // Dragging by 30 and −20 from the default 500, 500 gives 530, 480, which is stored under
        // the name Brush.
        Drag(first, 30, -20);
        EXPECT_EQ(Bounds(first.GetWindow()).left, 530);
        EXPECT_EQ(Bounds(first.GetWindow()).top, 480);
    }
    // Written to disk when the window went.
    EXPECT_TRUE(std::filesystem::exists(env.home() / "Library/Preferences/com.karvesta.trelvo.Brush.plist"));

    // A new window with the same name starts where the dragged one was left, read back from the
    // preferences written when it was destroyed.
    HudletMac again(Hudlet::kLastPosition, CFSTR("Size"), 5, 0, 10);
    again.SetName(CFSTR("Brush"));
    again.Show(true, Hudlet::kNoFade);
    EXPECT_EQ(Bounds(again.GetWindow()).left, 530);
    EXPECT_EQ(Bounds(again.GetWindow()).top, 480);

    // A different name has no stored position yet, so it takes the 500 default.
    HudletMac other(Hudlet::kLastPosition, CFSTR("Size"), 5, 0, 10);
    other.SetName(CFSTR("Opacity"));
    other.Show(true, Hudlet::kNoFade);
    EXPECT_EQ(Bounds(other.GetWindow()).left, 500);

    // A window made at a real point stays there; a click that does not move still stores it.
    HudletMac placed(Point { 100, 120 }, CFSTR("Size"), 5, 0, 10);
    placed.SetName(CFSTR("Brush"));
    placed.Show(true, Hudlet::kNoFade);
    EXPECT_EQ(Bounds(placed.GetWindow()).left, 120);
    Drag(placed, 0, 0);
    EXPECT_EQ(Pref(placed.GetWindow(), Trelvo::kLeftEdgePosition), 120);
    EXPECT_EQ(Pref(placed.GetWindow(), Trelvo::kTopEdgePosition), 100);
}

TEST_F(HudletWindow, SavedPositionOffTheScreensIsBroughtBack)
{
    HudletMac window(Hudlet::kLastPosition, CFSTR("Size"), 5, 0, 10);
    // The stored edges lie far beyond the screen; Show must pull the whole window back, so its
    // right and bottom edges are checked against 1440 and 900.
    Trelvo::WritePrefsInteger(window.GetWindow(), Trelvo::kLeftEdgePosition, 5000);
    Trelvo::WritePrefsInteger(window.GetWindow(), Trelvo::kTopEdgePosition, 3000);
    window.Show(true, Hudlet::kNoFade);
    const Rect r = Bounds(window.GetWindow());
    EXPECT_LE(r.right, 1440);
    EXPECT_LE(r.bottom, 900);
}

TEST_F(HudletWindow, ShowAndHideWithAndWithoutFade)
{
    auto window = ValueWindow();
    int placements = 0;
    EventTypeSpec spec { PPx::kEventClassPPxCommand, 'FBsh' };
    EventHandlerRef counter = nullptr;
    InstallEventHandler(GetWindowEventTarget(window->GetWindow()),
        [](EventHandlerCallRef, EventRef, void* count) -> OSStatus {
            ++*static_cast<int*>(count);
            // Returning eventNotHandledErr passes the event on to the window's own handlers, so
            // the counter only counts and changes nothing.
            return eventNotHandledErr;
        },
        1, &spec, &placements, &counter);

    window->Show(true, Hudlet::kFade);
    EXPECT_TRUE(window->IsShown());
    window->Show(true, Hudlet::kNoFade);
    // Showing a window that is already shown sends no second 'FBsh' command.
    EXPECT_EQ(placements, 1);
    window->Show(false, Hudlet::kNoFade);
    EXPECT_FALSE(window->IsShown());
    window->Show(true, Hudlet::kNoFade);
    window->Show(false, Hudlet::kFade);
    EXPECT_FALSE(window->IsShown());
    // Hiding and then showing again counts as a new placement, giving 2.
    EXPECT_EQ(placements, 2);

    std::vector<std::pair<WindowTransitionEffect, WindowTransitionAction>> fades;
    for (const auto& t : standin::toolkit::Transitions())
        if (t.window == window->GetWindow())
            fades.emplace_back(t.effect, t.action);
    // Only the two kFade calls leave a transition; the kNoFade shows and hides leave none.
    EXPECT_EQ(fades, (decltype(fades) { { kWindowFadeTransitionEffect, kWindowShowTransitionAction },
                         { kWindowFadeTransitionEffect, kWindowHideTransitionAction } }));
}

TEST_F(HudletWindow, ShownWindowFollowsTheApplication)
{
    auto send = [](EventKind kind) {
        PPx::SysCarbonEvent event(kEventClassApplication, kind);
        event.SendTo(GetApplicationEventTarget());
    };
    auto shown = ValueWindow();
    auto hidden = ValueWindow();
    shown->Show(true, Hudlet::kNoFade);
    // Deactivation hides the shown window, and activation brings back only that one; the
    // never-shown window stays hidden.
    send(kEventAppDeactivated);
    EXPECT_FALSE(shown->IsShown());
    send(kEventAppActivated);
    EXPECT_TRUE(shown->IsShown());
    EXPECT_FALSE(hidden->IsShown());

    // After an explicit hide, activation no longer brings the window back.
    shown->Show(false, Hudlet::kNoFade);
    send(kEventAppActivated);
    EXPECT_FALSE(shown->IsShown());
}

TEST_F(HudletWindow, CloseNoticeArrivesOnALaterPass)
{
    auto window = ValueWindow();
    Watch(*window);
    window->Show(true, Hudlet::kNoFade);
    // The 'Clos' command only schedules the notice, so the log stays empty until the event loop
    // runs.
    SendCommand(window->GetWindow(), 'Clos');
    EXPECT_TRUE(log->empty());
    // The activation handlers are gone: the window no longer follows the application.
    HideWindow(window->GetWindow());
    PPx::SysCarbonEvent activated(kEventClassApplication, kEventAppActivated);
    activated.SendTo(GetApplicationEventTarget());
    EXPECT_FALSE(window->IsShown());

    standin::events::RunUntilIdle();
    EXPECT_EQ(*log, Log { "closed" });
    // A second pass delivers nothing more, so the notice is sent once.
    standin::events::RunUntilIdle();
    EXPECT_EQ(*log, Log { "closed" });

    // Without a monitor the close only drops the activation handlers and writes the preferences.
    auto bare = ValueWindow();
    bare->Show(true, Hudlet::kNoFade);
    const PPx::CFString app = Trelvo::GetPrefsFile(bare->GetWindow());
    const fs::path prefs = env.home() / "Library" / "Preferences" / (app.GetUTF8() + ".plist");
    // The pending preference value means the write made on close shows up as a new file on disk.
    CFPreferencesSetAppValue(CFSTR("pending"), kCFBooleanTrue, app.Get());
    ASSERT_FALSE(fs::exists(prefs));
    SendCommand(bare->GetWindow(), 'Clos');
    EXPECT_TRUE(fs::exists(prefs));
    // The close does not hide the window itself.
    EXPECT_TRUE(bare->IsShown());
    HideWindow(bare->GetWindow());
    activated.SendTo(GetApplicationEventTarget());
    EXPECT_FALSE(bare->IsShown());
    standin::events::RunUntilIdle();
    // The log still holds only the first window's notice; the bare window has no monitor to record
    // one.
    EXPECT_EQ(*log, Log { "closed" });
}

TEST_F(HudletWindow, PendingCloseNoticeNeverReachesAFreedMonitor)
{
    // The window goes before the notice fires.
    auto window = ValueWindow();
    Watch(*window);
    SendCommand(window->GetWindow(), 'Clos');
    // Destroying the window deletes its monitor while the notice is still queued; the later pass
    // must then deliver nothing.
    window.reset();
    EXPECT_EQ(*log, Log { "deleted" });
    standin::events::RunUntilIdle();
    EXPECT_EQ(*log, Log { "deleted" });

    // The monitor is replaced before the notice fires: the new one was not there at the close.
    window = ValueWindow();
    Watch(*window);
    SendCommand(window->GetWindow(), 'Clos');
    auto replacement = std::make_shared<Log>();
    // Replacing the monitor deletes the watched one, and the queued notice reaches neither
    // monitor.
    window->SetMonitor(new RecordingMonitor(replacement));
    standin::events::RunUntilIdle();
    EXPECT_EQ(*log, Log { "deleted" });
    EXPECT_TRUE(replacement->empty());

    // A monitor that deletes its window when told is safe too.
    struct Owner : Trelvo::HudletMonitor {
        std::unique_ptr<HudletMac>* window;
        // The notice resets the test's unique_ptr, so the window, and the monitor it owns, are
        // destroyed while this call is still running; the test passes if the window ends null.
        void HudletClosed() override { window->reset(); }
    };
    auto* owner = new Owner;
    // The monitor holds a pointer to the test's own unique_ptr, and the window takes ownership of
    // the monitor in the next line.
    owner->window = &window;
    window->SetMonitor(owner);
    SendCommand(window->GetWindow(), 'Clos');
    standin::events::RunUntilIdle();
    EXPECT_EQ(window, nullptr);
}

TEST_F(HudletWindow, UnknownBehaviourAddsNothing)
{
    auto window = ValueWindow();
    // An unknown behaviour value such as 7 must create no window: the window list still holds only
    // this one.
    window->AddBehavior(Hudlet::Behavior(7));
    unsigned windows = 0;
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
        ++windows;
    EXPECT_EQ(windows, 1u);
}

}
