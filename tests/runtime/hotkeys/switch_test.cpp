// The hot keys following the user's situation: the front application switched by the stand-in's
// control command, and fast user switching moving the session away and back.

#include "ActivationFixture.h"

#include "hotkeys/HKEHandlers.h"

#include <standin/system.h>

#include <algorithm>
#include <cstdio>

namespace activation_test {

namespace {

// Counts the front switches this process sees; installed after the engine's handler, so it runs
// first and passes the event on.
OSStatus CountSwitch(EventHandlerCallRef, EventRef, void* count)
{
    // The user data is the fixture's `switches` counter, handed over at installation; a test
    // compares it before and after a command to know that the front switch reached this process.
    ++*static_cast<int*>(count);
    return eventNotHandledErr;
}

// Builds an empty event of the given class and kind and sends it straight to the application
// target, so the installed handlers run at once without any control command; the returned status
// is whatever the handler chain answered.
OSStatus SendToApplication(EventClass eventClass, EventKind kind)
{
    EventRef event = nullptr;
    CreateEvent(nullptr, eventClass, kind, 0, kEventAttributeNone, &event);
    const OSStatus status = SendEventToEventTarget(event, GetApplicationEventTarget());
    ReleaseEvent(event);
    return status;
}

// Formats the mask the way the test expects to find it in the client's description, as eight
// zero-padded hex digits: 0x14 gives "mask=0x00000014".
std::string MaskText(UInt32 mask)
{
    char text[32];
    std::snprintf(text, sizeof text, "mask=0x%08x", unsigned(mask));
    return text;
}

// Reads the session dictionary, which the Copy call hands over and which is released here; there
// is no dictionary, or no on-console value, counts as not on the console.
bool OnConsole()
{
    CFDictionaryRef session = CGSessionCopyCurrentDictionary();
    if (!session)
        return false;
    const auto value = static_cast<CFBooleanRef>(CFDictionaryGetValue(session, kCGSSessionOnConsoleKey));
    const bool on = value && CFBooleanGetValue(value);
    CFRelease(session);
    return on;
}

class SwitchTest : public ActivationTest {
protected:
    void TearDown() override
    {
        // Restores the real clock and the on-console session even when a test failed halfway, so
        // no later test starts with virtual time or with the session away; the base teardown runs
        // last.
        if (countHandler)
            RemoveEventHandler(countHandler);
        standin::Clock::UseVirtual(false);
        standin::system::SetSessionState(standin::system::SessionState::kOnConsole);
        ActivationTest::TearDown();
    }

    void countSwitches()
    {
        static const EventTypeSpec kSwitch = { kEventClassApplication, kEventAppFrontSwitched };
        // The handler reference is kept in `countHandler` so the test or TearDown can remove it;
        // call this only after startApp, as every test here does.
        InstallEventHandler(GetApplicationEventTarget(), CountSwitch, 1, &kSwitch, &switches, &countHandler);
    }

    // Brings `name` to the front through the control command and waits until this process saw it.
    void switchTo(const std::string& name)
    {
        front(name);
        // The count is taken before the command, so only a switch seen after it ends the wait.
        const int seen = switches;
        EXPECT_GE(standin::toolkit::MakeFrontProcess(frontProcess->pid()), 2);
        EXPECT_TRUE(runUntil([&] { return switches > seen; }));
    }

    // Moves the session away or back through the control command and waits for the engine.
    void switchSession(bool active)
    {
        // The completion lines are counted rather than looked for, because an earlier switch in
        // the same test has already left one in the trace.
        const std::size_t done = tracer->count("HKEUserSessionHandler: completed user switch.\n");
        EXPECT_GE(standin::toolkit::SwitchUserSession(active), 1);
        EXPECT_TRUE(runUntil([&] { return tracer->count("HKEUserSessionHandler: completed user switch.\n") > done; }));
    }

