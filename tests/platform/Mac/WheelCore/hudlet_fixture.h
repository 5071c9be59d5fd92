/*
 * Sets up every Hudlet test the same way: a temporary environment, a virtual clock, and cleared
 * mouse steps, transitions, drawn texts, pop-up choices and beep count. ValueWindow builds the
 * window under test. Watch attaches a RecordingMonitor that appends each callback to the shared
 * log, and the tests compare that log against the entries they expect. The destructor drains
 * pending events before going back to the real clock, so deferred notices such as "closed" still
 * reach a live log.
 */
#pragma once
// A value window in a private HOME, on the virtual clock, with a monitor that records what the
// window tells it.

#include "HudletMac.h"

#include <gtest/gtest.h>
#include <standin/core.h>
#include <standin/ppx.h>
#include <standin/toolkit.h>
#include <testsupport/temp_environment.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hudlet_test {

using Log = std::vector<std::string>;

// Each override appends one entry to the shared log. The accept flags and acceptValue let a test
// choose each answer that goes back to the window.
class RecordingMonitor : public Trelvo::HudletMonitor {
public:
    explicit RecordingMonitor(std::shared_ptr<Log> log) : log(std::move(log)) { }
    // Watch never deletes the monitor, so a "deleted" entry shows that whoever holds it freed it.
    ~RecordingMonitor() override { log->push_back("deleted"); }

    void HudletClosed() override { log->push_back("closed"); }
    void NewValueStreamFinished() override { log->push_back("finished"); }
    bool NewValue(SInt32 value) const override
    {
        log->push_back("value " + std::to_string(value));
        // An empty acceptValue accepts every value; otherwise its answer decides.
        return !acceptValue || acceptValue(value);
    }
    bool BeginNewValueStream(NewValueStreamSource source) override
    {
        log->push_back("begin " + std::to_string(int(source)));
        return acceptStream;
    }
    bool ChangeAttribute(Trelvo::Hudlet* window, const CommandSet::c_CommandType::c_DynamicAttribute& attribute) const override
    {
        // mHudlet comes from the base class and is compared with the calling window; a mismatch
        // adds "of another window " before the attribute name.
        log->push_back(std::string("attribute ") + (window == mHudlet ? "" : "of another window ")
            + std::string(attribute.get_Attribute().begin(), attribute.get_Attribute().end()));
        return acceptAttribute;
    }

    std::shared_ptr<Log> log;
    std::function<bool(SInt32)> acceptValue;
    bool acceptStream = true;
    bool acceptAttribute = true;
};

class HudletTest : public ::testing::Test {
protected:
    HudletTest()
    {
        // With the virtual clock, timers fire only when a test advances the clock, so fades and
        // delays can be checked at exact times.
        standin::Clock::UseVirtual(true);
        standin::toolkit::ClearMouseSteps();
        standin::toolkit::ClearTransitions();
        standin::toolkit::ClearTextsDrawn();
        standin::toolkit::ClearPopUpChoices();
        standin::ResetBeepCount();
    }
    ~HudletTest() override
    {
        // Runs work queued during the test on the virtual clock before switching back.
        standin::events::RunUntilIdle();
        standin::Clock::UseVirtual(false);
    }

    // A value window at (300, 200), range 0 to 100, value 50.
    std::unique_ptr<Trelvo::HudletMac> ValueWindow(SInt32 value = 50, SInt32 minimum = 0, SInt32 maximum = 100)
    {
        // Point takes v before h, so { 200, 300 } puts the window's corner at h 300, v 200.
        return std::make_unique<Trelvo::HudletMac>(Point { 200, 300 }, CFSTR("Size"), value, minimum, maximum);
    }
    RecordingMonitor* Watch(Trelvo::HudletMac& window)
    {
        // The window gets a raw pointer and the monitor is never deleted here. Clearing the log
        // drops any entries made while it was attached.
        auto* monitor = new RecordingMonitor(log);
        window.SetMonitor(monitor);
        log->clear();
        return monitor;
    }
    static Rect Bounds(WindowRef window)
    {
        Rect r {};
        // The structure region includes the frame, so these are the window's full outer bounds.
        GetWindowBounds(window, kWindowStructureRgn, &r);
        return r;
    }
    // A view's frame in its window.
    static HIRect Frame(HIViewRef view)
    {
        HIRect frame {};
        HIViewGetFrame(view, &frame);
        HIViewConvertRect(&frame, HIViewGetSuperview(view), nullptr);
        return frame;
    }
    static std::string FieldText(Trelvo::HudletMac& window)
    {
        CFStringRef text = nullptr;
        GetControlData(window[Trelvo::Hudlet::kEditField], 0, kControlEditTextCFStringTag, sizeof text, &text, nullptr);
        // retain_No lets the wrapper take over the reference that GetControlData handed back, so
        // it is released once.
        PPx::CFString held(text, PPx::retain_No);
        return held.GetUTF8();
    }
    static void SendCommand(WindowRef window, UInt32 command)
    {
        PPx::EventUtils::SendCommandID(command, GetWindowEventTarget(window), kEventTargetSendToAllHandlers);
    }
    // Swaps into Point's v-first order and truncates each coordinate to SInt16; Global(300, 200)
    // gives { 200, 300 }.
    static Point Global(double h, double v) { return Point { SInt16(v), SInt16(h) }; }

    trelvo::test::TempEnvironment env;
    std::shared_ptr<Log> log = std::make_shared<Log>();
};

}
