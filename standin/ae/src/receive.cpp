/*
 * Receives Apple events from other processes and passes each one to the handler registered for its
 * class and ID. The first InstallHandler registers Dispatch for event frames. Dispatch decodes a
 * frame, sets sender and target from the connection, and looks up the handler under g_mutex. For
 * wait-reply events it then sends the answer event back as a reply frame. The quit route lets the
 * quit command reach the quit handler inside this process without any connection. The Carbon-style
 * functions keep their own table of procedures and reference constants under a second mutex, and
 * mirror each entry into the shared handler table.
 */
#include "event_data.h"
#include "standin/ae/receive.h"

#include <standin/events/quit_command.h>

#include <cstring>
#include <map>
#include <mutex>
#include <unistd.h>

namespace standin::ae {

namespace {

std::mutex g_mutex;
// The table is a function-local static, so it is built on first use whatever order static
// initializers run in.
std::map<std::pair<AEEventClass, AEEventID>, std::shared_ptr<Handler>>& Handlers()
{
    static std::map<std::pair<AEEventClass, AEEventID>, std::shared_ptr<Handler>> handlers;
    return handlers;
}

std::shared_ptr<Handler> HandlerFor(AEEventClass eventClass, AEEventID eventID)
{
    std::lock_guard lock(g_mutex);
    auto it = Handlers().find({ eventClass, eventID });
    // Returns a shared copy, so the handler stays alive while it runs even if RemoveHandler or a
    // reinstall drops the table entry meanwhile. The lock is released before the handler is
    // called.
    return it == Handlers().end() ? nullptr : it->second;
}

// Owns a descriptor for the length of one dispatch.
struct ScopedDesc {
    AEDesc desc { typeNull, nullptr };
    ~ScopedDesc() { AEDisposeDesc(&desc); }
};

// The quit command's route: the quit event sent to this process itself reaches its handler at once,
// as an event to the current process does; false when no handler takes quit events here.
bool SendQuitToSelf()
{
    auto handler = HandlerFor(kCoreEventClass, kAEQuitApplication);
    if (!handler)
        return false;
    EventData quit;
    quit.event_class = kCoreEventClass;
    quit.event_id = kAEQuitApplication;
    // Sender and target are both this process, written as high word 0 and the pid in the low word,
    // the same form Dispatch builds.
    quit.sender = quit.target = { 0, UInt32(::getpid()) };
    EventData answer;
    answer.event_class = kCoreEventClass;
    answer.event_id = kAEAnswer;
    ScopedDesc event, reply;
    MakeEventDesc(std::move(quit), &event.desc);
    MakeEventDesc(std::move(answer), &reply.desc);
    try {
        (*handler)(event.desc, reply.desc);
    } catch (...) {
        // Nothing escapes a handler; the event was still given to it.
    }
    return true;
}

// Exists only to register the quit route while the program starts; the comma expression makes the
// call and yields true.
const bool gQuitRouteInstalled = (standin::events::SetQuitEventSender(SendQuitToSelf), true);

void Dispatch(Connection& connection, Frame frame)
{
    // A payload that does not decode closes the whole connection rather than being skipped.
    auto incoming = DecodeEvent(frame.payload);
    if (!incoming) {
        connection.Close();
        return;
    }
    incoming->sender = { 0, UInt32(connection.peer_pid()) };
    incoming->target = { 0, UInt32(::getpid()) };
    // The send mode is read before incoming is moved into its descriptor.
    const AESendMode mode = incoming->send_mode;

    EventData answer;
    answer.event_class = kCoreEventClass;
    answer.event_id = kAEAnswer;
    // The reply carries the incoming return and transaction IDs; the sender matches replies by
    // return ID.
    answer.return_id = incoming->return_id;
    answer.transaction_id = incoming->transaction_id;

    ScopedDesc event, reply;
    auto handler = HandlerFor(incoming->event_class, incoming->event_id);
    MakeEventDesc(std::move(*incoming), &event.desc);
    MakeEventDesc(std::move(answer), &reply.desc);

    // A missing handler and a handler that throws both end as errAEEventNotHandled.
    OSErr result = errAEEventNotHandled;
    if (handler) {
        try {
            result = (*handler)(event.desc, reply.desc);
        } catch (...) {
            result = errAEEventNotHandled;
        }
    }
    // Only a wait-reply sender gets a reply, and a handler returning kHandlerDoesNotAnswer
    // suppresses it even then.
    if (result == kHandlerDoesNotAnswer || mode != kAEWaitReply)
        return;
    EventData* out = EventOf(&reply.desc);
    if (result != noErr) {
        // Any other failing result, for example errAEEventNotHandled, goes into the reply under
        // keyErrorNumber as four bytes.
        SInt32 error = result;
        Bytes bytes(4);
        std::memcpy(bytes.data(), &error, 4); // typed numbers travel in host order, like every 'long'
        out->Put(keyErrorNumber, typeSInt32, std::move(bytes));
    }
    connection.Send({ kReplyFrame, EncodeEvent(*out) });
}

}

void InstallHandler(AEEventClass eventClass, AEEventID eventID, Handler handler)
{
    static std::once_flag registered;
    // Dispatch is registered once per process, by whichever thread installs a handler first.
    std::call_once(registered, [] { RegisterMessageKind(kEventFrame, Dispatch); });
    std::lock_guard lock(g_mutex);
    // Installing again for the same class and ID replaces the earlier handler.
    Handlers()[{ eventClass, eventID }] = std::make_shared<Handler>(std::move(handler));
}

void InstallQuitHandler(std::function<void()> quit)
{
    // The event and reply are ignored and the result is always noErr.
    InstallHandler(kCoreEventClass, kAEQuitApplication, [quit = std::move(quit)](const AppleEvent&, AppleEvent&) -> OSErr {
        quit();
        return noErr;
    });
}

void RemoveHandler(AEEventClass eventClass, AEEventID eventID)
{
    std::lock_guard lock(g_mutex);
    Handlers().erase({ eventClass, eventID });
}

}

