#pragma once
// Internal layout of events and targets, shared by the units of this library.

#include "standin/event_target.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

struct OpaqueEventRef {
    std::atomic<int> retainCount { 1 };
    EventClass eventClass = 0;
    EventKind eventKind = 0;
    EventTime time = 0;
    EventAttributes attributes = 0;
    struct Parameter {
        EventParamType type;
        std::vector<unsigned char> bytes;
    };
    std::map<EventParamName, Parameter> parameters;
};

struct OpaqueEventHandlerRef {
    OpaqueEventTargetRef* target = nullptr;
    EventHandlerUPP proc = nullptr;
    void* userData = nullptr;
    std::vector<EventTypeSpec> types;
    bool removed = false;
    bool handedOut = false; // its reference was given to the installer

    bool Handles(EventClass eventClass, EventKind kind) const;
};

struct OpaqueEventTargetRef : std::enable_shared_from_this<OpaqueEventTargetRef> {
    std::weak_ptr<OpaqueEventTargetRef> parent;
    // Oldest first; dispatch walks them newest first.
    std::vector<std::shared_ptr<OpaqueEventHandlerRef>> handlers;

    ~OpaqueEventTargetRef();
};

namespace standin::events::detail {

// The application's standard input routing (input_routing.cpp).
OSStatus RouteStandardInput(EventHandlerCallRef, EventRef event, void*);

// Guards every target's handler list and the set of live handlers.
std::recursive_mutex& HandlerMutex();

// The event being dispatched on this thread is pushed here for GetCurrentEvent, and so is the user
// input being handled (`input`), which answers before the events sent inside it. The scopes chain
// through the stack, so dispatching stays possible while the thread's storage is torn down at exit.
struct CurrentEventScope {
    explicit CurrentEventScope(EventRef event, bool input = false);
    ~CurrentEventScope();
    CurrentEventScope(const CurrentEventScope&) = delete;
    CurrentEventScope& operator=(const CurrentEventScope&) = delete;

    EventRef event;
    bool input;
    CurrentEventScope* previous;
};

}
