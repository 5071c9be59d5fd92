// A ring step on "Master Diameter" injected at a real TrelvoHelper to the host's brush diameter
// changed, against the same record to its 'zphr' event on the host's main queue (the device
// bridge alone), both taken from the helper's send time stamp on each record of one run. This
// program is the image editor: the model, the plug-in's navigation and value adjustment, and the
// device task, which starts once per process. The injection is asked for from a thread of its
// own, so the main thread waits in its loop when the record comes, as the host's does.

#include "Navigation.h"
#include "PSSuiteHolders.h"
#include "QvxMacUtils.h"
#include "ToolbarActivation.h"
#include "ValueAdjustment.h"
#include "ZephrinInterface.h"

#include "standin/suitehost/host.h"
#include "suitehost/testing.h"
#include "testsupport/latency.h"
#include "testsupport/temp_environment.h"
#include "trelvo_helper/helper_process.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <string>
#include <thread>
#include <vector>

void Initialize(CFStringRef pluginBundlePath) { qvx::SetBundle(pluginBundlePath); }

namespace {

using trelvo::test::MonotonicNanoseconds;
using trelvo::test::Median;

double Diameter() { return standin::suitehost::Brush().at("masterDiameter").value; }

struct Sample {
    bool arrived = false;
    bool changed = false;
    double bridgeUs = 0;
    double diameterUs = 0;
};
Sample gSample;

// On the dispatcher target: sees the step as the queue delivers it, then lets it reach the
// plug-in's handler and sees whether the diameter changed.
OSStatus OnStep(EventHandlerCallRef callRef, EventRef event, void*)
{
    const UInt64 arrival = MonotonicNanoseconds();
    SInt64 sent = 0;
    GetEventParameter(event, kEventParamZephrinTime, typeSInt64, nullptr, sizeof sent, nullptr, &sent);
    const double before = Diameter();
    const OSStatus status = CallNextEventHandler(callRef, event);
    const UInt64 done = MonotonicNanoseconds();
    gSample.arrived = true;
    gSample.changed = Diameter() != before;
    gSample.bridgeUs = double(arrival - UInt64(sent)) / 1000.0;
    gSample.diameterUs = double(done - UInt64(sent)) / 1000.0;
    return status;
}

bool RunUntil(bool (*done)(), double seconds)
{
    const UInt64 end = MonotonicNanoseconds() + UInt64(seconds * 1e9);
    while (!done() && MonotonicNanoseconds() < end)
        standin::events::RunOnePass(0.01);
    return done();
}

// The image editor with the plug-in started, the adjustment on and the diameter read.
struct ImageEditor {
    trelvo::test::TempEnvironment env;
    trelvo_helper::testing::HelperProcess helper;
    suitehost::testing::InProcessImageEditor editor;
    std::string client;
    bool ready = false;

    ImageEditor()
    {
        standin::Clock::UseVirtual(false);
        sSPBasic = editor.Message().basic;
        standin::suitehost::UserSelectsTool("paintbrushTool");
        selectedToolClass = 'PbTl';
        trl::InitNavigation('8BIM');
        std::string bundle = IMAGEEDITOR_BUNDLE;
        trl::InitValueAdjustment(bundle.data());
        if (!RunUntil([] { return qvx::gDeviceState.clientID.load() != 0; }, 5))
            return;
        client = std::to_string(qvx::gDeviceState.clientID.load());
        helper.Control({"record", "2", "1", "0", "0", "0", "0", client});
        helper.Control({"record", "2", "0", "0", "0", "0", "0", client});
        // The toggle's read, then the one the window's first drawing asks for (0.8 s each).
        RunUntil([] { return false; }, 2.5);
        const EventTypeSpec step {kEventClassZephrin, kEventZephrinScroll};
        InstallEventHandler(GetEventDispatcherTarget(), OnStep, 1, &step, nullptr, nullptr);
        ready = trl::vc.InValueAdjustment() && !trl::gRefreshing;
    }
};

void BM_RingStepToBrushDiameter(benchmark::State& state)
{
    static ImageEditor host;
    if (!host.ready) {
        state.SkipWithError("the image editor did not start its value adjustment");
        return;
    }
    std::vector<double> bridge;
    std::vector<double> diameter;
    bool up = true;
    for (auto _ : state) {
        gSample = {};
        // Up and down in turn, so the diameter stays inside its range.
        const std::string code = up ? "10" : "11";
        up = !up;
        std::thread injector([&] {
            try {
                host.helper.Control({"record", code, "1", "0", "0", "0", "0", host.client});
            } catch (...) {
                // The main thread sees nothing arrive and reports it.
            }
        });
        RunUntil([] { return gSample.arrived; }, 5);
        injector.join();
        if (!gSample.arrived || !gSample.changed) {
            state.SkipWithError(gSample.arrived ? "the diameter did not change" : "no step arrived");
            break;
        }
        bridge.push_back(gSample.bridgeUs);
        diameter.push_back(gSample.diameterUs);
    }
    const double bridgeMedian = Median(bridge);
    const double diameterMedian = Median(diameter);
    state.counters["median_us"] = diameterMedian;
    state.counters["bridge_median_us"] = bridgeMedian;
    if (bridgeMedian > 0)
        state.counters["x_bridge"] = diameterMedian / bridgeMedian;
}
BENCHMARK(BM_RingStepToBrushDiameter)->Unit(benchmark::kMicrosecond)->Iterations(300);

}

BENCHMARK_MAIN();
