#pragma once
// Accessibility: whether access for assistive devices is on.

#include <standin/core.h>

// The user's setting: on, unless TRELVO_STANDIN_AXAPI is "0" at start or a test turned it off.
Boolean AXAPIEnabled();

namespace standin::ax {

// Plays the user switching access for assistive devices (ours).
void SetAPIEnabled(bool on);

}
