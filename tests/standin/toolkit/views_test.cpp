/*
 * Exercises the toolkit's view hierarchy inside one floating compositing window made per test:
 * tree links and ID lookup, value clamping with change events, latent versus real visibility,
 * coordinate conversion, layout, disposal, click routing and little-arrows tracking. Views are
 * made through the Add helper, which puts a view straight into the window or under a given parent
 * and then sets its control ID. Click tests drive ClickInWindow, which returns the view that took
 * the click and sends events to the handlers installed on views and on the window.
 */
#include "standin/event_target.h"
#include "standin/toolkit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class Views : public ::testing::Test {
protected:
    void SetUp() override
    {
        Rect bounds { 100, 200, 300, 500 }; // 300 wide, 200 high, at (200, 100)
        ASSERT_EQ(CreateNewWindow(kFloatingWindowClass, kWindowCompositingAttribute, &bounds, &window), noErr);
        HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &content);
    }
    void TearDown() override { DisposeWindow(window); }

    ControlRef Add(OSType kind, CGRect frame, ControlRef parent = nullptr, ControlID id = { 0, 0 })
    {
        // With no parent, the window is passed to NewView. With a parent, the view is made without
        // a window and then added under the parent.
        ControlRef view = standin::toolkit::NewView(parent ? nullptr : window, { 'appl', kind }, frame);
        if (parent) {
            HIViewAddSubview(parent, view);
            // The parent now holds the view, so the reference from NewView is released. The
            // pointer handed back stays valid only while the view stays in the tree.
            CFRelease(view);
        }
        // Every view gets an ID, { 0, 0 } when none is given.
        SetControlID(view, &id);
        return view;
    }

    WindowRef window = nullptr;
    HIViewRef content = nullptr;
};

TEST_F(Views, TreeIdsKindsAndDepthFirstFind)
{
    ControlRef pane = Add('upan', CGRectMake(10, 10, 100, 100), nullptr, { 'upan', 0 });
    ControlRef slider = Add('sldr', CGRectMake(5, 5, 80, 20), pane, { 'sldr', 0 });
    ControlRef text = Add('stxt', CGRectMake(5, 30, 80, 20), pane, { 'stxt', 0 });
    // Siblings keep insertion order: the slider was added first, and the text second and last.
    EXPECT_EQ(HIViewGetSuperview(slider), pane);
    EXPECT_EQ(HIViewGetNextView(slider), text);
    EXPECT_EQ(HIViewGetPreviousView(text), slider);
    EXPECT_EQ(HIViewGetLastSubview(pane), text);
    EXPECT_EQ(HIViewGetWindow(text), window);

    HIViewRef found = nullptr;
    // A search from the root finds the text by signature and id. The same signature with id 1
    // matches nothing.
    EXPECT_EQ(HIViewFindByID(HIViewGetRoot(window), ControlID { 'stxt', 0 }, &found), noErr);
    EXPECT_EQ(found, text);
    EXPECT_EQ(HIViewFindByID(HIViewGetRoot(window), ControlID { 'stxt', 1 }, &found), errUnknownControl);
    ControlKind kind;
    GetControlKind(slider, &kind);
    EXPECT_EQ(kind.kind, 'sldr');
}

TEST_F(Views, ValuesClampAndReportChangesOnce)
{
    ControlRef slider = Add('sldr', CGRectMake(0, 0, 100, 20));
    int changes = 0;
    const EventTypeSpec spec { kEventClassControl, kEventControlValueFieldChanged };
    // Counts every value-changed event the slider's target receives.
    InstallEventHandler(GetControlEventTarget(slider),
        [](EventHandlerCallRef, EventRef, void* data) -> OSStatus {
            ++*static_cast<int*>(data);
            return noErr;
        },
        1, &spec, &changes, nullptr);
    // Raising the minimum to 10 pulls the value up to it. After the maximum is set, any value is
    // held within 10..20.
    SetControl32BitMinimum(slider, 10);
    SetControl32BitMaximum(slider, 20);
    EXPECT_EQ(GetControl32BitValue(slider), 10);
    SetControl32BitValue(slider, 50);
    EXPECT_EQ(GetControl32BitValue(slider), 20);
    SetControl32BitValue(slider, 20);
    EXPECT_EQ(changes, 2) << "min raised the value once, 50 clamped to 20 once, 20 again is no change";
}

