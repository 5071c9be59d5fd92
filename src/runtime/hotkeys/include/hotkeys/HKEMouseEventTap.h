#pragma once
// The listen-only event tap that serves mouse-button hot keys in every application.

#include <standin/toolkit/event_taps.h>

class HKEHotKeysCollection;

// The port of the last tap InitMouseEventTap made.
extern CFMachPortRef etPort;

// A session tap whose source is on the main run loop; null when the system has no event taps or the
// tap could not be made. The port is owned by the caller.
CFMachPortRef InitMouseEventTap(HKEHotKeysCollection* collection);
// Matches a mouse-button press against the collection (user data) and opens its menu; the event
// always goes on unchanged.
CGEventRef HKEEventTapCallback(CGEventTapProxy proxy, CGEventType type, CGEventRef event, void* collection);
// Releases the port in etPort, when there is one.
void TerminateEventTap();
