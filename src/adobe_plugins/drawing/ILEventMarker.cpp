/*
 * Sets and checks the marker; an event counts as marked only if the parameter reads back as
 * exactly four bytes holding the plug-in's value.
 */
#include "ILEventMarker.h"

#include "standin/desc_types.h"

namespace trl {

void MarkTrelvoEvent(EventRef event)
{
    SetEventParameter(event, kTrelvoEventMarker, typeUInt32, sizeof kTrelvoEvent, &kTrelvoEvent);
}

bool IsTrelvoEvent(EventRef event)
{
    UInt32 marker = 0;
    ByteCount size = 0;
    return GetEventParameter(event, kTrelvoEventMarker, typeUInt32, nullptr, sizeof marker, &size, &marker) == noErr
        && size == sizeof marker && marker == kTrelvoEvent;
}

}
