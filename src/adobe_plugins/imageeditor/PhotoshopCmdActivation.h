#pragma once
// The commands the core sends the image editor ("Menu", "Tool", "Action" and the streamed brush
// property "DynamicBegin", "DynamicChange", "DynamicEnd"), each handed over by the command server
// on the host's main thread. The stream's timers run on the main event loop.

#include "standin/events.h"
#include "standin/suitehost/suites.h"

// State of the live value stream.
extern char dynChangeTool[256];
extern char dynChangeProperty[256];
extern DescriptorUnitID dynChangeUnit;
extern double dynChangeVal;
// Draw timers armed and not yet fired.
extern int dynChangeCounter;

// The reply's result code: 0 done, 1 the host is busy, 2 not decodable, 4 failed.
int WPICallback(unsigned char* request);

// One-shot timer that sends the brush panel's value to the core's event server.
void installTimer(double delay);
void EventLoopTimerProc(EventLoopTimerRef timer, void* userData);
// One-shot timer that applies the last streamed value.
void installDynamicDrawTimer(double delay);
void DynamicDrawEventLoopTimerProc(EventLoopTimerRef timer, void* userData);

namespace trl {
// Removes every armed stream timer, so none fires after shut-down.
void TerminateCommands();
}
