// Loading a menu set of 50 menus, each with two submenus, and its hot keys, from real files:
// every iteration makes new model objects, as opening the set in the configuration window does.

#include "QvxMacUtils.h"
#include "menus/orbimenuMenuSet.h"
#include "testsupport/temp_environment.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string MenuFile(int menu, const std::string& submenuA, const std::string& submenuB)
{
    std::string text = "<Menu>\n\t<Name>Menu " + std::to_string(menu) + "</Name>\n\t<Skin>Metal</Skin>\n";
    text += "\t<MenuItem SubmenuID=\"" + submenuA + "\"></MenuItem>\n";
    text += "\t<MenuItem SubmenuID=\"" + submenuB + "\"></MenuItem>\n";
    for (int slot = 2; slot < 8; ++slot)
        text += "\t<MenuItem>cmd" + std::to_string(slot) + "</MenuItem>\n";
    return text + "</Menu>\n";
}

struct Fixture {
    Fixture()
    {
        resources = env.root() / "Trelvo orbimenu.bundle" / "Contents" / "Resources";
        fs::path defaults = resources / "menus";
        std::string commands = "<CommandSet SetName=\"Safari\">\n";
        for (int i = 0; i < 8; ++i)
            commands += "\t<Command Kind=\"Menu\"><AppCmdID>cmd" + std::to_string(i) + "</AppCmdID><Action>File>Item "
                + std::to_string(i) + "</Action><Name>Item " + std::to_string(i) + "</Name></Command>\n";
        Write(defaults / "Safari" / "~commands", commands + "</CommandSet>\n");
        qvx::SetBundle(PPx::CFString((env.root() / "Trelvo orbimenu.bundle").string()).UseRef());

        working = env.home() / "Library" / "Preferences" / "Trelvo orbimenu Preferences" / "Safari" / "~temp";
        std::string hotKeys = "<HotKeys TargetApp=\"Safari\">\n";
        for (int m = 0; m < 50; ++m) {
            const std::string name = "Menu" + std::to_string(m);
            const std::string a = "~" + name + "-0-A", b = "~" + name + "-1-B";
            Write(working / name, MenuFile(m, a, b));
            Write(working / a, MenuFile(m, "", ""));
            Write(working / b, MenuFile(m, "", ""));
            names.push_back(name);
            hotKeys += "\t<HotKey>\n\t\t<Menu>" + name + "</Menu>\n\t\t<Key>" + std::string(1, char('A' + m % 26))
                + "</Key>\n\t\t<Device>keyboard</Device>\n\t\t<Modifier>command+shift</Modifier>\n\t</HotKey>\n";
        }
        Write(working / "~hotkeys", hotKeys + "</HotKeys>\n");
    }
    trelvo::test::TempEnvironment env;
    fs::path resources;
    fs::path working;
    std::vector<std::string> names;
};

void LoadMenuSetOf50Menus(benchmark::State& state)
{
    Fixture fixture;
    for (auto _ : state) {
        trl::auto_retained<orbimenuMenuSet> set(orbimenuMenuSet::MakeOne(PPx::CFString("Safari"), PPx::CFString()));
        set->Load();
        auto hotKeys = orbimenuMenuSet::HotKeysTable(*set->HotKeyTable());
        std::vector<trl::auto_retained<orbimenuMenu>> menus;
        for (const std::string& name : fixture.names) {
            const PPx::CFString text(name);
            menus.emplace_back(set->CreateMenu(text, orbimenuMenuSet::kUserMenu, hotKeys[text]));
            menus.back()->Load();
            for (UInt16 slot = 0; slot < 2; ++slot) {
                auto submenu = menus.back()->GetSubmenu(slot, orbimenu::kWorkingCopy);
                submenu->Load();
                benchmark::DoNotOptimize(submenu->NumItems());
            }
        }
        benchmark::DoNotOptimize(menus.back()->HotKeyText());
        menus.clear();
        set->Flush();
    }
}
BENCHMARK(LoadMenuSetOf50Menus)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
