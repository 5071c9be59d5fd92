/*
 * Checks the PPx event wrappers over the standin Carbon toolkit. Command doers and a window-hiding
 * doer installed on one window's target each receive only their own events. Posted commands and
 * timers run only on a later pass of the loop, which RunUntilIdle drives under a virtual clock.
 * View objects attach to controls, follow a frame adapter when the window is resized, and are
 * deleted by their superview. The clock is shared state, so each timer test turns the virtual
 * clock on and then off again.
 */
#include "standin/ppxui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two command doers and a hiding doer on one object, as a window class holds them.
class Listener : public PPx::SpecificCommandDoer<'FBsh'>,
                 public PPx::SpecificCommandDoer<'Clos'>,
                 public PPx::WindowHidingDoer {
public:
    // Records the order in which the doer operations run.
    std::vector<std::string> log;
    bool throwOnClose = false;

private:
    // Returns not-handled; the test sends this command to all handlers and expects that status
    // back.
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'FBsh'>) override
    {
        log.push_back("FBsh");
        return eventNotHandledErr;
    }
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'Clos'>) override
    {
        log.push_back("Clos");
        // The thrown status, -50, must come back as the handler's result rather than escape the
        // dispatch.
        if (throwOnClose)
            throw PPx::OSError(-50, "Test failed");
        return noErr;
    }
    OSStatus DoWindowHiding(PPx::SysCarbonEvent&, WindowRef) override
    {
        log.push_back("hiding");
        return eventNotHandledErr;
    }
};

WindowRef MakeWindow()
{
    Rect bounds { 0, 0, 50, 50 };
    WindowRef window = nullptr;
    CreateNewWindow(kFloatingWindowClass, kWindowCompositingAttribute, &bounds, &window);
    return window;
}

TEST(Doers, EachDoerCallsItsOwnOperation)
{
    WindowRef window = MakeWindow();
    Listener listener;
    // The three doer bases are ambiguous on one object, so each Install is called through its
    // base.
    listener.PPx::SpecificCommandDoer<'FBsh'>::Install(GetWindowEventTarget(window));
    listener.PPx::SpecificCommandDoer<'Clos'>::Install(GetWindowEventTarget(window));
    listener.PPx::WindowHidingDoer::Install(GetWindowEventTarget(window));

    EXPECT_EQ(PPx::EventUtils::SendCommandID('FBsh', GetWindowEventTarget(window), kEventTargetSendToAllHandlers),
        eventNotHandledErr);
    EXPECT_EQ(PPx::EventUtils::SendCommandID('Clos', GetWindowEventTarget(window)), noErr);
    ShowWindow(window);
    HideWindow(window);
    EXPECT_EQ(listener.log, (std::vector<std::string> { "FBsh", "Clos", "hiding" }));

    // An exception becomes the handler's answer.
    listener.throwOnClose = true;
    EXPECT_EQ(PPx::EventUtils::SendCommandID('Clos', GetWindowEventTarget(window)), -50);
    DisposeWindow(window);
}

TEST(Doers, PostedCommandsReachTheirTargetOnALaterPass)
{
    WindowRef window = MakeWindow();
    Listener listener;
    listener.PPx::SpecificCommandDoer<'Clos'>::Install(GetWindowEventTarget(window));
    ASSERT_EQ(PPx::EventUtils::PostCommandID('Clos', GetWindowEventTarget(window)), noErr);
    // Posting only queues the command; nothing runs until the loop is pumped.
    EXPECT_TRUE(listener.log.empty());
    standin::events::RunUntilIdle();
    EXPECT_EQ(listener.log, (std::vector<std::string> { "Clos" }));
    DisposeWindow(window);
}

TEST(Doers, HandlersEndWithTheirWindowAndTheDoerOutlivesIt)
{
    Listener listener;
    WindowRef window = MakeWindow();
    listener.PPx::WindowHidingDoer::Install(GetWindowEventTarget(window));
    DisposeWindow(window);
    // Disposing the window already ended the handler, so Remove has nothing left to take off.
    listener.PPx::WindowHidingDoer::Remove(); // harmless
    // A null target is refused with OSError.
    EXPECT_THROW(listener.PPx::WindowHidingDoer::Install(nullptr), PPx::OSError);
}

