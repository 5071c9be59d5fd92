// Command round trips from the core's command client: to the real "Trelvo PS 1.2.0" in a SuiteHost
// image editor (the press or the value recorded by the host), and, as the baseline in the same run,
// to the stand-in command server answering at once. "Menu" and "DynamicChange" each way.

#include "CommandClient.h"
#include "command_server/command_server_process.h"
#include "support/runtime_support.h"
#include "suitehost/host_process.h"
#include "testsupport/temp_environment.h"
#include "trelvo_helper/helper_process.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>
#include <string>

namespace {

constexpr const char* kMenuRequest = "Menu=^Image^Rotate Canvas^90 CW";

struct Setting {
    trelvo::test::TempEnvironment env;
    std::unique_ptr<trelvo_helper::testing::HelperProcess> helper;
    std::unique_ptr<suitehost::testing::HostProcess> host;
    std::unique_ptr<command_server::testing::CommandServerProcess> standin;
    std::string failure;
    int pluginPort = 0;

    Setting()
    {
        try {
            // The plug-in answers for "Photoshop", the stand-in for "Photoshop Elements".
            pluginPort = runtime_test::FreePort();
            const int standinPort = runtime_test::FreePort();
            runtime_test::WritePortPreference(env, "com.karvesta.trelvo.psplugin", 5540, pluginPort);
            runtime_test::WritePortPreference(env, "com.karvesta.trelvo.pseplugin", 5544, standinPort);
            helper = std::make_unique<trelvo_helper::testing::HelperProcess>();
            host = std::make_unique<suitehost::testing::HostProcess>((env.root() / "Applications").string(),
                std::vector<std::string> {PS_BUNDLE});
            standin = std::make_unique<command_server::testing::CommandServerProcess>("Photoshop Elements", standinPort);
        } catch (const std::exception& error) {
            failure = error.what();
        }
    }
};

Setting& Shared()
{
    static Setting setting;
    return setting;
}

std::size_t Count(const std::map<std::string, std::string>& state, const std::string& prefix)
{
    std::size_t count = 0;
    while (state.count(prefix + "." + std::to_string(count)))
        ++count;
    return count;
}

void Run(benchmark::State& state, const char* target, bool change)
{
    Setting& setting = Shared();
    if (!setting.failure.empty()) {
        state.SkipWithError(setting.failure.c_str());
        return;
    }
    const bool toPlugin = std::string(target) == "Photoshop";
    qvx::CommandClient client;
    if (change && toPlugin) {
        // Begun once, on a plain connection; the brush panel's read then runs out.
        if (runtime_test::RawRequest(setting.pluginPort, "DynamicBegin=paintbrushTool,masterDiameter,px") != "PIResult=0") {
            state.SkipWithError("the stream did not begin");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    const std::size_t pressesBefore = toPlugin ? Count(setting.host->State(), "press") : 0;
    int value = 0;
    for (auto _ : state) {
        value = value % 100 + 1;
        const std::string request = change ? "DynamicChange=" + std::to_string(value) : kMenuRequest;
        if (client.SendMenuCommand(target, request.c_str()) != 0) {
            state.SkipWithError("the target did not answer 0");
            return;
        }
    }
    if (toPlugin && !change && Count(setting.host->State(), "press") != pressesBefore + std::size_t(state.iterations()))
        state.SkipWithError("not every press was recorded by the host");
    if (toPlugin && change) {
        // The last value reaches the brush once the host has redrawn.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (setting.host->State()["brush.masterDiameter"] != "#Pxl " + std::to_string(value))
            state.SkipWithError("the host's brush does not hold the last value");
    }
}

void BM_MenuToStandinServer(benchmark::State& state) { Run(state, "Photoshop Elements", false); }
void BM_MenuToPlugin(benchmark::State& state) { Run(state, "Photoshop", false); }
void BM_DynamicChangeToStandinServer(benchmark::State& state) { Run(state, "Photoshop Elements", true); }
void BM_DynamicChangeToPlugin(benchmark::State& state) { Run(state, "Photoshop", true); }

BENCHMARK(BM_MenuToStandinServer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuToPlugin)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DynamicChangeToStandinServer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DynamicChangeToPlugin)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
