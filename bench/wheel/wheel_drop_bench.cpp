// A drop on a slot of the configuration window's preview, headless: a URL dragged from another
// program over the wheel and released on a slot, timed from the release (the drop event reaching
// the wheel: the menu's assignment, the leave) until the window has drawn the preview again; the
// hover before it is not timed. Baseline: the wheel's own drawing of the same menu into a bitmap.

#include "WheelFixture.h"
#include "wheel/orbimenuWheelMac.h"

#include "menus/orbimenuUserMenu.h"

#include <standin/toolkit.h>
#include <standin/toolkit/pointer_input.h>

#include "bench_support/paired.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace wheel_test;

class Preview : public WheelFixture {
public:
    void TestBody() override {}
    void Make()
    {
        SetUp();
        InstallDefaultSkin();
        const NumberedMenu bench = EightCommandsMenu();
        WriteCommands("Bench", bench.commands);
        const fs::path working = UserRoot() / "Bench" / "~temp";
        WriteFile(working / "Top", bench.menu);
        standin::toolkit::SetHIPointConvertLinked(true);
        const Rect bounds { 100, 100, 500, 600 };
        CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &bounds, &window);
        ShowWindow(window);
        SetAutomaticControlDragTrackingEnabledForWindow(window, true);
        HIViewRef view = nullptr;
        HIImageViewCreate(nullptr, &view);
        HIViewAddSubview(HIViewGetRoot(window), view);
        CFRelease(view);
        const HIRect frame = CGRectMake(50, 40, 250, 250);
        HIViewSetFrame(view, &frame);
        wheel = std::make_unique<orbimenuWheelMac>(view);
        palette.reset(orbimenuMenuCmds::GetCmdSet(PPx::CFString("Bench")));
        palette->Load();
        menu.reset(orbimenuUserMenu::CreateMenu(PPx::FSObject((working / "Top").string()), nullptr));
        wheel->LoadMenu(menu.get(), palette.get());
        space = CGColorSpaceCreateDeviceRGB();
        context = CGBitmapContextCreate(nullptr, 250, 250, 8, 1000, space, kCGImageAlphaPremultipliedFirst);
    }
    void Drop(int n)
    {
        DragRef drag = nullptr;
        standin::toolkit::NewDragFromAnotherProgram(&drag);
        const std::string url = "https://example.org/" + std::to_string(n);
        AddDragItemFlavor(drag, 1, 'url ', url.data(), Size(url.size()), 0);
        const Point slot = wheel->GetGlobalPt(CGPointMake(175, 125));
        standin::toolkit::QueueMouseSteps({ { kMouseTrackingMouseDragged, slot }, { kMouseTrackingMouseDragged, slot },
            { kMouseTrackingMouseUp, slot } });
        EventRecord press {};
        press.where = Point { 20, 20 };
        dropped = TrackDrag(drag, &press, nullptr) == noErr && dropped;
        DisposeDrag(drag);
    }
    void Draw() const
    {
        CGContextClearRect(context, CGRectMake(0, 0, 250, 250));
        wheel->Draw(context, true);
    }
    void Dispose()
    {
        CGContextRelease(context);
        CGColorSpaceRelease(space);
        wheel.reset();
        menu.reset();
        palette->Flush();
        palette.reset();
        DisposeWindow(window);
        standin::events::RunUntilIdle();
        TearDown();
    }

    WindowRef window = nullptr;
    std::unique_ptr<orbimenuWheelMac> wheel;
    trl::auto_retained<orbimenuMenuCmds> palette;
    trl::auto_retained<orbimenuMenu> menu;
    CGColorSpaceRef space = nullptr;
    CGContextRef context = nullptr;
    bool dropped = true;
};

using Clock = std::chrono::steady_clock;

// Notes when the drop reaches the wheel's view; runs before the wheel's own handler.
OSStatus NoteRelease(EventHandlerCallRef, EventRef, void* released)
{
    *static_cast<Clock::time_point*>(released) = Clock::now();
    return eventNotHandledErr;
}

// In turns with the baseline, the wheel drawing the preview once.
void BM_DropOnASlotToPreviewRedrawn(benchmark::State& state)
{
    Preview preview;
    preview.Make();
    Clock::time_point released {};
    static const EventTypeSpec kReceive { kEventClassControl, kEventControlDragReceive };
    EventHandlerRef handler = nullptr;
    InstallEventHandler(GetControlEventTarget(preview.wheel->Control()), NoteRelease, 1, &kReceive, &released, &handler);
    int n = 0;
    const auto drop = [&] {
        released = {};
        preview.Drop(++n);
        // The window draws the preview again on the loop's next pass.
        standin::events::RunUntilIdle();
        if (released == Clock::time_point {})
            return bench_support::Sample { 0, "the drop did not reach the wheel" };
        return bench_support::Sample { std::chrono::duration<double, std::micro>(Clock::now() - released).count() };
    };
    const auto draw = [&] {
        return bench_support::Timed([&] {
            preview.Draw();
            return true;
        }, "");
    };
    bench_support::MeasurePaired(state, drop, draw);
    RemoveEventHandler(handler);
    if (!preview.dropped)
        state.SkipWithError("a drop was not taken");
    preview.Dispose();
}
BENCHMARK(BM_DropOnASlotToPreviewRedrawn)->Unit(benchmark::kMicrosecond)->UseManualTime();

}