namespace {

struct CarbonHandler {
    AEEventHandlerUPP proc;
    URefCon refCon;
};

std::map<std::pair<AEEventClass, AEEventID>, CarbonHandler>& CarbonHandlers()
{
    static std::map<std::pair<AEEventClass, AEEventID>, CarbonHandler> handlers;
    return handlers;
}

std::mutex g_carbonMutex;

}

OSErr AEInstallEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler, URefCon refCon,
                            Boolean isSysHandler)
{
    // System handlers are not supported: a true isSysHandler always gives paramErr.
    if (!handler || isSysHandler)
        return paramErr;
    {
        std::lock_guard lock(g_carbonMutex);
        // Kept here as well, because AEGetEventHandler and AERemoveEventHandler need the procedure
        // itself, which the wrapping std::function does not expose.
        CarbonHandlers()[{ eventClass, eventID }] = { handler, refCon };
    }
    standin::ae::InstallHandler(eventClass, eventID, [handler, refCon](const AppleEvent& event, AppleEvent& reply) {
        return handler(&event, &reply, refCon);
    });
    return noErr;
}

OSErr AERemoveEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler, Boolean isSysHandler)
{
    if (isSysHandler)
        return paramErr;
    {
        std::lock_guard lock(g_carbonMutex);
        auto it = CarbonHandlers().find({ eventClass, eventID });
        // Removal requires the procedure that was installed; a different one leaves both tables
        // untouched.
        if (it == CarbonHandlers().end() || it->second.proc != handler)
            return errAEHandlerNotFound;
        CarbonHandlers().erase(it);
    }
    standin::ae::RemoveHandler(eventClass, eventID);
    return noErr;
}

OSErr AEGetEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP* outHandler, URefCon* outRefCon,
                        Boolean isSysHandler)
{
    if (!outHandler || !outRefCon || isSysHandler)
        return paramErr;
    std::lock_guard lock(g_carbonMutex);
    auto it = CarbonHandlers().find({ eventClass, eventID });
    if (it == CarbonHandlers().end())
        return errAEHandlerNotFound;
    *outHandler = it->second.proc;
    *outRefCon = it->second.refCon;
    return noErr;
}
