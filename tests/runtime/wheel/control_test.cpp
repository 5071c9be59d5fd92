/*
 * Exercises the wheel control in its two modes: runtime, when its view sits in a utility window,
 * and configuration, when it sits in a document window. ControlInWindow builds a window, an
 * enclosing view and the wheel's view inside it, so tests can check how a skin's size reshapes the
 * window and both views, how hit testing reads pixels, and what becomes of the window when the
 * wheel goes. The fixture's Open() and Wheel() supply a wheel showing a menu for the tests on
 * coordinates, rollover, help tags, the submenu timer, dragging by the centre and text drawing.
 * Several of these run both with HIPointConvert linked and without it, expecting the same results.
 */
#include "WheelControlFixture.h"

#include "QvxWindowUtils.h"

namespace {

using namespace wheel_test;

// A control on a view of its own window, as the opener or the configuration window makes it.
struct ControlInWindow {
    // Only the utility class tries the overlay-window helper; a null result from it, or any other
    // class, falls back to CreateNewWindow.
    ControlInWindow(WindowClass windowClass, const Rect& bounds, const CGRect& viewFrame)
    {
        window = windowClass == kUtilityWindowClass
            ? qvx::CreateOverlayWindow(kWindowCompositingAttribute, bounds, windowClass)
            : nullptr;
        if (!window)
            CreateNewWindow(windowClass, kWindowCompositingAttribute, &bounds, &window);
        HIViewRef enclosing = nullptr;
        HIImageViewCreate(nullptr, &enclosing);
        HIViewAddSubview(HIViewGetRoot(window), enclosing);
        // The parent view holds each new view after HIViewAddSubview, so the local reference is
        // released at once.
        CFRelease(enclosing);
        HIRect frame = viewFrame;
        HIViewSetFrame(enclosing, &frame);
        HIImageViewCreate(nullptr, &view);
        HIViewAddSubview(enclosing, view);
        CFRelease(view);
        // The wheel's view fills the enclosing view from its origin, so viewFrame's origin only
        // places the enclosing view in the window.
        frame.origin = CGPointZero;
        HIViewSetFrame(view, &frame);
        wheel = std::make_unique<orbimenuWheelMac>(view);
    }
    ~ControlInWindow()
    {
        // The wheel goes first because a runtime wheel disposes of its window; IsValidWindowPtr
        // then keeps an already disposed window from being disposed of again.
        wheel.reset();
        if (IsValidWindowPtr(window))
            DisposeWindow(window);
    }
    CGRect Bounds() const
    {
        Rect r {};
        GetWindowBounds(window, kWindowStructureRgn, &r);
        // Converts the structure region's top-left-bottom-right rectangle to origin and size: Rect
        // {100, 100, 350, 350} becomes (100, 100, 250, 250).
        return CGRectMake(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    CGRect Frame(HIViewRef of) const
    {
        HIRect frame {};
        HIViewGetFrame(of, &frame);
        return frame;
    }

    WindowRef window = nullptr;
    HIViewRef view = nullptr;
    std::unique_ptr<orbimenuWheelMac> wheel;
};

class WheelControlTest : public WheelControlFixture {
protected:
    // A one-ring skin of the given size whose only hot spot is a 20 x 20 picture at (10, 10),
    // opaque in its left half and transparent in its right half.
    PPx::FSObject SizedSkin(const std::string& name, int width, int height)
    {
        const fs::path folder = resources / "skins" / name;
        WritePng(folder / "half.png", 20, 20, [](int x, int) { return x < 10 ? 0xFF00FF00u : 0u; });
        // The width and height strings become the skin element's Width and Height attributes; the
        // picture's offsets place it at (10, 10).
        WriteFile(folder / "~skin",
            SkinXml(RingXml(0, LayerXml(ImageElement("Image", "half.png", "Xoffset=\"10\" Yoffset=\"10\""), true)),
                "Width=\"" + std::to_string(width) + "\" Height=\"" + std::to_string(height) + "\""));
        return Folder(folder);
    }
};

TEST_F(WheelControlTest, ModeComesFromTheWindowClassAndOnlyTheRuntimeControlDisposesOfItsWindow)
{
    ControlInWindow runtime(kUtilityWindowClass, Rect { 100, 100, 350, 350 }, CGRectMake(0, 0, 250, 250));
    ControlInWindow config(kDocumentWindowClass, Rect { 100, 100, 500, 600 }, CGRectMake(50, 40, 250, 250));
    EXPECT_TRUE(runtime.wheel->InRuntimeMode());
    EXPECT_FALSE(config.wheel->InRuntimeMode());
    // The view's control reference holds the wheel's address, which is how the view leads back to
    // its control.
    EXPECT_EQ(GetControlReference(runtime.view), reinterpret_cast<SRefCon>(runtime.wheel.get()));
    // The configuration window's 'sNam' redraws the preview and goes on to the window's owner.
    ShowWindow(config.window);
    // Pending drawing is run off first so that NeedsDisplay starts false and only the command can
    // set it.
    standin::events::RunUntilIdle();
    ASSERT_FALSE(HIViewGetNeedsDisplay(config.view));
    // eventNotHandledErr shows that the command was passed on after the redraw.
    EXPECT_EQ(PPx::EventUtils::SendCommandID('sNam', GetWindowEventTarget(config.window)), eventNotHandledErr);
    EXPECT_TRUE(HIViewGetNeedsDisplay(config.view));

    // The resets may write to stderr; the output is captured only to keep it out of the log and is
    // not checked.
    testing::internal::CaptureStderr();
    runtime.wheel.reset();
    config.wheel.reset();
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(IsValidWindowPtr(runtime.window));
    // The configuration window survives its wheel; ControlInWindow's destructor disposes of it.
    EXPECT_TRUE(IsValidWindowPtr(config.window));
}

TEST_F(WheelControlTest, SkinFitKeepsTheCentreInRuntimeModeAndGrowsDownInConfigurationMode)
{
    struct Case {
        int width, height;
        CGRect window;     // structure bounds after the fit
        CGSize control;
    } cases[] = {
        { 250, 250, CGRectMake(100, 100, 250, 250), CGSizeMake(250, 250) },
        { 260, 256, CGRectMake(95, 97, 260, 256), CGSizeMake(260, 256) },
        { 255, 253, CGRectMake(98, 99, 254, 252), CGSizeMake(255, 253) }, // odd: the half pixel is lost
        { 240, 250, CGRectMake(105, 100, 240, 250), CGSizeMake(240, 250) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // A new window for each case, so every fit starts from 250 by 250 at (100, 100).
        ControlInWindow runtime(kUtilityWindowClass, Rect { 100, 100, 350, 350 }, CGRectMake(0, 0, 250, 250));
        ShowHide(runtime.window, true);
        // The folder name carries the size so that no case overwrites another's skin.
        PPx::FSObject skin = SizedSkin('s' + std::to_string(c.width) + 'x' + std::to_string(c.height), c.width, c.height);
        ASSERT_TRUE(runtime.wheel->LoadSkin(skin));
        EXPECT_TRUE(CGRectEqualToRect(runtime.Bounds(), c.window));
        EXPECT_TRUE(CGSizeEqualToSize(runtime.Frame(runtime.view).size, c.control));
        // A fit that changes the window leaves it hidden until the wheel is shown.
        EXPECT_EQ(IsWindowVisible(runtime.window), c.width == 250 && c.height == 250);
    }

    // Rect {100, 100, 500, 600} gives a window 500 wide and 400 high.
    ControlInWindow config(kDocumentWindowClass, Rect { 100, 100, 500, 600 }, CGRectMake(50, 40, 250, 250));
    PPx::FSObject skin = SizedSkin("big", 270, 262);
    ASSERT_TRUE(config.wheel->LoadSkin(skin));
    // The 262-high skin adds 12 to the window's height (400 to 412) while its origin and width
    // stay put.
    EXPECT_TRUE(CGRectEqualToRect(config.Bounds(), CGRectMake(100, 100, 500, 412)));
    // The enclosing view widens by 20 to 270 and moves left by 10, from x 50 to 30, so its
    // horizontal centre holds; its height stays 250 and the wheel's own view keeps 250 by 250.
    EXPECT_TRUE(CGRectEqualToRect(config.Frame(HIViewGetSuperview(config.view)), CGRectMake(30, 40, 270, 250)));
    EXPECT_TRUE(CGSizeEqualToSize(config.Frame(config.view).size, CGSizeMake(250, 250)));
}

TEST_F(WheelControlTest, PixelTestThroughTheOnePixelContextSkipsTransparentPixels)
{
    ControlInWindow runtime(kUtilityWindowClass, Rect { 100, 100, 350, 350 }, CGRectMake(0, 0, 250, 250));
    PPx::FSObject skin = SizedSkin("half", 250, 250);
    ASSERT_TRUE(runtime.wheel->LoadSkin(skin));
    short level = kNone;
    // (12, 15) falls 2 pixels into the picture at (10, 10), inside its opaque left half, so layer
    // 0 is hit.
    EXPECT_EQ(runtime.wheel->HitTest(CGPointMake(12, 15), &level), 0);
    EXPECT_EQ(level, 0);
    // Inside the layer's rectangle, but over its transparent half.
    EXPECT_EQ(runtime.wheel->HitTest(CGPointMake(25, 15), &level), kNone);
    // (5, 5) lies outside the 20 by 20 picture, which starts at (10, 10).
    EXPECT_EQ(runtime.wheel->HitTest(CGPointMake(5, 5), &level), kNone);
}

TEST_F(WheelControlTest, CoordinatesConvertWithAndWithoutHIPointConvert)
{
    Open("Safari/Top");
    ASSERT_NE(Wheel(), nullptr);
    const CGRect bounds = WindowBounds();
    for (bool linked : { true, false }) {
        SCOPED_TRACE(linked ? "HIPointConvert" : "structure bounds");
        standin::toolkit::SetHIPointConvertLinked(linked);
        // Global points converted to local keep their fractions exactly: origin + 30.5 gives 30.5.
        const CGPoint local = Wheel()->GetLocalPt(CGPointMake(bounds.origin.x + 30.5, bounds.origin.y + 40.25));
        EXPECT_DOUBLE_EQ(local.x, 30.5);
        EXPECT_DOUBLE_EQ(local.y, 40.25);
        // Converting to a global Point drops the fraction: 30.9 gives 30.
        const Point global = Wheel()->GetGlobalPt(CGPointMake(30.9, 40.9));
        EXPECT_EQ(global.h, SInt16(bounds.origin.x + 30));
        EXPECT_EQ(global.v, SInt16(bounds.origin.y + 40));
        // Local -origin.x - 0.5 is global -0.5 and local -origin.y - 1.5 is global -1.5;
        // truncating toward zero gives 0 and -1.
        const Point negative = Wheel()->GetGlobalPt(CGPointMake(-bounds.origin.x - 0.5, -bounds.origin.y - 1.5));
        EXPECT_EQ(negative.h, 0); // truncated toward zero
        EXPECT_EQ(negative.v, -1);

        // Point holds v before h, so this step is at global x origin + 9 and y origin + 7, which
        // tracks back to local (9, 7).
        standin::toolkit::QueueMouseSteps({ { kMouseTrackingMouseDragged,
            Point { SInt16(bounds.origin.y + 7), SInt16(bounds.origin.x + 9) } } });
        MouseTrackingResult result = 0;
        const CGPoint tracked = Wheel()->TrackMouseLocation(&result, -1.0);
        EXPECT_EQ(result, kMouseTrackingMouseDragged);
        EXPECT_DOUBLE_EQ(tracked.x, 9);
        EXPECT_DOUBLE_EQ(tracked.y, 7);
    }
}

TEST_F(WheelControlTest, HighlightFollowsTheMouseAlsoOutsideTheWindow)
{
    Open("Safari/Top");
    ASSERT_NE(Wheel(), nullptr);
    for (bool linked : { true, false }) {
        standin::toolkit::SetHIPointConvertLinked(linked);
        standin::toolkit::MoveMouseTo(Global(kTopSlot));
        standin::events::RunUntilIdle();
        EXPECT_EQ(Wheel()->RolloverLayer(), Spot(0, 0));
        // Global (5, 5) lies outside the window, and the rollover must still clear to kNone.
        standin::toolkit::MoveMouseTo(Point { 5, 5 });
        standin::events::RunUntilIdle();
        EXPECT_EQ(Wheel()->RolloverLayer(), kNone);
    }
}

TEST_F(WheelControlTest, HelpTagsOnlyOverSlotsWhoseCommandHasATooltip)
{
    Open("Safari/Top");
    ASSERT_NE(Wheel(), nullptr);
    const Point reload = Global(kTopSlot);
    const standin::toolkit::HelpTag tag = standin::toolkit::HelpTagAt(reload);
    EXPECT_TRUE(tag.shown);
    EXPECT_EQ(tag.text, "Reload");
    // The tag's hot rectangle starts at the mouse point: its left at the point's h, its bottom one
    // pixel below the point's v.
    EXPECT_EQ(tag.hotRect.left, reload.h);
    EXPECT_EQ(tag.hotRect.bottom, reload.v + 1);
    EXPECT_EQ(tag.side, kHMOutsideTopCenterAligned);
    // Slot 2 ("quiet") has neither tooltip nor name; the centre disc and slot 6 hold no command.
    EXPECT_FALSE(standin::toolkit::HelpTagAt(Global(CGPointMake(175, 125))).shown);
    EXPECT_FALSE(standin::toolkit::HelpTagAt(Global(kCentre)).shown);
    EXPECT_FALSE(standin::toolkit::HelpTagAt(Global(CGPointMake(75, 125))).shown);
}

TEST_F(WheelControlTest, TimerOpensTheHighlightedSlotsSubmenu)
{
    Open("Safari/Top");
    ASSERT_NE(Wheel(), nullptr);
    standin::toolkit::MoveMouseTo(Global(CGPointMake(160, 90))); // slot 1: the submenu "Sub"
    standin::events::RunUntilIdle();
    ASSERT_EQ(Wheel()->RolloverLayer(), Spot(0, 1));
    // A fire time of 0 makes the timer fire on the next run of events.
    Wheel()->SetNextFireTime(0);
    standin::events::RunUntilIdle();
    EXPECT_EQ(Wheel()->OpenLevel(), 1);
    EXPECT_EQ(Wheel()->Selection()[0], Spot(0, 1));
    ASSERT_NE(Wheel()->MenuAt(1), nullptr);
    EXPECT_EQ(Wheel()->MenuAt(1)->File().GetPOSIXPath(), (menus / "Safari" / "Sub").string());
    // Firing again over the same selection changes nothing.
    Wheel()->SetNextFireTime(0);
    standin::events::RunUntilIdle();
    EXPECT_EQ(Wheel()->OpenLevel(), 1);
    // The timer disarms itself: closing the submenu leaves it closed.
    Wheel()->CloseSubmenu();
    standin::events::RunUntilIdle();
    EXPECT_EQ(Wheel()->OpenLevel(), 0);
}

TEST_F(WheelControlTest, TimerWithTwoSubmenusOpenOpensTheHighlightedRingsSubmenu)
{
    // A leading "|" marks a submenu entry, as "|Sub" in slot 1 opens Sub in the timer test above.
    WriteFile(menus / "Safari" / "Top", MenuXml({ "reload", "|Sub", "quiet", "|Other" }));
    WriteFile(menus / "Safari" / "Sub", MenuXml({ "|Deep", "reload" }));
    WriteFile(menus / "Safari" / "Deep", MenuXml({ "back" }));
    Open("Safari/Top");
    ASSERT_NE(Wheel(), nullptr);
    ASSERT_TRUE(Wheel()->OpenSubmenu(Spot(0, 1)));
    ASSERT_TRUE(Wheel()->OpenSubmenu(Spot(1, 0)));
    ASSERT_EQ(Wheel()->OpenLevel(), 2);
    // Hovering ring 0 while Sub and Deep are open must replace both with Other: level 1, the
    // level-1 selection cleared, nothing left at level 2.
    standin::toolkit::MoveMouseTo(Global(CGPointMake(160, 160))); // ring 0, slot 3: "Other"
    standin::events::RunUntilIdle();
    ASSERT_EQ(Wheel()->RolloverLayer(), Spot(0, 3));
    Wheel()->SetNextFireTime(0);
    standin::events::RunUntilIdle();
    EXPECT_EQ(Wheel()->OpenLevel(), 1);
    EXPECT_EQ(Wheel()->Selection()[0], Spot(0, 3));
    EXPECT_EQ(Wheel()->Selection()[1], kNone);
    ASSERT_NE(Wheel()->MenuAt(1), nullptr);
    EXPECT_EQ(Wheel()->MenuAt(1)->File().GetPOSIXPath(), (menus / "Safari" / "Other").string());
    EXPECT_EQ(Wheel()->MenuAt(2), nullptr);
}

// In configuration mode the window and its view outlive the control: a help request on the view
// afterwards must find no control.
TEST_F(WheelControlTest, AViewOutlivingItsControlLeadsNoLongerToIt)
{
    ControlInWindow config(kDocumentWindowClass, Rect { 100, 100, 500, 600 }, CGRectMake(0, 0, 250, 250));
    PPx::FSObject skin = SizedSkin("tags", 250, 250);
    ASSERT_TRUE(config.wheel->LoadSkin(skin));
    ShowWindow(config.window);
    standin::events::RunUntilIdle();
    config.wheel.reset();
    // Resetting the wheel clears the view's control reference and removes its help content
    // callback, so no help tag can reach the freed wheel.
    EXPECT_EQ(GetControlReference(config.view), SRefCon(0));
    HMControlContentUPP callback = nullptr;
    HMGetControlContentCallback(config.view, &callback);
    EXPECT_EQ(callback, nullptr);
    // Global (120, 120) lies 20 pixels into the view of a window placed at (100, 100).
    EXPECT_FALSE(standin::toolkit::HelpTagAt(Point { 120, 120 }).shown);
}

TEST_F(WheelControlTest, PressOnTheCentreDragsTheWindowWithTheHand)
{
    Open("Safari/Top");
    ASSERT_NE(Wheel(), nullptr);
    const CGRect before = WindowBounds();
    const Point start = Global(kCentre);
    standin::toolkit::ClearThemeCursorsSet();
    // Point is v then h, so the mouse goes up 40 to the right and 30 down from the centre, which
    // the window's origin must follow.
    standin::toolkit::QueueMouseSteps({ { kMouseTrackingMouseDragged, Point { SInt16(start.v + 10), SInt16(start.h + 20) } },
        { kMouseTrackingMouseUp, Point { SInt16(start.v + 30), SInt16(start.h + 40) } } });
    standin::toolkit::ClickInWindow(Wheel()->Window(), kCentre);
    const CGRect after = WindowBounds();
    EXPECT_EQ(after.origin.x, before.origin.x + 40);
    EXPECT_EQ(after.origin.y, before.origin.y + 30);
    // The open hand is set for the drag and the arrow when it ends, in that order.
    EXPECT_EQ(standin::toolkit::ThemeCursorsSet(), (std::vector<ThemeCursor> { kThemeOpenHandCursor, kThemeArrowCursor }));
}

TEST_F(WheelControlTest, SlotNamesAreDrawnCentredInTheMiniFont)
{
    Open("Safari/Top");
    ASSERT_NE(Wheel(), nullptr);
    standin::toolkit::ClearTextsDrawn();
    Canvas canvas(250, 250);
    // The drawn texts are gathered from the toolkit's log, not from the canvas.
    Wheel()->Draw(canvas.Context(), true);
    bool found = false;
    for (const auto& text : standin::toolkit::TextsDrawn())
        if (text.text == u"Reload") {
            found = true;
            EXPECT_EQ(text.justification, 1);
        }
    EXPECT_TRUE(found);
    HIThemeTextInfo info {};
    // The text info is read back from the control after drawing.
    GetHIThemeTextInfo(info, Wheel()->Control());
    EXPECT_EQ(info.fontID, kThemeMiniSystemFont);
    EXPECT_EQ(info.options, kHIThemeTextBoxOptionStronglyVertical);
    EXPECT_EQ(info.truncationPosition, kHIThemeTextTruncationEnd);
}

}
