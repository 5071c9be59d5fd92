/*
 * Broadcasts changes of the front process and of the user session to every listed process as
 * framed messages, and turns such changes into events for this application. The broadcasting
 * functions send first and return how many processes took the frame. The receiving functions
 * update local state where needed and then post events to this process's application target.
 */
#include "standin/toolkit/switches.h"

#include "standin/events.h"
#include "standin/process/registry.h"
#include "standin/process/socket.h"
#include "standin/system.h"

#include <unistd.h>

namespace standin::toolkit {

namespace {

int TellEveryProcess(const Frame& frame)
{
    // Counts only processes whose channel opened and accepted the frame. A process that cannot be
    // reached is skipped silently, so the result can be lower than the number listed.
    int told = 0;
    for (const ProcessRecord& process : ListProcesses())
        if (auto channel = ProcessChannel::Open(process.pid); channel && channel->Send(frame))
            ++told;
    return told;
}

void SendToApplication(EventClass eventClass, EventKind kind, EventTargetRef target = GetApplicationEventTarget())
{
    // If the event cannot be created, nothing is sent and nothing needs releasing.
    EventRef event = nullptr;
    if (CreateEvent(nullptr, eventClass, kind, GetCurrentEventTime(), kEventAttributeNone, &event) != noErr)
        return;
    SendEventToEventTarget(event, target);
    ReleaseEvent(event);
}

}

int MakeFrontProcess(pid_t pid)
{
    // Zero stands for "no front process" when none was recorded. The local record is updated
    // before anyone is told.
    const pid_t previous = FrontProcessRecord().value_or(0);
    SetFrontProcessRecord(pid);
    Bytes payload;
    // The payload holds the old front first and then the new one, as two 32-bit values.
    PutU32(payload, UInt32(previous));
    PutU32(payload, UInt32(pid));
    return TellEveryProcess({ kFrontSwitchedFrame, std::move(payload) });
}

int SwitchUserSession(bool active)
{
    Bytes payload;
    // The payload holds a single 32-bit value: the system event kind that receivers pass on.
    PutU32(payload, active ? kEventSystemUserSessionActivated : kEventSystemUserSessionDeactivated);
    return TellEveryProcess({ kUserSessionFrame, std::move(payload) });
}

void FrontApplicationSwitched(pid_t previousFront, pid_t newFront)
{
    // A switch to the same process sends neither activation nor deactivation, but the
    // front-switched event below still goes out.
    if (previousFront != newFront) {
        // As the queue delivers them: the dispatcher target first, then the application target.
        if (previousFront == getpid())
            SendToApplication(kEventClassApplication, kEventAppDeactivated, GetEventDispatcherTarget());
        // Deactivation is sent before activation, so a process that is both old and new never sees
        // activation come first.
        if (newFront == getpid())
            SendToApplication(kEventClassApplication, kEventAppActivated, GetEventDispatcherTarget());
    }
    SendToApplication(kEventClassApplication, kEventAppFrontSwitched);
}

void UserSessionSwitched(UInt32 kind)
{
    // Only the two known kinds change the session state. Any other kind is still forwarded
    // unchanged as a system event.
    if (kind == kEventSystemUserSessionActivated)
        standin::system::SetSessionState(standin::system::SessionState::kOnConsole);
    else if (kind == kEventSystemUserSessionDeactivated)
        standin::system::SetSessionState(standin::system::SessionState::kOffConsole);
    SendToApplication(kEventClassSystem, kind);
}

}
