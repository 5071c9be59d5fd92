#pragma once
// The application's handler of one Apple event, registered while the object lives: a later doer
// for the same event takes it over, and an object gives up only its own registration.

#include "standin/ae.h"
#include "standin/ppx/exceptions.h"

namespace PPx {

template<AEEventClass EventClass, AEEventID EventID>
class SpecificAppleEventDoer {
public:
    SpecificAppleEventDoer()
    {
        ThrowIfOSError(AEInstallEventHandler(EventClass, EventID, Dispatch, this, false), "AEInstallEventHandler failed");
    }
    virtual ~SpecificAppleEventDoer()
    {
        AEEventHandlerUPP handler = nullptr;
        URefCon refCon = nullptr;
        if (AEGetEventHandler(EventClass, EventID, &handler, &refCon, false) == noErr && handler == Dispatch
            && refCon == this)
            AERemoveEventHandler(EventClass, EventID, Dispatch, false);
    }
    SpecificAppleEventDoer(const SpecificAppleEventDoer&) = delete;
    SpecificAppleEventDoer& operator=(const SpecificAppleEventDoer&) = delete;

protected:
    virtual OSErr DoAppleEvent(const AppleEvent& inEvent, AppleEvent& outReply) = 0;

private:
    static OSErr Dispatch(const AppleEvent* event, AppleEvent* reply, URefCon refCon)
    {
        try {
            return static_cast<SpecificAppleEventDoer*>(refCon)->DoAppleEvent(*event, *reply);
        } catch (const OSError& error) {
            return OSErr(error.GetStatus());
        } catch (...) {
            return errAEEventNotHandled;
        }
    }
};

}
