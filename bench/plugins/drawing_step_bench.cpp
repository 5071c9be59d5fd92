// A ring step injected at a real TrelvoHelper to the selected object moved in the drawing host's
// model ("X Value" open in the value window), against the same records to their 'zphr' event on the
// main queue (the bridge alone), in one run; both from the helper's send time stamp. The bridge is
// also measured with the adjustment off, where nothing else runs on the main thread, in turns with
// the path (the value window closed and opened again between them). This program is the host: the
// device task starts once per process. Injections go from a thread of their own, so the main thread
// waits in its loop when the record comes, as a host's does.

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

#include "bench_support/paired.h"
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

// Lets the previous step's redraw and what it queued finish, then waits 10 ms in the loop, as
// between the steps of a turning ring. Without the pause a step that needs no redraw (the
// adjustment off) came while the processes were still awake from the one before and arrived in
// half the time the same record takes after a wait, which every step with the adjustment on has.
void Settle()
{
    for (int i = 0; i < 1000 && trl::ILUIBoss::Instance().WaitForRefresh(); ++i)
        standin::events::RunOnePass(0.01);
    standin::events::RunUntilIdle();
    const UInt64 quietUntil = MonotonicNanoseconds() + 10'000'000;
    for (UInt64 now = MonotonicNanoseconds(); now < quietUntil; now = MonotonicNanoseconds())
        standin::events::RunOnePass(double(quietUntil - now) / 1e9);
}

// One step injected and its effect awaited: false when `done` did not come.
template <class Done>
bool Step(trelvo_helper::testing::ControlInjector& injector, Done done)
{
    Settle();
    g_arrived = false;
    injector.Inject();
    for (int i = 0; i < 100000 && !done(); ++i)
        standin::events::RunOnePass(1.0);
    return done();
}

// Turns the value adjustment on or off as the device's first button does; false when it did not.
// The first step after a change took longer than the next (what the change left behind, not
// the step's own work): one step goes untimed after it.
bool SetAdjustment(trelvo_helper::testing::ControlInjector& injector, bool on)
{
    if (trl::vc.InValueAdjustment() == on)
        return trl::gNavigationState.staticAdjustment == on;
    trl::gNavigationState.staticAdjustment = trl::AdjustStaticValue();
    return trl::vc.InValueAdjustment() == on && trl::gNavigationState.staticAdjustment == on
        && Step(injector, [] { return g_arrived; });
}

// "X Value" open, where the step moves the selected object in the host at once, in turns with the
// same record with the adjustment off, where it reaches the plug-in's handler and changes nothing
// (the bridge alone, with nothing else to do on the main thread).
void BM_RingStepToObjectMoved(benchmark::State& state)
{
    Host* host = StartHost();
    if (!host) {
        state.SkipWithError("the drawing host did not start");
        return;
    }
    std::vector<double> times_us;
    std::vector<double> bridge_us;
    std::vector<double> handler_us;
    trelvo_helper::testing::ControlInjector injector(host->helper, {"record", "10", "1", "0", "0", "0", "0", host->client});
    const auto moved = [&]() -> bench_support::Sample {
        if (!SetAdjustment(injector, true))
            return {0, "the value adjustment did not start"};
        if (trl::vc.GetToolbarID() != 1 || trl::vc.GetActiveAttributeIndex() != 0)
            return {0, "the value window is not on \"X Value\""};
        const AIReal left = host::Art()[0].bounds.left;
        if (!Step(injector, [&] { return host::Art()[0].bounds.left != left; }))
            return {0, "the object did not move"};
        // Up to the host's transform: the value window's redraw in the same pass does not count.
        times_us.push_back(double(host::LastTransformTime() - UInt64(g_sent)) / 1000.0);
        bridge_us.push_back(double(g_arrival - UInt64(g_sent)) / 1000.0);
        handler_us.push_back(double(host::LastTransformTime() - g_arrival) / 1000.0);
        return {times_us.back()};
    };
    const auto arrived = [&]() -> bench_support::Sample {
        if (!SetAdjustment(injector, false))
            return {0, "the value adjustment did not end"};
        if (!Step(injector, [] { return g_arrived; }))
            return {0, "no event arrived"};
        return {double(MonotonicNanoseconds() - UInt64(g_sent)) / 1000.0};
    };
    bench_support::MeasurePaired(state, moved, arrived);
    state.counters["handler_median_us"] = Median(handler_us);
    // The bridge alone on the path's own records, as the image editor's benchmarks measure it.
    const double bridge = Median(bridge_us);
    state.counters["bridge_median_us"] = bridge;
    if (bridge > 0)
        state.counters["x_bridge"] = Median(times_us) / bridge;
    state.counters["bridge_adjustment_off_us"] = state.counters["baseline_us"];
    state.counters["x_bridge_adjustment_off"] = state.counters["x_baseline"];
    state.counters.erase("baseline_us");
    state.counters.erase("x_baseline");
}
BENCHMARK(BM_RingStepToObjectMoved)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(40);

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
