/*
 * Tags the events the plug-in posts with a one-byte parameter and tests events for that tag.
 */
#include "TrelvoEventMarker.h"

namespace trl {

void MarkTrelvoEvent(EventRef event)
{
    SetEventParameter(event, kTrelvoEventMarker, typeChar, sizeof kTrelvoEvent, &kTrelvoEvent);
}

bool IsTrelvoEvent(EventRef event)
{
    char marker = 0;
    ByteCount size = 0;
    // True only when the parameter is found, is exactly one byte and holds kTrelvoEvent; an event
    // without it gives false.
    return GetEventParameter(event, kTrelvoEventMarker, typeChar, nullptr, sizeof marker, &size, &marker) == noErr
        && size == 1 && marker == kTrelvoEvent;
}

}
