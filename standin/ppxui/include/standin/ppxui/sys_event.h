#pragma once
// Carbon events and installed handlers as objects of the application framework.

#include "standin/events.h"
#include "standin/ppx/exceptions.h"

#include <vector>

namespace PPx {

// An event being handled (or built to send): typed parameter access that throws OSError
// "GetEventParameter failed" when a parameter is missing.
class SysCarbonEvent {
public:
    SysCarbonEvent(EventRef event, EventHandlerCallRef callRef = nullptr);
    // A new event of the class and kind; the object owns it.
    SysCarbonEvent(EventClass eventClass, EventKind kind);
    ~SysCarbonEvent();
    SysCarbonEvent(const SysCarbonEvent&) = delete;
    SysCarbonEvent& operator=(const SysCarbonEvent&) = delete;

    EventRef GetEventRef() const { return mEvent; }
    EventClass GetClass() const { return GetEventClass(mEvent); }
    EventKind GetKind() const { return GetEventKind(mEvent); }

    template<typename T>
    T GetParameter(EventParamName name, EventParamType type) const
    {
        T value {};
        ThrowIfOSError(GetEventParameter(mEvent, name, type, nullptr, sizeof value, nullptr, &value),
            "GetEventParameter failed");
        return value;
    }
    template<typename T>
    bool TryGetParameter(EventParamName name, EventParamType type, T& value) const
    {
        return GetEventParameter(mEvent, name, type, nullptr, sizeof value, nullptr, &value) == noErr;
    }
    template<typename T>
    void SetParameter(EventParamName name, EventParamType type, const T& value)
    {
        ThrowIfOSError(SetEventParameter(mEvent, name, type, sizeof value, &value), "SetEventParameter failed");
    }

    // Runs the rest of the handler chain (noErr or eventNotHandledErr etc.).
    OSStatus CallNextHandler();
    OSStatus SendTo(EventTargetRef target, OptionBits options = 0);

private:
    EventRef mEvent;
    EventHandlerCallRef mCallRef;
    bool mOwned;
};

// Owns one installed Carbon handler, or none; removing it twice is harmless.
class SysEventHandler {
public:
    SysEventHandler() = default;
    SysEventHandler(EventTargetRef target, EventHandlerUPP handler, const std::vector<EventTypeSpec>& types,
        void* userData);
    ~SysEventHandler();
    SysEventHandler(SysEventHandler&& other) noexcept;
    SysEventHandler& operator=(SysEventHandler&& other) noexcept;
    SysEventHandler(const SysEventHandler&) = delete;
    SysEventHandler& operator=(const SysEventHandler&) = delete;

    // Throws OSError "InstallEventHandler failed".
    void Install(EventTargetRef target, EventHandlerUPP handler, const std::vector<EventTypeSpec>& types, void* userData);
    void Remove();
    bool IsInstalled() const { return mHandler != nullptr; }
    EventHandlerRef GetSysEventHandler() const { return mHandler; }
    EventTargetRef GetTarget() const { return mTarget; }

private:
    EventHandlerRef mHandler = nullptr;
    EventTargetRef mTarget = nullptr;
};

}
