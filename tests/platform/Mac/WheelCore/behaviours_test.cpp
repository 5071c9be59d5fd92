// The close box and close-on-click behaviours.
#include "hudlet_fixture.h"

using namespace hudlet_test;
using Trelvo::Hudlet;
using Trelvo::HudletMac;

namespace {

// The helpers read window alpha and the global window list, and inject mouse moves as the event
// system would deliver them.
class HudletBehaviours : public HudletTest {
protected:
    // The other windows than the feedback window: its overlays.
    static std::vector<WindowRef> Overlays(WindowRef hudlet)
    {
        // Collects every window in the global list except the one given. The result is that
        // window's overlays only while no other window exists.
        std::vector<WindowRef> overlays;
        for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
            if (w != hudlet)
                overlays.push_back(w);
        return overlays;
    }
    static CGFloat Alpha(WindowRef window)
    {
        // Starts at -1, outside the 0-to-1 range, so a reading that was never written can be told
        // apart from a faded-out window.
        CGFloat alpha = -1;
        GetWindowAlpha(window, &alpha);
        return alpha;
    }
    static void MoveMouse(double h, double v)
    {
        PPx::SysCarbonEvent moved(kEventClassMouse, kEventMouseMoved);
        moved.SetParameter(kEventParamMouseLocation, typeHIPoint, HIPoint { h, v });
        // Sending to the dispatcher target lets any hover tracking see the move just as it would
        // see a real one.
        moved.SendTo(GetEventDispatcherTarget());
    }
};

TEST_F(HudletBehaviours, CloseBoxShowsWhileTheMouseIsOverTheWindowOrItself)
{
    auto window = ValueWindow();
    window->AddBehavior(Hudlet::kCloseWidget);
    window->Show(true, Hudlet::kNoFade);
    const auto overlays = Overlays(window->GetWindow());
    // The close box is the only window this behaviour adds.
    ASSERT_EQ(overlays.size(), 1u);
    WindowRef box = overlays[0];
    // Half of the 32-pixel picture, centred on the window's top-left corner.
    const Rect r = Bounds(box);
    // With the window's corner at (300, 200): left 300 - 8 = 292, right 300 + 8 = 308; top and
    // bottom follow the same way from 200.
    EXPECT_EQ(r.left, 292);
    EXPECT_EQ(r.top, 192);
    EXPECT_EQ(r.right, 308);
    EXPECT_EQ(r.bottom, 208);
    // The box is visible yet fully transparent until the mouse hovers.
    EXPECT_TRUE(IsWindowVisible(box));
    EXPECT_EQ(Alpha(box), 0.0);

    // (350, 230) lies inside the window, which starts at (300, 200).
    MoveMouse(350, 230);
    EXPECT_EQ(Alpha(box), 1.0);
    MoveMouse(294, 194);  // the part of the box outside the window
    EXPECT_EQ(Alpha(box), 1.0);
    MoveMouse(100, 100);
    EXPECT_EQ(Alpha(box), 0.0);

    // Hiding and reshowing the window carries the box's visibility with it.
    window->Show(false, Hudlet::kNoFade);
    EXPECT_FALSE(IsWindowVisible(box));
    window->Show(true, Hudlet::kNoFade);
    EXPECT_TRUE(IsWindowVisible(box));
}

TEST_F(HudletBehaviours, ReleasingInsideTheCloseBoxClosesOnce)
{
    auto window = ValueWindow();
    Watch(*window);
    window->AddBehavior(Hudlet::kCloseWidget);
    window->Show(true, Hudlet::kNoFade);
    WindowRef box = Overlays(window->GetWindow())[0];

    // Out and back in, released inside.
    standin::toolkit::QueueMouseSteps({ { kMouseTrackingMouseDragged, Global(100, 100) },
        { kMouseTrackingMouseDragged, Global(300, 200) }, { kMouseTrackingMouseUp, Global(300, 200) } });
    // (8, 8) is the centre of the 16-pixel box. The queued steps are replayed as the click is
    // tracked, so the mouse leaves and comes back before the release.
    standin::toolkit::ClickInWindow(box, CGPointMake(8, 8));
    EXPECT_FALSE(window->IsShown());
    EXPECT_FALSE(IsWindowVisible(box));
    int genies = 0;
    // Counts genie hide transitions among all those recorded; the expected count of two comes from
    // this one release.
    for (const auto& t : standin::toolkit::Transitions())
        if (t.effect == kWindowGenieTransitionEffect && t.action == kWindowHideTransitionAction)
            ++genies;
    EXPECT_EQ(genies, 2);
    // Nothing is logged until events run, and then "closed" appears exactly once.
    EXPECT_TRUE(log->empty());
    standin::events::RunUntilIdle();
    EXPECT_EQ(*log, Log { "closed" });
}

TEST_F(HudletBehaviours, ReleasingOutsideTheCloseBoxKeepsTheWindow)
{
    auto window = ValueWindow();
    Watch(*window);
    window->AddBehavior(Hudlet::kCloseWidget);
    window->Show(true, Hudlet::kNoFade);
    WindowRef box = Overlays(window->GetWindow())[0];
    // The box's picture is the last subview of its root view.
    HIViewRef image = HIViewGetLastSubview(HIViewGetRoot(box));
    // Copy returns a retained image, which is why both images are released below. Equal pointers
    // show the picture went back to its normal image after the release outside.
    CGImageRef normal = HIImageViewCopyImage(image);

    standin::toolkit::QueueMouseSteps(
        { { kMouseTrackingMouseDragged, Global(100, 100) }, { kMouseTrackingMouseUp, Global(100, 100) } });
    standin::toolkit::ClickInWindow(box, CGPointMake(8, 8));
    EXPECT_TRUE(window->IsShown());
    CGImageRef after = HIImageViewCopyImage(image);
    EXPECT_EQ(after, normal);
    CGImageRelease(after);
    CGImageRelease(normal);
    standin::events::RunUntilIdle();
    EXPECT_TRUE(log->empty());
}

TEST_F(HudletBehaviours, ClickAnywhereClosesWithCloseOnClick)
{
    auto window = ValueWindow();
    Watch(*window);
    window->AddBehavior(Hudlet::kCloseOnClick);
    window->Show(true, Hudlet::kNoFade);
    // Close-on-click adds no overlay window.
    EXPECT_TRUE(Overlays(window->GetWindow()).empty());
    // On the picture: no control takes it, and the window does not move.
    standin::toolkit::QueueMouseSteps(
        { { kMouseTrackingMouseDragged, Global(400, 300) }, { kMouseTrackingMouseUp, Global(400, 300) } });
    standin::toolkit::ClickInWindow(window->GetWindow(), CGPointMake(200, 60));
    EXPECT_FALSE(window->IsShown());
    // Left is still 300, so the queued drag to (400, 300) did not move the window.
    EXPECT_EQ(Bounds(window->GetWindow()).left, 300);
    standin::events::RunUntilIdle();
    EXPECT_EQ(*log, Log { "closed" });
}

TEST_F(HudletBehaviours, ClosingTheWindowDisposesEachOverlayOnce)
{
    auto window = ValueWindow();
    window->AddBehavior(Hudlet::kCloseWidget);
    window->AddBehavior(Hudlet::kLevercastGraphic);
    window->AddBehavior(Hudlet::kCloseOnClick);
    const auto overlays = Overlays(window->GetWindow());
    // Three behaviours but two overlays: close-on-click adds none, as the previous test shows.
    ASSERT_EQ(overlays.size(), 2u);
    window.reset();
    for (WindowRef overlay : overlays)
        EXPECT_FALSE(IsValidWindowPtr(overlay));
    // Destroying the window leaves no window at all, neither overlays nor the main window.
    EXPECT_EQ(GetWindowList(), nullptr);
}

}
