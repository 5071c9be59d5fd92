// The wheel opening as the background program does it, headless: from a button-down 'zphr' event
// on the main queue (whose handler hands a menu path to the wheel's opener, as the display manager
// does) to the end of the wheel window's first paint, the skin cached after the first opening.
// Baseline, in turns with it: the same event asking the open wheel only to repaint.

#include "WheelFixture.h"
#include "wheel/orbimenuMgr.h"
#include "wheel/orbimenuWheelMac.h"

#include "bench_support/paired.h"

#include <benchmark/benchmark.h>

namespace {

using namespace wheel_test;

constexpr EventClass kDeviceClass = 'zphr';
constexpr EventKind kButtonDown = 1;

class Setting : public WheelFixture {
public:
    void TestBody() override {}
    void Open()
    {
        SetUp();
        InstallDefaultSkin();
        const NumberedMenu bench = EightCommandsMenu();
        WriteCommands("Bench", bench.commands);
        WriteFile(menus / "Bench" / "Top", bench.menu);
        standin::toolkit::SetMouseLocation(Point { 400, 600 });
    }
    void Close()
    {
        orbimenuWheelMgr.CloseCurrentMenu();
        // As the manager deletes it: the window's closed notice lets go of the pointer.
        delete orbimenuWheel::sCurrentWheel.get();
        standin::events::RunUntilIdle();
        TearDown();
    }
};

int g_paints = 0;

OSStatus CountPaint(EventHandlerCallRef, EventRef, void*)
{
    ++g_paints;
    return eventNotHandledErr;
}

// The button's handler: opens the menu, or with `repaintOnly` asks the open wheel to redraw.
OSStatus ButtonDown(EventHandlerCallRef, EventRef, void* repaintOnly)
{
    if (*static_cast<bool*>(repaintOnly))
        orbimenuWheel::sCurrentWheel->RequestRedraw();
    else
        orbimenuWheel::OpenMenuWheel("Bench/Top");
    return noErr;
}

void PostButtonDown()
{
    EventRef event = nullptr;
    CreateEvent(nullptr, kDeviceClass, kButtonDown, 0, kEventAttributeUserEvent, &event);
    PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard);
    ReleaseEvent(event);
}

// Runs the loop until the wheel has painted once more; false when it never did.
bool UntilPainted()
{
    const int before = g_paints;
    for (int pass = 0; pass < 1000 && g_paints == before; ++pass)
        standin::events::RunOnePass();
    return g_paints != before;
}

// In turns: the wheel closed and opened again by the button, and the open wheel only repainted.
void BM_ButtonDownToWheelPainted(benchmark::State& state)
{
    Setting setting;
    setting.Open();
    bool repaintOnly = false;
    static const EventTypeSpec kButton { kDeviceClass, kButtonDown };
    EventHandlerRef button = nullptr;
    InstallApplicationEventHandler(ButtonDown, 1, &kButton, &repaintOnly, &button);
    // The first opening makes the wheel and loads the skin into the cache.
    orbimenuWheel::OpenMenuWheel("Bench/Top");
    standin::events::RunUntilIdle();
    auto* wheel = dynamic_cast<orbimenuWheelMac*>(orbimenuWheel::sCurrentWheel.get());
    static const EventTypeSpec kDraw { kEventClassControl, kEventControlDraw };
    EventHandlerRef counter = nullptr;
    if (wheel && wheel->IsVisible()) {
        InstallEventHandler(HIObjectGetEventTarget(wheel->Control()), CountPaint, 1, &kDraw, nullptr, &counter);
        const auto press = [&](bool repaint) {
            repaintOnly = repaint;
            if (!repaint) {
                orbimenuWheelMgr.CloseCurrentMenu();
                standin::events::RunUntilIdle();
            }
            return bench_support::Timed([] {
                PostButtonDown();
                return UntilPainted();
            }, "the wheel was not painted");
        };
        bench_support::MeasurePaired(state, [&] { return press(false); }, [&] { return press(true); });
    } else {
        state.SkipWithError("the wheel did not open");
    }
    if (counter)
        RemoveEventHandler(counter);
    RemoveEventHandler(button);
    setting.Close();
}
BENCHMARK(BM_ButtonDownToWheelPainted)->Unit(benchmark::kMicrosecond)->UseManualTime();

}
