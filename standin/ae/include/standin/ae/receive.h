#pragma once
// Receiving Apple events: handlers by class and ID, run on the main loop of a registered process.
// The reply goes back on the connection the event came in on.

#include "standin/ae.h"

#include <functional>

namespace standin::ae {

// `event` is the received event, `reply` an empty answer event the handler may fill. A non-zero
// result is put into the reply as 'errn'.
using Handler = std::function<OSErr(const AppleEvent& event, AppleEvent& reply)>;

// The first installation makes this process's socket accept Apple events; from then on events
// without a handler are answered with errAEEventNotHandled.
void InstallHandler(AEEventClass eventClass, AEEventID eventID, Handler handler);
void RemoveHandler(AEEventClass eventClass, AEEventID eventID);
// The standard quit event runs `quit` and is answered without error.
void InstallQuitHandler(std::function<void()> quit);

}

namespace standin::ae {

// A handler result that sends no reply at all, as a process that hangs would (for time-out tests).
inline constexpr OSErr kHandlerDoesNotAnswer = 1;

}
