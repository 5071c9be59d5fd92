/*
 * Checks DynamicRelayMac, the monitor that turns a FakeHudlet's attribute choices and values into
 * Dynamic… command texts sent through RecordingApp, together with the DynamicRelay::Create
 * factory. Each fixture test builds a window with two attributes and installs a relay through
 * Open. It then drives the relay with SetAttribute, SetValue and posted initial-value events, and
 * compares the requests, the window fields and the close-wheel commands with the expected ones.
 * Posted events run only when the queue is drained, so checks follow RunUntilIdle or
 * CloseCounter::Count.
 */
#include "FakeHudlet.h"
#include "MouseEvents.h"
#include "RecordingApp.h"

#include "menus/seams/Errors.h"
#include "menus/seams/Text.h"
#include "orbimenu/DynamicRelay.h"
#include "standin/events.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using standin::events::RunUntilIdle;
using standin::events::SetButtonState;
using standin::events::SetKeyModifiers;

using relay_test::FakeHudlet;
using relay_test::SendMouseEvent;
using relay_test::RecordingApp;
using Strings = std::vector<std::string>;

// Increment is always 1. The bounds stay text, so a test can pass a non-decimal one such as
// "lots".
CommandSet::c_CommandType::c_DynamicAttribute Attribute(const wchar_t* name, const wchar_t* units,
    const wchar_t* min = L"1", const wchar_t* max = L"100")
{
    CommandSet::c_CommandType::c_DynamicAttribute a;
    a.set_Attribute(name);
    a.set_Units(units);
    a.set_MinValue(min);
    a.set_MaxValue(max);
    a.set_Increment(L"1");
    return a;
}

// Counts the close-wheel commands that reach the application target.
class CloseCounter {
public:
    CloseCounter()
    {
        const EventTypeSpec type{kEventClassFrameworkCommand, kCloseWheelCommand};
        // this is the handler's user data, so the static Handle can reach the counter.
        InstallApplicationEventHandler(NewEventHandlerUPP(&Handle), 1, &type, this, &mHandler);
    }
    ~CloseCounter() { RemoveEventHandler(mHandler); }
    int Count()
    {
        // Drains the queue first, so posted close commands are counted before the count is read.
        RunUntilIdle();
        return mCount;
    }

private:
    static OSStatus Handle(EventHandlerCallRef, EventRef event, void* self)
    {
        HICommand command{};
        // Only events that carry an HICommand with the close-wheel ID are counted; the handler
        // returns noErr for every event.
        if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command)
                == noErr
            && command.commandID == kCloseWheelCommand)
            ++static_cast<CloseCounter*>(self)->mCount;
        return noErr;
    }
    EventHandlerRef mHandler = nullptr;
    int mCount = 0;
};

void PostInitialValue(SInt32 value)
{
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassInitialValue, kEventInitialValue, 0, kEventAttributeNone, &event);
    SetEventParameter(event, kEventParamInitialValue, typeSInt32, sizeof value, &value);
    // Posted rather than sent, so nothing happens until the queue is drained.
    PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard);
    ReleaseEvent(event);
}

class DynamicRelayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts with no button or modifier held, because the initial-value tests start
        // a drag only when the button is down.
        SetButtonState(0);
        SetKeyModifiers(0);
        window = std::make_unique<FakeHudlet>();
        // Attribute 1 spans 1 to 2500 and attribute 2 spans 0 to 100, so a range check shows which
        // attribute is active.
        window->AddAttribute(Attribute(L"Size", L"px", L"1", L"2500"));
        window->AddAttribute(Attribute(L"Hardness", L"%", L"0", L"100"));
    }
    void Open(const wchar_t* begin = L"DynamicBegin=brush")
    {
        // The point and the modifiers given here come back later as the centered x of 300 and the
        // track modifiers 0x0900.
        window->SetMonitor(new DynamicRelayMac(
            PPx::CFString("Photoshop").Get(), orbimenu::CFText(begin).Get(), CGPoint{300, 200}, 0x0900));
    }
    // Handles posted events that are still pending, so none of them reaches the next test.
    void TearDown() override { RunUntilIdle(); }

    // Declared before window, so the window and its relay are destroyed first, while this client
    // is still installed to receive the end request.
    RecordingApp app;
    std::unique_ptr<FakeHudlet> window;
};

