/*
 * Installing and dispatch shared by every EventDoer, plus helpers that send or post a framework
 * command event for a bare command ID.
 */
#include "standin/ppxui/event_doers.h"

namespace PPx {

EventDoer::EventDoer(EventClass eventClass, EventKind kind)
    : mSpec { eventClass, kind }
{
}

EventDoer::~EventDoer() = default;

void EventDoer::Install(EventTargetRef target)
{
    // Installing on a different target keeps the old handler alive in mEarlier, so one doer
    // answers on each target it was installed on. Reinstalling on the same target replaces its
    // handler.
    if (mHandler.IsInstalled() && mHandler.GetTarget() != target)
        mEarlier.push_back(std::move(mHandler));
    // A kept handler for this very target is dropped, so the target does not end up with two
    // handlers.
    for (auto it = mEarlier.begin(); it != mEarlier.end(); ++it)
        if (it->GetTarget() == target) {
            mEarlier.erase(it);
            break;
        }
    mHandler.Install(target, Dispatch, { mSpec }, this);
}

void EventDoer::Remove()
{
    mHandler.Remove();
    // Removes the current handler and every earlier one, so the doer hears nothing afterwards.
    mEarlier.clear();
}

OSStatus EventDoer::Dispatch(EventHandlerCallRef callRef, EventRef event, void* data)
{
    SysCarbonEvent wrapped(event, callRef);
    try {
        // Exceptions from Invoke must not reach the C caller and are converted to status codes.
        return static_cast<EventDoer*>(data)->Invoke(wrapped);
    } catch (const OSError& error) {
        return error.GetStatus();
    } catch (...) {
        return eventInternalErr;
    }
}

namespace EventUtils {

namespace {

EventRef MakeCommandEvent(UInt32 commandID)
{
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassPPxCommand, commandID, GetCurrentEventTime(), kEventAttributeNone, &event);
    HICommand command {};
    command.commandID = commandID;
    SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
    return event;
}

}

OSStatus SendCommandID(UInt32 commandID, EventTargetRef target, OptionBits options)
{
    // A null target fails with paramErr before any event is made.
    if (!target)
        return paramErr;
    EventRef event = MakeCommandEvent(commandID);
    OSStatus status = SendEventToEventTargetWithOptions(event, target, options);
    ReleaseEvent(event);
    return status;
}

OSStatus PostCommandID(UInt32 commandID, EventTargetRef target, OptionBits options, EventPriority priority)
{
    if (!target)
        return paramErr;
    EventRef event = MakeCommandEvent(commandID);
    // These parameters tell the main queue which target and options to send the event with once it
    // is dequeued.
    SetEventParameter(event, kEventParamPostTarget, typeEventTargetRef, sizeof target, &target);
    SetEventParameter(event, kEventParamPostOptions, typeEventTargetOptions, sizeof options, &options);
    OSStatus status = PostEventToQueue(GetMainEventQueue(), event, priority);
    ReleaseEvent(event);
    return status;
}

}

}
