// Event taps seeing injected mouse presses before the windows, and the front-application and
// session switches told to every process; this process drives itself through its own socket.

#include "standin/process/registry.h"
#include "standin/process/socket.h"
#include "standin/system.h"
#include "standin/toolkit.h"

#include "testsupport/temp_environment.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Runs the process's own toolkit server on its process socket and talks to it through a channel
// opened to its own process id, so each press the test sends arrives as if from outside. The
// fixture's press helper packs one press frame, pumps the event loop until the reply comes and
// returns whether a window took the press. Event taps and Carbon handlers append to one shared
// Seen log, so the order of its entries shows which listener heard a press first. Front-process
// and session switches are checked the same way, through handlers on the application target.
struct Seen {
    std::vector<std::string> log;
};

// Listen-only tap callback that hands the event back unchanged. It logs the event type, the
// button-number field and the flags shifted right by 16, which moves the modifier mask bits to
// small positions: alpha lock to bit 0, shift to bit 1, control to bit 2, option to bit 3 and
// command to bit 4.
CGEventRef Record(CGEventTapProxy, CGEventType type, CGEventRef event, void* info)
{
    static_cast<Seen*>(info)->log.push_back("tap " + std::to_string(type) + " button "
        + std::to_string(CGEventGetIntegerValueField(event, kCGMouseEventButtonNumber)) + " flags "
        + std::to_string(CGEventGetFlags(event) >> 16));
    return event;
}

// Carbon handler used by both tests: logs the event class as four characters and the kind as a
// number, and returns noErr.
OSStatus RecordEvent(EventHandlerCallRef, EventRef event, void* info)
{
    // Five bytes with the last left zero, so the four-character class, unpacked high byte first,
    // ends as a C string; for example, the window class gives "wind".
    char code[5] = {};
    const UInt32 eventClass = GetEventClass(event);
    for (int i = 0; i < 4; ++i)
        code[i] = char(eventClass >> (24 - 8 * i));
    static_cast<Seen*>(info)->log.push_back(std::string(code) + " " + std::to_string(GetEventKind(event)));
    return noErr;
}

class TapsAndSwitches : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registration and serving come before the channel is opened, because the channel points
        // at this same process and its frames are answered by the toolkit server started here.
        registration = standin::RegisterProcess("Toolkit", 'TKIT', "");
        standin::toolkit::ServeOverProcessSocket();
        channel = standin::ProcessChannel::Open(getpid());
        ASSERT_TRUE(channel);
        // Rect is top, left, bottom, right, so the window spans h 200..300 and v 100..150: the
        // press at (250, 120) lands inside it and (10, 10) does not.
        Rect bounds { 100, 200, 150, 300 };
        CreateNewWindow(kFloatingWindowClass, kWindowCompositingAttribute, &bounds, &window);
        ShowWindow(window);
    }
    void TearDown() override
    {
        DisposeWindow(window);
        // Puts the session back on the console whatever the switch test left, so later tests start
        // from the same session state.
        standin::system::SetSessionState(standin::system::SessionState::kOnConsole);
    }

    // A press over the process socket: the reply says whether a window took it.
    UInt32 press(UInt16 button, SInt16 h, SInt16 v, UInt32 modifiers, bool elsewhere)
    {
        // Frame layout: button, h and v as 16-bit values (the signed coordinates reinterpreted as
        // unsigned), the 32-bit modifier mask, then one byte that is 1 for a press outside every
        // window.
        standin::Bytes payload;
        standin::PutU16(payload, button);
        standin::PutU16(payload, UInt16(h));
        standin::PutU16(payload, UInt16(v));
        standin::PutU32(payload, modifiers);
        payload.push_back(elsewhere ? 1 : 0);
        EXPECT_TRUE(channel->Send({ standin::toolkit::kMouseButtonFrame, payload }));
        // Replies arrive only while the event loop runs, so it is pumped in passes of 0.05 s, at
        // most 200 of them (about ten seconds); the reply's first four bytes are the answer.
        for (int i = 0; i < 200; ++i) {
            standin::events::RunOnePass(0.05);
            if (auto reply = channel->TryReceive())
                return standin::GetU32(reply->payload.data());
        }
        ADD_FAILURE() << "no reply";
        return 0;
    }

    trelvo::test::TempEnvironment env;
    std::unique_ptr<standin::ProcessRegistration> registration;
    std::unique_ptr<standin::ProcessChannel> channel;
    WindowRef window = nullptr;
    Seen seen;
};

