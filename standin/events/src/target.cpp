/*
 * Targets keep their handlers oldest first in a vector and form chains through weak parent
 * pointers. The application, dispatcher and monitor targets are function statics made on first
 * use, and the dispatcher's parent is the application target. A send collects, under the shared
 * recursive handler mutex, each matching handler of the target and its ancestors, newest first,
 * into a Dispatch. It then calls them outside the lock while the event is retained and marked
 * current. Handler references are checked against a set of live handlers, so a reference to a
 * removed handler answers paramErr.
 */
#include "event_internal.h"
#include "standin/events/handled_input.h"
#include "standin/events/quit_command.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

namespace standin::events::detail {

std::recursive_mutex& HandlerMutex()
{
    // Recursive because a send can drop the last shared pointer to a parent while it holds this
    // lock. The destructor of that target then takes the mutex again.
    static std::recursive_mutex mutex;
    return mutex;
}

namespace {

// A chain through the scopes on the stack: nothing to destroy at thread exit, so objects destroyed
// after the thread's own (function-static ones at process exit) may still send events.
thread_local CurrentEventScope* t_currentScope = nullptr;

// Handlers ended with their target whose installer still holds the reference: kept until it is
// removed, so that no later handler is made at that address and removed in its place.
std::unordered_map<const OpaqueEventHandlerRef*, std::shared_ptr<OpaqueEventHandlerRef>>& EndedHandlers()
{
    // Never destroyed, so it stays usable from destructors that run during static destruction at
    // process exit.
    static auto& ended = *new std::unordered_map<const OpaqueEventHandlerRef*, std::shared_ptr<OpaqueEventHandlerRef>>;
    return ended;
}

std::unordered_set<const OpaqueEventHandlerRef*>& LiveHandlers()
{
    static std::unordered_set<const OpaqueEventHandlerRef*> live;
    return live;
}

}

CurrentEventScope::CurrentEventScope(EventRef event, bool input) : event(event), input(input), previous(t_currentScope)
{
    t_currentScope = this;
}
CurrentEventScope::~CurrentEventScope() { t_currentScope = previous; }

// The innermost input scope wins over any events sent while that input is handled. With no input
// scope, the innermost scope of any kind answers, and with none at all, null. For example, while a
// mouse down is handled and sends a command event, GetCurrentEvent answers the mouse down.
EventRef TopCurrentEvent()
{
    for (const CurrentEventScope* scope = t_currentScope; scope; scope = scope->previous)
        if (scope->input)
            return scope->event;
    return t_currentScope ? t_currentScope->event : nullptr;
}

bool IsLive(const OpaqueEventHandlerRef* handler) { return LiveHandlers().count(handler) != 0; }
void AddLive(const OpaqueEventHandlerRef* handler) { LiveHandlers().insert(handler); }
void DropLive(const OpaqueEventHandlerRef* handler) { LiveHandlers().erase(handler); }

}

using namespace standin::events;
using namespace standin::events::detail;

namespace standin::events::detail {
EventRef TopCurrentEvent();
bool IsLive(const OpaqueEventHandlerRef* handler);
void AddLive(const OpaqueEventHandlerRef* handler);
void DropLive(const OpaqueEventHandlerRef* handler);
}

bool OpaqueEventHandlerRef::Handles(EventClass eventClass, EventKind kind) const
{
    // Class and kind must both match exactly; no kind stands for all kinds.
    return std::any_of(types.begin(), types.end(),
        [&](const EventTypeSpec& spec) { return spec.eventClass == eventClass && spec.eventKind == kind; });
}

// One send in progress: the matching handlers of the target and its parents, in calling order.
struct Dispatch {
    EventRef event;
    bool sendToAll;
    // Shared pointers keep each handler alive for the whole send, even if it is removed meanwhile;
    // removal only sets its flag.
    std::vector<std::shared_ptr<OpaqueEventHandlerRef>> chain;
};