class SelfDeletingTimer : public PPx::Timer {
public:
    explicit SelfDeletingTimer(int* fired) : mFired(fired) { }

private:
    // Deletes itself inside the callback, so the timer code must not touch the object after
    // DoTimer returns.
    void DoTimer() override
    {
        ++*mFired;
        delete this;
    }
    int* mFired;
};

TEST(Timers, AOneShotTimerMayDeleteItselfWhenItFires)
{
    standin::Clock::UseVirtual(true);
    int fired = 0;
    (new SelfDeletingTimer(&fired))->Install(GetCurrentEventLoop(), 0, 0);
    EXPECT_EQ(fired, 0) << "fires on a later pass, not during Install";
    standin::events::RunUntilIdle();
    EXPECT_EQ(fired, 1);
    // With a zero interval the timer is one-shot: a second of clock time brings no second fire.
    standin::Clock::Advance(1);
    standin::events::RunUntilIdle();
    EXPECT_EQ(fired, 1);
    standin::Clock::UseVirtual(false);
}

class CountingTimer : public PPx::Timer {
public:
    int fired = 0;

private:
    void DoTimer() override { ++fired; }
};

TEST(Timers, ATimerInstalledForNeverStaysSilentUntilArmed)
{
    standin::Clock::UseVirtual(true);
    CountingTimer timer;
    // With both the delay and the interval set to forever, the timer is installed but stays
    // silent, even an hour later.
    timer.Install(GetCurrentEventLoop(), kEventDurationForever, kEventDurationForever);
    EXPECT_TRUE(timer.IsInstalled());
    standin::Clock::Advance(3600);
    standin::events::RunUntilIdle();
    EXPECT_EQ(timer.fired, 0);
    // Armed once, it fires once (the interval is still "never"), and can be armed again.
    timer.SetNextFireTime(0.5);
    standin::Clock::Advance(1);
    standin::events::RunUntilIdle();
    standin::Clock::Advance(3600);
    standin::events::RunUntilIdle();
    EXPECT_EQ(timer.fired, 1);
    // A fire time of 0 makes the timer due at once, on the next pass, without advancing the clock.
    timer.SetNextFireTime(0);
    standin::events::RunUntilIdle();
    EXPECT_EQ(timer.fired, 2);
    timer.Remove();
    standin::Clock::UseVirtual(false);
}

TEST(Views, ViewObjectsAdoptControlsAndOwnTheirSubviews)
{
    WindowRef window = MakeWindow();
    ControlRef text = standin::toolkit::NewView(window, { 'appl', 'stxt' }, CGRectMake(5, 5, 40, 10));
    // The content view wraps the window's content; the label becomes its subview and adopts the
    // existing text control.
    auto* content = new PPx::WindowContentView;
    content->Initialize(window);
    auto* label = new PPx::StaticText;
    label->Initialize(text, content, CGRectMake(5, 5, 40, 10), true, true);
    EXPECT_EQ(PPx::View::GetViewObject(text), label);
    EXPECT_EQ(label->GetSuperView(), content);
    label->SetText(CFSTR("Opacity"));
    CFStringRef title = nullptr;
    CopyControlTitleAsCFString(text, &title);
    EXPECT_EQ(CFStringCompare(title, CFSTR("Opacity"), 0), kCFCompareEqualTo);
    CFRelease(title);

    // With this adapter the label's width follows the window: widening from 50 to 80 grows it from
    // 40 to 70, keeping the 5-point margins on both sides.
    label->SetFrameAdapter(new PPx::BindingsFrameAdapter(true, true, true, false));
    SizeWindow(window, 80, 50, false);
    EXPECT_EQ(label->GetFrame().size.width, 70);

    delete content; // deletes the label object, not the control
    EXPECT_TRUE(IsValidControlHandle(text));
    EXPECT_EQ(PPx::View::GetViewObject(text), nullptr);
    DisposeWindow(window);
}

}
