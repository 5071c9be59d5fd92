// A ring step injected at a real TrelvoHelper to the selected rectangle moved in the page-layout
// model, with the value window on, against the same record to its 'zphr' event on the host's main
// queue (the device bridge alone), both from the helper's send time stamp on each record of one
// run. This program is the host: the model, the plug-in's adjustment manager and its device link,
// which starts with the manager as the program loads; the program therefore starts the helper and
// runs itself again, so the link finds it.

#include "IDComputeSelectionUtils.h"
#include "IDDocHelper.h"
#include "IDSetTrelvoBundle.h"
#include "IDZephrinManager.h"
#include "QvxMacUtils.h"
#include "ZephrinInterface.h"
#include "selection_test_friend.h"

#include "standin/core.h"
#include "standin/pagelayout.h"
#include "standin/pagelayout/layout.h"
#include "standin/pagelayout/model.h"
#include "step_timing.h"
#include "testsupport/temp_environment.h"
#include "trelvo_helper/control.h"
#include "trelvo_helper/helper_process.h"

#include "bench_support/run.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstddef>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The bundle look-up through the host's plug-in list is not what is measured: the build's bundle.
namespace trl {
CFBundleRef IDSetTrelvoBundle()
{
    qvx::SetBundle(CFSTR(TRELVO_INDESIGN_BUNDLE));
    return qvx::GetBundle().Get();
}
}

namespace {

using standin::pagelayout::Layout;
using standin::pagelayout::Model;

constexpr const char* kChildMark = "TRELVO_RING_STEP_BENCH_CHILD";

bench_support::StepSample gSample;
int32 gDoc = 0;
UID gItem = kInvalidUID;

PMReal Left() { return Layout::Item(gDoc, gItem).value_or(standin::pagelayout::ItemState()).bounds.left; }

// On the dispatcher target, before the plug-in's handler on the application target.
OSStatus OnStep(EventHandlerCallRef callRef, EventRef event, void*)
{
    return bench_support::TimeStep(callRef, event, gSample, Left);
}

bool Control(const std::vector<std::string>& command)
{
    const auto outcome = trelvo_helper::SendControl(command);
    return outcome.reply && outcome.reply->ok;
}

// A document with one spread and page, a rectangle selected in its window, the value window on.
struct Host {
    std::string client;
    bool ready = false;

    Host()
    {
        standin::Clock::UseVirtual(false);
        if (!bench_support::RunLoopUntil([] { return qvx::gDeviceState.clientID.load() != 0; }, 5))
            return;
        client = std::to_string(qvx::gDeviceState.clientID.load());
        gDoc = Model::OpenDocument("/work/Report.pld");
        const UID spread = Layout::AddSpread(gDoc, { -612, -396, 612, 396 }, { 1, 0, 0, 1, 1000, 0 });
        Layout::AddPage(gDoc, spread, { 388, -396, 1000, 396 });
        standin::pagelayout::ItemSpec spec;
        spec.kind = standin::pagelayout::ItemKind::GraphicFrame;
        spec.path = { 0, 0, 100, 50 };
        spec.translation = { 500, 0 };
        gItem = Layout::AddItem(gDoc, spread, spec);
        if (!Layout::SelectItems(gDoc, 1, { gItem }))
            return;
        // What the selection suites tell the plug-in in the host.
        InterfacePtr<ILayoutControlData> front(Utils<ILayoutUIUtils>()->QueryFrontLayoutData());
        UIDList items(front ? front->GetDataBase() : nullptr);
        items.Append(gItem);
        const PMString window = qvx::IDDocHelper().frontWindowId();
        IDComputeSelectionUtilsTestFriend::SetWindowItems(window, items);
        IDComputeSelectionUtilsTestFriend::SetCurrentWindow(window);
        qvx::IDComputeSelectionUtils::instance().refreshAvailableToolIds();
        qvx::IDZephrinManager::_instance.toggleStaticValueAdj();
        const EventTypeSpec step { kEventClassZephrin, kEventZephrinScroll };
        InstallEventHandler(GetEventDispatcherTarget(), OnStep, 1, &step, nullptr, nullptr);
        ready = qvx::IDZephrinManager::_instance._shouldFeedbackViewBeShown;
    }
};

void BM_RingStepToRectangleMoved(benchmark::State& state)
{
    static Host host;
    if (!host.ready) {
        state.SkipWithError("the device link did not register or the value window did not come on");
        return;
    }
    // Right and left in turn, so the rectangle stays on its page.
    bench_support::MeasureSteps(state, gSample, [](std::size_t i) {
        Control({ "record", i % 2 == 0 ? "10" : "11", "1", "0", "0", "0", "0", host.client });
    }, "the rectangle did not move");
}
BENCHMARK(BM_RingStepToRectangleMoved)->Unit(benchmark::kMicrosecond)->Iterations(300);

// The first run starts the helper in a temporary HOME and runs the program again inside it.
int RunWithHelper(char** argv)
{
    trelvo::test::TempEnvironment env;
    trelvo_helper::testing::HelperProcess helper;
    setenv(kChildMark, "1", 1);
    const pid_t child = fork();
    if (child == 0) {
        execv("/proc/self/exe", argv);
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}

int main(int argc, char** argv)
{
    if (!std::getenv(kChildMark))
        return RunWithHelper(argv);
    qvx::SetBundle(CFSTR(TRELVO_INDESIGN_BUNDLE));
    return bench_support::RunBenchmarks(argc, argv);
}
