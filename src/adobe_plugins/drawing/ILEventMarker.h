#pragma once
// The mark on every mouse and wheel event the drawing plug-in posts, so its own filters tell them
// from the user's: the parameter 'TXmD' of type 'magn' holding one fixed 32-bit value.

#include "standin/events.h"

namespace trl {

inline constexpr EventParamName kTrelvoEventMarker = 'TXmD';
inline constexpr UInt32 kTrelvoEvent = 'TrIL';

void MarkTrelvoEvent(EventRef event);
// Carries the marker with the plug-in's value.
bool IsTrelvoEvent(EventRef event);

}