// The call reference a handler receives: where it sits in the chain.
struct OpaqueEventHandlerCallRef {
    Dispatch* dispatch;
    std::size_t index;
    bool nextCalled = false;
    OSStatus nextResult = eventNotHandledErr;
};

namespace {

OSStatus Invoke(Dispatch& dispatch, std::size_t start)
{
    // The combined status matters only for send-to-all. In a normal send, the walk ends at the
    // first handler that answers anything but eventNotHandledErr or calls the next handler, with
    // that handler's status.
    OSStatus combined = eventNotHandledErr;
    for (std::size_t i = start; i < dispatch.chain.size(); ++i) {
        auto& handler = dispatch.chain[i];
        {
            // Checked at call time because an earlier handler in this send may have removed this
            // one or changed its types. The lock is released before the call, so the handler may
            // install or remove handlers.
            std::lock_guard lock(HandlerMutex());
            if (handler->removed || !handler->Handles(dispatch.event->eventClass, dispatch.event->eventKind))
                continue;
        }
        OpaqueEventHandlerCallRef frame { &dispatch, i };
        OSStatus status;
        try {
            status = handler->proc(&frame, dispatch.event, handler->userData);
        } catch (...) {
            // Nothing escapes a handler; the event counts as not handled by it.
            status = eventInternalErr;
        }
        if (dispatch.sendToAll) {
            // In send-to-all mode, the result is noErr if any handler, or a next chain it called,
            // answered noErr. For example, the statuses eventNotHandledErr, noErr and paramErr
            // give noErr.
            if (status == noErr || (frame.nextCalled && frame.nextResult == noErr))
                combined = noErr;
            // A handler that called the next one has already run the rest of the chain inside that
            // call, so the walk stops here rather than calling those handlers again.
            if (frame.nextCalled)
                return combined;
            continue;
        }
        // For example, a handler answering paramErr ends the send with paramErr, and one answering
        // eventNotHandledErr passes it on to the next.
        if (frame.nextCalled || status != eventNotHandledErr)
            return status;
    }
    return combined;
}

}

namespace {

std::atomic<standin::events::QuitEventSender>& QuitSender()
{
    static std::atomic<standin::events::QuitEventSender> sender { nullptr };
    return sender;
}

}

void standin::events::SetQuitEventSender(QuitEventSender sender) { QuitSender().store(sender); }

EventTargetRef GetApplicationEventTarget()
{
    static TargetHandle target = [] {
        auto made = NewTarget();
        // The application's standard handler: the quit command becomes the quit Apple event to the
        // application itself; with nobody to take that, it ends the application loop.
        static const EventTypeSpec quitSpec { kEventClassCommand, kEventCommandProcess };
        auto quit = [](EventHandlerCallRef, EventRef event, void*) -> OSStatus {
            HICommand command {};
            if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command,
                    nullptr, &command) != noErr
                || command.commandID != kHICommandQuit)
                return eventNotHandledErr;
            const standin::events::QuitEventSender send = QuitSender().load();
            // A missing sender, or a sender answering false, ends the application loop here.
            // Either way the command counts as handled.
            if (!send || !send())
                QuitApplicationEventLoop();
            return noErr;
        };
        // Installed before the router, so these two are the oldest handlers of the application
        // target and run after any handler installed later.
        InstallEventHandler(made.get(), quit, 1, &quitSpec, nullptr, nullptr);
        static const EventTypeSpec inputSpecs[] {
            { kEventClassMouse, kEventMouseDown }, { kEventClassMouse, kEventMouseUp },
            { kEventClassMouse, kEventMouseMoved }, { kEventClassMouse, kEventMouseDragged },
            { kEventClassMouse, kEventMouseWheelMoved }, { kEventClassKeyboard, kEventRawKeyDown },
            { kEventClassKeyboard, kEventRawKeyRepeat }, { kEventClassKeyboard, kEventRawKeyUp },
        };
        InstallEventHandler(made.get(), standin::events::detail::RouteStandardInput, std::size(inputSpecs), inputSpecs,
            nullptr, nullptr);
        return made;
    }();
    return target.get();
}