TEST_F(Views, VisibilityIsLatentUntilTheWindowShows)
{
    ControlRef pane = Add('upan', CGRectMake(0, 0, 50, 50));
    ControlRef inner = Add('push', CGRectMake(0, 0, 10, 10), pane);
    // Hiding the pane leaves the child's own flag set, so the child is latently visible but not
    // visible. Real visibility also needs every ancestor shown and the window shown.
    HIViewSetVisible(pane, false);
    EXPECT_TRUE(HIViewIsLatentlyVisible(inner));
    EXPECT_FALSE(HIViewIsVisible(inner));
    HIViewSetVisible(pane, true);
    EXPECT_FALSE(HIViewIsVisible(inner)) << "the window is hidden";
    ShowWindow(window);
    EXPECT_TRUE(HIViewIsVisible(inner));
}

TEST_F(Views, CoordinatesConvertBetweenViewsWindowAndGlobal)
{
    ControlRef pane = Add('upan', CGRectMake(10, 20, 100, 100));
    ControlRef inner = Add('push', CGRectMake(5, 6, 10, 10), pane);
    // (1, 2) in inner, which sits at (5, 6) in a pane at (10, 20), becomes (16, 28) in the window
    // when the destination view is null. The content starts at global (200, 100), giving (216,
    // 128) in 72 dpi global space.
    HIPoint p = CGPointMake(1, 2);
    HIViewConvertPoint(&p, inner, nullptr);
    EXPECT_EQ(p.x, 16);
    EXPECT_EQ(p.y, 28);
    p = CGPointMake(1, 2);
    EXPECT_EQ(HIPointConvert(&p, kHICoordSpaceView, inner, kHICoordSpace72DPIGlobal, nullptr), noErr);
    EXPECT_EQ(p.x, 216);
    EXPECT_EQ(p.y, 128);
}

TEST_F(Views, LayoutCentresAndBindingsFollowTheParent)
{
    ControlRef arrows = Add('carr', CGRectMake(0, 0, 16, 16));
    HILayoutInfo layout { kHILayoutInfoVersionZero, {}, {}, {} };
    // Centring in the 300 x 200 content gives (300 - 16) / 2 = 142 and (200 - 16) / 2 = 92.
    layout.position.x = { nullptr, kHILayoutPositionCenter, 0 };
    layout.position.y = { nullptr, kHILayoutPositionCenter, 0 };
    HIViewSetLayoutInfo(arrows, &layout);
    HIViewApplyLayout(arrows);
    HIRect frame;
    HIViewGetFrame(arrows, &frame);
    EXPECT_EQ(frame.origin.x, (300 - 16) / 2);
    EXPECT_EQ(frame.origin.y, (200 - 16) / 2);

    ControlRef stretchy = Add('upan', CGRectMake(10, 10, 100, 50));
    HILayoutInfo bind { kHILayoutInfoVersionZero, {}, {}, {} };
    // Left is bound to the parent's min edge and right to its max edge. The view starts 10 from
    // the left and 190 from the right of 300, so widening the window to 400 keeps both gaps and
    // the width goes from 100 to 200.
    bind.binding.left = { nullptr, kHILayoutBindMin, 0 };
    bind.binding.right = { nullptr, kHILayoutBindMax, 0 };
    HIViewSetLayoutInfo(stretchy, &bind);
    SizeWindow(window, 400, 200, false);
    HIViewGetFrame(stretchy, &frame);
    EXPECT_EQ(frame.size.width, 200);
}

TEST_F(Views, DisposingAViewEndsItsHandlersAndHandle)
{
    ControlRef pane = Add('upan', CGRectMake(0, 0, 50, 50));
    ControlRef inner = Add('push', CGRectMake(0, 0, 10, 10), pane);
    EventTargetRef target = GetControlEventTarget(inner);
    const EventTypeSpec spec { kEventClassControl, kEventControlClick };
    EventHandlerRef handler = nullptr;
    InstallEventHandler(target, [](EventHandlerCallRef, EventRef, void*) -> OSStatus { return noErr; }, 1, &spec,
        nullptr, &handler);
    // Disposing the pane disposes its child too. The child's handle goes invalid and its handler
    // goes with it, so removing that handler fails.
    DisposeControl(pane);
    EXPECT_FALSE(IsValidControlHandle(inner));
    EXPECT_EQ(RemoveEventHandler(handler), paramErr);
}