TEST_F(DynamicRelayTest, AttributesBeginAndEndInOrder)
{
    Open();
    ASSERT_TRUE(window->SetAttribute(1));
    EXPECT_EQ(window->rangeMax, 2500);
    // Switching attributes sends the end of the first attribute before the begin of the second, in
    // the form begin text, attribute, units.
    ASSERT_TRUE(window->SetAttribute(2));
    EXPECT_EQ(window->rangeMin, 0);
    EXPECT_EQ(window->rangeMax, 100);
    EXPECT_EQ(window->states.front(), Trelvo::Hudlet::kWait);
    // Destroying the window destroys the relay, which sends the final DynamicEnd=.
    window.reset();
    EXPECT_EQ(app.requests, (Strings{"DynamicBegin=brush,Size,px", "DynamicEnd=", "DynamicBegin=brush,Hardness,%",
                                "DynamicEnd="}));
    EXPECT_EQ(app.applications.front(), "Photoshop");
}

TEST_F(DynamicRelayTest, RefusedBeginClosesTheWheelKeepsTheWindowHiddenAndStillEnds)
{
    CloseCounter closes;
    // A nonzero answer of 1 to the begin request is treated as a refusal; the end request is still
    // expected when the window goes.
    app.answers = {1};
    Open();
    EXPECT_FALSE(window->SetAttribute(1));
    EXPECT_EQ(window->current, 0);
    EXPECT_FALSE(window->shown);
    EXPECT_EQ(window->rangeCalls, 0);
    EXPECT_EQ(closes.Count(), 1);
    window.reset();
    EXPECT_EQ(app.requests, (Strings{"DynamicBegin=brush,Size,px", "DynamicEnd="}));
}

TEST_F(DynamicRelayTest, InitialValueWithAButtonDownShowsUnderTheMouseEchoesAndStartsADrag)
{
    CloseCounter closes;
    Open();
    ASSERT_TRUE(window->SetAttribute(1));
    // With the button held, the initial value also centers the window on Open's point and tracks
    // it with Open's modifiers.
    SetButtonState(1);
    PostInitialValue(42);
    EXPECT_EQ(closes.Count(), 1);
    EXPECT_EQ(window->value, 42);
    EXPECT_TRUE(window->shown);
    EXPECT_EQ(window->lastEffect, Trelvo::Hudlet::kNoFade);
    ASSERT_EQ(window->centered.size(), 1u);
    EXPECT_EQ(window->centered[0].x, 300);
    ASSERT_EQ(window->tracked.size(), 1u);
    EXPECT_EQ(window->trackModifiers, 0x0900);
    EXPECT_EQ(window->states.back(), Trelvo::Hudlet::kNormal);

    // a second report while shown: set and echoed, not moved, the wheel closed again
    SetButtonState(0);
    // A second value while the window is shown is stored and echoed, and it closes the wheel
    // again; centered and tracked stay at one entry each.
    PostInitialValue(-7);
    EXPECT_EQ(closes.Count(), 2);
    EXPECT_EQ(window->centered.size(), 1u);
    EXPECT_EQ(window->tracked.size(), 1u);
    EXPECT_EQ(app.requests, (Strings{"DynamicBegin=brush,Size,px", "DynamicChange=42", "DynamicChange=-7"}));
}

TEST_F(DynamicRelayTest, InitialValueWithoutAButtonStartsNoDrag)
{
    Open();
    ASSERT_TRUE(window->SetAttribute(1));
    PostInitialValue(10);
    RunUntilIdle();
    EXPECT_TRUE(window->shown);
    EXPECT_TRUE(window->tracked.empty());
}

TEST_F(DynamicRelayTest, DestroyedRelayNoLongerTakesInitialValues)
{
    Open();
    // Removing the monitor detaches the relay, so the initial value posted next leaves the window
    // untouched.
    window->SetMonitor(nullptr);
    PostInitialValue(10);
    RunUntilIdle();
    EXPECT_FALSE(window->shown);
    EXPECT_EQ(window->value, 0);
}