EventTargetRef GetEventDispatcherTarget()
{
    static TargetHandle target = [] {
        auto made = NewTarget();
        // Events sent to the dispatcher go on to the application's handlers, including the input
        // router.
        SetParent(made.get(), GetApplicationEventTarget());
        return made;
    }();
    return target.get();
}

EventTargetRef GetEventMonitorTarget()
{
    // The monitor target has no parent, so events sent to it reach only its own handlers.
    static TargetHandle target = NewTarget();
    return target.get();
}

OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP proc, ItemCount numTypes,
    const EventTypeSpec* list, void* userData, EventHandlerRef* outRef)
{
    // A handler with zero types is allowed; it matches nothing until types are added.
    if (!target || !proc || (numTypes && !list))
        return paramErr;
    auto handler = std::make_shared<OpaqueEventHandlerRef>();
    handler->target = target;
    handler->proc = proc;
    handler->userData = userData;
    handler->types.assign(list, list + numTypes);
    std::lock_guard lock(HandlerMutex());
    AddLive(handler.get());
    target->handlers.push_back(handler);
    // Only a handler whose reference went to the installer is kept in the ended map after
    // RemoveAllHandlers, since only such a reference can come back to RemoveEventHandler.
    handler->handedOut = outRef != nullptr;
    if (outRef)
        *outRef = handler.get();
    return noErr;
}

OSStatus RemoveEventHandler(EventHandlerRef handler)
{
    std::lock_guard lock(HandlerMutex());
    // A dead or unknown reference answers paramErr. If it was kept in the ended map, that entry is
    // dropped now and the handler's last owner goes with it.
    if (!handler || !IsLive(handler)) {
        EndedHandlers().erase(handler);
        return paramErr;
    }
    handler->removed = true;
    DropLive(handler);
    auto& handlers = handler->target->handlers;
    // The shared pointer may be the last one; a dispatch in progress holds its own.
    auto found = std::find_if(handlers.begin(), handlers.end(), [&](auto& h) { return h.get() == handler; });
    if (found != handlers.end())
        handlers.erase(found);
    return noErr;
}

OSStatus AddEventTypesToHandler(EventHandlerRef handler, ItemCount numTypes, const EventTypeSpec* list)
{
    std::lock_guard lock(HandlerMutex());
    if (!handler || !IsLive(handler) || (numTypes && !list))
        return paramErr;
    // Types the handler already has are skipped, so adding a type twice stores it once.
    for (ItemCount i = 0; i < numTypes; ++i)
        if (!handler->Handles(list[i].eventClass, list[i].eventKind))
            handler->types.push_back(list[i]);
    return noErr;
}

OSStatus RemoveEventTypesFromHandler(EventHandlerRef handler, ItemCount numTypes, const EventTypeSpec* list)
{
    std::lock_guard lock(HandlerMutex());
    if (!handler || !IsLive(handler) || (numTypes && !list))
        return paramErr;
    for (ItemCount i = 0; i < numTypes; ++i)
        std::erase_if(handler->types, [&](const EventTypeSpec& spec) {
            return spec.eventClass == list[i].eventClass && spec.eventKind == list[i].eventKind;
        });
    return noErr;
}

OSStatus CallNextEventHandler(EventHandlerCallRef callRef, EventRef)
{
    if (!callRef)
        return paramErr;
    // The flag tells Invoke that the rest of the chain has already run.
    callRef->nextCalled = true;
    // Continues with the same dispatch from the handler after the caller; the event argument is
    // not used.
    callRef->nextResult = Invoke(*callRef->dispatch, callRef->index + 1);
    return callRef->nextResult;
}

OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target)
{
    return SendEventToEventTargetWithOptions(event, target, 0);
}