TEST_F(Views, ClicksGoToTheFrontmostControlThatTakesClicks)
{
    ShowWindow(window);
    ControlRef button = Add('push', CGRectMake(10, 10, 50, 20), nullptr, { 'push', 0 });
    // Added after the button, so it lies above the button and covers all of it.
    ControlRef picture = Add('imag', CGRectMake(0, 0, 100, 100)); // in front, ignores clicks
    struct Seen {
        std::vector<std::pair<EventClass, EventKind>> events;
        static OSStatus Record(EventHandlerCallRef, EventRef event, void* data)
        {
            static_cast<Seen*>(data)->events.push_back({ GetEventClass(event), GetEventKind(event) });
            // Returns not-handled, so recording never claims the event; the log keeps every event
            // the target receives.
            return eventNotHandledErr;
        }
    } seen;
    const EventTypeSpec controlSpecs[] = { { kEventClassControl, kEventControlClick }, { kEventClassControl, kEventControlTrack } };
    InstallEventHandler(GetControlEventTarget(button), Seen::Record, 2, controlSpecs, &seen, nullptr);
    const EventTypeSpec windowSpec { kEventClassWindow, kEventWindowHandleContentClick };
    InstallEventHandler(GetWindowEventTarget(window), Seen::Record, 1, &windowSpec, &seen, nullptr);

    // (20, 15) is inside the button's frame, 10..60 across and 10..30 down. The picture in front
    // ignores clicks, so the button gets the control click and then its track.
    EXPECT_EQ(standin::toolkit::ClickInWindow(window, CGPointMake(20, 15)), button);
    EXPECT_EQ(seen.events, (std::vector<std::pair<EventClass, EventKind>> { { 'cntl', 13 }, { 'cntl', 51 } }));

    seen.events.clear();
    // (80, 80) is covered only by the picture, which ignores clicks, so no control takes it and
    // the window's content-click handler sees it instead.
    EXPECT_EQ(standin::toolkit::ClickInWindow(window, CGPointMake(80, 80)), nullptr);
    EXPECT_EQ(seen.events, (std::vector<std::pair<EventClass, EventKind>> { { 'wind', 85 } }));

    // Once the picture takes clicks it gets them.
    HIViewChangeFeatures(picture, 0, kHIViewFeatureIgnoresClicks);
    // With the ignore flag cleared, the frontmost picture wins at the same point the button took
    // before.
    EXPECT_EQ(standin::toolkit::ClickInWindow(window, CGPointMake(20, 15)), picture);
}

TEST_F(Views, LittleArrowsTrackThePartUnderTheMouse)
{
    ControlRef arrows = Add('larr', CGRectMake(0, 0, 20, 40));
    // Static, because the action must be a captureless lambda to convert to a plain function
    // pointer. It is cleared first so a repeated run starts empty.
    static std::vector<ControlPartCode> parts;
    parts.clear();
    SetControlAction(arrows, [](ControlRef, ControlPartCode part) { parts.push_back(part); });
    // Pressed on the up arrow (global 205, 105), dragged onto the down arrow, back, released.
    standin::toolkit::QueueMouseSteps({ { kMouseTrackingMouseDragged, { 130, 205 } },
        { kMouseTrackingMouseDragged, { 105, 205 } }, { kMouseTrackingMouseUp, { 105, 205 } } });
    // The steps are queued before the click so that tracking inside ClickInWindow consumes them.
    // The points are written v first: v 130 is 30 below the window top, in the lower half of the
    // 40-high arrows, and v 105 is 5 below it, back in the upper half.
    ShowWindow(window);
    EXPECT_EQ(standin::toolkit::ClickInWindow(window, CGPointMake(5, 5)), arrows);
    // Every action call reports the same part code, and no queued step is left over.
    EXPECT_EQ(parts, (std::vector<ControlPartCode> { 20, 20, 20 }));
    EXPECT_EQ(standin::toolkit::PendingMouseSteps(), 0u);
}

}
