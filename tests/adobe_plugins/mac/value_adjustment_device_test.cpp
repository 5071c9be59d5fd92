// The value adjustment in an image-editor process of its own, driven by device records injected
// at a real, separate TrelvoHelper.

#include "device_probe.h"

#include "standin/toolkit/switches.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

using ValueAdjustmentDevice = DeviceProbe;

TEST_F(ValueAdjustmentDevice, ButtonOneLightsTheDeviceAndRingStepsChangeTheBrush)
{
    EXPECT_EQ(Lights(), "lights=off");
    Inject({"2", "1", "0", "0", "0", "0"});
    Inject({"2", "0", "0", "0", "0", "0"});
    // The master diameter read from the host, with its range, the first option chosen.
    ASSERT_TRUE(AwaitLine("window shown 13 1 2500 1"));
    // The window's first drawing chose its first option, which is read once more.
    ASSERT_TRUE(AwaitLine("reading off"));
    EXPECT_EQ(Lights(), "lights=on");
    const auto snapshot = env.root() / "Levercast.png";
    ASSERT_TRUE(std::filesystem::exists(snapshot));
    std::ifstream png(snapshot, std::ios::binary);
    char signature[4] {};
    png.read(signature, 4);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");

    // Code 11 value 3 steps down by 3, code 10 value 2 up by 2.
    Inject({"11", "3", "0", "0", "0", "0"});
    EXPECT_TRUE(AwaitLine("diameter 10"));
    Inject({"10", "2", "0", "0", "0", "0"});
    EXPECT_TRUE(AwaitLine("diameter 12"));
    EXPECT_NE(std::find(seen.begin(), seen.end(), "window shown 12 1 2500 1"), seen.end());

    // Another process made front and the image editor again: light and window follow.
    standin::toolkit::MakeFrontProcess(probe->pid());
    ASSERT_GT(standin::toolkit::MakeFrontProcess(helper->pid()), 0);
    EXPECT_TRUE(AwaitLine("window hidden 12 1 2500 1"));
    EXPECT_EQ(Lights(), "lights=off");
    standin::toolkit::MakeFrontProcess(probe->pid());
    EXPECT_TRUE(AwaitLine("window shown 12 1 2500 1"));
    EXPECT_EQ(Lights(), "lights=on");

    // Button 2 ends it.
    Inject({"5", "1", "0", "0", "0", "0"});
    EXPECT_TRUE(AwaitLine("window hidden 12 1 2500 1"));
    EXPECT_EQ(Lights(), "lights=off");
}

}
