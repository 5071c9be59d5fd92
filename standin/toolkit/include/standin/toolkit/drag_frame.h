#pragma once
// A drag from another program, scripted over the process socket:
//   'Wdrg' flavours: count (U32), then per item: type (U32, 'hfs ' or 'url '), length (U32) and
//          bytes (a file's POSIX path for 'hfs ', sent as the file's HFSFlavor record; the URL
//          text for 'url '); the end: kind (U32: 0 where the steps end, 1 the Trash, 2 a folder),
//          length (U32) and the folder's POSIX path; then the steps as in 'Wmsh' (count, and
//          18 bytes each), the first being the press.
//       -> 'Wdrg' TrackDrag's result (S32 as U32), or paramErr for a frame that is not one
// The Trash or the folder lies on the desktop at the last step's point while the drag runs.

#include "standin/core.h"

namespace standin::toolkit {

inline constexpr FourCharCode kDragFrame = 'Wdrg';
inline constexpr UInt32 kDragEndsWhereStepsEnd = 0;
inline constexpr UInt32 kDragEndsOnTrash = 1;
inline constexpr UInt32 kDragEndsInFolder = 2;

// Registers the frame (ServeOverProcessSocket calls it).
void ServeDragFrame();

}
