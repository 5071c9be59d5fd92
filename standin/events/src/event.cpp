/*
 * Events are heap records of class, kind, time, attributes and a map of typed parameter bytes,
 * shared through an atomic reference count that starts at one for the creator. RetainEvent and
 * ReleaseEvent move that count, and the release that drops it to zero deletes the record.
 * CopyEvent makes a separate record with its own count of one. SetEventParameter copies the
 * caller's bytes, so the caller's buffer may go away once it returns.
 */
#include "event_internal.h"

#include <cstring>

OSStatus CreateEvent(const void*, EventClass eventClass, EventKind kind, EventTime when,
    EventAttributes flags, EventRef* outEvent)
{
    if (!outEvent)
        return paramErr;
    auto event = std::make_unique<OpaqueEventRef>();
    event->eventClass = eventClass;
    event->eventKind = kind;
    // A time of zero means now: the event takes the current event time instead.
    event->time = when == 0 ? GetCurrentEventTime() : when;
    event->attributes = flags;
    *outEvent = event.release();
    return noErr;
}

EventRef RetainEvent(EventRef event)
{
    if (event)
        event->retainCount.fetch_add(1);
    return event;
}

void ReleaseEvent(EventRef event)
{
    // fetch_sub answers the count before the decrement, so 1 means this call dropped the last
    // reference.
    if (event && event->retainCount.fetch_sub(1) == 1)
        delete event; // the last reference owns the event
}

ItemCount GetEventRetainCount(EventRef event) { return event ? ItemCount(event->retainCount.load()) : 0; }

EventRef CopyEvent(EventRef event)
{
    if (!event)
        return nullptr;
    // The copy starts with a count of one, not the source's count. The parameter map is copied by
    // value, so later changes to either event leave the other alone.
    auto copy = std::make_unique<OpaqueEventRef>();
    copy->eventClass = event->eventClass;
    copy->eventKind = event->eventKind;
    copy->time = event->time;
    copy->attributes = event->attributes;
    copy->parameters = event->parameters;
    return copy.release();
}

EventClass GetEventClass(EventRef event) { return event ? event->eventClass : 0; }
EventKind GetEventKind(EventRef event) { return event ? event->eventKind : 0; }
EventTime GetEventTime(EventRef event) { return event ? event->time : 0; }
EventAttributes GetEventAttributes(EventRef event) { return event ? event->attributes : 0; }

OSStatus SetEventTime(EventRef event, EventTime when)
{
    if (!event)
        return paramErr;
    event->time = when;
    return noErr;
}

OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, ByteCount size,
    const void* data)
{
    // A zero-size parameter may have null data; it is stored with an empty byte vector.
    if (!event || (size && !data))
        return paramErr;
    // operator[] makes the entry if it is absent, so setting a name that already exists replaces
    // both its type and its bytes.
    auto& parameter = event->parameters[name];
    parameter.type = type;
    auto bytes = static_cast<const unsigned char*>(data);
    parameter.bytes.assign(bytes, bytes + size);
    return noErr;
}

OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
    EventParamType* actualType, ByteCount bufferSize, ByteCount* actualSize, void* outData)
{
    if (!event)
        return paramErr;
    auto found = event->parameters.find(name);
    if (found == event->parameters.end())
        return eventParameterNotFoundErr;
    const auto& parameter = found->second;
    // There is no coercion: a parameter stored under one type and asked for under another answers
    // not found, just as a missing one does.
    if (desiredType != typeWildCard && desiredType != parameter.type)
        return eventParameterNotFoundErr;
    // A buffer that is too small also answers eventParameterNotFoundErr and writes nothing. A null
    // outData skips this check, so a caller can learn the size first and then ask again.
    if (outData && bufferSize < parameter.bytes.size())
        return eventParameterNotFoundErr;
    if (actualType)
        *actualType = parameter.type;
    if (actualSize)
        *actualSize = parameter.bytes.size();
    if (outData && !parameter.bytes.empty())
        std::memcpy(outData, parameter.bytes.data(), parameter.bytes.size());
    return noErr;
}

OSStatus RemoveEventParameter(EventRef event, EventParamName name)
{
    if (!event)
        return paramErr;
    // erase answers the number of entries removed, so a missing name answers
    // eventParameterNotFoundErr.
    return event->parameters.erase(name) ? OSStatus(noErr) : OSStatus(eventParameterNotFoundErr);
}
