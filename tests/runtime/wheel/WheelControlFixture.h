#pragma once
// The wheel on the headless toolkit: the shipped default skin in a temporary core bundle, a
// menu set with commands, and the background program's wheel reset after each test.

#include "WheelFixture.h"
#include "wheel/orbimenuMgr.h"
#include "wheel/orbimenuWheelMac.h"

#include <standin/toolkit/pointer_input.h>

#include <sstream>

namespace wheel_test {

// The default skin: 250 x 250, ring 0 is the centre disc (layer 0) and hot spots 1-8 (slot 0 at
// the top, clockwise), ring 1 hot spots 9-16, ring 2 hot spots 17-24.
inline short Spot(int ring, int slot) { return short(ring == 0 ? 1 + slot : 1 + 8 * ring + slot); }
// View points over slot 0 of ring 0 and over the centre disc.
inline const CGPoint kTopSlot = CGPointMake(125, 75);
inline const CGPoint kCentre = CGPointMake(125, 125);

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class WheelControlFixture : public WheelFixture {
protected:
    void SetUp() override
    {
        WheelFixture::SetUp();
        InstallDefaultSkin();
        standin::toolkit::SetHIPointConvertLinked(true);
        standin::toolkit::SetMouseLocation(Point { 400, 600 });
        WriteCommands("Safari", Command("reload", "Reload") + Command("back", "Back") + Command("quiet", ""));
        WriteFile(menus / "Safari" / "Top", MenuXml({ "reload", "|Sub", "quiet", "back" }));
        WriteFile(menus / "Safari" / "Sub", MenuXml({ "back", "reload" }));
        WriteFile(menus / "Safari" / "Other", MenuXml({ "back" }));
    }
    void TearDown() override
    {
        orbimenuWheelMgr.CloseCurrentMenu();
        orbimenuWheel::sCurrentWheel.reset();
        standin::events::RunUntilIdle();
        standin::toolkit::SetHIPointConvertLinked(true);
        WheelFixture::TearDown();
    }

    // Opens on the main thread as the event server's request would, and runs the loop.
    std::string Open(const std::string& menuPath)
    {
        testing::internal::CaptureStderr();
        orbimenuWheel::OpenMenuWheel(menuPath.c_str());
        standin::events::RunUntilIdle();
        return testing::internal::GetCapturedStderr();
    }
    orbimenuWheelMac* Wheel() const { return dynamic_cast<orbimenuWheelMac*>(orbimenuWheel::sCurrentWheel.get()); }
    CGRect WindowBounds() const
    {
        Rect r {};
        GetWindowBounds(Wheel()->Window(), kWindowStructureRgn, &r);
        return CGRectMake(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    std::string ShownMenu() const
    {
        orbimenuMenu* menu = Wheel() ? Wheel()->MenuAt(0) : nullptr;
        return menu ? menu->File().GetPOSIXPath() : std::string();
    }
    Point Global(const CGPoint& local) const { return Wheel()->GetGlobalPt(local); }
};

}
