// Saving a menu set in which one menu changed, at 10, 100 and 1,000 menus: the window made the
// working copy (its watches tell the save which files changed), one menu is rewritten in it as the window
// writes a menu, and the save replaces what changed. Beside it, in turns, the baseline: replacing
// the changed file alone. Each row prints both medians and the median of their ratios, and
// "x_10_menus" that ratio against the 10-menu row's: the baseline is the same work in every row, so
// the growth does not take in how fast the disk flushed while each row ran. The aims: within 3x of
// the baseline at every size, and 1,000 menus within 5x of 10 menus.

#include "bench_support/paired.h"
#include "config/CommitWorkingCopies.h"
#include "testsupport/temp_environment.h"

#include <standin/core/replace_file.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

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

// The 10-menu row's ratio to the baseline, for the growth of the later rows.
double& TenMenuRatio()
{
    static double ratio = 0;
    return ratio;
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
    int revision = 0;
    const auto save = [&] {
        const std::string text = MenuFile(1, ++revision);
        if (!standin::ReplaceFileContent(edited.string(), text, 0600))
            return bench_support::Sample { 0, "the menu could not be edited" };
        return bench_support::Timed([&] { return CommitWorkingCopies(set.settings, set.book); }, "the save failed");
    };
    // The same change written once more, directly: what the save cannot go below.
    const auto replace = [&] {
        const std::string text = MenuFile(1, revision) + " ";
        return bench_support::Timed(
            [&] { return standin::ReplaceFileContent(saved.string(), text, 0600); }, "the baseline failed");
    };
    bench_support::MeasurePaired(state, save, replace);
    const double ratio = state.counters["x_baseline"];
    if (menus == 10)
        TenMenuRatio() = ratio;
    if (TenMenuRatio() > 0)
        state.counters["x_10_menus"] = ratio / TenMenuRatio();
}

}

BENCHMARK(Commit)->ArgName("menus")->Arg(10)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);
