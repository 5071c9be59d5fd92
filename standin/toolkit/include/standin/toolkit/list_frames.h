#pragma once
// Driving and reading this process's list controls from another process over the process socket,
// as ServeOverProcessSocket serves them. One frame kind, big-endian fields; the list is the
// 'datb' control with that control ID in the front-most window holding one:
//   'Wlst' 'clik', signature (U32), id (U32), row (U32), modifiers (U32), double (U8)
//                                  -> 'Wlst' 1 when the list shows that row (BrowserClickRow)
//   'Wlst' 'cell', signature, id, row (U32), column (U32), modifiers (U32)
//                                  -> 'Wlst' 1 when the list shows that cell, pressed in its middle
//                                     as a person presses it (PressAtPoint)
//   'Wlst' 'type', signature, id, UTF-8 text -> 'Wlst' 1 when a cell was being edited (BrowserTypeIntoEditor)
//   'Wlst' 'rows', signature, id   -> 'Wlst' count (U32), then per row in display order: item (U64),
//                                     depth (U32), cells (U32), then per cell: length (U32), UTF-8
//   'Wlst' 'cols', signature, id   -> 'Wlst' count (U32), then per column from the left, as its header
//                                     strip draws it: left in the window (S16), width (U16), title
//                                     (length U32, UTF-8)
//   'Wlst' 'sels', signature, id   -> 'Wlst' count (U32), then the selected items (U64 each)
// A list that cannot be found, or a malformed frame, answers 'Wlst' 0 (a count of 0 for reads).

#include "standin/core.h"

namespace standin::toolkit {

inline constexpr FourCharCode kListFrame = 'Wlst';

}