    // Sorted so comparisons do not depend on the order in which the engine registered the keys;
    // duplicates are kept.
    std::vector<UInt32> registeredKeyCodes() const
    {
        std::vector<UInt32> codes;
        for (const auto& hotKey : standin::events::RegisteredHotKeys())
            codes.push_back(hotKey.keyCode);
        std::sort(codes.begin(), codes.end());
        return codes;
    }

    // An empty reply within the 2-second limit counts as a stopped server.
    bool serverAnswers() const { return !runtime_test::Converse(port(), "<nothing/>", true, 2.0).received.empty(); }

    int switches = 0;
    EventHandlerRef countHandler = nullptr;
};

}

TEST_F(SwitchTest, TheDeviceButtonsAskedForFollowTheFrontApplication)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::vector<Record>>> sets;
        std::string front;
        UInt32 mask;
    } cases[] = {
        { "only \"_System_\"", { { "_System_", { { "A", "zephrin", "4", "" }, { "B", "zephrin", "16", "command" } } } },
            "Finder", 0x14 },
        { "the front's 4 and 8, another's 16",
            { { "Finder", { { "A", "zephrin", "4", "" }, { "B", "zephrin", "8", "" } } },
                { "Mail", { { "C", "zephrin", "16", "" } } } },
            "Finder", 0x0C },
        { "none for the front", { { "Mail", { { "C", "zephrin", "16", "" } } } }, "Preview", 0 },
        { "a part of the folder's name", { { "Mail", { { "C", "zephrin", "16", "" } } } }, "ail", 0x10 },
    };
    // Each case gets a fresh sets folder, a fresh app and its own switch counter, so no case sees
    // another's sets.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(sets());
        for (const auto& [set, records] : c.sets)
            writeHotKeys(set, records);
        ASSERT_NO_FATAL_FAILURE(startApp());
        countSwitches();
        // 0x1C is 4|8|16 and covers every number the cases use, so each expected mask is the OR of
        // the records that apply. Case one gives 4|16 = 0x14 from "_System_", case two gives 4|8 =
        // 0x0C from the front's set alone, and "ail" gives 16 = 0x10.
        ASSERT_EQ(qvx::CorvantSetTrelvoClientMask(0x1C), noErr);
        // The log size before the switch proves that the switch itself sent a new request, whose
        // last entry must carry "ZPMK".
        const std::size_t requests = helper().Log().size();
        switchTo(c.front);
        const auto clients = helper().Clients();
        ASSERT_EQ(clients.size(), 1u);
        EXPECT_NE(clients[0].find(MaskText(c.mask)), std::string::npos) << clients[0];
        const auto log = helper().Log();
        ASSERT_GT(log.size(), requests);
        EXPECT_NE(log.back().find("ZPMK"), std::string::npos) << log.back();
        // Cleared here so TearDown does not remove it a second time, and so the next case can
        // install a counter on its own app.
        RemoveEventHandler(countHandler);
        countHandler = nullptr;
        stopApp();
    }
}

TEST_F(SwitchTest, KeyboardHotKeysAreRegisteredForTheFrontApplicationOnly)
{
    writeHotKeys("Finder", { { "F", "keyboard", "49", "control" } });
    writeHotKeys("Mail", { { "M", "keyboard", "50", "control" } });
    writeHotKeys("_System_", { { "S", "keyboard", "51", "control" } });
    startApp();
    countSwitches();
    EXPECT_EQ(registeredKeyCodes(), (std::vector<UInt32> { 49, 50, 51 })); // every application's at start

    // Only the front's set and "_System_" remain registered; the system set is kept after every
    // switch.
    switchTo("Finder");
    EXPECT_EQ(registeredKeyCodes(), (std::vector<UInt32> { 49, 51 }));
    // The folder path is searched for the name: a part of it is enough.
    switchTo("Mai");
    EXPECT_EQ(registeredKeyCodes(), (std::vector<UInt32> { 50, 51 }));
    // Preview has no set, so only the system key is left.
    switchTo("Preview");
    EXPECT_EQ(registeredKeyCodes(), std::vector<UInt32> { 51 });
}

