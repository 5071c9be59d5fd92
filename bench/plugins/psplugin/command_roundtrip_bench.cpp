// Command round trips from the core's command client: to the real "Trelvo PS 1.2.0" in a SuiteHost
// image editor (the press or the value recorded by the host), and, as the baseline in turns with
// it, to the stand-in command server answering at once. "Menu" and "DynamicChange" each way. The
// processes it starts end with it whatever happens: a failing run is skipped, not thrown, and a
// signal or an abort ends them first.

#include "CommandClient.h"
#include "command_server/command_server_process.h"
#include "support/runtime_support.h"
#include "suitehost/host_process.h"
#include "testsupport/temp_environment.h"
#include "trelvo_helper/helper_process.h"

#include "bench_support/paired.h"
#include "bench_support/run.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <exception>
#include <memory>
#include <string>
#include <thread>

#include <signal.h>
#include <unistd.h>

namespace {

constexpr const char* kMenuRequest = "Menu=^Image^Rotate Canvas^90 CW";

// The processes started, for ending them from a signal handler or on an abort.
std::atomic<pid_t> g_started[3];

void EndStartedProcesses()
{
    for (auto& pid : g_started)
        if (const pid_t started = pid.exchange(0); started > 0)
            ::kill(started, SIGKILL);
}

void EndStartedAndDie(int signal)
{
    EndStartedProcesses();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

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
            g_started[0] = helper->pid();
            host = std::make_unique<suitehost::testing::HostProcess>((env.root() / "Applications").string(),
                std::vector<std::string> {PS_BUNDLE});
            g_started[1] = host->pid();
            standin = std::make_unique<command_server::testing::CommandServerProcess>("Photoshop Elements", standinPort);
            g_started[2] = standin->pid();
        } catch (const std::exception& error) {
            failure = error.what();
        }
    }
    // The owners end their processes in order; nothing is left for the handlers.
    ~Setting()
    {
        standin.reset();
        host.reset();
        helper.reset();
        for (auto& pid : g_started)
            pid = 0;
    }
};

std::unique_ptr<Setting>& Held()
{
    static std::unique_ptr<Setting> setting;
    return setting;
}

Setting& Shared()
{
    if (!Held())
        Held() = std::make_unique<Setting>();
    return *Held();
}

std::size_t Count(const std::map<std::string, std::string>& state, const std::string& prefix)
{
    std::size_t count = 0;
    while (state.count(prefix + "." + std::to_string(count)))
        ++count;
    return count;
}

// The plug-in's round trips in turns with the same requests to the stand-in server.
void RunOnce(benchmark::State& state, bool change)
{
    Setting& setting = Shared();
    if (!setting.failure.empty()) {
        state.SkipWithError(setting.failure.c_str());
        return;
    }
    qvx::CommandClient client;
    if (change) {
        // Begun once, on a plain connection; the brush panel's read then runs out.
        if (runtime_test::RawRequest(setting.pluginPort, "DynamicBegin=paintbrushTool,masterDiameter,px") != "PIResult=0") {
            state.SkipWithError("the stream did not begin");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    // The host's state holds every press: forgotten before each run, so that it stays small
    // however often the run is repeated.
    if (setting.host->Command("clear-presses") != "ok") {
        state.SkipWithError("the host did not forget its presses");
        return;
    }
    int value = 0;
    int lastToPlugin = 0;
    std::size_t sentToPlugin = 0;
    const auto send = [&](const char* target) {
        value = value % 100 + 1;
        const std::string request = change ? "DynamicChange=" + std::to_string(value) : kMenuRequest;
        return bench_support::Timed([&] { return client.SendMenuCommand(target, request.c_str()) == 0; },
            "the target did not answer 0");
    };
    const auto toPlugin = [&] {
        ++sentToPlugin;
        const auto sample = send("Photoshop");
        lastToPlugin = value;
        return sample;
    };
    bench_support::MeasurePaired(state, toPlugin, [&] { return send("Photoshop Elements"); });
    if (!change && Count(setting.host->State(), "press") != sentToPlugin)
        state.SkipWithError("not every press was recorded by the host");
    if (change) {
        // The last value the plug-in got reaches the brush once the host has redrawn.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (setting.host->State()["brush.masterDiameter"] != "#Pxl " + std::to_string(lastToPlugin))
            state.SkipWithError("the host's brush does not hold the last value");
    }
}

void Run(benchmark::State& state, bool change)
{
    try {
        RunOnce(state, change);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

void BM_MenuToPlugin(benchmark::State& state) { Run(state, false); }
void BM_DynamicChangeToPlugin(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_MenuToPlugin)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_DynamicChangeToPlugin)->Unit(benchmark::kMicrosecond)->UseManualTime();

}

int main(int argc, char** argv)
{
    for (int signal : { SIGINT, SIGTERM, SIGHUP, SIGQUIT })
        std::signal(signal, EndStartedAndDie);
    std::set_terminate([] {
        EndStartedProcesses();
        std::abort();
    });
    const int status = bench_support::RunBenchmarks(argc, argv);
    Held().reset();
    return status;
}
