// One value change as the core sends it: "DynamicChange" from the command client to the running
// media-player helper (port 5543), which sets the volume through the script interpreter and the
// stand-in player. Baselines in the same run: the same round trip with a request the helper answers
// without a script, and one trivial script through the interpreter.
// From the user's hand: one slider step in a value window whose relay sends the change that way,
// with the same step to a relay whose application does nothing as its baseline.

#include "CommandClient.h"
#include "HudletMac.h"
#include "menus/seams/Application.h"
#include "orbimenu/DynamicRelay.h"
#include "media_player/control.h"
#include "testsupport/temp_environment.h"
#include "trelvo_helper/child_process.h"

#include <benchmark/benchmark.h>
#include <standin/cocoa.h>
#include <standin/toolkit.h>

#include <cstdint>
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
            state.SkipWithError("the script interpreter did not answer");
            return;
        }
    }
}

void BM_ValueChange(benchmark::State& state) { Run(state, true); }

class ClientApplication : public orbimenu::Application {
public:
    int execCommand(const std::string& applicationName, const std::string& commandText) override
    {
        ++requests;
        return sending ? client.SendMenuCommand(applicationName.c_str(), commandText.c_str()) : 0;
    }
    bool sending = true;
    std::int64_t requests = 0;
    qvx::CommandClient client;
};

// The value window at (300, 200): its slider's thumb for 50 of 0...100 is around (385, 242);
// each press there drags 2 pixels, one step, alternately right and left.
void RunSliderStep(benchmark::State& state, bool sending)
{
    Setting& setting = Shared();
    if (!setting.failure.empty()) {
        state.SkipWithError(setting.failure.c_str());
        return;
    }
    ClientApplication application;
    application.sending = sending;
    orbimenu::SetApp(&application);
    {
        Trelvo::HudletMac window(Point { 200, 300 }, CFSTR("Volume"), 50, 0, 100);
        window.SetMonitor(new DynamicRelayMac(CFSTR("_System_"), CFSTR("DynamicBegin=Volume"), CGPointMake(385, 242), 0));
        window.Show(true, Trelvo::Hudlet::kNoFade);
        const CGPoint thumb = CGPointMake(85, 42);
        SInt16 direction = 2;
        for (auto _ : state) {
            const Point to { 242, SInt16(385 + direction) };
            standin::toolkit::QueueMouseSteps({ { kMouseTrackingMouseDragged, to }, { kMouseTrackingMouseUp, to } });
            standin::toolkit::ClickInWindow(window.GetWindow(), thumb);
            direction = SInt16(-direction);
        }
        if (sending && media_player::GetVolume(setting.player->pid()) != window.GetValue())
            state.SkipWithError("the player's volume is not the window's");
        state.counters["requests_per_step"] = benchmark::Counter(double(application.requests) / double(state.iterations()));
    }
    orbimenu::SetApp(nullptr);
}

void BM_SliderStepWithoutSending(benchmark::State& state) { RunSliderStep(state, false); }
void BM_SliderStepToThePlayer(benchmark::State& state) { RunSliderStep(state, true); }

BENCHMARK(BM_RoundTripWithoutScript)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TrivialScript)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ValueChange)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SliderStepWithoutSending)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SliderStepToThePlayer)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}
