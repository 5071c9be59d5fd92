/*
 * Wraps Carbon events and event handlers. A SysCarbonEvent either borrows an event that was handed
 * to a handler, together with the call reference used to pass it on, or creates and owns a new
 * event that it releases on destruction. A SysEventHandler holds one installed handler and its
 * target. Installing replaces the earlier handler, moving transfers it and leaves the source
 * empty, and destruction removes it.
 */
#include "standin/ppxui/sys_event.h"

#include <utility>

namespace PPx {

SysCarbonEvent::SysCarbonEvent(EventRef event, EventHandlerCallRef callRef)
    : mEvent(event)
    , mCallRef(callRef)
    , mOwned(false)
{
}

SysCarbonEvent::SysCarbonEvent(EventClass eventClass, EventKind kind)
    : mEvent(nullptr)
    , mCallRef(nullptr)
    , mOwned(true)
{
    // The event gets the current event time. If creation fails the constructor throws, so no
    // release is attempted.
    ThrowIfOSError(CreateEvent(nullptr, eventClass, kind, GetCurrentEventTime(), kEventAttributeNone, &mEvent),
        "CreateEvent failed");
}

SysCarbonEvent::~SysCarbonEvent()
{
    if (mOwned)
        ReleaseEvent(mEvent);
}

OSStatus SysCarbonEvent::CallNextHandler()
{
    // An event created here has no call reference, so passing it on answers eventNotHandledErr.
    return mCallRef ? CallNextEventHandler(mCallRef, mEvent) : OSStatus(eventNotHandledErr);
}

OSStatus SysCarbonEvent::SendTo(EventTargetRef target, OptionBits options)
{
    return SendEventToEventTargetWithOptions(mEvent, target, options);
}

SysEventHandler::SysEventHandler(EventTargetRef target, EventHandlerUPP handler, const std::vector<EventTypeSpec>& types,
    void* userData)
{
    Install(target, handler, types, userData);
}

SysEventHandler::~SysEventHandler() { Remove(); }

SysEventHandler::SysEventHandler(SysEventHandler&& other) noexcept
    : mHandler(std::exchange(other.mHandler, nullptr))
    , mTarget(std::exchange(other.mTarget, nullptr))
{
}

SysEventHandler& SysEventHandler::operator=(SysEventHandler&& other) noexcept
{
    if (this != &other) {
        // The handler held now is removed before the other's is taken over.
        Remove();
        mHandler = std::exchange(other.mHandler, nullptr);
        mTarget = std::exchange(other.mTarget, nullptr);
    }
    return *this;
}

void SysEventHandler::Install(EventTargetRef target, EventHandlerUPP handler, const std::vector<EventTypeSpec>& types,
    void* userData)
{
    // The earlier handler is dropped first, even if the new install then fails.
    Remove();
    EventHandlerRef installed = nullptr;
    // A null target is reported as paramErr through the same throw.
    ThrowIfOSError(target ? InstallEventHandler(target, handler, types.size(), types.data(), userData, &installed)
                          : OSStatus(paramErr),
        "InstallEventHandler failed");
    mHandler = installed;
    mTarget = target;
}

void SysEventHandler::Remove()
{
    // A handler whose target went away is already gone; removing answers an error then.
    if (mHandler)
        RemoveEventHandler(mHandler);
    // Both fields are cleared in every case, so calling Remove again does nothing.
    mHandler = nullptr;
    mTarget = nullptr;
}

}
