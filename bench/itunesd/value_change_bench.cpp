// One value change as the core sends it: "DynamicChange" from the command client to the running
// media-player helper (port 5543), which sets the volume through the script interpreter and the
// stand-in player, in turns with the same round trip of a request the helper answers without a
// script; one trivial script through the interpreter beside them.
// From the user's hand: one slider step in a value window whose relay sends the change that way,
// in turns with the same step to a relay whose application does nothing.

#include "CommandClient.h"
#include "HudletMac.h"
#include "menus/seams/Application.h"
#include "orbimenu/DynamicRelay.h"
#include "media_player/control.h"
#include "testsupport/temp_environment.h"
#include "trelvo_helper/child_process.h"

#include "bench_support/paired.h"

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

// "DynamicChange" in turns with "Menu=none", which the helper answers without a script; the
// trivial script's median beside them.
void BM_ValueChange(benchmark::State& state)
{
    Setting& setting = Shared();
    if (!setting.failure.empty()) {
        state.SkipWithError(setting.failure.c_str());
        return;
    }
    qvx::CommandClient client;
    int value = 0;
    const auto send = [&](const std::string& command) {
        return bench_support::Timed([&] { return client.SendMenuCommand("_System_", command.c_str()) == 0; },
            "the helper did not answer 0");
    };
    const auto change = [&] {
        value = (value + 7) % 100;
        return send("DynamicChange=" + std::to_string(value));
    };
    bench_support::MeasurePaired(state, change, [&] { return send("Menu=none"); });
    if (media_player::GetVolume(setting.player->pid()) != value)
        state.SkipWithError("the player's volume is not the last value sent");
    NSAppleScript script(CFSTR("return 5"));
    std::vector<double> scriptUs;
    for (int i = 0; i < 9; ++i) {
        const auto sample = bench_support::Timed([&] { return script.executeAndReturnError(nullptr) == 5; }, "");
        scriptUs.push_back(sample.us);
    }
    state.counters["trivial_script_us"] = trelvo::test::Median(scriptUs);
}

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
// One step in the value window whose relay sends the change, in turns with the same step in a
// window whose relay's application does nothing. The value window at (300, 200): its slider's
// thumb for 50 of 0...100 is around (385, 242); each press there drags 2 pixels, one step,
// alternately right and left.
void BM_SliderStepToThePlayer(benchmark::State& state)
{
    Setting& setting = Shared();
    if (!setting.failure.empty()) {
        state.SkipWithError(setting.failure.c_str());
        return;
    }
    ClientApplication application;
    orbimenu::SetApp(&application);
    {
        Trelvo::HudletMac window(Point { 200, 300 }, CFSTR("Volume"), 50, 0, 100);
        window.SetMonitor(new DynamicRelayMac(CFSTR("_System_"), CFSTR("DynamicBegin=Volume"), CGPointMake(385, 242), 0));
        window.Show(true, Trelvo::Hudlet::kNoFade);
        const CGPoint thumb = CGPointMake(85, 42);
        SInt16 direction = 2;
        int sentSteps = 0;
        std::int64_t sentRequests = 0;
        const auto step = [&](bool sending) {
            application.sending = sending;
            const auto before = application.requests;
            const auto sample = bench_support::Timed([&] {
                const Point to { 242, SInt16(385 + direction) };
                standin::toolkit::QueueMouseSteps({ { kMouseTrackingMouseDragged, to }, { kMouseTrackingMouseUp, to } });
                standin::toolkit::ClickInWindow(window.GetWindow(), thumb);
                return true;
            }, "");
            direction = SInt16(-direction);
            if (sending) {
                ++sentSteps;
                sentRequests += application.requests - before;
            }
            return sample;
        };
        bench_support::MeasurePaired(state, [&] { return step(true); }, [&] { return step(false); });
        // The last step was sent: the player holds the window's value.
        if (media_player::GetVolume(setting.player->pid()) != window.GetValue())
            state.SkipWithError("the player's volume is not the window's");
        if (sentSteps > 0)
            state.counters["requests_per_step"] = double(sentRequests) / double(sentSteps);
    }
    orbimenu::SetApp(nullptr);
}

BENCHMARK(BM_ValueChange)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_SliderStepToThePlayer)->Unit(benchmark::kMillisecond)->UseManualTime();

}
