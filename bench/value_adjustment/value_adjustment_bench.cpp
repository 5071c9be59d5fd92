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
#include "step_timing.h"
#include "suitehost/testing.h"
#include "testsupport/temp_environment.h"
#include "trelvo_helper/helper_process.h"

#include <benchmark/benchmark.h>
#include <cstddef>
#include <string>

void Initialize(CFStringRef pluginBundlePath) { qvx::SetBundle(pluginBundlePath); }

namespace {

double Diameter() { return standin::suitehost::Brush().at("masterDiameter").value; }

bench_support::StepSample gSample;

// On the dispatcher target, before the plug-in's handler.
OSStatus OnStep(EventHandlerCallRef callRef, EventRef event, void*)
{
    return bench_support::TimeStep(callRef, event, gSample, Diameter);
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
        if (!bench_support::RunLoopUntil([] { return qvx::gDeviceState.clientID.load() != 0; }, 5))
            return;
        client = std::to_string(qvx::gDeviceState.clientID.load());
        helper.Control({"record", "2", "1", "0", "0", "0", "0", client});
        helper.Control({"record", "2", "0", "0", "0", "0", "0", client});
        // The toggle's read, then the one the window's first drawing asks for (0.8 s each).
        bench_support::RunLoopUntil([] { return false; }, 2.5);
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
    // Up and down in turn, so the diameter stays inside its range.
    bench_support::MeasureSteps(state, gSample, [](std::size_t i) {
        host.helper.Control({ "record", i % 2 == 0 ? "10" : "11", "1", "0", "0", "0", "0", host.client });
    }, "the diameter did not change");
}
BENCHMARK(BM_RingStepToBrushDiameter)->Unit(benchmark::kMicrosecond)->Iterations(300);

}
