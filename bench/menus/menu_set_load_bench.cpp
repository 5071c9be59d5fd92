// Loading a menu set, each menu with two submenus, and its hot keys, from real files: every
// iteration makes new model objects, as opening the set in the configuration window does. In turns
// with it, the baseline: the same documents read into records, nothing else. At 10, 50, 100 and
// 1,000 menus, so that the ratio of the two shows whether the load stays linear.

#include "QvxMacUtils.h"
#include "generated/CommandSet.h"
#include "generated/HotKeys.h"
#include "generated/MenuXML.h"
#include "menus/XMLLoadSave.h"
#include "menus/orbimenuMenuSet.h"
#include "testsupport/temp_environment.h"

#include "bench_support/paired.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// As the system writes a menu: in the format's element order (a child out of order ends the
// reading there), with the target application the load would otherwise fill in.
std::string MenuFile(int menu, const std::string& submenuA, const std::string& submenuB)
{
    std::string text = "<Menu>\n\t<Name>Menu " + std::to_string(menu) + "</Name>\n\t<TargetApp>\n\t\t<Name>Safari</Name>\n\t</TargetApp>\n";
    if (!submenuA.empty()) {
        text += "\t<MenuItem SubmenuID=\"" + submenuA + "\">" + submenuA + "</MenuItem>\n";
        text += "\t<MenuItem SubmenuID=\"" + submenuB + "\">" + submenuB + "</MenuItem>\n";
    }
    for (int slot = submenuA.empty() ? 0 : 2; slot < 8; ++slot)
        text += "\t<MenuItem>cmd" + std::to_string(slot) + "</MenuItem>\n";
    return text + "\t<Skin>Metal</Skin>\n</Menu>\n";
}

struct Fixture {
    explicit Fixture(int menus)
    {
        resources = env.root() / "Trelvo orbimenu.bundle" / "Contents" / "Resources";
        fs::path defaults = resources / "menus";
        std::string commands = "<CommandSet SetName=\"Safari\">\n";
        for (int i = 0; i < 8; ++i)
            commands += "\t<Command Kind=\"Menu\"><AppCmdID>cmd" + std::to_string(i) + "</AppCmdID><Action>File>Item "
                + std::to_string(i) + "</Action><Name>Item " + std::to_string(i) + "</Name></Command>\n";
        commandsFile = defaults / "Safari" / "~commands";
        Write(commandsFile, commands + "</CommandSet>\n");
        qvx::SetBundle(PPx::CFString((env.root() / "Trelvo orbimenu.bundle").string()).UseRef());

        working = env.home() / "Library" / "Preferences" / "Trelvo orbimenu Preferences" / "Safari" / "~temp";
        std::string hotKeys = "<HotKeys TargetApp=\"Safari\">\n";
        for (int m = 0; m < menus; ++m) {
            const std::string name = "Menu" + std::to_string(m);
            const std::string a = "~" + name + "-0-A", b = "~" + name + "-1-B";
            Write(working / name, MenuFile(m, a, b));
            Write(working / a, MenuFile(m, "", ""));
            Write(working / b, MenuFile(m, "", ""));
            names.push_back(name);
            menuFiles.push_back(working / name);
            menuFiles.push_back(working / a);
            menuFiles.push_back(working / b);
            hotKeys += "\t<HotKey>\n\t\t<Menu>" + name + "</Menu>\n\t\t<Key>" + std::string(1, char('A' + m % 26))
                + "</Key>\n\t\t<Device>keyboard</Device>\n\t\t<Modifier>command+shift</Modifier>\n\t</HotKey>\n";
        }
        hotKeysFile = working / "~hotkeys";
        Write(hotKeysFile, hotKeys + "</HotKeys>\n");
    }
    trelvo::test::TempEnvironment env;
    fs::path resources;
    fs::path working;
    fs::path commandsFile;
    fs::path hotKeysFile;
    std::vector<std::string> names;
    std::vector<fs::path> menuFiles;
};

// Baseline: the documents the load reads (commands, hot keys, every menu and submenu), each read
// into its record.
void BM_LoadMenuSet(benchmark::State& state)
{
    Fixture fixture(int(state.range(0)));
    const auto load = [&] {
        return bench_support::TimedCpu([&] {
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
            return true;
        }, "");
    };
    const auto read = [&] {
        return bench_support::TimedCpu([&] {
            std::unique_ptr<CommandSet::c_CommandSet> commands(qvx::LoadXML<CommandSet::c_CommandSet>(fixture.commandsFile));
            std::unique_ptr<HotKeys::c_HotKeys> hotKeys(qvx::LoadXML<HotKeys::c_HotKeys>(fixture.hotKeysFile));
            if (!commands || !hotKeys)
                return false;
            for (const fs::path& file : fixture.menuFiles) {
                std::unique_ptr<MenuXML::c_Menu> menu(qvx::LoadXML<MenuXML::c_Menu>(file));
                if (!menu)
                    return false;
                benchmark::DoNotOptimize(menu->size_MenuItem());
            }
            return true;
        }, "a document did not read");
    };
    bench_support::MeasurePaired(state, load, read);
    state.counters["menus"] = double(fixture.names.size());
}
BENCHMARK(BM_LoadMenuSet)->Arg(10)->Arg(50)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseManualTime()
    ->MinTime(1);

}
