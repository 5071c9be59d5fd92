// The pane's start/stop command, its timer and the refresh on activation.

#include "config/orbimenuConfigPane.h"
#include "config/StartStopButton.h"

#include "HelperApps.h"

namespace {

// Seconds between checks of the backend after a stop request. DoTimer keeps this interval for as
// long as the backend still runs.
constexpr EventTimerInterval kQuitCheckSeconds = 5.0;

}

void orbimenuConfigPane::UpdateStartStopButton(Boolean* result)
{
    ::UpdateStartStopButton(Window(), result);
}

OSStatus orbimenuConfigPane::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'ok  '>)
{
    WindowRef window = Window();
    HIViewRef button = nullptr;
    // The button is disabled while a toggle is pending. A missing button is skipped.
    HIViewFindByID(HIViewGetRoot(window), HIViewID { 'ok  ', 0 }, &button);
    if (button)
        DisableControl(button);
    Boolean launched = false;
    if (!orbimenu::ToggleBackendState(nullptr, &launched, false))
        return noErr;
    // A launch refreshes the button at once. A stop is confirmed by the timer, which polls until
    // the backend has quit.
    if (launched)
        UpdateStartStopButton(nullptr);
    else
        PPx::Timer::SetNextFireTime(kQuitCheckSeconds);
    return noErr;
}

void orbimenuConfigPane::DoTimer()
{
    Boolean running = false;
    UpdateStartStopButton(&running);
    // Once the backend has stopped, the timer is parked forever until the next stop command arms
    // it again.
    PPx::Timer::SetNextFireTime(running ? kQuitCheckSeconds : kEventDurationForever);
}

OSStatus orbimenuConfigPane::DoWindowActivated(PPx::SysCarbonEvent& ioEvent, WindowRef)
{
    UpdateStartStopButton(nullptr);
    return ioEvent.CallNextHandler();
}
