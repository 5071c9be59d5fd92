// One value change as the core sends it: "DynamicChange" from the command client to the running
// media-player helper (port 5543), which sets the volume through the script runner and the
// stand-in player. Baselines in the same run: the same round trip with a request the helper answers
// without a script, and one trivial script through the script runner (the cost of starting it).

#include "CommandClient.h"
#include "media_player/control.h"
#include "testsupport/temp_environment.h"
#include "trelvo_helper/child_process.h"

#include <benchmark/benchmark.h>
#include <standin/cocoa.h>

#include <memory>
#include <string>

namespace {

using trelvo_helper::testing::ChildProcess;

struct Setting {
    trelvo::test::TempEnvironment env;
    std::unique_ptr<ChildProcess> player;
    std::unique_ptr<ChildProcess> helper;
    std::string failure;

    Setting()
    {
        player = std::make_unique<ChildProcess>(std::vector<std::string> { MEDIA_PLAYER });
        if (player->ReadLine() != "ready") {
            failure = "the media player did not start";
            return;
        }
        helper = std::make_unique<ChildProcess>(std::vector<std::string> { ITUNES_HELPER }, std::vector<std::string> {},
                                                true);
        for (auto line = helper->ReadLine(); line; line = helper->ReadLine()) {
            if (line->find("startup result: 1") != std::string::npos)
                return;
            if (line->find("startup result: 0") != std::string::npos)
                break;
        }
        failure = "the helper could not serve port 5543";
    }
};

Setting& Shared()
{
    static Setting setting;
    return setting;
}

void Run(benchmark::State& state, bool change)
{
    Setting& setting = Shared();
    if (!setting.failure.empty()) {
        state.SkipWithError(setting.failure.c_str());
        return;
    }
    qvx::CommandClient client;
    int value = 0;
    for (auto _ : state) {
        value = (value + 7) % 100;
        const std::string command = change ? "DynamicChange=" + std::to_string(value) : "Menu=none";
        if (client.SendMenuCommand("_System_", command.c_str()) != 0) {
            state.SkipWithError("the helper did not answer 0");
            return;
        }
    }
    if (change && media_player::GetVolume(setting.player->pid()) != value)
        state.SkipWithError("the player's volume is not the last value sent");
}

void BM_RoundTripWithoutScript(benchmark::State& state) { Run(state, false); }

void BM_TrivialScript(benchmark::State& state)
{
    Shared();
    NSAppleScript script(CFSTR("return 5"));
    for (auto _ : state) {
        if (script.executeAndReturnError(nullptr) != 5) {
            state.SkipWithError("the script runner did not answer");
            return;
        }
    }
}

void BM_ValueChange(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_RoundTripWithoutScript)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TrivialScript)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ValueChange)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}

BENCHMARK_MAIN();
