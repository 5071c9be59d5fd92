// A device pan record injected at a real TrelvoHelper to the image editor's document scroll value
// changed (the bridge's 'zphr' event, the plug-in's navigation, its synthetic thumb drag and the
// host's document view), against the same records to their 'zphr' event on the main queue alone,
// in the same run. This program is the image-editor host with navigation started (the device task
// starts once per process). Each record is asked for from a thread of its own, so the main thread
// waits in its loop when the record comes; the time runs from the helper's send time stamp.

#include "Navigation.h"
#include "StaticValueAdjustment.h"
#include "ZephrinInterface.h"
#include "standin/suitehost/host_document.h"
#include "standin/suitehost/host_windows.h"
#include "standin/toolkit.h"
#include "suitehost/testing.h"
#include "testsupport/latency.h"
#include "testsupport/temp_environment.h"
#include "trelvo_helper/helper_process.h"

#include <benchmark/benchmark.h>
#include <string>
#include <thread>
#include <vector>

// The value adjustment is not what is measured: a pan never reaches it.
namespace trl {
bool AdjustStaticValue() { return false; }
void ScrollValue(int, int) { }
void UpdateFeedbackUI() { }
}

namespace {

using trelvo::test::Median;
using trelvo::test::MonotonicNanoseconds;

struct Arrival {
    bool arrived = false;
    UInt64 sent = 0;
    // True: the 'zphr' event stops here (the bridge alone); false: navigation handles it.
    bool consume = false;
    // From the helper's send time stamp to the 'zphr' event's dispatch.
    double bridgeUs = 0;
};
Arrival g_arrival;

// Installed after navigation's handler, so it sees each pan event first.
OSStatus OnPan(EventHandlerCallRef, EventRef event, void*)
{
    const UInt64 now = MonotonicNanoseconds();
    SInt64 sent = 0;
    if (GetEventParameter(event, kEventParamZephrinTime, typeSInt64, nullptr, sizeof sent, nullptr, &sent) == noErr) {
        g_arrival.sent = UInt64(sent);
        g_arrival.bridgeUs = double(now - UInt64(sent)) / 1000.0;
    }
    g_arrival.arrived = true;
    return g_arrival.consume ? OSStatus(noErr) : OSStatus(eventNotHandledErr);
}

struct Host {
    trelvo::test::TempEnvironment env;
    trelvo_helper::testing::HelperProcess helper;
    suitehost::testing::InProcessImageEditor editor;
    std::string client;
};

// The helper, the host model and navigation live for the rest of the program.
Host* StartHost()
{
    static Host host;
    static bool started = [] {
        standin::Clock::UseVirtual(false);
        trl::InitNavigation('8BIM');
        const EventTypeSpec pan {kEventClassZephrin, kEventZephrinPan};
        InstallApplicationEventHandler(OnPan, 1, &pan, nullptr, nullptr);
        for (int i = 0; i < 1000 && qvx::gDeviceState.clientID.load() == 0; ++i)
            standin::events::RunOnePass(0.005);
        host.client = std::to_string(qvx::gDeviceState.clientID.load());
        return qvx::gDeviceState.clientID.load() != 0;
    }();
    return started ? &host : nullptr;
}

// Pan down, then up: y 1920 reaches the plug-in as 120, two units of scroll value each way.
std::jthread Inject(Host& host, bool down)
{
    return std::jthread([&host, down] {
        try {
            host.helper.Control({"record", down ? "15" : "14", "1", "0", "1920", "0", "0", host.client});
        } catch (...) {
            // The main thread sees nothing arrive and reports it.
        }
    });
}

bool RunUntil(const auto& done)
{
    for (int i = 0; i < 1000 && !done(); ++i)
        standin::events::RunOnePass(1.0);
    return done();
}

// Alternate records stop at their 'zphr' event (the bridge alone) or go through to the scroll
// value, so both figures are taken under the same load; each record follows a redraw of the
// document window, as a scroll makes one.
void BM_PanRecordToScrollValueChanged(benchmark::State& state)
{
    Host* host = StartHost();
    if (!host) {
        state.SkipWithError("the device task did not register");
        return;
    }
    ControlRef bar = standin::suitehost::DocumentScrollBar(2);
    std::vector<double> bridge_alone_us;
    std::vector<double> scroll_us;
    bool down = GetControl32BitValue(bar) == 0;
    bool bridgeAlone = false;
    for (auto _ : state) {
        const SInt32 before = GetControl32BitValue(bar);
        g_arrival = {};
        g_arrival.consume = bridgeAlone;
        std::jthread injection = Inject(*host, down);
        const bool done = bridgeAlone ? RunUntil([] { return g_arrival.arrived; })
                                      : RunUntil([&] { return GetControl32BitValue(bar) != before; });
        if (!done) {
            state.SkipWithError(bridgeAlone ? "no event arrived" : "the scroll value did not change");
            break;
        }
        if (bridgeAlone) {
            bridge_alone_us.push_back(g_arrival.bridgeUs);
            // The same redraw as after a scroll, so every record follows one.
            InvalWindowRect(standin::suitehost::DocumentWindow(), nullptr);
        } else {
            scroll_us.push_back(double(MonotonicNanoseconds() - g_arrival.sent) / 1000.0);
            down = !down;
            // The next motion goes through only once the host has redrawn the document area.
            RunUntil([] { return trl::gNavigationState.pendingRefresh == 0; });
        }
        standin::events::RunUntilIdle();
        bridgeAlone = !bridgeAlone;
    }
    const double bridge = Median(bridge_alone_us);
    const double scroll = Median(scroll_us);
    state.counters["median_us"] = scroll;
    state.counters["bridge_alone_median_us"] = bridge;
    if (bridge > 0)
        state.counters["x_bridge_alone"] = scroll / bridge;
}
BENCHMARK(BM_PanRecordToScrollValueChanged)->Unit(benchmark::kMicrosecond);

}
