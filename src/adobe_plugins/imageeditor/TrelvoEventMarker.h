#pragma once
// The mark on every mouse and keyboard event the plug-in posts, so its own filters tell them from
// the user's: the parameter 'TrLe' of type 'TEXT' holding one fixed byte.

#include "standin/events.h"

namespace trl {

inline constexpr EventParamName kTrelvoEventMarker = 'TrLe';
inline constexpr char kTrelvoEvent = 'Z';

void MarkTrelvoEvent(EventRef event);
// Carries the marker with the plug-in's byte.
bool IsTrelvoEvent(EventRef event);

}