TEST_F(SwitchTest, TheSessionMovingAwayStopsEverythingAndComingBackRestoresIt)
{
    writeHotKeys("Finder", { { "F", "keyboard", "49", "control" }, { "D", "zephrin", "4", "" } });
    startApp();
    ASSERT_TRUE(serverAnswers());

    // The session going away stops the server, all hot keys, the keyboard and device handlers and
    // the mouse tap, but the front-switch and session handlers must stay so that the engine can
    // notice the return.
    switchSession(false);
    EXPECT_FALSE(serverAnswers());
    EXPECT_EQ(standin::events::HotKeyCount(), 0u);
    EXPECT_FALSE(collectionHelper().keyboardHandler());
    EXPECT_FALSE(collectionHelper().zephrinHandler());
    EXPECT_FALSE(CGEventTapIsEnabled(collectionHelper().mouseEventTap()));
    EXPECT_TRUE(collectionHelper().frontAppSwitchHandler());
    EXPECT_TRUE(collectionHelper().userSessionHandler());
    EXPECT_FALSE(OnConsole());

    // A virtual clock lets the wait before the restart pass without real delay, while still being
    // measured.
    standin::Clock::UseVirtual(true);
    const double before = standin::Clock::Now();
    switchSession(true);
    EXPECT_GE(standin::Clock::Now() - before, 4.0); // the wait before the server starts again
    standin::Clock::UseVirtual(false);
    EXPECT_TRUE(serverAnswers());
    // One hot key again, matching the set's single keyboard record.
    EXPECT_EQ(standin::events::HotKeyCount(), 1u);
    EXPECT_TRUE(collectionHelper().keyboardHandler());
    EXPECT_TRUE(collectionHelper().zephrinHandler());
    EXPECT_TRUE(CGEventTapIsEnabled(collectionHelper().mouseEventTap()));
    EXPECT_TRUE(OnConsole());
    EXPECT_TRUE(tracer->has("HKEUserSessionHandler: detected user switch..."));
}

TEST_F(SwitchTest, WithoutTheApplicationObjectTheSessionSwitchStillMovesTheHotKeys)
{
    writeHotKeys("Finder", { { "F", "keyboard", "49", "control" } });
    startApp();
    // With no application object the session handler has nothing to stop the server through, yet
    // it must still move the hot keys and handlers.
    app = nullptr;

    EXPECT_EQ(SendToApplication(kEventClassSystem, kEventSystemUserSessionDeactivated), noErr);
    EXPECT_EQ(standin::events::HotKeyCount(), 0u);
    EXPECT_FALSE(collectionHelper().keyboardHandler());
    EXPECT_TRUE(serverAnswers()); // nobody stopped it

    standin::Clock::UseVirtual(true);
    const double before = standin::Clock::Now();
    EXPECT_EQ(SendToApplication(kEventClassSystem, kEventSystemUserSessionActivated), noErr);
    EXPECT_GE(standin::Clock::Now() - before, 4.0);
    standin::Clock::UseVirtual(false);
    EXPECT_EQ(standin::events::HotKeyCount(), 1u);
    EXPECT_TRUE(collectionHelper().keyboardHandler());
}

TEST_F(SwitchTest, AnotherSessionEventIsTracedAndPassedOn)
{
    startApp();
    // The handler is installed for kinds 10 and 11 only, so it is called directly.
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassSystem, 12, 0, kEventAttributeNone, &event);
    // The collection is passed as user data, as the installed handler would receive it; the
    // handler traces both lines once and leaves the event unhandled.
    EXPECT_EQ(HKEUserSessionHandler(nullptr, event, &collection()), eventNotHandledErr);
    ReleaseEvent(event);
    EXPECT_EQ(tracer->count("HKEUserSessionHandler: detected user switch..."), 1u);
    EXPECT_EQ(tracer->count("HKEUserSessionHandler: completed user switch.\n"), 1u);
    // An unknown kind must not stop the server.
    EXPECT_TRUE(serverAnswers());
}

}
