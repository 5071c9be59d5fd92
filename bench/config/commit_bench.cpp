// Saving a menu set of 50 menus in which one menu changed: the commit reads each working-copy file
// and replaces its set-folder file by a complete new one. Beside it, the baseline: the same files
// replaced from memory, nothing else. Medians of repeated runs; the aim is the commit within twice
// the baseline.

#include "config/CommitWorkingCopies.h"
#include "testsupport/temp_environment.h"

#include <standin/core/replace_file.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kMenus = 50;

std::string MenuFile(int menu, int revision)
{
    std::string text = "<Menu>\n\t<Name>Menu " + std::to_string(menu) + " rev " + std::to_string(revision) + "</Name>\n";
    for (int slot = 0; slot < 8; ++slot)
        text += "\t<MenuItem>cmd" + std::to_string(slot) + "</MenuItem>\n";
    return text + "\t<Skin>Metal</Skin>\n</Menu>\n";
}

struct MenuSet {
    MenuSet()
    {
        settings = env.root() / "settings";
        for (int menu = 0; menu < kMenus; ++menu)
            files["Menu " + std::to_string(menu)] = MenuFile(menu, 0);
        files["~hotkeys"] = "<HotKeys></HotKeys>\n";
        for (const auto& [name, text] : files) {
            fs::create_directories(settings / "Set/~temp");
            std::ofstream(settings / "Set" / name, std::ios::binary) << text;
            std::ofstream(settings / "Set/~temp" / name, std::ios::binary) << text;
        }
    }
    // One menu edited in the working copy, as between two saves.
    void Edit(int revision)
    {
        files["Menu 7"] = MenuFile(7, revision);
        std::ofstream(settings / "Set/~temp/Menu 7", std::ios::binary) << files["Menu 7"];
    }

    trelvo::test::TempEnvironment env;
    fs::path settings;
    std::map<std::string, std::string> files;
};

// Each iteration saves once after one menu was edited; `save` false stops the run.
template <class Save>
void SaveEdits(benchmark::State& state, Save save)
{
    MenuSet set;
    int revision = 0;
    for (auto _ : state) {
        state.PauseTiming();
        set.Edit(++revision);
        state.ResumeTiming();
        if (!save(set))
            state.SkipWithError("the save failed");
    }
}

void Commit(benchmark::State& state)
{
    SaveEdits(state, [](const MenuSet& set) { WorkingCopyBook book; return CommitWorkingCopies(set.settings, book); });
}

void ReplaceFilesOnly(benchmark::State& state)
{
    SaveEdits(state, [](const MenuSet& set) {
        bool saved = true;
        for (const auto& [name, text] : set.files)
            saved = standin::ReplaceFileContent((set.settings / "Set" / name).string(), text, 0600) && saved;
        return saved;
    });
}

}

BENCHMARK(Commit)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(ReplaceFilesOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

