// A value command picked on the wheel, run against the real Hudlet value window: the window is
// filled and shown, the relay streams the attribute's values to the target, and the target's
// reported value comes back through the platform's initial-value event.
#include "HudletMac.h"
#include "ModelFixture.h"
#include "MouseEvents.h"
#include "Platform.h"
#include "RecordingApp.h"

#include "orbimenu/DynamicRelay.h"
#include "standin/events.h"
#include "standin/toolkit.h"

#include <string>
#include <vector>

namespace {

using namespace model_test;
using Strings = std::vector<std::string>;

struct Pick {
    orbimenuCmd* command;
    const MenuXML::c_TargetAppType* target;
    Trelvo::Hudlet* window;
};

OSStatus RunPickedCommand(EventHandlerCallRef, EventRef, void* data)
{
    auto* pick = static_cast<Pick*>(data);
    pick->command->DoAction(*pick->target, pick->window);
    return noErr;
}

// Counts the wheel-closing commands the relay posts to the application.
OSStatus CountCloses(EventHandlerCallRef, EventRef, void* data)
{
    ++*static_cast<int*>(data);
    return noErr;
}

class ValueCommandTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        standin::events::SetButtonState(0);
        WriteCommands("Photoshop",
            Command("brush", "Brush", Attribute("Size", "px") + Attribute("Hardness", "%")), "Photoshop");
        palette = std::make_unique<LoadedPalette>(CF(L"Photoshop"));
        target.set_Name(L"Photoshop");
        const EventTypeSpec close{kEventClassFrameworkCommand, kCloseWheelCommand};
        InstallApplicationEventHandler(NewEventHandlerUPP(&CountCloses), 1, &close, &closes, &closeHandler);
    }
    void TearDown() override
    {
        standin::events::RunUntilIdle();
        RemoveEventHandler(closeHandler);
        palette.reset();
        ModelFixture::TearDown();
    }
    // The wheel runs the command while it handles the click that picked it.
    void PickOnTheWheel(Trelvo::Hudlet* window)
    {
        Pick pick{orbimenuMenuCmds::GetCmd(CF(L"Photoshop"), CF(L"brush")), &target, window};
        const EventTypeSpec type{kEventClassMouse, kEventMouseUp};
        EventHandlerRef handler = nullptr;
        InstallApplicationEventHandler(NewEventHandlerUPP(&RunPickedCommand), 1, &type, &pick, &handler);
        relay_test::SendMouseEvent(kEventMouseUp, HIPoint{400, 300});
        RemoveEventHandler(handler);
    }

    relay_test::RecordingApp app;
    std::unique_ptr<LoadedPalette> palette;
    MenuXML::c_TargetAppType target;
    int closes = 0;
    EventHandlerRef closeHandler = nullptr;
};

TEST_F(ValueCommandTest, TheRealWindowStreamsTheValuesOfEachAttribute)
{
    auto window = std::make_unique<Trelvo::HudletMac>(Trelvo::Hudlet::kLastPosition, CFSTR(""), 0, 0, 1);
    PickOnTheWheel(window.get());
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(window->CurrentAttribute(), 1);
    EXPECT_EQ(app.requests, (Strings{"DynamicBegin=Brush action,Size,px"}));
    EXPECT_EQ(app.applications.front(), "Photoshop");

    // the target reports the current value through the event server
    ASSERT_EQ(qvx::Platform::instance().SetInitialAttributeValue(42), noErr);
    standin::events::RunUntilIdle();
    EXPECT_EQ(window->GetValue(), 42);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(app.requests.back(), "DynamicChange=42");

    // a value set later goes out as it is; the range is the attribute's
    window->SetValue(-3);
    window->SetValue(250);
    EXPECT_EQ(app.requests.back(), "DynamicChange=100");

    // the user picks the second attribute in the label's pop-up
    app.requests.clear();
    standin::toolkit::QueuePopUpChoice(2);
    HIRect label{};
    HIViewGetFrame((*window)[Trelvo::Hudlet::kLabel], &label);
    HIViewConvertRect(&label, HIViewGetSuperview((*window)[Trelvo::Hudlet::kLabel]), nullptr);
    standin::toolkit::ClickInWindow(window->GetWindow(), CGPointMake(label.origin.x + 40, label.origin.y + 5));
    EXPECT_EQ(window->CurrentAttribute(), 2);
    EXPECT_EQ(app.requests, (Strings{"DynamicEnd=", "DynamicBegin=Brush action,Hardness,%"}));

    app.requests.clear();
    window.reset();
    EXPECT_EQ(app.requests, (Strings{"DynamicEnd="}));
}

TEST_F(ValueCommandTest, ARefusedBeginLeavesTheRealWindowHidden)
{
    app.answers = {1};
    auto window = std::make_unique<Trelvo::HudletMac>(Trelvo::Hudlet::kLastPosition, CFSTR(""), 0, 0, 1);
    PickOnTheWheel(window.get());
    standin::events::RunUntilIdle();
    EXPECT_FALSE(window->IsShown());
    EXPECT_EQ(closes, 1);
    window.reset();
    EXPECT_EQ(app.requests, (Strings{"DynamicBegin=Brush action,Size,px", "DynamicEnd="}));
}

}
