#pragma once
// Presses on the background program's wheel over the default skin, on the virtual clock, with
// the picks going through the core's command client to a stand-in command server that stands
// as "Photoshop". Hover time 0.5 s.

#include "CommandClient.h"
#include "WheelControlFixture.h"
#include "command_server/command_server_process.h"
#include "menus/seams/Application.h"
#include "support/runtime_support.h"

#include <standin/toolkit/mouse_parameters.h>

#include <cmath>
#include <numbers>

namespace wheel_test {

// The command client as the application object's.
class ClientApplication : public orbimenu::Application {
public:
    int execCommand(const std::string& applicationName, const std::string& commandText) override
    {
        const int result = client.SendMenuCommand(applicationName.c_str(), commandText.c_str());
        if (afterSending)
            afterSending(commandText);
        return result;
    }
    qvx::CommandClient client;
    // Runs while the request's sender waits, as events dispatched in the meantime would.
    std::function<void(const std::string&)> afterSending;
};

// Middle radii of the default skin's rings.
inline constexpr double kRingRadius[] = { 50.0, 86.0, 111.0 };

// The view point in the middle of a slot of a ring (slot 0 at the top, clockwise).
inline CGPoint SlotPoint(int ring, int slot)
{
    const double angle = slot * std::numbers::pi / 4.0;
    return CGPointMake(std::round(125.0 + kRingRadius[ring] * std::sin(angle)),
        std::round(125.0 - kRingRadius[ring] * std::cos(angle)));
}

inline constexpr double kHover = 0.5;

class TrackingFixture : public WheelControlFixture {
protected:
    void SetUp() override
    {
        standin::Clock::UseVirtual(true);
        WheelControlFixture::SetUp();
        standin::toolkit::SetStickyHoverTime(kHover);
        standin::toolkit::ClearMouseSteps();
        standin::toolkit::ClearTransitions();
        WriteCommands("Photoshop",
            Command("reload", "Reload") + Command("open", "Open") + ValueCommand("size", "Size") + Command("back", "Back")
                + Command("save", "Save") + Command("close", "Close") + Command("deep", "Deep"));
        // Top: a plain slot, a submenu slot with its own command, a value command, a plain
        // slot; slots 4-7 are empty. Sub and Deep nest two levels further.
        WriteFile(menus / "Photoshop" / "Top", MenuXml({ "reload", "open|Sub", "size", "back" }));
        WriteFile(menus / "Photoshop" / "Sub", MenuXml({ "save|Deep", "close" }));
        WriteFile(menus / "Photoshop" / "Deep", MenuXml({ "deep|Top" }));
        orbimenu::SetApp(&application);
    }
    void TearDown() override
    {
        standin::toolkit::ClearMouseSteps();
        standin::events::SetButtonState(0);
        WheelControlFixture::TearDown();
        orbimenu::SetApp(nullptr);
        standin::toolkit::SetStickyHoverTime(standin::toolkit::kDefaultStickyHoverTime);
        standin::Clock::UseVirtual(false);
    }

    // The "Photoshop" command server on a free port named by the plug-in's port preference.
    void StartPhotoshop()
    {
        const int port = runtime_test::FreePort();
        runtime_test::WritePortPreference(env, "com.karvesta.trelvo.psplugin", 5540, port);
        photoshop = std::make_unique<command_server::testing::CommandServerProcess>("Adobe Photoshop CS2", port);
    }
    // Opens Photoshop/Top at a fixed place.
    void OpenTop()
    {
        Open("Photoshop/Top");
        ASSERT_NE(Wheel(), nullptr);
        ASSERT_TRUE(Wheel()->IsVisible());
    }
    Point At(int ring, int slot) const { return Global(SlotPoint(ring, slot)); }
    // Presses the slot with the button held; the queued steps follow.
    void Press(int ring, int slot, const std::vector<standin::toolkit::MouseStep>& steps)
    {
        standin::toolkit::QueueMouseSteps(steps);
        standin::events::SetButtonState(1);
        standin::toolkit::ClickInWindow(Wheel()->Window(), SlotPoint(ring, slot));
    }
    std::vector<std::string> Received() { return photoshop->Requests(); }
    bool WheelFadedOut() const
    {
        for (const auto& t : standin::toolkit::Transitions())
            if (t.window == Wheel()->Window() && t.effect == kWindowFadeTransitionEffect
                && t.action == kWindowHideTransitionAction)
                return true;
        return false;
    }

    ClientApplication application;
    std::unique_ptr<command_server::testing::CommandServerProcess> photoshop;
};

inline standin::toolkit::MouseStep Drag(Point where, double after = 0.0)
{
    return { kMouseTrackingMouseDragged, where, 0, after };
}
inline standin::toolkit::MouseStep Release(Point where, double after = 0.0)
{
    return { kMouseTrackingMouseUp, where, 0, after };
}

}
