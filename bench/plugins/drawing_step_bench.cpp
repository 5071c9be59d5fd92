// A ring step injected at a real TrelvoHelper to the selected object moved in the drawing host's
// model ("X Value" open in the value window), against the same records to their 'zphr' event on the
// main queue (the bridge alone), in one run; both from the helper's send time stamp. The bridge is
// also measured with the adjustment off, where nothing else runs on the main thread. This program
// is the host: the device task starts once per process. Injections go from a thread of their own,
// so the main thread waits in its loop when the record comes, as a host's does.

#include "ILGlobals.h"
#include "ILUIBoss.h"
#include "ILValueAdjustment.h"
#include "Navigation.h"
#include "Notifiers.h"
#include "ZephrinInterface.h"
#include "pluginHandler.h"

#include "standin/suitehost/host_drawing.h"
#include "suitehost/drawing_testing.h"
#include "testsupport/latency.h"
#include "testsupport/temp_environment.h"
#include "trelvo_helper/control_injector.h"
#include "trelvo_helper/helper_process.h"

#include "bench_support/run.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace host = standin::suitehost;

using trelvo::test::Median;
using trelvo::test::MonotonicNanoseconds;

SInt64 g_sent = 0;
UInt64 g_arrival = 0;
bool g_arrived = false;

// Called before the plug-in's handler: takes the helper's time stamp and passes the event on.
OSStatus StampStep(EventHandlerCallRef, EventRef event, void*)
{
    GetEventParameter(event, kEventParamZephrinTime, typeSInt64, nullptr, sizeof g_sent, nullptr, &g_sent);
    g_arrival = MonotonicNanoseconds();
    g_arrived = true;
    return eventNotHandledErr;
}

struct Host {
    trelvo::test::TempEnvironment env;
    trelvo_helper::testing::HelperProcess helper;
    suitehost::testing::InProcessDrawing drawing;
    std::string client;
};

std::unique_ptr<Host> g_host;

// The drawing host in this process with the plug-in's navigation and value window, one object
// selected; made once, ended by main (the stand-ins' own statics must outlive it).
Host* StartHost()
{
    static Host* made = [] () -> Host* {
        g_host = std::make_unique<Host>();
        Host& host = *g_host;
        standin::Clock::UseVirtual(false); // the host's redraw timers run on the real clock here
        trlSBasic = host::BasicSuite();
        gPluginRef = host.drawing.Message().self;
        host::SetPluginCaller([](SPPluginRef, const char* caller, const char* selector, void* message) {
            return handlePluginCaller(caller, selector, message);
        });
        addNotifiers(&host.drawing.Message());
        trl::InitNavigation('ART5');
        std::string bundle = TRELVO_IL_BUNDLE "/";
        trl::InitValueAdjustment(bundle.data());
        const EventTypeSpec step {kEventClassZephrin, kEventZephrinScroll};
        InstallApplicationEventHandler(StampStep, 1, &step, nullptr, nullptr);
        for (int i = 0; i < 1000 && qvx::gDeviceState.clientID.load() == 0; ++i)
            standin::events::RunOnePass(0.005);
        if (qvx::gDeviceState.clientID.load() == 0 || !trl::ui)
            return nullptr;
        host.client = std::to_string(qvx::gDeviceState.clientID.load());
        host::AddArt({100, 300, 200, 250});
        host::SelectArt({0});
        return &host;
    }();
    return made;
}


double g_bridge_median_us = 0;

// The adjustment off: the step reaches the plug-in's handler and changes nothing.
void BM_RingStepToZphrEvent(benchmark::State& state)
{
    Host* host = StartHost();
    if (!host) {
        state.SkipWithError("the drawing host did not start");
        return;
    }
    if (trl::vc.InValueAdjustment())
        trl::AdjustStaticValue();
    std::vector<double> times_us;
    trelvo_helper::testing::ControlInjector injector(host->helper, {"record", "10", "1", "0", "0", "0", "0", host->client});
    for (auto _ : state) {
        g_arrived = false;
        injector.Inject();
        for (int i = 0; i < 1000 && !g_arrived; ++i)
            standin::events::RunOnePass(1.0);
        if (!g_arrived) {
            state.SkipWithError("no event arrived");
            break;
        }
        times_us.push_back(double(MonotonicNanoseconds() - UInt64(g_sent)) / 1000.0);
    }
    g_bridge_median_us = Median(times_us);
    state.counters["median_us"] = g_bridge_median_us;
}
BENCHMARK(BM_RingStepToZphrEvent)->Unit(benchmark::kMicrosecond)->Iterations(200);

// "X Value" open: the step moves the selected object in the host at once.
void BM_RingStepToObjectMoved(benchmark::State& state)
{
    Host* host = StartHost();
    if (!host) {
        state.SkipWithError("the drawing host did not start");
        return;
    }
    if (!trl::vc.InValueAdjustment()) {
        trl::gNavigationState.staticAdjustment = trl::AdjustStaticValue();
    }
    if (trl::vc.GetToolbarID() != 1 || trl::vc.GetActiveAttributeIndex() != 0) {
        state.SkipWithError("the value window is not on \"X Value\"");
        return;
    }
    std::vector<double> times_us;
    std::vector<double> bridge_us;
    std::vector<double> handler_us;
    trelvo_helper::testing::ControlInjector injector(host->helper, {"record", "10", "1", "0", "0", "0", "0", host->client});
    for (auto _ : state) {
        state.PauseTiming();
        // The previous step's redraw is awaited before the next step applies.
        for (int i = 0; i < 1000 && trl::ILUIBoss::Instance().WaitForRefresh(); ++i)
            standin::events::RunOnePass(0.01);
        const AIReal left = host::Art()[0].bounds.left;
        state.ResumeTiming();
        injector.Inject();
        for (int i = 0; i < 100000 && host::Art()[0].bounds.left == left; ++i)
            standin::events::RunOnePass(1.0);
        if (host::Art()[0].bounds.left == left) {
            state.SkipWithError("the object did not move");
            break;
        }
        // Up to the host's transform: the value window's redraw in the same pass does not count.
        times_us.push_back(double(host::LastTransformTime() - UInt64(g_sent)) / 1000.0);
        bridge_us.push_back(double(g_arrival - UInt64(g_sent)) / 1000.0);
        handler_us.push_back(double(host::LastTransformTime() - g_arrival) / 1000.0);
    }
    state.counters["handler_median_us"] = Median(handler_us);
    const double median = Median(times_us);
    state.counters["median_us"] = median;
    // The bridge alone on these same records, as the image editor's benchmarks measure it, and
    // against the records that arrive with the adjustment off.
    const double bridge = Median(bridge_us);
    state.counters["bridge_median_us"] = bridge;
    if (bridge > 0)
        state.counters["x_bridge"] = median / bridge;
    if (g_bridge_median_us > 0)
        state.counters["x_bridge_adjustment_off"] = median / g_bridge_median_us;
}
BENCHMARK(BM_RingStepToObjectMoved)->Unit(benchmark::kMicrosecond)->Iterations(40);

}

int main(int argc, char** argv)
{
    const int status = bench_support::RunBenchmarks(argc, argv);
    // The plug-in's parts go before the host's model and the helper do.
    if (StartHost()) {
        trl::TerminateValueAdjustment();
        trl::TerminateNavigation();
    }
    g_host.reset();
    return status;
}
