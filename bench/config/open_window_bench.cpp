// Opening the configuration window on a set of 50 menus whose palette holds 200 commands in 10
// sets: from the entry point to both lists filled and the window drawn. Beside it, in turns, the
// baseline: the menu model loading the same set, its menus and palette, without any list. Both stay
// in this thread and are timed by its CPU time; closing the window and releasing the model are not
// timed. The aim is the window within five times the baseline and under 150 ms.

#include "QvxMacUtils.h"
#include "bench_support/paired.h"
#include "config/ConfigEntryPoints.h"
#include "config/CorvantConfigView.h"
#include "config/orbimenuConfigPane.h"
#include "menus/orbimenuMenuSet.h"
#include "testsupport/temp_environment.h"

#include <standin/cf.h>
#include <standin/graphics.h>
#include <standin/toolkit.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kMenus = 50;
constexpr int kCommandSets = 10;
constexpr int kCommandsPerSet = 20;
constexpr const char* kSet = "Safari";

void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string CommandID(int set, int command)
{
    return "cmd." + std::to_string(set) + "." + std::to_string(command);
}

// The configuration application's bundle with the core's resources and one shipped set.
struct ConfigBundle {
    ConfigBundle()
    {
        const fs::path app = env.root() / "Apps/Trelvo orbimenu.app";
        const fs::path resources = app / "Contents/Resources";
        fs::create_directories(app / "Contents/MacOS");
        fs::create_directories(resources);
        Write(app / "Contents/Info.plist",
            "<plist version=\"1.0\"><dict><key>CFBundleName</key><string>Trelvo orbimenu</string>"
            "<key>CFBundleIdentifier</key><string>com.karvesta.trelvo.orbimenu</string>"
            "<key>CFBundleExecutable</key><string>Trelvo orbimenu</string></dict></plist>");
        Write(app / "Contents/MacOS/Trelvo orbimenu", "");
        for (const auto& entry : fs::directory_iterator(CORE_RESOURCES)) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() == ".py" || name == "README.md" || name == "menus")
                continue;
            fs::copy(entry.path(), resources / name, fs::copy_options::recursive);
        }
        const fs::path set = resources / "menus" / kSet;
        std::string commands = "<CommandSet>";
        for (int s = 0; s < kCommandSets; ++s) {
            commands += "<CommandSet SetName=\"Group " + std::to_string(s) + "\">";
            for (int c = 0; c < kCommandsPerSet; ++c)
                commands += "<Command Kind=\"Menu\"><AppCmdID>" + CommandID(s, c) + "</AppCmdID><Action>action "
                    + std::to_string(c) + "</Action><Name>Command " + std::to_string(s) + "." + std::to_string(c)
                    + "</Name></Command>";
            commands += "</CommandSet>";
        }
        Write(set / "~commands", commands + "</CommandSet>\n");
        for (int m = 0; m < kMenus; ++m) {
            std::string menu = "<Menu><Description>menu " + std::to_string(m) + "</Description>";
            for (int slot = 0; slot < 8; ++slot)
                menu += "<MenuItem>" + CommandID((m + slot) % kCommandSets, slot) + "</MenuItem>";
            Write(set / ("Menu " + std::to_string(m)), menu + "</Menu>\n");
        }
        standin::cf::SetMainBundlePath(app.string());
        qvx::SetBundle(PPx::CFString(app.string()).UseRef());
    }
    ~ConfigBundle() { standin::cf::SetMainBundlePath(""); }

    trelvo::test::TempEnvironment env;
};

using bench_support::Sample;

// The window opened, filled and drawn, then closed outside the timing.
Sample OpenWindowOnce()
{
    CorvantConfigView* view = nullptr;
    ItemCount menus = 0;
    ItemCount groups = 0;
    bool drawn = false;
    const Sample sample = bench_support::TimedCpu([&] {
        view = CreateConfigView(nullptr, false);
        if (!view)
            return false;
        // The chosen set opens once the window runs.
        standin::events::RunUntilIdle();
        orbimenuConfigPane* pane = view->GetPane();
        menus = pane->List(orbimenuConfigPane::kMenuList)->NumItems(kDataBrowserItemAnyState, nullptr, true);
        groups = pane->List(orbimenuConfigPane::kCommandList)->NumItems(kDataBrowserItemAnyState, nullptr, false);
        CGImageRef picture = standin::toolkit::RenderWindow(GetWindowRef(view));
        drawn = picture != nullptr;
        CGImageRelease(picture);
        return true;
    }, "no window");
    if (view) {
        WindowRef window = GetWindowRef(view);
        DeleteConfigView(view);
        DisposeWindow(window);
    }
    if (!sample.error && (menus < ItemCount(kMenus) || groups < ItemCount(kCommandSets) || !drawn))
        return Sample { 0, "the lists were not filled or the window not drawn" };
    return sample;
}

// The model alone loads the set, its palette and every menu; released outside the timing.
Sample LoadSetModelOnce(const fs::path& folder)
{
    const PPx::CFString name(kSet);
    trl::auto_retained<orbimenuMenuSet> set;
    std::vector<trl::auto_retained<orbimenuMenu>> menus;
    const Sample sample = bench_support::TimedCpu([&] {
        set.reset(orbimenuMenuSet::MakeOne(name, name));
        if (!set)
            return false;
        set->Load();
        set->Palette()->Load();
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string file = entry.path().filename().string();
            if (file.starts_with("~"))
                continue;
            trl::auto_retained<orbimenuMenu> menu(
                set->CreateMenu(PPx::CFString(file), orbimenuMenuSet::kDefaultMenu, nullptr));
            if (menu)
                menu->Load();
            menus.push_back(std::move(menu));
        }
        return true;
    }, "no set");
    const bool loaded = menus.size() == std::size_t(kMenus);
    menus.clear();
    if (set) {
        set->Flush();
        set.reset();
    }
    if (!sample.error && !loaded)
        return Sample { 0, "the menus were not all made" };
    return sample;
}

void OpenWindow(benchmark::State& state)
{
    ConfigBundle bundle;
    const fs::path folder = bundle.env.root() / "Apps/Trelvo orbimenu.app/Contents/Resources/menus" / kSet;
    bench_support::MeasurePaired(state, OpenWindowOnce, [&] { return LoadSetModelOnce(folder); });
}

}

BENCHMARK(OpenWindow)->Unit(benchmark::kMillisecond)->UseManualTime();
