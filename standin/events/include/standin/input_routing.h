#pragma once
// The application's standard routing of user input: the oldest handler of the application target
// hands mouse and raw key events to the router the toolkit installs (mouse events to the window
// under the point, keys to the user-focus window and its focused control), so handlers installed
// later on the application target see input first.

#include "standin/events.h"

namespace standin::events {

using InputRouter = OSStatus (*)(EventRef event);
// One router per process; null removes it (input then goes nowhere).
void SetInputRouter(InputRouter router);
// Adds what the toolkit knows to a mouse event as it is posted (the window under the point, 'wind',
// and the point in that window, 'wmou'), so the event dispatcher's handlers see them too.
using MouseInputDecorator = void (*)(EventRef event);
void SetMouseInputDecorator(MouseInputDecorator decorator);

// Puts user input into the main queue as user events without a marker, as input arriving at the
// process would. Mouse: down, up, moved, dragged, wheel-moved with 'mloc' (a global QuickDraw
// point), 'kmod', 'mbtn', 'ccnt' and, for the wheel, 'mwax' and 'mwdl'. Keys: raw down, repeat
// and up with 'kcod', 'kchr', 'kmod' and 'kbdt'; modifiers changed with 'kmod'. Answers paramErr for another class or kind.
struct MouseInput {
    EventKind kind;
    Point where;
    UInt32 modifiers = 0;
    EventMouseButton button = 1;
    UInt32 clickCount = 1;
    UInt16 wheelAxis = 0;
    SInt32 wheelDelta = 0;
};
// The keyboard type of the built-in keyboard, carried by every key event.
inline constexpr UInt32 kDefaultKeyboardType = 40;
// Kinds kEventRawKeyDown, Repeat and Up carry a key; kEventRawKeyModifiersChanged only the modifiers.
struct KeyInput {
    EventKind kind;
    UInt32 keyCode;
    char character;                 // the key's byte in the keyboard script's encoding
    UInt32 modifiers = 0;
    UInt32 keyboardType = kDefaultKeyboardType;
};
OSStatus PostUserInput(const MouseInput& input);
OSStatus PostUserInput(const KeyInput& input);
// The same mouse input handled at once, as the main loop handles it when it comes out of the queue:
// the event dispatcher's handlers, the application's, then the router. Main thread only. Answers the
// handlers' status, or paramErr as PostUserInput does.
OSStatus HandleUserInput(const MouseInput& input);

}
