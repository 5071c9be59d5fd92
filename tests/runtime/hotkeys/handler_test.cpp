// The handlers on their own, with events made here: what they pass on, what they trace without a
// collection or after an exception, and the event tap without the weakly imported calls.

#include "HotKeysFixture.h"

#include "ZephrinInterface.h"
#include "hotkeys/HKEHandlers.h"
#include "hotkeys/HKEHotKeysCollectionHelper.h"
#include "support/runtime_support.h"

#include <standin/toolkit.h>

namespace {

using namespace hotkeys_test;
using standin::toolkit::EventTapCall;

// Owns one Carbon event for the length of a full expression and releases it in the destructor.
// Copying is deleted so one ref is never released twice.
struct Event {
    EventRef ref = nullptr;
    Event(EventClass eventClass, EventKind kind) { CreateEvent(nullptr, eventClass, kind, 0, 0, &ref); }
    ~Event() { ReleaseEvent(ref); }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    template <class T>
    Event& with(EventParamName name, EventParamType type, T value)
    {
        // The parameter's size is sizeof value, so T must be exactly the type the handler reads
        // for that name. with returns *this, so a temporary can be built, filled and passed as
        // .ref in one expression.
        SetEventParameter(ref, name, type, sizeof value, &value);
        return *this;
    }
};

class HandlerTest : public HotKeysFixture {
protected:
    void SetUp() override
    {
        // The port preference points at a port with no listener. An activation then only traces
        // that its message went nowhere.
        HotKeysFixture::SetUp();
        // Nobody listens there: an activation only traces that its message went nowhere.
        runtime_test::WritePortPreference(environment, "com.karvesta.trelvo.orbimenuhelper", 5539,
            runtime_test::FreePort());
    }
    void TearDown() override
    {
        // Restores all four event-tap calls that a test may mark absent, before the collection is
        // destroyed. The next test then starts with every call present.
        for (auto call : { EventTapCall::kTapCreate, EventTapCall::kTapEnable, EventTapCall::kGetFlags,
                 EventTapCall::kGetIntegerValueField })
            standin::toolkit::SetEventTapCallPresent(call, true);
        collection.reset();
        HotKeysFixture::TearDown();
    }
    HKEHotKeysCollectionHelperMac& helper() const
    {
        return static_cast<HKEHotKeysCollectionHelperMac&>(*collection->helper());
    }
    // An activation shows up as a level-60 trace line starting "HKE:pid=".
    bool activated() const { return tracer->hasPrefix(60, "HKE:pid="); }