TEST_F(TapsAndSwitches, TapsSeeEveryPressFirstAndAPressElsewhereOnly)
{
    CFMachPortRef tail = CGEventTapCreate(kCGSessionEventTap, kCGTailAppendEventTap, kCGEventTapOptionListenOnly,
        kCGEventMaskForAllEvents, Record, &seen);
    ASSERT_TRUE(tail);
    // Only a session-level tap is accepted; the same request at the HID level is refused.
    EXPECT_FALSE(CGEventTapCreate(kCGHIDEventTap, kCGTailAppendEventTap, kCGEventTapOptionListenOnly,
        kCGEventMaskForAllEvents, Record, &seen));
    EXPECT_EQ(press(1, 10, 10, 0, true), 0u); // no source yet: the tap hears nothing
    EXPECT_TRUE(seen.log.empty());

    // The tap starts hearing presses only once its port's source is on this run loop. The window
    // handler then logs content clicks on the test window.
    CFRunLoopSourceRef source = CFMachPortCreateRunLoopSource(nullptr, tail, 0);
    ASSERT_TRUE(source);
    CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopCommonModes);
    EventHandlerRef handler = nullptr;
    static const EventTypeSpec kClick = { kEventClassWindow, kEventWindowHandleContentClick };
    InstallEventHandler(GetWindowEventTarget(window), RecordEvent, 1, &kClick, &seen, &handler);

    // The in-window press is logged by the tap before the window's content-click entry and returns
    // 1. The two elsewhere presses reach only the tap and return 0. Command plus shift gives 16 |
    // 2 = 18, and option, control and alpha lock give 8 | 4 | 1 = 13. Buttons 0, 1 and 4 arrive as
    // left, right and other mouse-down types.
    EXPECT_EQ(press(0, 250, 120, cmdKey | shiftKey, false), 1u);
    EXPECT_EQ(press(1, 10, 10, optionKey | controlKey | alphaLock, true), 0u);
    EXPECT_EQ(press(4, 10, 10, 0, true), 0u);
    EXPECT_EQ(seen.log, (std::vector<std::string> { "tap 1 button 0 flags " + std::to_string((1 << 4) | (1 << 1)),
                            "wind 85", "tap 3 button 1 flags " + std::to_string(1 | (1 << 2) | (1 << 3)),
                            "tap 25 button 4 flags 0" }));

    seen.log.clear();
    // Neither a disabled tap nor one re-enabled after its port is invalidated records anything.
    CGEventTapEnable(tail, false);
    EXPECT_FALSE(CGEventTapIsEnabled(tail));
    press(1, 10, 10, 0, true);
    CGEventTapEnable(tail, true);
    CFMachPortInvalidate(tail);
    EXPECT_FALSE(CFMachPortIsValid(tail));
    press(1, 10, 10, 0, true);
    EXPECT_TRUE(seen.log.empty());

    // Teardown runs in reverse order: handler, run-loop source, then the tap. After the last
    // release no tap stays live.
    RemoveEventHandler(handler);
    CFRunLoopRemoveSource(CFRunLoopGetCurrent(), source, kCFRunLoopCommonModes);
    CFRelease(source);
    CFRelease(tail);
    EXPECT_EQ(standin::toolkit::LiveEventTapCount(), 0u);
}

TEST_F(TapsAndSwitches, SwitchesReachEveryProcessAsEvents)
{
    EventHandlerRef handler = nullptr;
    static const EventTypeSpec kSwitches[] = { { kEventClassApplication, kEventAppFrontSwitched },
        { kEventClassApplication, kEventAppActivated }, { kEventClassApplication, kEventAppDeactivated },
        { kEventClassSystem, kEventSystemUserSessionActivated },
        { kEventClassSystem, kEventSystemUserSessionDeactivated } };
    // One handler covers all five switch kinds and writes into the same log.
    InstallEventHandler(GetApplicationEventTarget(), RecordEvent, 5, kSwitches, &seen, &handler);
    // Switch events are delivered only as the loop runs, so this pumps until the log holds count
    // entries or 200 passes have gone.
    auto runUntilSeen = [&](std::size_t count) {
        for (int i = 0; i < 200 && seen.log.size() < count; ++i)
            standin::events::RunOnePass(0.05);
    };

    // Coming to the front activates this process; another one coming to the front deactivates it;
    // being made front again while in front changes nothing but the switch itself.
    EXPECT_EQ(standin::toolkit::MakeFrontProcess(getpid()), 1);
    // The registry's front record changes at once, before any event is pumped.
    EXPECT_EQ(standin::FrontProcessRecord(), getpid());
    runUntilSeen(2);
    EXPECT_EQ(seen.log, (std::vector<std::string> { "appl 1", "appl 7" }));
    // Making the parent process front gives a deactivation and then a switch. A second call while
    // it is already front gives only one more switch, for five entries in all.
    EXPECT_EQ(standin::toolkit::MakeFrontProcess(getppid()), 1);
    runUntilSeen(4);
    EXPECT_EQ(standin::toolkit::MakeFrontProcess(getppid()), 1);
    runUntilSeen(5);
    EXPECT_EQ(seen.log, (std::vector<std::string> { "appl 1", "appl 7", "appl 2", "appl 7", "appl 7" }));
    seen.log.clear();

    // Leaving the console logs kind 11, and the session dictionary then reports off-console.
    // Returning logs kind 10 and reports on-console again.
    EXPECT_EQ(standin::toolkit::SwitchUserSession(false), 1);
    runUntilSeen(2);
    CFDictionaryRef session = CGSessionCopyCurrentDictionary();
    ASSERT_TRUE(session);
    EXPECT_EQ(CFDictionaryGetValue(session, kCGSSessionOnConsoleKey), kCFBooleanFalse);
    CFRelease(session);
    EXPECT_EQ(standin::toolkit::SwitchUserSession(true), 1);
    runUntilSeen(3);
    EXPECT_EQ(seen.log, (std::vector<std::string> { "macs 11", "macs 10" }));
    session = CGSessionCopyCurrentDictionary();
    EXPECT_EQ(CFDictionaryGetValue(session, kCGSSessionOnConsoleKey), kCFBooleanTrue);
    CFRelease(session);
    RemoveEventHandler(handler);
}

}
