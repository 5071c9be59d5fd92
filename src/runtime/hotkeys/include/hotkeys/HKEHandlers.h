#pragma once
// The Carbon handlers of the hot-key engine, installed on the application target with the
// collection as user data. Each passes on what it does not serve (eventNotHandledErr) and catches
// every exception, tracing it.

#include <standin/events.h>

// ('keyb', 5) of a hot key registered under 'Crvt': opens its menu.
OSStatus HKERegisteredKeybHotKeyHandler(EventHandlerCallRef next, EventRef event, void* collection);
// ('zphr', 1): opens the menu of the device-button hot key pressed.
OSStatus HKEZephrinHotKeyHandler(EventHandlerCallRef next, EventRef event, void* collection);
// ('appl', 7): registers the keyboard hot keys of the new front application and "_System_" only,
// and sets the device buttons the core asks for.
OSStatus HKEFrontAppSwitchHandler(EventHandlerCallRef next, EventRef event, void* collection);
// ('macs', 10 and 11): restores or removes the hot keys and the event server around a switch of
// the user session.
OSStatus HKEUserSessionHandler(EventHandlerCallRef next, EventRef event, void* collection);

// What a switch of the user session starts and stops beside the hot keys: the background
// program's event server. The application object registers them; without them a switch moves only
// the hot keys. Exceptions they throw are traced by the session handler.
struct HKESessionHooks {
    void (*start)() = nullptr;
    void (*stop)() = nullptr;
};
void HKESetSessionHooks(const HKESessionHooks& hooks);

// Traces the exception being handled as "<name>: <kind>: <text>." (level 20); call in a catch block.
void HKETraceCaughtException(const char* name);
