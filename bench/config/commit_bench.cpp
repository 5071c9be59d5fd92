// Saving a menu set in which one menu changed, at 10, 100 and 1,000 menus: the window made the
// working copy (so the save knows which files changed), one menu is rewritten in it as the window
// writes a menu, and the save replaces what changed. Beside it, measured in the same iterations,
// the baseline: replacing the changed file alone. Each row prints both medians and their ratio, and
// "x_10_menus" the save's median against the 10-menu row's. The aims: within 3x of the baseline at
// every size, and 1,000 menus within 5x of 10 menus.

#include "config/CommitWorkingCopies.h"
#include "testsupport/temp_environment.h"

#include <standin/core/replace_file.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string MenuFile(int menu, int revision)
{
    std::string text = "<Menu>\n\t<Name>Menu " + std::to_string(menu) + " rev " + std::to_string(revision) + "</Name>\n";
    for (int slot = 0; slot < 8; ++slot)
        text += "\t<MenuItem>cmd" + std::to_string(slot) + "</MenuItem>\n";
    return text + "\t<Skin>Metal</Skin>\n</Menu>\n";
}

struct MenuSet {
    explicit MenuSet(int menus)
    {
        settings = env.root() / "settings";
        fs::create_directories(settings / "Set");
        for (int menu = 0; menu < menus; ++menu)
            std::ofstream(settings / "Set" / ("Menu " + std::to_string(menu)), std::ios::binary) << MenuFile(menu, 0);
        std::ofstream(settings / "Set/~hotkeys", std::ios::binary) << "<HotKeys></HotKeys>\n";
        made = MakeWorkingCopy(settings / "Set", book);
    }

    trelvo::test::TempEnvironment env;
    WorkingCopyBook book;
    fs::path settings;
    bool made = false;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// The 10-menu row's median save, for the growth of the later rows.
std::map<int, double>& SaveMedians()
{
    static std::map<int, double> medians;
    return medians;
}

void Commit(benchmark::State& state)
{
    const int menus = int(state.range(0));
    MenuSet set(menus);
    if (!set.made) {
        state.SkipWithError("the working copy was not made");
        return;
    }
    const fs::path edited = set.settings / "Set/~temp/Menu 1";
    const fs::path saved = set.settings / "Set/Menu 1";
    std::vector<double> saves, baselines;
    int revision = 0;
    for (auto _ : state) {
        const std::string text = MenuFile(1, ++revision);
        if (!standin::ReplaceFileContent(edited.string(), text, 0600)) {
            state.SkipWithError("the menu could not be edited");
            break;
        }
        auto started = Clock::now();
        const bool committed = CommitWorkingCopies(set.settings, set.book);
        saves.push_back(Seconds(started));
        state.SetIterationTime(saves.back());
        if (!committed) {
            state.SkipWithError("the save failed");
            break;
        }
        // The same change written once more, directly: what the save cannot go below.
        started = Clock::now();
        const bool replaced = standin::ReplaceFileContent(saved.string(), text + " ", 0600);
        baselines.push_back(Seconds(started));
        if (!replaced) {
            state.SkipWithError("the baseline failed");
            break;
        }
    }
    const double save = Median(saves), baseline = Median(baselines);
    SaveMedians()[menus] = save;
    state.counters["save_ms"] = save * 1e3;
    state.counters["baseline_ms"] = baseline * 1e3;
    state.counters["x_baseline"] = baseline > 0 ? save / baseline : 0;
    if (const auto ten = SaveMedians().find(10); ten != SaveMedians().end() && ten->second > 0)
        state.counters["x_10_menus"] = save / ten->second;
}

}

BENCHMARK(Commit)->ArgName("menus")->Arg(10)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);
