#pragma once
// The device's value adjustment inside the image editor: button 1 shows the Levercast window with
// the current tool's options; device steps change the chosen option live, written into the host
// at once (brush diameter) or one second after the last change (options bar). Main thread only.

#include "ValueControl.h"

#include "generated/CommandSet.h"
#include "standin/events.h"

#include <memory>
#include <vector>

namespace Trelvo {
class HudletMac;
}

namespace trl {

struct ValueAdjState {
    // Write-backs scheduled and not yet run; only the last one writes.
    SInt16 pendingWrites = 0;
    EventHandlerRef handler = nullptr;
    // The last read gave no number: steps and window values reach nothing until a read succeeds.
    bool readFailed = false;
};

using DynamicAttribute = CommandSet::c_CommandType::c_DynamicAttribute;

extern std::unique_ptr<Trelvo::HudletMac> ui;
extern std::unique_ptr<Trelvo::HudletMac> uiSplash;
extern ValueControl vc;
// Stable storage: the window's pop-up refers to these records.
extern std::unique_ptr<DynamicAttribute[]> gDynamicAttributes;
extern int gNumDynamicAttributes;
extern ValueAdjState gValueAdjState;
// A read of the value from the host is under way.
extern bool gRefreshing;

// `pluginPath`: the plug-in bundle's folder, or empty to derive it from the host's executable.
void InitValueAdjustment(char* pluginPath);
void TerminateValueAdjustment();

bool AdjustStaticValue();
void ScrollValue(int step, int scale);
void UpdateFeedbackUI();
void CheckForToolChange();
void showUI();
void updatePSUIValue();
void showSplashBanner();

// One-shot: after `delay` seconds the timer removes itself and calls `proc` with `data`.
using ValueAdjTimerProc = void (*)(void* data);
OSStatus installTimer(ValueAdjTimerProc proc, void* data, EventTimerInterval delay);
void EventLoopTimerProc(EventLoopTimerRef timer, void* userData);
// Timers armed and not yet fired.
std::size_t ArmedTimerCount();
void RemoveArmedTimers();

OSStatus installEventHandler();
void removeEventHandler();
OSStatus ApplicationEventHandler(EventHandlerCallRef callRef, EventRef event, void* userData);

}

void loadHudletAttributes();

// The plug-in's resource set-up (defined with its entry point): makes the bundle at the path the
// process's resource bundle.
void Initialize(CFStringRef pluginBundlePath);
