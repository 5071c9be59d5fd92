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

    // Button 1 again ends it, and so does button 2.
    Inject({"2", "1", "0", "0", "0", "0"});
    EXPECT_TRUE(AwaitLine("window hidden 12 1 2500 1"));
    EXPECT_EQ(Lights(), "lights=off");
    Inject({"2", "1", "0", "0", "0", "0"});
    EXPECT_TRUE(AwaitLine("window shown 12 1 2500 1"));
    EXPECT_TRUE(AwaitLine("reading off"));
    EXPECT_EQ(Lights(), "lights=on");
    Inject({"5", "1", "0", "0", "0", "0"});
    EXPECT_TRUE(AwaitLine("window hidden 12 1 2500 1"));
    EXPECT_EQ(Lights(), "lights=off");
}

// Without a path from the host the plug-in's bundle is looked for beside the host application.
TEST(ValueAdjustmentBundle, WithoutAPathTheBundleIsFoundBesideTheHostApplication)
{
    namespace fs = std::filesystem;
    trelvo::test::TempEnvironment env;
    const fs::path apps = env.root() / "Applications" / "Adobe Photoshop CS2";
    const fs::path plugin = apps / "Plug-Ins/Trelvo/Trelvo PS 1.2.0.plugin";
    struct Case {
        std::string application;
        bool bundlePresent;
        std::string bundleLine; // empty: none derived
        std::string window;
    };
    const Case cases[] {
        {(apps / "Adobe Photoshop CS2.app").string(), false, "bundle " + plugin.string() + "/", "levercast none"},
        {(apps / "Adobe Photoshop CS2.app").string(), true, "bundle " + plugin.string() + "/", "levercast ready"},
        {(apps / "Other Editor.app").string(), true, "", "levercast none"},
    };
    for (const Case& c : cases) {
        // The application's executable as a file of its bundle; the probe stands for it.
        const fs::path macos = fs::path(c.application) / "Contents" / "MacOS";
        fs::create_directories(macos);
        std::ofstream(macos / fs::path(c.application).stem());
        if (c.bundlePresent && !fs::exists(plugin)) {
            fs::create_directories(plugin.parent_path());
            fs::copy(IMAGEEDITOR_BUNDLE, plugin, fs::copy_options::recursive);
        }
        trelvo_helper::testing::ChildProcess probe({NAVIGATION_PROBE, env.root().string(), "derive"},
            {"TRELVO_MAIN_BUNDLE=" + c.application});
        std::vector<std::string> lines;
        std::string all;
        while (auto line = probe.ReadLine(5.0)) {
            if (*line == "init")
                break;
            lines.push_back(*line);
            all += *line + "\n";
        }
        const bool derived = std::any_of(lines.begin(), lines.end(), [](const auto& l) { return l.rfind("bundle ", 0) == 0; });
        EXPECT_EQ(derived, !c.bundleLine.empty()) << all;
        if (!c.bundleLine.empty()) {
            EXPECT_NE(std::find(lines.begin(), lines.end(), c.bundleLine), lines.end()) << all;
        }
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.window), lines.end()) << all;
    }
}

}