OSStatus SendEventToEventTargetWithOptions(EventRef event, EventTargetRef target, OptionBits options)
{
    if (!event || !target)
        return paramErr;
    Dispatch dispatch { event, (options & kEventTargetSendToAllHandlers) != 0, {} };
    // Input sent straight to a window or control and left unhandled is not routed again.
    const bool routed = target == GetApplicationEventTarget() || target == GetEventDispatcherTarget();
    {
        std::lock_guard lock(HandlerMutex());
        TargetHandle current = target->shared_from_this();
        // The walk climbs through live parents. A parent already destroyed ends it, and
        // kEventTargetDontPropagate stops it after the first target.
        while (current) {
            for (auto it = current->handlers.rbegin(); it != current->handlers.rend(); ++it)
                if ((*it)->Handles(event->eventClass, event->eventKind)
                    && (routed || (*it)->proc != standin::events::detail::RouteStandardInput))
                    dispatch.chain.push_back(*it);
            if (options & kEventTargetDontPropagate)
                break;
            current = current->parent.lock();
        }
    }
    // The extra reference keeps the event alive through the handlers even if one of them releases
    // the caller's reference.
    RetainEvent(event);
    OSStatus status;
    {
        // During the handlers, GetCurrentEvent answers this event unless an input scope is open.
        CurrentEventScope scope(event);
        status = Invoke(dispatch, 0);
    }
    ReleaseEvent(event);
    return status;
}

EventRef GetCurrentEvent() { return TopCurrentEvent(); }

standin::events::HandlingInput::HandlingInput(EventRef event)
{
    // Retained so the input being handled stays valid for GetCurrentEvent until this object ends.
    RetainEvent(event);
    mScope = std::make_unique<CurrentEventScope>(event, true);
}

standin::events::HandlingInput::~HandlingInput()
{
    // The scope is popped before the release, so GetCurrentEvent never answers the event after it
    // may be freed.
    EventRef event = mScope->event;
    mScope.reset();
    ReleaseEvent(event);
}

OpaqueEventTargetRef::~OpaqueEventTargetRef()
{
    // Handlers end with their target; their references stop being valid.
    std::lock_guard lock(HandlerMutex());
    // Marked removed so that a dispatch still holding one skips it, and dropped from the live set
    // so that its reference answers paramErr.
    for (auto& handler : handlers) {
        handler->removed = true;
        DropLive(handler.get());
    }
}

namespace standin::events {

TargetHandle NewTarget() { return std::make_shared<OpaqueEventTargetRef>(); }

void SetParent(EventTargetRef target, EventTargetRef parent)
{
    if (!target)
        return;
    std::lock_guard lock(HandlerMutex());
    // Held weakly, so a child never keeps its parent alive, and a destroyed parent ends
    // propagation.
    target->parent = parent ? parent->weak_from_this() : std::weak_ptr<OpaqueEventTargetRef> {};
}

EventTargetRef GetParent(EventTargetRef target)
{
    if (!target)
        return nullptr;
    std::lock_guard lock(HandlerMutex());
    return target->parent.lock().get();
}

std::weak_ptr<OpaqueEventTargetRef> WeakTarget(EventTargetRef target)
{
    return target ? target->weak_from_this() : std::weak_ptr<OpaqueEventTargetRef> {};
}

void RemoveAllHandlers(EventTargetRef target)
{
    if (!target)
        return;
    std::lock_guard lock(HandlerMutex());
    for (auto& handler : target->handlers) {
        handler->removed = true;
        DropLive(handler.get());
        // Kept alive in the ended map so that no new handler is made at this address before the
        // installer's RemoveEventHandler comes.
        if (handler->handedOut)
            EndedHandlers()[handler.get()] = handler;
    }
    // Clearing releases the list's shared pointers. Handlers also held by a running dispatch or by
    // the ended map live on.
    target->handlers.clear();
}

std::size_t HandlerCount(EventTargetRef target)
{
    if (!target)
        return 0;
    std::lock_guard lock(HandlerMutex());
    return target->handlers.size();
}

}