    std::unique_ptr<HKEHotKeysCollection> collection = std::make_unique<HKEHotKeysCollection>();
};

// Events the handlers do not serve get eventNotHandledErr: a key release, a foreign hot-key
// signature, a button-up, and application event kind 1. Only a press of a configured key or button
// is handled.
TEST_F(HandlerTest, WhatAHandlerDoesNotServeIsPassedOn)
{
    writeHotKeys("_System_", HotKeyXml("K", "keyboard", "49", "control") + HotKeyXml("D", "zephrin", "16"));
    collection->init();
    // Handlers receive the collection through their user-data pointer, as an installed handler
    // would.
    void* data = collection.get();
    // Id 0 is the first record, the keyboard "K".
    const EventHotKeyID ours { 'Crvt', 0 };
    const EventHotKeyID others { 'ESC ', 0 };
    EXPECT_EQ(HKERegisteredKeybHotKeyHandler(nullptr,
                  Event(kEventClassKeyboard, kEventHotKeyReleased).with('----', typeEventHotKeyID, ours).ref, data),
        eventNotHandledErr);
    EXPECT_EQ(HKERegisteredKeybHotKeyHandler(nullptr,
                  Event(kEventClassKeyboard, kEventHotKeyPressed).with('----', typeEventHotKeyID, others).ref, data),
        eventNotHandledErr);
    EXPECT_EQ(HKEZephrinHotKeyHandler(nullptr,
                  Event(kEventClassZephrin, kEventZephrinButtonUp).with('mbtn', typeSInt16, SInt16(16)).ref, data),
        eventNotHandledErr);
    EXPECT_EQ(HKEFrontAppSwitchHandler(nullptr, Event(kEventClassApplication, 1).ref, data), eventNotHandledErr);
    EXPECT_FALSE(activated());

    // A button-down without modifier state counts as one without modifiers.
    EXPECT_EQ(HKEZephrinHotKeyHandler(nullptr,
                  Event(kEventClassZephrin, kEventZephrinButtonDown).with('mbtn', typeSInt16, SInt16(16)).ref, data),
        noErr);
    EXPECT_TRUE(activated());
    EXPECT_EQ(HKERegisteredKeybHotKeyHandler(nullptr,
                  Event(kEventClassKeyboard, kEventHotKeyPressed).with('----', typeEventHotKeyID, ours).ref, data),
        noErr);
}

// With null user data every handler traces its own level-20 line and passes the event on. The tap
// callback returns the event it was given.
TEST_F(HandlerTest, WithoutACollectionEachTracesItsLine)
{
    const EventHotKeyID ours { 'Crvt', 0 };
    EXPECT_EQ(HKERegisteredKeybHotKeyHandler(nullptr,
                  Event(kEventClassKeyboard, kEventHotKeyPressed).with('----', typeEventHotKeyID, ours).ref, nullptr),
        eventNotHandledErr);
    EXPECT_TRUE(tracer->has(20, "HKE: unable to get hot-key info while handling a hot key event"));
    EXPECT_EQ(HKEFrontAppSwitchHandler(nullptr, Event(kEventClassApplication, kEventAppFrontSwitched).ref, nullptr),
        eventNotHandledErr);
    EXPECT_TRUE(tracer->has(20, "HKE: hotkeys collection unavailable."));
    EXPECT_EQ(HKEUserSessionHandler(nullptr, Event(kEventClassSystem, kEventSystemUserSessionActivated).ref, nullptr),
        eventNotHandledErr);
    EXPECT_TRUE(tracer->has(20, "HKEUserSessionHandler: hotkeys collection unavailable."));
    // A non-null pointer never built as an event; the check is only that the callback hands back
    // the same pointer.
    const CGEventRef event = reinterpret_cast<CGEventRef>(this);
    EXPECT_EQ(HKEEventTapCallback(nullptr, kCGEventRightMouseDown, event, nullptr), event);
    EXPECT_TRUE(tracer->has(20, "HKE: unable to get hot-key info (null pointer) while handling a mouse button event"));
}

// A handler that hits an exception traces it at level 20 with its own name and passes the event
// on, so no activation happens.
TEST_F(HandlerTest, AnExceptionIsTracedAndTheEventPassedOn)
{
    collection->init();
    // A hot key whose device text does not match its class cannot come from a file.
    std::unique_ptr<HKEHotKey> odd = std::make_unique<HKEHotKeyMouse>(7, Record(L"M", L"zephrin", L"16"), folder("_System_"));
    ASSERT_TRUE(collection->addHotKey(odd));
    EXPECT_EQ(HKEZephrinHotKeyHandler(nullptr,
                  Event(kEventClassZephrin, kEventZephrinButtonDown).with('mbtn', typeSInt16, SInt16(16)).ref,
                  collection.get()),
        eventNotHandledErr);
    EXPECT_TRUE(tracer->hasPrefix(20, "HKEZephrinHotKeyHandler: std::exception: "));
    EXPECT_EQ(HKEFrontAppSwitchHandler(nullptr, Event(kEventClassApplication, kEventAppFrontSwitched).ref,
                  collection.get()),
        eventNotHandledErr);
    EXPECT_TRUE(tracer->hasPrefix(20, "HKEFrontAppSwitchHandler: std::exception: "));
    EXPECT_FALSE(activated());
}

// Checks the event tap when its weakly imported calls are missing. A missing tap-create call
// leaves no tap, a missing flags call stops activation, and a missing enable call leaves the tap
// disabled.
TEST_F(HandlerTest, TheTapNeedsItsWeaklyImportedCalls)
{
    writeHotKeys("_System_", HotKeyXml("C", "mouse", "2"));
    standin::toolkit::SetEventTapCallPresent(EventTapCall::kTapCreate, false);
    collection->init();
    EXPECT_EQ(helper().mouseEventTap(), nullptr);
    standin::toolkit::SetEventTapCallPresent(EventTapCall::kTapCreate, true);
    // install creates the tap if init could not, so restoring the call is enough.
    collection->install(); // the next installation tries again
    ASSERT_NE(helper().mouseEventTap(), nullptr);

    standin::toolkit::SetEventTapCallPresent(EventTapCall::kGetFlags, false);
    standin::toolkit::PressMouseButton(1, Point { 5, 5 }, 0, true);
    EXPECT_FALSE(activated());
    standin::toolkit::SetEventTapCallPresent(EventTapCall::kGetFlags, true);
    standin::toolkit::PressMouseButton(1, Point { 5, 5 }, 0, true);
    EXPECT_TRUE(activated());

    // Without the enabling call the tap stays as it was.
    collection->uninstall(true);
    EXPECT_FALSE(CGEventTapIsEnabled(helper().mouseEventTap()));
    standin::toolkit::SetEventTapCallPresent(EventTapCall::kTapEnable, false);
    collection->install();
    EXPECT_FALSE(CGEventTapIsEnabled(helper().mouseEventTap()));
}

}
