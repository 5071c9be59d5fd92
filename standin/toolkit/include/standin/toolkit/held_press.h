#pragma once
// A press held through timed steps, driven from another process over the process socket:
//   'Wmsh' count (U32), then per step: result (U16), v, h (S16), modifiers (U32), wait in ms
//          (U32), flags (U32; 1: photograph the windows when the step comes)
//       -> 'Wmsh' steps queued (U32)
// The steps are queued as mouse tracking steps, each after its wait, and the button is down from
// then on (until an up step), so that a 'Wclk' that follows is a press held through them. They
// replace what is left of the last press's steps.
// Photographs go into TRELVO_STANDIN_SNAPSHOTS, one PNG per visible window.

#include "standin/core.h"

namespace standin::toolkit {

inline constexpr FourCharCode kHeldPressFrame = 'Wmsh';

// Registers the frame (ServeOverProcessSocket calls it).
void ServeHeldPress();

namespace detail {
void PhotographVisibleWindows();
}

}
