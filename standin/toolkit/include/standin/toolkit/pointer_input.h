#pragma once
// Mouse input that reaches the process outside of tracking loops: moves of the mouse (posted as
// 'mous' 5 to the main queue, so the event dispatcher target sees them), copies of every
// mouse-down for the event monitor target (clicks in this process's windows carry that window
// as kEventParamWindowRef; clicks "elsewhere", in other applications, carry a null window), and
// whether the system provides HIPointConvert (callers test for it at run time, as for a weakly
// linked function; a test can take it away).
// Frames on the process socket (big-endian):
//   'Wmov' h, v (S16)   -> 'Wmov' 1; the mouse moved to the global point
//   'Welc' h, v (S16)   -> 'Welc' 1; a press in another application at the global point

#include "standin/toolkit/types.h"

namespace standin::toolkit {

inline constexpr FourCharCode kMouseMoveFrame = 'Wmov';
inline constexpr FourCharCode kClickElsewhereFrame = 'Welc';

// Sets the mouse location and posts kEventMouseMoved with kEventParamMouseLocation.
void MoveMouseTo(Point global);
// Sends the monitor target a mouse-down at the global point whose window parameter is null.
void ClickElsewhere(Point global);

bool HIPointConvertIsLinked();
void SetHIPointConvertLinked(bool linked);

// Registers the frames above (ServeOverProcessSocket calls it).
void ServePointerInput();

namespace detail {
// The monitor target's copy of a mouse-down in one of the process's windows.
void CopyMouseDownToMonitor(WindowRef window, Point global, UInt32 modifiers);
}

}