TEST(DynamicRelayWithoutApp, OnlyTheRangeIsSetAndNothingIsSent)
{
    RecordingApp recorder;
    // Clears the registration the recorder just made; the relay then sends nothing, yet it still
    // sets the range and accepts values.
    orbimenu::SetApp(nullptr);
    FakeHudlet window;
    window.AddAttribute(Attribute(L"Size", L"px", L"-5", L"5"));
    window.SetMonitor(
        new DynamicRelayMac(PPx::CFString("Photoshop").Get(), PPx::CFString("DynamicBegin=x").Get(), CGPoint{}, 0));
    EXPECT_TRUE(window.SetAttribute(1));
    EXPECT_EQ(window.rangeMin, -5);
    window.SetValue(3);
    EXPECT_EQ(window.value, 3);
    EXPECT_TRUE(window.states.empty());
    window.SetMonitor(nullptr);
    EXPECT_TRUE(recorder.requests.empty());
}

TEST_F(DynamicRelayTest, NewValuesAreSentSignedAndAlwaysAccepted)
{
    // The begin gets 0 and the change gets 4, yet the value -12 is still stored.
    app.answers = {0, 4};
    Open();
    ASSERT_TRUE(window->SetAttribute(1));
    window->SetValue(-12);
    EXPECT_EQ(window->value, -12);
    EXPECT_EQ(app.requests.back(), "DynamicChange=-12");
}

TEST_F(DynamicRelayTest, NonDecimalBoundsRaiseTheConversionErrorAfterTheBegin)
{
    window->ResetAttributes();
    window->AddAttribute(Attribute(L"Size", L"px", L"1", L"lots"));
    Open();
    // The begin request has already been sent when the bound "lots" fails to convert.
    EXPECT_THROW(window->SetAttribute(1), std::domain_error);
    EXPECT_EQ(app.requests, (Strings{"DynamicBegin=brush,Size,px"}));
}

// Creation takes the mouse location from the event being handled.
struct CreateProbe {
    std::unique_ptr<DynamicRelay> relay;
    std::string error;
    PPx::CFString application{"Photoshop"};
};

OSStatus CreateInHandler(EventHandlerCallRef, EventRef, void* data)
{
    auto* probe = static_cast<CreateProbe*>(data);
    try {
        // Runs inside a mouse-down handler, so Create has a current event to take the mouse
        // location from.
        probe->relay.reset(DynamicRelay::Create(probe->application, PPx::CFString("DynamicBegin=x")));
    } catch (const orbimenu::RuntimeError& e) {
        probe->error = e.what();
    }
    return noErr;
}

TEST(DynamicRelayCreate, NeedsTheMouseLocationOfTheCurrentEventAndBothTexts)
{
    // Outside any handler there is no current event, so Create throws.
    EXPECT_THROW(DynamicRelay::Create(PPx::CFString("Photoshop"), PPx::CFString("DynamicBegin=x")),
        orbimenu::RuntimeError);

    CreateProbe probe;
    const EventTypeSpec type{kEventClassMouse, kEventMouseDown};
    EventHandlerRef handler = nullptr;
    InstallApplicationEventHandler(NewEventHandlerUPP(&CreateInHandler), 1, &type, &probe, &handler);
    // Without a location parameter, Create fails with "GetEventParameter failed"; with one, a
    // relay is created and no error is recorded.
    for (bool withLocation : {false, true}) {
        SendMouseEvent(kEventMouseDown, withLocation ? std::optional<HIPoint>(HIPoint{12, 34}) : std::nullopt);
        EXPECT_EQ(probe.relay != nullptr, withLocation);
        EXPECT_EQ(probe.error, withLocation ? "" : "GetEventParameter failed");
        probe.error.clear();
    }

    probe.relay.reset();
    // A null application text makes Create throw "Nil CF reference" even when a mouse location is
    // present.
    probe.application = orbimenu::NullText();
    SendMouseEvent(kEventMouseDown, HIPoint{12, 34});
    EXPECT_FALSE(probe.relay);
    EXPECT_EQ(probe.error, "Nil CF reference");
    RemoveEventHandler(handler);
}

}
